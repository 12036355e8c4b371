// The size of a laid-out node, and the coordinates all layout works in.
//
// Logical units are 1/k of a printer's point, k being the font preferences'
// units per point (2 by default: 144 units to the inch). y grows upward and
// text stands on its baseline. A node at (x, y) with extent (height, depth,
// width) covers x .. x + width across and y - depth .. y + height upward.
#pragma once

#include <climits>
#include <cstdint>

#include "platform/CDC.h"

// Sizes and coordinates that documents give (\raise 10^11 points) reach the
// int range: sums and differences of them saturate instead of wrapping. The
// operands may be wider than int (a sum of three coordinates, a width made
// negative), the result is clamped to the int range.
inline int SaturatedToInt(int64_t value) {
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
}
inline int SaturatedAdd(int64_t a, int64_t b) {
  int64_t sum;
  if (!__builtin_add_overflow(a, b, &sum)) return SaturatedToInt(sum);
  return b > 0 ? INT_MAX : INT_MIN;
}
inline int SaturatedSubtract(int64_t a, int64_t b) {
  int64_t difference;
  if (!__builtin_sub_overflow(a, b, &difference)) return SaturatedToInt(difference);
  return b < 0 ? INT_MAX : INT_MIN;
}

class TFmtExtent {
 public:
  TFmtExtent() = default;
  TFmtExtent(int h, int d, int w) : height(h), depth(d), width(w) {}

  void Set(int h, int d, int w) { height = h, depth = d, width = w; }
  void CopyFrom(const TFmtExtent& other) { *this = other; }

  // Each raises its value to the argument when the argument is larger.
  void GrowHeight(int h) { if (h > height) height = h; }
  void GrowDepth(int d) { if (d > depth) depth = d; }
  void GrowWidth(int w) { if (w > width) width = w; }

  // height + depth + width, summed in 64 bits and clamped to the int
  // range (0 only when the sum is 0); 0 is what callers take for an empty
  // box.
  int TotalSize() const { return SaturatedToInt(int64_t(height) + depth + width); }

  // 1 when the point lies in the box of a node whose origin (x, baseline y)
  // is given: the left and top edges belong to the box, the right and bottom
  // edges do not.
  int ExtentContainsPoint(POINT origin, POINT point) const;

  // Distance from the baseline up to the top, down to the bottom, and the
  // horizontal advance; negative values shrink the box.
  int height = 0;
  int depth = 0;
  int width = 0;
};

// Prepares a device context for formatting and drawing: 72k logical units to
// the inch on every device, y up (MM_ANISOTROPIC, window extent (72k, 72k),
// viewport extent (LOGPIXELSX, -LOGPIXELSY)), text on the baseline and a
// transparent background.
void PrepareFormatMapping(CDC* dc, int unitsPerPoint);
