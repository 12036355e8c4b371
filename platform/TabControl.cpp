// The "SysTabControl32" class: a row of tabs along the top, each as wide as
// its text, the selected one raised; the display area below is framed.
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

constexpr int kTabHeight = 20;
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

// The tabs' rectangles, left to right, measured in the control's font.
std::vector<RECT> TabRects(HWND hwnd, const TabState& s) {
  std::vector<RECT> rects;
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
  int x = 2;
  for (const std::string& item : s.items) {
    std::string t = Shown(item);
    SIZE size{};
    GetTextExtentPoint32A(dc, t.c_str(), int(t.size()), &size);
    const int width = size.cx + 2 * kTabPadding;
    rects.push_back(RECT{x, 2, x + width, kTabHeight});
    x += width;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return rects;
}

LRESULT Notify(HWND hwnd, UINT code) {
  NMHDR header{hwnd, UINT_PTR(GetDlgCtrlID(hwnd)), code};
  return SendMessage(GetParent(hwnd), WM_NOTIFY, WPARAM(header.idFrom), reinterpret_cast<LPARAM>(&header));
}

void Paint(HWND hwnd, const TabState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) {
    RECT r{};
    GetClientRect(hwnd, &r);
    FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    RaisedEdge(dc, RECT{r.left, kTabHeight, r.right, r.bottom});
    HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
    SetBkMode(dc, TRANSPARENT);
    const std::vector<RECT> rects = TabRects(hwnd, s);
    for (size_t i = 0; i < rects.size(); ++i) {
      RECT tab = rects[i];
      const bool on = int(i) == s.selected;
      // The selected tab stands out: taller and joined to the display area.
      if (on) tab = RECT{tab.left - 2, tab.top - 2, tab.right + 2, tab.bottom + 1};
      FillSolid(dc, tab, GetSysColor(COLOR_BTNFACE));
      RaisedEdge(dc, RECT{tab.left, tab.top, tab.right, tab.bottom + (on ? 2 : 0)});
      if (on) FillSolid(dc, RECT{tab.left + 1, kTabHeight, tab.right - 1, kTabHeight + 2}, GetSysColor(COLOR_BTNFACE));
      const std::string t = Shown(s.items[i]);
      SetTextColor(dc, IsWindowEnabled(hwnd) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
      TextOutA(dc, rects[i].left + kTabPadding, rects[i].top + 3, t.c_str(), int(t.size()));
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
      // The display area lies inside the frame, below the row of tabs.
      const int sign = wParam ? -1 : 1;
      r->left += sign * 4;
      r->right -= sign * 4;
      r->top += sign * (kTabHeight + 4);
      r->bottom -= sign * 4;
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const POINT at{short(LOWORD(lParam)), short(HIWORD(lParam))};
      const std::vector<RECT> rects = TabRects(hwnd, *s);
      for (int i = 0; i < count; ++i) {
        const RECT& r = rects[size_t(i)];
        if (at.x < r.left || at.x >= r.right || at.y < r.top - 2 || at.y >= r.bottom) continue;
        if (i == s->selected) return 0;
        if (Notify(hwnd, TCN_SELCHANGING)) return 0;
        if (!IsWindow(hwnd)) return 0;
        s = StateOf(hwnd);
        if (!s || i >= int(s->items.size())) return 0;
        s->selected = i;
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, TCN_SELCHANGE);
        return 0;
      }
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
