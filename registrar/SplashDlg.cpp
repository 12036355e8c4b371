#include "registrar/SplashDlg.h"

#include <algorithm>
#include <cstdlib>

#include "platform/CMenu.h"
#include "platform/Icons.h"
#include "platform/ResourceModule.h"
#include "registrar/ProductFile.h"
#include "registrar/RegApp.h"
#include "registrar/RegBitmaps.h"
#include "registrar/RegConstants.h"
#include "registrar/RegException.h"
#include "registrar/RegistrationData.h"
#include "registrar/SmallDialogs.h"
#include "registrar/SystemInfo.h"

namespace {

constexpr UINT_PTR kTimer = 1;
constexpr int kExitConfirmationId = 1049;
constexpr int kYes = 1158;
constexpr int kAboutCommand = 16;
constexpr UINT kAboutStringId = 101;
constexpr int kLongestDelay = 24 * 60 * 60;

// A number as the C library's atoi reads it (leading blanks, a sign,
// digits), bounded so that it cannot overflow.
long LeadingNumber(const char* text, long bound) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long n = 0;
  for (; *text >= '0' && *text <= '9'; ++text) n = std::min(bound, n * 10 + (*text - '0'));
  return negative ? -n : n;
}

bool IsKeyOrButtonPress(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      return true;
  }
  return false;
}

}  // namespace

int SplashDelaySeconds() {
  long seconds = LeadingNumber(CRegCommandLineInfo::GetOption(RegOption::SplashDelay), kLongestDelay);
  return int(std::clamp(seconds, 0L, long(kLongestDelay)));
}

CSplashDlg::CSplashDlg(CWnd* parent) : CRegDialog(1124, parent) {
  m_hIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kIconId));
}

int CSplashDlg::OnCreate(LPCREATESTRUCT cs) {
  int result = CRegDialog::OnCreate(cs);
  // The window is as large as the splash picture, where it stands.
  SIZE size = GetBitmapSize(kSplashBitmap);
  if (size.cx > 0 && size.cy > 0) {
    CClientDC dc(this);
    dc.DPtoLP(&size);
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
  }
  ShowWindow(SW_SHOW);
  return result;
}

void CSplashDlg::FillProducts() {
  CSystemInfo* info = GetSystemInfo();
  CProductFile* file = GetProductFile();
  if (file && file->GetProductType() == "SUITE") {
    info->SetProdName(file->GetProductName());
    CRegApp* app = GetRegApp();
    info->CollectListedProducts(app ? app->m_cmdInfo.m_plainArgs : std::vector<CString>{});
  }
  if (file && std::atoi(info->GetNumOfProds()) == 0) info->CollectProductFileProducts();
  if (std::atoi(info->GetNumOfProds()) == 0) {
    info->SetNumOfProds("1");
    info->SetItem("prod1", "ZorvikLexNone");
    info->SetProdName("Unknown");
  }
}

BOOL CSplashDlg::OnInitDialog() {
  GetRegistrationData()->LoadRecordFromRegistry();
  FillProducts();
  CRegDialog::OnInitDialog();
  SetPalette(GetRegApp() ? GetRegApp()->m_pSplashPalette.get() : nullptr);
  CString about;
  about.LoadString(kAboutStringId);
  if (CMenu* menu = GetSystemMenu(FALSE); menu && !about.IsEmpty()) {
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, kAboutCommand, about);
  }
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  StartTimer();
  return TRUE;
}

// A delay of 0 fires at once: the timer's message is posted rather than
// left to the system's shortest period.
void CSplashDlg::StartTimer() {
  int seconds = SplashDelaySeconds();
  if (seconds == 0) {
    PostMessage(WM_TIMER, kTimer);
    return;
  }
  SetTimer(kTimer, UINT(seconds) * 1000u, nullptr);
}

BOOL CSplashDlg::PreTranslateMessage(MSG* msg) {
  // A key or a click starts the wizard at once, while the splash shows.
  if (IsWindowVisible() && IsKeyOrButtonPress(msg->message)) {
    PostMessage(WM_TIMER, kTimer);
    return TRUE;
  }
  return FALSE;
}

void CSplashDlg::OnPaint() {
  CPaintDC dc(this);
  RECT r{};
  GetClientRect(&r);
  DrawBitmap(&dc, r, kSplashBitmap, 0, 0);
}

void CSplashDlg::OnTimer(UINT_PTR id) {
  if (id != kTimer) {
    CRegDialog::OnTimer(id);
    return;
  }
  KillTimer(kTimer);
  m_transition = {WizardStep::Contact, WizardStep::End};
  EndDialog(IDOK);
}

// Only from outside: the splash has no close box, and Alt+F4 is a key
// press that starts the wizard.
void CSplashDlg::OnClose() {
  KillTimer(kTimer);
  CRegException e(kExitConfirmationId);
  if (ReportError(&e) == kYes) {
    m_transition = {WizardStep::End, WizardStep::End};
    EndDialog(IDCANCEL);
    return;
  }
  StartTimer();
}

BOOL CSplashDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == kAboutCommand) {
    CAboutDlg about;
    about.DoModal();
    *result = 0;
    return TRUE;
  }
  return CRegDialog::OnWndMsg(message, wParam, lParam, result);
}
