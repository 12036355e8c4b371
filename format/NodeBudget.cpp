/*
 * Keeps one budget pointer for the whole program, not owned, and passes requests to it.
 */
#include "format/NodeBudget.h"

#include <utility>

namespace {

TFmtNodeBudget* g_budget = nullptr;

}  // namespace

TFmtNodeBudget* SetFmtNodeBudget(TFmtNodeBudget* budget) { return std::exchange(g_budget, budget); }

bool MayMakeFmtNodes(long long count) { return !g_budget || g_budget->Grants(count); }
