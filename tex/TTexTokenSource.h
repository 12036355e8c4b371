// The TeX reader object: one per TeX text the system parses (a document
// file, inline text, an internal string). This is its lowest layer: where
// the next token comes from (given-back tokens, pending token sequences,
// characters) and the tokenizer that turns characters into tokens.
//
// The character classes are fixed; there are no category codes. Letters and
// digits are the ASCII ones. A small scan state decides what blanks and line
// ends mean, and raw-line modes read whole lines as text.
#pragma once

#include <cstdio>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "core/TInputStack.h"
#include "core/TUrlRequest.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "tex/TMacroBodyPtr.h"
#include "tex/TTexLoadState.h"
#include "tex/TTexTokenStream.h"

class IFmtDocument;
class TMacroBody;
class TMacroProperty;
class TProperty;

// What the next blank or line end means.
enum TTexScanState {
  kScanNewLine = 0,       // blank skipped; a line end is "par" (an empty line)
  kScanMidLine = 1,       // blank or line end: one space token
  kScanSkipBlanks = 2,    // blanks and one line end skipped (after a control word)
  kScanKeepBlanks = 3,    // every blank and line end a space token (argument readers)
};

class TTexTokenSource;

// A definition being read: its name is the source's innermost definition
// name (parameter tokens read meanwhile are bound to it) for as long as the
// scope lives, also when an exception unwinds.
class TDefinitionNameScope {
 public:
  TDefinitionNameScope(TTexTokenSource& source, const char* name);
  ~TDefinitionNameScope();
  TDefinitionNameScope(const TDefinitionNameScope&) = delete;
  TDefinitionNameScope& operator=(const TDefinitionNameScope&) = delete;

 private:
  TTexTokenSource& m_source;
};

// While a raw-line mode is on, each source line is read as text up to the
// mode's end line ("\end{verbatim}" and its kin).
enum class TTexRawLineMode { kNone, kVerbatim, kMathML, kMapleOutput };

class TTexTokenSource : public CObject, public TUrlRequest {
  DECLARE_DYNAMIC(TTexTokenSource)
 public:
  // A source over an open file, which the source closes when it is read.
  TTexTokenSource(const char* name, FILE* file);
  // A source over a text (copied).
  TTexTokenSource(const char* name, const char* text);
  ~TTexTokenSource() override;
  TTexTokenSource(const TTexTokenSource&) = delete;
  TTexTokenSource& operator=(const TTexTokenSource&) = delete;

  // Input levels.
  void PushFile(FILE* file);
  void PushText(const char* text);
  void SetSourceName(const char* name);
  // Marks the source as reading a main document file (the input stack's
  // user word); the reader itself never reads the mark.
  void SetDocumentInputFlag();
  // A requested file arrived: it is pushed as a new input level named after
  // the requested URL.
  void OnFileArrived(const char* localFile, void* context) override;

  // The source address of what is being read now (RightsUrl,
  // core/HostServices.h): that of the innermost input level read from
  // another source than the document (a level pushed over it inherits it),
  // else that of the innermost expansion of a macro defined by such text,
  // else the enclosing reader's (ReadingSourceUrl). Empty while the
  // document's own material is read.
  const char* GetSourceUrl() const;

  // The document being read: its table holds document-scope definitions,
  // and \input names resolve against its base address. Not owned; null
  // reads with the global table and no base address.
  void SetDocument(IFmtDocument* document) { m_document = document; }
  IFmtDocument* GetDocument() const { return m_document; }
  // Through the document's table when there is a document, else the global
  // one.
  TProperty* GetSymbolProperty(const char* name, const char* key);
  void SetSymbolProperty(const char* name, const char* key, TProperty* value);

  // The load this source reads for: its expansion budget and what it has
  // reported. A source shares the state of the load it reads for.
  TTexLoadState& GetLoadState() { return *m_load; }
  std::shared_ptr<TTexLoadState> GetSharedLoadState() const { return m_load; }
  void ShareLoadState(std::shared_ptr<TTexLoadState> load) {
    if (load) m_load = std::move(load);
  }
  // Charges NODES that a command builds by copying what it has read (a
  // column template's *{n}{...}) to the load's budget, as tokens that
  // expansion delivers: copies of copies nested in each other multiply as
  // a recursion does. False once the budget is spent, with the message
  // reported once: the copy is not made.
  bool ChargeCopies(long long nodes);

  // Parse errors, reported with the current line and source name; a text
  // made from a numbered message keeps its number.
  void ReportErrorId(UINT messageId);
  void ReportError(const char* text, UINT messageId = 0);

