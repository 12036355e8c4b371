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

}  // namespace
}  // namespace qvtest
