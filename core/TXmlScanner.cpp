#include "core/TXmlScanner.h"

#include <cstdint>
#include <cstring>

#include "core/ParseErrors.h"
#include "core/SymbolTable.h"

IMPLEMENT_DYNAMIC(TXmlToken, CObject)

namespace {

// Character classes of the ASCII range, one table each, for reading runs
// of characters a block at a time (TInputStack::ReadRun). Line ends are
// never in a class: each goes through the source's line count.
enum TRunClass { kRunSpace, kRunName, kRunText, kRunQuoted, kRunApostrophed, kRunReference, kRunBody, kRunClasses };

// 256 entries each, the upper half empty, so that a byte indexes a table
// as it stands.
struct TRunTables {
  bool table[kRunClasses][256] = {};

  constexpr TRunTables() {
    for (int c = 0; c < 128; ++c) {
      const bool xml = c == '\t' || c >= 0x20;  // the XML characters of the range, less the line ends
      const bool name = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == ':' || c == '.' || c == '-';
      table[kRunSpace][c] = c == ' ' || c == '\t';
      table[kRunName][c] = name;
      table[kRunText][c] = xml && c != '<' && c != '&';
      table[kRunQuoted][c] = xml && c != '"';
      table[kRunApostrophed][c] = xml && c != '\'';
      table[kRunReference][c] = xml && c != ';';
      // A body's terminator ends in ">", so no other character can complete it.
      table[kRunBody][c] = xml && c != '>';
    }
  }
};

constexpr TRunTables kRuns;

const bool* RunOf(TRunClass kind) { return kRuns.table[kind]; }

// The run class of a terminator that CollectUntil reads up to.
const bool* RunUntil(int terminator) {
  switch (terminator) {
    case '"': return RunOf(kRunQuoted);
    case '\'': return RunOf(kRunApostrophed);
    case ';': return RunOf(kRunReference);
    default: return nullptr;
  }
}

}  // namespace

TXmlScanner::TXmlScanner(std::unique_ptr<TCharSource> source) {
  m_input.PushSource(std::move(source));
}

TXmlScanner::~TXmlScanner() = default;

bool TXmlScanner::IsUncountedRoot(const char* name) {
  if (m_rootSeen || m_depth > 0) return false;
  m_rootSeen = true;
  if (!m_uncountedRoot || !name) return false;
  const char* colon = std::strrchr(name, ':');
  return std::strcmp(colon ? colon + 1 : name, m_uncountedRoot) == 0;
}

std::unique_ptr<TXmlToken> TXmlScanner::Make(int kind, int ch, std::string_view text) {
  if (!m_spare) return std::make_unique<TXmlToken>(kind, ch, CString(text));
  std::unique_ptr<TXmlToken> token = std::move(m_spare);
  token->Assign(kind, ch, text);
  return token;
}

std::unique_ptr<TXmlToken> TXmlScanner::MakeName(int kind, int ch, std::string_view text) {
  auto token = Make(kind, ch, text);
  token->SetSymbol(Intern(token->GetText()));
  return token;
}

const char* TXmlScanner::Intern(const CString& name) {
  // A table destroyed or made anew since (its names gone) empties the
  // slots; a name interned as the table is made is forgotten at the next.
  if (!GetGlobalSymbolTable() || GlobalSymbolTableGeneration() != m_namesGeneration) {
    for (TNameSlot& slot : m_names) slot = TNameSlot();
    m_namesGeneration = GlobalSymbolTableGeneration();
  }
  const size_t length = size_t(name.GetLength());
  uint32_t hash = 2166136261u;  // FNV-1a
  for (size_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(name[int(i)])) * 16777619u;
  TNameSlot& slot = m_names[(hash ^ hash >> 16) % kNameSlots];
  if (slot.symbol && slot.length == length && memcmp(slot.symbol, name.c_str(), length) == 0) return slot.symbol;
  const char* symbol = InternSymbol(name);
  slot = TNameSlot{symbol, length};
  return symbol;
}

