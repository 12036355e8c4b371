#include "format/Formatter.h"

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/MathSymbolClasses.h"
#include "format/StyleRoutines.h"

namespace {

int g_formatterInitialised = 0;

// The once flag dies with the global symbol table, as the names do, so the
// next start interns and registers again.
void ResetFormatter() { g_formatterInitialised = 0; }

}  // namespace

void InitFormatter() {
  if (g_formatterInitialised) return;
  g_formatterInitialised = 1;
  CreateGlobalSymbolTable();
  RegisterSymbolTableReset("formatter", ResetFormatter);
  InternReservedNames();
  RegisterMathSymbolClasses();
  RegisterNamedColors();
}
