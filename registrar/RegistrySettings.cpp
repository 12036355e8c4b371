/*
 * Reads and writes text and number values in the registry, and searches a Netscape profile for a
 * file through the keys the browser's installations leave. Both readers go through Query, which
 * bounds the size and closes the key, and then convert by the value's type. The writers first open
 * the key and only when that fails create the program's keys and open again. The profile search
 * keeps the folder it found last in a shared cache, under a mutex that the search and the
 * registered reset both take.
 */
#include "registrar/RegistrySettings.h"

#include <sys/stat.h>

#include <charconv>
#include <list>
#include <mutex>

#include "platform/ResetRegistry.h"
#include "registrar/RegConstants.h"

namespace {

constexpr DWORD kTextBuffer = 1024;
constexpr DWORD kNumberBuffer = 256;

// Bounds the calls of the store by the buffers of the original: longer data
// counts as unreadable.
LONG Query(HKEY root, LPCSTR keyPath, LPCSTR valueName, DWORD bufferSize, DWORD* type, std::string* data) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyEx(root, keyPath, 0, KEY_QUERY_VALUE, &key);
  if (rc != ERROR_SUCCESS) return rc;
  data->assign(bufferSize, '\0');
  // On entry the size tells the store how much room the string has, on return how many bytes it
  // wrote; data that does not fit is an error, so callers never get a cut value.
  DWORD size = bufferSize;
  rc = RegQueryValueEx(key, valueName, nullptr, type, reinterpret_cast<BYTE*>(data->data()), &size);
  RegCloseKey(key);
  if (rc == ERROR_SUCCESS) data->resize(size);
  return rc;
}

// What atoi reads: blanks, a sign, digits; 0 without digits. Saturates.
int DecimalOf(const std::string& text) {
  size_t i = text.find_first_not_of(" \t\r\n\v\f");
  if (i == std::string::npos) return 0;
  bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The cap is one above the greatest int, so that -2147483648 survives the negation exactly,
    // while 2147483648 without a sign is lowered to 2147483647 below. It also keeps a long run of
    // digits from overflowing the product.
    if (value > 0x80000000LL) value = 0x80000000LL;
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
  return int(value);
}

// The folder found last. The attempt's worker looks for "prefs.js" while
// the wizard may look for the bookmark file, so the cache is locked.
struct NetscapeDirCache {
  std::mutex mutex;
  // Empty, or ending with "/", so a file name can be appended directly.
  CString dir;
};

NetscapeDirCache& NetscapeUserDir() {
  static NetscapeDirCache cache;
  return cache;
}

bool Exists(const CString& path) {
  struct stat st{};
  return !path.IsEmpty() && ::stat(path, &st) == 0;
}

// The platform's paths separate folders with "/"; a path a store value
// gives may end with either separator.
bool EndsWithSeparator(const CString& path) {
  return !path.IsEmpty() && (path.Right(1) == "/" || path.Right(1) == "\\");
}

// The text before "COMMUNICATOR", searched without regard to case; the
// whole text when it holds none.
CString BeforeCommunicator(const CString& dir, bool* found) {
  CString upper = dir;
  upper.MakeUpper();
  // The position found in the upper-case copy cuts the original, which keeps its case:
  // "C:/Netscape/Communicator/Program" gives "C:/Netscape/".
  int at = upper.Find("COMMUNICATOR");
  *found = at >= 0;
  return at >= 0 ? dir.Left(at) : dir;
}

CString FindNetscapeFile(const CString& file) {
  // Navigator 3.
  CString users = "SOFTWARE\\Netscape\\Netscape Navigator\\Users";
  CString user = GetRegString(HKEY_LOCAL_MACHINE, users, "CurrentUser");
  if (!user.IsEmpty()) {
    CString dir = GetRegString(HKEY_LOCAL_MACHINE, users + "\\" + user, "DirRoot");
    if (!dir.IsEmpty()) {
      CString candidate = dir + (EndsWithSeparator(dir) ? "" : "/") + file;
      if (Exists(candidate)) return candidate;
    }
  }
  // Communicator 4.
  user = GetRegString(HKEY_CURRENT_USER, "Software\\Netscape\\Netscape Navigator\\biff", "CurrentUser");
  // Both remaining searches build their paths from this user name, so without it there is nothing
  // left to try.
  if (user.IsEmpty()) return CString();
  CString version = GetRegString(HKEY_LOCAL_MACHINE, "Software\\Netscape\\Netscape Navigator", "CurrentVersion");
  if (!version.IsEmpty()) {
    CString install = GetRegString(HKEY_LOCAL_MACHINE, "Software\\Netscape\\Netscape Navigator\\" + version + "\\Main",
                                   "Install Directory");
    bool communicator = false;
    CString root = BeforeCommunicator(install, &communicator);
    if (communicator) {
      CString candidate = root + "Users/" + user + "/" + file;
      if (Exists(candidate)) return candidate;
    }
  }
  // Netcaster: the last sub-key enumerated is tried first.
  std::list<CString> dirs;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netcaster", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char name[1024];
    for (DWORD i = 0;; ++i) {
      // RegEnumKeyEx replaces the size with the length of the name, so the full room must be set
      // again before each call.
      DWORD size = sizeof name;
      if (RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      CString dir = GetRegString(HKEY_LOCAL_MACHINE, CString("SOFTWARE\\Netscape\\Netcaster\\") + name + "\\Main",
                                 "Install Directory");
      if (!dir.IsEmpty()) dirs.push_front(dir);
    }
    RegCloseKey(key);
  }
  for (const CString& dir : dirs) {
    bool communicator = false;
    CString root = BeforeCommunicator(dir, &communicator);
    // Without "COMMUNICATOR" the root is the whole install folder, which may lack a separator at
    // its end.
    if (!EndsWithSeparator(root)) root += "/";
    CString candidate = root + "Users/" + user + "/" + file;
    if (Exists(candidate)) return candidate;
  }
  return CString();
}

}  // namespace

