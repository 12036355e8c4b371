#include <gtest/gtest.h>

#include <string>

#include "platform/ResetRegistry.h"

namespace {

TEST(ResetRegistry, RunsInReverseOrderAndReplacesByName) {
  std::string log;
  qv::RegisterReset("test.a", [&] { log += "a"; });
  qv::RegisterReset("test.b", [&] { log += "b"; });
  qv::RegisterReset("test.a", [&] { log += "A"; });
  qv::RunAllResets();
  EXPECT_EQ(log, "bA");
  qv::UnregisterReset("test.a");
  qv::UnregisterReset("test.b");
  log.clear();
  qv::RunAllResets();
  EXPECT_EQ(log, "");
}

}  // namespace
