/*
 * Keeps the loaded resource bundles and tracks which module number lookups answer from. A handle
 * is a small number cast to a pointer, checked against the table of bundles before it becomes
 * current. Bundle text, whether read from a file or given by a library, goes through one parser
 * that cuts it into sections and hands each to its own reader. A library scope switches the
 * current module while it lives and remembers the one outside, which serves windows that belong to
 * no library.
 */
#include "platform/ResourceModule.h"

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <memory>

#include "platform/Debug.h"
#include "platform/ProgramFolder.h"
#include "platform/ResetRegistry.h"
#include "platform/StringTable.h"

namespace qv {
namespace {

// Handle 1 leaves 0 free to mean no module.
constexpr uintptr_t kOwnModule = 1;
constexpr std::streamoff kMaxBundleBytes = 4 << 20;

// Held through a unique_ptr, so a bundle keeps its address when the vector of modules grows.
struct LoadedBundle {
  std::string fileName;
  ResourceBundle bundle;
  bool library = false;
};

struct Modules {
  // Module n (from 2 on) is bundles[n - 2]; handles are never reused.
  std::vector<std::unique_ptr<LoadedBundle>> bundles;
  uintptr_t current = kOwnModule;
  int libraryDepth = 0;            // library scopes open
  uintptr_t outside = kOwnModule;  // the module current outside them
  bool registered = false;
};

Modules& M() {
  static Modules modules;
  // The flag is set once and the reset leaves it set, so the reset is registered a single time
  // however often the state is cleared.
  if (!modules.registered) {
    modules.registered = true;
    RegisterReset("platform.resourcemodules", [] {
      M().bundles.clear();
      M().current = kOwnModule;
      M().libraryDepth = 0;
      M().outside = kOwnModule;
    });
  }
  return modules;
}

HINSTANCE HandleOf(uintptr_t n) { return reinterpret_cast<HINSTANCE>(n); }

// With two bundles loaded, handles 1, 2 and 3 pass and 4 fails. The last test turns away a library
// that was unregistered, whose slot is still there but empty.
bool IsModule(HINSTANCE h) {
  uintptr_t n = reinterpret_cast<uintptr_t>(h);
  return n == kOwnModule || (n >= 2 && n - 2 < M().bundles.size() && M().bundles[n - 2]);
}

bool IsLibraryModule(uintptr_t n) { return n >= 2 && IsModule(HandleOf(n)) && M().bundles[n - 2]->library; }

bool Refuse(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

enum class Section { None, Strings, Dialogs, Menus, Bitmaps };

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Setting bit 0x20 folds capitals to small letters: 'F' (0x46) becomes 'f' (0x66) and gives 15.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

// "NUMBER HEX" lines: each a bitmap file's bytes.
bool ParseBitmaps(const std::string& text, std::map<UINT, Resource>* out, std::string* error) {
  size_t start = 0;
  int lineNo = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    const size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos || line[b] == '#') continue;
    const std::string where = "[bitmaps] line " + std::to_string(lineNo);
    size_t p = b;
    // The digit loop stops as soon as the number passes 0xFFFF, so a long run of digits cannot
    // overflow: 70000 is read, then refused below.
    uint32_t number = 0;
    while (p < line.size() && line[p] >= '0' && line[p] <= '9' && number <= 0xFFFF) number = number * 10 + (line[p++] - '0');
    if (p == b || number > 0xFFFF || p >= line.size() || (line[p] != ' ' && line[p] != '\t'))
      return Refuse(error, where + ": expected a number and the bitmap's bytes");
    std::string bytes;
    bytes.reserve((line.size() - p) / 2);
    // Holds the first digit of a byte until its second arrives, -1 between bytes. "4D" gives 4 <<
    // 4 | 13, which is 0x4D; a blank or the line's end after the 4 alone is refused.
    int high = -1;
    for (; p < line.size(); ++p) {
      if (line[p] == ' ' || line[p] == '\t') {
        if (high >= 0) return Refuse(error, where + ": a byte is two hexadecimal digits");
        continue;
      }
      const int digit = HexDigit(line[p]);
      if (digit < 0) return Refuse(error, where + ": not a hexadecimal digit");
      if (high < 0) {
        high = digit;
      } else {
        bytes.push_back(char(high << 4 | digit));
        high = -1;
      }
    }
    if (high >= 0) return Refuse(error, where + ": a byte is two hexadecimal digits");
    // The file header must be whole, because its 14 bytes are cut off before the picture is
    // stored.
    if (bytes.size() < 14 || bytes.compare(0, 2, "BM") != 0) return Refuse(error, where + ": not a bitmap file");
    if (out->count(number)) return Refuse(error, where + ": bitmap " + std::to_string(number) + " given twice");
    (*out)[number] = Resource{"bitmap " + std::to_string(number), bytes.substr(14)};
  }
  return true;
}

// Hands a finished section's lines to its own parser.
bool ParseSection(Section section, const std::string& text, int firstLine, ResourceBundle* out, std::string* error) {
  // Set before the blank test, so a [bitmaps] section without a single picture still hides the
  // program's own.
  if (section == Section::Bitmaps) out->hasBitmaps = true;
  // The call made at the first section header, before any section has begun, comes with an empty
  // body and ends here too.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return true;
  std::string why;
  bool ok = true;
  if (section == Section::Strings) ok = ParseStringTable("[strings]", text, &out->strings, &why);
  if (section == Section::Dialogs) ok = ParseDialogTemplates(text, &out->dialogs, &why);
  if (section == Section::Menus) ok = ParseMenuTemplates(text, &out->menus, &why);
  if (section == Section::Bitmaps) ok = ParseBitmaps(text, &out->bitmaps, &why);
  if (!ok) return Refuse(error, why + " (section from line " + std::to_string(firstLine) + ")");
  return true;
}

}  // namespace

