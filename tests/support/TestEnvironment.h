#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/Debug.h"

namespace qvtest {

// What a test program starts before its tests and ends after them: the
// start-up of the libraries it tests and nothing above them (the platform
// layer's tests start nothing, the plug-in's run qv::AppStartUp). The
// start-up must do nothing when it has run and no reset came since.
struct StartUpSteps {
  void (*startUp)() = nullptr;
  void (*exit)() = nullptr;
};

// Sets up what every test program needs: a private settings folder
// ($QUORVEX_CONFIG_HOME) removed at the end, and the program's start-up.
class GlobalEnvironment : public ::testing::Environment {
 public:
  explicit GlobalEnvironment(StartUpSteps steps) : steps_(steps) {}
  void SetUp() override;
  void TearDown() override;

 private:
  StartUpSteps steps_;
  std::string configDir_;
};

// Starts the system again before a test when an earlier test ran the
// resets (qv::RunAllResets or qv::AppExit), so no test depends on the order.
class StartUpBeforeEachTest : public ::testing::EmptyTestEventListener {
 public:
  explicit StartUpBeforeEachTest(StartUpSteps steps) : steps_(steps) {}
  void OnTestStart(const ::testing::TestInfo&) override;

 private:
  StartUpSteps steps_;
};

// The body of every test program's main: GoogleTest with the environment
// and the listener above around the program's start-up.
int RunTests(int argc, char** argv, StartUpSteps steps);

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
