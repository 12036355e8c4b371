/*
 * Checks a box of integer height, depth and width: its total, its growth and its hit test against
 * an origin. Those tests build their own extents, so no state passes between them. The last test
 * instead prepares a recording device context and converts logical points to pixels through it.
 */
#include <gtest/gtest.h>

#include "format/TFmtExtent.h"
#include "tests/support/RecordingDC.h"

namespace {

TEST(TFmtExtent, DefaultCopyAndSet) {
  TFmtExtent e;
  EXPECT_EQ(e.height, 0);
  EXPECT_EQ(e.depth, 0);
  EXPECT_EQ(e.width, 0);
  EXPECT_EQ(e.TotalSize(), 0);
  e.Set(10, 4, 20);
  EXPECT_EQ(e.TotalSize(), 34);
  TFmtExtent copy(e);
  EXPECT_EQ(copy.TotalSize(), 34);
  TFmtExtent other;
  other.CopyFrom(e);
  EXPECT_EQ(other.depth, 4);
  // Going through a reference makes this a self-assignment, which must keep all three fields.
  TFmtExtent& self = e;
  e = self;
  EXPECT_EQ(e.height, 10);
  EXPECT_EQ(e.depth, 4);
  EXPECT_EQ(e.width, 20);
  // Negative values shrink the box, and can make it add up to nothing.
  e.Set(5, -5, 0);
  EXPECT_EQ(e.TotalSize(), 0);
}

TEST(TFmtExtent, GrowOnlyRaises) {
  struct Row {
    int start, arg, expected;
  } rows[] = {{10, 5, 10}, {10, 10, 10}, {10, 11, 11}, {-3, -5, -3}, {-3, 0, 0}};
  for (const Row& r : rows) {
    TFmtExtent e(r.start, r.start, r.start);
    e.GrowHeight(r.arg);
    EXPECT_EQ(e.height, r.expected) << r.start << " grown by " << r.arg;
    // All fields start equal, so a call that also raised the next field would show here.
    EXPECT_EQ(e.depth, r.start);
    e.GrowDepth(r.arg);
    EXPECT_EQ(e.depth, r.expected);
    EXPECT_EQ(e.width, r.start);
    e.GrowWidth(r.arg);
    EXPECT_EQ(e.width, r.expected);
  }
}

TEST(TFmtExtent, ContainsPointIncludesLeftAndTopEdgesOnly) {
  TFmtExtent e(10, 4, 20);
  POINT origin{100, 50};
  // Height runs toward larger y: the box holds x 100 to 119 and y 47 to 60.
  struct Row {
    int x, y, inside;
  } rows[] = {{100, 50, 1}, {119, 60, 1}, {120, 50, 0}, {100, 46, 0},
              {100, 47, 1}, {100, 61, 0}, {99, 50, 0},  {100, 60, 1}};
  for (const Row& r : rows)
    EXPECT_EQ(e.ExtentContainsPoint(origin, {r.x, r.y}), r.inside) << "(" << r.x << ", " << r.y << ")";
  TFmtExtent thin(10, 4, 0);
  EXPECT_EQ(thin.ExtentContainsPoint(origin, {100, 50}), 0);
  // Far out positions do not wrap around.
  TFmtExtent wide(10, 10, 0x7FFFFFFF);
  EXPECT_EQ(wide.ExtentContainsPoint({0x7FFFFFF0, 0}, {-5, 0}), 0);
  // The right edge overflows 32 bits; wrapped to -17, it would reject this point 15 units from the
  // origin.
  EXPECT_EQ(wide.ExtentContainsPoint({0x7FFFFFF0, 0}, {0x7FFFFFFF, 0}), 1);
}

TEST(TFmtExtent, FormatMappingMakesAnInchOf72kUnits) {
  qvtest::RecordingDC dc;
  PrepareFormatMapping(&dc, 2);
  EXPECT_EQ(dc.GetMapMode(), MM_ANISOTROPIC);
  EXPECT_EQ(dc.GetTextAlign(), UINT(24));
  EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
  // One inch is 144 units; 13 points are 26 units; y grows upward.
  POINT p[] = {{144, -144}, {26, 0}};
  dc.LPtoDP(p, 2);
  EXPECT_EQ(p[0].x, 96);
  EXPECT_EQ(p[0].y, 96);
  // 26 * 96 / 144 is 17.33, which MulDiv rounds to 17.
  EXPECT_EQ(p[1].x, MulDiv(26, 96, 144));
}

}  // namespace
