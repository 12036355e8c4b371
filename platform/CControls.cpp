/*
 * Binds control objects to dialog controls by subclassing and enforces a maximum text length, both
 * as steps of a dialog's data exchange.
 */
#include "platform/CControls.h"

#include <strings.h>

#include "platform/ComboBox.h"

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // Exchanges run repeatedly, so an object that is already attached must not be subclassed a
  // second time.
  if (control.m_hWnd) return;
  HWND hwnd = dx->PrepareCtrl(id);
  if (!control.SubclassWindow(hwnd)) dx->Fail();
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int count) {
  HWND control = dx->LastControl();
  if (dx->m_bSaveAndValidate) {
    if (value.GetLength() <= count) return;
    CString prompt;
    prompt.Format("Please enter no more than %d characters.", count);
    AfxMessageBox(prompt, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
  }
  if (!control) return;
  char cls[16] = {};
  ::GetClassName(control, cls, sizeof cls);
  ::SendMessage(control, strcasecmp(cls, "ComboBox") == 0 ? CB_LIMITTEXT : EM_LIMITTEXT, WPARAM(count), 0);
}
