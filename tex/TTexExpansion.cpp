// The expansion stage of the TeX reader: \csname ... \endcsname and
// \global\def rewritten, macros replaced by their bodies with their
// arguments bound, and parameter tokens by the text of their arguments.
//
// Each active expansion of a macro with parameters has an argument frame.
// A parameter token carries the name of the macro in whose definition it
// was read, and its argument is that of the innermost frame of that macro,
// passing over the frames that belong to the text of an argument being
// read: that is what makes recursive macros and arguments handed down
// through several macros find the right text.
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "core/HostServices.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TUrl.h"
#include "tex/TMacroProperty.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

namespace {

// NAME is interned, as every control word's name is: names compare by
// pointer.
bool IsNamed(const TTexToken* token, const char* name) { return token && name && token->IsControlSequence(name); }

// A macro calls itself from its own text at most this deep (counts 0 to 20
// pass); the text of its arguments counts apart (TMacroProperty::ActiveCount).
constexpr int kMaxRecursion = 20;

}  // namespace

TTexTokenPtr TTexTokenSource::GetToken(BOOL skipBlanks, BOOL expand) {
  for (;;) {
    if (skipBlanks) SetScanState(kScanSkipBlanks);
    for (;;) {
      TTexTokenPtr token = GetUnexpandedToken();
      // The end of a macro's text passes through the stream as a token of
      // its own and leaves the state mid-line, so the blank after the
      // arguments of a macro that has parameters comes as a blank token.
      // A reader that skips blanks (an argument's) skips that one too, as
      // TeX skips every blank before an undelimited argument.
      if (skipBlanks && token && token->IsCharacter(' ') && GetScanState() != kScanKeepBlanks) {
        SetScanState(kScanSkipBlanks);
        continue;
      }
      const bool environmentEnd = m_tokenEndsEnvironment;
      if (token && m_definitionNames.empty() && m_rewriteDepth < kMaxConditionalNesting) {
        if (IsNamed(token.get(), g_sym_csname)) token = ReadCsname();
        else if (IsNamed(token.get(), g_sym_global)) token = ReadGlobal(std::move(token));
      }
      if (!expand || !token || token->IsUnexpanded()) return token;
      if (IsNamed(token.get(), g_sym_noexpand)) return ReadNoexpand(std::move(token));
      const bool spent = m_load->IsExhausted();
      if (!token->IsControlSequence(nullptr) && !token->IsControlCharacter()) {
        const TTexMacroArgToken* parameter = token->GetMacroArgToken();
        if (!parameter) return token;
        if (spent) continue;  // nothing is substituted any more: it vanishes
        SubstituteArgument(parameter->GetNumber(), parameter->GetBinding());
        // Blanks after a substituted argument are skipped only in math.
        skipBlanks = IsMath();
        break;
      }
      const char* name = token->GetControlSequenceName();
      if (name && name == m_bodyEndName) return token;
      TProperty* found = GetSymbolProperty(name, g_symMACRO);
      auto* macro = found && found->IsKindOf(RUNTIME_CLASS(TMacroProperty)) ? static_cast<TMacroProperty*>(found) : nullptr;
      const bool input = !macro && (name == g_sym_input || name == g_sym_include || name == m_inputOnceName);
      // What can no longer be expanded stays so when it is written and
      // read again.
      if (spent) return macro || input ? StandingUnexpanded(*token) : std::move(token);
      if (input) {
        const BOOL once = name == m_inputOnceName;
        token.reset();
        ReadInputFileName(once);
        continue;
      }
      if (!macro) return token;
      int& active = macro->ActiveCount();
      if (active > kMaxRecursion) {
        if (m_load->FirstRecursionReport(name)) {
          CString format;
          if (!format.LoadString(kMsgRecursiveMacro)) format = "Stopped recursive macro %1.";
          std::string text = format.str();
          if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, name);
          ReportError(text.c_str(), kMsgRecursiveMacro);
        }
        ChargeExpansion(TTexLoadState::kRecursionRefusalCharge);
        return StandingUnexpanded(*token);
      }
      if (m_activeBodies.size() >= size_t(kMaxConditionalNesting)) {
        // Arguments nested in arguments reach this bound: reported once.
        if (m_load->FirstMacroNestingReport()) ReportErrorId(kMsgMacrosTooDeep);
        return StandingUnexpanded(*token);
      }
      TMacroBody* body = macro->GetBody();
      ExpandMacro(macro->GetParameterCount(), std::move(token), body->GetMarkerProperty());
      ActivateBody(body, environmentEnd && macro->GetParameterCount() == 0);
      PushTokenList(&body->GetTokens());
      ++active;
    }
  }
}

