/*
 * Builds solid-coloured pens; the geometric one takes its colour from a brush, as extended pen
 * styles require.
 */
#include "core/Pens.h"

std::unique_ptr<CPen> CreateGeometricPen(int width, COLORREF colour) {
  const LOGBRUSH brush{BS_SOLID, colour, 0};
  return std::make_unique<CPen>(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_MITER, width, &brush);
}

std::unique_ptr<CPen> CreateSolidPen(int width, COLORREF colour) {
  return std::make_unique<CPen>(PS_SOLID, width, colour);
}
