/*
 * Keeps the texts of the added string tables in one map by number and, beside it, the numbers each
 * table brought, so that a table can be replaced as a whole. AddStringTable parses into a separate
 * map first and changes the shared store only when the whole text is good. FindString reads that
 * store unless a resource bundle is current, and CString::LoadString copies its answer.
 */
#include "platform/StringTable.h"

#include <charconv>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/CString.h"
#include "platform/ResetRegistry.h"
#include "platform/ResourceModule.h"

namespace qv {
namespace {

// The two maps change together: a number listed in idsOfTable has its text in texts, and no number
// belongs to two tables. Replacing a table relies on both.
struct Tables {
  std::unordered_map<UINT, std::string> texts;
  std::map<std::string, std::vector<UINT>> idsOfTable;
};

Tables& TheTables() {
  static Tables tables;
  return tables;
}

bool Fail(std::string* error, const char* name, int lineNo, const std::string& why) {
  if (error) *error = std::string(name) + ":" + std::to_string(lineNo) + ": " + why;
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the quoted text that starts at s[i]; the closing quote must end the line.
bool ParseQuoted(std::string_view s, size_t i, std::string& out, std::string& why) {
  if (i >= s.size() || s[i] != '"') return why = "expected a quoted text", false;
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      // Blanks and a carriage return may follow the quote, so lines ending in \r\n parse too.
      size_t rest = s.find_first_not_of(" \t\r", i + 1);
      if (rest != std::string_view::npos) return why = "text after the closing quote", false;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last character leaves the loop and is reported as a missing closing
    // quote.
    if (++i >= s.size()) break;
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
        int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) return why = "\\x needs two hex digits", false;
        // \x41 gives 4 * 16 + 1 = 65, the byte 'A'. The step by 2 then puts i on the last digit,
        // and the loop moves past it.
        out += char(hi * 16 + lo);
        i += 2;
        break;
      }
      default: return why = std::string("unknown escape \\") + s[i], false;
    }
  }
  return why = "missing closing quote", false;
}

void ResetTables() {
  TheTables().texts.clear();
  TheTables().idsOfTable.clear();
}

}  // namespace

bool ParseStringTable(const char* name, std::string_view text, std::map<UINT, std::string>* entries,
                      std::string* error, const std::function<bool(UINT)>& takenElsewhere) {
  int lineNo = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    size_t b = line.find_first_not_of(" \t\r");
    if (b == std::string_view::npos || line[b] == '#') continue;
    UINT id = 0;
    auto [p, ec] = std::from_chars(line.data() + b, line.data() + line.size(), id);
    // A minus sign or a number too large for UINT fails here as well.
    if (ec != std::errc() || p == line.data() + b) return Fail(error, name, lineNo, "expected a number");
    size_t q = line.find_first_not_of(" \t", size_t(p - line.data()));
    if (q == size_t(p - line.data())) return Fail(error, name, lineNo, "expected a blank after the number");
    std::string value, why;
    // With nothing after the number the line's size is passed, so ParseQuoted reports the absent
    // text.
    if (!ParseQuoted(line, q == std::string_view::npos ? line.size() : q, value, why))
      return Fail(error, name, lineNo, why);
    if ((takenElsewhere && takenElsewhere(id)) || !entries->emplace(id, std::move(value)).second)
      return Fail(error, name, lineNo, "number " + std::to_string(id) + " is already taken");
  }
  return true;
}

bool AddStringTable(const char* name, std::string_view text, std::string* error) {
  static bool resetRegistered = false;
  if (!resetRegistered) {
    resetRegistered = true;
    RegisterReset("string tables", ResetTables);
  }
  Tables& tables = TheTables();
  std::vector<UINT>& previous = tables.idsOfTable[name];
  // A replaced table may use its own numbers again; only those of other tables count as taken.
  const std::unordered_set<UINT> ownIds(previous.begin(), previous.end());
  std::map<UINT, std::string> entries;
  auto takenElsewhere = [&](UINT id) { return tables.texts.count(id) && !ownIds.count(id); };
  if (!ParseStringTable(name, text, &entries, error, takenElsewhere)) return false;
  // The texts are untouched up to here, so a rejected text leaves the table's former entries in
  // force.
  for (UINT old : previous) tables.texts.erase(old);
  previous.clear();
  for (auto& [id, value] : entries) {
    previous.push_back(id);
    tables.texts.emplace(id, std::move(value));
  }
  return true;
}

const char* FindString(UINT id) {
  // A language bundle, while it is the current resource module, answers alone.
  if (const ResourceBundle* bundle = CurrentResourceBundle()) return bundle->FindString(id);
  // The returned pointer belongs to the stored string and goes stale when its table is replaced or
  // the tables are reset.
  auto it = TheTables().texts.find(id);
  return it == TheTables().texts.end() ? nullptr : it->second.c_str();
}

}  // namespace qv

BOOL CString::LoadString(UINT id) {
  const char* text = qv::FindString(id);
  // An unknown number empties the string; the result tells it apart from a text that is itself
  // empty.
  s_ = text ? text : "";
  return text != nullptr;
}
