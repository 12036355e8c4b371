// Starting a local program without a shell: a command line split into an
// argument vector by fixed rules, the program found as an absolute path or
// on PATH, and started with posix_spawn. Nothing of the text is ever
// interpreted by a shell, so "$", "`", ";", "|", "&", "<", ">", "*" and "~"
// are ordinary characters of an argument.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qv {

// Splits at blanks and tabs. A double-quoted part keeps its blanks, and
// inside it \" stands for " and \\ for \ (any other backslash is itself);
// quotes join the text around them into one argument ("a"b is ab).
// Nothing else is special. False, with nothing in args, for a text with a
// control character (a line break), an unterminated quote or no argument.
bool SplitCommandLine(const char* text, std::vector<std::string>& args);

// The program's absolute path: a name starting with "/" as written, a name
// without "/" searched in the directories of PATH (an empty or relative
// entry is skipped: it would mean the process's directory). Empty unless it
// names an executable regular file. A relative path with "/" is refused: it
// would resolve against the process's working directory.
std::string FindProgram(const std::string& name);

// Starts the program (an absolute path) with the arguments (args[0] is the
// program's name as written), standard input from /dev/null, the
// environment and directory unchanged; standard output and error stay the
// process's, and no other descriptor of the process reaches the program.
// Finished children are reaped first. True when it started.
bool LaunchProgram(const std::string& path, const std::vector<std::string>& args);

// Reaps, without waiting, the children LaunchProgram started that have
// finished; the plug-in calls it again at exit. No SIGCHLD handler is
// installed: the host program owns the signals.
void ReapLaunchedPrograms();
// Children started and not yet reaped.
size_t UnreapedProgramCount();

// Tests replace the real start (null restores it).
using ProgramLauncher = std::function<bool(const std::string& path, const std::vector<std::string>& args)>;
void SetProgramLauncher(ProgramLauncher launcher);

}  // namespace qv
