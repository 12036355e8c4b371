#include "tex/TTexToken.h"

#include <cstring>
#include <string>
#include <utility>

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"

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

const char* TokenizerNameSource(const char* name) {
  static const char* const kForms[][2] = {
      {"--", "--"},          {"---", "---"},           {"``", "``"},    {"''", "''"},
      {"_INVERTED_EP", "!`"}, {"_INVERTED_QM", "?`"}, {"_ACUTE", "\\'"}, {"_GRAVE", "\\`"},
      {"\"", "\\\""},       {"_OVERBARACCENT", "\\="},
  };
  for (const auto& form : kForms)
    if (std::strcmp(form[0], name) == 0) return form[1];
  return nullptr;
}

bool IsLigatureName(const char* name) {
  const char* source = name ? TokenizerNameSource(name) : nullptr;
  return source && source[0] != '\\';
}

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The bytes the tokenizer reads as a blank (or, a form feed, as the end of
// a paragraph): a name holding one (made of verbatim text) is written with
// a blank there.
bool IsBlankByte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0x08 || c == 0x1A ||
         c == 0x1B || c == 0x7F;
}

// The name of a control word that starts at NAME (after its backslash): a
// letter, letters and "@", and a "*" right after them, as the tokenizer
// reads it; 0 when NAME starts with no letter.
size_t ControlWordLength(const char* name) {
  if (!IsLetter(name[0])) return 0;
  size_t length = 1;
  while (IsLetter(name[length]) || name[length] == '@') ++length;
  if (name[length] == '*') ++length;
  return length;
}

// The braces of NAME that no brace of it matches: closing ones that come
// before their opening, and opening ones never closed. A backslash and the
// character after it are a control symbol, no brace.
void CountUnmatchedBraces(const char* name, int& closing, int& opening) {
  closing = opening = 0;
  for (const char* c = name; *c; ++c) {
    if (*c == '\\') {
      if (!c[1]) break;
      ++c;
    } else if (*c == '{') {
      ++opening;
    } else if (*c == '}') {
      if (opening > 0)
        --opening;
      else
        ++closing;
    }
  }
}

// A character the tokenizer would join with the one before it (a
// ligature, "#" and a digit, "^^" and a hex digit in TeX) or reads as a
// command ("~"): written after \string, which makes it a character of the
// name.
bool NeedsString(char before, char c) {
  switch (c) {
    case '~':
      return true;
    case '-':
      return before == '-';
    case '`':
      return before == '`' || before == '!' || before == '?';
    case '\'':
      return before == '\'';
    case '^':
      return before == '^';
    case '#':
      return before == '#';
    default:
      return before == '#' && IsDigit(c);
  }
}

}  // namespace

bool IsControlWordName(const char* name) { return name && name[0] && !name[ControlWordLength(name)]; }

// The reader keeps every token between \csname and \endcsname as its text
// (TTexTokenSource::ReadCsname) after it has resolved conditionals,
// \begin{...} and \end{...}, and TeX expands what it meets there. So no
// backslash of the name is written as it stands: a control sequence is
// written after \string, which both read as its text; a blank where either
// reader would skip or join it is \space; "%" and a backslash that starts
// no control sequence both readers keep are \@percentchar and
// \@backslashchar (LaTeX's names of these characters). Braces stay as they
// are; those the name does not match get partners in a conditional that is
// never taken, so that the text stays balanced for the readers of
// arguments, which count braces before \csname is read. Every control word
// is written with a blank after it, as a token list writes it: read where
// nothing expands it (a macro's body), the form comes back as its tokens,
// which are written again as the same text.
void AppendCsnameForm(const char* name, const char* prefix, CString& text, int& column) {
  std::string out;
  int closing = 0, opening = 0;
  CountUnmatchedBraces(name, closing, opening);
  if (prefix) out += prefix;
  out += "\\csname ";
  // What was written last: a character, a blank, a control sequence after
  // \string (blanks after it are skipped), or a command both readers end
  // by skipping the blanks after it.
  enum { kCharacter, kBlank, kControlSequence, kCommand } last = kBlank;
  char before = 0;  // the character written last, else 0
  bool stringNext = false;
  int depth = 0;  // of the braces written
  for (const char* c = name; *c;) {
    const bool afterA = std::exchange(stringNext, false);
    if (*c == '\\') {
      const size_t word = ControlWordLength(c + 1);
      if (word == 4 && !std::strncmp(c + 1, "verb", 4)) {
        // \verb reads its text right in the tokenizer.
        out += "\\string \\ver \\string b";
      } else if (word) {
        out += "\\string \\";
        out.append(c + 1, word);
        out += ' ';
        // In tabbing, \a' and \a` are accents.
        stringNext = word == 1 && c[1] == 'a' && (c[2] == '\'' || c[2] == '`');
      } else if (c[1] && IsBlankByte(c[1])) {
        out += "\\string \\ ";
      } else if (!c[1] || std::strchr(".\\^~", c[1])) {
        // No backslash the tokenizer reads as itself: "\." is \dot.
        out += "\\@backslashchar ";
        last = kCommand;
        before = 0;
        ++c;
        continue;
      } else {
        out += "\\string \\";
        out += c[1];
        last = kCharacter;
        before = 0;
        c += 2;
        continue;
      }
      last = kControlSequence;
      before = 0;
      c += 1 + (word ? word : 1);
      continue;
    }
    if (IsBlankByte(*c)) {
      if (last == kCharacter) {
        out += ' ';
        last = kBlank;
      } else {
        out += "\\space ";
        last = kCommand;
      }
      before = 0;
      ++c;
      continue;
    }
    if (*c == '%') {
      out += "\\@percentchar ";
      last = kCommand;
      before = 0;
      ++c;
      continue;
    }
    if (*c == '{') ++depth;
    if (*c == '}' && depth-- == 0 && closing) {
      // Before the first brace that closes what the name does not open.
      out += "\\iffalse" + std::string(size_t(closing), '{') + "\\fi";
      closing = 0;
      last = kControlSequence;
    }
    if (afterA || NeedsString(before, *c)) out += "\\string ";
    out += *c;
    last = kCharacter;
    before = *c;
    ++c;
  }
  if (opening) out += "\\iffalse" + std::string(size_t(opening), '}') + "\\fi";
  out += "\\endcsname ";
  text += out.c_str();
  column += int(out.size());
}

