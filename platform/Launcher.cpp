/*
 * Splits a command line, finds its program and starts it as a child process without a shell. The
 * steps are separate: a caller passes the vector from SplitCommandLine and the path from
 * FindProgram to LaunchProgram, which either asks an installed replacement or spawns the program
 * itself. Spawned process ids stay in one list until a reaping pass finds them finished. The list
 * and the replacement are plain shared state without a lock.
 */
#include "platform/Launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace qv {
namespace {

std::vector<pid_t>& Children() {
  static std::vector<pid_t> children;
  return children;
}

ProgramLauncher& Launcher() {
  static ProgramLauncher launcher;
  return launcher;
}

// stat follows links, so a link to a program counts. Directories often carry the execute bit too,
// hence the test for a regular file.
bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool Spawn(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // The pointers borrow from args, which outlives the spawn call; posix_spawn does not write to
  // the strings.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  pid_t pid = 0;
  // The first failure skips the later steps, but the actions are destroyed in either case.
  int error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The program gets the standard descriptors and nothing else the host
  // holds open: its sockets and files, and those of the libraries and the
  // virtual machine it runs, are not all opened to close on exec.
  if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  if (error == 0) error = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  Children().push_back(pid);
  return true;
}

}  // namespace

bool SplitCommandLine(const char* text, std::vector<std::string>& args) {
  args.clear();
  if (!text) return false;
  std::string current;
  bool inArgument = false;
  bool quoted = false;
  for (const char* p = text; *p; ++p) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, do not compare as negative and get
    // refused as control characters.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 && c != '\t') {
      args.clear();
      return false;
    }
    if (c == 0x7f) {
      args.clear();
      return false;
    }
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && (p[1] == '"' || p[1] == '\\')) {
        // Steps over the backslash and takes the next character, so "a\"b" in quotes gives a"b. At
        // the end of the text p[1] is the terminating zero and matches neither case.
        current += *++p;
      } else {
        current += *p;
      }
    } else if (c == ' ' || c == '\t') {
      // inArgument, not the length of current, decides: a pair of quotes with nothing inside gives
      // an empty argument, while a run of blanks gives none.
      if (inArgument) args.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      inArgument = true;
      if (c == '"') quoted = true;
      else current += *p;
    }
  }
  if (quoted) {
    args.clear();
    return false;
  }
  if (inArgument) args.push_back(current);
  return !args.empty();
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name[0] == '/') return IsExecutableFile(name) ? name : std::string();
  if (name.find('/') != std::string::npos) return {};
  const char* path = std::getenv("PATH");
  if (!path) return {};
  const std::string dirs(path);
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') {
      const std::string candidate = dir + (dir.back() == '/' ? "" : "/") + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    // For "/usr/bin:/bin" start goes 0, 9, 14, and 14 is past the size of 13, which ends the loop.
    start = end + 1;
  }
  return {};
}

bool LaunchProgram(const std::string& path, const std::vector<std::string>& args) {
  ReapLaunchedPrograms();
  if (path.empty() || path[0] != '/' || args.empty()) return false;
  // A replacement's programs are not added to Children.
  if (Launcher()) return Launcher()(path, args);
  return Spawn(path, args);
}

void ReapLaunchedPrograms() {
  std::vector<pid_t>& children = Children();
  // Compacts the list in place: kept never passes the element being read. With 10, 11, 12 and 11
  // finished, 10 and 12 remain.
  size_t kept = 0;
  for (pid_t pid : children) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // Still running: kept. Finished, or no longer ours to wait for (the
    // host reaped it): forgotten.
    if (done == 0) children[kept++] = pid;
  }
  children.resize(kept);
}

size_t UnreapedProgramCount() { return Children().size(); }

void SetProgramLauncher(ProgramLauncher launcher) { Launcher() = std::move(launcher); }

}  // namespace qv
