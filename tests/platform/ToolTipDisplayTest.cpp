// On an X display (the session test runs these under Xvfb; without
// $DISPLAY they are skipped): a shown tooltip is an X pop-up of its own,
// placed below the pointer past the window manager, gone when the tip
// hides; the bell rings without harm.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/WindowLayer.h"
#include "platform/commctrl.h"
#include "tests/platform/DisplayTestSupport.h"

// Xlib last: its macros would clash with the layer's names.
#include <X11/Xlib.h>

namespace qvtest {
namespace {

LRESULT AnswerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TTN_NEEDTEXT) {
    std::strcpy(reinterpret_cast<NMTTDISPINFOA*>(lParam)->szText, "on the display");
    return 1;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class ToolTipDisplayTest : public DisplayTest {
 protected:
  // Waits (at most five seconds) until the X window's state is the one asked for.
  bool WaitForState(unsigned long xwin, int state, XWindowAttributes* out) {
    for (int i = 0; i < 500; ++i) {
      XSync(probe_, False);
      if (XGetWindowAttributes(probe_, xwin, out) && out->map_state == state) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST_F(ToolTipDisplayTest, AShownTipIsAnXPopupOfItsOwnBelowThePointer) {
  WNDCLASS wc{};
  wc.lpfnWndProc = AnswerProc;
  wc.lpszClassName = "QvToolOnDisplay";
  RegisterClass(&wc);
  HWND tool = CreateWindowEx(0, "QvToolOnDisplay", "tool", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
  HWND tip = CreateWindowEx(WS_EX_TRANSPARENT, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, tool,
                            nullptr, nullptr, nullptr);
  TOOLINFOA ti{sizeof ti, TTF_IDISHWND, tool, reinterpret_cast<UINT_PTR>(tool), {}, nullptr, LPSTR_TEXTCALLBACK, 0};
  ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
  MSG move{tool, WM_MOUSEMOVE, 0, MAKELPARAM(20, 30), 0, {}};
  SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
  qv::AdvanceClock(500);
  qv::PumpMessages();
  ASSERT_TRUE(IsWindowVisible(tip));
  const unsigned long xwin = qv::DisplayWindowOf(tip);
  ASSERT_NE(xwin, 0u);
  XWindowAttributes a{};
  ASSERT_TRUE(WaitForState(xwin, IsViewable, &a));
  EXPECT_TRUE(a.override_redirect);
  // Placed by the layer: below the pointer, the size of its text.
  POINT pointer{20, 30};
  ClientToScreen(tool, &pointer);
  RECT r{};
  GetWindowRect(tip, &r);
  ::Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(probe_, xwin, DefaultRootWindow(probe_), 0, 0, &x, &y, &child);
  EXPECT_EQ(x, r.left);
  EXPECT_EQ(y, r.top);
  EXPECT_EQ(r.top, pointer.y + 20);
  EXPECT_EQ(a.width, r.right - r.left);
  // The window's own top-level window is managed as usual.
  XWindowAttributes frame{};
  ASSERT_TRUE(XGetWindowAttributes(probe_, qv::DisplayWindowOf(tool), &frame));
  EXPECT_FALSE(frame.override_redirect);
  // Leaving the tool unmaps it.
  MSG away{tool, WM_MOUSEMOVE, 0, MAKELPARAM(1000, 30), 0, {}};
  SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&away));
  EXPECT_FALSE(IsWindowVisible(tip));
  EXPECT_TRUE(WaitForState(xwin, IsUnmapped, &a));
  MessageBeep(MB_ICONEXCLAMATION);
  EXPECT_EQ(qv::Beeps().back(), UINT(MB_ICONEXCLAMATION));
}

}  // namespace
}  // namespace qvtest
