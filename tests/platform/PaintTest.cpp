#include <gtest/gtest.h>

#include "tests/platform/WindowTestSupport.h"

namespace qvtest {
namespace {

using Lines = std::vector<std::string>;

TEST_F(WindowTest, InvalidatedAreasJoinIntoOnePaintAfterPostedMessages) {
  HWND w = Make("w", nullptr, 0, {0, 0, 200, 100});
  Settle();
  RECT a{10, 10, 20, 20}, b{50, 5, 60, 15};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, FALSE);
  PostMessage(w, WM_APP, 1, 0);
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(update.left, 10);
  EXPECT_EQ(update.right, 60);
  qv::PumpMessages();
  EXPECT_EQ(Log(), (Lines{"app 1 w", "paint 10,5,60,20 w"}));
  // BeginPaint validated: nothing more to paint.
  EXPECT_EQ(qv::PumpMessages(), 0);
  // Areas outside the client area are dropped.
  RECT outside{300, 300, 400, 400};
  InvalidateRect(w, &outside, TRUE);
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
}

TEST_F(WindowTest, UpdateWindowPaintsAtOnceParentsBeforeChildren) {
  HWND top = Make("top", nullptr, 0, {0, 0, 200, 100});
  HWND child = Make("child", top, 0, {20, 10, 120, 60});
  HWND clipped = Make("clipped", nullptr, WS_CLIPCHILDREN, {0, 0, 200, 100});
  Make("inner", clipped, 0, {20, 10, 120, 60});
  Settle();
  // Without WS_CLIPCHILDREN the parent paints over its child, so the child
  // is painted again, after it, where they overlap.
  RECT r{0, 0, 50, 30};
  InvalidateRect(top, &r, TRUE);
  InvalidateRect(clipped, &r, TRUE);
  UpdateWindow(top);
  UpdateWindow(clipped);
  EXPECT_EQ(Log(), (Lines{"paint 0,0,50,30 top", "paint 0,0,30,20 child", "paint 0,0,50,30 clipped"}));
  // Hiding a child repaints what it covered; showing it paints it whole.
  Settle();
  ShowWindow(child, SW_HIDE);
  qv::PumpMessages();
  EXPECT_EQ(Log(), (Lines{"paint 20,10,120,60 top"}));
  Settle();
  ShowWindow(child, SW_SHOW);
  qv::PumpMessages();
  EXPECT_EQ(Log(), (Lines{"paint 0,0,100,50 child"}));
}

}  // namespace
}  // namespace qvtest
