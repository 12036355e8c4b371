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

namespace qv {

// For a catch-all at a boundary no exception may cross (an entry point of
// a C interface): called inside the handler, it deletes the caught object
// when it is one of these exceptions (thrown as a heap pointer), so that
// swallowing it leaks nothing. Any other exception is left alone.
inline void DeleteCaughtException() {
  try {
    throw;
  } catch (CException* e) {
    if (e) e->Delete();
  } catch (...) {
  }
}

}  // namespace qv
