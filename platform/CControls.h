// The class library's objects of the standard controls, and the data
// exchange that binds them to a dialog's members.
#pragma once

#include "platform/CDialog.h"
#include "platform/CWnd.h"

class CButton : public CWnd {
 public:
  int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }
};

class CEdit : public CWnd {
 public:
  void LimitText(int limit = 0) { SendMessage(EM_LIMITTEXT, WPARAM(limit)); }
  void SetSel(int start, int end) { SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end)); }
};

class CStatic : public CWnd {};

// Attaches the object to the dialog's control on the first exchange.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// The text of the control the exchange prepared last holds at most
// `count` characters: loading limits what can be typed, saving refuses a
// longer text with a message and fails the exchange.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);