  // Makes the next token current in the stream, from a given-back token, a
  // pending sequence or the characters; none at the end of input.
  void NextStreamToken();
  // The tokenizer: makes one token from the characters and stores it as the
  // stream's current token; none at the end of input.
  void ReadCharToken();
  // Gives a token back (the source owns it); it is read next. Null is ignored.
  void PushBackToken(TTexTokenPtr token);
  // Gives back what follows the first character of a run.
  void PushBackRest(const char* text);
  // Pending sequences, tagged with the input level at which they were pushed.
  void PushTokenList(const TTexTokenList* list);
  void PushIterator(std::unique_ptr<TTexTokenIterator> iterator);
  // Open input sources plus pending sequences.
  int GetInputLevel() const;
  // Documents opened by \input (and missing-document lines) that are open
  // now.
  int GetInputNesting() const;

  TTexTokenStream& GetTokenStream() { return *m_stream; }
  TInputStack& GetInputStack() { return *m_input; }

  // Scan state: SetScanState leaves kScanKeepBlanks alone; the argument
  // readers enter and leave it with SetScanStateDirectly.
  void SetScanState(TTexScanState state) {
    if (m_scanState != kScanKeepBlanks) m_scanState = state;
  }
  void SetScanStateDirectly(TTexScanState state) { m_scanState = state; }
  TTexScanState GetScanState() const { return m_scanState; }

  // Flags set and restored by the readers around one nested read.
  BOOL SetObeyLines(BOOL obey) {
    BOOL previous = m_obeyLines;
    m_obeyLines = obey;
    return previous;
  }
  BOOL GetObeyLines() const { return m_obeyLines; }
  // Whether the source reads a document file (1) or a text (0). The menu
  // reader clears it around the menu it reads, so that the links of a menu
  // stay whole; it answers the previous value.
  BOOL IsDocumentFile() const { return m_documentFile; }
  BOOL SetDocumentFile(BOOL documentFile) {
    const BOOL previous = m_documentFile;
    m_documentFile = documentFile;
    return previous;
  }
  BOOL IsMath() const { return m_math; }
  void SetMath(BOOL math) { m_math = math; }
  BOOL GetScriptFlag() const { return m_script; }
  void SetScriptFlag(BOOL flag) { m_script = flag; }
  BOOL IsPicture() const { return m_picture; }
  void SetPicture(BOOL picture) { m_picture = picture; }
  BOOL IsTabbing() const { return m_tabbing; }
  void SetTabbing(BOOL tabbing) { m_tabbing = tabbing; }
  // While the name of a definition is read, \verb is a name like any
  // other, not the start of a verbatim text: «\gdef\verb{a b}» defines it.
  BOOL SetReadingName(BOOL reading) {
    const BOOL previous = m_readingName;
    m_readingName = reading;
    return previous;
  }
  BOOL IsReadingUnit() const { return m_readingUnit; }
  void SetReadingUnit(BOOL reading) { m_readingUnit = reading; }
  // The name that ends the body being read (an array's \end{array}): it
  // ends the body even where the document has made it a macro, so that
  // the environment's end that is written back ends it too. Answers the
  // previous name.
  const char* SetBodyEndName(const char* name) { return std::exchange(m_bodyEndName, name); }
  // Number of \bibitem entries without a label read so far.
  int GetBibItemCount() const { return m_bibItemCount; }
  void SetBibItemCount(int count) { m_bibItemCount = count; }

  // Raw-line modes: entering one skips the rest of the current line when it
  // is blank; the environment that started it leaves it at its end line.
  void BeginVerbatimMode() { BeginRawMode(TTexRawLineMode::kVerbatim); }
  void BeginRawMathML() { BeginRawMode(TTexRawLineMode::kMathML); }
  void BeginRawMapleOutput() { BeginRawMode(TTexRawLineMode::kMapleOutput); }
  void EndRawMode() { m_rawMode = TTexRawLineMode::kNone; }
  TTexRawLineMode GetRawMode() const { return m_rawMode; }
  // One step of a raw-line reader: the next line's text, or the end line
  // (or the control word endCommand, an interned name without its
  // backslash, when given) as a token of its own; null at the end of input.
  TTexTokenPtr ReadRawLine(const char* endMarker, const char* endCommand = nullptr);
  // Reads blanks up to and including a line end; any other character is
  // given back.
  void SkipBlanksToLineEnd();

