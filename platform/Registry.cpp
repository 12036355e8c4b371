/*
 * Keeps a Windows-style registry in INI files: a handle stands for a key path, and a key path
 * leads to one file and one section in it. As a rule, keys from HKCU\Software\maker\application
 * down live in that application's own settings file, the others in one file per hive. Under the
 * store's mutex a call resolves its handle and, where it needs stored data, parses the file anew.
 * A change is made in the parsed document, which is then written back whole. A query that finds no
 * stored value falls back to a few values taken from the environment.
 */
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/PrivateFile.h"
#include "platform/Profile.h"
#include "platform/ResetRegistry.h"
#include "platform/winreg.h"

namespace {

// 16 MiB. ReadDoc refuses a larger file before parsing it, and the calls that write then give up
// and leave the file as it is.
constexpr size_t kMaxFileBytes = 16u << 20;
// 1 MiB of raw data. Escaping turns a byte into at most four characters (\x1f), so a single value
// takes no more than about 4 MiB of the 16 MiB a file may have.
constexpr size_t kMaxValueBytes = 1u << 20;
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxKeyDepth = 512;
constexpr size_t kMaxValueName = 16383;

enum class Hive { ClassesRoot, CurrentUser, LocalMachine };

const char* HiveFileName(Hive hive) {
  switch (hive) {
    case Hive::ClassesRoot: return "HKCR";
    case Hive::CurrentUser: return "HKCU";
    case Hive::LocalMachine: return "HKLM";
  }
  return "";
}

bool Same(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// Joins the names from index from onward: Software, M, App, View, Bar from 3 gives "View\Bar".
// When from is at or past the end the result is empty, which stands for a file's nameless first
// section.
std::string Join(const std::vector<std::string>& parts, size_t from) {
  std::string s;
  for (size_t i = from; i < parts.size(); ++i) {
    if (i > from) s += '\\';
    s += parts[i];
  }
  return s;
}

// A key as its hive and the names below it, in the spelling the caller used. No parts means the
// root of the hive.
struct KeyPath {
  Hive hive = Hive::CurrentUser;
  std::vector<std::string> parts;

  // Matches the whole path, not a prefix: the number of names must agree too, which also keeps the
  // index in the loop within range.
  bool Is(Hive h, std::initializer_list<const char*> names) const {
    if (hive != h || parts.size() != names.size()) return false;
    size_t i = 0;
    for (const char* n : names)
      if (!Same(parts[i++], n)) return false;
    return true;
  }
};

// ---- Escaping of names and texts -------------------------------------

void AppendHex(std::string& out, unsigned char c) {
  static const char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[c >> 4];
  out += kDigits[c & 15];
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A text that reads back as itself: see winreg.h.
std::string Escape(const std::string& text, bool isName) {
  if (isName && text == "@") return "\\x40";
  // A text that begins like a typed value would come back from Decode as a number or bytes. Its
  // first character is therefore written in hex: the text dword:1 is stored as \x64word:1, which
  // no longer has the prefix.
  bool typeLike = !isName && (StartsWith(text, "dword:") || StartsWith(text, "hex:") || StartsWith(text, "hex("));
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // ParseLine trims blanks around names and values, so a space at either end must be written as
    // \x20 to survive; spaces inside stay plain.
    bool atEnd = i == 0 || i + 1 == text.size();
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F || (c == ' ' && atEnd) || (i == 0 && typeLike) ||
               (isName && (c == '=' || (i == 0 && (c == '[' || c == ';' || c == '#'))))) {
      // In a name, '=' would end the name too early and a first '[', ';' or '#' could make the
      // line a header or a comment. The name a=b is written a\x3db.
      AppendHex(out, c);
    } else {
      out += char(c);
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Unknown escapes stay as written, so hand-written paths read as they look.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A backslash that ends the text has nothing to escape and is kept.
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    char n = text[i + 1];
    if (n == '\\') {
      out += '\\';
    } else if (n == 'n') {
      out += '\n';
    } else if (n == 'r') {
      out += '\r';
    } else if (n == 't') {
      out += '\t';
    } else if (n == 'x' && i + 3 < text.size() && HexValue(text[i + 2]) >= 0 && HexValue(text[i + 3]) >= 0) {
      // The escape \x41 is four characters long: i += 2, the ++i below and the loop's own ++i step
      // over it, and 4 * 16 + 1 gives 'A'.
      out += char(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
      i += 2;
    } else {
      // Only the backslash is consumed; the next turn reads the character after it as ordinary
      // text, so \q yields both characters.
      out += c;
      continue;
    }
    ++i;
  }
  return out;
}

// ---- Typed values ----------------------------------------------------

struct Value {
  // Any number can stand here, not just the types named in the code; Encode writes the ones it has
  // no special form for as hex with the number in brackets.
  DWORD type = REG_SZ;
  std::string bytes;  // for REG_SZ the text without its terminating zero
};

void AppendBytes(std::string& out, const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (i > 0) out += ',';
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
}

std::string Encode(const Value& v) {
  if (v.type == REG_SZ) return Escape(v.bytes, false);
  std::string out;
  if (v.type == REG_DWORD && v.bytes.size() == 4) {
    DWORD n = 0;
    // The bytes are in little-endian order, so the last one is shifted in first: 10 27 00 00
    // becomes 0x2710 and is written dword:00002710.
    for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(v.bytes[size_t(i)]);
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", unsigned(n));
    return text;
  }
  if (v.type == REG_BINARY) {
    out = "hex:";
  } else {
    // This also takes a REG_DWORD that is not four bytes long, so its odd size is kept: type 4
    // with the bytes 01 02 is written hex(4):01,02.
    char text[24];
    std::snprintf(text, sizeof text, "hex(%x):", unsigned(v.type));
    out = text;
  }
  AppendBytes(out, v.bytes);
  return out;
}

// Strict reader of the list AppendBytes writes: two digits per byte and one comma between bytes.
// "0a,ff" gives two bytes, an empty text gives none, and a trailing comma or a blank makes the
// whole list fail.
bool ParseBytes(const std::string& text, std::string* bytes) {
  bytes->clear();
  if (text.empty()) return true;
  for (size_t i = 0;; i += 3) {
    if (i + 2 > text.size() || HexValue(text[i]) < 0 || HexValue(text[i + 1]) < 0) return false;
    bytes->push_back(char(HexValue(text[i]) * 16 + HexValue(text[i + 1])));
    if (i + 2 == text.size()) return true;
    if (text[i + 2] != ',') return false;
  }
}

// A typed form that does not parse reads as the text it is.
Value Decode(const std::string& raw) {
  Value v;
  if (StartsWith(raw, "dword:")) {
    DWORD n = 0;
    const char* first = raw.c_str() + 6;
    const char* last = raw.c_str() + raw.size();
    auto [p, ec] = std::from_chars(first, last, n, 16);
    // The digits must fill the rest of the text, with one to eight of them; "dword:" alone or
    // "dword:12 x" falls through and is read as text.
    if (ec == std::errc() && p == last && last - first <= 8) {
      v.type = REG_DWORD;
      for (int i = 0; i < 4; ++i) v.bytes.push_back(char((n >> (8 * i)) & 0xFF));
      return v;
    }
  } else if (StartsWith(raw, "hex:") || StartsWith(raw, "hex(")) {
    size_t colon = raw.find(':');
    DWORD type = REG_BINARY;
    bool typeOk = colon != std::string::npos;
    if (typeOk && raw[3] == '(') {
      auto [p, ec] = std::from_chars(raw.c_str() + 4, raw.c_str() + colon, type, 16);
      // The number must end right before ")" and that right before the colon. In "hex(7):00"
      // parsing starts at index 4 and stops at 5, and the colon is at 6, so the type is 7.
      typeOk = ec == std::errc() && p + 1 == raw.c_str() + colon && raw[colon - 1] == ')';
    }
    std::string bytes;
    // Type REG_SZ is not accepted in hex form, since Encode writes strings as escaped text; such a
    // value stays the text it is.
    if (typeOk && type != REG_SZ && ParseBytes(raw.substr(colon + 1), &bytes)) {
      v.type = type;
      v.bytes = std::move(bytes);
      return v;
    }
  }
  v.type = REG_SZ;
  v.bytes = Unescape(raw);
  return v;
}

// ---- INI documents ---------------------------------------------------

struct Line {
  // WriteDoc puts this back unchanged, so comments, blank lines and lines without '=' survive a
  // rewrite.
  std::string raw;      // as written, for lines that hold no value
  bool isValue = false;
  std::string name;     // unescaped
  // Kept undecoded, so rewriting the file for one value does not alter how the others are spelt.
  std::string encoded;  // the value as written
};

struct Section {
  std::string name;  // "" for the lines before the first header
  std::vector<Line> lines;
};

struct Doc {
  bool exists = false;
  // Element 0 is the nameless section and is there from the start; Find, ReadDoc and WriteDoc rely
  // on it. The loops over named sections therefore begin at 1.
  std::vector<Section> sections{Section{}};

  // Returns the first section of that name. The pointer is good only until a section is added,
  // because the vector may then move its elements.
  Section* Find(const std::string& name) {
    if (name.empty()) return &sections[0];
    for (size_t i = 1; i < sections.size(); ++i)
      if (Same(sections[i].name, name)) return &sections[i];
    return nullptr;
  }
  Section& Make(const std::string& name) {
    if (Section* s = Find(name)) return *s;
    sections.push_back(Section{name, {}});
    return sections.back();
  }
  // The key of the section, or a key below it, is in the file.
  bool HasKey(const std::string& name) const {
    if (!exists) return false;
    if (name.empty()) return true;
    for (size_t i = 1; i < sections.size(); ++i) {
      const std::string& s = sections[i].name;
      if (Same(s, name)) return true;
      // A section "A\B" makes the key "A" exist without a header of its own. The test for the
      // backslash keeps "AB" from counting as a child of "A".
      if (s.size() > name.size() && s[name.size()] == '\\' && Same(s.substr(0, name.size()), name)) return true;
    }
    return false;
  }
};

std::string TrimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// The line is split at the first '=', which is sound for names written by Escape because it writes
// their own '=' in hex.
Line ParseLine(const std::string& raw) {
  Line line;
  line.raw = raw;
  std::string t = TrimBlanks(raw);
  size_t eq = t.find('=');
  if (t.empty() || t[0] == ';' || t[0] == '#' || eq == std::string::npos) return line;
  line.isValue = true;
  std::string name = TrimBlanks(t.substr(0, eq));
  // A bare @ is the key's unnamed default value; a value really called @ is stored as \x40 and
  // becomes @ only here. Trimming comes before unescaping, so blanks written as \x20 are kept.
  line.name = name == "@" ? std::string() : Unescape(name);
  line.encoded = TrimBlanks(t.substr(eq + 1));
  return line;
}

// False when the file exists but cannot be read (or is too large to be a
// settings file); a missing file is an empty document.
bool ReadDoc(const std::string& path, Doc* doc) {
  *doc = Doc{};
  struct stat st{};
  // ENOTDIR means that a part of the path is not a folder, so the file cannot exist either. Other
  // errors count as failure, so that a caller does not take the file for empty and replace it.
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
  if (!S_ISREG(st.st_mode) || size_t(st.st_size) > kMaxFileBytes) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  doc->exists = true;
  std::string raw;
  while (std::getline(in, raw)) {
    // Files with Windows line ends are read too; the next rewrite gives them plain line feeds.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string t = TrimBlanks(raw);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      doc->sections.push_back(Section{TrimBlanks(t.substr(1, t.size() - 2)), {}});
      continue;
    }
    doc->sections.back().lines.push_back(ParseLine(raw));
  }
  return !in.bad();
}

// The folder holding the file becomes private to the user; the file is
// written to a private temporary file and renamed over the old one.
bool WriteDoc(const std::string& path, const Doc& doc) {
  std::string text;
  for (size_t i = 0; i < doc.sections.size(); ++i) {
    const Section& s = doc.sections[i];
    if (i > 0) text += "[" + s.name + "]\n";
    // A value's name is escaped again, with the empty name written as @, while its encoded text
    // goes out as it was read.
    for (const Line& l : s.lines) text += (l.isValue ? Escape(l.name, true) + (l.name.empty() ? "@" : "") + "=" + l.encoded : l.raw) + "\n";
  }
  return qv::WritePrivateFile(path, text);
}

// ---- Where a key lives -----------------------------------------------

// A name that can stand as a file or folder name of its own.
bool FileSafe(const std::string& name) {
  // Refusing a leading dot rules out "." and ".." as well as hidden files, and refusing '/' keeps
  // the name to a single path component.
  if (name.empty() || name.size() > 200 || name[0] == '.') return false;
  return name.find('/') == std::string::npos;
}

// The entry of the folder spelt like the name without regard to case; the
// name itself when there is none.
std::string MatchEntry(const std::string& folder, const std::string& name, const char* suffix) {
  std::string wanted = name + suffix;
  struct stat st{};
  // An exact spelling wins and saves the folder scan.
  if (::stat((folder + "/" + wanted).c_str(), &st) == 0) return wanted;
  std::string found;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      // The order of readdir is not defined, so among several spellings the smallest in byte order
      // is taken; otherwise the choice could change from call to call.
      if (Same(e->d_name, wanted) && (found.empty() || std::string(e->d_name) < found)) found = e->d_name;
    }
    ::closedir(d);
  }
  return found.empty() ? wanted : found;
}

