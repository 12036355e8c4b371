// The exception through which every DOM operation reports failure. It holds
// the W3C DOM Level 1 exception code negated (-1 to -10) and is thrown by
// pointer; whoever catches it reads the code and calls Delete.
#pragma once

#include "platform/CException.h"

// The codes, as the DOM raises them and the bridge returns them.
enum : int {
  DOM_INDEX_SIZE_ERR = -1,
  DOM_DOMSTRING_SIZE_ERR = -2,
  DOM_HIERARCHY_REQUEST_ERR = -3,
  DOM_WRONG_DOCUMENT_ERR = -4,
  DOM_INVALID_CHARACTER_ERR = -5,
  DOM_NO_DATA_ALLOWED_ERR = -6,
  DOM_NO_MODIFICATION_ALLOWED_ERR = -7,
  DOM_NOT_FOUND_ERR = -8,
  DOM_NOT_SUPPORTED_ERR = -9,
  DOM_INUSE_ATTRIBUTE_ERR = -10,
};

class DOMException : public CException {
  DECLARE_DYNAMIC(DOMException)
 public:
  explicit DOMException(int code) : m_code(code) {}
  int GetCode() const { return m_code; }
  BOOL GetErrorMessage(char* buffer, UINT maxLength, UINT* helpContext = nullptr) const override;

  int m_code;
};

// Throws a new DOMException with the code.
[[noreturn]] void ThrowDOMException(int code);
