/*
 * Takes parse errors from the readers and, as the process-wide mode says, drops them, shows each
 * one or gathers them for one list. The text, id, TeX and XML entry points all end in
 * ReportParseError, which builds a TParseError, may show it through the installed interface and
 * appends it to a shared list that owns it. A CParseErrorLoad brackets a load: the outermost one
 * shows and empties that list when it ends, then puts the mode back. Mode, list, overflow flag and
 * load depth are plain globals, used here without a lock.
 */
#include "core/ParseErrors.h"

#include "platform/Profile.h"
#include "platform/ResetRegistry.h"

namespace {

// Indexed by ParseErrorLanguage, so the order must match the enum: code 4, kLanguageTeX, picks
// "TeX/LaTeX".
const char* const kLanguageNames[] = {"HTML", "MML", "OpenMath", "SGML", "TeX/LaTeX", "XML"};

int g_mode = kParseErrorsIgnore;
TObList* g_collected = nullptr;
IParseErrorUi* g_ui = nullptr;
bool g_overflowed = false;  // the collection is full and says so
int g_loadDepth = 0;        // loads under way, the outermost counted first
unsigned g_reports = 0;    // every report, whatever the mode

// Leaves g_ui and g_reports as they are: an installed interface stays in use, and the report count
// does not go back.
void ResetReporter() {
  g_mode = kParseErrorsIgnore;
  g_loadDepth = 0;
  delete g_collected;
  g_collected = nullptr;
  g_overflowed = false;
}

// The mode and the collection are process-wide; a second start begins with
// mode 0 and nothing collected.
void EnsureResetRegistered() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  qv::RegisterReset("parse-error reporter", ResetReporter);
}

TObList& Collected() {
  EnsureResetRegistered();
  if (!g_collected) g_collected = new TObList;
  return *g_collected;
}

// The error to collect: itself while the collection has room, then once the
// entry that says the rest are dropped, then nothing.
TParseError* MakeCollectedError(int language, const char* message, int line, const char* source, UINT messageId) {
  // With a limit of 1000, reports 1 to 1000 are stored as they are, number 1001 becomes the
  // overflow entry, bearing the line and source of that report, and from 1002 on the result is
  // null. The list can thus hold 1001 entries.
  if (Collected().GetCount() < kMaxCollectedParseErrors)
    return new TParseError(language, message, line, source, messageId);
  if (g_overflowed) return nullptr;
  g_overflowed = true;
  CString text;
  if (!text.LoadString(kMsgTooManyParseErrors) || text.IsEmpty())
    text = "Too many errors: the ones after these are not listed.";
  return new TParseError(language, text, line, source, kMsgTooManyParseErrors);
}

}  // namespace

TParseError::TParseError(int language, const char* message, int line, const char* source, UINT messageId)
    : m_language(language >= 0 && language < int(std::size(kLanguageNames)) ? kLanguageNames[language] : ""),
      m_message(message ? message : "<missing message>"),
      m_source(source ? source : "<unknown>"),
      m_messageId(messageId) {
  if (line == kEndOfInputLine)
    m_line = "<end of input>";
  else
    m_line.Format("%d", line);
}

IParseErrorUi* SetParseErrorUi(IParseErrorUi* ui) {
  IParseErrorUi* previous = g_ui;
  g_ui = ui;
  return previous;
}

// The list takes over the new error, and ClearCollectedParseErrors deletes it. Mode values other
// than 1 and 2 count the report and do nothing else.
void ReportParseError(int language, const char* message, int line, const char* source, UINT messageId) {
  ++g_reports;
  if (g_mode != kParseErrorsShowEach && g_mode != kParseErrorsCollect) return;
  TParseError* error = MakeCollectedError(language, message, line, source, messageId);
  if (!error) return;
  // Whatever the dialog chooses, a shown error is collected too, so a
  // switch to "Show Errors When Finished" lists it at the end.
  if (g_mode == kParseErrorsShowEach && g_ui) g_ui->ShowParseError(*error, g_mode);
  Collected().AddTail(error);
}