struct Location {
  std::string file;
  std::string section;
};

// Tells whether a key belongs in an application's own file. The maker name "registry" is kept out
// because that folder holds the hive files; names that cannot be file names are left to the hive
// file as well.
bool IsApplicationKey(const KeyPath& k) {
  return k.hive == Hive::CurrentUser && k.parts.size() >= 3 && Same(k.parts[0], "Software") && FileSafe(k.parts[1]) &&
         !Same(k.parts[1], "registry") && FileSafe(k.parts[2]);
}

std::string HivePath(Hive hive) { return qv::ConfigFolder() + "/registry/" + HiveFileName(hive) + ".ini"; }

std::string MakerFolder(const std::string& maker) {
  std::string config = qv::ConfigFolder();
  return config + "/" + MatchEntry(config, maker, "");
}

// HKCU\Software\M\App\View\Bar gives the file M/App.ini and the section "View\Bar";
// HKLM\Software\X gives registry/HKLM.ini and "Software\X". For the application key itself the
// section is empty, so its values stand before the first header.
Location Locate(const KeyPath& k) {
  if (!IsApplicationKey(k)) return {HivePath(k.hive), Join(k.parts, 0)};
  std::string folder = MakerFolder(k.parts[1]);
  return {folder + "/" + MatchEntry(folder, k.parts[2], ".ini"), Join(k.parts, 3)};
}