TTexTokenPtr TTexTokenSource::StandingUnexpanded(const TTexToken& token) {
  return std::make_unique<TTexControlSequenceToken>(token.GetControlSequenceName(), true);
}

// \noexpand: the control word after it (or the name \csname ... \endcsname
// makes) stands unexpanded; a control symbol only when it is a macro; any
// other token comes as it is. At the end of the input \noexpand stays.
TTexTokenPtr TTexTokenSource::ReadNoexpand(TTexTokenPtr noexpand) {
  TTexTokenPtr next = GetUnexpandedToken();
  if (!next) return noexpand;
  if (IsNamed(next.get(), g_sym_csname) && m_rewriteDepth < kMaxConditionalNesting) next = ReadCsname();
  if (next->IsControlCharacter()) {
    TProperty* found = GetSymbolProperty(next->GetControlSequenceName(), g_symMACRO);
    return found && found->IsKindOf(RUNTIME_CLASS(TMacroProperty)) ? StandingUnexpanded(*next) : std::move(next);
  }
  return next->IsControlSequence(nullptr) ? StandingUnexpanded(*next) : std::move(next);
}

BOOL TTexTokenSource::AcceptCharacter(char c, BOOL skipBlanks, BOOL expand) {
  TTexTokenPtr token = GetToken(skipBlanks, expand);
  if (token && token->IsCharacter(c)) return TRUE;
  PushBackToken(std::move(token));
  return FALSE;
}

// \csname ... \endcsname: one control sequence named by the text between,
// read unexpanded; blanks inside are part of the name (those at its start
// are skipped), and the end of input ends it. Some commands are read as TeX
// expands them there, which is how a name of any characters is written
// (AppendCsnameForm): \string and the token after it, as it was typed;
// \space, a blank; \@percentchar and \@backslashchar, "%" and "\". Blanks
// after these (and after the control sequence \string gives) are skipped,
// as TeX skips them after a control word.
TTexTokenPtr TTexTokenSource::ReadCsname() {
  ++m_rewriteDepth;
  const TTexScanState saved = GetScanState();
  SetScanState(kScanSkipBlanks);
  TTexTokenPtr part = GetToken(TRUE, FALSE);
  SetScanStateDirectly(kScanKeepBlanks);
  CString name;
  bool skipBlanks = false;
  while (part && !IsNamed(part.get(), g_sym_endcsname)) {
    if (skipBlanks && part->IsCharacter(' ')) {
      part = GetToken(FALSE, FALSE);
      continue;
    }
    skipBlanks = false;
    if (IsNamed(part.get(), m_stringName)) {
      TTexTokenPtr operand = ReadStringOperand();
      if (!operand) break;
      const char* typed = operand->IsControlCharacter() ? nullptr : operand->GetControlSequenceName();
      if (const char* source = typed ? TokenizerNameSource(typed) : nullptr)
        name += source;
      else
        AppendTokenText(*operand, name);
      skipBlanks = typed || operand->GetControlCharacter() == ' ';
    } else if (IsNamed(part.get(), m_spaceName)) {
      name += ' ';
      skipBlanks = true;
    } else if (part->IsControlCharacter() && part->GetControlCharacter() == '@') {
      TTexTokenPtr next = GetToken(FALSE, FALSE);
      const char* word = next ? next->GetSequenceText() : nullptr;
      const char named = !word                               ? 0
                         : !std::strcmp(word, "percentchar")   ? '%'
                         : !std::strcmp(word, "backslashchar") ? '\\'
                                                               : 0;
      if (!named) {
        name += "\\@";
        part = std::move(next);
        continue;
      }
      name += named;
      skipBlanks = true;
    } else {
      AppendTokenText(*part, name);
    }
    part = GetToken(FALSE, FALSE);
  }
  SetScanStateDirectly(saved == kScanKeepBlanks ? kScanKeepBlanks : kScanSkipBlanks);
  --m_rewriteDepth;
  return std::make_unique<TTexControlSequenceToken>(InternSymbol(name));
}

