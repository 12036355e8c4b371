/*
 * Keeps font matches in a tab-separated text file and decides whether a stored file still applies.
 * The file opens with a record of the conditions the answers depend on, followed by the families,
 * the matches and an "end" line. ConfigurationRecord builds that record from a loaded
 * configuration and SaveFontAnswers writes it ahead of the answers. LoadFontAnswers checks the
 * record line by line against the present system and gives up at the first difference. Writer and
 * reader share the layout only by agreement, so a change to one needs the same change in the
 * other.
 */
#include "platform/FontAnswers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/PrivateFile.h"

namespace qv::gdi {
namespace {

// Compared as a whole line, so changing this text makes existing files be ignored; a change to the
// line format calls for that.
constexpr const char* kHeader = "quorvex font answers 1";

// The environment fontconfig reads while it loads its configuration.
const char* const kEnvironment[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                                    "XDG_CONFIG_HOME", "XDG_DATA_HOME",   "XDG_CACHE_HOME",     "LANG",
                                    "LC_ALL",          "LC_CTYPE",        "LC_MESSAGES",        "LANGUAGE"};

// The first variable that is set and not empty wins. Without a usable HOME the folder is ./.cache,
// relative to the working directory.
std::string CacheFolder() {
  if (const char* dir = std::getenv("QUORVEX_CACHE_HOME"); dir && *dir) return dir;
  if (const char* dir = std::getenv("XDG_CACHE_HOME"); dir && *dir) return dir;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.cache";
}

// Tabs separate fields and line breaks separate entries, with no escapes, so a text holding either
// would be read back as something else.
bool Storable(const std::string& s) { return s.find_first_of("\t\n\r") == std::string::npos; }

// One line per environment value: unset and empty differ.
std::string EnvironmentLines() {
  std::string lines;
  for (const char* name : kEnvironment) {
    const char* value = std::getenv(name);
    // An unset HOME gives "env", a tab and "HOME"; an empty one adds "=". The fixed order of the
    // names lets LoadFontAnswers compare the whole block as one string.
    lines += std::string("env\t") + name + (value ? std::string("=") + value : std::string()) + "\n";
  }
  return lines;
}

// The state of a path as one line's fields: absent, or inode, size and the
// modification and change times.
std::string PathState(const std::string& path) {
  struct stat st {};
  // Any failure of stat counts as absent, not just a missing path.
  if (::stat(path.c_str(), &st) != 0) return "absent";
  std::ostringstream s;
  // Made only to be compared for equality: the nanoseconds are not padded, so 5 ns after second 12
  // reads 12.5. The separators are spaces, as a tab would split the state into several fields.
  s << st.st_dev << ' ' << st.st_ino << ' ' << st.st_size << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec
    << ' ' << st.st_ctim.tv_sec << '.' << st.st_ctim.tv_nsec;
  return s.str();
}

// "/etc/fonts/fonts.conf" gives "/etc/fonts"; a path directly under the root, or one without a
// slash, gives "/".
std::string Parent(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Takes over the list: the strings are copied before FcStrListDone frees it. A null list adds
// nothing.
void AddStrings(FcStrList* list, std::vector<std::string>& out) {
  if (!list) return;
  while (FcChar8* s = FcStrListNext(list)) out.push_back(reinterpret_cast<const char*>(s));
  FcStrListDone(list);
}

// Every path whose change could change fontconfig's answers.
std::vector<std::string> WatchedPaths(FcConfig* config, const std::vector<std::string>& appFolders) {
  std::vector<std::string> files, paths;
  AddStrings(FcConfigGetConfigFiles(config), files);
  for (const std::string& f : files) {
    paths.push_back(f);
    // The folder is watched too, because its times change when a file is added to or removed from
    // it.
    paths.push_back(Parent(f));
  }
  AddStrings(FcConfigGetConfigDirs(config), paths);
  AddStrings(FcConfigGetFontDirs(config), paths);
  // Places of the user's own configuration, looked for whether or not
  // they exist now.
  const char* home = std::getenv("HOME");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string config_home = xdg && *xdg ? std::string(xdg) : std::string(home ? home : "") + "/.config";
  for (const char* p : {"/fontconfig", "/fontconfig/fonts.conf", "/fontconfig/conf.d"}) paths.push_back(config_home + p);
  if (home && *home)
    for (const char* p : {"/.fonts.conf", "/.fonts.conf.d", "/.fonts", "/.local/share/fonts"})
      paths.push_back(std::string(home) + p);
  for (const std::string& f : appFolders) paths.push_back(f);
  return paths;
}

// Empty fields are kept, so "a", two tabs and "b" give three fields. Even an empty line gives one,
// which is why callers may read f[0] unchecked.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// A whole non-negative decimal int (a weight or a face index).
bool ParseInt(const std::string& s, int* out) {
  // Rules out a minus sign, which from_chars would accept. The test after the conversion turns
  // down overflow and trailing characters such as "12x".
  if (s.empty() || s[0] < '0' || s[0] > '9') return false;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return error == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::string FontAnswersPath() { return CacheFolder() + "/quorvex/font-answers"; }

// Writes out and record only after every check has passed. A false return means the caller has to
// get its answers from fontconfig itself.
bool LoadFontAnswers(const std::vector<std::string>& appFolders, FontAnswers* out, std::string* record) {
  for (const std::string& f : appFolders)
    if (!Storable(f)) return false;
  std::string text;
  // The result is not looked at: an empty text fails the header test just below.
  ReadWholeFile(FontAnswersPath(), text);
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return false;
  std::string header = line + "\n";
  if (!std::getline(in, line) || line != "version\t" + std::to_string(FcGetVersion())) return false;
  header += line + "\n";
  std::string environment;
  std::vector<std::string> apps;
  FontAnswers answers;
  bool ended = false;
  while (std::getline(in, line)) {
    if (line == "end") {
      ended = true;
      break;
    }
    std::vector<std::string> f = Fields(line);
    const bool recordLine = f[0] == "env" || f[0] == "app" || f[0] == "path";
    // No record line may follow an answer, so header is complete, in file order, before the first
    // family or match.
    if (recordLine && (!answers.families.empty() || !answers.answers.empty())) return false;
    if (recordLine) header += line + "\n";
    if (f[0] == "env") {
      // Gathered and compared as a whole after the loop, so a missing, extra or reordered line
      // counts as a difference too.
      environment += line + "\n";
    } else if (f[0] == "app" && f.size() == 2) {
      apps.push_back(f[1]);
    } else if (f[0] == "path" && f.size() == 3) {
      if (PathState(f[1]) != f[2]) return false;
    } else if (f[0] == "family" && f.size() == 2) {
      answers.families.push_back(f[1]);
    } else if (f[0] == "match" && f.size() >= 5) {
      // The fields are match, family, weight, italic and then "none", which ends the line at 5
      // fields, or "found" with file, index and any number of family names, at least 7 fields.
      FontAnswer a;
      a.family = f[1];
      if (!ParseInt(f[2], &a.weight) || (f[3] != "0" && f[3] != "1")) return false;
      a.italic = f[3] == "1";
      if (f[4] == "found") {
        if (f.size() < 7 || !ParseInt(f[6], &a.index)) return false;
        a.found = true;
        a.file = f[5];
        a.families.assign(f.begin() + 7, f.end());
      } else if (f[4] != "none" || f.size() != 5) {
        return false;
      }
      answers.answers.push_back(std::move(a));
    } else {
      return false;
    }
  }
  // A file cut short (a write that did not finish) lacks its end.
  if (!ended || environment != EnvironmentLines() || apps != appFolders) return false;
  *out = std::move(answers);
  *record = std::move(header);
  return true;
}

// Produces the lines in the form LoadFontAnswers reads. One path that cannot be stored empties the
// whole record, since a record without it would miss changes there; SaveFontAnswers then writes
// nothing.
std::string ConfigurationRecord(FcConfig* config, const std::vector<std::string>& appFolders) {
  for (const std::string& f : appFolders)
    if (!Storable(f)) return std::string();
  std::string text = std::string(kHeader) + "\nversion\t" + std::to_string(FcGetVersion()) + "\n";
  text += EnvironmentLines();
  for (const std::string& f : appFolders) text += "app\t" + f + "\n";
  for (const std::string& p : WatchedPaths(config, appFolders)) {
    if (!Storable(p)) return std::string();
    text += "path\t" + p + "\t" + PathState(p) + "\n";
  }
  return text;
}

void SaveFontAnswers(const std::string& record, const FontAnswers& answers) {
  if (record.empty()) return;
  std::string text = record;
  for (const std::string& f : answers.families)
    if (Storable(f)) text += "family\t" + f + "\n";
  for (const FontAnswer& a : answers.answers) {
    // One unstorable text drops the whole match, not just that field, as the reader tells fields
    // apart by position. An answer that was not found passes with its empty file.
    bool ok = Storable(a.family) && Storable(a.file);
    for (const std::string& f : a.families) ok = ok && Storable(f);
    if (!ok) continue;
    text += "match\t" + a.family + "\t" + std::to_string(a.weight) + "\t" + (a.italic ? "1" : "0") + "\t";
    if (!a.found) {
      text += "none\n";
      continue;
    }
    text += "found\t" + a.file + "\t" + std::to_string(a.index);
    for (const std::string& f : a.families) text += "\t" + f;
    text += "\n";
  }
  // Has to be last: LoadFontAnswers rejects a file without it as cut short.
  text += "end\n";
  WritePrivateFile(FontAnswersPath(), text);
}

}  // namespace qv::gdi
