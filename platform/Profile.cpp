#include "platform/Profile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <mutex>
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

void ForgetCachedIni();

void ResetProfileKey() {
  g_maker = kDefaultMaker;
  g_application = kDefaultApplication;
  ForgetCachedIni();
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
  const IniSection* Find(const char* name) const { return const_cast<IniFile*>(this)->Find(name); }
};

IniFile ParseIni(const std::string& text) {
  IniFile ini;
  ini.sections.push_back(IniSection{});
  std::istringstream in(text);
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

// What tells one state of the file from another without reading it: a
// rewrite through rename makes a new inode, an edit in place moves the
// change time (which no caller can set back) and mostly the size.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  bool operator==(const FileIdentity& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity id;
  id.exists = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.modified = st.st_mtim;
  id.changed = st.st_ctim;
  return id;
}

// The parsed file kept between calls. File times advance in coarse steps,
// so a file changed very shortly before it was read could be changed again
// in place, to the same size, within the same step: its identity would not
// move. Such a recent file is read again at every call until it has been
// still for the settle time; an older one is read again only when its
// identity moves, or after this process wrote it.
constexpr long long kDefaultSettleNanoseconds = 3'000'000'000LL;  // above the 2 s steps of the coarsest file systems

struct CachedIni {
  std::string path;
  FileIdentity identity;
  IniFile ini;
  bool trusted = false;
};

std::mutex g_cacheMutex;
CachedIni g_cache;
long long g_settleNanoseconds = kDefaultSettleNanoseconds;
unsigned long g_fileReads = 0;

void ForgetCachedIni() {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  g_cache = CachedIni{};
  g_settleNanoseconds = kDefaultSettleNanoseconds;
}

long long Nanoseconds(const timespec& t) { return (long long)t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

bool LongStill(const FileIdentity& id) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(id.changed) + g_settleNanoseconds <= Nanoseconds(now) &&
         Nanoseconds(id.modified) + g_settleNanoseconds <= Nanoseconds(now);
}

// Reads and parses the file, with the identity of what was read; a file
// that cannot be opened reads as empty.
IniFile LoadIni(const std::string& path, FileIdentity& identity) {
  ++g_fileReads;
  identity = FileIdentity{};
  std::string text;
  struct stat st {};
  if (qv::ReadWholeFile(path, text, &st)) identity = IdentityOf(st);
  return ParseIni(text);
}

// The file as it reads now, parsed once for as long as it stays the same.
// Called with the cache locked.
const IniFile& ReadIni(const std::string& path) {
  if (g_cache.trusted && g_cache.path == path) {
    struct stat st {};
    FileIdentity now;
    if (::stat(path.c_str(), &st) == 0) now = IdentityOf(st);
    if (now == g_cache.identity) return g_cache.ini;
  }
  g_cache.path = path;
  g_cache.ini = LoadIni(path, g_cache.identity);
  g_cache.trusted = !g_cache.identity.exists || LongStill(g_cache.identity);
  return g_cache.ini;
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
  // Private to the user: it keeps the addresses of followed links. What
  // this process wrote is read again from the file, as any change is.
  g_cache.trusted = false;
  return qv::WritePrivateFile(path, out.str());
}

// A write that would leave the file as it reads already: the file is not
// rewritten (saving every setting at exit would otherwise rewrite and sync
// it each time), but the folder and the file still become private, as a
// rewrite would make them.
// Modes are only set where they differ: setting one moves the file's change
// time, which would make the kept copy of the file look stale.
void MakeMode(const std::string& path, mode_t mode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 07777) != mode) ::chmod(path.c_str(), mode);
}

BOOL KeepUnchanged(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return TRUE;  // no file: nothing to keep
  MakeMode(path, 0600);
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) MakeMode(path.substr(0, slash), 0700);
  return TRUE;
}

bool HasLineBreak(const char* s) { return s && (std::strchr(s, '\n') || std::strchr(s, '\r')); }

// Texts that would read back as something else: a key with '=' or a
// section name with ']' splits differently, an empty name is no name.
bool BadName(const char* s, char stop) { return !s || !*s || HasLineBreak(s) || std::strchr(s, stop); }

const IniLine* FindLine(const IniSection* section, const char* entry) {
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

unsigned long SettingsFileReadCount() {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  return g_fileReads;
}

void SetSettingsSettleTime(long long nanoseconds) {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  g_settleNanoseconds = nanoseconds < 0 ? kDefaultSettleNanoseconds : nanoseconds;
  g_cache.trusted = false;
}

std::string ProfilePath() {
  std::string folder = ConfigFolder();
  if (!g_maker.empty()) folder += "/" + g_maker;
  return folder + "/" + g_application + ".ini";
}
}  // namespace qv

CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) {
  if (!section || !entry) return CString(defaultValue);
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  const IniLine* line = FindLine(ReadIni(qv::ProfilePath()).Find(section), entry);
  return line ? CString(line->value) : CString(defaultValue);
}

UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) {
  if (!section || !entry) return UINT(defaultValue);
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  const IniLine* line = FindLine(ReadIni(qv::ProfilePath()).Find(section), entry);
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
  std::lock_guard<std::mutex> lock(g_cacheMutex);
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
