#include "plugin/AppStartUp.h"

#include <gtest/gtest.h>

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/FmtColors.h"
#include "format/TFontPreferences.h"
#include "interactive/ExecutionPermission.h"
#include "platform/Profile.h"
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

// Start-up reads the formatter's settings before anything is laid out, and
// exit writes what the options changed.
TEST(AppStartUp, StartReadsAndExitWritesTheFormatterSettings) {
  qv::AppExit();
  WriteProfileString("Colors", "Links", "255 128 0");
  WriteProfileString("Fonts", "Text Size", "15");
  qv::AppStartUp();
  EXPECT_EQ(GetAutoColor(kAutoLinks), RGB(255, 128, 0));
  EXPECT_EQ(GetFontPreferences()->GetTextSize(), 15);
  SetStyleBackground(kColorHighlight, RGB(1, 2, 3));
  qv::AppExit();
  EXPECT_EQ(GetProfileString("Colors", "BackgroundColor4"), CString("1 2 3"));
  for (const char* s : {"Fonts", "Colors", "Settings"}) WriteProfileString(s, nullptr, nullptr);
  qv::AppStartUp();
}

// "ExecutionPermission" is read at start and written at exit; a missing
// entry means never run, and a stored value outside 0..2 is kept as it is
// but applied as never.
TEST(AppStartUp, TheExecutionPermissionIsReadAtStartAndWrittenAtExit) {
  struct Row {
    const char* stored;  // nullptr: no entry
    int value;
    int effective;
  } rows[] = {{nullptr, 2, 2}, {"0", 0, 0}, {"1", 1, 1}, {"2", 2, 2}, {"5", 5, 2}, {"-1", -1, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored ? row.stored : "(none)");
    qv::AppExit();
    WriteProfileString("Settings", "ExecutionPermission", row.stored);
    qv::AppStartUp();
    EXPECT_EQ(GetExecutionPermission(), row.value);
    EXPECT_EQ(EffectiveExecutionPermission(), row.effective);
  }
  SetExecutionPermission(1);
  qv::AppExit();
  EXPECT_EQ(int(GetProfileInt("Settings", "ExecutionPermission", 9)), 1);
  WriteProfileString("Settings", nullptr, nullptr);
  qv::AppStartUp();
  EXPECT_EQ(GetExecutionPermission(), 2);
}

}  // namespace
