#include "platform/PluginFolder.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

namespace qv {

CString GetPluginFolder() {
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<const void*>(&GetPluginFolder), &info) || !info.dli_fname)
    return CString();
  // The loader may have found the library through a relative search path.
  char resolved[PATH_MAX];
  CString path(::realpath(info.dli_fname, resolved) ? resolved : info.dli_fname);
  return path.Left(path.ReverseFind('/') + 1);
}

CString GetPluginFontsFolder() { return GetPluginFolder() + "quorvex/Fonts/"; }

namespace {

// Named by the program, for its whole life: no reset forgets it.
CString& AddInFolderOfProgram() {
  static CString folder;
  return folder;
}

}  // namespace

CString GetAddInFolder() {
  const CString& named = AddInFolderOfProgram();
  return named.IsEmpty() ? GetPluginFolder() + "quorvex/Bin/" : named;
}

void SetAddInFolder(const CString& folder) { AddInFolderOfProgram() = folder; }

}  // namespace qv
