#include "format/MathMLOutput.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/CommandTable.h"
#include "format/ControlSequenceTable.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "platform/CodePage.h"

namespace {

TMathMLEntityNameLookup g_entityNameLookup = nullptr;
TMathMLEntityCodeLookup g_entityCodeLookup = nullptr;
TMathMLPartWriter g_partWriter = nullptr;
// The alphabet of the leaves being written (MathMLVariantScope).
const char* g_variant = nullptr;

constexpr char kCodeMarkStart = '\x01';
constexpr char kCodeMarkEnd = '\x02';

// The length of the code mark at P (AppendMathMLCodeMark), its code in
// CODE; 0 when no mark stands there.
size_t CodeMarkAt(const char* p, unsigned* code) {
  if (*p != kCodeMarkStart) return 0;
  unsigned value = 0;
  size_t i = 1;
  for (; std::isxdigit(static_cast<unsigned char>(p[i])) && i < 8; ++i)
    value = value * 16 + unsigned(std::isdigit(static_cast<unsigned char>(p[i])) ? p[i] - '0' : (p[i] | 0x20) - 'a' + 10);
  if (i == 1 || p[i] != kCodeMarkEnd) return 0;
  *code = value;
  return i + 1;
}

// A code mark at P written as a character reference; answers its length,
// 0 when no mark stands there.
size_t AppendCodeMark(CString& text, const char* p) {
  unsigned code = 0;
  const size_t length = CodeMarkAt(p, &code);
  if (!length) return 0;
  char reference[16];
  std::snprintf(reference, sizeof reference, "&#x%X;", code);
  text += reference;
  return length;
}

void AppendEscapedChar(CString& text, unsigned char c, char quote) {
  switch (c) {
    case '&': text += "&amp;"; return;
    case '<': text += "&lt;"; return;
    case '>': text += "&gt;"; return;
    default: break;
  }
  if (quote && c == static_cast<unsigned char>(quote)) {
    text += quote == '"' ? "&quot;" : "&apos;";
    return;
  }
  // XML text carries no control character but the blanks: a reader drops
  // any other, so the writer does not write it.
  if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return;
  if (c < 0x80) {
    text += char(c);
    return;
  }
  char reference[16];
  std::snprintf(reference, sizeof reference, "&#x%X;", unsigned(qv::Cp1252ToUnicode(c)));
  text += reference;
}

// "<name>", with the alphabet of the scope on the elements that take one.
void AppendLeafStartTag(CString& text, const char* name) {
  text += '<';
  text += name;
  if (g_variant && (std::strcmp(name, "mi") == 0 || std::strcmp(name, "mn") == 0 || std::strcmp(name, "mo") == 0 ||
                    std::strcmp(name, "mtext") == 0))
    AppendMathMLAttribute(text, "mathvariant", g_variant);
  text += '>';
}

}  // namespace

void WriteMathMLNewLine(CString& text, int indent) {
  text += '\n';
  const int blanks = indent < kMaxMathMLIndent ? indent : kMaxMathMLIndent;
  if (blanks > 0) text.str().append(size_t(blanks), ' ');
}

void WriteMathMLLeaf(CString& text, const char* name, const char* content) {
  AppendLeafStartTag(text, name);
  text += content;
  text += "</";
  text += name;
  text += '>';
}

namespace {

// A reader takes an entity reference in the text of an mi, mn or mo as a
// piece of its own, shown as a token apart: beside other characters "&",
// "<" and ">" are written there as character references, which read back
// as text of the one token.
void AppendTokenText(CString& text, const char* content) {
  const char* all = content ? content : "";
  if (!all[0] || !all[1]) return AppendMathMLText(text, all);
  for (const char* p = all; *p; ++p) {
    if (const size_t mark = AppendCodeMark(text, p)) {
      p += mark - 1;
    } else if (std::strchr("&<>", *p)) {
      char reference[8];
      std::snprintf(reference, sizeof reference, "&#x%X;", unsigned(*p));
      text += reference;
    } else {
      AppendEscapedChar(text, static_cast<unsigned char>(*p), 0);
    }
  }
}

bool SplitsAtEntities(const char* name) {
  return std::strcmp(name, "mi") == 0 || std::strcmp(name, "mn") == 0 || std::strcmp(name, "mo") == 0;
}

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether a character is written as a reference, where a MathML reader
// parts the token's text into pieces.
bool IsWrittenAsReference(char c) { return (c && std::strchr("&<>\x01\x02", c)) || static_cast<unsigned char>(c) >= 0x80; }

// The token's text as a MathML reader reads it back: white space at its
// two ends is dropped, and a run of white space beside a reference (where
// the reader parts the text into pieces) stands as one blank. Written so,
// the text reads back as itself. A text of blanks only stays as it is: a
// token of no text at all would show otherwise.
std::string TokenTextAsRead(const char* content) {
  const std::string all = content ? content : "";
  size_t first = 0;
  size_t end = all.size();
  while (first < end && IsXmlBlank(all[first])) ++first;
  if (first == end) return all;
  while (end > first && IsXmlBlank(all[end - 1])) --end;
  std::string text;
  text.reserve(end - first);
  for (size_t i = first; i < end;) {
    if (!IsXmlBlank(all[i])) {
      text += all[i++];
      continue;
    }
    size_t run = i;
    while (run < end && IsXmlBlank(all[run])) ++run;
    if (IsWrittenAsReference(all[i - 1]) || IsWrittenAsReference(all[run]))
      text += ' ';
    else
      text.append(all, i, run - i);
    i = run;
  }
  return text;
}

}  // namespace

