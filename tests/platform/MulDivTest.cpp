/*
 * Checks MulDiv and the RGB macros against worked values: rounding, signs, overflow and a zero
 * divisor, then the byte order of a colour.
 */
#include <gtest/gtest.h>

#include "platform/wintypes.h"

namespace {

// A result of -1 marks failure but can also be a true quotient, as for -1*1/2.
struct MulDivRow {
  int a, b, c, expected;
};

TEST(MulDiv, RoundsHalvesAwayFromZeroAndRejectsZeroDivisor) {
  const MulDivRow rows[] = {
      {1, 1, 2, 1},         // 0.5 rounds up
      {-1, 1, 2, -1},       // -0.5 rounds away from zero
      {1, -1, 2, -1},
      {-1, -1, 2, 1},
      {3, 1, 4, 1},         // 0.75
      {1, 1, 4, 0},         // 0.25
      {5, 2, 4, 3},         // 2.5
      {-5, 2, 4, -3},
      {1825, 2048, 2048, 1825},
      {1420, 17, 2048, 12},  // 11.79
      {7, 3, 0, -1},
      {0x40000000, 8, 2, -1},  // does not fit in 32 bits
      {0x40000000, 4, 8, 0x20000000},  // 64-bit intermediate product
  };
  for (const auto& r : rows)
    EXPECT_EQ(MulDiv(r.a, r.b, r.c), r.expected) << r.a << "*" << r.b << "/" << r.c;
}

TEST(Rgb, PacksRedLowBlueHigh) {
  // 255 fills the low byte (FF), 128 the next (80).
  EXPECT_EQ(RGB(255, 128, 0), 0x0080FFu);
  EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
  EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}

}  // namespace
