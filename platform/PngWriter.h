// Pictures of windows, bitmaps and device contexts as PNG files. Only code
// of the platform layer includes this header: it brings in Cairo.
//
// An RGB24 image (what windows and bitmaps are) is written as 8-bit RGB rows
// without a row filter, compressed at zlib's fastest level: the same pixels
// as Cairo's own writer gives, for a fraction of its work (it tries every
// row filter and compresses hard, which dominated a headless run).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>

namespace qv {

// Fills one row of `width` pixels, each 0x00RRGGBB as an RGB24 surface
// holds them, for the row number given (0 at the top).
using PngRowSource = std::function<void(int row, uint32_t* pixels)>;

// Writes a width x height picture, row by row from `source`; false when the
// file cannot be made or written.
bool WriteRgbPng(const char* path, int width, int height, const PngRowSource& source);

// Writes an image surface: RGB24 through WriteRgbPng, any other format
// through Cairo.
bool WriteSurfacePng(cairo_surface_t* surface, const char* path);

}  // namespace qv
