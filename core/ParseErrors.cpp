#include "core/ParseErrors.h"

#include "platform/Profile.h"
#include "platform/ResetRegistry.h"

namespace {

const char* const kLanguageNames[] = {"HTML", "MML", "OpenMath", "SGML", "TeX/LaTeX", "XML"};

int g_mode = kParseErrorsIgnore;
TObList* g_collected = nullptr;
IParseErrorUi* g_ui = nullptr;

void ResetReporter() {
  g_mode = kParseErrorsIgnore;
  delete g_collected;
  g_collected = nullptr;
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

}  // namespace

TParseError::TParseError(int language, const char* message, int line, const char* source)
    : m_language(language >= 0 && language < int(std::size(kLanguageNames)) ? kLanguageNames[language] : ""),
      m_message(message ? message : "<missing message>"),
      m_source(source ? source : "<unknown>") {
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

void ReportParseError(int language, const char* message, int line, const char* source) {
  if (g_mode == kParseErrorsShowEach) {
    auto* error = new TParseError(language, message, line, source);
    if (g_ui) g_ui->ShowParseError(*error, g_mode);
    // Whatever the dialog chose, a shown error is collected too, so a
    // switch to "Show Errors When Finished" lists it at the end.
    Collected().AddTail(error);
  } else if (g_mode == kParseErrorsCollect) {
    Collected().AddTail(new TParseError(language, message, line, source));
  }
}

void ReportParseErrorId(int language, UINT stringId, int line, const char* source) {
  if (g_mode == kParseErrorsIgnore) return;
  CString message;
  if (!message.LoadString(stringId) || message.IsEmpty()) message = "Missing error message";
  ReportParseError(language, message, line, source);
}

void ReportTeXParseErrorId(UINT stringId, int line, const char* source) {
  ReportParseErrorId(kLanguageTeX, stringId, line, source);
}

void ReportTeXParseError(const char* message, int line, const char* source) {
  ReportParseError(kLanguageTeX, message, line, source);
}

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
}

const TObList& GetCollectedParseErrors() { return Collected(); }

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
