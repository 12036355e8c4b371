// Image files made by the tests: one picture written in every form the
// image classes read (BMP variants, PCX, GIF, JPEG), so that a decoder can
// be compared with the picture it was given.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "platform/Bitmaps.h"

namespace qvtest {

// A picture as its colours, rows from the top.
struct TestPicture {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Blocks of 8 by 8 pixels in up to eight saturated colours (each channel
// 0 or 255, so that 5-bit channels and JPEG keep them); `colours` 2 gives
// black and white only.
TestPicture MakeBlockPicture(int width, int height, int colours);

enum class BmpForm { k1, k4, k8, k16, k24, k32, kRle4, kRle8, kBitFields16, kBitFields32, kTopDown };
// A BMP file ("BM" file header, then the DIB). The picture's colours must
// fit the form (two for k1, sixteen up to 8 bits a pixel).
std::vector<BYTE> EncodeBmp(const TestPicture& picture, BmpForm form);
// PCX: 8 bits with the colour table at the end, or three planes.
std::vector<BYTE> EncodePcx(const TestPicture& picture, bool threePlanes);
// GIF through giflib, rows interlaced or in order.
std::vector<BYTE> EncodeGif(const TestPicture& picture, bool interlaced);
// JPEG through libjpeg at the quality given, colour or grey.
std::vector<BYTE> EncodeJpeg(const TestPicture& picture, int quality, bool grey = false);

bool WriteBytes(const std::string& path, const std::vector<BYTE>& bytes);

}  // namespace qvtest