void WriteMathMLTextLeaf(CString& text, const char* name, const char* content, bool asRead) {
  AppendLeafStartTag(text, name);
  const std::string written = asRead ? TokenTextAsRead(content) : std::string(content ? content : "");
  if (SplitsAtEntities(name))
    AppendTokenText(text, written.c_str());
  else
    AppendMathMLText(text, written.c_str());
  text += "</";
  text += name;
  text += '>';
}

void WriteMathMLStartTag(CString& text, const char* name, int indent) {
  WriteMathMLNewLine(text, indent);
  text += '<';
  text += name;
  text += '>';
}

void WriteMathMLEndTag(CString& text, const char* name, int indent) {
  WriteMathMLNewLine(text, indent);
  text += "</";
  text += name;
  text += '>';
}

void AppendMathMLText(CString& text, const char* content) {
  for (const char* p = content ? content : ""; *p; ++p) {
    if (const size_t mark = AppendCodeMark(text, p))
      p += mark - 1;
    else
      AppendEscapedChar(text, static_cast<unsigned char>(*p), 0);
  }
}

void AppendMathMLAttribute(CString& text, const char* name, const char* value) {
  const char* v = value ? value : "";
  bool hasDoubleQuote = false;
  for (const char* p = v; *p; ++p) hasDoubleQuote = hasDoubleQuote || *p == '"';
  const char quote = hasDoubleQuote ? '\'' : '"';
  text += ' ';
  text += name;
  text += '=';
  text += quote;
  for (const char* p = v; *p; ++p) AppendEscapedChar(text, static_cast<unsigned char>(*p), quote);
  text += quote;
}

void SetMathMLEntityNameLookup(TMathMLEntityNameLookup lookup) {
  g_entityNameLookup = lookup;
}

const char* LookUpMathMLEntityName(const char* controlSequence) {
  return g_entityNameLookup && controlSequence ? g_entityNameLookup(controlSequence) : nullptr;
}

void SetMathMLEntityCodeLookup(TMathMLEntityCodeLookup lookup) { g_entityCodeLookup = lookup; }

int LookUpMathMLEntityCode(const char* controlSequence) {
  return g_entityCodeLookup && controlSequence ? g_entityCodeLookup(controlSequence) : 0;
}

void AppendMathMLCodeAttribute(CString& text, const char* name, int code) {
  char reference[16];
  std::snprintf(reference, sizeof reference, "&#x%X;", unsigned(code));
  text += ' ';
  text += name;
  text += "=\"";
  text += reference;
  text += '"';
}

void WriteMathMLCodeLeaf(CString& text, const char* name, int code) {
  char reference[16];
  std::snprintf(reference, sizeof reference, "&#x%X;", unsigned(code));
  WriteMathMLLeaf(text, name, reference);
}

void WriteMathMLSpace(CString& text, int indent, const char* width) {
  WriteMathMLNewLine(text, indent);
  text += "<mspace";
  AppendMathMLAttribute(text, "width", width);
  text += "/>";
}

bool IsMathMLOperatorCode(int code) {
  switch (code) {
    case 0x5C:    // backslash
    case 0x7C:    // bar
    case 0xAC:    // not sign
    case 0xB1:    // plus-minus
    case 0xB7:    // middle dot
    case 0xD7:    // times
    case 0xF7:    // division
    case 0x2016:  // double bar
    case 0x2026:  // horizontal ellipsis
      return true;
    case 0x2202:  // partial differential
    case 0x2205:  // empty set
    case 0x2207:  // nabla
    case 0x221E:  // infinity
    case 0x2220:  // angle
    case 0x2221:  // measured angle
    case 0x2222:  // spherical angle
    case 0x22A4:  // top
    case 0x22A5:  // bottom
      return false;
    default: break;
  }
  if (code >= 0x2032 && code <= 0x2037) return true;  // primes
  if (code >= 0x2190 && code <= 0x23FF) return true;  // arrows, mathematical operators, technical
  if (code >= 0x27C0 && code <= 0x27FF) return true;  // angle brackets, long arrows
  if (code >= 0x2900 && code <= 0x2AFF) return true;  // supplemental arrows and operators
  return false;
}

