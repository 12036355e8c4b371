// Default window processing and the update regions that drive WM_PAINT.
#include <algorithm>
#include <cstring>

#include "platform/Icons.h"
#include "platform/Menu.h"
#include "platform/MenuInternal.h"
#include "platform/WindowInternal.h"
#include "platform/WindowLayer.h"

namespace qv::win {
namespace {

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Union(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return IsEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

// The rectangle of a child's client area in its parent's client coordinates.
RECT ChildClientInParent(const Window& c) {
  RECT in = NonClientInsets(c.style, c.exStyle);
  return {c.rect.left + in.left, c.rect.top + in.top, c.rect.right - in.right, c.rect.bottom - in.bottom};
}

bool HasNonClient(const Window& w) {
  RECT in = NonClientInsets(w.style, w.exStyle);
  return in.left || in.top || in.right || in.bottom;
}

void AddUpdate(HWND hwnd, const RECT& area, bool erase) {
  Window* w = Find(hwnd);
  if (!w) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  RECT r = Intersect(area, client);
  if (IsEmpty(r)) return;
  w->update = w->hasUpdate ? Union(w->update, r) : r;
  w->hasUpdate = true;
  w->updateErase = w->updateErase || erase;
  // Without WS_CLIPCHILDREN the parent paints over its children, so they
  // are painted again after it.
  if (w->style & WS_CLIPCHILDREN) return;
  for (HWND c : w->children) {
    Window* cw = Find(c);
    if (!cw || !(cw->style & WS_VISIBLE)) continue;
    if (HasNonClient(*cw) && !IsEmpty(Intersect(r, cw->rect))) cw->ncDirty = true;
    RECT inChild = Intersect(r, ChildClientInParent(*cw));
    if (IsEmpty(inChild)) continue;
    RECT cr = ChildClientInParent(*cw);
    AddUpdate(c, {inChild.left - cr.left, inChild.top - cr.top, inChild.right - cr.left, inChild.bottom - cr.top},
              erase);
  }
}

HWND FindIn(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !(w->style & WS_VISIBLE)) return nullptr;
  if (w->hasUpdate || w->ncDirty) return hwnd;
  for (HWND c : w->children)
    if (HWND h = FindIn(c)) return h;
  return nullptr;
}

// The system commands the layer carries out itself: closing, and opening
// the system menu (Alt+Space at the window's corner, or a press on the
// menu at the point). A child asks its top-level window.
void SystemCommand(HWND hwnd, UINT command, LPARAM lParam) {
  switch (command & 0xFFF0) {
    case SC_CLOSE:
      SendMessage(hwnd, WM_CLOSE, 0, 0);
      break;
    case SC_KEYMENU:
      if (lParam == ' ') {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        RECT r{};
        GetWindowRect(top, &r);
        TrackSystemMenu(top, POINT{r.left, r.top});
      }
      break;
    case SC_MOUSEMENU:
      TrackSystemMenu(GetAncestor(hwnd, GA_ROOT), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      break;
  }
}

LRESULT SetCursorDefault(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // The parent decides first, as the system asks parents before children.
  HWND parent = GetParent(hwnd);
  if (parent && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) && SendMessage(parent, WM_SETCURSOR, wParam, lParam))
    return TRUE;
  // Over the frame the pointer is the arrow.
  if (LOWORD(lParam) != HTCLIENT) {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
  }
  WNDCLASS wc{};
  char cls[128];
  GetClassName(hwnd, cls, sizeof cls);
  if (GetClassInfo(nullptr, cls, &wc) && wc.hCursor) {
    SetCursor(wc.hCursor);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void RedrawWindowTree(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  if (HasNonClient(*w)) w->ncDirty = true;
  RECT client{};
  GetClientRect(hwnd, &client);
  AddUpdate(hwnd, client, true);
  for (HWND c : std::vector<HWND>(w->children)) RedrawWindowTree(c);
}

// Parents before their children, so that children end up on top.
HWND FindWindowToPaint(HWND filter) {
  if (filter) return FindIn(filter);
  for (HWND top : TopLevelWindows())
    if (HWND h = FindIn(top)) return h;
  return nullptr;
}

}  // namespace qv::win

using namespace qv::win;

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  RECT area{};
  if (rect)
    area = *rect;
  else
    GetClientRect(hwnd, &area);
  AddUpdate(hwnd, area, erase);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, LPCRECT rect) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // The update area is one rectangle: validating part of it leaves the
  // whole; validating all of it (or passing null) empties it.
  if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                rect->bottom >= w->update.bottom)) {
    w->hasUpdate = false;
    w->updateErase = false;
    w->update = {};
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->hasUpdate ? w->update : RECT{};
  return w->hasUpdate;
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // Sends WM_PAINT at once to the window and then to its children that
  // need it, bypassing the queue.
  if ((w->hasUpdate || w->ncDirty) && IsWindowVisible(hwnd)) SendMessage(hwnd, WM_PAINT, 0, 0);
  if (!(w = Find(hwnd))) return TRUE;
  for (HWND c : std::vector<HWND>(w->children)) UpdateWindow(c);
  return TRUE;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      if (!w->parent) {
        w->ncDirty = true;
        x11::TopLevelRenamed(hwnd);
      }
      return TRUE;
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPSTR>(lParam);
      if (!buffer || wParam == 0) return 0;
      size_t n = std::min(w->text.size(), size_t(wParam) - 1);
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(w->text.size());
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCHITTEST:
      return HitTest(hwnd, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCLBUTTONDOWN:
      PressFrame(hwnd, UINT(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_NCPAINT:
      DrawNonClient(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return EraseWithClassBrush(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      SystemCommand(hwnd, UINT(wParam), lParam);
      return 0;
    case WM_SYSCHAR:
      // Alt+Space opens the top-level window's system menu.
      if (wParam == ' ') SendMessage(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, ' ');
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the top-level window as its system menu says.
      if (wParam == VK_F4) PostMessage(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SETCURSOR:
      return SetCursorDefault(hwnd, wParam, lParam);
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_RBUTTONUP: {
      // Releasing the right button asks the window for its context menu,
      // at the screen point.
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &at);
      SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(at.x, at.y));
      return 0;
    }
    case WM_SETICON: {
      HICON& slot = w->icons[wParam == ICON_BIG ? 1 : 0];
      HICON old = slot;
      slot = reinterpret_cast<HICON>(lParam);
      if (!w->parent) w->ncDirty = true;
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(w->icons[wParam == ICON_BIG ? 1 : 0]);
    case WM_QUERYDRAGICON: {
      // The class's icon stands for a window that does not answer.
      WNDCLASS wc{};
      return GetClassInfo(nullptr, w->className.c_str(), &wc) ? reinterpret_cast<LRESULT>(wc.hIcon) : 0;
    }
    case WM_CONTEXTMENU:
      if (w->parent) return SendMessage(w->parent, WM_CONTEXTMENU, wParam, lParam);
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
      return DefaultControlColour(message, reinterpret_cast<HDC>(wParam));
  }
  return 0;
}
