// The one way every reader reports a parse error: with a language code, a
// message, a line number and a source name. The mode (the per-user setting
// "ReportParseErrors") decides what happens: 0 nothing, 1 a dialog for each
// error (and collect it), 2 collect and show them all when the load ends.
#pragma once

#include "core/ObLists.h"
#include "platform/CObject.h"
#include "platform/CString.h"

enum ParseErrorLanguage {
  kLanguageHTML = 0,
  kLanguageMML = 1,
  kLanguageOpenMath = 2,
  kLanguageSGML = 3,
  kLanguageTeX = 4,
  kLanguageXML = 5,
};

enum ParseErrorMode {
  kParseErrorsIgnore = 0,
  kParseErrorsShowEach = 1,
  kParseErrorsCollect = 2,
};

// The line an input stack answers when no source is open.
constexpr int kEndOfInputLine = 2147483647;

// The collection keeps this many errors; the next one is replaced by one
// entry with message 25096 and the rest are dropped until the collection is
// emptied. A hostile document can make millions of errors.
constexpr int kMaxCollectedParseErrors = 1000;
constexpr UINT kMsgTooManyParseErrors = 25096;

// One reported error, as the four texts it is shown with, and the number of
// its message when it came from the string table (0 for a text).
class TParseError : public CObject {
 public:
  TParseError(int language, const char* message, int line, const char* source, UINT messageId = 0);

  CString m_language;  // "TeX/LaTeX" and the like; empty for an unknown code
  CString m_message;   // "<missing message>" when there was none
  CString m_line;      // the number, or "<end of input>"
  CString m_source;    // "<unknown>" when there was none
  UINT m_messageId = 0;
};

// What the reporter shows. The dialogs come with the window layer; until one
// is installed nothing is shown (as if each dialog were answered with its
// default button).
class IParseErrorUi {
 public:
  virtual ~IParseErrorUi() = default;
  // The modal dialog for one error; its buttons may change the mode.
  virtual void ShowParseError(const TParseError& error, int& mode) = 0;
  // One dialog listing all collected errors, with its title.
  virtual void ShowParseErrorList(const CString& text, const CString& title) = 0;
  // A message box with an OK button.
  virtual void ShowMessageBox(const CString& text) = 0;
};

// Installs the interface (null for none); returns the previous one. The
// reporter does not own it.
IParseErrorUi* SetParseErrorUi(IParseErrorUi* ui);

// MESSAGEID names the numbered message a text was made from (0: none).
void ReportParseError(int language, const char* message, int line, const char* source, UINT messageId = 0);
void ReportParseErrorId(int language, UINT stringId, int line, const char* source);
void ReportTeXParseErrorId(UINT stringId, int line, const char* source);
void ReportTeXParseError(const char* message, int line, const char* source, UINT messageId = 0);
void ReportXmlParseError(const char* message, int line, const char* source);
// Grows with every report, shown, collected or ignored: a caller that keeps
// what a parse made compares it to know whether the parse reported
// anything.
unsigned ParseErrorReports();

int GetParseErrorMode();
void SetParseErrorMode(int mode);
// "Settings"/"ReportParseErrors", default 0.
int LoadParseErrorSetting();
void SaveParseErrorSetting();

// In mode 2 shows the collected errors in one list; in every mode then
// deletes them.
void ShowCollectedParseErrors();
void ClearCollectedParseErrors();
const TObList& GetCollectedParseErrors();

// One load of a document or data file, for the time it lives. The outermost
// load remembers the mode (and sets MODE for its time unless MODE is
// kKeepParseErrorMode); when it ends it shows the errors collected since it
// began (ShowCollectedParseErrors) and restores the remembered mode, so that
// a choice made in a dialog lasts for that load only. A load begun while
// another is under way (a MathML island read inside a TeX document) is part
// of the outer one: it changes neither the mode nor the collection, so its
// errors join the outer load's, are reported as the outer load's mode says
// and are shown with them when the outer load ends.
constexpr int kKeepParseErrorMode = -1;
class CParseErrorLoad {
 public:
  explicit CParseErrorLoad(int mode = kKeepParseErrorMode);
  ~CParseErrorLoad();
  CParseErrorLoad(const CParseErrorLoad&) = delete;
  CParseErrorLoad& operator=(const CParseErrorLoad&) = delete;

  bool IsOutermost() const { return m_outermost; }
  // Whether a load is under way.
  static bool IsLoading();

 private:
  bool m_outermost;
  int m_savedMode;
};

// "Line <line> of <source>  [<language>]:\r\n\t<message>"
void AppendParseErrorText(CString& text, const TParseError& error);
// Each error's text followed by "\r\n\r\n".
void AppendParseErrorListText(CString& text, const TObList& errors);
// "<count> quorvex Parsing Errors"
CString ParseErrorListTitle(int count);
void ShowMessageBoxById(UINT stringId);
