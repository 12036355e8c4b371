/*
 * Tests how window objects are tied to window handles and how messages reach their handlers. A
 * CWnd that creates its window is found again through FromHandle and gets messages from creation
 * on, while a window made without one gets a temporary object. Parent windows can step in twice:
 * by choosing the brush for a control, and by taking a message before it is dispatched. Time and
 * input are simulated, so timers, painting and keys happen when the test pumps messages.
 */
#include <gtest/gtest.h>

#include "platform/CWnd.h"
#include "platform/wingdi.h"
#include "tests/platform/WindowTestSupport.h"

namespace qvtest {
namespace {

// A window object that logs its handlers and paints its client red.
class Painter : public CWnd {
 public:
  std::string events;
  // May be set only for objects made with new, as PostNcDestroy then runs delete on the object
  // itself.
  bool deleteOnNcDestroy = false;
  static int deleted;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override {
    events += "create;";
    return CWnd::OnCreate(cs);
  }
  void OnTimer(UINT_PTR id) override { events += "timer " + std::to_string(id) + ";"; }
  void OnPaint() override {
    // Constructing the paint DC marks the client area as painted; without it the window would keep
    // asking for paint messages.
    CPaintDC dc(this);
    RECT r{};
    GetClientRect(&r);
    CBrush red(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    events += "paint;";
  }
  void OnDestroy() override {
    events += "destroy;";
    CWnd::OnDestroy();
  }
  void PostNcDestroy() override {
    if (deleteOnNcDestroy) {
      ++deleted;
      // PostNcDestroy is the last call a window object gets, so nothing touches the object after
      // this. The static counter outlives it.
      delete this;
    }
  }
};
int Painter::deleted = 0;

TEST_F(WindowTest, WindowObjectGetsItsMessagesFromTheFirstOne) {
  Painter w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "painter", WS_POPUP | WS_VISIBLE, RECT{0, 0, 40, 30}, nullptr, 0));
  // Creation runs OnCreate at once, but even a visible window is painted only when messages are
  // pumped.
  EXPECT_EQ(w.events, "create;");
  EXPECT_EQ(CWnd::FromHandle(w.m_hWnd), &w);
  w.SetTimer(3, 50, nullptr);
  // Moves the simulated clock by exactly the timer's 50 ms, so one tick is due without real
  // waiting.
  qv::AdvanceClock(50);
  qv::PumpMessages();
  EXPECT_EQ(w.events, "create;paint;timer 3;");
  CClientDC dc(&w);
  EXPECT_EQ(GetPixel(dc, 20, 15), RGB(255, 0, 0));
  w.DestroyWindow();
  EXPECT_EQ(w.events, "create;paint;timer 3;destroy;");
  EXPECT_EQ(w.m_hWnd, nullptr);
}

TEST_F(WindowTest, WindowObjectsDeleteThemselvesOrTheirWindow) {
  Painter::deleted = 0;
  auto* own = new Painter;
  own->deleteOnNcDestroy = true;
  own->CreateEx(0, nullptr, "own", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0);
  // own is deleted inside this call and must not be used afterwards.
  DestroyWindow(own->m_hWnd);
  EXPECT_EQ(Painter::deleted, 1);
  {
    Painter scoped;
    scoped.CreateEx(0, nullptr, "scoped", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0);
    EXPECT_EQ(qv::LiveWindowCount(), 1);
  }
  // The object's end took its window with it.
  EXPECT_EQ(qv::LiveWindowCount(), 0);
}

TEST_F(WindowTest, ForeignWindowsGetOneTemporaryObject) {
  HWND plain = Make("plain");
  CWnd* a = CWnd::FromHandle(plain);
  ASSERT_NE(a, nullptr);
  // Asking twice must give the same object, not a second one for the same handle.
  EXPECT_EQ(CWnd::FromHandle(plain), a);
  // The permanent lookup finds only objects attached to their window, not temporary ones.
  EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
  CString text;
  a->GetWindowText(text);
  EXPECT_EQ(text, "plain");
  DestroyWindow(plain);
  EXPECT_EQ(CWnd::FromHandle(plain), nullptr);
}

// A parent that paints its edit controls in its own colour, as a colour
// swatch does.
class SwatchParent : public CWnd {
 public:
  CBrush brush{RGB(0, 128, 0)};

 protected:
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) override {
    // Other control kinds keep the base class's colours, which the static's grey pixel confirms.
    if (kind != CTLCOLOR_EDIT) return CWnd::OnCtlColor(dc, wnd, kind);
    SetBkColor(*dc, RGB(0, 128, 0));
    // The brush is a member because the handle is used for painting after this method has
    // returned.
    return brush;
  }
};

TEST_F(WindowTest, ParentChoosesTheColoursOfItsControls) {
  SwatchParent parent;
  parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0);
  // For a child window the menu argument carries the control's id, here 5.
  CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, parent.m_hWnd, reinterpret_cast<HMENU>(5),
                 nullptr, nullptr);
  CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 50, 80, 20, parent.m_hWnd, reinterpret_cast<HMENU>(6),
                 nullptr, nullptr);
  UpdateWindow(parent.m_hWnd);
  CClientDC dc(&parent);
  // The edit covers x 10 to 90 and y 10 to 30, so this point lies inside it.
  EXPECT_EQ(GetPixel(dc, 50, 20), RGB(0, 128, 0));      // the edit
  EXPECT_EQ(GetPixel(dc, 50, 60), RGB(192, 192, 192));  // the static keeps the face colour
}

// A parent that takes F1 before any of its children sees it.
class KeyTaker : public CWnd {
 public:
  int taken = 0;
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message != WM_KEYDOWN || msg->wParam != 0x70) return FALSE;
    ++taken;
    // TRUE ends the message's journey: F1 never reaches the child, while 'A' (65) gets FALSE and
    // is dispatched.
    return TRUE;
  }
};

TEST_F(WindowTest, ParentsMayTakeMessagesBeforeTheyAreDispatched) {
  KeyTaker parent;
  parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, 0);
  HWND child = Make("child", parent.m_hWnd);
  Settle();
  SetFocus(child);
  Log().clear();
  qv::PostKey(0x70);  // F1
  qv::PostKey('A');
  qv::PumpMessages();
  EXPECT_EQ(parent.taken, 1);
  EXPECT_EQ(LogOf("key"), (std::vector<std::string>{"key 65 child"}));
}

TEST_F(WindowTest, WindowWithoutClassCursorLeavesTheCursorToItsCode) {
  HWND edit = CreateWindowEx(0, "Edit", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HCURSOR beam = LoadCursor(nullptr, IDC_IBEAM);
  // The call returns the previous value, and it changes the cursor for the whole Edit class, not
  // just this window.
  EXPECT_EQ(SetClassLongPtr(edit, GCL_HCURSOR, 0), reinterpret_cast<LONG_PTR>(beam));
  SetCursor(nullptr);
  // With no class cursor, default handling sets nothing and returns FALSE, so the null cursor
  // stays.
  EXPECT_FALSE(SendMessage(edit, WM_SETCURSOR, reinterpret_cast<WPARAM>(edit), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_EQ(GetCursor(), nullptr);
}

}  // namespace
}  // namespace qvtest
