/*
 * Keeps the entity table in two forms: codes are stored as properties on the interned names, for
 * going from name to code, and three lists sorted by code serve the way back. The lookups load the
 * file on first use, through an XML handler that fills both forms. MathMLWithCharacterReferences
 * uses the name lookup to rewrite text with numeric references. The lists and the loaded flag are
 * process-wide, and they are dropped together with the global symbol table.
 */
#include "mathml/MathMLEntities.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/Encodings.h"
#include "core/ParseErrors.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TXmlParser.h"
#include "platform/PluginFolder.h"
#include "platform/Profile.h"

namespace {

struct TEntityEntry {
  int code;
  std::string text;
};

// The three lists, sorted by code once loaded (a stable sort: a code's
// first entry in the file stays first).
struct TEntityTable {
  std::vector<TEntityEntry> mml;
  std::vector<TEntityEntry> tex;
  std::vector<TEntityEntry> values;
  bool loaded = false;
};

TEntityTable& Table() {
  static TEntityTable table;
  return table;
}

// A declared count only reserves room, up to this many entries: lists grow
// with what the file holds, whatever it declares.
constexpr int kMaxReserved = 4096;

// Empties the list before making room. A negative count is clamped to 0, so it empties the list
// and reserves nothing.
void Reserve(std::vector<TEntityEntry>& list, int count) {
  list.clear();
  list.reserve(size_t(std::clamp(count, 0, kMaxReserved)));
}

class TEntityTableReader : public THandlerBase {
 public:
  void startElement(const char* name, AttributeList* atts) override {
    if (!name || !atts) return;
    TEntityTable& table = Table();
    if (std::strcmp(name, "entity-table") == 0) {
      // A count of 0 (or none) leaves that list as it is.
      if (int n = ParseCInteger(atts->getValue("mml-count"))) Reserve(table.mml, n);
      if (int n = ParseCInteger(atts->getValue("tex-count"))) Reserve(table.tex, n);
      if (int n = ParseCInteger(atts->getValue("value-count"))) Reserve(table.values, n);
    } else if (std::strcmp(name, "mml-entity") == 0) {
      AddName(table.mml, atts, g_symMML2ENT);
    } else if (std::strcmp(name, "tex-entity") == 0) {
      AddName(table.tex, atts, g_symTEX2ENT);
    } else if (std::strcmp(name, "tex-value") == 0) {
      int code = ParseCInteger(atts->getValue("code"));
      const char* value = atts->getValue("value");
      if (code != 0 && value) table.values.push_back({code, value});
    }
  }

 private:
  // An entry whose name gets its code as the property key's value.
  static void AddName(std::vector<TEntityEntry>& list, AttributeList* atts, const char* key) {
    // Code 0 cannot be stored, because the lookups use 0 to say that a name has no code.
    int code = ParseCInteger(atts->getValue("code"));
    const char* name = atts->getValue("name");
    if (code == 0 || !name) return;
    const char* interned = SetSymbolProperty(name, key, new TIntegerProperty(code));
    list.push_back({code, interned ? interned : name});
  }
};

void SortByCode(std::vector<TEntityEntry>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const TEntityEntry& a, const TEntityEntry& b) { return a.code < b.code; });
}

// Needs the list sorted by code. The search stops at the first entry not below the code, which in
// a run of equal codes is the one that came first in the file. The pointer answered belongs to the
// entry and lasts until the list is cleared.
const char* Lookup(const std::vector<TEntityEntry>& list, int code) {
  auto it = std::lower_bound(list.begin(), list.end(), code,
                             [](const TEntityEntry& entry, int value) { return entry.code < value; });
  return it != list.end() && it->code == code ? it->text.c_str() : nullptr;
}

void ReadTableFile(const CString& path) {
  FILE* file = std::fopen(path, "r");
  if (!file) return;
  // Errors are collected while the table is read; the earlier mode is put back on both ways out,
  // also when the parser throws.
  int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  try {
    TEntityTableReader reader;
    TXmlParser parser;
    parser.setDocumentHandler(&reader);
    parser.parse(CreateXmlFileInput(path, file).get());
  } catch (...) {
    SetParseErrorMode(mode);
    throw;
  }
  SetParseErrorMode(mode);
}

