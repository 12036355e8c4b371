// The pictures of the wizard: bitmaps of 8 bits a pixel with full colour
// tables, resources of the current module named "#" and their number. The
// splash picture's colour table is the palette of the whole program.
#pragma once

#include <memory>

#include "platform/Bitmaps.h"
#include "platform/CDC.h"
#include "platform/winuser.h"

// The palette of the bitmap, or null when it is missing or has no colour
// table (more than 8 bits a pixel and no colours-used count).
std::unique_ptr<CPalette> LoadBitmapPalette(int bitmapId);
// The bitmap as a device bitmap for the screen, and its palette (null when
// it has none) through `palette`; null when the resource is missing or is
// no bitmap this can read.
HBITMAP LoadDIBitmap(HINSTANCE module, LPCSTR name, std::unique_ptr<CPalette>* palette);
// Draws the bitmap at its natural size with its upper left corner at the
// rectangle's, moved by (dx, dy) (logical units of the target).
void DrawBitmap(CDC* dc, const RECT& rect, int bitmapId, int dx, int dy);
// The same; pixels of the transparent colour are left unpainted.
void DrawTransparentBitmap(CDC* dc, const RECT& rect, int bitmapId, int dx, int dy, COLORREF transparent);
// The bitmap's width and height in pixels; 0, 0 when it is missing.
SIZE GetBitmapSize(int bitmapId);

// Magenta, the colour the pictures leave see-through.
inline constexpr COLORREF kSeeThrough = RGB(255, 0, 255);
