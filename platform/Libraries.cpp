/*
 * Provides the Windows calls for loading libraries and listing folders on top of dlopen and
 * readdir. Both halves hand out the address of a heap record as the handle and look it up in a map
 * before using it, so an unknown handle is answered with failure. LoadLibrary makes or recounts a
 * code record, LoadLibraryEx can make a data record that holds only version bytes, and FreeLibrary
 * undoes either. A file search collects its matching names at the start and then steps through
 * them. The maps have no lock.
 */
#include "platform/Libraries.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ResourceRecord.h"
#include "platform/winver.h"

namespace qv {
namespace {

// A loaded library: code (one record per dlopen handle, counted) or data
// (one record per LoadLibraryEx call, holding the version section).
struct Library {
  // Null marks a data record, which has no symbols and needs no dlclose.
  void* code = nullptr;
  // Loads not yet matched by FreeLibrary. Only code records change it.
  int loads = 1;
  bool hasVersion = false;
  Resource version;
};

// The live records by address; a handle is a record's address, checked
// here before it is used.
struct Libraries {
  // Owns the records; byCode merely points at them, so a code record must leave both maps
  // together.
  std::unordered_map<const Library*, std::unique_ptr<Library>> live;
  std::unordered_map<void*, Library*> byCode;
};

Libraries& L() {
  static Libraries libraries;
  return libraries;
}

Library* Find(HMODULE module) {
  // The handle serves only as a key and is not dereferenced, so a freed or made-up one can be
  // looked up.
  auto it = L().live.find(reinterpret_cast<const Library*>(module));
  return it == L().live.end() ? nullptr : it->second.get();
}

HMODULE Add(std::unique_ptr<Library> library) {
  // Taken before the move, which leaves library empty. The record itself stays where it is, so the
  // address remains valid as key and handle.
  Library* raw = library.get();
  L().live.emplace(raw, std::move(library));
  return reinterpret_cast<HMODULE>(raw);
}

}  // namespace

bool IsLoadedLibrary(HMODULE module) { return module && Find(module); }

const void* LibraryVersionResource(HMODULE module) {
  Library* library = Find(module);
  // The pointer leads into the record and is good until FreeLibrary drops it.
  return library && !library->code && library->hasVersion ? &library->version : nullptr;
}

int LoadedCodeLibraryCount() {
  int n = 0;
  // Counts loads, not records: one library loaded twice and another once give 3.
  for (const auto& [address, library] : L().live)
    if (library->code) n += library->loads;
  return n;
}

}  // namespace qv

HMODULE LoadLibrary(LPCSTR path) {
  if (!path || !*path) return nullptr;
  // dlopen returns the same handle for a library that is already open, which is how the lookup
  // below recognises a repeated load.
  void* code = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!code) return nullptr;
  auto& libraries = qv::L();
  auto it = libraries.byCode.find(code);
  if (it != libraries.byCode.end()) {
    // dlopen counted this load too; FreeLibrary drops it with one dlclose.
    ++it->second->loads;
    return reinterpret_cast<HMODULE>(it->second);
  }
  auto library = std::make_unique<qv::Library>();
  library->code = code;
  libraries.byCode[code] = library.get();
  return qv::Add(std::move(library));
}

HMODULE LoadLibraryEx(LPCSTR path, HANDLE file, DWORD flags) {
  if (file) return nullptr;
  // Without the data flag this is a plain load, and any other flags are ignored.
  if (!(flags & LOAD_LIBRARY_AS_DATAFILE)) return LoadLibrary(path);
  if (!path || !*path) return nullptr;
  std::vector<unsigned char> bytes;
  bool isElf = false;
  const bool hasVersion = qv::ReadVersionSection(path, bytes, &isElf);
  // Being an ELF file is what decides. One without a version section still gets a handle, but
  // LibraryVersionResource answers null for it.
  if (!isElf) return nullptr;
  auto library = std::make_unique<qv::Library>();
  library->hasVersion = hasVersion;
  library->version.file = path;
  library->version.bytes.assign(bytes.begin(), bytes.end());
  return qv::Add(std::move(library));
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  qv::Library* library = qv::Find(module);
  if (!library || !library->code || !name) return nullptr;
  return reinterpret_cast<FARPROC>(::dlsym(library->code, name));
}

BOOL FreeLibrary(HMODULE module) {
  qv::Library* library = qv::Find(module);
  if (!library) return FALSE;
  if (library->code) {
    // Kept in a local because erasing the record destroys its code field before dlclose needs it.
    // Each FreeLibrary makes one dlclose, even when the record stays.
    void* code = library->code;
    if (--library->loads == 0) {
      qv::L().byCode.erase(code);
      qv::L().live.erase(library);
    }
    ::dlclose(code);
    return TRUE;
  }
  qv::L().live.erase(library);
  return TRUE;
}

namespace qv {
namespace {

struct Listing {
  std::string folder;
  std::vector<std::string> names;
  size_t next = 0;
};

std::unordered_map<const Listing*, std::unique_ptr<Listing>>& Listings() {
  static std::unordered_map<const Listing*, std::unique_ptr<Listing>> listings;
  return listings;
}

BOOL Fill(Listing& listing, WIN32_FIND_DATA* data) {
  if (listing.next >= listing.names.size()) return FALSE;
  const std::string& name = listing.names[listing.next++];
  std::memset(data, 0, sizeof *data);
  // Fits with its terminating zero because FindFirstFile skips names of MAX_PATH characters or
  // more.
  std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
  struct stat st {};
  const std::string path = listing.folder + name;
  // stat follows links, so a link to a folder is reported as a directory. An entry that has
  // vanished since the listing is still reported, as a normal file.
  data->dwFileAttributes =
      ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  return TRUE;
}

}  // namespace
}  // namespace qv

HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data) {
  if (!pattern || !data) return INVALID_HANDLE_VALUE;
  const std::string text = pattern;
  const size_t slash = text.rfind('/');
  auto listing = std::make_unique<qv::Listing>();
  listing->folder = slash == std::string::npos ? std::string("./") : text.substr(0, slash + 1);
  const std::string match = slash == std::string::npos ? text : text.substr(slash + 1);
  DIR* dir = ::opendir(listing->folder.c_str());
  if (!dir) return INVALID_HANDLE_VALUE;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..") || std::strlen(name) >= MAX_PATH) continue;
    // With no flags, matching is case-sensitive and "*" also takes names with a leading dot. "*.*"
    // needs a real dot, so it does not match "readme".
    if (::fnmatch(match.c_str(), name, 0) == 0) listing->names.emplace_back(name);
  }
  ::closedir(dir);
  // Byte order, whatever order the file system keeps.
  std::sort(listing->names.begin(), listing->names.end());
  // With no match the listing was never registered and is freed on return, so there is no handle
  // to close.
  if (!qv::Fill(*listing, data)) return INVALID_HANDLE_VALUE;
  qv::Listing* raw = listing.get();
  qv::Listings().emplace(raw, std::move(listing));
  return raw;
}

BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data) {
  auto it = qv::Listings().find(static_cast<const qv::Listing*>(find));
  // A null data is refused before Fill, so the search keeps its position.
  if (it == qv::Listings().end() || !data) return FALSE;
  return qv::Fill(*it->second, data);
}

// erase returns the number removed, so closing a handle twice gives FALSE the second time.
BOOL FindClose(HANDLE find) { return qv::Listings().erase(static_cast<const qv::Listing*>(find)) ? TRUE : FALSE; }
