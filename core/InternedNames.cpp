/*
 * Fills name variables from the global symbol table and keeps one shared list of the filled
 * tables, which the callback registered with the symbol table walks to null them again.
 */
#include "core/InternedNames.h"

#include <algorithm>
#include <vector>

#include "core/SymbolTable.h"

namespace {

// The tables interned since the global table was made; their names die
// with it.
std::vector<TInternedNameTable*>& InternedTables() {
  static std::vector<TInternedNameTable*> tables;
  return tables;
}

void ClearInternedTables() {
  std::vector<TInternedNameTable*> tables;
  // Emptying the shared list here leaves it to each table's next Intern to list it again.
  tables.swap(InternedTables());
  for (TInternedNameTable* table : tables) table->Clear();
}

}  // namespace

void TInternedNameTable::Intern() {
  CreateGlobalSymbolTable();
  RegisterSymbolTableReset("interned name tables", ClearInternedTables);
  for (size_t i = 0; i < m_count; ++i) *m_entries[i].variable = InternSymbol(m_entries[i].text);
  m_generation = GlobalSymbolTableGeneration();
  auto& tables = InternedTables();
  if (std::find(tables.begin(), tables.end(), this) == tables.end()) tables.push_back(this);
}

void TInternedNameTable::EnsureInterned() {
  if (!IsInterned()) Intern();
}

// Generation 0 marks a table never filled or since cleared; a recorded 1 against a current 2 means
// the names came from an earlier global table.
bool TInternedNameTable::IsInterned() const {
  return m_generation != 0 && m_generation == GlobalSymbolTableGeneration() && GetGlobalSymbolTable();
}

void TInternedNameTable::Clear() {
  for (size_t i = 0; i < m_count; ++i) *m_entries[i].variable = nullptr;
  m_generation = 0;
}
