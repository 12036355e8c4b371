#pragma once

#include <gtest/gtest.h>

#include <string>

namespace qvtest {

// Sets up what every test program needs: a private settings folder
// ($QUORVEX_CONFIG_HOME) removed at the end, and the system's start-up.
class GlobalEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

 private:
  std::string configDir_;
};

// Makes a fresh empty directory under the system's temporary folder.
std::string MakeTempDir(const char* prefix);
void RemoveTree(const std::string& path);

}  // namespace qvtest
