// The document and view classes on a window the view subclasses (as the
// plug-in's view takes over the browser's window), scrolling by keys and
// by dragging the thumb, and the picture of one window's area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CView.h"
#include "platform/wingdi.h"
#include "tests/platform/WindowTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace qvtest {
namespace {

// A view that draws a band of colour every 100 device pixels of its total
// height, so that what shows tells the scroll position.
class BandView : public CScrollView {
 public:
  std::vector<std::string> log;

  void OnDraw(CDC* dc) override {
    log.push_back("draw");
    for (int y = 0; y < totalLog_.cy; y += 100) {
      RECT band{0, y, 1000, y + 100};
      HBRUSH brush = CreateSolidBrush(RGB(0, (y / 100) * 20 % 256, 255 - (y / 100) * 20 % 256));
      FillRect(dc->GetSafeHdc(), &band, brush);
      DeleteObject(brush);
    }
  }
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override {
    log.push_back("update");
    CScrollView::OnUpdate(sender, hint, object);
  }
  void OnVScroll(UINT code, UINT pos, CWnd* bar) override {
    log.push_back("vscroll " + std::to_string(code));
    CScrollView::OnVScroll(code, pos, bar);
  }
  using CScrollView::UpdateBars;
};

class ScrollViewTest : public WindowTest {
 protected:
  // The window another program made, which the view takes over.
  HWND MakeHostWindow(int width, int height) {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
    wc.lpszClassName = "QvHostWindow";
    RegisterClass(&wc);
    HWND frame = CreateWindowEx(0, "QvHostWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, width + 40, height + 40, nullptr,
                                nullptr, nullptr, nullptr);
    return CreateWindowEx(0, "QvHostWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, width, height, frame, nullptr,
                          nullptr, nullptr);
  }
};

TEST_F(ScrollViewTest, ViewOnASubclassedWindowScrollsItsDocumentAndLetsTheWindowGo) {
  HWND host = MakeHostWindow(200, 150);
  CDocument document;
  auto* view = new BandView;
  document.AddView(view);
  EXPECT_EQ(view->GetDocument(), &document);
  ASSERT_TRUE(view->SubclassWindow(host));
  view->SetScrollSizes(MM_TEXT, SIZE{180, 1000}, SIZE{0, 120}, SIZE{0, 10});
  EXPECT_TRUE(GetWindowLong(host, GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLong(host, GWL_STYLE) & WS_HSCROLL);
  view->OnInitialUpdate();
  Settle();
  ASSERT_FALSE(view->log.empty());
  EXPECT_EQ(view->log.front(), "update");

  // Scroll codes: page and line steps, the ends, clamped to the last page.
  struct Row {
    UINT code;
    int expected;
  } rows[] = {{SB_PAGEDOWN, 120}, {SB_LINEDOWN, 130}, {SB_LINEUP, 120}, {SB_BOTTOM, 850},
              {SB_PAGEDOWN, 850}, {SB_TOP, 0},        {SB_LINEUP, 0}};
  for (const Row& r : rows) {
    SendMessage(host, WM_VSCROLL, MAKEWPARAM(r.code, 0), 0);
    EXPECT_EQ(view->GetDeviceScrollPosition().y, r.expected) << r.code;
  }

  // A prepared context is offset by the scroll position.
  view->ScrollToPosition({0, 240});
  {
    CClientDC dc(view);
    view->OnPrepareDC(&dc);
    POINT p{0, 240};
    dc.LPtoDP(&p);
    EXPECT_EQ(p.y, 0);
  }

  // The document lets go of its views; the view lets go of the window,
  // which stays with its own procedure.
  document.UpdateAllViews(nullptr);
  EXPECT_EQ(view->log.back(), "update");
  HWND released = view->UnsubclassWindow();
  EXPECT_EQ(released, host);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLong(host, GWL_WNDPROC)), &DefWindowProc);
  delete view;
  EXPECT_TRUE(IsWindow(host));
  EXPECT_EQ(document.GetFirstViewPosition(), nullptr);
}