TTexTokenPtr TTexTokenSource::ReadStringOperand() {
  for (;;) {
    NextStreamToken();
    const TTexToken* token = m_stream->GetCurrent();
    if (!token) return nullptr;
    if (!token->IsCharacter(' ')) return m_stream->TakeCurrent();
  }
}

// \global\def is \gdef; \global before anything else stays.
TTexTokenPtr TTexTokenSource::ReadGlobal(TTexTokenPtr global) {
  ++m_rewriteDepth;
  SetScanState(kScanSkipBlanks);
  TTexTokenPtr next = GetToken(TRUE, FALSE);
  --m_rewriteDepth;
  SetScanState(kScanSkipBlanks);
  if (IsNamed(next.get(), g_sym_def)) return std::make_unique<TTexControlSequenceToken>(InternSymbol("gdef"));
  PushBackToken(std::move(next));
  return global;
}

void TTexTokenSource::ExpandMacro(int count, TTexTokenPtr macro, TMacroProperty* marker) {
  if (count <= 0) return;
  ArgumentFrame frame;
  for (int i = 0; i < count && i < 9; ++i) frame.arguments[i] = ReadArgumentTokens();
  frame.name = macro->GetControlSequenceName();
  if (!marker) {
    TProperty* found = GetSymbolProperty(frame.name, g_symMACRO);
    if (found && found->IsKindOf(RUNTIME_CLASS(TMacroProperty)) && static_cast<TMacroProperty*>(found)->GetBody())
      marker = static_cast<TMacroProperty*>(found)->GetBody()->GetMarkerProperty();
  }
  frame.marker = marker;
  frame.serial = m_nextSerial++;
  frame.macro = std::move(macro);
  m_frames.push_back(std::move(frame));
}

// Nothing is substituted once the load's budget is spent: also the readers
// that collect text (AppendTokenText) substitute through here. The
// substitution belongs to the expansion whose argument it reads: it ends
// with that body's marker, also when the macro was redefined since.
bool TTexTokenSource::SubstituteArgument(int number, const char* binding) {
  if (!binding || number < 1 || number > 9 || m_load->IsExhausted()) return false;
  unsigned long long skippingTo = 0;
  for (size_t i = m_frames.size(); i-- > 0;) {
    ArgumentFrame& frame = m_frames[i];
    if (skippingTo) {
      if (frame.serial == skippingTo && !frame.alias) skippingTo = 0;
      continue;
    }
    if (frame.name != binding) continue;  // both interned
    if (frame.alias) {
      // The text of an argument of this expansion is being read: the
      // parameter was written outside it, so that expansion and all inside
      // it are passed over, at once when the expansion's frame is where the
      // alias found it.
      const size_t target = frame.standsFor;
      if (target < i && m_frames[target].serial == frame.serial && !m_frames[target].alias)
        i = target;
      else
        skippingTo = frame.serial;
      continue;
    }
    const TTexTokenIterator* argument = frame.arguments[number - 1].get();
    TMacroProperty* marker = frame.marker;
    TMacroBody* body = marker ? marker->GetOwnerBody() : nullptr;
    if (!argument || !body) return false;
    ArgumentFrame alias;
    alias.name = frame.name;
    alias.marker = marker;
    alias.serial = frame.serial;
    alias.standsFor = i;
    alias.outerCount = std::exchange(marker->ActiveCount(), 0);
    alias.alias = true;
    std::unique_ptr<TTexTokenIterator> text = argument->Clone();
    text->SetFinalToken(std::make_unique<TTexMacroPropertyToken>(marker));
    ActivateBody(body);
    m_frames.push_back(std::move(alias));
    PushIterator(std::move(text));
    return true;
  }
  return false;
}

