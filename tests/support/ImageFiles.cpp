/*
 * Encodes a small picture of known colours as BMP, PCX, GIF or JPEG bytes in memory. The BMP and
 * PCX writers lay out headers, tables and pixels by hand, while GIF and JPEG go through their
 * libraries. For the indexed forms, PaletteOf numbers the colours by first use, and the same
 * palette gives both the stored table and the pixel indexes, so the two agree.
 */
#include "tests/support/ImageFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <gif_lib.h>
#include <jpeglib.h>

namespace qvtest {
namespace {

const COLORREF kSaturated[8] = {RGB(0, 0, 0),     RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 255, 0),
                                RGB(0, 0, 255),   RGB(255, 255, 0),   RGB(0, 255, 255), RGB(255, 0, 255)};

void Put16(std::vector<BYTE>& out, unsigned v) {
  out.push_back(BYTE(v));
  out.push_back(BYTE(v >> 8));
}
// The low half goes first, so 0x12345678 is stored as 78 56 34 12, whatever the byte order of the
// machine.
void Put32(std::vector<BYTE>& out, unsigned v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The picture's colours in order of first use.
std::vector<COLORREF> PaletteOf(const TestPicture& p) {
  std::vector<COLORREF> palette;
  for (COLORREF c : p.pixels)
    if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
  return palette;
}

// A colour that is not in the palette would give palette.size(), one past the last index. The
// encoders pass the palette of the same picture, so each lookup finds its colour.
int IndexOf(const std::vector<COLORREF>& palette, COLORREF c) {
  return int(std::find(palette.begin(), palette.end(), c) - palette.begin());
}

// A run-length encoded picture, bottom-up: each row as runs of one index
// (two alternating indexes for RLE4, here always the same one), an end of
// line after each row and the end mark.
std::vector<BYTE> EncodeRle(const TestPicture& p, const std::vector<COLORREF>& palette, bool fourBits) {
  // A run stops at 255, the most its count byte holds. A row of 300 pixels of index 3 becomes 255
  // 3, 45 3, 0 0. For RLE4 the index fills both halves of the byte, so index 5 is written as 0x55.
  std::vector<BYTE> out;
  for (int y = p.height - 1; y >= 0; --y) {
    int x = 0;
    while (x < p.width) {
      const int index = IndexOf(palette, p.At(x, y));
      int n = 1;
      while (x + n < p.width && n < 255 && p.At(x + n, y) == p.At(x, y)) ++n;
      out.push_back(BYTE(n));
      out.push_back(BYTE(fourBits ? index << 4 | index : index));
      x += n;
    }
    out.push_back(0);
    out.push_back(0);
  }
  out.push_back(0);
  out.push_back(1);
  return out;
}

}  // namespace

// Blocks are numbered along each row of blocks, plus one more for each row down, and the number
// modulo `colours` picks the colour. At width 16 with 2 colours, `across` is 2: the first row of
// blocks takes 0, 1 and the second takes 3, 4, which is 1, 0, so the rows differ. Without the
// extra y / 8 both would be 0, 1. `colours` must lie between 1 and 8, the size of kSaturated.
TestPicture MakeBlockPicture(int width, int height, int colours) {
  TestPicture p;
  p.width = width;
  p.height = height;
  p.pixels.resize(size_t(width) * size_t(height));
  // Rounded up, so that a partial block at the right edge counts: width 20 gives 3.
  const int across = (width + 7) / 8;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.pixels[size_t(y) * size_t(width) + size_t(x)] = kSaturated[((y / 8) * across + x / 8 + y / 8) % colours];
  return p;
}

std::vector<BYTE> EncodeBmp(const TestPicture& p, BmpForm form) {
  const std::vector<COLORREF> palette = PaletteOf(p);
  int bpp = 24;
  DWORD compression = BI_RGB;
  switch (form) {
    case BmpForm::k1: bpp = 1; break;
    case BmpForm::k4: bpp = 4; break;
    case BmpForm::k8: bpp = 8; break;
    case BmpForm::k16: bpp = 16; break;
    case BmpForm::k32: bpp = 32; break;
    case BmpForm::kRle4: bpp = 4; compression = BI_RLE4; break;
    case BmpForm::kRle8: bpp = 8; compression = BI_RLE8; break;
    case BmpForm::kBitFields16: bpp = 16; compression = BI_BITFIELDS; break;
    case BmpForm::kBitFields32: bpp = 32; compression = BI_BITFIELDS; break;
    // k24 and kTopDown keep the defaults, 24 bits uncompressed, and differ in row order alone.
    default: break;
  }
  const bool topDown = form == BmpForm::kTopDown;
  const size_t colours = bpp <= 8 ? size_t(1) << bpp : 0;
  const size_t masks = compression == BI_BITFIELDS ? 12 : 0;
  std::vector<BYTE> pixels;
  if (compression == BI_RLE4 || compression == BI_RLE8) {
    pixels = EncodeRle(p, palette, compression == BI_RLE4);
  } else {
    // BMP rows are padded to a multiple of four bytes. Ten pixels at 24 bits are 30 bytes, and
    // (240 + 31) / 32 * 4 makes the stride 32.
    const size_t stride = (size_t(p.width) * size_t(bpp) + 31) / 32 * 4;
    pixels.assign(stride * size_t(p.height), 0);
    for (int y = 0; y < p.height; ++y) {
      BYTE* row = &pixels[stride * size_t(topDown ? y : p.height - 1 - y)];
      for (int x = 0; x < p.width; ++x) {
        const COLORREF c = p.At(x, y);
        const unsigned r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
        if (bpp <= 8) {
          // The leftmost pixel takes the high bits of its byte. At 4 bits x = 0 is shifted by 4
          // and x = 1 by 0; at 1 bit x = 0 is shifted by 7. The bytes start at zero, so the
          // indexes can be joined with OR.
          const int perByte = 8 / bpp, shift = (perByte - 1 - x % perByte) * bpp;
          row[x / perByte] |= BYTE(IndexOf(palette, c) << shift);
        } else if (bpp == 16) {
          // 5-6-5 with bit fields, else 5-5-5.
          const unsigned v = compression == BI_BITFIELDS ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                                                         : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
          row[2 * x] = BYTE(v);
          row[2 * x + 1] = BYTE(v >> 8);
        } else if (bpp == 24) {
          row[3 * x] = BYTE(b), row[3 * x + 1] = BYTE(g), row[3 * x + 2] = BYTE(r);
        } else {
          // Bit fields put red in the low byte, plain 32 bits in the third.
          const unsigned v = compression == BI_BITFIELDS ? r | g << 8 | b << 16 : b | g << 8 | r << 16;
          std::memcpy(&row[4 * x], &v, 4);
        }
      }
    }
  }
  std::vector<BYTE> out = {'B', 'M'};
  // The file header, the 40-byte info header, the masks and the colour table precede the pixels.
  // An 8-bit file has them at 54 + 256 * 4 = 1078, a bit-field file at 54 + 12 = 66.
  const size_t offset = 14 + 40 + masks + colours * 4;
  Put32(out, unsigned(offset + pixels.size()));
  Put32(out, 0);
  Put32(out, unsigned(offset));
  Put32(out, 40);
  Put32(out, unsigned(p.width));
  // A negative height tells the reader that the rows run from the top, which must match the row
  // order chosen above.
  Put32(out, unsigned(topDown ? -p.height : p.height));
  Put16(out, 1);
  Put16(out, unsigned(bpp));
  Put32(out, compression);
  Put32(out, unsigned(pixels.size()));
  // The third of these zeros is the count of colours used. Zero means a full table, which is why
  // the table below is filled up to 2^bpp entries with black.
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  // The masks must match the way the pixels were packed above, 5-6-5 here and red in the low byte
  // for 32 bits.
  if (bpp == 16 && masks) Put32(out, 0xF800), Put32(out, 0x07E0), Put32(out, 0x001F);
  if (bpp == 32 && masks) Put32(out, 0x0000FF), Put32(out, 0x00FF00), Put32(out, 0xFF0000);
  for (size_t i = 0; i < colours; ++i) {
    const COLORREF c = i < palette.size() ? palette[i] : 0;
    out.insert(out.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
  }
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

std::vector<BYTE> EncodePcx(const TestPicture& p, bool threePlanes) {
  const std::vector<COLORREF> palette = PaletteOf(p);
  std::vector<BYTE> out(128, 0);
  out[0] = 0x0A, out[1] = 5, out[2] = 1, out[3] = 8;
  // The line length is rounded up to an even number, so width 5 is stored as 6 bytes, the last of
  // them zero.
  const int bytesPerLine = (p.width + 1) / 2 * 2;
  // The header holds the last column and row, not the size: width 300 is stored as 299. The first
  // column and row stay zero from the initial fill.
  out[8] = BYTE(p.width - 1), out[9] = BYTE((p.width - 1) >> 8);
  out[10] = BYTE(p.height - 1), out[11] = BYTE((p.height - 1) >> 8);
  out[65] = threePlanes ? 3 : 1;
  out[66] = BYTE(bytesPerLine), out[67] = BYTE(bytesPerLine >> 8);
  for (int y = 0; y < p.height; ++y) {
    for (int plane = 0; plane < (threePlanes ? 3 : 1); ++plane) {
      // Each plane's line gets a buffer of its own, so no run crosses from one plane or row into
      // the next.
      std::vector<BYTE> line(size_t(bytesPerLine), 0);
      for (int x = 0; x < p.width; ++x) {
        const COLORREF c = p.At(x, y);
        line[size_t(x)] = threePlanes ? BYTE(plane == 0 ? GetRValue(c) : plane == 1 ? GetGValue(c) : GetBValue(c))
                                      : BYTE(IndexOf(palette, c));
      }
      for (size_t x = 0; x < line.size();) {
        size_t n = 1;
        while (x + n < line.size() && n < 63 && line[x + n] == line[x]) ++n;
        // A byte with its top two bits set marks a count, which leaves six bits and a longest run
        // of 63. A single value of 0xC0 or above therefore needs a count of 1 before it, or it
        // would be read as a count: 255 is written as C1 FF, while a lone 5 is written as it is.
        if (n > 1 || (line[x] & 0xC0) == 0xC0) out.push_back(BYTE(0xC0 | n));
        out.push_back(line[x]);
        x += n;
      }
    }
  }
  if (!threePlanes) {
    // The marker and 256 three-byte entries always close the file, so a reader can find the table
    // 769 bytes from the end.
    out.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
      const COLORREF c = size_t(i) < palette.size() ? palette[size_t(i)] : 0;
      out.insert(out.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    }
  }
  return out;
}

namespace {
// giflib takes a count other than n as a failed write.
int WriteGifBytes(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<std::vector<BYTE>*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}
}  // namespace

std::vector<BYTE> EncodeGif(const TestPicture& p, bool interlaced) {
  const std::vector<COLORREF> palette = PaletteOf(p);
  std::vector<BYTE> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, &WriteGifBytes, &error);
  // When giflib cannot open the encoder the result is empty.
  if (!gif) return out;
  GifColorType colours[256] = {};
  for (size_t i = 0; i < palette.size() && i < 256; ++i)
    colours[i] = GifColorType{GetRValue(palette[i]), GetGValue(palette[i]), GetBValue(palette[i])};
  // giflib wants a power of two as the table size, so the full 256 entries are passed and unused
  // ones stay black.
  ColorMapObject* map = GifMakeMapObject(256, colours);
  EGifPutScreenDesc(gif, p.width, p.height, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, p.width, p.height, interlaced, nullptr);
  std::vector<GifPixelType> line(size_t(p.width));
  auto put = [&](int y) {
    for (int x = 0; x < p.width; ++x) line[size_t(x)] = GifPixelType(IndexOf(palette, p.At(x, y)));
    EGifPutLine(gif, line.data(), p.width);
  };
  // giflib writes lines in the order it is given them, so the interlaced order is produced here.
  // Ten rows go out as 0 8, then 4, then 2 6, then 1 3 5 7 9.
  static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
    for (int y = interlaced ? kStart[pass] : 0; y < p.height; y += interlaced ? kStep[pass] : 1) put(y);
  // Closing writes the end of the stream into `out` and releases `gif`, so it must come before the
  // return.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

std::vector<BYTE> EncodeJpeg(const TestPicture& p, int quality, bool grey) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates its own memory and enlarges it as needed. It stays with
  // the caller, hence the free after the copy.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(p.width);
  info.image_height = JDIMENSION(p.height);
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on the input colour space, so that is set before; quality and sampling
  // come after, or the defaults would overwrite them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // Every channel at full resolution, so that colours keep to their blocks.
  for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  std::vector<BYTE> row(size_t(p.width) * 3);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    const int y = int(info.next_scanline);
    for (int x = 0; x < p.width; ++x) {
      const COLORREF c = p.At(x, y);
      if (grey) {
        // Grey takes the red channel alone, so the picture should have equal channels if it is to
        // be compared afterwards.
        row[size_t(x)] = GetRValue(c);
      } else {
        row[3 * size_t(x)] = GetRValue(c), row[3 * size_t(x) + 1] = GetGValue(c), row[3 * size_t(x) + 2] = GetBValue(c);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Finishing flushes the last bytes and sets the final buffer and size, so the copy has to wait
  // for it.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<BYTE> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

bool WriteBytes(const std::string& path, const std::vector<BYTE>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A path that cannot be opened also gives false, since the write then fails on the stream.
  return bool(file);
}

}  // namespace qvtest
