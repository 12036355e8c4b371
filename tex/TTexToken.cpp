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

// TeX ends a control word at the first non-letter; the blank written after
// the name keeps a following letter from joining it.
void TTexControlSequenceToken::AppendText(CString& text, int& column) const {
  text += '\\';
  text += m_name;
  text += ' ';
  column += (m_name ? int(strlen(m_name)) : 0) + 2;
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
