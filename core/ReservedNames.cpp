#include "core/ReservedNames.h"

#include <iterator>

#include "core/InternedNames.h"

#define QV_DEFINE_RESERVED_NAME(variable, text) const char* variable = nullptr;
QV_RESERVED_NAMES(QV_DEFINE_RESERVED_NAME)
#undef QV_DEFINE_RESERVED_NAME

namespace {

const TNameEntry kReservedNames[] = {QV_RESERVED_NAMES(QV_NAME_ENTRY)};
static_assert(std::size(kReservedNames) == kReservedNameCount);

TInternedNameTable g_reservedNames(kReservedNames);

}  // namespace

void InternReservedNames() { g_reservedNames.Intern(); }
