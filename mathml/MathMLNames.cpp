#include "mathml/MathMLNames.h"

#include <iterator>

#include "core/InternedNames.h"

#define QV_DEFINE_MATHML_NAME(variable, text) const char* variable = nullptr;
QV_MATHML_NAMES(QV_DEFINE_MATHML_NAME)
#undef QV_DEFINE_MATHML_NAME

namespace {

const TNameEntry kMathMLNames[] = {QV_MATHML_NAMES(QV_NAME_ENTRY)};
static_assert(std::size(kMathMLNames) == kMathMLNameCount);

TInternedNameTable g_mathMLNames(kMathMLNames);

}  // namespace

void InitMathMLNames() { g_mathMLNames.EnsureInterned(); }