bool FolderExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- Keys and values the environment supplies ------------------------

const char* const kInternetSettings[] = {"Software", "Microsoft", "Windows", "CurrentVersion", "Internet Settings"};

// The next name below the key on the way to a key the environment
// supplies, or null when the key is not on such a way.
const char* VirtualChild(const KeyPath& k) {
  if (k.hive == Hive::ClassesRoot && k.parts.empty()) return ".htm";
  // A path as long as the full one has no further child; stopping here also keeps the index in the
  // return below within the array.
  if (k.hive != Hive::CurrentUser || k.parts.size() >= std::size(kInternetSettings)) return nullptr;
  for (size_t i = 0; i < k.parts.size(); ++i)
    if (!Same(k.parts[i], kInternetSettings[i])) return nullptr;
  return kInternetSettings[k.parts.size()];
}

// Each key on the way to Internet Settings counts, HKCU itself included, so a program can open
// them one by one even when no file exists.
bool IsVirtualKey(const KeyPath& k) {
  if (k.Is(Hive::ClassesRoot, {".htm"})) return true;
  if (k.hive != Hive::CurrentUser || k.parts.size() > std::size(kInternetSettings)) return false;
  for (size_t i = 0; i < k.parts.size(); ++i)
    if (!Same(k.parts[i], kInternetSettings[i])) return false;
  return true;
}