TEST_F(ScrollViewTest, DraggingTheThumbTracksThePointerAndEndsWithThePosition) {
  HWND host = MakeHostWindow(200, 200);
  auto* view = new BandView;
  ASSERT_TRUE(view->SubclassWindow(host));
  view->SetScrollSizes(MM_TEXT, SIZE{180, 2000}, SIZE{0, 200}, SIZE{0, 20});
  Settle();
  RECT wr{};
  GetWindowRect(host, &wr);
  // The bar: arrows of 16 pixels at both ends, a track of 168 between them
  // and a thumb of 168 * 200 / 2000 = 16 pixels at its top.
  const LONG barX = wr.right - 8;
  POINT press{barX, wr.top + 16 + 8};
  view->log.clear();
  qv::PostMouse(WM_LBUTTONDOWN, press);
  qv::PostMouse(WM_MOUSEMOVE, {barX, press.y + 76}, MK_LBUTTON);   // the thumb halfway down the track
  qv::PostMouse(WM_MOUSEMOVE, {barX, press.y + 170}, MK_LBUTTON);  // past the end of the track
  qv::PostMouse(WM_LBUTTONUP, {barX, press.y + 170});
  qv::PumpMessages();
  // Halfway: 76 of the 152 free pixels is half of the 1800 positions.
  std::vector<std::string> expected = {"vscroll 5", "vscroll 5", "vscroll 4", "vscroll 8"};
  std::vector<std::string> scrolls;
  for (const std::string& line : view->log)
    if (line.rfind("vscroll", 0) == 0) scrolls.push_back(line);
  EXPECT_EQ(scrolls, expected);
  EXPECT_EQ(view->GetDeviceScrollPosition().y, 1800);
  EXPECT_EQ(GetCapture(), nullptr);

  // The drag, again, stopping halfway: SIF_TRACKPOS follows the pointer.
  view->ScrollToPosition({0, 0});
  Settle();
  qv::PostMouse(WM_LBUTTONDOWN, press);
  qv::PostMouse(WM_MOUSEMOVE, {barX, press.y + 76}, MK_LBUTTON);
  qv::PostMouse(WM_LBUTTONUP, {barX, press.y + 76});
  qv::PumpMessages();
  EXPECT_EQ(view->GetDeviceScrollPosition().y, 900);
  view->UnsubclassWindow();
  delete view;
}

TEST_F(ScrollViewTest, PictureOfOneWindowsAreaHoldsItsPixelsAndScrollBar) {
  HWND host = MakeHostWindow(200, 150);
  auto* view = new BandView;
  ASSERT_TRUE(view->SubclassWindow(host));
  view->SetScrollSizes(MM_TEXT, SIZE{180, 1000}, SIZE{0, 100}, SIZE{0, 10});
  view->ScrollToPosition({0, 150});
  const std::string dir = MakeTempDir("qvtest-area-");
  const std::string path = dir + "/area.png";
  ASSERT_TRUE(qv::SaveWindowAreaAsPng(host, path.c_str()));
  HBITMAP bitmap = qv::LoadBitmapFromPng(path.c_str());
  ASSERT_NE(bitmap, nullptr);
  int width = 0, height = 0, stride = 0;
  const BYTE* bits = qv::BitmapBits(bitmap, &width, &height, &stride);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 150);
  auto pixel = [&](int x, int y) { return *reinterpret_cast<const uint32_t*>(bits + y * stride + x * 4) & 0xFFFFFF; };
  // Scrolled by 150: the top row shows band 1 (y 100..199), row 60 band 2.
  EXPECT_EQ(pixel(5, 0), 0x0014EBu);
  EXPECT_EQ(pixel(5, 60), 0x0028D7u);
  // The scroll bar's face colour at the right edge, not the frame's.
  EXPECT_EQ(pixel(199 - 8, 75) != 0x0014EBu, true);
  DeleteObject(bitmap);
  RemoveTree(dir);
  view->UnsubclassWindow();
  delete view;
}

}  // namespace
}  // namespace qvtest
