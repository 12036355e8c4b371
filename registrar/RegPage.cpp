/*
 * Gives the wizard's dialogs their shared palette, titles and exit behaviour. ApplyConventions
 * fetches the palette from the application, SetPalette keeps the borrowed pointer, and OnWndMsg
 * realises it again when the system announces palette changes. On a page the close box runs
 * through OnCancel and ConfirmExit to EndPage, which records the transition before it ends the
 * dialog, so it can be read once the modal loop returns.
 */
#include "registrar/RegPage.h"

#include "platform/CWinApp.h"
#include "platform/Icons.h"
#include "platform/ResourceModule.h"
#include "registrar/LanguageProfile.h"
#include "registrar/RegApp.h"
#include "registrar/RegBitmaps.h"
#include "registrar/RegException.h"

namespace {

constexpr int kExitConfirmationId = 1049;
constexpr int kYes = 1158;
// Where the pictures stand on a page, in pixels of its client area.
constexpr int kBottomPictureRise = 44;
constexpr int kTopPictureInset = 200;
constexpr int kTopPictureDrop = 30;

}  // namespace

CRegDialog::CRegDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

void CRegDialog::SetPalette(CPalette* palette) {
  m_pPalette = palette;
  if (m_hWnd) RealizeOwnPalette(FALSE);
}

BOOL CRegDialog::RealizeOwnPalette(BOOL background) {
  if (!m_pPalette || !m_hWnd) return FALSE;
  CClientDC dc(this);
  CPalette* old = dc.SelectPalette(m_pPalette, background);
  UINT changed = dc.RealizePalette();
  if (old) dc.SelectPalette(old, TRUE);
  // RealizePalette returns how many entries were mapped anew; zero means the pixels on screen are
  // still right and no redraw is needed.
  if (!changed) return FALSE;
  Invalidate();
  return TRUE;
}

BOOL CRegDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_QUERYNEWPALETTE:
      *result = RealizeOwnPalette(FALSE);
      return TRUE;
    case WM_PALETTECHANGED: {
      // The window that changed the palette realised its own already.
      auto changer = reinterpret_cast<HWND>(wParam);
      // Answering its own change would realise the palette again and could start an endless round
      // of these messages.
      if (changer != m_hWnd && !::IsChild(m_hWnd, changer)) RealizeOwnPalette(TRUE);
      *result = 0;
      return TRUE;
    }
    case WM_QUERYDRAGICON:
      *result = reinterpret_cast<LRESULT>(m_hIcon);
      return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void CRegDialog::ApplyConventions(std::initializer_list<int> titleIds) {
  CRegApp* app = GetRegApp();
  SetPalette(app ? app->m_pSplashPalette.get() : nullptr);
  SetIcon(m_hIcon, FALSE);
  CString caption;
  caption.LoadString(kCaptionId);
  SetWindowText(caption);
  if (!GetLanguageProfile()->UsesBoldTitles()) return;
  for (int id : titleIds) {
    CWnd* title = GetDlgItem(id);
    if (!title) continue;
    auto font = reinterpret_cast<HFONT>(title->SendMessage(WM_GETFONT));
    LOGFONTA lf{};
    if (!font || !::GetObjectA(font, sizeof lf, &lf)) continue;
    // One bold font serves every title of the window and lives as long as it.
    if (!m_boldFont.GetSafeHandle()) {
      // Only the weight changes. Face and height come from the first title whose font can be read,
      // and later titles take that same font.
      lf.lfWeight = FW_BOLD;
      m_boldFont.CreateFontIndirect(&lf);
    }
    title->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_boldFont.GetSafeHandle()), TRUE);
  }
}

CWizardPage::CWizardPage(UINT templateId, CWnd* parent) : CRegDialog(templateId, parent) {
  m_hIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kIconId));
  if (CWinApp* app = AfxGetApp()) app->m_pMainWnd = this;
}

CWizardPage::~CWizardPage() {
  // Another page built in the meantime may have made itself the main window; its pointer must
  // survive this destructor.
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}

BOOL CWizardPage::PreTranslateMessage(MSG* msg) {
  bool escape = (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR) &&
                msg->wParam == VK_ESCAPE;
  // Left alone, the dialog manager would turn Escape into a cancel command and so open the exit
  // confirmation. A hidden page passes the key on.
  if (escape && IsWindowVisible()) return TRUE;
  return CRegDialog::PreTranslateMessage(msg);
}

BOOL CWizardPage::ConfirmExit() {
  CRegException e(kExitConfirmationId);
  // Any answer but kYes leaves the page open and its transition unchanged.
  if (ReportError(&e) != kYes) return FALSE;
  EndPage({WizardStep::End, WizardStep::End});
  return TRUE;
}

void CWizardPage::EndPage(WizardTransition next) {
  m_transition = next;
  EndDialog(IDCANCEL);
}

void CWizardPage::OnCancel() { ConfirmExit(); }

void CWizardPage::OnPaint() {
  CPaintDC dc(this);
  RECT r{};
  GetClientRect(&r);
  // Offsets count from the far edges: in a client area 600 wide and 400 high, the bottom picture
  // starts at 400 - 44 = 356 down and the top one at 600 - 200 = 400 across.
  DrawTransparentBitmap(&dc, r, kBottomBitmap, 0, r.bottom - r.top - kBottomPictureRise, kSeeThrough);
  if (ShowsTopPicture())
    DrawTransparentBitmap(&dc, r, kTopBitmap, r.right - r.left - kTopPictureInset, kTopPictureDrop, kSeeThrough);
}