bool HostChars(const std::string& host) {
  if (host.empty()) return false;
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')) return false;
  return true;
}

// "host:port" of a proxy address "[scheme://][user@]host[:port][/...]",
// or empty when the scheme is not one of those allowed or the address is
// not a plain host name or IPv4 address with an optional port.
std::string ProxyAddress(const char* url, std::initializer_list<const char*> schemes, bool schemeRequired) {
  std::string s = url ? url : "";
  size_t sep = s.find("://");
  if (sep != std::string::npos) {
    std::string scheme = s.substr(0, sep);
    bool allowed = false;
    for (const char* a : schemes) allowed = allowed || Same(scheme, a);
    if (!allowed) return std::string();
    s = s.substr(sep + 3);
  } else if (schemeRequired) {
    return std::string();
  }
  // The path is cut first, then the user part, so neither reaches the result: user@proxy:3128/x
  // gives proxy:3128. An IPv6 address in brackets fails later, because its first colon is taken
  // for the port's.
  s = s.substr(0, s.find('/'));
  if (size_t at = s.rfind('@'); at != std::string::npos) s = s.substr(at + 1);
  std::string host = s, port;
  if (size_t colon = s.find(':'); colon != std::string::npos) {
    host = s.substr(0, colon);
    port = s.substr(colon + 1);
    int n = 0;
    auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    // The port must be digits to its end and lie in 1 to 65535; an address that ends in a bare
    // colon is refused too.
    if (ec != std::errc() || p != port.data() + port.size() || n < 1 || n > 65535) return std::string();
  }
  if (!HostChars(host)) return std::string();
  return port.empty() ? host : host + ":" + port;
}

