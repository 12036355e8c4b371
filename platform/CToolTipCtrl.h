// The class library's tooltip control (platform/commctrl.h): a window
// object over a tooltip window owned by another window.
#pragma once

#include "platform/CWnd.h"
#include "platform/commctrl.h"

class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)

 public:
  CToolTipCtrl() = default;

  // Creates the tooltip window (a pop-up owned by the parent's top-level
  // window) with the tooltip styles given (TTS_ALWAYSTIP, TTS_NOPREFIX).
  BOOL Create(CWnd* parent, DWORD style = 0);

  // A tool of the window: with id 0, the window's whole client area (the
  // tool's number is the window itself; the rectangle is not used);
  // otherwise the rectangle (the client area when null) under the number. The text is
  // asked for when needed with LPSTR_TEXTCALLBACK. A tool of the same
  // window and number is replaced.
  BOOL AddTool(CWnd* wnd, LPCSTR text = LPSTR_TEXTCALLBACK, LPCRECT rect = nullptr, UINT_PTR id = 0);
  void DelTool(CWnd* wnd, UINT_PTR id = 0);
  int GetToolCount() const;

  void Activate(BOOL activate);
  // Hands the tooltip a mouse message of a window with tools.
  void RelayEvent(LPMSG msg);
  // The automatic delay (initial, pop and reshow times from one value).
  void SetDelayTime(UINT delay);
  void SetDelayTime(DWORD which, int delay);
  int GetDelayTime(DWORD which) const;
  // Hides the tip now.
  void Pop();

 private:
  static void FillToolInfo(TOOLINFOA& ti, CWnd* wnd, UINT_PTR id);
};
