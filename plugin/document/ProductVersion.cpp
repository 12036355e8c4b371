/*
 * Reads the product version from a library file's version section, once as two numbers stored in a
 * symbol property and once as a line of text. Both paths ask for the size, load the block and
 * query it, and a null file name or a failed step leads to a fallback. The overloads without a
 * parameter pass the path of the library holding this code.
 */
#include "plugin/document/ProductVersion.h"

#include <dlfcn.h>

#include <climits>
#include <vector>

#include "core/Property.h"
#include "core/SymbolTable.h"
#include "platform/winver.h"

namespace qv {

void ParseProductVersion(const char* text, int* major, int* minor) {
  *major = 0;
  *minor = 0;
  int* number = major;
  for (const char* p = text; p && *p; ++p) {
    if (*p == '.') {
      number = minor;
    } else if (*p >= '0' && *p <= '9') {
      // The limit is tested before multiplying, so nothing overflows: 214748364 followed by 8
      // exceeds (INT_MAX - 8) / 10 = 214748363 and becomes INT_MAX.
      const int digit = *p - '0';
      *number = *number > (INT_MAX - digit) / 10 ? INT_MAX : *number * 10 + digit;
    } else {
      break;
    }
  }
}

void RegisterProductVersion(const char* moduleFile) {
  // These defaults survive only when no string is found; one without leading digits gives 0.0,
  // since the parser clears both numbers first.
  int major = 2, minor = 0;
  DWORD handle = 0;
  const DWORD size = moduleFile ? GetFileVersionInfoSize(moduleFile, &handle) : 0;
  if (size) {
    std::vector<char> block(size);
    void* value = nullptr;
    UINT length = 0;
    if (GetFileVersionInfo(moduleFile, handle, size, block.data()) &&
        VerQueryValue(block.data(), "\\StringFileInfo\\040904e4\\ProductVersion", &value, &length) && value)
      ParseProductVersion(static_cast<const char*>(value), &major, &minor);
  }
  SetSymbolProperty(InternSymbol("quorvex"), InternSymbol("version"), new TVersionProperty(major, minor));
}

namespace {

// The file this code was loaded from: the plug-in's own library.
const char* OwnModuleFile() {
  Dl_info info{};
  const bool found = ::dladdr(reinterpret_cast<const void*>(&ParseProductVersion), &info) && info.dli_fname;
  return found ? info.dli_fname : nullptr;
}

}  // namespace

void RegisterProductVersion() { RegisterProductVersion(OwnModuleFile()); }

std::string ProductVersionText(const char* moduleFile) {
  DWORD handle = 0;
  const DWORD size = moduleFile ? GetFileVersionInfoSize(moduleFile, &handle) : 0;
  if (!size) return "Version <unknown>";
  std::vector<char> block(size);
  if (!GetFileVersionInfo(moduleFile, handle, size, block.data())) return "Version <unknown>";
  auto query = [&](const char* key, std::string* out) {
    void* value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904e4\\") + key;
    // The value points into the block, so it is copied out while the block lives.
    if (!VerQueryValue(block.data(), path.c_str(), &value, &length) || !value) return false;
    *out = static_cast<const char*>(value);
    return true;
  };
  std::string version, special;
  if (!query("ProductVersion", &version)) return "Version <unknown>";
  std::string text = "Version " + version;
  if (query("SpecialBuild", &special)) text += " " + special;
  return text;
}

std::string ProductVersionText() { return ProductVersionText(OwnModuleFile()); }

}  // namespace qv