// A missing property, or one of another type, reads as 0, which callers take as "no code".
int IntegerProperty(const char* name, const char* key) {
  auto* property = dynamic_cast<TIntegerProperty*>(name && key ? GetSymbolProperty(name, key) : nullptr);
  return property ? property->m_value : 0;
}

}  // namespace

namespace {

// The symbol table is going: the names' properties go with it.
void ForgetMathMLEntityTable() {
  TEntityTable& table = Table();
  table.mml.clear();
  table.tex.clear();
  table.values.clear();
  table.loaded = false;
}

}  // namespace

void ResetMathMLEntityTable() {
  TEntityTable& table = Table();
  // The properties are removed before the lists are cleared, since the lists are the record of
  // which names carry one. Without a symbol table there is nothing to remove them from.
  if (GetGlobalSymbolTable()) {
    for (const TEntityEntry& entry : table.mml) RemoveSymbolProperty(entry.text.c_str(), g_symMML2ENT);
    for (const TEntityEntry& entry : table.tex) RemoveSymbolProperty(entry.text.c_str(), g_symTEX2ENT);
  }
  ForgetMathMLEntityTable();
}

bool IsMathMLEntityTableLoaded() { return Table().loaded; }

void LoadMathMLEntityTable() {
  TEntityTable& table = Table();
  if (table.loaded) return;
  // Set before reading, so a file that cannot be opened is not tried again at each lookup.
  table.loaded = true;
  // The lists hold interned names: they go with the symbol table.
  RegisterSymbolTableReset("MathML entity table", ForgetMathMLEntityTable);
  // The two property keys must exist before the reader stores codes under them.
  if (!g_symMML2ENT || !g_symTEX2ENT) InternReservedNames();
  CString path = GetProfileString("Settings", "MathML Entity Table", "");
  if (path.IsEmpty()) path = qv::GetPluginFolder() + "quorvex/MathML/entities.xml";
  ReadTableFile(path);
  // Lookup searches by halves, so the lists must be in order before the first search.
  SortByCode(table.mml);
  SortByCode(table.tex);
  SortByCode(table.values);
}

bool FindMathMLEntityCode(const char* name, int* code) {
  LoadMathMLEntityTable();
  const char* interned = name ? FindInternedSymbol(name) : nullptr;
  int value = interned ? IntegerProperty(interned, g_symMML2ENT) : 0;
  if (value == 0) return false;
  if (code) *code = value;
  return true;
}

const char* FindMathMLEntityNameOfCode(int code) {
  LoadMathMLEntityTable();
  return Lookup(Table().mml, code);
}

const char* FindTexEntityOfCode(int code) {
  LoadMathMLEntityTable();
  return Lookup(Table().tex, code);
}

const char* FindTexValueOfCode(int code) {
  LoadMathMLEntityTable();
  return Lookup(Table().values, code);
}

// Goes through the code: the control sequence's property gives the number, and the first entity
// name listed for that number is the answer. A code known only on the TeX side gives null.
const char* FindMathMLEntityName(const char* controlSequence) {
  const int code = FindMathMLEntityCodeOfControlSequence(controlSequence);
  return code != 0 ? Lookup(Table().mml, code) : nullptr;
}

int FindMathMLEntityCodeOfControlSequence(const char* controlSequence) {
  LoadMathMLEntityTable();
  const char* interned = controlSequence ? FindInternedSymbol(controlSequence) : nullptr;
  return interned ? IntegerProperty(interned, g_symTEX2ENT) : 0;
}

