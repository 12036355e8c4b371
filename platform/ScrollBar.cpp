// Standard scroll bars: their range, page and position, their geometry in
// the frame, and what a press on the frame does.
#include <algorithm>

#include "platform/WindowInternal.h"

namespace qv::win {
namespace {

// GetSystemMetrics reports this same number as the width of a vertical bar and the height of a
// horizontal one, so a change here also changes what callers lay out around.
constexpr int kArrow = 16;  // the arrow buttons are square

// The two accepted values double as indexes into Window::scroll, so SB_BOTH and SB_CTL have to be
// turned away before any indexing.
bool ValidBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

DWORD StyleBit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// True when there are at least two positions to choose from: with the range 0 to 99, a page of 99
// still needs the bar and a page of 100 does not.
bool Needed(const ScrollBarState& s) { return s.max > s.min && (s.page == 0 || int(s.page) <= s.max - s.min); }

// Both ends of the range count, and the last position is the one that shows the final full page: 0
// to 99 with a page of 10 stops at 90. An inverted range gets page 0 and position min.
void Clamp(ScrollBarState& s) {
  int range = s.max - s.min + 1;
  if (range < 1) {
    s.page = 0;
  } else if (s.page > UINT(range)) {
    // The cut page is stored, so narrowing the range to 0 to 0 turns a page of 10 into 1, and
    // widening it again does not bring the 10 back.
    s.page = UINT(range);
  }
  int last = s.max - std::max(int(s.page) - 1, 0);
  s.pos = std::clamp(s.pos, s.min, std::max(s.min, last));
}

// Right and bottom edges are outside, so a point on the line between two adjoining parts belongs
// to just one of them.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The position a thumb whose leading edge stands at offset (window
// coordinates along the bar) shows.
int PositionAt(HWND hwnd, int bar, int offset) {
  // The inverse of the thumb placement in GetScrollBarParts. With a track of 168, a thumb of 16
  // and 90 steps, 76 pixels along gives (76 * 90 * 2 + 152) / 304 = 45.
  Window* w = Find(hwnd);
  ScrollBarParts parts;
  if (!w || !GetScrollBarParts(hwnd, bar, &parts) || !parts.hasThumb) return 0;
  const ScrollBarState& s = w->scroll[bar];
  const bool vertical = bar == SB_VERT;
  const int trackStart = vertical ? parts.lineUp.bottom : parts.lineUp.right;
  const int track = (vertical ? parts.lineDown.top : parts.lineDown.left) - trackStart;
  const int length = vertical ? parts.thumb.bottom - parts.thumb.top : parts.thumb.right - parts.thumb.left;
  // At least 1, because it is the divisor below.
  const int free = std::max(1, track - length);
  const int range = s.max - s.min + 1 - std::max(1, int(s.page));
  // A pointer dragged past either end of the track holds the first or last position.
  const int along = std::clamp(offset - trackStart, 0, free);
  // Rounded to the nearest position, as the bar is drawn by truncation.
  return s.min + int((int64_t(along) * range * 2 + free) / (2 * int64_t(free)));
}

// Dragging the thumb: the window takes the capture and, until the button
// comes up, hears SB_THUMBTRACK for every position the pointer moves the
// thumb to, then SB_THUMBPOSITION and SB_ENDSCROLL. The position in the
// message is 16 bits; GetScrollInfo's SIF_TRACKPOS gives all of it. Other
// messages are delivered meanwhile as by any loop.
void TrackThumb(HWND hwnd, int bar, POINT pressed) {
  ScrollBarParts parts;
  if (!GetScrollBarParts(hwnd, bar, &parts)) return;
  const bool vertical = bar == SB_VERT;
  // The distance from the thumb's leading edge to the press is kept through the drag, so the thumb
  // does not jump to put its edge under the pointer.
  const int grab = vertical ? pressed.y - parts.thumb.top : pressed.x - parts.thumb.left;
  const UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
  Window* w = Find(hwnd);
  // From here GetScrollInfo answers SIF_TRACKPOS from trackPos. The drag leaves pos alone; the
  // window moves the thumb by setting the position in answer to the messages.
  w->scroll[bar].tracking = true;
  w->scroll[bar].trackPos = w->scroll[bar].pos;
  SetCapture(hwnd);
  int pos = w->scroll[bar].pos;
  for (;;) {
    // Handlers run inside this loop and may destroy the window or take the capture, so both are
    // checked again before each message.
    if (!Find(hwnd) || GetCapture() != hwnd) break;
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Headless, nothing more can come: the drag ends where it is.
      if (!x11::IsOpen()) break;
      x11::WaitForEvents(-1);
      continue;
    }
    if (msg.message == WM_QUIT) {
      // Posted again so that the loop outside this one also sees the quit.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    // The bar lies in the frame, so the client and non-client forms of both messages are accepted.
    const bool move = msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE;
    const bool up = msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP;
    if (msg.hwnd == hwnd && (move || up)) {
      // The pointer's screen position when the message was made, in the
      // window's coordinates.
      RECT wr{};
      // Read for each message, since the window may have moved during the drag.
      GetWindowRect(hwnd, &wr);
      const int along = (vertical ? msg.pt.y - wr.top : msg.pt.x - wr.left) - grab;
      pos = PositionAt(hwnd, bar, along);
      // Stored before the message goes out, so a handler asking for SIF_TRACKPOS gets the new
      // position in full.
      Find(hwnd)->scroll[bar].trackPos = pos;
      if (up) break;
      SendMessage(hwnd, message, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // Reached however the loop ended, so a drag cut short by lost capture still reports its last
  // position and its end.
  if (Find(hwnd)) {
    SendMessage(hwnd, message, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
    // Tracking stays on through SB_THUMBPOSITION so that its handler can still read the full
    // position. The window is looked up again because that handler may have destroyed it.
    if (Window* still = Find(hwnd)) still->scroll[bar].tracking = false;
    SendMessage(hwnd, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
}

}  // namespace

bool CloseBoxRect(HWND hwnd, RECT* box) {
  Window* w = Find(hwnd);
  // WS_CAPTION is two bits, one of them WS_BORDER, so the whole mask is compared; a window with
  // just a border has no close box.
  if (!w || (w->style & WS_CHILD) || (w->style & WS_CAPTION) != WS_CAPTION || !(w->style & WS_SYSMENU)) return false;
  RECT in = NonClientInsets(w->style, w->exStyle);
  // The left inset stands in for the right border, because the right inset also includes a
  // vertical scroll bar. With a width of 300 and an inset of 4, the box runs from 278 to 294.
  int right = (w->rect.right - w->rect.left) - in.left;
  *box = {right - 18, in.left + 2, right - 2, in.top - 2};
  return true;
}

bool GetScrollBarParts(HWND hwnd, int bar, ScrollBarParts* parts) {
  Window* w = Find(hwnd);
  if (!w || !ValidBar(bar) || !(w->style & StyleBit(bar))) return false;
  RECT in = NonClientInsets(w->style, w->exStyle);
  // The insets without bars or caption give the bare border; a bar fills the strip between that
  // and the full insets.
  RECT border = NonClientInsets(w->style & ~(WS_VSCROLL | WS_HSCROLL | WS_CAPTION), w->exStyle);
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  ScrollBarParts p;
  bool vertical = bar == SB_VERT;
  if (vertical) {
    // Each bar stops where the other's strip begins, so the corner between them belongs to neither
    // and HitTest calls it border.
    p.bar = {width - in.right, in.top, width - border.right, height - in.bottom};
    p.lineUp = {p.bar.left, p.bar.top, p.bar.right, p.bar.top + kArrow};
    p.lineDown = {p.bar.left, p.bar.bottom - kArrow, p.bar.right, p.bar.bottom};
  } else {
    p.bar = {in.left, height - in.bottom, width - in.right, height - border.bottom};
    p.lineUp = {p.bar.left, p.bar.top, p.bar.left + kArrow, p.bar.bottom};
    p.lineDown = {p.bar.right - kArrow, p.bar.top, p.bar.right, p.bar.bottom};
  }
  const ScrollBarState& s = w->scroll[bar];
  int range = s.max - s.min + 1;
  int page = std::max(1, int(s.page));
  int track = vertical ? p.lineDown.top - p.lineUp.bottom : p.lineDown.left - p.lineUp.right;
  // The track must hold the smallest thumb, 8 pixels, which also keeps track - length from going
  // negative.
  if (s.max > s.min && range > page && track >= 8) {
    // A track of 168, a range of 100 and a page of 10 give a length of 16; position 45 of 90 then
    // puts the thumb at 152 * 45 / 90 = 76. The products are 64-bit because large ranges would
    // overflow an int.
    int length = std::max(8, int(int64_t(track) * page / range));
    int offset = int(int64_t(track - length) * (s.pos - s.min) / std::max(1, range - page));
    p.thumb = vertical ? RECT{p.bar.left, p.lineUp.bottom + offset, p.bar.right, p.lineUp.bottom + offset + length}
                       : RECT{p.lineUp.right + offset, p.bar.top, p.lineUp.right + offset + length, p.bar.bottom};
    p.hasThumb = true;
  }
  *parts = p;
  return true;
}

UINT HitTest(HWND hwnd, POINT screen) {
  Window* w = Find(hwnd);
  RECT wr{};
  if (!w || !GetWindowRect(hwnd, &wr)) return HTNOWHERE;
  POINT p{screen.x - wr.left, screen.y - wr.top};
  RECT whole{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  if (!Inside(whole, p)) return HTNOWHERE;
  RECT in = NonClientInsets(w->style, w->exStyle);
  RECT client{in.left, in.top, whole.right - in.right, whole.bottom - in.bottom};
  if (Inside(client, p)) return HTCLIENT;
  RECT box{};
  // Tested before the caption, which surrounds the box and would otherwise claim it.
  if (CloseBoxRect(hwnd, &box) && Inside(box, p)) return HTCLOSE;
  ScrollBarParts parts;
  if (GetScrollBarParts(hwnd, SB_VERT, &parts) && Inside(parts.bar, p)) return HTVSCROLL;
  if (GetScrollBarParts(hwnd, SB_HORZ, &parts) && Inside(parts.bar, p)) return HTHSCROLL;
  // The topmost rows, as many as the left border is wide, count as border rather than caption.
  if (!(w->style & WS_CHILD) && (w->style & WS_CAPTION) == WS_CAPTION && p.y < in.top && p.y >= in.left)
    return HTCAPTION;
  return HTBORDER;
}

// Takes a HitTest result and the same screen point. A press on an arrow or the track sends one
// scroll code and SB_ENDSCROLL, and the window itself has to set the new position.
void PressFrame(HWND hwnd, UINT hit, POINT screen) {
  if (hit == HTCLOSE) {
    SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(screen.x, screen.y));
    return;
  }
  if (hit != HTVSCROLL && hit != HTHSCROLL) return;
  int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
  ScrollBarParts parts;
  RECT wr{};
  if (!GetScrollBarParts(hwnd, bar, &parts) || !GetWindowRect(hwnd, &wr)) return;
  POINT p{screen.x - wr.left, screen.y - wr.top};
  UINT code;
  if (Inside(parts.lineUp, p)) {
    // The line and page codes have the same values as their left and right counterparts, so they
    // serve the horizontal bar too.
    code = SB_LINEUP;
  } else if (Inside(parts.lineDown, p)) {
    code = SB_LINEDOWN;
  } else if (!parts.hasThumb) {
    return;
  } else if (Inside(parts.thumb, p)) {
    TrackThumb(hwnd, bar, p);
    return;
  } else {
    bool before = bar == SB_VERT ? p.y < parts.thumb.top : p.x < parts.thumb.left;
    code = before ? SB_PAGEUP : SB_PAGEDOWN;
  }
  UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  SendMessage(hwnd, message, MAKEWPARAM(code, 0), 0);
  SendMessage(hwnd, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

}  // namespace qv::win

using namespace qv::win;

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  Window* w = Find(hwnd);
  if (!w || !info || !ValidBar(bar)) return 0;
  ScrollBarState& s = w->scroll[bar];
  if (info->fMask & SIF_RANGE) {
    s.min = info->nMin;
    s.max = info->nMax;
  }
  if (info->fMask & SIF_PAGE) s.page = info->nPage;
  if (info->fMask & SIF_POS) s.pos = info->nPos;
  // Runs after all the fields are stored, so a position is judged against the range and page given
  // with it: 95 with 0 to 99 and a page of 10 becomes 90. That adjusted position is the result.
  Clamp(s);
  int pos = s.pos;
  // A new range or page shows the bar when it has something to scroll and
  // hides it when not, unless it is to stay (disabled) regardless.
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    bool show = Needed(s) || (info->fMask & SIF_DISABLENOSCROLL);
    // ShowScrollBar redoes the frame through FrameChanged, so this path leaves without marking it
    // dirty.
    if (bool(w->style & StyleBit(bar)) != show) {
      ShowScrollBar(hwnd, bar, show);
      return pos;
    }
  }
  if (redraw && (w = Find(hwnd))) {
    w->ncDirty = true;
  }
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  Window* w = Find(hwnd);
  if (!w || !info || !ValidBar(bar)) return FALSE;
  const ScrollBarState& s = w->scroll[bar];
  if (info->fMask & SIF_RANGE) {
    info->nMin = s.min;
    info->nMax = s.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s.page;
  if (info->fMask & SIF_POS) info->nPos = s.pos;
  // Outside a drag the track position is simply the current one.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s.tracking ? s.trackPos : s.pos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  int old = GetScrollPos(hwnd, bar);
  // With SIF_POS alone the range and page stay as they are, and the bar is neither shown nor
  // hidden.
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  // A failed lookup also gives 0, which callers cannot tell from position 0.
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  SCROLLINFO si{sizeof si, SIF_RANGE, min, max, 0, 0, 0};
  // SetScrollInfo returns a position, and 0 is a valid one, so success is decided here. A range
  // with max equal to min hides the bar.
  return Find(hwnd) && ValidBar(bar) ? (SetScrollInfo(hwnd, bar, &si, redraw), TRUE) : FALSE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max) {
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
  if (min) *min = si.nMin;
  if (max) *max = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // An unknown bar gives no bits, which leaves the style unchanged and returns TRUE.
  DWORD bits = bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : ValidBar(bar) ? StyleBit(bar) : 0;
  DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  if (style == w->style) return TRUE;
  w->style = style;
  FrameChanged(hwnd);
  return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT rect, LPCRECT clip) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // Scrolling the whole client area moves the children with it. The
  // contents are painted again rather than moved pixel by pixel.
  if (!rect) {
    // Walks a copy, since moving a child may change the list; a child that is gone by its turn is
    // skipped.
    for (HWND c : std::vector<HWND>(w->children)) {
      Window* cw = Find(c);
      if (!cw) continue;
      SetWindowPos(c, nullptr, cw->rect.left + dx, cw->rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
  }
  // The clip rectangle takes precedence over rect; with neither, the whole client area is
  // repainted.
  InvalidateRect(hwnd, clip ? clip : rect, TRUE);
  return TRUE;
}

int GetSystemMetrics(int index) {
  // The screen size is fixed, whatever the real display, and an index not listed gives 0.
  switch (index) {
    case SM_CXSCREEN:
      return 1024;
    case SM_CYSCREEN:
      return 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return kArrow;
    case SM_CYCAPTION:
      return 18;
  }
  return 0;
}
