/*
 * Checks the rules of the window tree and of what hangs on it: sibling order, ownership,
 * destruction, dead handles, subclassing, focus, capture, cursors and coordinates. Tests build
 * small trees with the fixture's Make, act on them, and then either ask the window functions for
 * the new state or compare the log that the windows' procedure wrote. Where the log is compared,
 * it is cleared after the set-up, because creating windows writes lines too.
 */
#include <gtest/gtest.h>

#include "tests/platform/WindowTestSupport.h"

namespace qvtest {
namespace {

using Lines = std::vector<std::string>;

TEST_F(WindowTest, TreeKeepsCreationOrderAndRelations) {
  HWND top = Make("top");
  HWND a = Make("a", top);
  HWND b = Make("b", top);
  HWND a1 = Make("a1", a);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetParent(a1), a);
  EXPECT_TRUE(IsChild(top, a1));
  EXPECT_FALSE(IsChild(b, a1));
  EXPECT_EQ(GetAncestor(a1, GA_ROOT), top);
  // A top-level window made with a parent is owned by that window's root.
  HWND popup = CreateWindowEx(0, "QvTestLogging", "popup", WS_POPUP, 0, 0, 10, 10, a1, nullptr, nullptr, nullptr);
  // The popup was created with a1, but its owner is the root above a1, which is top.
  EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
  // Owning is not parenthood, so an owned window does not count as a child.
  EXPECT_FALSE(IsChild(top, popup));
}

// SetWindowPos moves a child among its siblings: HWND_TOP first, after a
// sibling just behind it; a window of another parent, the window itself
// or a stale handle as the place, and SWP_NOZORDER, leave the order.
TEST_F(WindowTest, SetWindowPosPlacesAChildInItsSiblingsOrder) {
  HWND top = Make("top");
  HWND a = Make("a", top), b = Make("b", top), c = Make("c", top);
  HWND other = Make("other", Make("elsewhere"));
  HWND stale = Make("stale", top);
  // Leaves a, b and c under top, and a handle that once named their sibling.
  DestroyWindow(stale);
  // Joins the names from the first sibling on, so the starting order reads "abc".
  auto order = [&] {
    std::string names;
    for (HWND w = GetWindow(top, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      char text[16] = {};
      GetWindowText(w, text, sizeof text);
      names += text;
    }
    return names;
  };
  // The rows build on each other, each starting from the order the last one left. From "abc", c to
  // the top gives "cab", SWP_NOZORDER changes nothing, c behind b gives "abc" again, and a behind
  // c gives "bca". The three useless places leave "bca", and a to the top ends at "abc".
  struct Row {
    HWND moved, after;
    UINT flags;
    const char* order;
  } rows[] = {
      {c, HWND_TOP, 0, "cab"},  {a, HWND_TOP, SWP_NOZORDER, "cab"}, {c, b, 0, "abc"},
      {a, c, 0, "bca"},         {b, other, 0, "bca"},               {b, b, 0, "bca"},
      {b, stale, 0, "bca"},     {a, HWND_TOP, SWP_NOMOVE | SWP_NOSIZE, "abc"},
  };
  for (const Row& row : rows) {
    // The added flags keep the zeros from being taken as a new position and size.
    SetWindowPos(row.moved, row.after, 0, 0, 0, 0, row.flags | SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), row.order);
  }
  // Naming other as the place did not pull it out of its own parent.
  EXPECT_EQ(GetWindow(GetParent(other), GW_CHILD), other);
}

TEST_F(WindowTest, DestroyTellsParentsFirstThenChildrenAndOwnedWindowsGoFirst) {
  HWND top = Make("top");
  HWND child = Make("child", top);
  Make("grandchild", child);
  CreateWindowEx(0, "QvTestLogging", "owned", WS_POPUP, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
  Log().clear();
  EXPECT_TRUE(DestroyWindow(top));
  // The owned window is gone completely before top hears anything. Then "destroy" runs down from
  // parent to child while all of them still exist, and "ncdestroy" comes back up, so a window sees
  // its last message after its children have had theirs.
  EXPECT_EQ(Log(), (Lines{"destroy owned", "ncdestroy owned", "destroy top", "destroy child", "destroy grandchild",
                          "ncdestroy grandchild", "ncdestroy child", "ncdestroy top"}));
  EXPECT_EQ(qv::LiveWindowCount(), 0);
}

TEST_F(WindowTest, StaleHandlesAreRefusedNotDereferenced) {
  HWND top = Make("top");
  DestroyWindow(top);
  // A value that no creation returned, next to a handle that was once good; both must be refused
  // alike.
  HWND forged = reinterpret_cast<HWND>(uintptr_t(0xDEADBEE0));
  for (HWND h : {top, forged}) {
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(SendMessage(h, WM_APP, 1, 0), 0);
    EXPECT_FALSE(PostMessage(h, WM_APP, 1, 0));
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_FALSE(SetWindowText(h, "x"));
    EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
    // A dead parent makes the creation fail; the child does not become a top-level window instead.
    EXPECT_EQ(CreateWindowEx(0, "QvTestLogging", "c", WS_CHILD, 0, 0, 1, 1, h, nullptr, nullptr, nullptr), nullptr);
  }
  // New windows never reuse a handle.
  EXPECT_NE(Make("again"), top);
}

TEST_F(WindowTest, CreationFailsForUnknownClassAndWhenCreateRefuses) {
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // Answering WM_CREATE with -1 refuses the creation, and CreateWindowEx then returns null.
    return m == WM_CREATE ? -1 : DefWindowProc(h, m, w, l);
  };
  wc.lpszClassName = "QvRefuses";
  ASSERT_TRUE(RegisterClass(&wc));
  EXPECT_FALSE(RegisterClass(&wc));  // a name is registered once
  EXPECT_EQ(CreateWindowEx(0, "QvRefuses", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  // The refused window had already existed for its WM_CREATE, so it must have been taken down
  // again.
  EXPECT_EQ(qv::LiveWindowCount(), 0);
}

// A subclassing procedure sees every message first and passes on to the
// procedure it replaced.
WNDPROC g_oldProc = nullptr;
// A plain function has no place for state, so the replaced procedure sits in a global, which must
// be set before a message arrives to be passed on.
LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    WindowTest::Log().push_back("subclass sees " + std::to_string(wParam));
    if (wParam == 2) return 42;  // answered here, not passed on
  }
  return CallWindowProc(g_oldProc, hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, SubclassedProcedureSeesMessagesFirstAndCanPassThemOn) {
  HWND w = Make("w");
  g_oldProc = reinterpret_cast<WNDPROC>(SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
  ASSERT_NE(g_oldProc, nullptr);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLong(w, GWL_WNDPROC)), SubclassProc);
  // Clears away creation and first paint, so that the log below holds only the WM_APP lines.
  Settle();
  SendMessage(w, WM_APP, 1, 0);
  EXPECT_EQ(SendMessage(w, WM_APP, 2, 0), 42);
  PostMessage(w, WM_APP, 3, 0);
  qv::PumpMessages();
  // Sent messages arrive at once, the posted one when pumped. Message 2 has no "app" line because
  // the subclass answered it.
  EXPECT_EQ(Log(), (Lines{"subclass sees 1", "app 1 w", "subclass sees 2", "subclass sees 3", "app 3 w"}));
  // Putting the old procedure back ends the subclassing.
  SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_oldProc));
  Log().clear();
  SendMessage(w, WM_APP, 4, 0);
  EXPECT_EQ(Log(), (Lines{"app 4 w"}));
}

