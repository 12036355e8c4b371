#include "platform/Profile.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/PrivateFile.h"
#include "platform/ResetRegistry.h"

namespace {

// Used until the application sets its key.
constexpr const char* kDefaultMaker = "Zorvik";
constexpr const char* kDefaultApplication = "NPQUORVX";

std::string g_maker = kDefaultMaker;
std::string g_application = kDefaultApplication;

void ResetProfileKey() {
  g_maker = kDefaultMaker;
  g_application = kDefaultApplication;
}

bool g_resetRegistered = false;
void EnsureResetRegistered() {
  if (g_resetRegistered) return;
  g_resetRegistered = true;
  qv::RegisterReset("profile key", ResetProfileKey);
}

bool SameName(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// An INI file as sections of lines. Lines that hold no key (comments,
// blank lines) are kept as they are so that rewriting the file keeps them.
struct IniLine {
  std::string key;  // empty for a line that is not key=value
  std::string value;
};
struct IniSection {
  std::string name;
  std::vector<IniLine> lines;
};
struct IniFile {
  std::vector<IniSection> sections;  // the first has an empty name: lines before any header

  IniSection* Find(const char* name) {
    for (size_t i = 1; i < sections.size(); ++i)
      if (SameName(sections[i].name, name)) return &sections[i];
    return nullptr;
  }
};

IniFile ReadIni(const std::string& path) {
  IniFile ini;
  ini.sections.push_back(IniSection{});
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      ini.sections.push_back(IniSection{Trim(t.substr(1, t.size() - 2)), {}});
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos || t[0] == ';' || t[0] == '#') {
      ini.sections.back().lines.push_back(IniLine{std::string(), line});
      continue;
    }
    ini.sections.back().lines.push_back(IniLine{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))});
  }
  return ini;
}

bool WriteIni(const std::string& path, const IniFile& ini) {
  std::ostringstream out;
  for (size_t i = 0; i < ini.sections.size(); ++i) {
    const IniSection& s = ini.sections[i];
    if (i > 0) out << '[' << s.name << "]\n";
    for (const IniLine& l : s.lines) {
      if (l.key.empty())
        out << l.value << '\n';
      else
        out << l.key << '=' << l.value << '\n';
    }
  }
  // Private to the user: it keeps the addresses of followed links.
  return qv::WritePrivateFile(path, out.str());
}

// A write that would leave the file as it reads already: the file is not
// rewritten (saving every setting at exit would otherwise rewrite and sync
// it each time), but the folder and the file still become private, as a
// rewrite would make them.
BOOL KeepUnchanged(const std::string& path) {
  if (::chmod(path.c_str(), 0600) != 0) return TRUE;  // no file: nothing to keep
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) ::chmod(path.substr(0, slash).c_str(), 0700);
  return TRUE;
}

bool HasLineBreak(const char* s) { return s && (std::strchr(s, '\n') || std::strchr(s, '\r')); }

// Texts that would read back as something else: a key with '=' or a
// section name with ']' splits differently, an empty name is no name.
bool BadName(const char* s, char stop) { return !s || !*s || HasLineBreak(s) || std::strchr(s, stop); }

const IniLine* FindLine(IniSection* section, const char* entry) {
  if (!section) return nullptr;
  for (const IniLine& l : section->lines)
    if (!l.key.empty() && SameName(l.key, entry)) return &l;
  return nullptr;
}

}  // namespace

void SetProfileKey(LPCSTR maker, LPCSTR application) {
  EnsureResetRegistered();
  g_maker = maker ? maker : "";
  g_application = application && *application ? application : kDefaultApplication;
}

namespace qv {
std::string ConfigFolder() {
  if (const char* dir = std::getenv("QUORVEX_CONFIG_HOME"); dir && *dir) return dir;
  if (const char* dir = std::getenv("XDG_CONFIG_HOME"); dir && *dir) return dir;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config";
}

namespace {
bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" or an absolute path, as xdg-user-dirs
// writes it; empty when the file has no such line.
std::string UserDirsDocuments(const std::string& home) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string file = (xdg && *xdg ? std::string(xdg) : home + "/.config") + "/user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    if (line.compare(0, key.size(), key) != 0) continue;
    size_t end = line.find('"', key.size());
    if (end == std::string::npos) return std::string();
    std::string value = line.substr(key.size(), end - key.size());
    if (value.compare(0, 5, "$HOME") == 0) return home.empty() ? std::string() : home + value.substr(5);
    return value.size() > 1 && value[0] == '/' ? value : std::string();
  }
  return std::string();
}
}  // namespace

std::string DocumentsFolder() {
  const char* h = std::getenv("HOME");
  std::string home = h && *h ? h : "";
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  std::string documents = UserDirsDocuments(home);
  while (documents.size() > 1 && documents.back() == '/') documents.pop_back();
  if (IsFolder(documents)) return documents;
  if (!home.empty() && IsFolder(home + "/Documents")) return home + "/Documents";
  return home.empty() ? "." : home;
}

std::string ProfilePath() {
  std::string folder = ConfigFolder();
  if (!g_maker.empty()) folder += "/" + g_maker;
  return folder + "/" + g_application + ".ini";
}
}  // namespace qv

CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) {
  if (!section || !entry) return CString(defaultValue);
  IniFile ini = ReadIni(qv::ProfilePath());
  const IniLine* line = FindLine(ini.Find(section), entry);
  return line ? CString(line->value) : CString(defaultValue);
}

UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) {
  if (!section || !entry) return UINT(defaultValue);
  IniFile ini = ReadIni(qv::ProfilePath());
  const IniLine* line = FindLine(ini.Find(section), entry);
  if (!line) return UINT(defaultValue);
  const std::string& v = line->value;
  size_t start = (!v.empty() && v[0] == '+') ? 1 : 0;
  int value = 0;
  std::from_chars(v.data() + start, v.data() + v.size(), value);
  return UINT(value);
}

BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
  if (BadName(section, ']') || (entry && BadName(entry, '=')) || HasLineBreak(value)) return FALSE;
  std::string path = qv::ProfilePath();
  IniFile ini = ReadIni(path);
  IniSection* s = ini.Find(section);
  if (!entry) {
    if (!s) return KeepUnchanged(path);
    ini.sections.erase(ini.sections.begin() + (s - ini.sections.data()));
    return WriteIni(path, ini);
  }
  if (!s && !value) return TRUE;
  if (!s) {
    ini.sections.push_back(IniSection{section, {}});
    s = &ini.sections.back();
  }
  for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
    if (it->key.empty() || !SameName(it->key, entry)) continue;
    if (!value) {
      s->lines.erase(it);
    } else {
      std::string trimmed = Trim(value);
      if (trimmed == it->value) return KeepUnchanged(path);
      it->value = std::move(trimmed);
    }
    return WriteIni(path, ini);
  }
  if (!value) return KeepUnchanged(path);
  s->lines.push_back(IniLine{Trim(entry), Trim(value)});
  return WriteIni(path, ini);
}

BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
  char text[16];
  auto r = std::to_chars(text, text + sizeof text - 1, value);
  *r.ptr = '\0';
  return WriteProfileString(section, entry, text);
}
