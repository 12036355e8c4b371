/*
 * Queues mouse and key input with the qv helpers, lets the message loop take it and checks which
 * window got it and in what form. MouseLog is the window procedure of the class the fixture
 * registers; it writes each mouse message to the log shared through WindowTest, and the tests
 * compare that log with the expected lines. Nothing reaches a window until a test pumps or peeks,
 * so state changed between posting and pumping shows which of the two moments counts.
 */
#include <gtest/gtest.h>

#include "tests/platform/WindowTestSupport.h"

namespace qvtest {
namespace {

using Lines = std::vector<std::string>;

LRESULT MouseLog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The name is asked of DefWindowProc directly, so reading it does not send another message
  // through this procedure.
  char name[32] = "";
  DefWindowProc(hwnd, WM_GETTEXT, sizeof name, reinterpret_cast<LPARAM>(name));
  auto log = [&](const char* what) {
    WindowTest::Log().push_back(std::string(what) + " " + name + " " + std::to_string(GET_X_LPARAM(lParam)) + "," +
                                std::to_string(GET_Y_LPARAM(lParam)) + ((wParam & MK_SHIFT) ? " shift" : ""));
  };
  switch (message) {
    case WM_MOUSEMOVE:
      log("move");
      return 0;
    case WM_LBUTTONDOWN:
      log("down");
      return 0;
    case WM_LBUTTONUP:
      log("up");
      return 0;
    case WM_LBUTTONDBLCLK:
      log("double");
      return 0;
    // Here lParam holds screen coordinates, not client ones as in the mouse messages above, and
    // wParam is the window that was clicked, which may be a child.
    case WM_CONTEXTMENU:
      WindowTest::Log().push_back(std::string("menu ") + name + " " + std::to_string(GET_X_LPARAM(lParam)) + "," +
                                  std::to_string(GET_Y_LPARAM(lParam)) +
                                  (reinterpret_cast<HWND>(wParam) == hwnd ? " self" : " child"));
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class InputTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    WNDCLASS wc{};
    // Without CS_DBLCLKS a window is sent a second WM_LBUTTONDOWN instead of WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = MouseLog;
    wc.lpszClassName = "QvMouse";
    RegisterClass(&wc);
  }
  HWND MakeMouse(const char* name, HWND parent, RECT r) {
    DWORD style = WS_VISIBLE | (parent ? WS_CHILD : WS_POPUP);
    return CreateWindowEx(0, "QvMouse", name, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent, nullptr,
                          nullptr, nullptr);
  }
};

TEST_F(InputTest, MouseGoesToTheWindowUnderThePointOrToTheCapture) {
  HWND top = MakeMouse("top", nullptr, {100, 100, 300, 200});
  HWND child = MakeMouse("child", top, {10, 10, 60, 40});
  EXPECT_EQ(WindowFromPoint({115, 115}), child);
  EXPECT_EQ(WindowFromPoint({200, 150}), top);
  EXPECT_EQ(WindowFromPoint({50, 50}), nullptr);
  EXPECT_EQ(ChildWindowFromPoint(top, {20, 20}), child);
  qv::PostMouse(WM_MOUSEMOVE, {115, 120}, MK_SHIFT);
  qv::PostMouse(WM_MOUSEMOVE, {200, 150});
  SetCapture(child);
  qv::PostMouse(WM_MOUSEMOVE, {250, 190});
  // The capture ends before anything is pumped, yet the third move still goes to the child: the
  // target is settled when the input is posted. The child's origin is at 110,110 on the screen, so
  // 250,190 becomes 140,80, outside its own area.
  ReleaseCapture();
  qv::PostMouse(WM_MOUSEMOVE, {20, 20});  // over no window: nothing
  qv::PumpMessages();
  EXPECT_EQ(Log(), (Lines{"move child 5,10 shift", "move top 100,50", "move child 140,80"}));
  // The cursor follows the last posted point even though no window lay under it.
  POINT at{};
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 20);
}

// The right button's release asks for the context menu at the screen
// point; a window that does not answer passes the question to its parent.
TEST_F(InputTest, ReleasingTheRightButtonAsksForTheContextMenu) {
  HWND top = MakeMouse("top", nullptr, {100, 100, 300, 200});
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "QvPlain";
  RegisterClass(&wc);
  // The child covers 110,110 to 160,140 on the screen, so the release at 120,115 hits it and the
  // one at 250,150 hits only its parent.
  CreateWindowEx(0, "QvPlain", "plain", WS_CHILD | WS_VISIBLE, 10, 10, 50, 30, top, nullptr, nullptr, nullptr);
  qv::PostMouse(WM_RBUTTONDOWN, {250, 150});
  qv::PostMouse(WM_RBUTTONUP, {250, 150});
  qv::PostMouse(WM_RBUTTONUP, {120, 115});
  qv::PumpMessages();
  EXPECT_EQ(Log(), (Lines{"menu top 250,150 self", "menu top 120,115 child"}));
}

TEST_F(InputTest, SecondPressSoonAfterIsADoubleClick) {
  HWND w = MakeMouse("w", nullptr, {0, 0, 100, 100});
  qv::PostMouse(WM_LBUTTONDOWN, {10, 10});
  qv::PostMouse(WM_LBUTTONUP, {10, 10});
  qv::AdvanceClock(300);
  qv::PostMouse(WM_LBUTTONDOWN, {11, 10});
  // 300 ms and one pixel made a double click; 600 ms is too long, so the same point now starts a
  // new single press.
  qv::AdvanceClock(600);
  qv::PostMouse(WM_LBUTTONDOWN, {11, 10});
  qv::PostMouse(WM_LBUTTONDOWN, {40, 40});  // too far from the last press
  qv::PumpMessages();
  EXPECT_EQ(Log(), (Lines{"down w 10,10", "up w 10,10", "double w 11,10", "down w 11,10", "down w 40,40"}));
  (void)w;
}

TEST_F(InputTest, ClicksReachButtonsButNotDisabledWindowsAndSetTheCursor) {
  HWND top = Make("top", nullptr, 0, {0, 0, 200, 100});
  HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, top, nullptr, nullptr, nullptr);
  HWND button = CreateWindowEx(0, "Button", "Go", WS_CHILD | WS_VISIBLE, 10, 50, 80, 20, top,
                               reinterpret_cast<HMENU>(9), nullptr, nullptr);
  Settle();
  qv::PostClick(edit, {5, 5});
  qv::PumpMessages();
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_IBEAM));
  // A disabled button takes no focus, so the edit must still have it after the click.
  EnableWindow(button, FALSE);
  qv::PostClick(button, {5, 5});
  qv::PumpMessages();
  EXPECT_EQ(GetFocus(), edit);
  EnableWindow(button, TRUE);
  qv::PostClick(button, {5, 5});
  qv::PumpMessages();
  EXPECT_EQ(GetFocus(), button);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(InputTest, KeyStateFollowsTheKeysTheLoopHasTaken) {
  HWND w = Make("w");
  SetFocus(w);
  // The shift press is queued ahead of the letter. Taking that one message turns the key state
  // negative (its high bit means down), and pumping the rest, release included, brings it back to
  // 0.
  qv::PostKey('A', MK_SHIFT);
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);  // nothing taken yet
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, WPARAM(VK_SHIFT));
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  qv::PumpMessages();
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}

}  // namespace
}  // namespace qvtest