bool TTexTokenSource::ReadDefinitionParameter() {
  if (m_definitionNames.empty() || m_readingDefinitionHash || !m_stream->IsCurrentFromSequence() ||
      m_stream->IsRecording())
    return false;
  TTexToken* token = m_stream->GetCurrent();
  if (TTexMacroArgToken* parameter = token->GetMacroArgToken()) {
    // A parameter of no active expansion stays (it may be the definition's
    // own, handed in through an argument).
    const char* binding = parameter->GetBinding();
    bool active = false;
    for (const ArgumentFrame& frame : m_frames) active = active || (frame.name == binding && !frame.alias);
    if (!binding || !active) return false;
    const int number = parameter->GetNumber();
    m_stream->DiscardCurrent();
    SubstituteArgument(number, binding);
    return true;
  }
  if (!token->IsCharacter('#')) return false;
  TTexTokenPtr hash = m_stream->TakeCurrent();
  m_readingDefinitionHash = true;
  NextStreamToken();
  m_readingDefinitionHash = false;
  TTexTokenPtr next = m_stream->TakeCurrent();
  const char* run = next ? next->GetSequenceText() : nullptr;
  const char digit = next && next->IsCharacterToken() ? next->GetCharacter() : run ? run[0] : 0;
  if (next && next->IsCharacter('#')) {
    m_stream->SetCurrent(std::move(hash));
  } else if (digit >= '1' && digit <= '9' && !next->GetMacroArgToken()) {
    m_stream->SetCurrent(std::make_unique<TTexMacroArgToken>(digit - '0', m_definitionNames.back()));
    if (run && run[1]) PushBackRest(run);
  } else {
    PushBackToken(std::move(next));
    m_stream->SetCurrent(std::move(hash));
  }
  return false;
}

// Markers are read in the order their sequences were pushed, so the frame a
// marker ends is the innermost of its own macro, which is also the innermost
// of all; a frame of another macro above it would stay.
bool TTexTokenSource::PopArgumentFrame(TMacroProperty* marker, int* outerCount) {
  for (size_t i = m_frames.size(); i-- > 0;) {
    if (m_frames[i].marker != marker) continue;
    const bool alias = m_frames[i].alias;
    if (alias && outerCount) *outerCount = m_frames[i].outerCount;
    m_frames.erase(m_frames.begin() + std::ptrdiff_t(i));
    return alias;
  }
  return false;
}

void TTexTokenSource::EndExpansion(TMacroProperty* marker) {
  int& active = marker->ActiveCount();
  int outerCount = 0;
  if (marker->GetParameterCount() > 0 && PopArgumentFrame(marker, &outerCount))
    active = outerCount;  // the end of a substituted argument
  else if (active > 0)
    --active;
  // The body may go now (its marker with it): its marker was the last
  // thing read from it.
  const bool afterControlWord = marker->GetParameterCount() == 0;
  TMacroBody* body = marker->GetOwnerBody();
  bool environmentEnd = false;
  for (size_t i = m_activeBodies.size(); i-- > 0;) {
    if (m_activeBodies[i] != body) continue;
    environmentEnd = m_environmentEnds[i];
    DeactivateBodyAt(i);
    break;
  }
  // After a control word TeX skips blanks; after "\end{x}" it keeps them.
  if (IsMath() || (afterControlWord && !environmentEnd))
    SetScanState(kScanSkipBlanks);
  else if (environmentEnd)
    SetScanState(kScanMidLine);
}

void TTexTokenSource::ReadInputFileName(BOOL once) {
  const TTexScanState saved = GetScanState();
  SetScanState(kScanSkipBlanks);
  TTexTokenPtr token = GetUnexpandedToken();
  if (!token) return;
  CString name;
  bool extension = false;
  if (token->IsCharacter('{')) {
    // Blanks inside the braces are skipped.
    for (;;) {
      SetScanState(kScanSkipBlanks);
      token = GetUnexpandedToken();
      if (!token || token->IsCharacter('}')) break;
      extension = extension || token->IsCharacter('.');
      AppendTokenText(*token, name);
    }
  } else {
    // The name runs to a blank, or to a "." and the token after it.
    AppendTokenText(*token, name);
    for (;;) {
      SetScanStateDirectly(kScanKeepBlanks);
      token = GetUnexpandedToken();
      if (!token) break;
      if (token->IsCharacter(' ') || token->IsCharacter('\n')) {
        PushBackToken(std::move(token));
        break;
      }
      AppendTokenText(*token, name);
      if (token->IsCharacter('.')) {
        extension = true;
        SetScanStateDirectly(kScanSkipBlanks);
        token = GetUnexpandedToken();
        if (token) AppendTokenText(*token, name);
        break;
      }
    }
  }
  if (!extension) name += ".tex";
  SetScanStateDirectly(saved == kScanKeepBlanks ? kScanKeepBlanks : kScanSkipBlanks);
  InputFile(once, name);
}

