#include <gtest/gtest.h>

#include "platform/wingdi.h"
#include "tests/platform/WindowTestSupport.h"
#include "tests/support/TestEnvironment.h"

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

// A view that fills itself with green, as a document's view paints its page.
LRESULT GreenView(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
  RECT r{};
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, green);
  DeleteObject(green);
  EndPaint(hwnd, &ps);
  return 0;
}

TEST_F(WindowTest, PictureOfAViewShowsTheControlsOverIt) {
  WNDCLASS wc{};
  wc.lpfnWndProc = GreenView;
  wc.lpszClassName = "QvGreenView";
  RegisterClass(&wc);
  const std::string dir = MakeTempDir("qvtest-controls-over-");
  // With WS_CLIPCHILDREN (the host's plug-in window) the view paints
  // around its controls; without it they are painted again after it.
  for (DWORD clip : {DWORD(WS_CLIPCHILDREN), DWORD(0)}) {
    HWND top = Make("top", nullptr, WS_POPUP | WS_VISIBLE, {0, 0, 240, 160});
    HWND view = CreateWindowEx(0, "QvGreenView", "", WS_CHILD | WS_VISIBLE | clip, 10, 10, 200, 120, top, nullptr,
                               nullptr, nullptr);
    HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 40, 30, 100, 40, view, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
      // The second picture follows a repaint of the whole view alone.
      if (pass == 1) InvalidateRect(view, nullptr, TRUE);
      const std::string path = dir + "/view.png";
      ASSERT_TRUE(qv::SaveWindowAreaAsPng(view, path.c_str()));
      HBITMAP bitmap = qv::LoadBitmapFromPng(path.c_str());
      ASSERT_NE(bitmap, nullptr);
      int width = 0, height = 0, stride = 0;
      const BYTE* bits = qv::BitmapBits(bitmap, &width, &height, &stride);
      ASSERT_NE(bits, nullptr);
      ASSERT_EQ(width, 200);
      auto pixel = [&](int x, int y) { return *reinterpret_cast<const uint32_t*>(bits + y * stride + x * 4) & 0xFFFFFF; };
      const uint32_t green = 0x00A000, window = GetSysColor(COLOR_WINDOW) & 0xFFFFFF;
      EXPECT_EQ(pixel(5, 5), green) << clip << " " << pass;
      EXPECT_EQ(pixel(39, 50), green) << clip << " " << pass;
      EXPECT_EQ(pixel(40 + 50, 30 + 20), window) << clip << " " << pass;  // the edit's ground
      EXPECT_EQ(pixel(139, 69), window) << clip << " " << pass;
      EXPECT_EQ(pixel(140, 69), green) << clip << " " << pass;
      DeleteObject(bitmap);
    }
    DestroyWindow(top);
  }
  RemoveTree(dir);
}

// A top-level window made after another of the same size went may get the
// pixels the first one had: they start white all the same, and a device
// context kept past the first window never draws on the second.
// A window with WS_CLIPSIBLINGS paints nothing over the siblings above it
// (made before it, or moved to the top), as a sheet's tab control leaves
// the page above it alone; without the style it paints over them.
TEST_F(WindowTest, ClipSiblingsKeepsAWindowOffTheSiblingsAboveIt) {
  WNDCLASS wc{};
  wc.lpfnWndProc = GreenView;
  wc.lpszClassName = "QvGreenView";
  RegisterClass(&wc);
  for (DWORD clip : {DWORD(WS_CLIPSIBLINGS), DWORD(0)}) {
    HWND top = Make("top", nullptr, WS_POPUP | WS_VISIBLE, {0, 0, 240, 160});
    HWND above = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 50, 40, 60, 40, top, nullptr, nullptr, nullptr);
    HWND below = CreateWindowEx(0, "QvGreenView", "", WS_CHILD | WS_VISIBLE | clip, 10, 10, 200, 120, top, nullptr,
                                nullptr, nullptr);
    qv::PumpMessages();
    InvalidateRect(below, nullptr, TRUE);
    UpdateWindow(below);
    HDC dc = GetDC(top);
    EXPECT_EQ(GetPixel(dc, 20, 20), RGB(0, 160, 0)) << clip;
    EXPECT_EQ(GetPixel(dc, 70, 60), clip ? GetSysColor(COLOR_BTNFACE) : RGB(0, 160, 0)) << clip;
    ReleaseDC(top, dc);
    // Moved to the top, the lower window is above the other and paints there.
    SetWindowPos(below, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    qv::PumpMessages();
    InvalidateRect(below, nullptr, TRUE);
    UpdateWindow(below);
    dc = GetDC(top);
    EXPECT_EQ(GetPixel(dc, 70, 60), RGB(0, 160, 0)) << clip;
    ReleaseDC(top, dc);
    DestroyWindow(top);
  }
}

TEST_F(WindowTest, ANewWindowStartsWhiteWhateverWentBeforeIt) {
  WNDCLASS wc{};
  wc.lpfnWndProc = GreenView;
  wc.lpszClassName = "QvGreenView";
  RegisterClass(&wc);
  struct Row {
    const char* name;
    bool keepDC;  // a context of the first window kept and drawn on after it went
    RECT second;  // the second window's rectangle
  };
  const Row rows[] = {
      {"same size", false, {0, 0, 240, 160}},
      {"same size, context kept", true, {0, 0, 240, 160}},
      {"other size", false, {0, 0, 200, 120}},
  };
  const COLORREF white = RGB(255, 255, 255);
  for (const Row& row : rows) {
    HWND first = Make("first", nullptr, WS_POPUP, {0, 0, 240, 160});
    CreateWindowEx(0, "QvGreenView", "", WS_CHILD | WS_VISIBLE, 0, 0, 240, 160, first, nullptr, nullptr, nullptr);
    UpdateWindow(first);
    HDC kept = row.keepDC ? GetDC(first) : nullptr;
    DestroyWindow(first);
    HWND second = Make("second", nullptr, WS_POPUP, row.second);
    Settle();
    if (kept) {
      HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      RECT all{0, 0, 240, 160};
      FillRect(kept, &all, red);
      DeleteObject(red);
      ReleaseDC(nullptr, kept);
    }
    HDC dc = GetDC(second);
    for (POINT p : {POINT{0, 0}, POINT{50, 40}, POINT{row.second.right - 1, row.second.bottom - 1}})
      EXPECT_EQ(GetPixel(dc, p.x, p.y), white) << row.name << " at " << p.x << "," << p.y;
    ReleaseDC(second, dc);
    DestroyWindow(second);
  }
}

}  // namespace
}  // namespace qvtest
