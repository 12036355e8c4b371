#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/Debug.h"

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

// Starts the system again before a test when an earlier test ran the
// resets (qv::RunAllResets or qv::AppExit), so no test depends on the order.
class StartUpBeforeEachTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override;
};

// Counts failed ASSERTs while it lives instead of aborting, so a test can
// check that a broken precondition is reported (in Debug builds) and that
// the code then does nothing harmful.
class AssertCounter {
 public:
  AssertCounter();
  ~AssertCounter();
  AssertCounter(const AssertCounter&) = delete;
  AssertCounter& operator=(const AssertCounter&) = delete;
  int Count() const;
  // What a Debug build reports for n broken preconditions; 0 in Release.
  static int Expected(int n) {
#ifdef NDEBUG
    return 0 * n;
#else
    return n;
#endif
  }

 private:
  qv::AssertHandler previous_;
  int start_;
};

// Makes a fresh empty directory under the system's temporary folder.
std::string MakeTempDir(const char* prefix);
void RemoveTree(const std::string& path);
// A file's bytes (empty when it cannot be read).
std::string ReadWholeFile(const std::string& path);
// The pages of a PostScript file (its "%%Page:" comments).
int PostScriptPageCount(const std::string& path);

}  // namespace qvtest
