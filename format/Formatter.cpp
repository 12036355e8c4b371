#include "core/SymbolTable.h"
#include "format/ReservedNames.h"

#define QV_DEFINE_RESERVED_NAME(variable, text) const char* variable = nullptr;
QV_RESERVED_NAMES(QV_DEFINE_RESERVED_NAME)
#undef QV_DEFINE_RESERVED_NAME

#define QV_COUNT_RESERVED_NAME(variable, text) +1
static_assert(0 QV_RESERVED_NAMES(QV_COUNT_RESERVED_NAME) == kReservedNameCount);
#undef QV_COUNT_RESERVED_NAME

namespace {

int g_formatterInitialised = 0;

// The names die with the global symbol table; so does the once flag, so
// the next start interns and registers again.
void ResetFormatter() {
#define QV_CLEAR_RESERVED_NAME(variable, text) variable = nullptr;
  QV_RESERVED_NAMES(QV_CLEAR_RESERVED_NAME)
#undef QV_CLEAR_RESERVED_NAME
  g_formatterInitialised = 0;
}

}  // namespace

void InternReservedNames() {
#define QV_INTERN_RESERVED_NAME(variable, text) variable = InternSymbol(text);
  QV_RESERVED_NAMES(QV_INTERN_RESERVED_NAME)
#undef QV_INTERN_RESERVED_NAME
}

void InitFormatter() {
  if (g_formatterInitialised) return;
  g_formatterInitialised = 1;
  CreateGlobalSymbolTable();
  RegisterSymbolTableReset("formatter", ResetFormatter);
  InternReservedNames();
  // The math symbol classes and the named colours register here.
}
