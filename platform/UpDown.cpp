// The "msctls_updown32" class: an up arrow over a down arrow, a position in
// a range, and the buddy that shows it.
#include <algorithm>
#include <cstdio>

#include "platform/WindowInternal.h"
#include "platform/commctrl.h"
#include "platform/wingdi.h"

namespace qv::win {
namespace {

// Keeps a clamped position for each up-down window and steps it when an arrow is clicked. StateOf
// attaches the state on the first message that needs it, and UpDownProc reads and changes it from
// there. A new position set by message or click goes through Clamp and then to ShowInBuddy; a
// click that changes it is also reported to the parent as WM_VSCROLL. Paint draws two halves split
// at the same middle line that the click test uses.
struct UpDownState : WindowExtra {
  int lower = 100, upper = 0;  // the system's default range
  int pos = 0;
  HWND buddy = nullptr;
};

UpDownState* StateOf(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (!w->extra) w->extra = std::make_unique<UpDownState>();
  return static_cast<UpDownState*>(w->extra.get());
}

// std::clamp needs its low bound first, but a range may run backwards. With the default lower 100
// and upper 0, the bounds become 0 and 100, so 130 gives 100.
int Clamp(const UpDownState& s, int v) { return std::clamp(v, std::min(s.lower, s.upper), std::max(s.lower, s.upper)); }

void ShowInBuddy(HWND hwnd, const UpDownState& s) {
  if (!(GetWindowLongPtr(hwnd, GWL_STYLE) & UDS_SETBUDDYINT) || !IsWindow(s.buddy)) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", s.pos);
  SetWindowText(s.buddy, text);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) {
    RECT r{};
    GetClientRect(hwnd, &r);
    const int middle = r.bottom / 2;
    const RECT halves[2] = {{0, 0, r.right, middle}, {0, middle, r.right, r.bottom}};
    for (int i = 0; i < 2; ++i) {
      FillSolid(dc, halves[i], GetSysColor(COLOR_BTNFACE));
      RaisedEdge(dc, halves[i]);
      // A small triangle, pointing up in the upper half and down in the lower.
      const int cx = r.right / 2, cy = (halves[i].top + halves[i].bottom) / 2;
      for (int k = 0; k < 3; ++k) {
        // For the upper half the one-pixel tip is at cy - 1 and the five-pixel base at cy + 1; the
        // lower half mirrors this.
        const int y = i == 0 ? cy - 1 + k : cy + 1 - k;
        FillSolid(dc, {cx - k, y, cx + k + 1, y + 1}, IsWindowEnabled(hwnd) ? RGB(0, 0, 0) : GetSysColor(COLOR_GRAYTEXT));
      }
    }
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  UpDownState* s = StateOf(hwnd);
  if (!s) return 0;
  switch (message) {
    case WM_CREATE:
      if (GetWindowLongPtr(hwnd, GWL_STYLE) & UDS_AUTOBUDDY) s->buddy = GetWindow(hwnd, GW_HWNDPREV);
      return 0;
    case UDM_SETRANGE:
      s->upper = short(LOWORD(lParam));
      s->lower = short(HIWORD(lParam));
      s->pos = Clamp(*s, s->pos);
      return 0;
    case UDM_GETRANGE:
      return MAKELPARAM(s->upper, s->lower);
    case UDM_SETPOS: {
      const int before = s->pos;
      s->pos = Clamp(*s, int(short(LOWORD(lParam))));
      ShowInBuddy(hwnd, *s);
      return before;
    }
    case UDM_GETPOS:
      return s->pos;
    case UDM_SETBUDDY: {
      HWND before = s->buddy;
      s->buddy = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(before);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s->buddy);
    case WM_LBUTTONDOWN: {
      RECT r{};
      GetClientRect(hwnd, &r);
      const bool up = short(HIWORD(lParam)) < r.bottom / 2;
      // Up moves towards the upper limit, whichever way the range runs.
      const int step = (s->upper >= s->lower) == up ? 1 : -1;
      // With lower 100 and upper 0, the up arrow gives a step of -1, so 50 becomes 49. At a limit
      // nothing changes and nobody is told.
      const int now = Clamp(*s, s->pos + step);
      if (now == s->pos) return 0;
      s->pos = now;
      ShowInBuddy(hwnd, *s);
      HWND parent = GetParent(hwnd);
      SendMessage(parent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, now), reinterpret_cast<LPARAM>(hwnd));
      // The parent's handler may have destroyed this control, so s must not be used from here on.
      if (IsWindow(hwnd))
        SendMessage(parent, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, now), reinterpret_cast<LPARAM>(hwnd));
      return 0;
    }
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area, so no erasing is needed.
      return 1;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace qv::win
