#include "plugin/AppStartUp.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ResetRegistry.h"

namespace {

TEST(AppStartUp, ExitResetsProcessStateSoASecondStartBeginsAfresh) {
  int resets = 0;
  qv::AppStartUp();
  qv::AppStartUp();  // once until exit
  EXPECT_TRUE(qv::IsStartedUp());
  qv::RegisterReset("test.appstartup", [&] { ++resets; });
  qv::AppExit();
  EXPECT_FALSE(qv::IsStartedUp());
  EXPECT_EQ(resets, 1);
  qv::AppExit();  // not started: nothing runs
  EXPECT_EQ(resets, 1);
  qv::AppStartUp();
  EXPECT_TRUE(qv::IsStartedUp());
  qv::AppExit();
  EXPECT_EQ(resets, 2);
  qv::UnregisterReset("test.appstartup");
}

}  // namespace
