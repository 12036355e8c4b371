/*
 * Finds the running program's path through the /proc/self/exe link and cuts the folder or the bare
 * name out of such paths; a path set by a test takes precedence until a reset or an empty path
 * clears it.
 */
#include "platform/ProgramFolder.h"

#include <unistd.h>

#include <climits>
#include <string>

#include "platform/ResetRegistry.h"

namespace qv {
namespace {

std::string& TestPath() {
  static std::string path;
  return path;
}

}  // namespace

CString GetProgramPath() {
  if (!TestPath().empty()) return CString(TestPath());
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so the count it returns sets the string's length.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return CString();
  return CString(buffer, int(n));
}

CString GetProgramFolder() {
  CString path = GetProgramPath();
  return path.Left(path.ReverseFind('/') + 1);
}

CString ProgramNameOf(const CString& path) {
  int slash = path.ReverseFind('/');
  int backslash = path.ReverseFind('\\');
  CString name = path.Mid((slash > backslash ? slash : backslash) + 1);
  int dot = name.ReverseFind('.');
  return dot > 0 ? name.Left(dot) : name;
}

void SetProgramPathForTest(const char* path) {
  static bool registered = false;
  if (!registered) {
    registered = true;
    RegisterReset("platform.programpath", [] { TestPath().clear(); });
  }
  TestPath() = path ? path : "";
}

}  // namespace qv