TEST_F(WindowTest, FocusMovesWithKillAndSetFocusAndLeavesDestroyedWindows) {
  HWND top = Make("top");
  HWND a = Make("a", top);
  HWND b = Make("b", top);
  Log().clear();
  SetFocus(a);
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(GetFocus(), b);
  // Nothing had the focus before a, so its gain comes without a "killfocus"; on the way to b the
  // loser is told first.
  EXPECT_EQ(Log(), (Lines{"setfocus a", "killfocus a", "setfocus b"}));
  EnableWindow(a, FALSE);
  EXPECT_EQ(SetFocus(a), nullptr);  // a disabled window takes no focus
  EXPECT_EQ(GetFocus(), b);
  DestroyWindow(b);
  // The focus is not handed to a sibling or the parent when its window is destroyed.
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTest, CaptureIsExclusiveAndReportsItsLoss) {
  HWND a = Make("a");
  HWND b = Make("b");
  SetCapture(a);
  Log().clear();
  // Returns the window that held the capture until now, and that window is told of its loss.
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_EQ(GetCapture(), b);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  // Giving the capture up with ReleaseCapture is reported just like having it taken away.
  EXPECT_EQ(Log(), (Lines{"capturechanged a", "capturechanged b"}));
}

TEST_F(WindowTest, CursorsAreRecordedAndWindowsSetTheirClassCursor) {
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  HCURSOR hand = LoadCursor(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(105));
  EXPECT_NE(arrow, hand);
  // Loading the same cursor again gives the same handle, which is what lets the checks below
  // compare handles.
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
  SetCursor(hand);
  EXPECT_EQ(GetCursor(), hand);
  // Loading cursors does not count, only setting them.
  EXPECT_EQ(qv::CursorSetCount(), 1);
  HWND edit = CreateWindowEx(0, "Edit", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // The low word says where the mouse is, the high word which message caused this. A non-zero
  // result means that the cursor has been set.
  EXPECT_TRUE(SendMessage(edit, WM_SETCURSOR, reinterpret_cast<WPARAM>(edit), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_IBEAM));
}

TEST_F(WindowTest, GeometryMapsClientAreasThroughTheTree) {
  HWND top = CreateWindowEx(0, "QvTestLogging", "top", WS_POPUP | WS_CAPTION | WS_DLGFRAME, 100, 50, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
  HWND child = Make("child", top, WS_BORDER, {10, 20, 60, 50});
  RECT client{};
  GetClientRect(top, &client);
  RECT frame{0, 0, client.right, client.bottom};
  // Grows the client area back by the frame, which must give the 300 by 200 the window was created
  // with. Left and top become negative, by the thickness of the frame on those sides.
  AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_DLGFRAME, FALSE, 0);
  EXPECT_EQ(frame.right - frame.left, 300);
  EXPECT_EQ(frame.bottom - frame.top, 200);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  // Window position, plus the frame's thickness (left is negative, hence the minus), plus the
  // child's offset of 10 in the client area, plus 1 for the child's own border.
  EXPECT_EQ(p.x, 100 - frame.left + 10 + 1);
  EXPECT_EQ(p.y, 50 - frame.top + 20 + 1);
  ScreenToClient(child, &p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  GetClientRect(child, &client);
  // The child is 50 by 30 including its border, which takes one pixel on each side: 48 by 28.
  EXPECT_EQ(client.right, 48);
  EXPECT_EQ(client.bottom, 28);
}

}  // namespace
}  // namespace qvtest
