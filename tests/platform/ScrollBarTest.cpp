#include <gtest/gtest.h>

#include "tests/platform/WindowTestSupport.h"

namespace qvtest {
namespace {

using Lines = std::vector<std::string>;

LRESULT ScrollLog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VSCROLL) WindowTest::Log().push_back("vscroll " + std::to_string(LOWORD(wParam)));
  if (message == WM_SIZE)
    WindowTest::Log().push_back("size " + std::to_string(LOWORD(lParam)) + "x" + std::to_string(HIWORD(lParam)));
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class ScrollBarTest : public WindowTest {
 protected:
  HWND MakeScrolling() {
    WNDCLASS wc{};
    wc.lpfnWndProc = ScrollLog;
    wc.lpszClassName = "QvScroll";
    RegisterClass(&wc);
    HWND w =
        CreateWindowEx(0, "QvScroll", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    Settle();
    return w;
  }
};

TEST_F(ScrollBarTest, RangeBeyondThePageShowsTheBarAndPositionsAreClamped) {
  HWND w = MakeScrolling();
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 95, 0};
  EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 80);  // the last page starts at 80
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(Log(), (Lines{"size 184x100"}));
  EXPECT_EQ(SetScrollPos(w, SB_VERT, -5, TRUE), 80);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
  SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &got));
  EXPECT_EQ(got.nMax, 99);
  EXPECT_EQ(got.nPage, 20u);
  // A page that covers the range hides the bar again.
  si = {sizeof si, SIF_PAGE, 0, 0, 100, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(Log().back(), "size 200x100");
}

TEST_F(ScrollBarTest, PressesOnTheBarScrollByLinesAndPages) {
  HWND w = MakeScrolling();
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  Settle();
  struct Row {
    POINT at;
    const char* code;
  } rows[] = {
      {{192, 5}, "vscroll 0"},   // the upper arrow: a line up
      {{192, 95}, "vscroll 1"},  // the lower arrow: a line down
      {{192, 60}, "vscroll 3"},  // below the thumb: a page down
      // The thumb itself starts a drag, which ends where it began when no
      // move and no release can come.
      {{192, 20}, "vscroll 4"},
  };
  for (const Row& r : rows) {
    Log().clear();
    qv::PostMouse(WM_LBUTTONDOWN, r.at);
    qv::PumpMessages();
    Lines expected;
    if (r.code) expected = {r.code, "vscroll 8"};
    EXPECT_EQ(Log(), expected) << r.at.y;
  }
}

TEST_F(ScrollBarTest, EditScrollBarFollowsItsLinesAndScrollsIt) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "line\r\n";
  HWND edit = CreateWindowEx(0, "Edit", text.c_str(), WS_POPUP | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0, 200, 60,
                             nullptr, nullptr, nullptr, nullptr);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(edit, SB_VERT, &si);
  EXPECT_EQ(si.nMax, 20);
  EXPECT_GT(si.nPage, 0u);
  qv::PostMouse(WM_LBUTTONDOWN, {192, 55});  // the down arrow
  qv::PumpMessages();
  EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  EXPECT_EQ(GetScrollPos(edit, SB_VERT), 1);
  // Short text: the bar stays, with nothing to scroll.
  SetWindowText(edit, "short");
  EXPECT_TRUE(GetWindowLong(edit, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(GetScrollPos(edit, SB_VERT), 0);
}

}  // namespace
}  // namespace qvtest
