/*
 * Turns message numbers into what the user sees and hands the answer back. A CRegException fixes
 * its text when it is constructed, and ReportError later sorts its number through KindOf into a
 * message box, the installed exit dialog, the connection-failed loop or nothing. The installed
 * dialogs sit in one static record that the reset registry empties. The loop learns the user's
 * choice from the shared registration record and reaches the running page through the application
 * object.
 */
#include "registrar/RegException.h"

#include <algorithm>
#include <cstring>

#include "platform/CWinApp.h"
#include "platform/ResetRegistry.h"
#include "registrar/RegApp.h"
#include "registrar/RegistrationData.h"

IMPLEMENT_DYNAMIC(CRegException, CException)

namespace {

constexpr UINT kCaptionId = 564;
constexpr int kPrinterMissingId = 126;
constexpr int kConnectionFailedOk = 1155;
constexpr int kSubmitButton = 1002;

enum class Kind { Nothing, Warning, YesNo, ExitConfirmation, ConnectionFailed };

// A number not listed falls to Nothing, and ReportError then shows no box and answers 0, so a new
// message needs its case here.
Kind KindOf(int id) {
  switch (id) {
    case 102: case 103: case 104: case 105: case 106: case 107: case 108: case 109:
    case 111: case 112: case 113: case 114: case 123: case 125: case 126:
    case 133: case 134: case 605: case 606: case 935:
      return Kind::Warning;
    case 115: case 124: case 135: case 136: case 137: case 601: case 602: case 603:
      return Kind::YesNo;
    case 127:
      return Kind::ConnectionFailed;
    case 1049:
      return Kind::ExitConfirmation;
  }
  return Kind::Nothing;
}

struct Installed {
  IExitConfirmation* exit = nullptr;
  IConnectionFailedDialog* connectionFailed = nullptr;
};

Installed& I() {
  static Installed installed;
  static bool registered = false;
  if (!registered) {
    registered = true;
    qv::RegisterReset("registrar.dispatcher", [] { I() = Installed{}; });
  }
  return installed;
}

// A box owned by the main window of the moment, none while there is none.
int ShowBox(const CString& text, UINT buttons) {
  CWnd* main = AfxGetMainWnd();
  HWND owner = main && ::IsWindow(main->m_hWnd) ? main->m_hWnd : nullptr;
  CString caption;
  caption.LoadString(kCaptionId);
  return ::MessageBox(owner, text, caption, buttons | MB_ICONWARNING);
}

IAdditionalInfoPage* RunningPage() {
  CRegApp* app = GetRegApp();
  // Null as well when the running application is not a CRegApp, so callers test the page before
  // using it.
  return app ? app->m_pAdditionalInfoPage : nullptr;
}

// The connection-failed dialog until it ends with anything but a choice
// that needs it again; then the follow-up acts on the page through posted
// messages, so it runs after the dispatcher and its caller have returned.
int RunConnectionFailedLoop(const CString& text) {
  IConnectionFailedDialog* dialog = I().connectionFailed;
  if (!dialog) return 0;
  enum class FollowUp { None, ClosePage, SubmitAgain } followUp = FollowUp::None;
  CString shown = text;
  INT_PTR result = 0;
  for (;;) {
    // Cleared before each run, so a choice left from the last round cannot be taken for this
    // one's.
    GetRegistrationData()->SetConnectChoiceNone();
    result = dialog->RunConnectionFailedDialog(shown);
    if (result != kConnectionFailedOk) break;
    CRegistrationData* record = GetRegistrationData();
    if (record->IsConnectChoicePrint()) {
      IAdditionalInfoPage* page = RunningPage();
      // Without a page nothing can be printed, so that counts as a failed print: the dialog comes
      // back with string 126 in place of the first text.
      if (!page || page->PrintRegistration() != 0) {
        shown.LoadString(kPrinterMissingId);
        continue;
      }
      followUp = FollowUp::ClosePage;
    } else if (record->IsConnectChoiceSubmit()) {
      followUp = FollowUp::SubmitAgain;
    }
    break;
  }
  // Asked for again after the loop, because the running page may have changed while the modal
  // dialog was up.
  IAdditionalInfoPage* page = RunningPage();
  HWND hwnd = page ? page->GetPageWindow() : nullptr;
  if (hwnd && followUp == FollowUp::ClosePage) {
    // Has to come before the posted WM_CLOSE is handled, or the page would ask the user before
    // closing.
    page->SetClosing(TRUE);
    ::PostMessage(hwnd, WM_CLOSE, 0, 0);
  } else if (hwnd && followUp == FollowUp::SubmitAgain) {
    ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(kSubmitButton, BN_CLICKED),
                  reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, kSubmitButton)));
  }
  return int(result);
}

}  // namespace

CRegException::CRegException(int messageId, CWnd* focusCtrl) : CRegException(messageId, CString(), focusCtrl) {}

CRegException::CRegException(int messageId, const CString& prefix, CWnd* focusCtrl)
    : m_nMessageId(messageId), m_strText(prefix), m_pFocusCtrl(focusCtrl) {
  // Loaded into a string of its own, since LoadString replaces its target's contents and would
  // drop the prefix.
  CString text;
  text.LoadString(UINT(messageId));
  m_strText += text;
}

BOOL CRegException::GetErrorMessage(char* buffer, UINT maxLength, UINT* helpContext) const {
  if (helpContext) *helpContext = 0;
  if (!buffer || maxLength == 0) return FALSE;
  // Cuts the text to leave room for the terminator: with maxLength 5, "Printer" becomes "Prin",
  // and the answer is still TRUE.
  size_t n = std::min(size_t(maxLength - 1), size_t(m_strText.GetLength()));
  std::memcpy(buffer, m_strText.c_str(), n);
  buffer[n] = '\0';
  return TRUE;
}

void SetExitConfirmation(IExitConfirmation* confirmation) { I().exit = confirmation; }

void SetConnectionFailedDialog(IConnectionFailedDialog* dialog) { I().connectionFailed = dialog; }

int ReportError(CRegException* e) {
  if (!e) return 0;
  switch (KindOf(e->GetMessageId())) {
    case Kind::Warning: return ShowBox(e->GetText(), MB_OK);
    case Kind::YesNo: return ShowBox(e->GetText(), MB_YESNO);
    case Kind::ExitConfirmation: return I().exit ? int(I().exit->RunExitDialog()) : 0;
    case Kind::ConnectionFailed: return RunConnectionFailedLoop(e->GetText());
    case Kind::Nothing: break;
  }
  return 0;
}
