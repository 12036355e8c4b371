/*
 * Runs dialogs built from templates and moves data between their controls and members. Creation
 * installs a hook that attaches the object to the dialog window, so WM_INITDIALOG reaches
 * OnInitDialog, which loads the controls through UpdateData(FALSE). OK saves through
 * UpdateData(TRUE) and ends the dialog only if that succeeds; Cancel ends it without saving. The
 * exchange functions share one CDataExchange, whose last prepared control is the one a failed
 * check returns the focus to. Failure travels as an exception from Fail to UpdateData, skipping
 * the remaining exchanges.
 */
#include "platform/CDialog.h"

#include <charconv>
#include <cstdio>

#include "platform/DialogTemplate.h"
#include "platform/WindowLayer.h"

namespace {

// Thrown by CDataExchange::Fail and caught by UpdateData: the exchange
// stops at the control that failed.
struct DataExchangeFailed {};

// The hook is removed before subclassing, so the windows created next, such as the dialog's
// controls, are not attached to this object as well.
void AttachOnCreate(HWND hwnd, void* context) {
  qv::SetCreationHook(nullptr, nullptr);
  static_cast<CWnd*>(context)->SubclassWindow(hwnd);
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int id) {
  HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  if (!control) Fail();
  last_ = control;
  return control;
}

void CDataExchange::Fail() {
  if (last_ && m_bSaveAndValidate) {
    ::SetFocus(last_);
    ::SendMessage(last_, EM_SETSEL, 0, -1);
  }
  throw DataExchangeFailed{};
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    ::SetWindowText(control, value);
    return;
  }
  int n = ::GetWindowTextLength(control);
  char* buffer = value.GetBuffer(n + 1);
  ::GetWindowText(control, buffer, n + 1);
  value.ReleaseBuffer();
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    // The longest int, -2147483648, takes 11 characters, so 15 plus the terminator suffice.
    char text[16];
    *std::to_chars(text, text + 15, value).ptr = 0;
    ::SetWindowText(control, text);
    return;
  }
  BOOL ok = FALSE;
  // Read into a local first, so text that is no integer leaves the member unchanged.
  int v = int(::GetDlgItemInt(dx->m_pDlgWnd->m_hWnd, id, &ok, TRUE));
  if (!ok) {
    AfxMessageBox("Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
  }
  value = v;
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    value = int(::SendMessage(control, BM_GETCHECK, 0, 0));
  else
    ::SendMessage(control, BM_SETCHECK, WPARAM(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = -1;
  // The group runs from this button up to the next control with WS_GROUP.
  int index = 0;
  // Every sibling up to the next group counts, not just buttons. Saving with the third control
  // checked gives 2; loading with -1 matches no index and clears the group.
  for (HWND c = control; c; c = ::GetWindow(c, GW_HWNDNEXT), ++index) {
    if (c != control && (::GetWindowLongPtr(c, GWL_STYLE) & WS_GROUP)) break;
    if (dx->m_bSaveAndValidate) {
      if (::SendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessage(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum) {
  if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum)) return;
  char text[96];
  std::snprintf(text, sizeof text, "Please enter an integer between %d and %d.", minimum, maximum);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  dx->Fail();
}

IMPLEMENT_DYNAMIC(CDialog, CWnd)

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

HWND CDialog::CreateFromTemplate(HWND owner) {
  qv::DialogTemplate tmpl;
  if (m_hWnd || !qv::LoadDialogTemplate(int(m_nIDTemplate), &tmpl)) return nullptr;
  // The object is attached from the dialog's first message, so that
  // OnInitDialog runs as its handler of WM_INITDIALOG.
  qv::SetCreationHook(AttachOnCreate, this);
  HWND dialog = qv::CreateDialogFromTemplate(tmpl, owner, nullptr, 0);
  // Also covers a creation that failed before any window came up, which would leave the hook to
  // catch an unrelated window.
  qv::SetCreationHook(nullptr, nullptr);
  return dialog;
}

INT_PTR CDialog::DoModal() {
  // GA_ROOT climbs from a child parent to its top-level window, which is what an owner has to be.
  HWND owner = m_pParentWnd ? ::GetAncestor(m_pParentWnd->m_hWnd, GA_ROOT) : ::GetActiveWindow();
  HWND dialog = CreateFromTemplate(owner);
  if (!dialog) return -1;
  return qv::RunModalDialog(dialog, owner);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nIDTemplate = templateId;
  m_pParentWnd = parent;
  return CreateFromTemplate(parent ? parent->m_hWnd : nullptr) != nullptr;
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_INITDIALOG) {
    *result = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
  // Buttons notify with BN_CLICKED; Return and Escape arrive the same way.
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      OnOK();
      return TRUE;
    case IDCANCEL:
      OnCancel();
      return TRUE;
  }
  return FALSE;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const DataExchangeFailed&) {
    // Members written before the failing control keep their new values; there is no rollback.
    return FALSE;
  }
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::GotoDlgCtrl(CWnd* control) {
  // The 1 says that the first argument is a window handle rather than a next/previous flag.
  if (control) ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), 1);
}
