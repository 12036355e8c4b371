// Test main of the host program's tests: a private settings folder, removed
// at the end. The plug-in itself is loaded from the built library by the
// tests that need it, as qvview loads it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/ResetRegistry.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string dir = (std::filesystem::temp_directory_path() / "qvhost-config-XXXXXX").string();
  if (!::mkdtemp(dir.data())) return 1;
  ::setenv("QUORVEX_CONFIG_HOME", dir.c_str(), 1);
  const int result = RUN_ALL_TESTS();
  // The platform's caches go as the process ends.
  qv::RunAllResets();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return result;
}