// Builds the list form, such as "http=proxy:3128;socks=gate:1080", leaving out a part that is
// unset or refused. ALL_PROXY is read only when all_proxy is unset or empty, and it needs a socks
// or socks4 scheme, since a bare host would not tell the kind of proxy.
std::string ProxyServerFromEnvironment() {
  std::string http = ProxyAddress(std::getenv("http_proxy"), {"http"}, false);
  const char* all = std::getenv("all_proxy");
  if (!all || !*all) all = std::getenv("ALL_PROXY");
  std::string socks = ProxyAddress(all, {"socks4", "socks"}, true);
  std::string server;
  if (!http.empty()) server = "http=" + http;
  if (!socks.empty()) server += (server.empty() ? "" : ";") + ("socks=" + socks);
  return server;
}

// Asked only after StoredValue has found nothing, so a value in the file overrides the
// environment. Without a usable proxy both proxy values are absent, rather than empty or 0.
bool EnvironmentValue(const KeyPath& k, const std::string& name, Value* v) {
  if (k.Is(Hive::ClassesRoot, {".htm"}) && name.empty()) {
    *v = Value{REG_SZ, "htmlfile"};
    return true;
  }
  if (k.hive != Hive::CurrentUser || k.parts.size() != std::size(kInternetSettings) || !IsVirtualKey(k)) return false;
  std::string server = ProxyServerFromEnvironment();
  if (server.empty()) return false;
  if (Same(name, "ProxyServer")) {
    *v = Value{REG_SZ, server};
    return true;
  }
  // The number 1 as four little-endian bytes; the length is given because the text would otherwise
  // end at its first zero byte.
  if (Same(name, "ProxyEnable")) {
    *v = Value{REG_DWORD, std::string("\x01\0\0\0", 4)};
    return true;
  }
  return false;
}

// ---- The store -------------------------------------------------------

struct OpenKey {
  KeyPath path;
  REGSAM access;
};

struct Store {
  // Guards the table of open handles and the counter, and is held through the file work of a call,
  // so a read, change and write in this process is not mixed with another.
  std::mutex mutex;
  std::map<uintptr_t, OpenKey> open;
  // Counts up and is not set back by a reset, so a handle closed or dropped earlier does not come
  // to mean a different key.
  uintptr_t next = 0x1000;
};

// The flag is set before registering and the handler calls S() only when it runs. The handler
// takes the mutex, which cannot be locked twice by one thread, so a reset must not be started
// while it is held.
Store& S() {
  static Store store;
  static bool registered = false;
  if (!registered) {
    registered = true;
    qv::RegisterReset("platform.registry", [] {
      std::lock_guard lock(S().mutex);
      S().open.clear();
    });
  }
  return store;
}

// The caller must hold the store's mutex. The three predefined roots need no entry in the table
// and carry full access; any other value must be an open handle, so null or a closed one gives
// false.
bool Resolve(HKEY key, KeyPath* path, REGSAM* access) {
  uintptr_t v = reinterpret_cast<uintptr_t>(key);
  if (v == 0x80000000u || v == 0x80000001u || v == 0x80000002u) {
    path->hive = v == 0x80000000u ? Hive::ClassesRoot : v == 0x80000001u ? Hive::CurrentUser : Hive::LocalMachine;
    path->parts.clear();
    *access = KEY_ALL_ACCESS;
    return true;
  }
  auto it = S().open.find(v);
  if (it == S().open.end()) return false;
  *path = it->second.path;
  *access = it->second.access;
  return true;
}

// Splits "a\b\c" below the key; empty names between backslashes are
// skipped. Names must fit a section header of their own.
LONG Descend(const KeyPath& base, LPCSTR subKey, KeyPath* out) {
  *out = base;
  // A null or empty subkey leaves the base key itself, and "a\\b\" with its doubled and trailing
  // backslashes gives just a and b.
  std::string s = subKey ? subKey : "";
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find('\\', start);
    if (end == std::string::npos) end = s.size();
    std::string part = s.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    if (part.size() > kMaxKeyName || out->parts.size() >= kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
    // Section names are written to the header without escaping, so a bracket or a control
    // character such as a line feed would damage the file.
    for (char c : part)
      if (static_cast<unsigned char>(c) < 0x20 || c == '[' || c == ']' || c == 0x7F) return ERROR_INVALID_PARAMETER;
    out->parts.push_back(part);
  }
  return ERROR_SUCCESS;
}

