/*
 * Turns a constant list of attribute rules into rows keyed by interned names, so that a lookup is
 * a scan comparing pointers. FindMarkupAttribute builds the rows on demand through
 * InitMathMLAttributeTable, and a new generation of the global symbol table makes the next call
 * build them again. IsAllowedAttributeValue stands apart from the rows: it reads just the list and
 * the value it is given.
 */
#include "mathml/MathMLAttributes.h"

#include <cstring>
#include <string_view>

#include "core/InternedNames.h"
#include "core/SymbolTable.h"
#include "mathml/MathMLNames.h"

namespace {

const char* g_mmlModType = nullptr;
const TNameEntry kTableNames[] = {{&g_mmlModType, "mod-type"}};
TInternedNameTable g_tableNames(kTableNames);

// The rows as written: element and attribute by the variable that holds
// the interned name (no element: every element).
struct TRowSource {
  // A pointer to the variable, not to the name: the variables are still null when this constant
  // table is set up, and InitMathMLAttributeTable reads them later.
  const char* const* element;
  const char* const* attribute;
  const char* defaultValue;
  const char* allowed;
};

// Order counts, since the lookup answers the first row that fits. The row without an element comes
// first, so "mod-type" is found whatever the element.
const TRowSource kRows[] = {
    {nullptr, &g_mmlModType, "read-write", "|read-only|replace-only|read-write|"},
    {&g_mmlCn, &g_mmlBase, nullptr, "*N*"},
    {&g_mmlCn, &g_mmlType, "real",
     "|integer|rational|real|float|complex|complex-polar|complex-cartesian|constant|e-notation|"},
    {&g_mmlCi, &g_mmlType, nullptr, "|integer|rational|real|float|complex|complex-polar|complex-cartesian|constant|*C*"},
    {&g_mmlInterval, &g_mmlClosure, "closed", "|open|closed|open-closed|closed-open|"},
    {&g_mmlList, &g_mmlOrder, "numeric", "|numeric|lexicographic|"},
    {&g_mmlSet, &g_mmlType, "normal", "|normal|multiset|"},
    {&g_mmlTendsto, &g_mmlType, "above", "|above|below|two-sided|"},
    {&g_mmlDeclare, &g_mmlScope, "local", "|local|global|"},
    {&g_mmlDeclare, &g_mmlNargs, "1", "|nary|*N*"},
    {&g_mmlDeclare, &g_mmlType, nullptr, "*C*"},
    {&g_mmlDeclare, &g_mmlOccurrence, "function-model", "|prefix|infix|function-model|"},
    {&g_mmlAnnotation, &g_mmlEncoding, nullptr, nullptr},
    {&g_mmlAnnotationXml, &g_mmlEncoding, nullptr, nullptr},
};
constexpr int kRowCount = int(sizeof kRows / sizeof kRows[0]);
static_assert(kRowCount == 14);

TMathMLAttributeRow g_rows[kRowCount];
// 0 means the rows were never built.
unsigned g_rowsGeneration = 0;  // of the global table the rows were built in

bool IsDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

void InitMathMLAttributeTable() {
  if (g_rowsGeneration != 0 && g_rowsGeneration == GlobalSymbolTableGeneration() && g_tableNames.IsInterned())
    return;
  // Both name tables must be filled before the rows copy their pointers: an element name still
  // null would turn its row into one for every element.
  InitMathMLNames();
  g_tableNames.EnsureInterned();
  for (int i = 0; i < kRowCount; ++i) {
    const TRowSource& source = kRows[i];
    g_rows[i] = {source.element ? *source.element : nullptr, *source.attribute,
                 source.defaultValue ? InternSymbol(source.defaultValue) : nullptr, source.allowed};
  }
  g_rowsGeneration = GlobalSymbolTableGeneration();
}

// Names are compared by address, so a string with the same letters that was not interned finds
// nothing.
const TMathMLAttributeRow* FindMarkupAttribute(const char* element, const char* attribute) {
  InitMathMLAttributeTable();
  if (!attribute) return nullptr;
  for (const TMathMLAttributeRow& row : g_rows)
    if ((!row.element || row.element == element) && row.attribute == attribute) return &row;
  return nullptr;
}

bool IsAllowedAttributeValue(const char* allowed, const char* value) {
  if (!allowed || !value) return true;
  std::string_view rest(allowed);
  std::string_view wanted(value);
  bool digits = false;
  bool anything = false;
  // Takes one item per pass. "|nary|*N*" gives "", "nary" and "*N*": the value "nary" is accepted
  // at once, "12" after the loop through the digits flag, and "nar" not at all.
  while (!rest.empty()) {
    size_t bar = rest.find('|');
    std::string_view item = rest.substr(0, bar);
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    if (item == "*N*") {
      digits = true;
    } else if (item == "*C*") {
      anything = true;
    } else if (!item.empty() && item == wanted) {
      return true;
    }
  }
  return anything || (digits && IsDigits(wanted));
}
