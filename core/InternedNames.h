// Fixed tables of interned names kept in process-wide variables, so code
// compares a name against a variable by pointer: the reserved names, the
// MathML vocabulary, the class registry's atoms, "true" and "false".
//
// A table is a list of (variable, text) entries. Intern fills the
// variables from the global symbol table; when that table is destroyed
// every interned table's variables go back to null, so a second start
// interns afresh and a stale name is never compared against.
#pragma once

#include <cstddef>

struct TNameEntry {
  const char** variable;
  const char* text;
};

// One entry of an X-macro name list: X(variable, text).
#define QV_NAME_ENTRY(variable, text) {&variable, text},
#define QV_DEFINE_NAME_VARIABLE(variable, text) const char* variable = nullptr;

// At file scope of one source: defines the variables of the X-macro name
// list LIST (X(variable, text) for each name), their entries TABLE_entries
// and the table TABLE over them.
#define QV_DEFINE_INTERNED_NAMES(LIST, TABLE)                 \
  LIST(QV_DEFINE_NAME_VARIABLE)                               \
  namespace {                                                 \
  const TNameEntry TABLE##_entries[] = {LIST(QV_NAME_ENTRY)}; \
  TInternedNameTable TABLE(TABLE##_entries);                  \
  }

class TInternedNameTable {
 public:
  template <size_t N>
  constexpr explicit TInternedNameTable(const TNameEntry (&entries)[N]) : m_entries(entries), m_count(N) {}
  TInternedNameTable(const TInternedNameTable&) = delete;
  TInternedNameTable& operator=(const TInternedNameTable&) = delete;

  // Interns every text into its variable, making the global symbol table
  // when there is none.
  void Intern();
  // Intern, unless the variables already hold names of the current global
  // table. For tables that code may read before start-up has run.
  void EnsureInterned();
  // The variables hold names of the current global table.
  bool IsInterned() const;
  // Sets every variable to null.
  void Clear();

  size_t GetCount() const { return m_count; }
  const TNameEntry& GetEntry(size_t index) const { return m_entries[index]; }

 private:
  const TNameEntry* m_entries;
  size_t m_count;
  unsigned m_generation = 0;  // of the global table the names were interned in; 0 for none
};