// Tries the cheap answers first, then the hive file, then the folders and files that stand for
// keys below HKCU\Software. There a maker exists as soon as its folder does, and an application as
// soon as its file does.
bool KeyExists(const KeyPath& k) {
  if (k.parts.empty() || IsVirtualKey(k)) return true;
  Doc hive;
  if (ReadDoc(HivePath(k.hive), &hive) && hive.HasKey(Join(k.parts, 0))) return true;
  if (k.hive != Hive::CurrentUser || !Same(k.parts[0], "Software")) return false;
  if (k.parts.size() == 1) return true;
  if (k.parts.size() == 2) return FileSafe(k.parts[1]) && FolderExists(MakerFolder(k.parts[1]));
  if (!IsApplicationKey(k)) return false;
  Location loc = Locate(k);
  Doc doc;
  return ReadDoc(loc.file, &doc) && doc.HasKey(loc.section);
}

// Makes one key and expects the caller to have made those above it. A maker becomes a folder that
// only the user may enter; other keys become a section in the file Locate names.
LONG CreateKey(const KeyPath& k) {
  if (k.parts.empty()) return ERROR_SUCCESS;
  if (k.hive == Hive::CurrentUser && k.parts.size() == 2 && Same(k.parts[0], "Software") && FileSafe(k.parts[1]) &&
      !Same(k.parts[1], "registry")) {
    std::string folder = MakerFolder(k.parts[1]);
    return qv::MakePrivateFolder(folder) && ::chmod(folder.c_str(), 0700) == 0 ? ERROR_SUCCESS : ERROR_CANTWRITE;
  }
  if (k.Is(Hive::CurrentUser, {"Software"})) return ERROR_SUCCESS;
  Location loc = Locate(k);
  Doc doc;
  if (!ReadDoc(loc.file, &doc)) return ERROR_CANTWRITE;
  if (doc.HasKey(loc.section)) return ERROR_SUCCESS;
  // For an application key the section is empty and Make returns the nameless one, so nothing is
  // added; writing the file is what makes the key exist.
  doc.Make(loc.section);
  return WriteDoc(loc.file, doc) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// Reads the file at each call, so an edit made by hand or by another program is seen at once. When
// a name occurs twice in the section, the first line counts.
bool StoredValue(const KeyPath& k, const std::string& name, Value* v) {
  Location loc = Locate(k);
  Doc doc;
  if (!ReadDoc(loc.file, &doc)) return false;
  Section* s = doc.Find(loc.section);
  if (!s) return false;
  for (const Line& l : s->lines)
    if (l.isValue && Same(l.name, name)) {
      *v = Decode(l.encoded);
      return true;
    }
  return false;
}

// Gathers child names from every place a key can come from: hive file, environment, folders and
// the application's file. The same name may turn up more than once until the end.
std::vector<std::string> SubKeys(const KeyPath& k) {
  std::vector<std::string> names;
  // Takes the one name right below the prefix: the section "Software\X\Y" gives "X" for the prefix
  // "Software", and "Software" for an empty prefix. Deeper sections thus show parents that have no
  // header.
  auto childOf = [&](const std::string& section, const std::string& prefix) {
    if (prefix.empty()) {
      names.push_back(section.substr(0, section.find('\\')));
    } else if (section.size() > prefix.size() && section[prefix.size()] == '\\' &&
               Same(section.substr(0, prefix.size()), prefix)) {
      std::string rest = section.substr(prefix.size() + 1);
      names.push_back(rest.substr(0, rest.find('\\')));
    }
  };
  Doc hive;
  if (ReadDoc(HivePath(k.hive), &hive))
    for (size_t i = 1; i < hive.sections.size(); ++i) childOf(hive.sections[i].name, Join(k.parts, 0));
  if (const char* v = VirtualChild(k)) names.push_back(v);
  if (k.Is(Hive::CurrentUser, {}) ) names.push_back("Software");
  if (k.Is(Hive::CurrentUser, {"Software"})) {
    // Makers are the folders that hold settings files.
    std::string config = qv::ConfigFolder();
    if (DIR* d = ::opendir(config.c_str())) {
      while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (!FileSafe(name) || Same(name, "registry") || !FolderExists(config + "/" + name)) continue;
        if (DIR* m = ::opendir((config + "/" + name).c_str())) {
          // The settings folder is shared with other programs, so a folder without an .ini file is
          // not taken for a maker here.
          bool hasIni = false;
          while (dirent* f = ::readdir(m)) {
            std::string file = f->d_name;
            hasIni = hasIni || (file.size() > 4 && file.compare(file.size() - 4, 4, ".ini") == 0);
          }
          ::closedir(m);
          if (hasIni) names.push_back(name);
        }
      }
      ::closedir(d);
    }
  } else if (k.hive == Hive::CurrentUser && k.parts.size() == 2 && Same(k.parts[0], "Software") &&
             FileSafe(k.parts[1])) {
    if (DIR* d = ::opendir(MakerFolder(k.parts[1]).c_str())) {
      while (dirent* e = ::readdir(d)) {
        std::string file = e->d_name;
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".ini") == 0 && FileSafe(file))
          names.push_back(file.substr(0, file.size() - 4));
      }
      ::closedir(d);
    }
  } else if (IsApplicationKey(k)) {
    Location loc = Locate(k);
    Doc doc;
    if (ReadDoc(loc.file, &doc))
      for (size_t i = 1; i < doc.sections.size(); ++i) childOf(doc.sections[i].name, loc.section);
  }
  std::erase_if(names, [](const std::string& n) { return n.empty(); });
  // The order ignores case so that equal names stand side by side, as unique needs. It also gives
  // RegEnumKeyEx the same index for a name from call to call while the keys do not change.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) < 0; });
  names.erase(std::unique(names.begin(), names.end(), Same), names.end());
  return names;
}

