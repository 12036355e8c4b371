/*
 * Computes a * b / c through a 64-bit product, returning -1 for a zero divisor or a magnitude
 * above INT_MAX.
 */
#include "platform/wintypes.h"

#include <climits>

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t product = int64_t(a) * int64_t(b);
  bool negative = (product < 0) != (c < 0);
  uint64_t num = product < 0 ? uint64_t(-product) : uint64_t(product);
  uint64_t den = c < 0 ? uint64_t(-int64_t(c)) : uint64_t(c);
  // For 8, 96, 72: (768 + 36) / 72 = 11.
  uint64_t q = (num + den / 2) / den;  // halves round away from zero
  if (q > uint64_t(INT_MAX)) return -1;
  return negative ? -int(q) : int(q);
}
