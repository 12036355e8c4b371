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

}  // namespace qv
