/*
 * Finds plug-in libraries and reads what they can show from their version resources, without
 * loading them as plug-ins. PluginFolders names the folders, ScanPlugins picks files there by name
 * and has ReadPluginInfo turn each one's strings into a PluginInfo. The two finders then search
 * that list for a MIME type or a file extension. mimeTypes and extents run in parallel, so the
 * code keeps empty entries to hold the indexes together.
 */
#include "host/PluginScan.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/winver.h"

namespace qvhost {
namespace {

// Empty parts are kept: "a||b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

// " ab " has its first character at 1 and its last at 2, which gives a length of 2. Blank text
// gives an empty string.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Leaves out as it was when the key is missing, so optional strings stay empty in ReadPluginInfo.
bool QueryString(const std::vector<unsigned char>& block, const char* table, const char* key, std::string& out) {
  char path[64];
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%s\\%s", table, key);
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValue(block.data(), path, &value, &length) || !value) return false;
  out = static_cast<const char*>(value);
  return true;
}

// "npx.so", with 6 characters, is the shortest name accepted. The length is tested first, so name
// + n - 3 cannot point before the string. Case is ignored.
bool IsPluginName(const char* name) {
  const size_t n = std::strlen(name);
  if (n < 6 || strcasecmp(name + n - 3, ".so") != 0) return false;
  return strncasecmp(name, "np", 2) == 0 || strncasecmp(name, "libnp", 5) == 0;
}

}  // namespace

// Fails when there is no version resource or no MIME type, and then info is left unchanged. File
// extents and open names may be missing.
bool ReadPluginInfo(const std::string& path, PluginInfo& info) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSize(path.c_str(), &handle);
  if (!size) return false;
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfo(path.c_str(), handle, size, block.data())) return false;
  // The string table named by the first translation, else US English in
  // the Windows code page.
  char table[16] = "040904e4";
  void* value = nullptr;
  UINT length = 0;
  if (VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
    const auto* words = static_cast<const unsigned char*>(value);
    // Two little-endian words, language and code page: the bytes 09 04 e4 04 give 0x0409 and
    // 0x04e4, hence "040904e4".
    std::snprintf(table, sizeof table, "%04x%04x", unsigned(words[0] | (words[1] << 8)),
                  unsigned(words[2] | (words[3] << 8)));
  }
  std::string types, extents, names;
  if (!QueryString(block, table, "MIMEType", types) || Trimmed(types).empty()) return false;
  QueryString(block, table, "FileExtents", extents);
  QueryString(block, table, "FileOpenName", names);
  info = PluginInfo{};
  info.path = path;
  for (const std::string& t : Split(types, '|')) info.mimeTypes.push_back(Trimmed(t));
  // "txt,.doc||pdf" becomes {txt, doc}, {} and {pdf}; the empty list keeps pdf with the third
  // type.
  for (const std::string& e : Split(extents, '|')) {
    std::vector<std::string> list;
    for (const std::string& x : Split(e, ',')) {
      std::string ext = Trimmed(x);
      if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
      if (!ext.empty()) list.push_back(ext);
    }
    info.extents.push_back(list);
  }
  for (const std::string& n : Split(names, '|')) info.openNames.push_back(n);
  return true;
}

std::vector<std::string> PluginFolders() {
  std::vector<std::string> folders;
  // When set and not empty, the variable replaces the default folder instead of adding to it.
  if (const char* list = std::getenv("QVVIEW_PLUGIN_PATH"); list && *list) {
    for (const std::string& f : Split(list, ':'))
      if (!f.empty()) folders.push_back(f);
    return folders;
  }
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    // readlink writes no terminating zero, so the length comes from n. "/a/bin/x" leads to
    // "/a/bin/../lib".
    std::string program(self, size_t(n));
    folders.push_back(program.substr(0, program.rfind('/') + 1) + "../lib");
  }
  return folders;
}

// The finders return the first match, so earlier folders win, and within a folder the sorted names
// do, whatever order readdir gives. A folder that cannot be opened is skipped.
std::vector<PluginInfo> ScanPlugins(const std::vector<std::string>& folders) {
  std::vector<PluginInfo> plugins;
  for (const std::string& folder : folders) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) continue;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
      if (IsPluginName(entry->d_name)) names.push_back(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      PluginInfo info;
      if (ReadPluginInfo(folder + "/" + name, info)) plugins.push_back(std::move(info));
    }
  }
  return plugins;
}

// The result points into plugins and holds as long as that vector is unchanged. mimeType receives
// the plug-in's own spelling, and is not touched when nothing matches.
const PluginInfo* FindPluginForType(const std::vector<PluginInfo>& plugins, const std::string& type,
                                    std::string* mimeType) {
  for (const PluginInfo& p : plugins)
    for (const std::string& t : p.mimeTypes)
      if (!t.empty() && strcasecmp(t.c_str(), type.c_str()) == 0) {
        if (mimeType) *mimeType = t;
        return &p;
      }
  return nullptr;
}

// The extension is compared without its dot and regardless of case. Extents beyond the last MIME
// type are not searched, having no type to return.
const PluginInfo* FindPluginForExtension(const std::vector<PluginInfo>& plugins, const std::string& extension,
                                         std::string* mimeType) {
  if (extension.empty()) return nullptr;
  for (const PluginInfo& p : plugins)
    for (size_t i = 0; i < p.extents.size() && i < p.mimeTypes.size(); ++i)
      for (const std::string& e : p.extents[i])
        if (strcasecmp(e.c_str(), extension.c_str()) == 0 && !p.mimeTypes[i].empty()) {
          if (mimeType) *mimeType = p.mimeTypes[i];
          return &p;
        }
  return nullptr;
}

}  // namespace qvhost