namespace {

// The buffer holds the longest case: three characters before the digits, eight hexadecimal digits,
// the semicolon and the closing zero make 13.
void AppendCharacterReference(std::string& out, int code) {
  char reference[16];
  std::snprintf(reference, sizeof reference, "&#x%X;", unsigned(code));
  out += reference;
}

// "#945" or "#x3B1" naming a character XML allows.
bool IsCharacterReferenceName(std::string_view name) {
  if (name.size() < 2 || name[0] != '#') return false;
  // Only a small x marks hexadecimal, as in XML; a capital X fails below as a character that is no
  // digit.
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return false;
  long code = 0;
  for (char d : digits) {
    const int value = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                      : hex && std::isxdigit(static_cast<unsigned char>(d))
                          ? std::tolower(static_cast<unsigned char>(d)) - 'a' + 10
                          : -1;
    if (value < 0) return false;
    // For "#x3B1" the code runs 3, then 3 * 16 + 11 = 59, then 59 * 16 + 1 = 945, the same as
    // "#945".
    code = code * (hex ? 16 : 10) + value;
  }
  // Leaves out the control characters other than tab, line feed and carriage return, the
  // surrogates, and FFFE and FFFF.
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

bool IsXmlName(std::string_view name) {
  return name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos";
}

// The length of the reference "&name;" at text[0] (the '&'), 0 when none
// stands there: a name of letters, digits and '.' or a '#' reference.
size_t ReferenceLength(std::string_view text) {
  // Starts behind the '&'. For "&alpha;" the index stops at 6, on the semicolon, and the length is
  // 7. "&;" gives 0 because no name character was passed, and '#' counts only directly after the
  // '&'.
  size_t i = 1;
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '.' ||
                             (i == 1 && text[i] == '#')))
    ++i;
  return i > 1 && i < text.size() && text[i] == ';' ? i + 1 : 0;
}

}  // namespace

CString MathMLWithCharacterReferences(const CString& written) {
  const std::string& text = written.str();
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
  const int length = int(text.size());
  int pos = 0;
  while (pos < length) {
    const char c = text[size_t(pos)];
    if (bytes[pos] >= 0x80) {
      int code = 0;
      // Moves pos past the bytes it decoded, which is why this branch continues without stepping
      // pos itself.
      DecodeUtf8(bytes, length, &pos, &code, true);
      AppendCharacterReference(out, code);
      continue;
    }
    ++pos;
    if (c != '&') {
      out += c;
      continue;
    }
    // pos already stands behind the '&', so the view starts one byte back to include it.
    const std::string_view rest(text.data() + pos - 1, size_t(length - pos + 1));
    const size_t reference = ReferenceLength(rest);
    if (reference == 0) {
      out += "&amp;";
      continue;
    }
    // Drops the '&' and the semicolon: from "&alpha;", length 7, the 5 characters "alpha" remain.
    const std::string name(rest.substr(1, reference - 2));
    int code = 0;
    if (IsCharacterReferenceName(name) || IsXmlName(name)) {
      out.append(rest.substr(0, reference));
    } else if (FindMathMLEntityCode(name.c_str(), &code)) {
      AppendCharacterReference(out, code);
    } else {
      // Only the '&' is replaced here. pos stays just behind it, so the following passes copy the
      // name and its semicolon as ordinary text.
      out += "&amp;";
      continue;
    }
    // One less than the length, as the '&' was already stepped over.
    pos += int(reference) - 1;
  }
  return CString(std::move(out));
}

int ParseCInteger(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int base = 10;
  // The prefix counts only with a hexadecimal digit behind it. "0x" alone is read as octal: the 0
  // is taken, the x ends the number, and the result is 0.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) {
    base = 16;
    p += 2;
  } else if (p[0] == '0') {
    base = 8;
  }
  int64_t value = 0;
  for (;; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9')
      digit = *p - '0';
    else if (base == 16 && *p >= 'a' && *p <= 'f')
      digit = *p - 'a' + 10;
    else if (base == 16 && *p >= 'A' && *p <= 'F')
      digit = *p - 'A' + 10;
    else
      break;
    // An 8 or 9 ends an octal number, so "019" reads as 1.
    if (digit >= base) break;
    // Once the value is past INT_MAX + 1, further digits are read but no longer added, which keeps
    // the 64-bit value from overflowing however long the text is. The clamp at the end then gives
    // the limit: "2147483648" becomes 2147483647, while "-2147483648" is kept exactly.
    if (value <= int64_t(INT_MAX) + 1) value = value * base + digit;
  }
  if (negative) value = -value;
  return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}
