#include "format/TFmtExtent.h"

#include <cstdint>

int TFmtExtent::ExtentContainsPoint(POINT origin, POINT point) const {
  // 64 bits: positions near the ends of the int range must not wrap.
  int64_t x = origin.x, y = origin.y;
  return x <= point.x && point.x < x + width && y - depth < point.y && point.y <= y + height;
}

void PrepareFormatMapping(CDC* dc, int unitsPerPoint) {
  int unitsPerInch = 72 * unitsPerPoint;
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetWindowExt(unitsPerInch, unitsPerInch);
  dc->SetViewportExt(dc->GetDeviceCaps(LOGPIXELSX), -dc->GetDeviceCaps(LOGPIXELSY));
  dc->SetTextAlign(TA_BASELINE | TA_LEFT);
  dc->SetBkMode(TRANSPARENT);
}
