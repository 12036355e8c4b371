/*
 * Makes pens through the geometric and solid factories and reads each one back with GetObject as a
 * LOGPEN, so style, width and colour are checked on the GDI object itself.
 */
#include "core/Pens.h"

#include <gtest/gtest.h>

namespace {

TEST(Pens, CarryTheirStyleWidthAndColour) {
  struct Row {
    const char* name;
    std::unique_ptr<CPen> pen;
    UINT style;
    LONG width;
    COLORREF colour;
  };
  Row rows[] = {
      {"geometric", CreateGeometricPen(6, RGB(200, 10, 20)), 0x12100, 6, RGB(200, 10, 20)},
      {"geometric hairline", CreateGeometricPen(1, RGB(0, 0, 0)), 0x12100, 1, RGB(0, 0, 0)},
      {"solid", CreateSolidPen(3, RGB(0, 0, 255)), PS_SOLID, 3, RGB(0, 0, 255)},
      {"solid zero", CreateSolidPen(0, RGB(1, 2, 3)), PS_SOLID, 0, RGB(1, 2, 3)},
  };
  for (Row& r : rows) {
    // Fatal, because the lines below dereference the pen and query its handle.
    ASSERT_TRUE(r.pen && r.pen->GetSafeHandle()) << r.name;
    LOGPEN lp{};
    ASSERT_EQ(r.pen->GetObject(sizeof lp, &lp), int(sizeof lp)) << r.name;
    EXPECT_EQ(lp.lopnStyle, r.style) << r.name;
    EXPECT_EQ(lp.lopnWidth.x, r.width) << r.name;
    EXPECT_EQ(lp.lopnColor, r.colour) << r.name;
  }
}

}  // namespace
