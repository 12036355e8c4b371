/*
 * Builds a table from the header's name list, checks its length and interns it.
 */
#include "core/ReservedNames.h"

#include <iterator>

#include "core/InternedNames.h"

QV_DEFINE_INTERNED_NAMES(QV_RESERVED_NAMES, g_reservedNames)
static_assert(std::size(g_reservedNames_entries) == kReservedNameCount);

void InternReservedNames() { g_reservedNames.Intern(); }
