// The conditional stage of the TeX reader: \if... \else \or \fi, \newif
// conditions and switches, and \begin{x} / \end{x} as one control sequence.
// Conditionals are resolved before anything is expanded, so only the tokens
// of the selected branch go on; the operands of the TeX tests (\ifnum,
// \ifx, ...) are not evaluated and stay at the start of the first branch.
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"
#include "tex/TexNumbers.h"

namespace {

bool StartsWithIf(const char* name) { return name[0] == 'i' && name[1] == 'f'; }

bool EndsWith(const std::string& text, const char* suffix) {
  const size_t length = std::strlen(suffix);
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// A flag of a name in the reader's scope: the document's table first, then
// the global one. KEY is interned.
TBooleanProperty* ScopedFlag(TTexTokenSource& source, const char* name, const char* key) {
  TProperty* property = source.GetSymbolProperty(name, key);
  return property && property->IsKindOf(RUNTIME_CLASS(TBooleanProperty)) ? static_cast<TBooleanProperty*>(property)
                                                                          : nullptr;
}

// The TeX tests whose operands are left unread: the first branch is taken.
constexpr const char* kUnevaluatedTests[] = {"ifcat",  "ifdim", "ifeof",  "ifhbox", "ifhmode", "ifinner",
                                             "ifnum",  "ifodd", "ifvbox", "ifvmode", "ifvoid",  "ifx"};

constexpr int kNotConditional = INT_MIN;

}  // namespace

// The branch a conditional selects; kNotConditional for a name that only
// begins with "if".
int TTexTokenSource::ConditionalSelection(const char* name) {
  if (!std::strcmp(name, "iftrue") || !std::strcmp(name, "ifquorvex")) return 0;
  if (!std::strcmp(name, "iffalse")) return -1;
  if (!std::strcmp(name, "ifmmode")) return IsMath() ? 0 : -1;
  if (!std::strcmp(name, "ifcase")) return ParseTeXNumber(ReadDigitsText(FALSE));
  for (const char* test : kUnevaluatedTests)
    if (!std::strcmp(name, test)) return 0;
  if (const TBooleanProperty* value = ScopedFlag(*this, name, g_sym_ifval)) return value->m_flag ? 0 : -1;
  return kNotConditional;
}

TTexTokenPtr TTexTokenSource::GetUnexpandedToken() {
  m_tokenEndsEnvironment = false;
  // Only conditionals this call reads itself hand their tokens to the
  // enclosing conditional's list; reads nested in them (\ifcase's number)
  // have none.
  std::vector<TTexTokenPtr>* const sink = std::exchange(m_branchSink, nullptr);
  for (;;) {
    NextStreamToken();
    const TTexToken* token = m_stream->GetCurrent();
    if (!token) return nullptr;
    // A control sequence that stands unexpanded is no conditional, switch
    // or environment command.
    const char* name =
        token->IsControlSequence(nullptr) && !token->IsUnexpanded() ? token->GetControlSequenceName() : nullptr;
    if (name && name == g_sym_newif) {
      SetScanState(kScanSkipBlanks);
      NextStreamToken();
      const TTexToken* condition = m_stream->GetCurrent();
      if (!condition) return nullptr;
      const char* conditionName =
          condition->IsControlCharacter() ? nullptr : condition->GetControlSequenceName();
      if (!conditionName || !StartsWithIf(conditionName)) return m_stream->TakeCurrent();
      DefineNewIf(conditionName);
      continue;
    }
    if (name) {
      if (const TBooleanProperty* value = ScopedFlag(*this, name, g_sym_newif)) {
        SetConditionSwitch(name, value->m_flag);
        continue;
      }
    }
    if (name && StartsWithIf(name)) {
      // The token is let go before the selection is read: \ifcase reads on.
      m_stream->DiscardCurrent();
      const int selection = ConditionalSelection(name);
      if (selection == kNotConditional) return std::make_unique<TTexControlSequenceToken>(name);
      if (m_conditionalDepth >= kMaxConditionalNesting) {
        // Its \fi then closes an outer conditional, and the \fi left over
        // at the end reaches the parser as an ordinary control sequence.
        ReportErrorId(kMsgConditionalsTooDeep);
        continue;
      }
      ProcessConditional(selection, sink);
      continue;
    }
    TTexTokenPtr delivered = m_stream->TakeCurrent();
    if (!name || (name != g_sym_begin && name != g_sym_end)) return delivered;
    // \begin{x} and \end{x} reach the parsers as "beginx" and "endx".
    const bool begin = name[0] == 'b';
    const std::string environment = std::string(name) + ReadRawText();
    // The blank after "\end{x}" follows a "}" and is kept, as TeX keeps
    // it; the one after "\begin{x}" is skipped.
    if (begin) {
      SetScanState(kScanSkipBlanks);
    } else {
      SetScanState(kScanMidLine);
      m_tokenEndsEnvironment = true;
    }
    return std::make_unique<TTexControlSequenceToken>(InternSymbol(environment.c_str()));
  }
}

void TTexTokenSource::ProcessConditional(int selection, std::vector<TTexTokenPtr>* sink) {
  ++m_conditionalDepth;
  const char* verbatimEnd = InternSymbol("\\end{verbatim}");
  const char* mathMLEnd = InternSymbol("\\end{MathML}");
  const char* mapleEnd = InternSymbol("\\end{maplettyout}");
  // The selected branch's tokens go to the list of the conditional that
  // reads this one, when there is one, else to a list of this one's own,
  // handed back to the stream at the end. What conditionals nested in this
  // one keep goes straight to the same list, or is dropped with its branch:
  // handed back to the stream, it would be read again at every level of
  // the nesting, and moved from list to list, it would be moved as often.
  std::vector<TTexTokenPtr> own;
  std::vector<TTexTokenPtr>& kept = sink ? *sink : own;
  std::vector<TTexTokenPtr> dropped;
  const size_t keptBefore = kept.size();
  int branch = 0;
  for (;;) {
    dropped.clear();
    m_branchSink = branch == selection ? &kept : &dropped;
    TTexTokenPtr token = GetUnexpandedToken();
    m_branchSink = nullptr;
    if (!token) break;
    // Raw-line environments inside a branch still switch the reader's
    // line mode, so their lines are read as text, also in a dropped branch.
    const char* name = token->IsControlCharacter() ? nullptr : token->GetControlSequenceName();
    if (name && !std::strcmp(name, "beginverbatim"))
      BeginVerbatimMode();
    else if (name && !std::strcmp(name, "beginMathML"))
      BeginRawMathML();
    else if (name && !std::strcmp(name, "beginmaplettyout"))
      BeginRawMapleOutput();
    else if (token->IsSequence(verbatimEnd) || token->IsSequence(mathMLEnd) || token->IsSequence(mapleEnd) ||
             (name && !std::strcmp(name, "endMathML")))
      EndRawMode();
    if (name && name == g_sym_fi) break;
    if (name && name == g_sym_or) {
      ++branch;
      continue;
    }
    if (name && name == g_sym_else) {
      // \else is taken when no earlier branch was selected, also by \ifcase
      // with a number beyond its \or branches.
      if (selection < 0 || selection > branch) selection = -1;
      branch = -1;
      continue;
    }
    if (branch == selection) {
      ++s_branchTokensHandedOn;
      kept.push_back(std::move(token));
    }
  }
  --m_conditionalDepth;
  if (sink && kept.size() > keptBefore) {
    // The scan state the enclosing conditional's reading of the last kept
    // token would leave, as when the tokens went back to the stream: after
    // a character, a blank that follows the \fi is read.
    const TTexToken& last = *kept.back();
    if (last.IsCharacter(' '))
      SetScanState(kScanSkipBlanks);
    else if (last.IsControlSequence(g_sym_par) || last.IsControlSequence(g_sym_endgraf))
      SetScanState(kScanNewLine);
    else if (!last.IsControlSequence(nullptr))
      SetScanState(kScanMidLine);
  }
  s_branchTokensHandedOn += static_cast<long long>(own.size());
  while (!own.empty()) {
    PushBackToken(std::move(own.back()));
    own.pop_back();
  }
}

// A document's \newif and its switches live in the document's table (the
// global one without a document), so one document's conditions never
// change how another reads. A switch stores a new value rather than
// changing the one it finds, which may be the global table's.
void TTexTokenSource::DefineNewIf(const char* name) {
  const std::string stem = name + 2;
  SetSymbolProperty(name, InternSymbol("ifval"), new TBooleanProperty(FALSE));
  SetSymbolProperty((stem + "false").c_str(), InternSymbol("newif"), new TBooleanProperty(FALSE));
  SetSymbolProperty((stem + "true").c_str(), InternSymbol("newif"), new TBooleanProperty(TRUE));
}

void TTexTokenSource::SetConditionSwitch(const char* name, BOOL value) {
  const std::string text = name;
  const char* suffix = value ? "true" : "false";
  if (!EndsWith(text, suffix)) return;
  const std::string condition = "if" + text.substr(0, text.size() - std::strlen(suffix));
  SetSymbolProperty(condition.c_str(), g_sym_ifval, new TBooleanProperty(value));
}

std::unique_ptr<TTexTokenIterator> TTexTokenSource::ReadArgumentTokens(TokenTest leaves, bool* left) {
  const TTexScanState savedState = GetScanState();
  SetScanStateDirectly(kScanSkipBlanks);
  NextStreamToken();
  SetScanStateDirectly(kScanKeepBlanks);
  std::unique_ptr<TTexTokenIterator> argument;
  const TTexToken* token = m_stream->GetCurrent();
  if (!token) {
  } else if (leaves && leaves(this, token)) {
    PushBackToken(m_stream->TakeCurrent());
    if (left) *left = true;
  } else if (token->IsCharacter('{') && ReadGroupFromSequence(argument)) {
  } else if (token->IsCharacter('{')) {
    m_stream->StartRecording(false);
    for (int depth = 1; depth > 0;) {
      NextStreamToken();
      SetScanStateDirectly(kScanKeepBlanks);
      const TTexToken* next = m_stream->GetCurrent();
      if (!next) {
        // The argument is closed as if "}" had been read.
        ReportErrorId(kMsgUnexpectedEndLookingForBrace);
        PushBackToken(std::make_unique<TTexCharacterToken>('}'));
        continue;
      }
      if (next->IsCharacter('{')) ++depth;
      if (next->IsCharacter('}')) --depth;
    }
    argument = m_stream->StopRecording(false);
    m_stream->DiscardCurrent();
  } else if (token->GetSequenceText() && !const_cast<TTexToken*>(token)->GetMacroArgToken()) {
    // «\foo abc» with one parameter takes "a" and leaves "bc".
    const char* run = token->GetSequenceText();
    argument = std::make_unique<TTexSingleTokenIterator>(std::make_unique<TTexCharacterToken>(run[0]));
    m_stream->DiscardCurrent();
    PushBackRest(run);
  } else {
    argument = std::make_unique<TTexSingleTokenIterator>(m_stream->TakeCurrent());
  }
  SetScanStateDirectly(savedState);
  return argument;
}

// A group inside a recorded argument (an argument handed into another
// macro's argument) is taken as a slice of that argument, without reading
// or copying its tokens, when the reader would read the whole group from
// that argument: the argument is the sequence read first, and nothing it
// was pushed over has to be read before it. Nothing the tokens would do
// while recorded is lost: the scan state is kept for blanks throughout and
// restored after, no parameter is substituted and no end marker is read.
// The tokens are charged to the expansion budget when they are delivered,
// not when they are passed on (the work is the same however deep).
bool TTexTokenSource::ReadGroupFromSequence(std::unique_ptr<TTexTokenIterator>& argument) {
  const TTexTokenIterator* first = m_stream->GetFirstIterator();
  if (m_waitingForInput || !first || (first->GetLevelTag() != 0 && GetInputLevel() > first->GetLevelTag()))
    return false;
  return m_stream->TakeBracedGroup(argument);
}

const char* TTexTokenSource::ReadRawText() { return RawTextOf(ReadArgumentTokens()); }

const char* TTexTokenSource::ReadRawTextUnless(TokenTest leaves) {
  bool left = false;
  std::unique_ptr<TTexTokenIterator> argument = ReadArgumentTokens(leaves, &left);
  return left ? nullptr : RawTextOf(std::move(argument));
}

namespace {

// Whether TOKEN continues the tokens the tokenizer gives for a \verb
// (\verb, "{", its text if any, "}") after the run so far.
bool ContinuesVerbRun(const TTexTokenList& run, const TTexToken& token) {
  if (run.size() == 1) return token.IsCharacter('{');
  if (run.size() == 2) return token.IsCharacter('}') || token.GetSequenceText();
  return run.size() == 3 && run[2]->GetSequenceText() && token.IsCharacter('}');
}

bool EndsVerbRun(const TTexTokenList& run) { return run.size() >= 3 && run.back()->IsCharacter('}'); }

}  // namespace

// A \verb in the argument is kept as a \verb with a delimiter its text
// does not hold: its tokens one by one would be the text \verb{...},
// which reads back as a \verb delimited by "{" that runs on past the "}".
// A \verb that the input ended before its delimiter is kept empty, as the
// reader keeps it in running text: as the name alone it would take the
// argument's closing brace for its delimiter.
const char* TTexTokenSource::RawTextOf(std::unique_ptr<TTexTokenIterator> argument) {
  CString text;
  if (argument) {
    const TTexToken* sentinel = PushArgumentOverSentinel(std::move(argument));
    TTexTokenList verb;
    auto flushVerb = [&] {
      if (verb.size() == 1) {
        verb.push_back(std::make_unique<TTexCharacterToken>('{'));
        verb.push_back(std::make_unique<TTexCharacterToken>('}'));
      }
      int column = 0;
      if (!EndsVerbRun(verb) || !AppendVerbTokens(verb, 0, text, column))
        for (const TTexTokenPtr& token : verb) AppendTokenText(*token, text);
      verb.clear();
    };
    while (NextArgumentToken(sentinel)) {
      const TTexToken& token = *m_stream->GetCurrent();
      if (!verb.empty()) {
        if (ContinuesVerbRun(verb, token)) {
          verb.push_back(token.Clone());
          if (EndsVerbRun(verb)) flushVerb();
          continue;
        }
        flushVerb();
      }
      if (!token.IsControlCharacter() && token.GetControlSequenceName() == g_sym_verb && !token.GetEndedMacro() &&
          !const_cast<TTexToken&>(token).GetMacroArgToken()) {
        verb.push_back(token.Clone());
        continue;
      }
      AppendTokenText(token, text);
    }
    flushVerb();
  }
  if (text.IsEmpty()) text = " ";
  return InternSymbol(text);
}

// A sentinel under the argument's tokens marks where they end.
const TTexToken* TTexTokenSource::PushArgumentOverSentinel(std::unique_ptr<TTexTokenIterator> argument) {
  auto owned = std::make_unique<TTexCharacterToken>(0);
  const TTexToken* sentinel = owned.get();
  PushBackToken(std::move(owned));
  PushIterator(std::move(argument));
  return sentinel;
}

bool TTexTokenSource::NextArgumentToken(const TTexToken* sentinel) {
  NextStreamToken();
  const TTexToken* token = m_stream->GetCurrent();
  if (!token) return false;
  if (token != sentinel) return true;
  m_stream->DiscardCurrent();
  return false;
}

namespace {

bool IsBlankToken(const TTexTokenRef& token) { return token && token->IsCharacter(' '); }

bool IsControlWord(const TTexTokenRef& token, const char* name) {
  return token && !token->IsControlCharacter() && token->IsControlSequence(name);
}

// Whether the tokens of an argument are one \csname ... \endcsname, blanks
// around it, that reads no token after its \endcsname: nothing in it
// reads on (a conditional, \begin, \end, \newif, another \csname, a
// parameter), but the commands of a written name (AppendCsnameForm): the
// token after \string, and a conditional never taken that holds braces only.
bool HoldsOneCsname(const TTexTokenIterator& argument, const char* stringName) {
  std::unique_ptr<TTexTokenIterator> tokens = argument.Clone();
  TTexTokenRef token = tokens->Next();
  while (IsBlankToken(token)) token = tokens->Next();
  if (!IsControlWord(token, g_sym_csname)) return false;
  for (token = tokens->Next(); !IsControlWord(token, g_sym_endcsname); token = tokens->Next()) {
    if (!token || token->GetMacroArgToken() || token->GetEndedMacro()) return false;
    if (IsControlWord(token, stringName)) {
      do token = tokens->Next();
      while (IsBlankToken(token));
      if (!token) return false;
      continue;
    }
    if (IsControlWord(token, g_sym_iffalse)) {
      do token = tokens->Next();
      while (token && (token->IsCharacter('{') || token->IsCharacter('}')));
      if (!IsControlWord(token, g_sym_fi)) return false;
      continue;
    }
    const char* name = token->IsControlCharacter() ? nullptr : token->GetControlSequenceName();
    if (name && (StartsWithIf(name) || name == g_sym_begin || name == g_sym_end || name == g_sym_newif ||
                 name == g_sym_csname || name == g_sym_global))
      return false;
  }
  for (token = tokens->Next(); IsBlankToken(token);) token = tokens->Next();
  return !token;
}

}  // namespace

const char* TTexTokenSource::ReadArgumentName(bool& madeByCsname) {
  madeByCsname = false;
  std::unique_ptr<TTexTokenIterator> argument = ReadArgumentTokens();
  if (!argument || !HoldsOneCsname(*argument, m_stringName)) return RawTextOf(std::move(argument));
  const TTexToken* sentinel = PushArgumentOverSentinel(std::move(argument));
  // Blanks after \csname are skipped, as where it is read in the text.
  const TTexScanState saved = GetScanState();
  SetScanStateDirectly(kScanSkipBlanks);
  const char* name = nullptr;
  while (NextArgumentToken(sentinel)) {
    if (!name && m_stream->GetCurrent()->IsControlSequence(g_sym_csname)) {
      m_stream->DiscardCurrent();
      name = ReadCsname()->GetControlSequenceName();
    }
  }
  SetScanStateDirectly(saved);
  madeByCsname = name != nullptr;
  return name;
}

void TTexTokenSource::AppendTokenText(const TTexToken& token, CString& text) {
  if (token.GetEndedMacro()) return;
  if (const TTexMacroArgToken* parameter = const_cast<TTexToken&>(token).GetMacroArgToken()) {
    // Its argument's tokens are read next, so their text is collected.
    SubstituteArgument(parameter->GetNumber(), parameter->GetBinding());
    return;
  }
  if (token.IsCharacterToken()) {
    text += token.GetCharacter();
  } else if (token.IsControlCharacter()) {
    text += '\\';
    text += token.GetControlCharacter();
  } else if (const char* name = token.GetControlSequenceName()) {
    // A name the tokenizer made of characters (the dashes, the quotes, an
    // accent) is the text it was read from: "---" is no \---, which reads
    // back as \- and "--".
    if (const char* source = TokenizerNameSource(name)) {
      text += source;
      return;
    }
    text += '\\';
    text += name;
  } else if (const char* sequence = token.GetSequenceText()) {
    text += sequence;
  }
}
