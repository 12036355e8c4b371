// The class library's application object and command-line parsing. A
// program makes one CWinApp (its own class), then calls AfxWinMain, which
// runs InitInstance; when that answers FALSE the program ends at once
// through ExitInstance, otherwise Run takes messages until WM_QUIT and then
// calls ExitInstance. AfxWinMain returns ExitInstance's exit code.
#pragma once

#include <string>
#include <vector>

#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/CWnd.h"
#include "platform/winuser.h"

// Receives the command line one argument at a time (CWinApp::ParseCommandLine).
class CCommandLineInfo : public CObject {
 public:
  CCommandLineInfo() = default;
  ~CCommandLineInfo() override = default;

  // param: the argument, without its leading '/' or '-' when it is an
  // option (flag TRUE); last: TRUE for the last argument. The base class
  // keeps the first plain argument as the file name.
  virtual void ParseParam(const char* param, BOOL flag, BOOL last);

  CString m_strFileName;
};

class CWinApp : public CObject {
 public:
  // The application's name; without one, the program file's name without
  // its extension. It becomes the platform's application name (the caption
  // of AfxMessageBox). The newest application object is AfxGetApp().
  explicit CWinApp(LPCSTR appName = nullptr);
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance();
  // The platform's exit processing; answers the exit code (the WM_QUIT
  // code when Run ended the program, else 0).
  virtual int ExitInstance();
  // Takes and dispatches messages until WM_QUIT, then ExitInstance.
  virtual int Run();
  // Offers a message to the class library's windows before it is dispatched.
  virtual BOOL PreTranslateMessage(MSG* msg);

  // Calls ParseParam for every argument after the program's own name.
  void ParseCommandLine(CCommandLineInfo& info);
  // Three-dimensional control drawing; the layer's controls always have it.
  BOOL Enable3dControls() { return TRUE; }

  // Set by AfxWinMain (tests may set them before calling it).
  void SetCommandLine(int argc, const char* const* argv);
  const std::vector<std::string>& GetArguments() const { return args_; }

  const char* m_pszAppName = nullptr;
  const char* m_pszExeName = nullptr;
  CWnd* m_pMainWnd = nullptr;
  HINSTANCE m_hInstance = nullptr;

 protected:
  int m_nExitCode = 0;

 private:
  std::string appName_;
  std::string exeName_;
  std::vector<std::string> args_;
};

CWinApp* AfxGetApp();
// The application's main window, or null.
CWnd* AfxGetMainWnd();
// Runs the application object made before: the command line, InitInstance
// and then ExitInstance or Run. -1 when there is no application object.
int AfxWinMain(int argc, const char* const* argv);