  // The names of the macros whose definitions are being read; parameter
  // tokens are bound to the innermost.
  void PushDefinitionName(const char* name) { m_definitionNames.push_back(name); }
  const char* PopDefinitionName();
  // The innermost name; outside every definition an error and null.
  const char* CurrentDefinitionName();

  // The conditional stage: the next token with \if... \else \or \fi
  // resolved, \newif conditions and their switches applied, and \begin{x}
  // and \end{x} made into the control sequences "beginx" and "endx"; null
  // at the end of input.
  TTexTokenPtr GetUnexpandedToken();
  // Reads up to the matching \fi and gives back the tokens of the selected
  // branch: 0 the first, n the one after the n-th \or, -1 the \else branch.
  // Read by an enclosing conditional, the tokens go to that conditional's
  // list (SINK) instead, so that a token is handed on once however deep
  // the conditionals nest.
  void ProcessConditional(int selection, std::vector<TTexTokenPtr>* sink = nullptr);
  // How many tokens conditionals have handed on so far (into a list or
  // back to the stream): the work of their nesting, which stays linear.
  static long long BranchTokensHandedOn() { return s_branchTokensHandedOn; }
  // \newif\iffoo: the condition "iffoo" (false) and the global switches
  // "footrue" and "foofalse".
  void DefineNewIf(const char* name);
  void SetConditionSwitch(const char* name, BOOL value);
  // One undelimited argument as raw tokens: a braced group (without its
  // braces; null when empty), the first character of a run, or one token.
  // Null at the end of input, and when LEAVES (when given) answers true
  // for the next token, which is then given back unread and LEFT is set.
  using TokenTest = bool (*)(TTexTokenSource*, const TTexToken*);
  std::unique_ptr<TTexTokenIterator> ReadArgumentTokens(TokenTest leaves = nullptr, bool* left = nullptr);
  // One argument's source text, interned; " " when it is empty.
  const char* ReadRawText();
  // The same, except that a next token for which LEAVES answers true is
  // given back unread and the answer is null.
  const char* ReadRawTextUnless(TokenTest leaves);
  // One argument that names something: when it holds only \csname ...
  // \endcsname (blanks around it), the name that makes (MADEBYCSNAME is
  // set); otherwise its source text, as ReadRawText reads it.
  const char* ReadArgumentName(bool& madeByCsname);
  // Appends the source text of a token: "\name" for a control sequence,
  // nothing for an end marker; a parameter token's argument is substituted.
  void AppendTokenText(const TTexToken& token, CString& text);

  // The next token through all stages: conditionals, the \csname and
  // \global rewrites and (with EXPAND) macro expansion. Once the load's
  // expansion budget is spent, macros and \input come back unexpanded and
  // parameters are dropped.
  TTexTokenPtr GetToken(BOOL skipBlanks, BOOL expand);
  // A control sequence of TOKEN's name that stands unexpanded
  // (TTexToken::IsUnexpanded).
  static TTexTokenPtr StandingUnexpanded(const TTexToken& token);
  // Reads a token (GetToken); true when it is the character C, which is
  // then dropped; otherwise the token is given back.
  BOOL AcceptCharacter(char c, BOOL skipBlanks, BOOL expand);
  // Reads COUNT arguments and pushes a frame for the expansion of MACRO,
  // whose body ends with MARKER (when null, that of the macro's current
  // definition); the frame keeps the macro token.
  void ExpandMacro(int count, TTexTokenPtr macro, TMacroProperty* marker = nullptr);
  // Pushes the text of argument NUMBER of the innermost active expansion of
  // the macro BINDING (frames of arguments being read passed over).
  // False when no such expansion is active (nothing is pushed).
  bool SubstituteArgument(int number, const char* binding);
  // Removes the innermost frame of the macro whose end marker is MARKER: the
  // frame of the substitution or expansion that the marker ends. True when
  // it was a substitution's, whose suspended recursion count goes to
  // OUTERCOUNT.
  bool PopArgumentFrame(TMacroProperty* marker, int* outerCount = nullptr);
  // \input, \include (ONCE false) and \inputonce: reads a document name
  // («{name}» or «name.ext», ".tex" added when it has no extension) and
  // inputs the document.
  void ReadInputFileName(BOOL once);
  // Resolves NAME against the document's base address and pushes the
  // document's text as a new input level named by the resolved URL; with
  // ONCE, a document read before is not read again. A missing local
  // document reads as a red line that names it. Throws CInputFileException
  // when the text is not there yet (a download under way or failed).
  void InputFile(BOOL once, const char* name);