// TeX ends a control word at the first non-letter; the blank written after
// the name keeps a following letter from joining it. The ligatures and
// accents the tokenizer names are written as they were typed, and any other
// name (made by \csname) in the form that reads back as the same name.
void TTexControlSequenceToken::AppendText(CString& text, int& column) const {
  const char* name = m_name ? m_name : "";
  // An unexpanded \verb too: after its name the tokenizer would read a
  // verbatim text. So is a \verb without its text (it ended the input, or
  // its text cannot be written after it): written by name, the tokenizer
  // would take what follows, a blank as the delimiter, as its text.
  if (m_unexpanded && !TokenizerNameSource(name) && (!IsControlWordName(name) || name == g_sym_verb))
    return AppendCsnameForm(name, "\\noexpand", text, column);
  if (name == g_sym_verb) return AppendCsnameForm(name, nullptr, text, column);
  if (m_unexpanded) {
    text += "\\noexpand";
    column += 9;
  }
  if (const char* source = TokenizerNameSource(name)) {
    text += source;
    column += int(strlen(source));
    return;
  }
  if (!IsControlWordName(name)) return AppendCsnameForm(name, nullptr, text, column);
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

namespace {

// A delimiter for \verb around a text: the writers' usual choice, else any
// other byte that ends the name "verb" (no letter, "@" or "*") and is no
// blank or line end, printable ones first; 0 when the text holds them all.
char VerbTokenDelimiter(const char* text) {
  if (const char delimiter = PickVerbDelimiter(text)) return delimiter;
  bool used[256] = {};
  for (const char* c = text; *c; ++c) used[static_cast<unsigned char>(*c)] = true;
  auto usable = [&used](int c) {
    return !used[c] && !IsLetter(char(c)) && c != '@' && c != '*' && !IsWhiteSpace(char(c));
  };
  for (int c = 0x21; c < 0x100; ++c)
    if (usable(c)) return char(c);
  for (int c = 1; c < 0x21; ++c)
    if (usable(c)) return char(c);
  return 0;
}

}  // namespace

size_t AppendVerbTokens(const TTexTokenList& tokens, size_t i, CString& text, int& column) {
  if (i + 2 >= tokens.size() || tokens[i]->GetControlSequenceName() != g_sym_verb || !tokens[i + 1]->IsCharacter('{'))
    return 0;
  const char* verbatim = "";
  size_t count = 3;
  if (!tokens[i + 2]->IsCharacter('}')) {
    verbatim = tokens[i + 2]->GetSequenceText();
    if (!verbatim || std::strchr(verbatim, '\n') || i + 3 >= tokens.size() || !tokens[i + 3]->IsCharacter('}'))
      return 0;
    count = 4;
  }
  const char delimiter = VerbTokenDelimiter(verbatim);
  if (!delimiter) return 0;
  CString form(tokens[i]->IsUnexpanded() ? "\\noexpand\\verb" : "\\verb");
  form += delimiter;
  form += verbatim;
  form += delimiter;
  text += form;
  column += form.GetLength();
  return count;
}
