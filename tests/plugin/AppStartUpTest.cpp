#include "plugin/AppStartUp.h"

#include <gtest/gtest.h>

#include "core/SymbolTable.h"
#include "format/ReservedNames.h"
#include "platform/ResetRegistry.h"

namespace {

TEST(AppStartUp, ExitTearsDownAndASecondStartBuildsEverythingAgain) {
  int resets = 0;
  qv::AppStartUp();
  qv::AppStartUp();  // once until exit
  ASSERT_TRUE(qv::IsStartedUp());
  ASSERT_NE(GetGlobalSymbolTable(), nullptr);
  EXPECT_EQ(g_symEXTENT, InternSymbol("_EXTENT"));

  qv::RegisterReset("test.appstartup", [&] { ++resets; });
  qv::AppExit();
  EXPECT_FALSE(qv::IsStartedUp());
  EXPECT_EQ(GetGlobalSymbolTable(), nullptr);
  EXPECT_EQ(g_symEXTENT, nullptr);
  EXPECT_EQ(resets, 1);
  qv::AppExit();  // not started: nothing runs
  EXPECT_EQ(resets, 1);

  qv::AppStartUp();
  ASSERT_TRUE(qv::IsStartedUp());
  ASSERT_NE(GetGlobalSymbolTable(), nullptr);
  EXPECT_EQ(g_symEXTENT, InternSymbol("_EXTENT"));  // the reserved names were interned afresh
  qv::AppExit();
  EXPECT_EQ(resets, 2);
  qv::UnregisterReset("test.appstartup");
}

}  // namespace
