// The two pens the formatting engine draws rules, strokes and delimiters
// with. The caller owns the pen.
#pragma once

#include <memory>

#include "platform/CDC.h"

// A geometric pen with square end caps and mitre joins, so a stroke covers
// its end points by half the width and corners stay sharp.
std::unique_ptr<CPen> CreateGeometricPen(int width, COLORREF colour);

// A solid pen; width 0 draws one device pixel at any mapping.
std::unique_ptr<CPen> CreateSolidPen(int width, COLORREF colour);
