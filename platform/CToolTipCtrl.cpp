/*
 * Wraps a tooltip window in a window object whose methods turn into tooltip messages. Create has
 * to succeed first: until then there is no window, and the other public methods do nothing or
 * answer FALSE or 0. AddTool and DelTool both describe a tool through FillToolInfo, so the same
 * window and id lead to the same tool.
 */
#include "platform/CToolTipCtrl.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  const RECT none{0, 0, 0, 0};
  // The tip never takes the pointer: it passes through to the window beneath.
  return CreateEx(WS_EX_TRANSPARENT, TOOLTIPS_CLASS, nullptr, WS_POPUP | (style & 0xFFFF), none, parent, 0);
}

// Id 0 makes the window handle itself the tool's number, flagged by TTF_IDISHWND; another id is
// used as it stands.
void CToolTipCtrl::FillToolInfo(TOOLINFOA& ti, CWnd* wnd, UINT_PTR id) {
  ti = TOOLINFOA{};
  ti.cbSize = sizeof ti;
  ti.hwnd = wnd ? wnd->m_hWnd : nullptr;
  if (id == 0) {
    ti.uFlags = TTF_IDISHWND;
    ti.uId = reinterpret_cast<UINT_PTR>(ti.hwnd);
  } else {
    ti.uId = id;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, LPCRECT rect, UINT_PTR id) {
  if (!m_hWnd || !wnd || !wnd->m_hWnd) return FALSE;
  TOOLINFOA ti;
  FillToolInfo(ti, wnd, id);
  if (!(ti.uFlags & TTF_IDISHWND)) {
    // The client area is measured once, here; the tool's rectangle does not follow a later resize.
    if (rect)
      ti.rect = *rect;
    else
      ::GetClientRect(wnd->m_hWnd, &ti.rect);
  }
  ti.lpszText = const_cast<LPSTR>(text);
  return BOOL(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id) {
  if (!m_hWnd || !wnd) return;
  TOOLINFOA ti;
  FillToolInfo(ti, wnd, id);
  SendMessage(TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

int CToolTipCtrl::GetToolCount() const { return m_hWnd ? int(SendMessage(TTM_GETTOOLCOUNT)) : 0; }

void CToolTipCtrl::Activate(BOOL activate) {
  if (m_hWnd) SendMessage(TTM_ACTIVATE, WPARAM(activate));
}

void CToolTipCtrl::RelayEvent(LPMSG msg) {
  if (m_hWnd && msg) SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

void CToolTipCtrl::SetDelayTime(UINT delay) {
  if (m_hWnd) SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, LPARAM(delay & 0xFFFF));
}

// A negative delay is sent as 0xFFFF, which is -1 in 16 bits and asks for the default time.
void CToolTipCtrl::SetDelayTime(DWORD which, int delay) {
  if (m_hWnd) SendMessage(TTM_SETDELAYTIME, which, LPARAM(delay < 0 ? 0xFFFF : delay & 0xFFFF));
}

int CToolTipCtrl::GetDelayTime(DWORD which) const {
  return m_hWnd ? int(SendMessage(TTM_GETDELAYTIME, which)) : 0;
}

void CToolTipCtrl::Pop() {
  if (m_hWnd) SendMessage(TTM_POP);
}
