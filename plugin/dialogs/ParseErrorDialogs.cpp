/*
 * Puts the parse-error reporter's calls on screen as modal dialogs. InstallParseErrorDialogs
 * registers one shared object, and its two dialog calls build a dialog on the stack and return
 * once it closes. The single-error dialog answers through the caller's mode pointer, while the
 * list dialog gives nothing back.
 */
#include "plugin/dialogs/ParseErrorDialogs.h"

namespace {

enum : int {
  kDialogOneError = 3001,
  kDialogErrorList = 3002,
  kStopShowing = 3003,
  kContinue = 3004,
  kShowWhenFinished = 3005,
  // Both dialogs show their text in a control with this id.
  kErrorText = 24511,
};

class ParseErrorDialogs : public IParseErrorUi {
 public:
  void ShowParseError(const TParseError& error, int& mode) override {
    CParseErrorDialog dialog(error, &mode);
    dialog.DoModal();
  }
  void ShowParseErrorList(const CString& text, const CString& title) override {
    CParseErrorListDialog dialog(text, title);
    dialog.DoModal();
  }
  void ShowMessageBox(const CString& text) override { AfxMessageBox(text, MB_OK); }
};

}  // namespace

CParseErrorDialog::CParseErrorDialog(const TParseError& error, int* mode, CWnd* parent)
    : CDialog(kDialogOneError, parent), m_pMode(mode) {
  AppendParseErrorText(m_text, error);
}

void CParseErrorDialog::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, kErrorText, m_text); }

BOOL CParseErrorDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    // Stays -1 for a click on any other button, so only the three choices write through m_pMode
    // and close the dialog here.
    int mode = -1;
    switch (LOWORD(wParam)) {
      case kContinue:
        mode = kParseErrorsShowEach;
        break;
      case kStopShowing:
        mode = kParseErrorsIgnore;
        break;
      case kShowWhenFinished:
        mode = kParseErrorsCollect;
        break;
    }
    if (mode >= 0) {
      *m_pMode = mode;
      OnOK();
      return TRUE;
    }
  }
  // Escape and the close box come as IDCANCEL: the mode stays.
  return CDialog::OnCommand(wParam, lParam);
}

CParseErrorListDialog::CParseErrorListDialog(const CString& text, const CString& title, CWnd* parent)
    : CDialog(kDialogErrorList, parent), m_text(text), m_title(title) {}

BOOL CParseErrorListDialog::OnInitDialog() {
  BOOL result = CDialog::OnInitDialog();
  // The constructor runs before the window exists, so the caption has to wait until now.
  SetWindowText(m_title);
  return result;
}

void CParseErrorListDialog::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, kErrorText, m_text); }

void InstallParseErrorDialogs() {
  // Static because the reporter is given only its address, which must stay valid after this
  // function returns.
  static ParseErrorDialogs dialogs;
  SetParseErrorUi(&dialogs);
}
