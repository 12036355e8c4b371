/*
 * Defines the vocabulary's variables and interns their names through one shared table.
 */
#include "mathml/MathMLNames.h"

#include <iterator>

#include "core/InternedNames.h"

QV_DEFINE_INTERNED_NAMES(QV_MATHML_NAMES, g_mathMLNames)
static_assert(std::size(g_mathMLNames_entries) == kMathMLNameCount);

void InitMathMLNames() { g_mathMLNames.EnsureInterned(); }
