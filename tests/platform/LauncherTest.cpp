// Starting local programs without a shell: the fixed splitting of command
// lines, finding the program, and real starts (argument vector, standard
// input, children reaped).
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Launcher.h"

namespace {

using Args = std::vector<std::string>;

TEST(Launcher, CommandLinesSplitByFixedRulesAndNothingElseIsSpecial) {
  const struct {
    const char* text;
    bool ok;
    Args args;
  } rows[] = {
      {"/bin/echo a \"b c\" $HOME;ls *", true, {"/bin/echo", "a", "b c", "$HOME;ls", "*"}},
      {"  prog\t\targ  ", true, {"prog", "arg"}},
      {"p \"a\\\"b\" \"c\\\\d\" \"e\\f\"", true, {"p", "a\"b", "c\\d", "e\\f"}},
      {"p a\"b c\"d \"\"", true, {"p", "ab cd", ""}},
      {"p `id` $(id) a|b a&b <in >out ~ 'q r'", true,
       {"p", "`id`", "$(id)", "a|b", "a&b", "<in", ">out", "~", "'q", "r'"}},
      {"p back\\slash", true, {"p", "back\\slash"}},
      {"\"a", false, {}},
      {"p \"open", false, {}},
      {"p\nrm -rf x", false, {}},
      {"p\rq", false, {}},
      {"p \"a\nb\"", false, {}},
      {"p \x7f", false, {}},
      {"", false, {}},
      {" \t ", false, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Args args{"left over"};
    EXPECT_EQ(qv::SplitCommandLine(row.text, args), row.ok);
    EXPECT_EQ(args, row.args);
  }
  Args args;
  EXPECT_FALSE(qv::SplitCommandLine(nullptr, args));
}

TEST(Launcher, ProgramsAreAbsolutePathsOrFoundOnPath) {
  const char* saved = std::getenv("PATH");
  const std::string path = saved ? saved : "";
  ::setenv("PATH", ":relative:/nonexistent:/bin", 1);
  EXPECT_EQ(qv::FindProgram("true"), "/bin/true");
  EXPECT_EQ(qv::FindProgram("/bin/true"), "/bin/true");
  EXPECT_EQ(qv::FindProgram("bin/true"), "");     // relative to the working directory
  EXPECT_EQ(qv::FindProgram("./true"), "");
  EXPECT_EQ(qv::FindProgram("nosuchprogram"), "");
  EXPECT_EQ(qv::FindProgram("/bin"), "");          // a directory
  const std::string plain = std::filesystem::temp_directory_path() / ("qvplain-" + std::to_string(::getpid()));
  std::ofstream(plain) << "#!/bin/sh\n";
  std::filesystem::permissions(plain, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(qv::FindProgram(plain), "");  // not executable
  std::filesystem::remove(plain);
  EXPECT_EQ(qv::FindProgram(""), "");
  ::setenv("PATH", path.c_str(), 1);
}

// A real start: the arguments arrive exactly, standard input is empty.
TEST(Launcher, TheProgramGetsItsArgumentsExactly) {
  const std::string dir = std::filesystem::temp_directory_path() / ("qvlaunch-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = dir + "/out";
  const std::string script = "for a in \"$@\"; do printf '[%s]' \"$a\"; done > " + out + "; cat >> " + out;
  ASSERT_TRUE(qv::LaunchProgram("/bin/sh", {"sh", "-c", script, "sh", "a", "b c", "$HOME;ls", "*"}));
  for (int i = 0; i < 500 && qv::UnreapedProgramCount() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    qv::ReapLaunchedPrograms();
  }
  EXPECT_EQ(qv::UnreapedProgramCount(), 0u);
  std::ifstream file(out);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[a][b c][$HOME;ls][*]");
  std::filesystem::remove_all(dir);
  EXPECT_FALSE(qv::LaunchProgram("relative", {"relative"}));
  EXPECT_FALSE(qv::LaunchProgram("/nonexistent/program", {"x"}));
  EXPECT_FALSE(qv::LaunchProgram("/bin/true", {}));
}

// The program holds descriptors 0, 1 and 2 only, whatever the process has
// open: a file and a socket as a host or its virtual machine holds them,
// with and without close-on-exec.
TEST(Launcher, TheProgramHoldsOnlyTheStandardDescriptors) {
  const std::string dir = std::filesystem::temp_directory_path() / ("qvdescriptors-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = dir + "/out";
  const int file = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  const int closing = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int pair[2] = {-1, -1};
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_GE(file, 0);
  ASSERT_GE(closing, 0);
  // The started shell's descriptors ("$$"), as it received them, listed
  // by a subshell; the redirection is the subshell's (a redirected command
  // of the shell itself would keep a copy of its output descriptor).
  ASSERT_TRUE(qv::LaunchProgram("/bin/sh", {"sh", "-c", "(ls /proc/$$/fd; :) > " + out}));
  // Waits for children until the program is among those that ended.
  while (qv::UnreapedProgramCount() > 0) {
    int status = 0;
    ASSERT_GT(::waitpid(-1, &status, 0), 0);
    qv::ReapLaunchedPrograms();
  }
  std::ifstream listing(out);
  std::string text((std::istreambuf_iterator<char>(listing)), std::istreambuf_iterator<char>());
  std::istringstream lines(text);
  std::vector<int> held;
  for (int descriptor; lines >> descriptor;) held.push_back(descriptor);
  std::sort(held.begin(), held.end());
  EXPECT_EQ(held, (std::vector<int>{0, 1, 2})) << text;
  for (int descriptor : {file, closing, pair[0], pair[1]}) ::close(descriptor);
  std::filesystem::remove_all(dir);
}

// Children are reaped at each start and when asked; 200 starts leave no
// zombie behind.
TEST(Launcher, TwoHundredStartsLeaveNoZombie) {
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(qv::LaunchProgram("/bin/true", {"true"}));
  for (int i = 0; i < 500 && qv::UnreapedProgramCount() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    qv::ReapLaunchedPrograms();
  }
  EXPECT_EQ(qv::UnreapedProgramCount(), 0u);
  int status = 0;
  errno = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);  // no child left at all, finished or not
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
