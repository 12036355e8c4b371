// The view's conversion of a document size to device pixels: one inch is
// 72 points of k logical units each and the screen's pixels per inch,
// both ways, whatever the sign of the size (y grows upwards in the
// document's units).
#include <gtest/gtest.h>

#include "format/TFontPreferences.h"
#include "platform/wingdi.h"
#include "tests/plugin/ViewTestSupport.h"

namespace qvtest {
namespace {

using ViewDeviceSize = PlugInViewTest;

TEST_F(ViewDeviceSize, ALogicalSizeBecomesPositivePixelsAtTheScreensResolution) {
  const int inch = 72 * UnitsPerPoint();
  HDC screen = GetDC(nullptr);
  const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  struct Row {
    SIZE logical;
    SIZE device;
  } rows[] = {
      {{0, 0}, {0, 0}},
      {{inch, inch}, {dpiX, dpiY}},
      {{5 * inch, 2 * inch}, {5 * dpiX, 2 * dpiY}},
      {{-3 * inch, -inch}, {3 * dpiX, dpiY}},
      {{inch / 2, 3 * inch / 4}, {dpiX / 2, 3 * dpiY / 4}},
  };
  for (const Row& row : rows) {
    const SIZE got = view_->LogicalToDeviceSize(row.logical);
    EXPECT_EQ(got.cx, row.device.cx) << row.logical.cx;
    EXPECT_EQ(got.cy, row.device.cy) << row.logical.cy;
  }
}

TEST_F(ViewDeviceSize, TheFormatContextKeepsItsOwnDeviceContext) {
  Load("abc");
  TFmtContext_Win* context = view_->GetFormatContext();
  ASSERT_NE(context, nullptr);
  CDC* before = context->GetDC();
  view_->LogicalToDeviceSize(SIZE{100, 100});
  EXPECT_EQ(context->GetDC(), before);
}

// Documents as wide, tall or deep as the int range (a glue or rule of
// 10^20 points lays out at the range's edge): the view adds its margins in
// 64 bits, the vertical list stacks such items saturating, and the scroll
// size stands at the device's edge instead of wrapping (the sanitizer
// stops on any signed overflow on the way).
class ViewScrollSize : public PlugInViewTest {
 protected:
  bool UsesTestTree() const override { return false; }
};

TEST_F(ViewScrollSize, HugeWidthsHeightsAndDepthsStopAtTheEdge) {
  struct Row {
    const char* what;
    const char* tex;
    bool wide;
    bool tall;
  } rows[] = {
      {"width", "a\\hspace{99999999999999999999pt}b", true, false},
      {"two widths", "a\\hspace{99999999999999999999pt}b\\hspace{99999999999999999999pt}c", true, false},
      {"height", "a\\rule{1pt}{99999999999999999999pt}b", false, true},
      {"depth", "a\\rule[-99999999999999999999pt]{1pt}{1pt}b", false, true},
      {"height and depth", "a\\rule[-99999999999999999999pt]{1pt}{199999999999999999999pt}b", false, true},
      {"stacked heights",
       "\\rule{1pt}{99999999999999999999pt}\n\n\\rule{1pt}{99999999999999999999pt}\n\n"
       "\\rule[-99999999999999999999pt]{1pt}{1pt}\n\nend",
       false, true},
      {"vertical space", "a\n\n\\vspace{99999999999999999999pt}b\n\n\\vspace{99999999999999999999pt}c", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Load(row.tex);
    view_->UpdateScrollSizes(nullptr);
    const SIZE total = view_->GetTotalSize();
    EXPECT_GT(total.cx, 0);
    EXPECT_GT(total.cy, 0);
    // Far beyond any page: at least a million pixels the long way.
    if (row.wide) {
      EXPECT_GT(total.cx, 1000000);
    }
    if (row.tall) {
      EXPECT_GT(total.cy, 1000000);
    }
  }
}

}  // namespace
}  // namespace qvtest
