// What the list controls share: their font, their parent's notifications
// and rows of one height under a vertical scroll bar.
#include <algorithm>

#include "platform/ControlsInternal.h"
#include "platform/wingdi.h"

namespace qv::win {

HFONT ControlFont(HWND hwnd) {
  auto font = reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0));
  return font && GetObjectType(font) == OBJ_FONT ? font : DialogFont();
}

int ControlLineHeight(HWND hwnd) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return std::max<int>(tm.tmHeight, 1);
}

void NotifyParent(HWND hwnd, UINT code) {
  HWND parent = GetParent(hwnd);
  if (parent && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD))
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

int VisibleRows(HWND hwnd, int rowHeight) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return std::max(1, int(r.bottom - r.top) / std::max(rowHeight, 1));
}

int ClampTopRow(int top, int count, int visible) { return std::clamp(top, 0, std::max(0, count - visible)); }

void SetRowScrollBar(HWND hwnd, int count, int visible, int top) {
  Window* w = Find(hwnd);
  if (!w) return;
  // Only a window made with a scroll bar gets one; SetScrollInfo shows and
  // hides it, so the wish is kept in the range given: none for a window
  // that never asked.
  if (!(w->style & WS_VSCROLL) && w->scroll[SB_VERT].max == 0 && w->scroll[SB_VERT].page == 0) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = std::max(0, count - 1);
  si.nPage = UINT(visible);
  si.nPos = top;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

bool RowScrollTarget(UINT code, UINT thumb, int top, int visible, int count, int* target) {
  int page = std::max(1, visible - 1);
  switch (code) {
    case SB_LINEUP: *target = top - 1; return true;
    case SB_LINEDOWN: *target = top + 1; return true;
    case SB_PAGEUP: *target = top - page; return true;
    case SB_PAGEDOWN: *target = top + page; return true;
    case SB_TOP: *target = 0; return true;
    case SB_BOTTOM: *target = count; return true;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: *target = int(thumb); return true;
  }
  return false;
}

int TopShowingRow(int row, int top, int visible) {
  if (row < top) return row;
  if (row >= top + visible) return row - visible + 1;
  return top;
}

}  // namespace qv::win