CString GetRegString(HKEY root, LPCSTR keyPath, LPCSTR valueName) {
  DWORD type = 0;
  std::string data;
  if (Query(root, keyPath, valueName, kTextBuffer, &type, &data) != ERROR_SUCCESS) return CString();
  if (type != REG_SZ && type != REG_EXPAND_SZ) return CString();
  return CString(data.substr(0, data.find('\0')));
}

int GetRegInt(HKEY root, LPCSTR keyPath, LPCSTR valueName) {
  DWORD type = 0;
  std::string data;
  if (Query(root, keyPath, valueName, kNumberBuffer, &type, &data) != ERROR_SUCCESS) return -1;
  if (type == REG_SZ || type == REG_EXPAND_SZ) return DecimalOf(data.substr(0, data.find('\0')));
  if (type != REG_DWORD && type != REG_BINARY) return -1;
  // Longer data is cut to four bytes; the bytes 01 02 become 01 02 00 00, which the loop reads
  // from the last to the first as 0x0201, or 513.
  data.resize(4, '\0');
  DWORD value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(data[size_t(i)]);
  return int(value);
}

// Each step runs only when the one before it succeeded, and RegCreateKeyEx opens a key that exists
// already, so repeated calls keep what is stored.
LONG CreateSettingsKey(LPCSTR section) {
  HKEY software = nullptr, maker = nullptr, application = nullptr, key = nullptr;
  LONG rc = RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_WRITE, &software);
  if (rc != ERROR_SUCCESS) return rc;
  auto create = [](HKEY parent, LPCSTR name, HKEY* result) {
    return RegCreateKeyEx(parent, name, 0, const_cast<char*>("CString"), REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                          result, nullptr);
  };
  rc = create(software, "Zorvik", &maker);
  if (rc == ERROR_SUCCESS) rc = create(maker, "Product Registration", &application);
  if (rc == ERROR_SUCCESS) rc = create(application, reg::kGeneralSection, &key);
  if (key) RegCloseKey(key);
  // Cleared because the loop below closes each handle that is not null; the old one would be
  // closed twice when no new one replaces it.
  key = nullptr;
  if (rc == ERROR_SUCCESS) rc = create(application, section ? section : "", &key);
  for (HKEY k : {key, application, maker, software})
    if (k) RegCloseKey(k);
  return rc;
}

void SetRegString(HKEY root, LPCSTR keyPath, LPCSTR section, LPCSTR valueName, LPCSTR text) {
  // The parts are joined as they are, so keyPath must end with a backslash.
  CString path = CString(keyPath) + section;
  HKEY key = nullptr;
  if (RegOpenKeyEx(root, path, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
    // The keys are created under HKEY_CURRENT_USER for the program's own path, so the second open
    // helps only when root and keyPath name that place.
    if (CreateSettingsKey(section) != ERROR_SUCCESS) return;
    if (RegOpenKeyEx(root, path, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  }
  CString value(text);
  // The length counts the closing zero, which REG_SZ data includes.
  RegSetValueEx(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.GetLength() + 1));
  RegCloseKey(key);
}

BOOL SetRegInt(HKEY root, LPCSTR keyPath, LPCSTR section, LPCSTR valueName, int value) {
  CString path = CString(keyPath) + section;
  HKEY key = nullptr;
  if (RegOpenKeyEx(root, path, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
    if (CreateSettingsKey(section) != ERROR_SUCCESS) return FALSE;
    if (RegOpenKeyEx(root, path, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return FALSE;
  }
  char text[16];
  // to_chars writes no closing zero, so one byte is held back for it; the longest int,
  // -2147483648, takes 11 characters.
  auto r = std::to_chars(text, text + sizeof text - 1, value);
  *r.ptr = '\0';
  LONG rc = RegSetValueEx(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(r.ptr - text + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

void SaveSetting(LPCSTR section, LPCSTR valueName, LPCSTR text) {
  SetRegString(HKEY_CURRENT_USER, reg::kSettingsKey, section, valueName, text);
}

int SaveSettingInt(LPCSTR section, LPCSTR valueName, int value) {
  return SetRegInt(HKEY_CURRENT_USER, reg::kSettingsKey, section, valueName, value) ? 1 : 0;
}

CString LoadSetting(LPCSTR section, LPCSTR valueName) {
  return GetRegString(HKEY_CURRENT_USER, CString(reg::kSettingsKey) + section, valueName);
}

int LoadSettingInt(LPCSTR section, LPCSTR valueName) {
  return GetRegInt(HKEY_CURRENT_USER, CString(reg::kSettingsKey) + section, valueName);
}

CString FindNetscapeUserDir(LPCSTR fileName) {
  CString file(fileName);
  NetscapeDirCache& cache = NetscapeUserDir();
  std::lock_guard lock(cache.mutex);
  // The remembered folder may have been found for another file, so it counts only when this one
  // exists there too.
  if (!cache.dir.IsEmpty() && Exists(cache.dir + file)) return cache.dir + file;
  CString found = FindNetscapeFile(file);
  // A failed search also forgets the old folder.
  cache.dir = found.IsEmpty() ? CString() : found.Left(found.ReverseFind('/') + 1);
  return found;
}

void RegisterRegistrySettingsResets() {
  qv::RegisterReset("registrar.netscapedir", [] {
    std::lock_guard lock(NetscapeUserDir().mutex);
    NetscapeUserDir().dir.Empty();
  });
}
