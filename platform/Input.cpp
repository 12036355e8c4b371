// Input as the hardware gives it: posted keys and mouse messages, the key
// state a loop sees as it takes them, and which window is under a point.
#include <cstdlib>

#include "platform/ResetRegistry.h"
#include "platform/WindowInternal.h"
#include "platform/WindowLayer.h"

namespace qv::win {
namespace {

struct InputState {
  bool down[256] = {};
  // The last button press, for double clicks.
  HWND lastWindow = nullptr;
  UINT lastMessage = 0;
  DWORD lastTime = 0;
  POINT lastPoint{};
  bool registered = false;
};

InputState& I() {
  static InputState state;
  if (!state.registered) {
    state.registered = true;
    qv::RegisterReset("platform.input", [] {
      InputState fresh;
      fresh.registered = true;
      I() = fresh;
    });
  }
  return state;
}

bool IsMouseMessage(UINT m) {
  return (m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) || (m >= WM_NCMOUSEMOVE && m <= WM_NCLBUTTONUP);
}

// The frame's message for a mouse message, or 0 for one the frame ignores.
UINT FrameMessage(UINT m) {
  switch (m) {
    case WM_MOUSEMOVE:
      return WM_NCMOUSEMOVE;
    case WM_LBUTTONDOWN:
      return WM_NCLBUTTONDOWN;
    case WM_LBUTTONUP:
      return WM_NCLBUTTONUP;
  }
  return 0;
}

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The deepest visible child under a point of the window's client area;
// children earlier in the list lie on top. A child the pointer passes
// through (a group box answers HTTRANSPARENT) leaves the point to the
// siblings beneath it.
HWND Descend(HWND hwnd, POINT screen) {
  for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r{};
    if (!IsWindowVisible(c) || !GetWindowRect(c, &r) || !Contains(r, screen)) continue;
    if (SendMessage(c, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) continue;
    return Descend(c, screen);
  }
  return hwnd;
}

WPARAM ModifierKeys(UINT modifiers) {
  WPARAM keys = modifiers & (MK_SHIFT | MK_CONTROL | MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
  if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
  return keys;
}

UINT ButtonBit(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
      return MK_LBUTTON;
    case WM_RBUTTONDOWN:
      return MK_RBUTTON;
    case WM_MBUTTONDOWN:
      return MK_MBUTTON;
  }
  return 0;
}

}  // namespace

void NoteInputTaken(const MSG& msg) {
  if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_SYSKEYDOWN ||
      msg.message == WM_SYSKEYUP) {
    I().down[msg.wParam & 0xFF] = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    return;
  }
  // Without the capture, the window under the pointer chooses the cursor
  // before it gets the mouse message.
  if (!IsMouseMessage(msg.message) || GetCapture() || !IsWindow(msg.hwnd)) return;
  bool frame = msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCLBUTTONUP;
  UINT hit = frame ? UINT(msg.wParam) : HTCLIENT;
  SendMessage(msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg.hwnd), MAKELPARAM(hit, msg.message));
}

HWND WindowInTopAt(HWND top, POINT screen) { return IsWindowVisible(top) ? Descend(top, screen) : nullptr; }

}  // namespace qv::win

using namespace qv::win;

