/*
 * Wraps a GoogleTest run in a private settings folder and the program's own start-up and exit
 * steps, and offers file helpers and a counter of failed asserts. RunTests registers the
 * environment, which runs once around the tests, and the listener, which repeats the start-up
 * before each test.
 */
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ResetRegistry.h"

namespace qvtest {

std::string MakeTempDir(const char* prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer. Its result
  // points into tmpl and is copied into the returned string.
  char* made = ::mkdtemp(tmpl.data());
  if (!made) throw std::runtime_error("mkdtemp failed");
  return made;
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  // With the error code, a failed removal is ignored instead of thrown, which matters to
  // destructors that call this.
  std::filesystem::remove_all(path, ec);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int PostScriptPageCount(const std::string& path) {
  const std::string text = ReadWholeFile(path);
  int pages = 0;
  // The line break in the pattern ties the match to the start of a line, and the colon keeps
  // "%%Pages:" from counting as a page.
  for (size_t at = text.find("\n%%Page:"); at != std::string::npos; at = text.find("\n%%Page:", at + 1)) ++pages;
  return pages;
}

void GlobalEnvironment::SetUp() {
  configDir_ = MakeTempDir("qvtest-config-");
  ::setenv("QUORVEX_CONFIG_HOME", configDir_.c_str(), 1);
  // Caches (the font answers) too stay out of the user's folders.
  ::setenv("QUORVEX_CACHE_HOME", (configDir_ + "/cache").c_str(), 1);
  // Runs after both variables are set, so that the start-up already sees the private folders.
  if (steps_.startUp) steps_.startUp();
}

void GlobalEnvironment::TearDown() {
  if (steps_.exit) steps_.exit();
  // The test program owns the process: the platform's state goes too.
  qv::RunAllResets();
  // The folder goes last, so the exit step and the resets still find it.
  RemoveTree(configDir_);
}

void StartUpBeforeEachTest::OnTestStart(const ::testing::TestInfo&) {
  if (steps_.startUp) steps_.startUp();
}

// GoogleTest takes ownership of the environment and the listener and deletes them itself.
int RunTests(int argc, char** argv, StartUpSteps steps) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new GlobalEnvironment(steps));
  ::testing::UnitTest::GetInstance()->listeners().Append(new StartUpBeforeEachTest(steps));
  return RUN_ALL_TESTS();
}

namespace {
int g_assertCount = 0;
void CountAssert(const char*, int, const char*) { ++g_assertCount; }
}  // namespace

// The global count is never set back, so each counter remembers where it began: a start of 3 and a
// count of 5 now give 2. Nested counters must end in reverse order to restore the right handler.
AssertCounter::AssertCounter() : previous_(qv::SetAssertHandler(CountAssert)), start_(g_assertCount) {}

AssertCounter::~AssertCounter() { qv::SetAssertHandler(previous_); }

int AssertCounter::Count() const { return g_assertCount - start_; }

}  // namespace qvtest