void ReportParseErrorId(int language, UINT stringId, int line, const char* source) {
  ++g_reports;
  // Leaves before the string is loaded when its text would be thrown away, which keeps a flood of
  // errors cheap.
  if (g_mode == kParseErrorsIgnore || g_overflowed) return;
  CString message;
  if (!message.LoadString(stringId) || message.IsEmpty()) message = "Missing error message";
  ReportParseError(language, message, line, source, stringId);
}

void ReportTeXParseErrorId(UINT stringId, int line, const char* source) {
  ReportParseErrorId(kLanguageTeX, stringId, line, source);
}

void ReportTeXParseError(const char* message, int line, const char* source, UINT messageId) {
  ReportParseError(kLanguageTeX, message, line, source, messageId);
}

unsigned ParseErrorReports() { return g_reports; }

void ReportXmlParseError(const char* message, int line, const char* source) {
  ReportParseError(kLanguageXML, message, line, source);
}

int GetParseErrorMode() { return g_mode; }

void SetParseErrorMode(int mode) {
  EnsureResetRegistered();
  g_mode = mode;
}

int LoadParseErrorSetting() {
  SetParseErrorMode(int(GetProfileInt("Settings", "ReportParseErrors", 0)));
  return g_mode;
}

void SaveParseErrorSetting() {
  ClearCollectedParseErrors();
  WriteProfileInt("Settings", "ReportParseErrors", g_mode);
}

void ShowCollectedParseErrors() {
  TObList& errors = Collected();
  // In mode 1 each error has had its own dialog, so no list follows. Without an interface the
  // errors are deleted unseen.
  if (!errors.IsEmpty() && g_mode == kParseErrorsCollect && g_ui) {
    CString text;
    AppendParseErrorListText(text, errors);
    g_ui->ShowParseErrorList(text, ParseErrorListTitle(errors.GetCount()));
  }
  ClearCollectedParseErrors();
}

void ClearCollectedParseErrors() {
  TObList& errors = Collected();
  while (!errors.IsEmpty()) delete errors.RemoveHead();
  // The list has room again, so a later overflow must be able to add its own closing entry.
  g_overflowed = false;
}

const TObList& GetCollectedParseErrors() { return Collected(); }

// The depth is tested before it is raised, so only a load that finds it at 0 is the outermost.
CParseErrorLoad::CParseErrorLoad(int mode) : m_outermost(g_loadDepth == 0), m_savedMode(g_mode) {
  EnsureResetRegistered();
  ++g_loadDepth;
  if (m_outermost && mode != kKeepParseErrorMode) g_mode = mode;
}

CParseErrorLoad::~CParseErrorLoad() {
  // ResetReporter may have set the depth to 0 while this load was alive; the test keeps it from
  // going negative.
  if (g_loadDepth > 0) --g_loadDepth;
  if (!m_outermost) return;
  // Must come before the mode is restored, because it reads g_mode: with a saved mode 0 and a load
  // in mode 2, the reverse order would delete the errors without listing them.
  ShowCollectedParseErrors();
  g_mode = m_savedMode;
}

bool CParseErrorLoad::IsLoading() { return g_loadDepth > 0; }

void AppendParseErrorText(CString& text, const TParseError& error) {
  text += "Line ";
  text += error.m_line;
  text += " of ";
  text += error.m_source;
  text += "  [";
  text += error.m_language;
  text += "]:\r\n\t";
  text += error.m_message;
}

void AppendParseErrorListText(CString& text, const TObList& errors) {
  for (POSITION pos = errors.GetHeadPosition(); pos;) {
    AppendParseErrorText(text, *static_cast<const TParseError*>(errors.GetNext(pos)));
    text += "\r\n\r\n";
  }
}

CString ParseErrorListTitle(int count) {
  CString title;
  title.Format("%d quorvex Parsing Errors", count);
  return title;
}

void ShowMessageBoxById(UINT stringId) {
  CString text;
  text.LoadString(stringId);
  if (g_ui) g_ui->ShowMessageBox(text);
}
