/*
 * Turns the small integers of enumerated attributes, flags and plain ints into interned names and
 * back. Table lookups go through EnsureFilled first, which refills the names when there are none
 * yet or the global symbol table's generation has changed, since pointers kept from before would
 * no longer match. A name looked up in a table must be interned, because it is matched by address.
 */
#include "core/XEnumTable.h"

#include <charconv>
#include <climits>

#include "core/InternedNames.h"
#include "core/SymbolTable.h"

XEnumTable::~XEnumTable() { delete[] m_names; }

int XEnumTable::Fill(const char* const* texts) {
  delete[] m_names;
  m_names = nullptr;
  m_count = 0;
  int n = 0;
  while (texts && texts[n]) ++n;
  // An empty list still allocates, so m_names is non-null and EnsureFilled does not run the fill
  // again on each call.
  m_names = new const char*[size_t(n)];
  for (int i = 0; i < n; ++i) m_names[i] = InternSymbol(texts[i]);
  m_count = n;
  m_generation = GlobalSymbolTableGeneration();
  return n;
}

void XEnumTable::EnsureFilled() {
  if (m_names && m_generation == GlobalSymbolTableGeneration() && GetGlobalSymbolTable()) return;
  if (!GetGlobalSymbolTable()) CreateGlobalSymbolTable();
  if (m_fill)
    m_fill(*this);
  else
    Fill(nullptr);
}

int XEnumTable::GetCount() {
  EnsureFilled();
  return m_count;
}

const char* XEnumTable::GetName(int index) {
  EnsureFilled();
  return index >= 0 && index < m_count ? m_names[index] : nullptr;
}

int XEnumTable::IndexOf(const char* name) {
  EnsureFilled();
  for (int i = 0; i < m_count; ++i)
    if (m_names[i] == name) return i;
  return m_count;
}

namespace {

const char* g_atomTrue = nullptr;
const char* g_atomFalse = nullptr;
const TNameEntry kBooleanAtoms[] = {{&g_atomTrue, "true"}, {&g_atomFalse, "false"}};
TInternedNameTable g_booleanAtoms(kBooleanAtoms);

void EnsureBooleanAtoms() { g_booleanAtoms.EnsureInterned(); }

}  // namespace

const char* GetBooleanAtom(BOOL flag) {
  EnsureBooleanAtoms();
  return flag ? g_atomTrue : g_atomFalse;
}

BOOL IsTrueAtom(const char* name) {
  EnsureBooleanAtoms();
  return name && name == g_atomTrue;
}

const char* FormatIntegerAtom(int value) {
  char text[16];
  auto r = std::to_chars(text, text + sizeof text - 1, value);
  *r.ptr = '\0';
  return InternSymbol(text);
}

int ParseIntegerAtom(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Capping at 2147483648, one above INT_MAX, keeps the next multiplication from overflowing and
    // still lets "-2147483648" reach INT_MIN; without the minus sign the capped value ends as
    // INT_MAX.
    if (value > 1LL + INT_MAX) value = 1LL + INT_MAX;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return int(value);
}
