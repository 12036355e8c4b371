/*
 * Runs the wizard's small modal dialogs, which answer the caller through the button id passed to
 * EndDialog. Each OnCommand handles the clicks it knows and hands everything else to CDialog. The
 * connection-failed dialog also works on the shared registration record: it clears the earlier
 * choice when constructed and stores the new one when a choice button is clicked.
 */
#include "registrar/SmallDialogs.h"

#include "platform/Icons.h"
#include "platform/ResourceModule.h"
#include "registrar/CountryProfile.h"
#include "registrar/RegistrationData.h"

namespace {

constexpr int kSubmitNow = 1163;
constexpr int kPrint = 1052;
constexpr int kMessage = 1050;
constexpr int kOk = 1155;
constexpr int kCancel = 1156;
constexpr UINT kPrintOrFaxId = 2120;
constexpr int kStatement = 1111;

void SetCaption(CWnd* wnd) {
  CString caption;
  caption.LoadString(kCaptionId);
  wnd->SetWindowText(caption);
}

// The low word of wParam holds the control's id and the high word its notification, so other
// notifications of the same button are not taken for clicks.
bool Clicked(WPARAM wParam, int id) { return LOWORD(wParam) == id && HIWORD(wParam) == BN_CLICKED; }

// A string of the current module when it has one.
bool Optional(UINT id, CString* text) { return text->LoadString(id) && !text->IsEmpty(); }

CString String(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

}  // namespace

BOOL CExitConfirmDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetCaption(this);
  ::SetForegroundWindow(m_hWnd);
  return TRUE;
}

BOOL CExitConfirmDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  for (int id : {1158, 1159}) {
    if (!Clicked(wParam, id)) continue;
    EndDialog(id);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

CConnectFailedDlg::CConnectFailedDlg(const CString& message, CWnd* parent)
    : CDialog(1129, parent), m_strMessage(message), m_pRecord(GetRegistrationData()) {
  m_pRecord->SetConnectChoiceNone();
}

BOOL CConnectFailedDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetCaption(this);
  ::SetForegroundWindow(m_hWnd);
  return TRUE;
}

void CConnectFailedDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, kMessage, m_strMessage);
  // The print button gets the alternative text only when the profile of the record's country
  // accepts fax; otherwise the template's text stays.
  int country = m_pRecord->GetAddressSection()->GetCountryIndex();
  if (GetCountryProfile(country)->AcceptsFax()) SetDlgItemText(kPrint, String(kPrintOrFaxId));
}

BOOL CConnectFailedDlg::PreTranslateMessage(MSG* msg) {
  // All three messages of an Escape press are swallowed while the dialog shows, since CDialog
  // would otherwise treat the key as Cancel and close it.
  bool escape = (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR) &&
                msg->wParam == VK_ESCAPE;
  if (escape && IsWindowVisible()) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

BOOL CConnectFailedDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (Clicked(wParam, kSubmitNow)) {
    // This click and the print click only record a choice; the dialog stays open until OK or
    // Cancel ends it.
    m_pRecord->SetConnectChoiceSubmit();
    return TRUE;
  }
  if (Clicked(wParam, kPrint)) {
    m_pRecord->SetConnectChoicePrint();
    return TRUE;
  }
  for (int id : {kOk, kCancel}) {
    if (!Clicked(wParam, id)) continue;
    EndDialog(id);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// The statement: paragraph A (875, then 876 when there is one, after 880
// when there is one), B (877 and 878) run together with 936, then 879,
// 937 and 938, separated by blank lines.
CPrivacyDlg::CPrivacyDlg(CWnd* parent) : CDialog(1134, parent) {
  CString a = String(875), extra;
  if (Optional(876, &extra)) a += extra;
  // The optional texts join paragraph A without a separator: 880 "X", 875 "Y" and 876 "Z" give
  // "XYZ".
  if (Optional(880, &extra)) a = extra + a;
  CString b = String(877);
  if (Optional(878, &extra)) b += extra;
  // Built in the constructor, so GetText works without the window being shown.
  m_strText = a + "\n\n" + b + String(936) + "\n\n" + String(879) + "\n\n" + String(937) + "\n\n" + String(938);
}

BOOL CPrivacyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetCaption(this);
  ::SetForegroundWindow(m_hWnd);
  return TRUE;
}

void CPrivacyDlg::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, kStatement, m_strText); }

BOOL CPrivacyDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (Clicked(wParam, 1154)) {
    EndDialog(1154);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

CThankYouDlg::CThankYouDlg(CWnd* parent) : CRegDialog(1127, parent) {
  m_hIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kIconId));
}

BOOL CThankYouDlg::OnInitDialog() {
  CRegDialog::OnInitDialog();
  ApplyConventions({1099});
  return TRUE;
}

BOOL CThankYouDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (Clicked(wParam, 1157)) {
    EndDialog(1157);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}