// The caller must hold the mutex and, once it has the handle, give it back through RegCloseKey.
// Only the path and the access are stored, so an open handle does not keep its key from vanishing
// from the file.
LONG OpenHandle(const KeyPath& path, REGSAM access, PHKEY result) {
  Store& s = S();
  uintptr_t id = s.next++;
  s.open.emplace(id, OpenKey{path, access});
  *result = reinterpret_cast<HKEY>(id);
  return ERROR_SUCCESS;
}

}  // namespace

// Does not create anything: a missing key gives ERROR_FILE_NOT_FOUND. The result is set to null
// before the other checks, so it is null after those failures.
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard lock(S().mutex);
  KeyPath base, path;
  REGSAM baseAccess;
  if (!Resolve(key, &base, &baseAccess)) return ERROR_INVALID_HANDLE;
  if (LONG rc = Descend(base, subKey, &path); rc != ERROR_SUCCESS) return rc;
  if (!KeyExists(path)) return ERROR_FILE_NOT_FOUND;
  return OpenHandle(path, access, result);
}

LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, void*, PHKEY result,
                    LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard lock(S().mutex);
  KeyPath base, path;
  REGSAM baseAccess;
  if (!Resolve(key, &base, &baseAccess)) return ERROR_INVALID_HANDLE;
  if (LONG rc = Descend(base, subKey, &path); rc != ERROR_SUCCESS) return rc;
  // Must be asked before the loop makes the key, since the disposition reports the state found on
  // entry.
  bool existed = KeyExists(path);
  if (!existed) {
    // The keys on the way are made first, so each exists on its own; a
    // section of a settings file makes the keys above it in that file.
    KeyPath step{path.hive, {}};
    // For a new HKCU\Software\M\App\A\B, Software already exists, M becomes a folder and App an
    // empty file; A is skipped, and B writes the section "A\B", which makes A exist too. A failure
    // part way leaves the keys made so far.
    for (const std::string& part : path.parts) {
      step.parts.push_back(part);
      bool last = step.parts.size() == path.parts.size();
      if (!last && Locate(step).file == Locate(path).file && !Locate(step).section.empty()) continue;
      if (KeyExists(step)) continue;
      if (LONG rc = CreateKey(step); rc != ERROR_SUCCESS) return rc;
    }
  }
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  return OpenHandle(path, access, result);
}

