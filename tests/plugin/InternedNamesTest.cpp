#include "core/InternedNames.h"

#include <gtest/gtest.h>

#include "core/SymbolTable.h"
#include "plugin/AppStartUp.h"

namespace {

const char* g_testAlpha = nullptr;
const char* g_testBeta = nullptr;
const TNameEntry kTestNames[] = {{&g_testAlpha, "qvtest-alpha"}, {&g_testBeta, "qvtest-beta"}};
TInternedNameTable g_testNames(kTestNames);

// A table's names live as long as the global symbol table they were
// interned in: a second start clears them and interns them afresh, and a
// table asked again in the same table keeps what it has.
TEST(InternedNames, LiveWithTheGlobalSymbolTable) {
  g_testNames.Intern();
  EXPECT_EQ(g_testNames.GetCount(), 2u);
  EXPECT_TRUE(g_testNames.IsInterned());
  EXPECT_EQ(g_testAlpha, InternSymbol("qvtest-alpha"));
  EXPECT_EQ(g_testBeta, InternSymbol("qvtest-beta"));

  const char* alpha = g_testAlpha;
  g_testAlpha = "not interned";
  g_testNames.EnsureInterned();
  EXPECT_STREQ(g_testAlpha, "not interned") << "already interned in this table: nothing is redone";
  g_testAlpha = alpha;

  qv::AppExit();
  EXPECT_EQ(g_testAlpha, nullptr);
  EXPECT_EQ(g_testBeta, nullptr);
  EXPECT_FALSE(g_testNames.IsInterned());
  qv::AppStartUp();
  EXPECT_FALSE(g_testNames.IsInterned()) << "a new table does not hold the old names";
  g_testNames.EnsureInterned();
  EXPECT_EQ(g_testAlpha, InternSymbol("qvtest-alpha"));
  EXPECT_TRUE(g_testNames.IsInterned());
}

}  // namespace