TXmlToken* TXmlScanner::NextXmlToken() {
  // The token done with is made over by the next Make; one whose text took
  // much room is let go, so that no long run is kept for the whole parse.
  constexpr int kKeptText = 4096;
  if (m_token && !m_spare && m_token->GetText().GetLength() <= kKeptText) m_spare = std::move(m_token);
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
std::string_view TXmlScanner::CollectWhile(bool (*test)(int)) {
  // Runs of ASCII characters of the class are read a block at a time.
  const bool* run = test == IsXmlSpace ? RunOf(kRunSpace) : test == IsNameChar ? RunOf(kRunName) : nullptr;
  m_input.StartCollecting(1);
  for (;;) {
    if (run) m_input.ReadRun(run);
    if (!m_input.GetChar(nullptr) || !test(m_input.GetCurrentChar())) break;
  }
  const char* text = m_input.EndCollecting(0);
  return std::string_view(text, size_t(m_input.GetCollectedLength()));
}

// Collects the characters after the current one (or from it) up to `terminator` or a
// character outside the XML class; the terminator is consumed, the other
// character is left to be read again.
std::string_view TXmlScanner::CollectUntil(int terminator, bool fromCurrent, bool* found) {
  *found = false;
  const bool* run = RunUntil(terminator);
  m_input.StartCollecting(fromCurrent ? 1 : 0);
  for (;;) {
    if (run) m_input.ReadRun(run);
    if (!m_input.GetChar(nullptr)) break;
    int c = m_input.GetCurrentChar();
    if (c == terminator) {
      *found = true;
      break;
    }
    if (!IsXmlChar(c)) break;
  }
  const char* text = m_input.EndCollecting(0);
  std::string_view collected(text, size_t(m_input.GetCollectedLength()));
  if (*found) m_input.GetChar(nullptr);
  return collected;
}

void TXmlScanner::SkipSpace() {
  while (m_input.GetChar(nullptr) && IsXmlSpace(m_input.GetCurrentChar())) {
  }
  m_input.UngetChar();
}

namespace {

std::string_view Between(const BYTE* begin, const BYTE* end) {
  return std::string_view(reinterpret_cast<const char*>(begin), size_t(end - begin));
}

// The end of the run of ASCII characters of a class from `at` on.
const BYTE* RunEnd(const BYTE* at, const BYTE* end, const bool* run) {
  while (at < end && run[*at]) ++at;
  return at;
}

// Whether the character at `after` ends a name read in the window. Past
// the window the name may go on, and so may it with a character outside
// ASCII. A line end also leaves the name to the general rule: that reads
// the end (so a message given before the next token has its line) and
// gives it back.
bool EndsNameInWindow(const BYTE* after, const BYTE* end) {
  return after < end && *after < 0x80 && *after != '\r' && *after != '\n';
}

}  // namespace

// The common tokens of content, read in place when the whole token and the
// character after it lie in the input's window: a start or end tag's opener
// with its name, and a run of text up to markup. Null, with nothing read,
// for anything else; the general rules below read it.
std::unique_ptr<TXmlToken> TXmlScanner::LexContentInWindow() {
  const BYTE* begin;
  const BYTE* end;
  if (!m_input.PeekWindow(&begin, &end) || begin == end) return nullptr;
  if (*begin == '<') {
    const BYTE* first = begin + 1;
    const int kind = first < end && *first == '/' ? '/' : 0;
    if (kind) ++first;
    if (first == end || *first >= 0x80 || !IsNameStartChar(*first)) return nullptr;
    const BYTE* after = RunEnd(first, end, RunOf(kRunName));
    if (!EndsNameInWindow(after, end)) return nullptr;
    m_input.ReadWindowTo(after);
    return MakeName(TXmlToken::kOpen, kind, Between(first, after));
  }
  const BYTE* after = RunEnd(begin, end, RunOf(kRunText));
  if (after == begin || after == end || (*after != '<' && *after != '&')) return nullptr;
  m_input.ReadWindowTo(after);
  const std::string_view text = Between(begin, after);
  if (text.find("]]>") != std::string_view::npos)
    ReportXmlError("Invalid form for character data:  ']]>' found in character data text.");
  return Make(TXmlToken::kText, 0, text);
}

// The common tokens inside tags, read in place as above: white space, a
// name, "=", a literal, ">" and "/>".
std::unique_ptr<TXmlToken> TXmlScanner::LexMarkupInWindow() {
  const BYTE* begin;
  const BYTE* end;
  if (!m_input.PeekWindow(&begin, &end) || begin == end) return nullptr;
  const BYTE c = *begin;
  if (c >= 0x80) return nullptr;
  if (RunOf(kRunName)[c]) {
    const BYTE* after = RunEnd(begin, end, RunOf(kRunName));
    if (!EndsNameInWindow(after, end)) return nullptr;
    m_input.ReadWindowTo(after);
    return MakeName(TXmlToken::kName, 0, Between(begin, after));
  }
  switch (c) {
    case ' ':
    case '\t': {
      const BYTE* after = RunEnd(begin, end, RunOf(kRunSpace));
      if (after == end || *after == '\r' || *after == '\n') return nullptr;  // the blanks may go on
      m_input.ReadWindowTo(after);
      return Make(TXmlToken::kSpace, 0, Between(begin, after));
    }
    case '"':
    case '\'': {
      const BYTE* after = RunEnd(begin + 1, end, RunUntil(c));
      if (after == end || *after != c) return nullptr;
      m_input.ReadWindowTo(after + 1);
      return Make(TXmlToken::kLiteral, c, Between(begin + 1, after));
    }
    case '=': m_input.ReadWindowTo(begin + 1); return Make(TXmlToken::kChar, '=');
    case '>': m_input.ReadWindowTo(begin + 1); return Make(TXmlToken::kClose, 0);
    case '/':
      if (begin + 1 == end || begin[1] != '>') return nullptr;
      m_input.ReadWindowTo(begin + 2);
      return Make(TXmlToken::kClose, '/');
    default: return nullptr;
  }
}

std::unique_ptr<TXmlToken> TXmlScanner::LexMarkup() {
  if (auto token = LexMarkupInWindow()) return token;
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
  std::string_view text = CollectUntil(quote, false, &found);
  if (!found) ReportXmlError("Missing literal close quote character.");
  return Make(TXmlToken::kLiteral, quote, text);
}

std::unique_ptr<TXmlToken> TXmlScanner::LexContent() {
  if (auto token = LexContentInWindow()) return token;
  if (!ReadValidChar()) return nullptr;
  int c = m_input.GetCurrentChar();
  if (c == '<') return LexOpener();
  if (c == '&') return LexReference(m_input.MatchChar('#') ? '#' : '&');
  m_input.StartCollecting(1);
  for (;;) {
    m_input.ReadRun(RunOf(kRunText));
    if (!m_input.GetChar(nullptr)) break;
    c = m_input.GetCurrentChar();
    if (c == '<' || c == '&' || !IsXmlChar(c)) break;
  }
  const char* collected = m_input.EndCollecting(0);
  std::string_view text(collected, size_t(m_input.GetCollectedLength()));
  if (text.find("]]>") != std::string_view::npos)
    ReportXmlError("Invalid form for character data:  ']]>' found in character data text.");
  return Make(TXmlToken::kText, 0, text);
}

// After "&", "&#" or "%" and a name-start character (which belongs to the
// parameter entity's name): the text up to ";".
std::unique_ptr<TXmlToken> TXmlScanner::LexReference(int introducer) {
  bool found;
  std::string_view text = CollectUntil(';', introducer == '%', &found);
  if (!found) {
    ReportXmlError(introducer == '#'   ? "Missing ';' for character reference."
                   : introducer == '&' ? "Missing ';' for entity reference."
                                       : "Missing ';' for parameter entity reference.");
  }
  return Make(TXmlToken::kReference, introducer, text);
}

std::unique_ptr<TXmlToken> TXmlScanner::LexOpener() {
  if (!m_input.GetChar(nullptr)) {
    ReportXmlError("Missing tag name.");
    return nullptr;
  }
  int c = m_input.GetCurrentChar();
  if (c == '/' || c == '?') {
    if (m_input.GetChar(nullptr) && IsNameStartChar(m_input.GetCurrentChar())) {
      std::string_view name = CollectWhile(IsNameChar);
      if (c == '?' && name != "xml") m_mode = kLexPIBody;
      return MakeName(TXmlToken::kOpen, c, name);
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
        // Kept apart: the collection is not the name's once reading goes on.
        CString name(CollectWhile(IsNameChar));
        SkipSpace();
        if (m_input.MatchChar('[')) {
          m_mode = kLexCData;
          return MakeName(TXmlToken::kOpen, '[', name.str());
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
  for (;;) {
    m_input.ReadRun(RunOf(kRunBody));
    if (!m_input.GetChar(nullptr) || !IsXmlChar(m_input.GetCurrentChar())) break;
    if (const char* at = m_input.CollectedEndsWith(terminator)) {
      m_input.TruncateCollection(at);
      found = true;
      break;
    }
  }
  const char* collected = m_input.EndCollecting(1);
  std::string_view body(collected, size_t(m_input.GetCollectedLength()));
  m_pushBack = Make(TXmlToken::kClose, close);
  m_pushBackMode = m_mode;
  if (!found) {
    ReportXmlError(mode == kLexComment  ? "Missing comment end tag."
                   : mode == kLexPIBody ? "Missing processing instruction end tag."
                                        : "Missing CDATA section end tag.");
  }
  if (mode == kLexComment && body.find("--") != std::string_view::npos)
    ReportXmlError("Invalid form for comment:  '--' found in comment text.");
  return Make(TXmlToken::kText, 0, body);
}

TXmlToken* NextXmlToken(TXmlScanner& scanner) { return scanner.NextXmlToken(); }

TXmlToken* NextNonSpaceToken(TXmlScanner& scanner) {
  TXmlToken* token = scanner.NextXmlToken();
  if (token && token->IsSpace()) token = scanner.NextXmlToken();
  return token;
}

void ReportXmlError(TXmlScanner& scanner, const char* message) { scanner.ReportXmlError(message); }