  // Reads a macro body raw into LIST: a braced group without its braces,
  // the first character of a run, or one token. Input that ends inside the
  // group closes each open brace with message 25022. A "}" is given back:
  // the list stays empty.
  void ReadArgumentTokenList(TTexTokenList& list);

  // «[n]» after \newcommand{\name}: n from 1 to 9, or -1 when no "["
  // follows (the token is given back) or no digit does (message 60004).
  int ReadParameterCountOption();

  // The end marker of a body or a substituted argument was read.
  void EndExpansion(TMacroProperty* marker);
  // A definition read from an expanded body, as TeX reads it: a parameter
  // of the expansion whose body holds the definition stands for its
  // argument's text (true: the text was pushed), and a "#" followed by a
  // digit is a parameter of the definition being read ("##" one "#": the
  // body's "##1" was kept for it). Answers false when the current token
  // is none of these.
  bool ReadDefinitionParameter();

  // The digits that follow (blanks before them skipped): a digit, or a run
  // that begins with one (given whole); anything else is given back and
  // the text is "0". With EXPAND the tokens are read through GetToken;
  // without, straight from the stream (the conditional stage reads \ifcase's
  // number so, which must not start another conditional while it selects).
  CString ReadDigitsText(BOOL expand = TRUE);
  // A signed decimal number that follows: an optional "-", then a digit, or
  // a run's digits and at most one "." (the characters from the first other
  // one go back); "0" when no number follows (a "-" read before is dropped).
  CString ReadNumberText();

  // Set by the token loop that caught a CInputFileException: the text of an
  // \input document has not arrived, so the parse ends there. From then on
  // the source gives no more tokens, as at the end of its input; the
  // document is read again when the file arrives.
  void SetWaitingForInput() { m_waitingForInput = TRUE; }
  BOOL IsWaitingForInput() const { return m_waitingForInput; }
  // True once, for the list that shows the reader why the load ended.
  BOOL TakeWaitingNotice() {
    const BOOL first = m_waitingForInput && !m_waitingNoticeTaken;
    if (first) m_waitingNoticeTaken = TRUE;
    return first;
  }

  // Groups, arguments and formulas read inside one another: a reader that
  // nests enters before it reads its material and leaves after. Past the
  // bound, entering fails (reported once per source) and the reader reads
  // no deeper, so a hostile text cannot recurse the parser off the stack.
  static constexpr int kMaxParseNesting = 1000;
  BOOL EnterNesting();
  void LeaveNesting();
  int GetNesting() const { return m_parseNesting; }

  // Expansions (bodies and substitutions being read) nested deeper than
  // this are refused with a parse error, as is a conditional.
  static constexpr int kMaxConditionalNesting = 1000;
  // Documents open at once through \input; the next \input is skipped,
  // reported once per load. TeX itself keeps fewer files open.
  static constexpr int kMaxInputNesting = 64;

 private:
  // The arguments of one active expansion. An alias frame is pushed while
  // an argument of an expansion is read: it stands for that expansion (its
  // serial) and owns nothing; it keeps the macro's recursion count from
  // before the argument, which counts from 0 while the argument is read.
  struct ArgumentFrame {
    std::unique_ptr<TTexTokenIterator> arguments[9];
    TTexTokenPtr macro;              // the macro token; null in an alias
    const char* name = nullptr;      // the macro's name
    TMacroProperty* marker = nullptr;  // the property of the body's end marker
    unsigned long long serial = 0;   // the expansion; an alias's is the one it stands for
    size_t standsFor = 0;            // an alias: where the frame of its expansion was
    int outerCount = 0;              // an alias: the recursion count it suspends
    bool alias = false;
  };
  bool ReadGroupFromSequence(std::unique_ptr<TTexTokenIterator>& argument);
  static long long ExpansionCharge(const TTexToken* token);
  void ChargeExpansion(long long count);
  int ConditionalSelection(const char* name);
  TTexTokenPtr ReadCsname();
  const char* RawTextOf(std::unique_ptr<TTexTokenIterator> argument);
  // Pushes ARGUMENT's tokens over a sentinel token, which is answered: once
  // it is read, the argument has been read.
  const TTexToken* PushArgumentOverSentinel(std::unique_ptr<TTexTokenIterator> argument);
  // Reads the next token of an argument pushed over SENTINEL (it is then
  // the current token); false once the sentinel (dropped) or the end of
  // input is read.
  bool NextArgumentToken(const TTexToken* sentinel);
  // The token after \string, blanks before it skipped, as it was read:
  // no conditional, \begin{...} or \csname is resolved. Null at the end.
  TTexTokenPtr ReadStringOperand();
  TTexTokenPtr ReadGlobal(TTexTokenPtr global);
  TTexTokenPtr ReadNoexpand(TTexTokenPtr noexpand);
  void Initialize();
  void BeginRawMode(TTexRawLineMode mode);
  void StoreToken(TTexTokenPtr token);
  bool IncludedSourceEnded();
  bool PendingIteratorWaits() const;
  bool ReadCharTokenOfLevel();
  bool GetCharOfLevel(BYTE* c, int depth);
  bool MatchCharOfLevel(BYTE expected);
  bool SkipComment(int depth);
  TTexTokenPtr ReadRun(bool digitsOnly);
  TTexTokenPtr ReadControlSequence();
  TTexTokenPtr ReadControlWord();
  TTexTokenPtr ReadVerb();
  TTexTokenPtr ReadParameter();
  TTexTokenPtr ReadLigature(BYTE c);

