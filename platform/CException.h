// Base of the exceptions the system throws. Exceptions are thrown as
// pointers to heap objects; the code that catches one calls Delete.
#pragma once

#include "platform/CObject.h"

class CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  CException() = default;
  // Copies a description into the buffer (always NUL-terminated when the
  // buffer has room for anything); FALSE when there is none.
  virtual BOOL GetErrorMessage(char* buffer, UINT maxLength, UINT* helpContext = nullptr) const;
  void Delete() { delete this; }
};
