// Values of an enumerated DOM attribute: small integers to interned names
// and back. Each table is a static object of its owning class, filled from
// a null-terminated text list; the index of a text is the integer stored.
// The names are interned on first use after each creation of the global
// symbol table, so a table stays valid across a second start.
#pragma once

#include "platform/wintypes.h"

class XEnumTable {
 public:
  using FillFunction = void (*)(XEnumTable& table);

  // The fill function passes the table's texts to Fill.
  explicit XEnumTable(FillFunction fill) : m_fill(fill) {}
  ~XEnumTable();
  XEnumTable(const XEnumTable&) = delete;
  XEnumTable& operator=(const XEnumTable&) = delete;

  // Counts the texts, interns each in order; returns the count.
  int Fill(const char* const* texts);
  int GetCount();
  // The interned name at the index; null out of range.
  const char* GetName(int index);
  // Index of the name compared by pointer (the argument must be interned);
  // the count when absent, which callers treat as invalid.
  int IndexOf(const char* name);

 private:
  void EnsureFilled();

  int m_count = 0;
  const char** m_names = nullptr;
  FillFunction m_fill;
  unsigned m_generation = 0;
};

// Interned "true" for a non-zero flag, "false" for zero.
const char* GetBooleanAtom(BOOL flag);
BOOL IsTrueAtom(const char* name);
// The integer formatted as decimal, interned.
const char* FormatIntegerAtom(int value);
// Leading blanks, optional sign, decimal digits; 0 when there are none.
// Values beyond the int range saturate.
int ParseIntegerAtom(const char* text);
