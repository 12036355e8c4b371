// The foreground window. Headless there is no other program to take the
// foreground from, so the request is recorded and the window activated.
#include "platform/ResetRegistry.h"
#include "platform/WindowLayer.h"
#include "platform/winuser.h"

namespace {

struct Foreground {
  HWND window = nullptr;
  int requests = 0;
  bool registered = false;
};

Foreground& F() {
  static Foreground f;
  if (!f.registered) {
    f.registered = true;
    qv::RegisterReset("platform.foreground", [] {
      F().window = nullptr;
      F().requests = 0;
    });
  }
  return f;
}

}  // namespace

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  Foreground& f = F();
  f.window = GetAncestor(hwnd, GA_ROOT);
  ++f.requests;
  SetActiveWindow(f.window);
  return TRUE;
}

HWND GetForegroundWindow() {
  Foreground& f = F();
  return IsWindow(f.window) ? f.window : GetActiveWindow();
}

namespace qv {
int ForegroundRequests() { return F().requests; }
}  // namespace qv
