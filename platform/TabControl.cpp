// The "SysTabControl32" class: a row of tabs along the top (rows with
// TCS_MULTILINE), each as wide as its text, the selected one raised; the
// display area below is framed. With the focus, the selected tab shows a
// focus frame and the arrow keys choose its neighbours.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Mnemonic.h"
#include "platform/WindowInternal.h"
#include "platform/commctrl.h"
#include "platform/wingdi.h"

namespace qv::win {
namespace {

constexpr int kRowHeight = 18;
constexpr int kTabPadding = 8;

struct TabState : WindowExtra {
  std::vector<std::string> items;
  int selected = -1;
};

TabState* StateOf(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (!w->extra) w->extra = std::make_unique<TabState>();
  return static_cast<TabState*>(w->extra.get());
}

// The text without its mnemonic marks ("&&" stays one "&").
std::string Shown(const std::string& text) { return ParseMnemonic(text).shown; }

HFONT FontOf(HWND hwnd) {
  if (auto f = reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0)); f && GetObjectType(f) == OBJ_FONT)
    return f;
  return DialogFont();
}

// The tabs' rectangles, left to right, measured in the control's font. A
// multi-line control (TCS_MULTILINE) wraps the tabs that do not fit into
// more rows, and the row of the selected tab lies next to the display area.
std::vector<RECT> TabRects(HWND hwnd, const TabState& s, int* rowCount = nullptr) {
  std::vector<RECT> rects;
  std::vector<int> rowOf;
  RECT client{};
  GetClientRect(hwnd, &client);
  const bool multi = GetWindowLongPtr(hwnd, GWL_STYLE) & TCS_MULTILINE;
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
  int x = 2, row = 0;
  for (const std::string& item : s.items) {
    std::string t = Shown(item);
    SIZE size{};
    GetTextExtentPoint32A(dc, t.c_str(), int(t.size()), &size);
    const int width = size.cx + 2 * kTabPadding;
    if (multi && x > 2 && x + width > client.right - 2) {
      x = 2;
      ++row;
    }
    rects.push_back(RECT{x, 0, x + width, 0});
    rowOf.push_back(row);
    x += width;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  const int rows = row + 1;
  const int selectedRow = s.selected >= 0 && s.selected < int(rowOf.size()) ? rowOf[size_t(s.selected)] : rows - 1;
  for (size_t i = 0; i < rects.size(); ++i) {
    const int place = (rowOf[i] - selectedRow - 1 + 2 * rows) % rows;
    rects[i].top = 2 + place * kRowHeight;
    rects[i].bottom = rects[i].top + kRowHeight;
  }
  if (rowCount) *rowCount = rows;
  return rects;
}

// Where the rows of tabs end and the display area's frame begins.
int TabsBottom(int rows) { return 2 + rows * kRowHeight; }

// The selected tab stands out: larger, and joined to the display area.
RECT Raised(const RECT& tab) { return RECT{tab.left - 2, tab.top - 2, tab.right + 2, tab.bottom + 1}; }

LRESULT Notify(HWND hwnd, UINT code) {
  NMHDR header{hwnd, UINT_PTR(GetDlgCtrlID(hwnd)), code};
  return SendMessage(GetParent(hwnd), WM_NOTIFY, WPARAM(header.idFrom), reinterpret_cast<LPARAM>(&header));
}

// Selects a tab as a person does: the parent may refuse (TCN_SELCHANGING)
// and is told of the change (TCN_SELCHANGE).
void Choose(HWND hwnd, int index) {
  TabState* s = StateOf(hwnd);
  if (!s || index < 0 || index >= int(s->items.size()) || index == s->selected) return;
  if (Notify(hwnd, TCN_SELCHANGING) || !IsWindow(hwnd)) return;
  s = StateOf(hwnd);
  if (!s || index >= int(s->items.size())) return;
  s->selected = index;
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(hwnd, TCN_SELCHANGE);
}

// The tab under a client point; the raised selected tab lies over its
// neighbours. -1 for none.
int TabAt(HWND hwnd, const TabState& s, POINT at) {
  const std::vector<RECT> rects = TabRects(hwnd, s);
  auto inside = [&](const RECT& r) { return at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom; };
  if (s.selected >= 0 && s.selected < int(rects.size()) && inside(Raised(rects[size_t(s.selected)])))
    return s.selected;
  for (size_t i = 0; i < rects.size(); ++i)
    if (inside(rects[i])) return int(i);
  return -1;
}

// A dotted frame, as the focus is shown.
void FocusFrame(HDC dc, const RECT& r, COLORREF colour) {
  for (int x = r.left; x < r.right; x += 2) {
    FillSolid(dc, RECT{x, r.top, x + 1, r.top + 1}, colour);
    FillSolid(dc, RECT{x, r.bottom - 1, x + 1, r.bottom}, colour);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    FillSolid(dc, RECT{r.left, y, r.left + 1, y + 1}, colour);
    FillSolid(dc, RECT{r.right - 1, y, r.right, y + 1}, colour);
  }
}

void Paint(HWND hwnd, const TabState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) {
    RECT r{};
    GetClientRect(hwnd, &r);
    int rows = 1;
    const std::vector<RECT> rects = TabRects(hwnd, s, &rows);
    const int bottom = TabsBottom(rows);
    FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    RaisedEdge(dc, RECT{r.left, bottom, r.right, r.bottom});
    HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < rects.size(); ++i) {
      const bool on = int(i) == s.selected;
      const RECT tab = on ? Raised(rects[i]) : rects[i];
      FillSolid(dc, tab, GetSysColor(COLOR_BTNFACE));
      RaisedEdge(dc, RECT{tab.left, tab.top, tab.right, tab.bottom + (on ? 2 : 0)});
      if (on) FillSolid(dc, RECT{tab.left + 1, bottom, tab.right - 1, bottom + 2}, GetSysColor(COLOR_BTNFACE));
      const std::string t = Shown(s.items[i]);
      SetTextColor(dc, IsWindowEnabled(hwnd) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
      TextOutA(dc, rects[i].left + kTabPadding, rects[i].top + 3, t.c_str(), int(t.size()));
      if (on && GetFocus() == hwnd)
        FocusFrame(dc, RECT{rects[i].left + 3, rects[i].top + 2, rects[i].right - 3, rects[i].bottom - 1},
                   GetSysColor(COLOR_BTNTEXT));
    }
    SelectObject(dc, old);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT TabControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TabState* s = StateOf(hwnd);
  if (!s) return 0;
  const int count = int(s->items.size());
  switch (message) {
    case TCM_GETITEMCOUNT:
      return count;
    case TCM_INSERTITEMA: {
      auto* item = reinterpret_cast<const TCITEMA*>(lParam);
      if (!item) return -1;
      const int at = std::clamp(int(wParam), 0, count);
      s->items.insert(s->items.begin() + at, (item->mask & TCIF_TEXT) && item->pszText ? item->pszText : "");
      if (s->selected >= at) ++s->selected;
      if (s->selected < 0) s->selected = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case TCM_GETITEMA: {
      auto* item = reinterpret_cast<TCITEMA*>(lParam);
      if (!item || int(wParam) < 0 || int(wParam) >= count) return FALSE;
      if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const std::string& t = s->items[wParam];
        const size_t n = std::min(t.size(), size_t(item->cchTextMax) - 1);
        std::memcpy(item->pszText, t.data(), n);
        item->pszText[n] = 0;
      }
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      s->items.clear();
      s->selected = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || int(wParam) < 0 || int(wParam) >= count) return FALSE;
      *r = TabRects(hwnd, *s)[wParam];
      return TRUE;
    }
    case TCM_GETCURSEL:
      return s->selected;
    case TCM_SETCURSEL: {
      if (int(wParam) < 0 || int(wParam) >= count) return -1;
      const int before = s->selected;
      s->selected = int(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return before;
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      // The display area lies inside the frame, below the rows of tabs.
      int rows = 1;
      TabRects(hwnd, *s, &rows);
      const int sign = wParam ? -1 : 1;
      r->left += sign * 4;
      r->right -= sign * 4;
      r->top += sign * (TabsBottom(rows) + 4);
      r->bottom -= sign * 4;
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      // The arrows choose the tab beside the selected one.
      if (wParam == VK_LEFT || wParam == VK_UP) Choose(hwnd, s->selected - 1);
      if (wParam == VK_RIGHT || wParam == VK_DOWN) Choose(hwnd, s->selected + 1);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A second press soon after the first is a press all the same: the
      // rows moved, and another tab may lie under the pointer now.
      SetFocus(hwnd);
      if (!IsWindow(hwnd) || !(s = StateOf(hwnd))) return 0;
      Choose(hwnd, TabAt(hwnd, *s, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))}));
      return 0;
    }
    case WM_PAINT:
      Paint(hwnd, *s);
      return 0;
    case WM_ERASEBKGND:
      return 1;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace qv::win
