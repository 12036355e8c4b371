#include "tex/TTexToken.h"

#include <cstring>

#include "core/SymbolTable.h"

IMPLEMENT_DYNAMIC(TTexToken, CObject)
IMPLEMENT_DYNCREATE(TTexCharacterToken, TTexToken)
IMPLEMENT_DYNCREATE(TTexControlCharacterToken, TTexToken)
IMPLEMENT_DYNCREATE(TTexControlSequenceToken, TTexToken)
IMPLEMENT_DYNCREATE(TTexSequenceToken, TTexToken)
IMPLEMENT_DYNCREATE(TTexMacroArgToken, TTexSequenceToken)
IMPLEMENT_DYNCREATE(TTexMacroPropertyToken, TTexToken)

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

void TTexCharacterToken::AppendText(CString& text, int& column) const {
  text += m_character;
  column += 1;
}

TTexControlCharacterToken::TTexControlCharacterToken(char c) : m_character(IsWhiteSpace(c) ? ' ' : c) {}

const char* TTexControlCharacterToken::GetControlSequenceName() const {
  const char name[2] = {m_character, 0};
  return InternSymbol(name);
}

void TTexControlCharacterToken::AppendText(CString& text, int& column) const {
  text += '\\';
  text += m_character;
  column += 2;
}

namespace {

// The source forms of the names the tokenizer makes for ligatures and
// accent control symbols, which are no control words.
const char* ReaderNameSource(const char* name) {
  static const char* const kForms[][2] = {
      {"--", "--"},          {"---", "---"},           {"``", "``"},    {"''", "''"},
      {"_INVERTED_EP", "!`"}, {"_INVERTED_QM", "?`"}, {"_ACUTE", "\\'"}, {"_GRAVE", "\\`"},
      {"\"", "\\\""},       {"_OVERBARACCENT", "\\="},
  };
  for (const auto& form : kForms)
    if (std::strcmp(form[0], name) == 0) return form[1];
  return nullptr;
}

// Letters and "@", with a "*" at the end: what the tokenizer reads as one
// control word.
bool IsControlWordName(const char* name) {
  if (!name || !*name) return false;
  for (const char* c = name; *c; ++c) {
    const bool letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || *c == '@';
    if (!letter && !(*c == '*' && c[1] == 0 && c != name)) return false;
  }
  return true;
}

}  // namespace

// TeX ends a control word at the first non-letter; the blank written after
// the name keeps a following letter from joining it. The ligatures and
// accents the tokenizer names are written as they were typed, and any other
// name (made by \csname) in the form that reads back as the same name.
void TTexControlSequenceToken::AppendText(CString& text, int& column) const {
  const char* name = m_name ? m_name : "";
  if (m_unexpanded) {
    text += "\\noexpand";
    column += 9;
  }
  if (const char* source = ReaderNameSource(name)) {
    text += source;
    column += int(strlen(source));
    return;
  }
  if (!IsControlWordName(name)) {
    text += "\\csname ";
    text += name;
    text += "\\endcsname ";
    column += int(strlen(name)) + 19;
    return;
  }
  text += '\\';
  text += name;
  text += ' ';
  column += int(strlen(name)) + 2;
}

int TTexSequenceToken::GetArgumentNumber() const {
  if (!m_text || m_text[0] != '#' || m_text[1] < '1' || m_text[1] > '9' || m_text[2] != 0) return -1;
  return m_text[1] - '0';
}

void TTexSequenceToken::AppendText(CString& text, int& column) const {
  if (!m_text) return;
  text += m_text;
  column += int(strlen(m_text));
}

namespace {

const char* ArgumentText(int number) {
  if (number < 0) return nullptr;
  CString text;
  text.Format("#%d", number);
  return InternSymbol(text);
}

}  // namespace

TTexMacroArgToken::TTexMacroArgToken(int number, const char* binding)
    : TTexSequenceToken(ArgumentText(number)), m_number(number), m_binding(binding) {}