  BOOL m_documentFile = TRUE;
  BOOL m_obeyLines = FALSE;
  BOOL m_math = FALSE;
  BOOL m_script = FALSE;
  BOOL m_picture = FALSE;
  BOOL m_tabbing = FALSE;
  BOOL m_readingUnit = FALSE;
  const char* m_bodyEndName = nullptr;
  BOOL m_readingName = FALSE;
  BOOL m_waitingForInput = FALSE;
  BOOL m_waitingNoticeTaken = FALSE;
  std::unique_ptr<TInputStack> m_input;
  std::unique_ptr<TTexTokenStream> m_stream;
  bool m_readingDefinitionHash = false;  // ReadDefinitionParameter's look ahead
  std::vector<const char*> m_definitionNames;
  TTexScanState m_scanState = kScanNewLine;
  int m_conditionalDepth = 0;
  // The list of the conditional whose loop asks for its next token: the
  // branch tokens of a conditional met first in that token's reading go
  // there (GetUnexpandedToken takes it at its start).
  std::vector<TTexTokenPtr>* m_branchSink = nullptr;
  static inline long long s_branchTokensHandedOn = 0;
  int m_parseNesting = 0;
  bool m_nestingReported = false;
  int m_rewriteDepth = 0;  // \csname and \global reading their operands
  std::vector<ArgumentFrame> m_frames;
  unsigned long long m_nextSerial = 1;
  int m_baseInputDepth = 0;  // the input levels the source was made with
  std::shared_ptr<TTexLoadState> m_load;
  // Interned once: \inputonce, which the expansion stage compares control
  // words with, and \string and \space, which \csname reads; they are no
  // reserved names.
  const char* m_inputOnceName = nullptr;
  const char* m_stringName = nullptr;
  const char* m_spaceName = nullptr;
  std::vector<TMacroBodyPtr> m_activeBodies;  // while being read
  // Those of the active bodies defined by text from another source, in the
  // same order (GetSourceUrl).
  std::vector<const TMacroBody*> m_sourcedBodies;
  // For each active body, whether it expands an environment's end
  // (\end{x} made by macros): TeX keeps the blank after its "}", where it
  // skips the blank after a control word.
  std::vector<bool> m_environmentEnds;
  // Whether the token GetUnexpandedToken gave last was made from \end{x}.
  bool m_tokenEndsEnvironment = false;
  void ActivateBody(TMacroBody* body, bool environmentEnd = false);
  void DeactivateBodyAt(size_t index);
  // Pushes the character source, which inherits the source address.
  void PushCharSource(std::unique_ptr<TCharSource> source);
  int m_bibItemCount = 0;
  TTexRawLineMode m_rawMode = TTexRawLineMode::kNone;
  IFmtDocument* m_document = nullptr;
  std::string m_rawLine;  // the line a raw-line reader collects
};

// Reads as from a text, not a document file, while it lives: links read
// meanwhile are not split over their words (a menu's entries, a dialog
// link's follow-on link). The flag comes back whatever way the read ends.
class TextSourceScope {
 public:
  explicit TextSourceScope(TTexTokenSource* source) : m_source(source), m_previous(source->SetDocumentFile(FALSE)) {}
  ~TextSourceScope() { m_source->SetDocumentFile(m_previous); }
  TextSourceScope(const TextSourceScope&) = delete;
  TextSourceScope& operator=(const TextSourceScope&) = delete;

 private:
  TTexTokenSource* m_source;
  BOOL m_previous;
};