namespace qv {

// Keys pressed while Alt is held (and Ctrl is not) are system keys: they
// arrive as WM_SYSKEYDOWN, WM_SYSCHAR and WM_SYSKEYUP with the context bit
// (29) set, as do the presses of Alt itself.
void PostKey(UINT virtualKey, UINT modifiers) {
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  const bool alt = modifiers & MK_ALT;
  const bool system = alt && !(modifiers & MK_CONTROL);
  const UINT down = system ? WM_SYSKEYDOWN : WM_KEYDOWN, up = system ? WM_SYSKEYUP : WM_KEYUP;
  const LPARAM context = alt ? LPARAM(0x20000000) : 0;
  if (modifiers & MK_SHIFT) PostMessage(target, WM_KEYDOWN, VK_SHIFT, 1);
  if (modifiers & MK_CONTROL) PostMessage(target, WM_KEYDOWN, VK_CONTROL, 1);
  if (alt) PostMessage(target, down, VK_MENU, 1 | context);
  PostMessage(target, down, virtualKey, 1 | context);
  // The characters the keyboard layout gives these keys, as
  // TranslateMessage would post them.
  char ch = 0;
  switch (virtualKey) {
    case VK_RETURN:
      ch = '\r';
      break;
    case VK_ESCAPE:
      ch = 0x1B;
      break;
    case VK_TAB:
      ch = '\t';
      break;
    case VK_BACK:
      ch = '\b';
      break;
    case VK_SPACE:
      ch = ' ';
      break;
    default:
      // Letters (capitals with Shift) and the digits of the main keyboard.
      if (virtualKey >= 'A' && virtualKey <= 'Z')
        ch = char((modifiers & MK_SHIFT) ? virtualKey : virtualKey - 'A' + 'a');
      else if (virtualKey >= '0' && virtualKey <= '9' && !(modifiers & MK_SHIFT))
        ch = char(virtualKey);
      break;
  }
  // With Ctrl a letter types its control character (Ctrl+C is 3) and
  // Return a line feed; other keys type nothing.
  if (modifiers & MK_CONTROL) {
    if (virtualKey >= 'A' && virtualKey <= 'Z')
      ch = char(virtualKey - 'A' + 1);
    else
      ch = virtualKey == VK_RETURN ? '\n' : 0;
  }
  if (ch) PostMessage(target, system ? WM_SYSCHAR : WM_CHAR, WPARAM(ch), 1 | context);
  PostMessage(target, up, virtualKey, LPARAM(0xC0000001u) | context);
  if (alt) PostMessage(target, up, VK_MENU, LPARAM(0xC0000001u));
  if (modifiers & MK_CONTROL) PostMessage(target, WM_KEYUP, VK_CONTROL, LPARAM(0xC0000001u));
  if (modifiers & MK_SHIFT) PostMessage(target, WM_KEYUP, VK_SHIFT, LPARAM(0xC0000001u));
}

void PostChars(const char* text) {
  HWND target = GetFocus();
  for (const char* p = text; p && *p; ++p) PostMessage(target, WM_CHAR, WPARAM(static_cast<unsigned char>(*p)), 1);
}

void PostMouse(UINT message, POINT screen, UINT modifiers) { PostMouseIn(nullptr, message, screen, modifiers); }

void PostMouseIn(HWND top, UINT message, POINT screen, UINT modifiers) {
  SetCursorPos(screen.x, screen.y);
  HWND target = GetCapture();
  if (!target) {
    target = top ? WindowInTopAt(top, screen) : WindowFromPoint(screen);
    if (!target || !IsWindowEnabled(target)) return;
    LRESULT code = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    // A window the pointer passes through (a shown tooltip) leaves the
    // message to the window beneath.
    if (code == HTTRANSPARENT) {
      target = WindowFromPoint(screen);
      if (!target || !IsWindowEnabled(target)) return;
      code = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
      if (code == HTTRANSPARENT) return;
    }
    // Presses on the frame (caption, close box, scroll bars) are the
    // frame's messages, with the hit-test code and the screen point.
    auto hit = UINT(code);
    if (hit != HTCLIENT) {
      if (UINT frame = FrameMessage(message); frame && hit != HTNOWHERE)
        PostMessage(target, frame, hit, MAKELPARAM(screen.x, screen.y));
      return;
    }
  }
  POINT client = screen;
  ScreenToClient(target, &client);
  InputState& in = I();
  DWORD now = GetTickCount();
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
    WNDCLASS wc{};
    char cls[128];
    GetClassName(target, cls, sizeof cls);
    bool classWants = GetClassInfo(nullptr, cls, &wc) && (wc.style & CS_DBLCLKS);
    bool again = in.lastWindow == target && in.lastMessage == message && now - in.lastTime <= GetDoubleClickTime() &&
                 std::abs(in.lastPoint.x - screen.x) <= 2 && std::abs(in.lastPoint.y - screen.y) <= 2;
    if (classWants && again) {
      message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
      in.lastWindow = nullptr;
    } else {
      in.lastWindow = target;
      in.lastMessage = message;
      in.lastTime = now;
      in.lastPoint = screen;
    }
  }
  WPARAM keys = ModifierKeys(modifiers) | ButtonBit(message);
  PostMessage(target, message, keys, MAKELPARAM(client.x, client.y));
}

void PostClick(HWND hwnd, POINT client) {
  POINT screen = client;
  if (hwnd) ClientToScreen(hwnd, &screen);
  PostMouse(WM_LBUTTONDOWN, screen);
  PostMouse(WM_LBUTTONUP, screen);
}

}  // namespace qv

SHORT GetKeyState(int virtualKey) { return I().down[virtualKey & 0xFF] ? SHORT(0x8000) : 0; }

SHORT GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

UINT GetDoubleClickTime() { return 500; }

HWND WindowFromPoint(POINT screen) {
  // The top-level windows made last lie on top.
  std::vector<HWND> tops = TopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    RECT r{};
    if (!IsWindowVisible(*it) || !GetWindowRect(*it, &r) || !Contains(r, screen)) continue;
    if (GetWindowLongPtr(*it, GWL_EXSTYLE) & WS_EX_TRANSPARENT) continue;
    return Descend(*it, screen);
  }
  return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT client) {
  if (!IsWindow(parent)) return nullptr;
  POINT screen = client;
  ClientToScreen(parent, &screen);
  RECT r{};
  GetClientRect(parent, &r);
  if (!Contains(r, client)) return nullptr;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT cr{};
    if (GetWindowRect(c, &cr) && Contains(cr, screen)) return c;
  }
  return parent;
}
