/*
 * Encodes pictures as PNG with zlib, holding one row of pixels and one output buffer at a time. An
 * RGB24 image surface is handed over row by row through a callback; each row is repacked to three
 * bytes per pixel and fed to a single deflate stream that runs through the whole picture, and the
 * compressed bytes leave as chunks whenever the buffer fills. Other surfaces go to Cairo's own
 * writer. The stream is finished after the last row, and the closing chunk is written only when
 * everything before it succeeded.
 */
#include "platform/PngWriter.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace qv {
namespace {

// PNG integers are big-endian, so the bytes are shifted out and not copied from memory: 0x00010000
// becomes 00 01 00 00.
void PutBig32(unsigned char* at, uint32_t value) {
  at[0] = static_cast<unsigned char>(value >> 24);
  at[1] = static_cast<unsigned char>(value >> 16);
  at[2] = static_cast<unsigned char>(value >> 8);
  at[3] = static_cast<unsigned char>(value);
}

// One chunk: its length, type, data and the CRC of type and data.
bool WriteChunk(FILE* file, const char* type, const unsigned char* data, size_t size) {
  unsigned char head[8];
  PutBig32(head, static_cast<uint32_t>(size));
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32(0L, head + 4, 4);
  // An empty chunk passes null data, for which crc32 would return its start value and lose the CRC
  // of the type.
  if (size) crc = crc32(crc, data, static_cast<uInt>(size));
  unsigned char tail[4];
  PutBig32(tail, static_cast<uint32_t>(crc));
  return std::fwrite(head, 1, 8, file) == 8 && (!size || std::fwrite(data, 1, size, file) == size) &&
         std::fwrite(tail, 1, 4, file) == 4;
}

// The compressed rows go out in IDAT chunks of up to this many bytes.
constexpr size_t kChunkBytes = size_t(1) << 16;

// Compresses what `z` holds as input, emitting full chunks; with Z_FINISH
// it runs to the end of the stream and emits the rest.
bool Deflate(FILE* file, z_stream& z, std::vector<unsigned char>& out, size_t& used, int flush) {
  for (;;) {
    // Output continues behind what earlier rows left, so `used` must survive between calls.
    z.next_out = out.data() + used;
    z.avail_out = static_cast<uInt>(out.size() - used);
    const int result = deflate(&z, flush);
    if (result == Z_STREAM_ERROR) return false;
    used = out.size() - z.avail_out;
    if (result == Z_STREAM_END) return !used || WriteChunk(file, "IDAT", out.data(), used);
    // A full buffer may mean that deflate holds more, so it is emptied and deflate is called again
    // on the same input.
    if (used == out.size()) {
      if (!WriteChunk(file, "IDAT", out.data(), used)) return false;
      used = 0;
      continue;
    }
    if (flush != Z_FINISH) return z.avail_in == 0;
  }
}

bool WriteRows(FILE* file, int width, int height, const PngRowSource& source) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char header[13];
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header + 4, static_cast<uint32_t>(height));
  header[8] = 8;   // bits per sample
  header[9] = 2;   // RGB
  header[10] = 0;  // deflate
  header[11] = 0;  // adaptive filtering, every row of filter type None
  header[12] = 0;  // not interlaced
  if (std::fwrite(kSignature, 1, sizeof kSignature, file) != sizeof kSignature ||
      !WriteChunk(file, "IHDR", header, sizeof header))
    return false;

  z_stream z{};
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return false;
  std::vector<uint32_t> pixels(static_cast<size_t>(width));
  // Byte 0 stays 0 for every row; a width of 2 gives 7 bytes.
  std::vector<unsigned char> row(1 + 3 * static_cast<size_t>(width), 0);  // the filter byte, then RGB
  std::vector<unsigned char> out(kChunkBytes);
  size_t used = 0;
  bool ok = true;
  for (int y = 0; y < height && ok; ++y) {
    source(y, pixels.data());
    unsigned char* p = row.data() + 1;
    for (uint32_t pixel : pixels) {
      *p++ = static_cast<unsigned char>(pixel >> 16);
      *p++ = static_cast<unsigned char>(pixel >> 8);
      *p++ = static_cast<unsigned char>(pixel);
    }
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    ok = Deflate(file, z, out, used, Z_NO_FLUSH);
  }
  if (ok) {
    z.next_in = nullptr;
    z.avail_in = 0;
    ok = Deflate(file, z, out, used, Z_FINISH);
  }
  deflateEnd(&z);
  return ok && WriteChunk(file, "IEND", nullptr, 0);
}

}  // namespace

bool WriteRgbPng(const char* path, int width, int height, const PngRowSource& source) {
  if (!path || width <= 0 || height <= 0 || !source) return false;
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool ok = WriteRows(file, width, height, source);
  // fclose writes out what is still buffered, so its failure counts; it comes first so that the
  // file is closed even when ok is false.
  return std::fclose(file) == 0 && ok;
}

bool WriteSurfacePng(cairo_surface_t* surface, const char* path) {
  if (!surface || !path) return false;
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_RGB24 || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    return cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
  // Cairo may still hold back drawing, so it is flushed before the pixels are read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
  if (!data) return cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
  return WriteRgbPng(path, width, height, [&](int y, uint32_t* pixels) {
    // Rows lie stride bytes apart, which can be more than width * 4.
    std::memcpy(pixels, data + static_cast<size_t>(y) * stride, static_cast<size_t>(width) * 4);
  });
}

}  // namespace qv