const char* ResourceBundle::FindString(UINT id) const {
  auto it = strings.find(id);
  return it == strings.end() ? nullptr : it->second.c_str();
}

const DialogTemplate* ResourceBundle::FindDialog(int id) const {
  for (const DialogTemplate& d : dialogs)
    if (d.id == id) return &d;
  return nullptr;
}

const MenuTemplate* ResourceBundle::FindMenu(int id) const {
  for (const MenuTemplate& m : menus)
    if (m.id == id) return &m;
  return nullptr;
}

bool ParseResourceBundle(std::string_view text, ResourceBundle* out, std::string* error) {
  // Filled apart and moved to the caller only at the end, so a refused text leaves *out as it was.
  ResourceBundle bundle;
  Section section = Section::None;
  bool seen[5] = {true, false, false, false, false};
  std::string body;
  int lineNo = 0, sectionLine = 0;
  while (!text.empty() || lineNo == 0) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lineNo == 1) {
      if (line != "QVRES 1") return Refuse(error, "line 1: not a resource bundle");
      continue;
    }
    if (line == "[strings]" || line == "[dialogs]" || line == "[menus]" || line == "[bitmaps]") {
      // A header closes the section before it, so that one is parsed now; the last section is
      // parsed after the loop.
      if (!ParseSection(section, body, sectionLine, &bundle, error)) return false;
      section = line == "[strings]"   ? Section::Strings
                : line == "[dialogs]" ? Section::Dialogs
                : line == "[menus]"   ? Section::Menus
                                      : Section::Bitmaps;
      if (seen[int(section)]) return Refuse(error, "line " + std::to_string(lineNo) + ": section given twice");
      seen[int(section)] = true;
      body.clear();
      sectionLine = lineNo;
      continue;
    }
    if (section == Section::None) {
      size_t b = line.find_first_not_of(" \t");
      if (b == std::string_view::npos || line[b] == '#') continue;
      return Refuse(error, "line " + std::to_string(lineNo) + ": text outside a section");
    }
    // Keep the line count of the section, so its parser names lines within it.
    body.append(line).push_back('\n');
  }
  if (!ParseSection(section, body, sectionLine, &bundle, error)) return false;
  *out = std::move(bundle);
  return true;
}

HINSTANCE LoadResourceBundle(const char* fileName, std::string* error) {
  std::string name = fileName ? fileName : "";
  // No slash and no dot name may pass, so the joined path names an entry directly in the program's
  // folder. The folder and the name are joined below without adding a separator.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    Refuse(error, "a bundle is named by its file name alone");
    return nullptr;
  }
  return LoadResourceBundleFile((std::string(GetProgramFolder().c_str()) + name).c_str(), error);
}

