/*
 * Publishes the program's application object and carries it from its arguments to its exit code.
 * The constructor stores the object in g_app and AfxWinMain picks it up there, so the object must
 * exist before AfxWinMain is called. The arguments are stored before InitInstance runs, which lets
 * an override of it call ParseCommandLine.
 */
#include "platform/CWinApp.h"

#include "platform/DialogScript.h"
#include "platform/ProgramFolder.h"
#include "platform/ResourceModule.h"

namespace {
CWinApp* g_app = nullptr;
}

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL) {
  if (!flag && m_strFileName.IsEmpty()) m_strFileName = param;
}

CWinApp::CWinApp(LPCSTR appName) {
  CString path = qv::GetProgramPath();
  exeName_ = qv::ProgramNameOf(path).str();
  appName_ = appName ? appName : exeName_;
  // Both pointers look into the member strings, so changing either string later means setting its
  // pointer again.
  m_pszAppName = appName_.c_str();
  m_pszExeName = exeName_.c_str();
  m_hInstance = AfxGetInstanceHandle();
  AfxSetAppName(m_pszAppName);
  g_app = this;
}

CWinApp::~CWinApp() {
  // A newer object may have taken g_app since, and it must stay published.
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return m_nExitCode; }

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  // The window of the message and then its parents, each with an object of
  // its own, may take the message.
  for (HWND h = msg->hwnd; h; h = (GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr)
    if (CWnd* wnd = CWnd::FromHandlePermanent(h); wnd && wnd->PreTranslateMessage(msg)) return TRUE;
  return FALSE;
}

int CWinApp::Run() {
  MSG msg{};
  while (::GetMessage(&msg, nullptr, 0, 0)) {
    if (PreTranslateMessage(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  m_nExitCode = int(msg.wParam);
  return ExitInstance();
}

void CWinApp::SetCommandLine(int argc, const char* const* argv) {
  args_.clear();
  for (int i = 0; i < argc; ++i) args_.emplace_back(argv[i] ? argv[i] : "");
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  // Index 0 is the program's own name. For prog, /s, a.txt the calls are (s, TRUE, FALSE) and
  // (a.txt, FALSE, TRUE).
  for (size_t i = 1; i < args_.size(); ++i) {
    const char* arg = args_[i].c_str();
    BOOL flag = arg[0] == '/' || arg[0] == '-';
    info.ParseParam(flag ? arg + 1 : arg, flag, i + 1 == args_.size());
  }
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

int AfxWinMain(int argc, const char* const* argv) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->SetCommandLine(argc, argv);
  qv::InstallDialogScriptFromEnvironment();
  if (!app->InitInstance()) {
    if (app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd)) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}
