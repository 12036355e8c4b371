#include "mathml/MathMLNames.h"

#include "core/SymbolTable.h"

#define QV_DEFINE_MATHML_NAME(variable, text) const char* variable = nullptr;
QV_MATHML_NAMES(QV_DEFINE_MATHML_NAME)
#undef QV_DEFINE_MATHML_NAME

#define QV_COUNT_MATHML_NAME(variable, text) +1
static_assert(0 QV_MATHML_NAMES(QV_COUNT_MATHML_NAME) == kMathMLNameCount);
#undef QV_COUNT_MATHML_NAME

namespace {

bool g_namesInterned = false;

// The names die with the global symbol table; the next use interns again.
void ResetMathMLNames() {
#define QV_CLEAR_MATHML_NAME(variable, text) variable = nullptr;
  QV_MATHML_NAMES(QV_CLEAR_MATHML_NAME)
#undef QV_CLEAR_MATHML_NAME
  g_namesInterned = false;
}

}  // namespace

void InitMathMLNames() {
  if (g_namesInterned && GetGlobalSymbolTable()) return;
  g_namesInterned = true;
  CreateGlobalSymbolTable();
  RegisterSymbolTableReset("MathML names", ResetMathMLNames);
#define QV_INTERN_MATHML_NAME(variable, text) variable = InternSymbol(text);
  QV_MATHML_NAMES(QV_INTERN_MATHML_NAME)
#undef QV_INTERN_MATHML_NAME
}
