/*
 * Passes symbol properties straight to the global functions, so documents see each other's
 * changes, and answers white, marked as not set, for the page colour.
 */
#include "tests/support/TestDocument.h"

#include "core/SymbolTable.h"

namespace qvtest {

TProperty* TestDocument::GetSymbolProperty(const char* text, const char* key) {
  // The leading :: picks the global function; without it the member would call itself.
  return ::GetSymbolProperty(text, key);
}

const char* TestDocument::SetSymbolProperty(const char* text, const char* key, TProperty* value) {
  return ::SetSymbolProperty(text, key, value);
}

COLORREF TestDocument::GetPageColor(BOOL* isSet) {
  if (isSet) *isSet = FALSE;
  return RGB(255, 255, 255);
}

}  // namespace qvtest
