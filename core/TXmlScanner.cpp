#include "core/TXmlScanner.h"

#include <cstring>

#include "core/ParseErrors.h"
#include "core/SymbolTable.h"

IMPLEMENT_DYNAMIC(TXmlToken, CObject)

bool IsXmlChar(int c) {
  if (c < 0x20) return c == 9 || c == 10 || c == 13;
  if (c < 0xD800) return true;
  if (c <= 0xDFFF) return false;
  return c < 0x110000 && c != 0xFFFE && c != 0xFFFF;
}

bool IsXmlSpace(int c) { return c == 0x20 || c == 9 || c == 10 || c == 13; }

bool IsNameStartChar(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(int c) { return IsNameStartChar(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

namespace {

std::unique_ptr<TXmlToken> Make(int kind, int ch, CString text = CString()) {
  return std::make_unique<TXmlToken>(kind, ch, std::move(text));
}

// Names (of elements, attributes, targets, declarations) are interned for
// good, so that handlers can compare them by identity; the other texts of
// a document are the tokens' own and go with them.
std::unique_ptr<TXmlToken> MakeName(int kind, int ch, CString text) {
  auto token = Make(kind, ch, std::move(text));
  token->SetSymbol(InternSymbol(token->GetText()));
  return token;
}

}  // namespace

TXmlScanner::TXmlScanner(std::unique_ptr<TCharSource> source) {
  m_input.PushSource(std::move(source));
}

TXmlScanner::~TXmlScanner() = default;

TXmlToken* TXmlScanner::NextXmlToken() {
  if (m_pushBack) {
    m_token = std::move(m_pushBack);
    m_mode = m_pushBackMode;
  } else {
    m_token = Lex();
  }
  return m_token.get();
}

void TXmlScanner::PushBackToken() {
  m_pushBack = std::move(m_token);
  m_pushBackMode = m_mode;
}

void TXmlScanner::SkipEndTagRest() {
  while (ReadValidChar()) {
    int c = m_input.GetCurrentChar();
    if (c == '>') return;
    if (c == '<') {
      m_input.UngetChar();
      return;
    }
  }
}

void TXmlScanner::ReportXmlError(const char* message) {
  CString source = m_input.GetSourceName();
  ReportXmlParseError(message, m_input.GetLine(), source);
}

void TXmlScanner::ReportTooDeep() {
  if (m_reportedTooDeep) return;
  m_reportedTooDeep = true;
  ReportXmlError("Elements are nested too deeply; the inner content was skipped.");
}

CString TXmlScanner::GetEncodingName() const {
  const char* name = m_input.GetEncodingName();
  return CString(name ? name : "");
}

int TXmlScanner::ReadValidChar() {
  while (m_input.GetChar(nullptr)) {
    if (IsXmlChar(m_input.GetCurrentChar())) return 1;
    ReportXmlError("Invalid XML character in document.");
  }
  return 0;
}

std::unique_ptr<TXmlToken> TXmlScanner::Lex() {
  const TXmlLexMode mode = m_mode;
  m_mode = kLexMarkup;
  switch (mode) {
    case kLexContent: return LexContent();
    case kLexComment:
    case kLexPIBody:
    case kLexCData: return LexBody(mode);
    default: return LexMarkup();
  }
}

// Collects from the current character on while `test` holds; the
// character that ends the run is read again by the next step.
CString TXmlScanner::CollectWhile(bool (*test)(int)) {
  m_input.StartCollecting(1);
  while (m_input.GetChar(nullptr) && test(m_input.GetCurrentChar())) {
  }
  const char* text = m_input.EndCollecting(0);
  return CString(text, m_input.GetCollectedLength());
}

// Collects the characters after the current one (or from it) up to `terminator` or a
// character outside the XML class; the terminator is consumed, the other
// character is left to be read again.
CString TXmlScanner::CollectUntil(int terminator, bool fromCurrent, bool* found) {
  *found = false;
  m_input.StartCollecting(fromCurrent ? 1 : 0);
  while (m_input.GetChar(nullptr)) {
    int c = m_input.GetCurrentChar();
    if (c == terminator) {
      *found = true;
      break;
    }
    if (!IsXmlChar(c)) break;
  }
  const char* text = m_input.EndCollecting(0);
  CString collected(text, m_input.GetCollectedLength());
  if (*found) m_input.GetChar(nullptr);
  return collected;
}

void TXmlScanner::SkipSpace() {
  while (m_input.GetChar(nullptr) && IsXmlSpace(m_input.GetCurrentChar())) {
  }
  m_input.UngetChar();
}

std::unique_ptr<TXmlToken> TXmlScanner::LexMarkup() {
  if (!ReadValidChar()) return nullptr;
  int c = m_input.GetCurrentChar();
  if (IsXmlSpace(c)) return Make(TXmlToken::kSpace, 0, CollectWhile(IsXmlSpace));
  if (IsNameChar(c)) return MakeName(TXmlToken::kName, 0, CollectWhile(IsNameChar));
  switch (c) {
    case '"':
    case '\'': return LexLiteral(c);
    case '#': return MakeName(TXmlToken::kName, 0, CollectWhile(IsNameChar));
    case '%':
      if (m_input.GetChar(nullptr) && IsNameStartChar(m_input.GetCurrentChar())) return LexReference('%');
      m_input.UngetChar();
      return Make(TXmlToken::kChar, '%');
    case '<': return LexOpener();
    case '>': return Make(TXmlToken::kClose, 0);
    case '/':
      if (m_input.MatchChar('>')) return Make(TXmlToken::kClose, '/');
      ReportXmlError("Invalid XML character in document.");
      return nullptr;
    case '?':
      if (m_input.MatchChar('>')) return Make(TXmlToken::kClose, '?');
      return Make(TXmlToken::kChar, '?');
    case ']':
      // "]]>" closes; a second "]" without ">" is consumed with the first.
      if (m_input.MatchChar(']') && m_input.MatchChar('>')) return Make(TXmlToken::kClose, ']');
      return Make(TXmlToken::kChar, ']');
    default: return Make(TXmlToken::kChar, c);
  }
}

std::unique_ptr<TXmlToken> TXmlScanner::LexLiteral(int quote) {
  bool found;
  CString text = CollectUntil(quote, false, &found);
  if (!found) ReportXmlError("Missing literal close quote character.");
  return Make(TXmlToken::kLiteral, quote, std::move(text));
}

std::unique_ptr<TXmlToken> TXmlScanner::LexContent() {
  if (!ReadValidChar()) return nullptr;
  int c = m_input.GetCurrentChar();
  if (c == '<') return LexOpener();
  if (c == '&') return LexReference(m_input.MatchChar('#') ? '#' : '&');
  m_input.StartCollecting(1);
  while (m_input.GetChar(nullptr)) {
    c = m_input.GetCurrentChar();
    if (c == '<' || c == '&' || !IsXmlChar(c)) break;
  }
  const char* collected = m_input.EndCollecting(0);
  CString text(collected, m_input.GetCollectedLength());
  if (text.Find("]]>") >= 0)
    ReportXmlError("Invalid form for character data:  ']]>' found in character data text.");
  return Make(TXmlToken::kText, 0, std::move(text));
}

// After "&", "&#" or "%" and a name-start character (which belongs to the
// parameter entity's name): the text up to ";".
std::unique_ptr<TXmlToken> TXmlScanner::LexReference(int introducer) {
  bool found;
  CString text = CollectUntil(';', introducer == '%', &found);
  if (!found) {
    ReportXmlError(introducer == '#'   ? "Missing ';' for character reference."
                   : introducer == '&' ? "Missing ';' for entity reference."
                                       : "Missing ';' for parameter entity reference.");
  }
  return Make(TXmlToken::kReference, introducer, std::move(text));
}

std::unique_ptr<TXmlToken> TXmlScanner::LexOpener() {
  if (!m_input.GetChar(nullptr)) {
    ReportXmlError("Missing tag name.");
    return nullptr;
  }
  int c = m_input.GetCurrentChar();
  if (c == '/' || c == '?') {
    if (m_input.GetChar(nullptr) && IsNameStartChar(m_input.GetCurrentChar())) {
      CString name = CollectWhile(IsNameChar);
      if (c == '?' && name != "xml") m_mode = kLexPIBody;
      return MakeName(TXmlToken::kOpen, c, std::move(name));
    }
  } else if (c == '!') {
    if (!m_input.GetChar(nullptr)) {
      ReportXmlError("Missing tag name.");
      return nullptr;
    }
    c = m_input.GetCurrentChar();
    if (c == '-') {
      if (m_input.MatchChar('-')) {
        m_mode = kLexComment;
        return Make(TXmlToken::kOpen, '-');
      }
    } else if (c == '[') {
      SkipSpace();
      if (m_input.GetChar(nullptr) && IsNameStartChar(m_input.GetCurrentChar())) {
        CString name = CollectWhile(IsNameChar);
        SkipSpace();
        if (m_input.MatchChar('[')) {
          m_mode = kLexCData;
          return MakeName(TXmlToken::kOpen, '[', std::move(name));
        }
        ReportXmlError("Missing tag name.");
        return nullptr;
      }
    } else if (IsNameStartChar(c)) {
      return MakeName(TXmlToken::kOpen, '!', CollectWhile(IsNameChar));
    }
  } else if (IsNameStartChar(c)) {
    return MakeName(TXmlToken::kOpen, 0, CollectWhile(IsNameChar));
  }
  m_input.UngetChar();
  ReportXmlError("Missing tag name.");
  return nullptr;
}

// Comment, processing-instruction and CDATA bodies: everything up to the
// terminator, which is consumed. The close token is queued so that it
// follows the body even when the terminator is missing.
std::unique_ptr<TXmlToken> TXmlScanner::LexBody(TXmlLexMode mode) {
  const char* terminator = mode == kLexComment ? "-->" : mode == kLexPIBody ? "?>" : "]]>";
  int close = mode == kLexComment ? '-' : mode == kLexPIBody ? '?' : ']';
  bool found = false;
  m_input.StartCollecting(0);
  while (m_input.GetChar(nullptr) && IsXmlChar(m_input.GetCurrentChar())) {
    if (const char* at = m_input.CollectedEndsWith(terminator)) {
      m_input.TruncateCollection(at);
      found = true;
      break;
    }
  }
  const char* collected = m_input.EndCollecting(1);
  CString body(collected, m_input.GetCollectedLength());
  m_pushBack = Make(TXmlToken::kClose, close);
  m_pushBackMode = m_mode;
  if (!found) {
    ReportXmlError(mode == kLexComment  ? "Missing comment end tag."
                   : mode == kLexPIBody ? "Missing processing instruction end tag."
                                        : "Missing CDATA section end tag.");
  }
  if (mode == kLexComment && body.Find("--") >= 0)
    ReportXmlError("Invalid form for comment:  '--' found in comment text.");
  return Make(TXmlToken::kText, 0, std::move(body));
}

TXmlToken* NextXmlToken(TXmlScanner& scanner) { return scanner.NextXmlToken(); }

TXmlToken* NextNonSpaceToken(TXmlScanner& scanner) {
  TXmlToken* token = scanner.NextXmlToken();
  if (token && token->IsSpace()) token = scanner.NextXmlToken();
  return token;
}

void ReportXmlError(TXmlScanner& scanner, const char* message) { scanner.ReportXmlError(message); }
