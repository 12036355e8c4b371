// One resource's bytes behind an HRSRC (Resources.cpp, Libraries.cpp and the
// bundles' pictures share the form, so LoadResource, LockResource and
// SizeofResource read any of them the same way).
#pragma once

#include <string>

namespace qv {

struct Resource {
  std::string file;   // where it came from
  std::string bytes;  // what LockResource hands out
};

}  // namespace qv
