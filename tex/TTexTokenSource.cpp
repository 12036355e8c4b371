#include "tex/TTexTokenSource.h"

#include <cstring>

#include "core/HostServices.h"
#include "core/IFmtDocument.h"
#include "core/ParseErrors.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TUrl.h"
#include "tex/TMacroProperty.h"
#include "tex/TexMessages.h"

IMPLEMENT_DYNAMIC(TTexTokenSource, CObject)

namespace {

constexpr bool IsLetter(BYTE c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsDigit(BYTE c) { return c >= '0' && c <= '9'; }
bool IsBlank(BYTE c) { return c == ' ' || c == '\t'; }
// Character sources deliver CR LF and a lone CR as one line feed.
bool IsLineEnd(BYTE c) { return c == '\n'; }
bool IsWhiteSpace(BYTE c) { return IsBlank(c) || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// Control characters that are no text: backspace, vertical tab, SUB (the
// old end-of-file mark), escape and delete. Each reads as a blank, so that
// the words beside it stay apart.
bool IsControlBlank(BYTE c) { return c == 0x08 || c == 0x0B || c == 0x1A || c == 0x1B || c == 0x7F; }

const char* Intern(const char* text) { return InternSymbol(text); }

// The ASCII bytes that continue a run or a name, as tables the input stack
// reads a block of characters through (TInputStack::ReadRun).
struct TRunTables {
  bool letters[128] = {};
  bool lettersAndDigits[128] = {};
  bool number[128] = {};
  bool name[128] = {};
  bool comment[128] = {};  // all but the line ends
};

constexpr TRunTables MakeRunTables() {
  TRunTables t;
  for (int c = 0; c < 128; ++c) {
    const bool letter = IsLetter(BYTE(c)), digit = IsDigit(BYTE(c));
    t.letters[c] = letter;
    t.lettersAndDigits[c] = letter || digit;
    t.number[c] = digit || c == '.';
    t.name[c] = letter || c == '@';
    t.comment[c] = c != '\n' && c != '\r';
  }
  return t;
}

constexpr TRunTables kRuns = MakeRunTables();

bool Continues(const bool* run, BYTE c) { return c < 0x80 && run[c]; }

}  // namespace

TTexTokenSource::TTexTokenSource(const char* name, FILE* file) {
  Initialize();
  PushFile(file);
  SetSourceName(name);
  m_baseInputDepth = m_input->GetDepth();
}

TTexTokenSource::TTexTokenSource(const char* name, const char* text) {
  Initialize();
  m_documentFile = FALSE;
  PushText(text);
  SetSourceName(name);
  m_baseInputDepth = m_input->GetDepth();
}

TTexTokenSource::~TTexTokenSource() {
  // The stream goes first: its pending iterators may borrow macro bodies,
  // never the input.
  m_stream.reset();
  // A load that ends partway (an \input document that has not arrived)
  // leaves expansions open, and each took its macro's recursion count. They
  // end here, innermost first, as their end markers would have ended them:
  // a macro that outlives the load (a built-in one lives for the process)
  // is not left counted as active in every later load.
  while (!m_activeBodies.empty()) {
    TMacroBody* body = m_activeBodies.back().get();
    TMacroProperty* marker = body->GetMarkerProperty();
    if (marker && marker->GetOwnerBody() == body)
      EndExpansion(marker);
    else
      DeactivateBodyAt(m_activeBodies.size() - 1);
  }
  m_frames.clear();
  m_input.reset();
  m_document = nullptr;
}

void TTexTokenSource::Initialize() {
  // The tokenizer compares against the reserved names ("par", "--", ...),
  // which start-up interns (InitFormatter) before any source is made.
  ASSERT(g_sym_par);
  m_input = std::make_unique<TInputStack>();
  m_stream = std::make_unique<TTexTokenStream>();
  m_load = std::make_shared<TTexLoadState>();
  m_inputOnceName = Intern("inputonce");
  m_stringName = Intern("string");
  m_spaceName = Intern("space");
}

void TTexTokenSource::PushCharSource(std::unique_ptr<TCharSource> source) {
  source->SetSourceUrl(GetSourceUrl());
  m_input->PushSource(std::move(source));
  m_input->SetSourceLevel(UINT_PTR(GetInputLevel()));
}

// TeX files are 8-bit text; one that begins with a byte-order mark is in
// the encoding the mark names, and is read decoded to the same code page.
void TTexTokenSource::PushFile(FILE* file) {
  auto bytes = std::make_unique<TFileCharSource>(file, "");
  if (!TCodePageCharSource::StartsWithByteOrderMark(*bytes)) {
    PushCharSource(std::move(bytes));
    return;
  }
  PushCharSource(std::make_unique<TCodePageCharSource>(std::move(bytes), [this] {
    if (m_load->FirstUnmappedCharacterReport()) ReportErrorId(kMsgCharacterOutsideCodePage);
  }));
}

void TTexTokenSource::PushText(const char* text) { PushCharSource(std::make_unique<TStringCharSource>(text, "")); }

const char* TTexTokenSource::GetSourceUrl() const {
  if (const TCharSource* top = m_input ? m_input->GetTopSource() : nullptr; top && !top->GetSourceUrl().IsEmpty())
    return top->GetSourceUrl();
  if (!m_sourcedBodies.empty()) return m_sourcedBodies.back()->GetSourceUrl();
  return ReadingSourceUrl();
}

void TTexTokenSource::ActivateBody(TMacroBody* body, bool environmentEnd) {
  m_activeBodies.emplace_back(body);
  m_environmentEnds.push_back(environmentEnd);
  if (body && !body->GetSourceUrl().IsEmpty()) {
    m_sourcedBodies.push_back(body);
    // A command being read takes in what the body supplies (a link's
    // target), and with it the rights of where the body was defined.
    NoteMaterialFrom(body->GetSourceUrl());
  }
}

void TTexTokenSource::DeactivateBodyAt(size_t index) {
  const TMacroBody* body = m_activeBodies[index].get();
  if (body && !body->GetSourceUrl().IsEmpty())
    for (size_t i = m_sourcedBodies.size(); i-- > 0;)
      if (m_sourcedBodies[i] == body) {
        m_sourcedBodies.erase(m_sourcedBodies.begin() + std::ptrdiff_t(i));
        break;
      }
  m_activeBodies.erase(m_activeBodies.begin() + std::ptrdiff_t(index));
  m_environmentEnds.erase(m_environmentEnds.begin() + std::ptrdiff_t(index));
}

void TTexTokenSource::SetSourceName(const char* name) { m_input->SetSourceName(name); }

void TTexTokenSource::SetDocumentInputFlag() { m_input->SetUserFlag(1); }

void TTexTokenSource::OnFileArrived(const char* localFile, void* context) {
  TUrlRequest::OnFileArrived(localFile, context);
  if (!localFile || !*localFile) return;
  FILE* file = fopen(localFile, "r");
  if (!file) return;
  PushFile(file);
  SetSourceName(GetRequestedUrl());
  if (!IsLocalFileUrl(GetRequestedUrl())) {
    m_input->GetTopSource()->SetSourceUrl(GetRequestedUrl());
    NoteMaterialFrom(GetRequestedUrl());
  }
}

TProperty* TTexTokenSource::GetSymbolProperty(const char* name, const char* key) {
  return m_document ? m_document->GetSymbolProperty(name, key) : ::GetSymbolProperty(name, key);
}

void TTexTokenSource::SetSymbolProperty(const char* name, const char* key, TProperty* value) {
  if (m_document)
    m_document->SetSymbolProperty(name, key, value);
  else
    ::SetSymbolProperty(name, key, value);
}

void TTexTokenSource::ReportErrorId(UINT messageId) {
  ReportTeXParseErrorId(messageId, m_input->GetLine(), m_input->GetSourceName());
}

void TTexTokenSource::ReportError(const char* text, UINT messageId) {
  ReportTeXParseError(text, m_input->GetLine(), m_input->GetSourceName(), messageId);
}

// A word delivered by expansion counts one token per letter: arguments
// that are handed on twice at every level build words of millions of
// letters from a few tokens, and the tree keeps each letter.
long long TTexTokenSource::ExpansionCharge(const TTexToken* token) {
  const char* text = token->GetSequenceText();
  return text && text[0] ? (long long)std::strlen(text) : 1;
}

void TTexTokenSource::ChargeExpansion(long long count) {
  if (m_load->Charge(count)) ReportErrorId(kMsgExpansionBudgetSpent);
}

bool TTexTokenSource::ChargeCopies(long long nodes) {
  if (m_load->IsExhausted()) return false;
  ChargeExpansion(nodes);
  return !m_load->IsExhausted();
}

int TTexTokenSource::GetInputLevel() const { return m_input->GetDepth() + m_stream->GetIteratorCount(); }

int TTexTokenSource::GetInputNesting() const { return m_input->GetDepth() - m_baseInputDepth; }

void TTexTokenSource::PushBackToken(TTexTokenPtr token) { m_stream->PushBack(std::move(token)); }

void TTexTokenSource::PushBackRest(const char* text) {
  if (!text || !text[0] || !text[1]) return;
  if (!text[2])
    PushBackToken(std::make_unique<TTexCharacterToken>(text[1]));
  else
    PushBackToken(std::make_unique<TTexSequenceToken>(Intern(text + 1)));
}

void TTexTokenSource::PushTokenList(const TTexTokenList* list) {
  if (TTexTokenIterator* iterator = m_stream->PushTokenList(list)) iterator->SetLevelTag(GetInputLevel());
}

void TTexTokenSource::PushIterator(std::unique_ptr<TTexTokenIterator> iterator) {
  if (TTexTokenIterator* pushed = m_stream->PushIterator(std::move(iterator))) pushed->SetLevelTag(GetInputLevel());
}

TDefinitionNameScope::TDefinitionNameScope(TTexTokenSource& source, const char* name) : m_source(source) {
  source.PushDefinitionName(name);
}

TDefinitionNameScope::~TDefinitionNameScope() { m_source.PopDefinitionName(); }

const char* TTexTokenSource::PopDefinitionName() {
  if (m_definitionNames.empty()) return nullptr;
  const char* name = m_definitionNames.back();
  m_definitionNames.pop_back();
  return name;
}

BOOL TTexTokenSource::EnterNesting() {
  if (m_parseNesting >= kMaxParseNesting) {
    if (!m_nestingReported) ReportErrorId(kMsgNestedTooDeep);
    m_nestingReported = true;
    return FALSE;
  }
  ++m_parseNesting;
  return TRUE;
}

void TTexTokenSource::LeaveNesting() {
  if (m_parseNesting > 0) --m_parseNesting;
}

const char* TTexTokenSource::CurrentDefinitionName() {
  if (m_definitionNames.empty()) {
    ReportErrorId(kMsgMacroTokenOutsideDefinition);
    return nullptr;
  }
  return m_definitionNames.back();
}

// An iterator pushed before an \input file waits until the file is read.
// The input stack drops an exhausted file only when a read from it fails
// and then reads on in the file below; so before the tokenizer reads for a
// waiting iterator, one character is looked at: when that read dropped the
// file, the character is given back and the iterator's turn comes first.
bool TTexTokenSource::PendingIteratorWaits() const {
  const TTexTokenIterator* first = m_stream->GetFirstIterator();
  return first && !m_stream->HasPushedBack() && first->GetLevelTag() != 0 &&
         GetInputLevel() <= first->GetLevelTag();
}

bool TTexTokenSource::IncludedSourceEnded() {
  const int depth = m_input->GetDepth();
  BYTE c;
  if (m_input->GetChar(&c)) m_input->UngetChar();
  return m_input->GetDepth() != depth;
}

void TTexTokenSource::NextStreamToken() {
  m_stream->DiscardCurrent();  // at the end of input no token is current
  if (m_waitingForInput) return;
  for (;;) {
    if (!m_stream->HasPushedBack()) {
      TTexTokenIterator* first = m_stream->GetFirstIterator();
      if (!first) {
        ReadCharToken();
        return;
      }
      // A tag above the level means sources it was pushed over have ended
      // (the input is exhausted): it is read, so no pending token is lost.
      if (first->GetLevelTag() != 0 && GetInputLevel() > first->GetLevelTag()) {
        if (IncludedSourceEnded()) continue;
        ReadCharToken();
        // The file ended in blanks or a comment: the iterator's turn.
        if (!m_stream->GetCurrent() && PendingIteratorWaits()) continue;
        return;
      }
    }
    TTexToken* token = m_stream->Next();
    if (!token) continue;  // the pending sequences ran out: the tokenizer's turn
    if (m_stream->IsCurrentFromSequence()) ChargeExpansion(ExpansionCharge(token));
    if (token->IsCharacter(' ')) {
      if (m_scanState == kScanSkipBlanks) {
        m_stream->DiscardCurrent();
        continue;
      }
      SetScanState(kScanSkipBlanks);
    } else if (token->IsControlSequence(g_sym_par) || token->IsControlSequence(g_sym_endgraf)) {
      SetScanState(kScanNewLine);
    } else if (token->IsControlSequence(nullptr) && !m_stream->IsCurrentFromSequence()) {
      // A control word given back (a look past a glue's or a number's end)
      // leaves the scan state as its first reading left it: after one the
      // tokenizer read, the blanks that follow are skipped still.
    } else {
      SetScanState(kScanMidLine);
    }
    // A parameter read outside every definition was reported when it was
    // made; it is bound once a definition reads it, and not reported again
    // each time it passes here.
    if (TTexMacroArgToken* parameter = token->GetMacroArgToken();
        parameter && !parameter->GetBinding() && !m_definitionNames.empty())
      parameter->SetBinding(m_definitionNames.back());
    if (TMacroProperty* marker = token->GetEndedMacro()) {
      m_stream->DiscardCurrent();
      EndExpansion(marker);
      continue;
    }
    if (ReadDefinitionParameter()) continue;
    return;
  }
}

// The tokens of \input documents count as expansion, as \input expands to
// them in TeX.
void TTexTokenSource::StoreToken(TTexTokenPtr token) {
  m_stream->SetCurrent(std::move(token));
  if (m_input->GetDepth() > m_baseInputDepth) ChargeExpansion(1);
}

// A token never runs from one input level into the one below: the end of
// an \input file ends a run or a name, as the end of a line would. The
// input stack drops an exhausted source inside a read, so a read that
// changed the depth delivered the first character of the level below; it
// is given back.
bool TTexTokenSource::GetCharOfLevel(BYTE* c, int depth) {
  if (!m_input->GetChar(c)) return false;
  if (m_input->GetDepth() == depth) return true;
  m_input->UngetChar();
  return false;
}

bool TTexTokenSource::MatchCharOfLevel(BYTE expected) {
  BYTE c;
  if (!GetCharOfLevel(&c, m_input->GetDepth())) return false;
  if (c == expected) return true;
  m_input->UngetChar();
  return false;
}

// "%" starts a comment that runs to the end of the line; the line end goes
// with it. The end of the input level ends it too (answer false).
bool TTexTokenSource::SkipComment(int depth) {
  BYTE c;
  for (;;) {
    // The rest of the line, where the level's own source has it at hand.
    if (m_input->GetDepth() == depth) m_input->ReadRun(kRuns.comment);
    if (!GetCharOfLevel(&c, depth)) return false;
    if (IsLineEnd(c)) return true;
  }
}

void TTexTokenSource::ReadCharToken() {
  m_stream->DiscardCurrent();
  if (m_rawMode != TTexRawLineMode::kNone) {
    const char* marker = m_rawMode == TTexRawLineMode::kVerbatim ? g_symEndVerbatim
                         : m_rawMode == TTexRawLineMode::kMathML ? g_symEndMathML
                                                                 : g_symEndMaplettyout;
    // A MathML block ends at \end{MathML} and also at \endMathML, the form
    // its \begin{MathML} spelling ends with.
    const char* command = m_rawMode == TTexRawLineMode::kMathML ? InternSymbol("endMathML") : nullptr;
    if (TTexTokenPtr token = ReadRawLine(marker, command)) StoreToken(std::move(token));
    return;
  }
  // Blanks, line ends and a comment at the end of an \input file end with
  // it, as at the end of a line: reading goes on in the level below unless
  // a pending sequence waits for that level, whose turn it then is.
  while (!ReadCharTokenOfLevel()) {
    if (PendingIteratorWaits()) return;
  }
}

// False when the input level ended during blank handling (no token made).
bool TTexTokenSource::ReadCharTokenOfLevel() {
  const int depth = m_input->GetDepth();
  BYTE c;
  // Blank handling: blanks, line ends and comments, by the scan state.
  for (;;) {
    if (!GetCharOfLevel(&c, depth)) return m_input->GetDepth() == depth;
    if (c == 0) continue;  // a NUL byte is no character of TeX text
    if (c == '\f') {
      // A form feed ends the paragraph, as a blank line does.
      SetScanState(kScanSkipBlanks);
      StoreToken(std::make_unique<TTexControlSequenceToken>(g_sym_par));
      return true;
    }
    if (IsControlBlank(c)) {
      if (m_load->FirstControlCharacterReport()) ReportErrorId(kMsgControlCharacterAsBlank);
      c = ' ';
    }
    if (c == '%') {
      if (!SkipComment(depth)) return m_input->GetDepth() == depth;
      continue;
    }
    if (IsBlank(c)) {
      if (m_scanState == kScanNewLine || m_scanState == kScanSkipBlanks) continue;
      SetScanState(kScanSkipBlanks);
      StoreToken(std::make_unique<TTexCharacterToken>(' '));
      return true;
    }
    if (IsLineEnd(c)) {
      if (m_obeyLines) {
        SetScanState(kScanNewLine);
        StoreToken(std::make_unique<TTexCharacterToken>('\n'));
        return true;
      }
      const TTexScanState state = m_scanState;
      SetScanState(kScanNewLine);
      if (state == kScanSkipBlanks) continue;
      if (state == kScanNewLine)
        StoreToken(std::make_unique<TTexControlSequenceToken>(g_sym_par));
      else
        StoreToken(std::make_unique<TTexCharacterToken>(' '));
      return true;
    }
    break;
  }
  SetScanState(kScanMidLine);
  TTexTokenPtr token;
  if (IsLetter(c))
    token = ReadRun(false);
  else if (IsDigit(c) || c == '.')
    token = ReadRun(true);
  else if (c == '\\')
    token = ReadControlSequence();
  else if (c == '#')
    token = ReadParameter();
  else
    token = ReadLigature(c);
  StoreToken(std::move(token));
  return true;
}

// A letter run takes the letters that follow and, outside mathematics, the
// digits too ("x2y" is one word of text, but x, 2, y in a formula); a
// number run takes digits and points ("3.14").
TTexTokenPtr TTexTokenSource::ReadRun(bool digitsOnly) {
  const int depth = m_input->GetDepth();
  const bool* run = digitsOnly ? kRuns.number : m_math ? kRuns.letters : kRuns.lettersAndDigits;
  m_input->StartCollecting(1);
  BYTE c;
  // What the topmost source has at hand is taken in one step; the character
  // after it is read as before, and continues the run or ends it.
  do m_input->ReadRun(run);
  while (GetCharOfLevel(&c, depth) && Continues(run, c));
  const char* text = m_input->EndCollecting(0);
  if (m_input->GetCollectedLength() == 1) return std::make_unique<TTexCharacterToken>(text[0]);
  return std::make_unique<TTexSequenceToken>(Intern(text));
}

TTexTokenPtr TTexTokenSource::ReadParameter() {
  BYTE c;
  if (GetCharOfLevel(&c, m_input->GetDepth())) {
    if (IsDigit(c)) return std::make_unique<TTexMacroArgToken>(c - '0', CurrentDefinitionName());
    if (c != '#') m_input->UngetChar();  // "##" is one "#"
  }
  return std::make_unique<TTexCharacterToken>('#');
}

// Characters that combine with the next: "$$", the dashes, the quotes and
// the Spanish marks. Outside these any character is a character token.
TTexTokenPtr TTexTokenSource::ReadLigature(BYTE c) {
  switch (c) {
    case '$':
      if (MatchCharOfLevel('$')) return std::make_unique<TTexSequenceToken>(g_symTwoDollars);
      break;
    case '-':
      if (!MatchCharOfLevel('-')) break;
      if (m_math) {
        m_input->UngetChar();  // in a formula "--" is two minus signs
        break;
      }
      return std::make_unique<TTexControlSequenceToken>(MatchCharOfLevel('-') ? g_symThreeHyphens : g_symTwoHyphens);
    case '`':
      if (MatchCharOfLevel('`')) return std::make_unique<TTexControlSequenceToken>(g_symTwoBackticks);
      break;
    case '\'':
      if (!m_math && MatchCharOfLevel('\'')) return std::make_unique<TTexControlSequenceToken>(g_symTwoApostrophes);
      break;
    case '!':
      if (MatchCharOfLevel('`')) return std::make_unique<TTexControlSequenceToken>(g_symINVERTED_EP);
      break;
    case '?':
      if (MatchCharOfLevel('`')) return std::make_unique<TTexControlSequenceToken>(g_symINVERTED_QM);
      break;
    default:
      break;
  }
  return std::make_unique<TTexCharacterToken>(char(c));
}

TTexTokenPtr TTexTokenSource::ReadControlSequence() {
  BYTE c;
  if (!GetCharOfLevel(&c, m_input->GetDepth())) c = ' ';  // the input (or its level) ended
  SetScanState(kScanSkipBlanks);
  if (IsLetter(c)) return ReadControlWord();
  // Control symbols that stand for accents and other named commands; in
  // tabbing \' \= \` are tabbing commands and stay control symbols.
  switch (c) {
    case '"':
      return std::make_unique<TTexControlSequenceToken>(g_symDoubleQuote);
    case '\'':
      if (m_tabbing) return std::make_unique<TTexControlCharacterToken>('\'');
      return std::make_unique<TTexControlSequenceToken>(g_symACUTE);
    case '.':
      return std::make_unique<TTexControlSequenceToken>(Intern("dot"));
    case '=':
      if (m_tabbing) return std::make_unique<TTexControlCharacterToken>('=');
      return std::make_unique<TTexControlSequenceToken>(g_symOVERBARACCENT);
    case '\\':
      return std::make_unique<TTexControlSequenceToken>(g_sym_newline);
    case '^':
      return std::make_unique<TTexControlSequenceToken>(Intern("hat"));
    case '`':
      if (m_tabbing) return std::make_unique<TTexControlCharacterToken>('`');
      return std::make_unique<TTexControlSequenceToken>(g_symGRAVE);
    case '~':
      return std::make_unique<TTexControlSequenceToken>(Intern("tilde"));
    default:
      break;
  }
  // TeX skips blanks after a control space as after a control word.
  if (!IsWhiteSpace(c)) SetScanState(kScanMidLine);
  return std::make_unique<TTexControlCharacterToken>(char(c));
}

// A control word: letters and "@" (digits end a name); a "*" right after
// the name belongs to it, so \section* is one name.
TTexTokenPtr TTexTokenSource::ReadControlWord() {
  const int depth = m_input->GetDepth();
  m_input->StartCollecting(1);
  BYTE c;
  bool star = false;
  for (;;) {
    m_input->ReadRun(kRuns.name);
    if (!GetCharOfLevel(&c, depth)) break;
    if (Continues(kRuns.name, c)) continue;
    star = c == '*';
    break;
  }
  const char* name = Intern(m_input->EndCollecting(star ? 1 : 0));
  if (m_tabbing && strcmp(name, "a") == 0) {
    // In tabbing \a' and \a` are the accents that \' and \` cannot be.
    if (MatchCharOfLevel('\'')) return std::make_unique<TTexControlSequenceToken>(g_symACUTE);
    if (MatchCharOfLevel('`')) return std::make_unique<TTexControlSequenceToken>(g_symGRAVE);
    return std::make_unique<TTexControlSequenceToken>(name);
  }
  if (name == g_sym_verb && !m_readingName) return ReadVerb();
  return std::make_unique<TTexControlSequenceToken>(name);
}

// \verb|text|: the text up to the delimiter (or the line end, which stays in
// the input) reaches the reader as a braced group, "{", the text, "}".
TTexTokenPtr TTexTokenSource::ReadVerb() {
  const int depth = m_input->GetDepth();
  BYTE delimiter;
  if (!GetCharOfLevel(&delimiter, depth)) return std::make_unique<TTexControlSequenceToken>(g_sym_verb);
  std::string text;
  BYTE c;
  while (GetCharOfLevel(&c, depth)) {
    if (IsLineEnd(c)) {
      m_input->UngetChar();
      break;
    }
    if (c == delimiter) break;
    if (c != 0) text += char(c);
  }
  PushBackToken(std::make_unique<TTexCharacterToken>('}'));
  if (!text.empty()) PushBackToken(std::make_unique<TTexSequenceToken>(Intern(text.c_str())));
  PushBackToken(std::make_unique<TTexCharacterToken>('{'));
  SetScanState(kScanMidLine);
  return std::make_unique<TTexControlSequenceToken>(g_sym_verb);
}

void TTexTokenSource::BeginRawMode(TTexRawLineMode mode) {
  m_rawMode = mode;
  SkipBlanksToLineEnd();
}

void TTexTokenSource::SkipBlanksToLineEnd() {
  BYTE c;
  while (m_input->GetChar(&c)) {
    if (IsLineEnd(c)) return;
    if (!IsBlank(c)) {
      m_input->UngetChar();
      return;
    }
  }
}

namespace {

bool EndsWith(const std::string& line, const char* end, size_t length) {
  return length && line.size() >= length && line.compare(line.size() - length, length, end) == 0;
}

}  // namespace

// Each source line becomes a text token and a line-feed token; the end line
// becomes a token of its own wherever it stands in its line, and so does
// the end command (a control word: no letter follows it). Comments, blanks
// and other backslashes mean nothing here.
TTexTokenPtr TTexTokenSource::ReadRawLine(const char* endMarker, const char* endCommand) {
  const size_t markerLength = endMarker ? strlen(endMarker) : 0;
  const char markerLast = markerLength ? endMarker[markerLength - 1] : 0;
  const size_t commandLength = endCommand ? strlen(endCommand) : 0;
  const char commandLast = commandLength ? endCommand[commandLength - 1] : 0;
  std::string& line = m_rawLine;
  line.clear();
  TTexTokenPtr end;
  bool any = false;
  BYTE c;
  while (m_input->GetChar(&c)) {
    any = true;
    if (c == 0) continue;  // a NUL would cut the interned text
    line += char(c);
    if (IsLineEnd(c)) break;
    if (char(c) == markerLast && EndsWith(line, endMarker, markerLength)) {
      line.resize(line.size() - markerLength);
      end = std::make_unique<TTexSequenceToken>(Intern(endMarker));
      break;
    }
    // "\" and the command's name; the name ends at the first non-letter.
    if (char(c) == commandLast && line.size() > commandLength && line[line.size() - commandLength - 1] == '\\' &&
        EndsWith(line, endCommand, commandLength)) {
      BYTE next = 0;
      const bool more = m_input->GetChar(&next);
      if (more) m_input->UngetChar();
      if (more && IsLetter(next)) continue;
      line.resize(line.size() - commandLength - 1);
      end = std::make_unique<TTexControlSequenceToken>(endCommand);
      // The blank after the block's end command is kept, as after its
      // \end{...} form.
      SetScanState(kScanMidLine);
      break;
    }
  }
  if (!any) return nullptr;  // the end of input makes no line
  if (end && line.empty()) return end;
  if (end) PushBackToken(std::move(end));
  if (!line.empty() && IsLineEnd(BYTE(line.back()))) {
    PushBackToken(std::make_unique<TTexCharacterToken>('\n'));
    line.pop_back();
  }
  if (line.empty()) line.assign(1, ' ');  // an empty line still stands as text
  return std::make_unique<TTexSequenceToken>(Intern(line.c_str()));
}