const char* CurrentMathMLVariant() { return g_variant; }

void SetMathMLVariant(const char* variant) { g_variant = variant; }

MathMLVariantScope::MathMLVariantScope(const char* variant) : m_saved(g_variant) { g_variant = variant; }

MathMLVariantScope::~MathMLVariantScope() { g_variant = m_saved; }

namespace {

bool g_inFormula = false;

}  // namespace

bool WritingMathMLFormula() { return g_inFormula; }

MathMLFormulaScope::MathMLFormulaScope() : m_saved(g_inFormula) { g_inFormula = true; }

MathMLFormulaScope::~MathMLFormulaScope() { g_inFormula = m_saved; }

namespace {

bool g_takingTokenText = false;

}  // namespace

bool TakingMathMLTokenText() { return g_takingTokenText; }

void AppendMathMLTokenData(CString& text, const char* data) {
  if (!g_takingTokenText || !data) {
    text += data;
    return;
  }
  for (const char* p = data; *p; ++p) {
    if (*p == kCodeMarkStart || *p == kCodeMarkEnd)
      AppendMathMLCodeMark(text, 0xFFFD);
    else
      text += *p;
  }
}

void AppendMathMLCodeMark(CString& text, int code) {
  char mark[16];
  std::snprintf(mark, sizeof mark, "%c%X%c", kCodeMarkStart, unsigned(code), kCodeMarkEnd);
  text += mark;
}

MathMLTokenTextScope::MathMLTokenTextScope() : m_saved(g_takingTokenText) { g_takingTokenText = true; }

MathMLTokenTextScope::~MathMLTokenTextScope() { g_takingTokenText = m_saved; }

void SetMathMLPartWriter(TMathMLPartWriter writer) { g_partWriter = writer; }

void WriteMathMLPart(TFmtNode* part, CString& text, int indent) {
  if (g_partWriter) g_partWriter(part, text, indent);
}

TFmtNode* MathMLSourceArgument(TFmtNode* node, int index) {
  auto* generic = node ? CheckedCast<TFmtGenericArgumentedNode>(node) : nullptr;
  return generic && index < generic->GetGeneratedStart() ? ArgumentAt(node, index) : nullptr;
}

void WriteMathMLEnclosure(const char* element, const char* notation, TFmtNode* part, CString& text, int indent) {
  WriteMathMLNewLine(text, indent);
  text += '<';
  text += element;
  if (notation) AppendMathMLAttribute(text, "notation", notation);
  text += '>';
  WriteMathMLPart(part, text, indent + 2);
  WriteMathMLEndTag(text, element, indent);
}

namespace {

// By interned name; the names die with the global table, and so do the
// forms.
std::unordered_map<const char*, TMathMLForm>& Forms() {
  static std::unordered_map<const char*, TMathMLForm> forms;
  return forms;
}

}  // namespace

void RegisterMathMLForm(const char* command, const TMathMLForm& form, const std::source_location& where) {
  if (!command) return;
  static bool resetRegistered = false;
  if (!resetRegistered) {
    RegisterSymbolTableReset("MathML forms", [] {
      Forms().clear();
      resetRegistered = false;
    });
    resetRegistered = true;
  }
  const char* name = InternSymbol(command);
  Forms()[name] = form;
  RecordCommandRegistration(name, TCommandPart::kMathML, where);
}

const TMathMLForm* FindMathMLForm(const char* command) {
  const char* name = command ? FindInternedSymbol(command) : nullptr;
  if (!name) return nullptr;
  const auto found = Forms().find(name);
  return found == Forms().end() ? nullptr : &found->second;
}

void WriteMathMLAroundForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent) {
  WriteMathMLEnclosure(form.name, nullptr, MathMLSourceArgument(node, 0), text, indent);
}

void WriteMathMLAlphabetForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent) {
  MathMLVariantScope scope(form.name);
  WriteMathMLPart(MathMLSourceArgument(node, 0), text, indent);
}

void WriteMathMLMaterialForm(TFmtNode* node, const TMathMLForm&, CString& text, int indent) {
  WriteMathMLPart(MathMLSourceArgument(node, 0), text, indent);
}

void WriteMathMLNothingForm(TFmtNode*, const TMathMLForm&, CString&, int) {}
