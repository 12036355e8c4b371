/*
 * Turns a DOM failure code into readable text and throws the exception that carries it.
 */
#include "core/DOMException.h"

#include <cstdio>

IMPLEMENT_DYNAMIC(DOMException, CException)

namespace {

const char* const kCodeNames[] = {
    "INDEX_SIZE_ERR",          "DOMSTRING_SIZE_ERR", "HIERARCHY_REQUEST_ERR", "WRONG_DOCUMENT_ERR",
    "INVALID_CHARACTER_ERR",   "NO_DATA_ALLOWED_ERR", "NO_MODIFICATION_ALLOWED_ERR",
    "NOT_FOUND_ERR",           "NOT_SUPPORTED_ERR",  "INUSE_ATTRIBUTE_ERR",
};

}  // namespace

BOOL DOMException::GetErrorMessage(char* buffer, UINT maxLength, UINT* helpContext) const {
  if (helpContext) *helpContext = 0;
  if (!buffer || maxLength == 0) return FALSE;
  // Names start at index 0 while codes start at -1: code -1 picks entry 0 and -10 entry 9. Code 0
  // gives index -1 and takes the numeric text.
  int index = -m_code - 1;
  if (index >= 0 && index < int(sizeof kCodeNames / sizeof kCodeNames[0]))
    std::snprintf(buffer, maxLength, "%s", kCodeNames[index]);
  else
    std::snprintf(buffer, maxLength, "DOM error %d", m_code);
  return TRUE;
}

void ThrowDOMException(int code) { throw new DOMException(code); }