void TTexTokenSource::InputFile(BOOL once, const char* name) {
  ChargeExpansion(TTexLoadState::kInputCharge);
  if (m_load->IsExhausted()) return;
  if (GetInputNesting() >= kMaxInputNesting) {
    if (m_load->FirstInputNestingReport()) ReportErrorId(kMsgInputTooDeep);
    return;
  }
  const CString url = ResolveDocumentUrl(m_document, name);
  if (once && m_load->WasInputRead(url)) return;
  CString text;
  switch (FetchInputText(m_document, url, text, GetSourceUrl())) {
    case TInputText::kMissing:
      PushText(MissingInputText(name));
      break;
    case TInputText::kUnavailable:
      // The parse loop catches it; the document is laid out again when the
      // text arrives.
      throw new CInputFileException;
    case TInputText::kText:
      m_load->MarkInputRead(url);
      PushText(text);
      // What was read from elsewhere keeps the rights of where it came from.
      if (!IsLocalFileUrl(url)) {
        m_input->GetTopSource()->SetSourceUrl(url);
        NoteMaterialFrom(url);
      }
      break;
  }
  SetSourceName(url);
}

void TTexTokenSource::ReadArgumentTokenList(TTexTokenList& list) {
  const TTexScanState saved = GetScanState();
  SetScanStateDirectly(kScanSkipBlanks);
  NextStreamToken();
  const TTexToken* first = m_stream->GetCurrent();
  SetScanStateDirectly(kScanKeepBlanks);
  if (!first) {
  } else if (first->IsCharacter('}')) {
    // A "}" is no argument (TeX takes none either): it closes what encloses
    // the command and is given back, and the list stays empty. Taken as the
    // argument, it would be written back as «{}}», which reads otherwise.
    PushBackToken(m_stream->TakeCurrent());
  } else if (first->IsCharacter('{')) {
    m_stream->DiscardCurrent();
    for (int depth = 1; depth > 0;) {
      NextStreamToken();
      TTexTokenPtr token = m_stream->TakeCurrent();
      if (!token) {
        for (; depth > 0; --depth) {
          ReportErrorId(kMsgUnexpectedEndLookingForBrace);
          list.push_back(std::make_unique<TTexCharacterToken>('}'));
        }
        break;
      }
      if (token->IsCharacter('{')) ++depth;
      if (token->IsCharacter('}')) --depth;
      // TeX drops the blanks after a control word; other blanks are kept,
      // also those after a ligature, which the tokenizer joins from
      // characters.
      const bool word = token->IsControlSequence(nullptr) && !IsLigatureName(token->GetControlSequenceName());
      SetScanStateDirectly(word ? kScanSkipBlanks : kScanKeepBlanks);
      list.push_back(std::move(token));
    }
    list.pop_back();  // the closing brace
  } else if (first->GetSequenceText() && !const_cast<TTexToken*>(first)->GetMacroArgToken()) {
    const std::string run = first->GetSequenceText();
    list.push_back(std::make_unique<TTexCharacterToken>(run[0]));
    m_stream->DiscardCurrent();
    PushBackRest(run.c_str());
  } else {
    list.push_back(m_stream->TakeCurrent());
  }
  SetScanStateDirectly(saved);
}

int TTexTokenSource::ReadParameterCountOption() {
  TTexTokenPtr token = GetToken(TRUE, FALSE);
  if (!token || !token->IsCharacter('[')) {
    PushBackToken(std::move(token));
    return -1;
  }
  token = GetToken(TRUE, FALSE);
  const char digit = token && token->IsCharacterToken() ? token->GetCharacter() : 0;
  if (digit < '1' || digit > '9') {
    ReportErrorId(kMsgMissingOptionDigit);
    PushBackToken(std::move(token));
    return -1;
  }
  token = GetToken(TRUE, FALSE);
  if (!token || !token->IsCharacter(']')) {
    ReportErrorId(kMsgMissingOptionBracket);
    PushBackToken(std::move(token));
  }
  return digit - '0';
}
