/*
 * Checks that the variables of the reserved name list hold distinct interned strings, and that
 * initialising the formatter again leaves them alone. Both tests expect the first initialisation
 * to have run already.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/Formatter.h"

namespace {

TEST(Formatter, ReservedNamesAreInternedOnce) {
  std::set<const char*> seen;
#define QV_CHECK_RESERVED_NAME(variable, text)                   \
  EXPECT_EQ(variable, InternSymbol(std::string(text).c_str())) << text; \
  seen.insert(variable);
  // The list expands the check once per name, so added names are covered without changing the
  // test.
  QV_RESERVED_NAMES(QV_CHECK_RESERVED_NAME)
#undef QV_CHECK_RESERVED_NAME
  EXPECT_EQ(seen.size(), size_t(kReservedNameCount)) << "every reserved name is a distinct name";
  EXPECT_STREQ(g_symQUOTED_TRUE, "_\"TRUE\"_");
  EXPECT_STREQ(g_symEndVerbatim, "\\end{verbatim}");
  EXPECT_STREQ(g_symThreeHyphens, "---");
}

TEST(Formatter, SecondInitDoesNothing) {
  // Clear one name: a second InitFormatter that ran again would restore it.
  const char* par = g_sym_par;
  ASSERT_EQ(par, InternSymbol("par"));
  g_sym_par = nullptr;
  InitFormatter();
  EXPECT_EQ(g_sym_par, nullptr);
  // The variable is process-wide, so later tests need it back.
  g_sym_par = par;
}

}  // namespace