HINSTANCE LoadResourceBundleFile(const char* file, std::string* error) {
  const std::string path = file ? file : "";
  if (path.empty()) {
    Refuse(error, "no bundle file");
    return nullptr;
  }
  Modules& m = M();
  // Paths are compared as text, and a match answers without reading the file again. Slot 0 is
  // handle 2.
  for (size_t i = 0; i < m.bundles.size(); ++i)
    if (m.bundles[i] && !m.bundles[i]->library && m.bundles[i]->fileName == path) return HandleOf(i + 2);
  struct stat st{};
  std::ifstream in;
  // Only a regular file is opened, at its end, so that tellg gives the size to check before memory
  // is taken for it.
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) in.open(path, std::ios::binary | std::ios::ate);
  if (!in.is_open()) {
    Refuse(error, path + ": cannot be read");
    return nullptr;
  }
  std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxBundleBytes) {
    Refuse(error, path + ": not a bundle of a readable size");
    return nullptr;
  }
  std::string text(size_t(size), '\0');
  in.seekg(0);
  if (!in.read(text.data(), size)) {
    Refuse(error, path + ": cannot be read");
    return nullptr;
  }
  auto loaded = std::make_unique<LoadedBundle>();
  loaded->fileName = path;
  std::string why;
  if (!ParseResourceBundle(text, &loaded->bundle, &why)) {
    Refuse(error, path + ": " + why);
    return nullptr;
  }
  m.bundles.push_back(std::move(loaded));
  // The bundle is already in the vector, so the first one, at size 1, gets handle 2. Loading does
  // not make it current.
  return HandleOf(m.bundles.size() + 1);
}

// Each call makes a new module, even for the same text, since nothing is looked up first.
HINSTANCE RegisterLibraryResources(std::string_view bundleText, std::string* error) {
  auto loaded = std::make_unique<LoadedBundle>();
  loaded->library = true;
  if (!ParseResourceBundle(bundleText, &loaded->bundle, error)) return nullptr;
  M().bundles.push_back(std::move(loaded));
  return HandleOf(M().bundles.size() + 1);
}

void UnregisterLibraryResources(HINSTANCE module) {
  uintptr_t n = reinterpret_cast<uintptr_t>(module);
  if (!IsLibraryModule(n)) return;
  Modules& m = M();
  // The slot is emptied, not erased, because erasing would shift the later bundles under other
  // handles. Strings and templates obtained from this bundle end with it.
  m.bundles[n - 2].reset();
  if (m.current == n) m.current = kOwnModule;
  if (m.outside == n) m.outside = kOwnModule;
}

LibraryResourceScope::LibraryResourceScope(HINSTANCE module) : previous_(AfxGetResourceHandle()) {
  Modules& m = M();
  // Only the outermost scope notes the module outside; a nested one would note a library's. The
  // depth counts even when the handle is refused, to match the destructor.
  if (m.libraryDepth++ == 0) m.outside = m.current;
  if (IsModule(module)) m.current = reinterpret_cast<uintptr_t>(module);
}

LibraryResourceScope::~LibraryResourceScope() {
  Modules& m = M();
  --m.libraryDepth;
  // The earlier module may have been unregistered while this scope was open; the program's own
  // then takes over.
  m.current = IsModule(previous_) ? reinterpret_cast<uintptr_t>(previous_) : kOwnModule;
}

HINSTANCE CurrentLibraryModule() {
  uintptr_t n = M().current;
  return IsLibraryModule(n) ? HandleOf(n) : nullptr;
}

// If bundle 2 was current when a scope for library 3 opened, a window without a library gets 2,
// though 3 is current.
HINSTANCE ModuleForWindowProc(HINSTANCE windowLibrary) {
  Modules& m = M();
  if (windowLibrary && IsModule(windowLibrary)) return windowLibrary;
  return HandleOf(m.libraryDepth > 0 ? m.outside : m.current);
}

bool IsResourceModule(HINSTANCE module) { return IsModule(module); }

const ResourceBundle* CurrentResourceBundle() {
  Modules& m = M();
  if (m.current == kOwnModule) return nullptr;
  // No check is needed here: a handle is tested before it becomes current, and unregistering or a
  // reset moves current back to the program's module.
  return &m.bundles[m.current - 2]->bundle;
}

bool FindModuleBundle(HINSTANCE module, const ResourceBundle** bundle) {
  // On false *bundle is not written, so a caller must test the result before the pointer.
  if (!IsModule(module)) return false;
  uintptr_t n = reinterpret_cast<uintptr_t>(module);
  *bundle = n == kOwnModule ? nullptr : &M().bundles[n - 2]->bundle;
  return true;
}

}  // namespace qv

HINSTANCE AfxGetInstanceHandle() { return qv::HandleOf(qv::kOwnModule); }

HINSTANCE AfxGetResourceHandle() { return qv::HandleOf(qv::M().current); }

void AfxSetResourceHandle(HINSTANCE module) {
  ASSERT(qv::IsModule(module));
  // Tested again apart from ASSERT, so a bad handle leaves the current module in place whatever
  // ASSERT does.
  if (!qv::IsModule(module)) return;
  qv::M().current = reinterpret_cast<uintptr_t>(module);
}