// Closing a predefined root does nothing and succeeds. Closing another handle a second time finds
// no entry and gives ERROR_INVALID_HANDLE.
LONG RegCloseKey(HKEY key) {
  std::lock_guard lock(S().mutex);
  uintptr_t v = reinterpret_cast<uintptr_t>(key);
  if (v == 0x80000000u || v == 0x80000001u || v == 0x80000002u) return ERROR_SUCCESS;
  return S().open.erase(v) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// A call with null data and a size pointer only asks how much room is needed. The type and the
// needed size are also reported with ERROR_MORE_DATA, so the caller can enlarge its buffer and
// call again.
LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  std::lock_guard lock(S().mutex);
  KeyPath path;
  REGSAM access;
  if (!Resolve(key, &path, &access)) return ERROR_INVALID_HANDLE;
  if (!(access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  std::string name = valueName ? valueName : "";
  Value v;
  if (!StoredValue(path, name, &v) && !EnvironmentValue(path, name, &v)) return ERROR_FILE_NOT_FOUND;
  // Strings are stored without their terminating zero, so it is put back and counted: "abc" needs
  // 4 bytes.
  if (v.type == REG_SZ) v.bytes.push_back('\0');
  if (type) *type = v.type;
  if (!size) return ERROR_SUCCESS;
  DWORD needed = DWORD(v.bytes.size());
  // The caller's capacity must be saved before the next line overwrites it with the needed size.
  DWORD room = *size;
  *size = needed;
  if (!data) return ERROR_SUCCESS;
  if (room < needed) return ERROR_MORE_DATA;
  std::memcpy(data, v.bytes.data(), needed);
  return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if ((!data && size) || size > kMaxValueBytes || (valueName && std::strlen(valueName) > kMaxValueName))
    return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(S().mutex);
  KeyPath path;
  REGSAM access;
  if (!Resolve(key, &path, &access)) return ERROR_INVALID_HANDLE;
  if (!(access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  Value v{type, std::string(reinterpret_cast<const char*>(data ? data : reinterpret_cast<const BYTE*>("")), size)};
  // Drops one terminating zero if there is one, so "abc" passed as 3 or as 4 bytes is stored alike
  // and RegQueryValueEx adds exactly one.
  if (type == REG_SZ && !v.bytes.empty() && v.bytes.back() == '\0') v.bytes.pop_back();
  std::string name = valueName ? valueName : "";
  Location loc = Locate(path);
  Doc doc;
  // When the file is there but unreadable or too large, stopping here keeps it from being replaced
  // by a document with just this value.
  if (!ReadDoc(loc.file, &doc)) return ERROR_CANTWRITE;
  Section& s = doc.Make(loc.section);
  Line line;
  line.isValue = true;
  line.name = name;
  line.encoded = Encode(v);
  auto it = std::find_if(s.lines.begin(), s.lines.end(), [&](const Line& l) { return l.isValue && Same(l.name, name); });
  // Replacing the line where it stands keeps the order of the file and the comments around it; the
  // name takes the caller's new spelling.
  if (it != s.lines.end())
    *it = line;
  else
    s.lines.push_back(line);
  return WriteDoc(loc.file, doc) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// Works on stored values only, so one that merely comes from the environment gives
// ERROR_FILE_NOT_FOUND; deleting a stored value that hid one lets it show again.
LONG RegDeleteValue(HKEY key, LPCSTR valueName) {
  std::lock_guard lock(S().mutex);
  KeyPath path;
  REGSAM access;
  if (!Resolve(key, &path, &access)) return ERROR_INVALID_HANDLE;
  if (!(access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string name = valueName ? valueName : "";
  Location loc = Locate(path);
  Doc doc;
  if (!ReadDoc(loc.file, &doc)) return ERROR_CANTWRITE;
  Section* s = doc.Find(loc.section);
  if (!s) return ERROR_FILE_NOT_FOUND;
  auto it = std::find_if(s->lines.begin(), s->lines.end(), [&](const Line& l) { return l.isValue && Same(l.name, name); });
  if (it == s->lines.end()) return ERROR_FILE_NOT_FOUND;
  // The section stays even when this was its last value, so the key still exists.
  s->lines.erase(it);
  return WriteDoc(loc.file, doc) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR, LPDWORD, void*) {
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(S().mutex);
  KeyPath path;
  REGSAM access;
  if (!Resolve(key, &path, &access)) return ERROR_INVALID_HANDLE;
  if (!(access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  // The list is built anew for each index, so keys made or removed during an enumeration shift the
  // names that follow.
  std::vector<std::string> names = SubKeys(path);
  if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
  const std::string& n = names[index];
  // On entry the size counts the terminating zero and on return it does not: "View" needs 5 and
  // reports 4. When the room is too small the size is left unchanged.
  if (*nameSize < n.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(name, n.c_str(), n.size() + 1);
  *nameSize = DWORD(n.size());
  return ERROR_SUCCESS;
}
