#include "platform/ImageDecoders.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace {

constexpr int kMaxSide = 32767;
constexpr size_t kFileHeaderBytes = 14;

uint16_t Get16(const BYTE* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const BYTE* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

size_t StrideOf(int width, int bitsPerPixel) { return (size_t(width) * size_t(bitsPerPixel) + 31) / 32 * 4; }

// The whole of a local regular file of at most `limit` bytes.
bool ReadBoundedFile(const char* path, long long limit, std::vector<BYTE>* data) {
  data->clear();
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit;
  if (ok) {
    data->resize(size_t(st.st_size));
    size_t done = 0;
    while (done < data->size()) {
      const ssize_t n = ::read(fd, data->data() + done, data->size() - done);
      if (n > 0) {
        done += size_t(n);
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    ok = done == data->size();
  }
  ::close(fd);
  return ok;
}

// One colour channel of a bit-field pixel: the mask's bits scaled to 0..255.
struct Channel {
  int shift = 0;
  uint32_t max = 0;  // 0: the channel is absent
  bool Set(uint32_t mask) {
    if (!mask) return true;
    shift = std::countr_zero(mask);
    max = mask >> shift;
    return (max & (max + 1)) == 0;  // contiguous bits only
  }
  BYTE Of(uint32_t pixel) const { return max ? BYTE(((pixel >> shift) & max) * 255 / max) : 0; }
};

// Run-length rows of 8 or 4 bits a pixel into the 8-bit rows of `image`
// (stored bottom-up, as RLE pictures always are). Every run is checked
// against the data and the row; running out of data before the end mark
// fails, a run past the row's end is cut there.
bool DecodeRle(const BYTE* p, size_t size, bool fourBits, int width, int height,
               BYTE* (*row)(void*, int), void* image) {
  size_t i = 0;
  int x = 0, y = 0;
  auto put = [&](int index) {
    if (x < width && y < height) row(image, y)[x] = BYTE(index);
    ++x;
  };
  while (i + 2 <= size) {
    const int count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count && x < width; ++k) put(fourBits ? (k % 2 ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of picture
      return true;
    } else if (value == 2) {  // move right and up
      if (i + 2 > size) return false;
      x += p[i];
      y += p[i + 1];
      i += 2;
    } else {  // `value` literal pixels, padded to 16 bits
      const size_t bytes = fourBits ? (size_t(value) + 1) / 2 : size_t(value);
      if (bytes > size - i) return false;
      for (int k = 0; k < value && x < width; ++k) put(fourBits ? (k % 2 ? p[i + k / 2] & 15 : p[i + k / 2] >> 4) : p[i + k]);
      i += (bytes + 1) / 2 * 2;
    }
    if (y > height) return false;
  }
  return false;
}

}  // namespace

// ---- The picture ----------------------------------------------------------

void SECImage::FreeBytes::operator()(BYTE* p) const { std::free(p); }

void SECImage::Clear() {
  m_dib.reset();
  m_size = 0;
}

bool SECImage::LoadImage(const char* fileName, long long maxPixels, long long maxFileBytes) {
  Clear();
  m_tooLarge = false;
  std::vector<BYTE> data;
  if (!fileName || !ReadBoundedFile(fileName, maxFileBytes, &data)) return false;
  return LoadMemory(data.data(), data.size(), maxPixels);
}

bool SECImage::LoadMemory(const BYTE* data, size_t size, long long maxPixels) {
  Clear();
  m_tooLarge = false;
  if (!data || !size || !Decode(data, size, maxPixels)) {
    Clear();
    return false;
  }
  return true;
}

void SECImage::CopyImage(const SECImage& other) {
  Clear();
  if (!other.m_size) return;
  m_dib.reset(static_cast<BYTE*>(std::malloc(other.m_size)));
  if (!m_dib) return;
  std::memcpy(m_dib.get(), other.m_dib.get(), other.m_size);
  m_size = other.m_size;
}

const BITMAPINFO* SECImage::GetBitmapInfo() const {
  return m_size ? reinterpret_cast<const BITMAPINFO*>(m_dib.get()) : nullptr;
}

int SECImage::GetWidth() const { return m_size ? int(GetBitmapInfo()->bmiHeader.biWidth) : 0; }

int SECImage::GetHeight() const {
  if (!m_size) return 0;
  const LONG h = GetBitmapInfo()->bmiHeader.biHeight;
  return int(h < 0 ? -h : h);
}

size_t SECImage::GetStride() const {
  return m_size ? StrideOf(GetWidth(), GetBitmapInfo()->bmiHeader.biBitCount) : 0;
}

const BYTE* SECImage::GetBits() const {
  if (!m_size) return nullptr;
  const BITMAPINFOHEADER& h = GetBitmapInfo()->bmiHeader;
  return m_dib.get() + h.biSize + (h.biBitCount == 8 ? 256 * sizeof(RGBQUAD) : 0);
}

RGBQUAD* SECImage::Colours() { return reinterpret_cast<RGBQUAD*>(m_dib.get() + sizeof(BITMAPINFOHEADER)); }

BYTE* SECImage::Row(int storedRow) { return const_cast<BYTE*>(GetBits()) + GetStride() * size_t(storedRow); }

COLORREF SECImage::GetPixelColor(int x, int y) const {
  if (!m_size || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return 0;
  const BITMAPINFOHEADER& h = GetBitmapInfo()->bmiHeader;
  const int stored = h.biHeight < 0 ? y : GetHeight() - 1 - y;
  const BYTE* p = GetBits() + GetStride() * size_t(stored);
  if (h.biBitCount == 8) {
    const RGBQUAD& c = GetBitmapInfo()->bmiColors[p[x]];
    return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
  }
  p += size_t(x) * 3;
  return RGB(p[2], p[1], p[0]);
}

bool SECImage::Allocate(int width, int height, int bitsPerPixel, bool topDown, long long maxPixels) {
  Clear();
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  const size_t table = bitsPerPixel == 8 ? 256 * sizeof(RGBQUAD) : 0;
  const size_t size = sizeof(BITMAPINFOHEADER) + table + StrideOf(width, bitsPerPixel) * size_t(height);
  if ((long long)width * height > maxPixels || (m_byteLimit >= 0 && (long long)size > m_byteLimit)) {
    m_tooLarge = true;
    return false;
  }
  // Zeroed pages from the system: a row costs memory only once it is
  // written, so a header that claims more rows than the data holds costs
  // what the data holds.
  m_dib.reset(static_cast<BYTE*>(std::calloc(1, size)));
  if (!m_dib) return false;
  // A large picture is written row after row through all of its pages: in
  // pages of 2 MB it takes a fraction of the faults and of the address
  // translations (about half the time of decoding a 64 MB picture).
  constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
  if (size >= 4 * kLargePage) {
    const uintptr_t start = (reinterpret_cast<uintptr_t>(m_dib.get()) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(m_dib.get()) + size) & ~(kLargePage - 1);
    if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  }
  m_size = size;
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = topDown ? -height : height;
  h.biPlanes = 1;
  h.biBitCount = WORD(bitsPerPixel);
  h.biCompression = BI_RGB;
  h.biSizeImage = DWORD(StrideOf(width, bitsPerPixel) * size_t(height));
  h.biClrUsed = bitsPerPixel == 8 ? 256 : 0;
  std::memcpy(m_dib.get(), &h, sizeof h);
  return true;
}

// ---- BMP and DIB ------------------------------------------------------------

namespace {

// The DIB whose header stands at `headerAt` in `base` and whose pixels
// stand at `pixelsAt` (0: straight after the colour table).
bool ReadDib(SECImage* image, const BYTE* base, size_t size, size_t headerAt, size_t pixelsAt, long long maxPixels) {
  if (headerAt > size || size - headerAt < sizeof(BITMAPINFOHEADER)) return false;
  const BYTE* h = base + headerAt;
  const uint32_t headerSize = Get32(h);
  const int32_t width = int32_t(Get32(h + 4)), signedHeight = int32_t(Get32(h + 8));
  const int planes = Get16(h + 12), bpp = Get16(h + 14);
  const uint32_t compression = Get32(h + 16), used = Get32(h + 32);
  if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > size - headerAt || planes != 1) return false;
  if (width <= 0 || width > kMaxSide || signedHeight == 0 || signedHeight < -kMaxSide || signedHeight > kMaxSide)
    return false;
  const bool topDown = signedHeight < 0;
  const int height = topDown ? -signedHeight : signedHeight;
  const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
  if (rle && (topDown || bpp != (compression == BI_RLE8 ? 8 : 4))) return false;
  if (compression == BI_BITFIELDS && bpp != 16 && bpp != 32) return false;
  if (!rle && compression != BI_RGB && compression != BI_BITFIELDS) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;

  // Bit fields: three masks after a plain header, inside a longer one.
  size_t tableAt = headerAt + headerSize;
  Channel red, green, blue;
  if (bpp == 16 || bpp == 32) {
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (compression == BI_BITFIELDS) {
      const size_t at = headerSize >= 52 ? headerAt + 40 : tableAt;
      if (at > size || size - at < 12) return false;
      for (int i = 0; i < 3; ++i) masks[i] = Get32(base + at + 4 * size_t(i));
      if (headerSize < 52) tableAt += 12;
    }
    if (!red.Set(masks[0]) || !green.Set(masks[1]) || !blue.Set(masks[2])) return false;
  }
  // Up to 8 bits a pixel the colour table has 2^bpp entries, or fewer
  // when the colours-used count says so; indexes past it are black.
  // Above 8 bits a colours-used count is a table the pixels do not use.
  if (used > 256 || (bpp <= 8 && used > (1u << bpp))) return false;
  size_t colours = bpp <= 8 ? size_t(1) << bpp : 0;
  if (used) colours = used;
  if (tableAt > size || colours * 4 > size - tableAt) return false;
  const size_t tableEnd = tableAt + colours * 4;
  if (bpp > 8) colours = 0;
  if (pixelsAt == 0 || pixelsAt < tableEnd || pixelsAt > size) pixelsAt = tableEnd;
  const BYTE* pixels = base + pixelsAt;
  const size_t available = size - pixelsAt;

  const size_t stride = StrideOf(int(width), bpp);
  if (!rle && stride * size_t(height) > available) return false;  // a cut file
  if (!image->Allocate(int(width), height, bpp <= 8 ? 8 : 24, topDown, maxPixels)) return false;
  RGBQUAD* table = image->Colours();
  for (size_t i = 0; i < colours; ++i) {
    const BYTE* c = base + tableAt + 4 * i;
    table[i] = RGBQUAD{c[0], c[1], c[2], 0};
  }
  if (rle) {
    auto row = [](void* self, int y) { return static_cast<SECImage*>(self)->Row(y); };
    return DecodeRle(pixels, available, compression == BI_RLE4, int(width), height, row, image);
  }
  for (int y = 0; y < height; ++y) {
    const BYTE* in = pixels + stride * size_t(y);
    BYTE* out = image->Row(y);
    for (int x = 0; x < width; ++x) {
      switch (bpp) {
        case 1:
        case 4: {
          const int perByte = 8 / bpp, shift = (perByte - 1 - x % perByte) * bpp;
          out[x] = BYTE((in[x / perByte] >> shift) & ((1 << bpp) - 1));
          break;
        }
        case 8:
          out[x] = in[x];
          break;
        case 24:
          std::memcpy(out + 3 * size_t(x), in + 3 * size_t(x), 3);
          break;
        default: {
          const uint32_t v = bpp == 16 ? Get16(in + 2 * size_t(x)) : Get32(in + 4 * size_t(x));
          out[3 * size_t(x)] = blue.Of(v);
          out[3 * size_t(x) + 1] = green.Of(v);
          out[3 * size_t(x) + 2] = red.Of(v);
        }
      }
    }
  }
  return true;
}

}  // namespace

bool SECImage::LoadPackedDib(const void* dib, size_t size, long long maxPixels) {
  Clear();
  m_tooLarge = false;
  if (!dib || !ReadDib(this, static_cast<const BYTE*>(dib), size, 0, 0, maxPixels)) {
    Clear();
    return false;
  }
  return true;
}

bool SECDib::Decode(const BYTE* data, size_t size, long long maxPixels) {
  // A file starts with "BM" and the offset of its pixels; a bare DIB is
  // read as well.
  if (size >= kFileHeaderBytes && data[0] == 'B' && data[1] == 'M')
    return ReadDib(this, data, size, kFileHeaderBytes, Get32(data + 10), maxPixels);
  return ReadDib(this, data, size, 0, 0, maxPixels);
}

// ---- PCX --------------------------------------------------------------------

bool SECPcx::Decode(const BYTE* data, size_t size, long long maxPixels) {
  constexpr size_t kHeader = 128, kTable = 769;
  if (size < kHeader || data[0] != 0x0A || data[2] != 1 || data[3] != 8) return false;
  const int width = int(Get16(data + 8)) - int(Get16(data + 4)) + 1;
  const int height = int(Get16(data + 10)) - int(Get16(data + 6)) + 1;
  const int planes = data[65];
  const size_t bytesPerLine = Get16(data + 66);
  if ((planes != 1 && planes != 3) || width <= 0 || height <= 0 || bytesPerLine < size_t(width)) return false;
  // An 8-bit picture keeps its colour table in the last 769 bytes.
  size_t end = size;
  if (planes == 1) {
    if (size < kHeader + kTable || data[size - kTable] != 0x0C) return false;
    end = size - kTable;
  }
  SECImage* image = this;
  if (!image->Allocate(width, height, planes == 1 ? 8 : 24, true, maxPixels)) return false;
  if (planes == 1) {
    RGBQUAD* table = image->Colours();
    for (size_t i = 0; i < 256; ++i) {
      const BYTE* c = data + size - 768 + 3 * i;
      table[i] = RGBQUAD{c[2], c[1], c[0], 0};
    }
  }
  // Runs may cross from one plane or row into the next; bytes past the
  // picture's width in a line are padding.
  size_t i = kHeader;
  int run = 0;
  BYTE value = 0;
  for (int y = 0; y < height; ++y) {
    BYTE* out = image->Row(y);
    for (int plane = 0; plane < planes; ++plane) {
      for (size_t x = 0; x < bytesPerLine; ++x) {
        while (run == 0) {  // a run of none is passed over
          if (i >= end) return false;
          const BYTE c = data[i++];
          if ((c & 0xC0) == 0xC0) {
            if (i >= end) return false;
            run = c & 0x3F;
            value = data[i++];
          } else {
            run = 1;
            value = c;
          }
        }
        --run;
        if (x >= size_t(width)) continue;
        if (planes == 1)
          out[x] = value;
        else
          out[3 * x + size_t(2 - plane)] = value;  // red, green, blue planes; BGR pixels
      }
    }
  }
  return true;
}

// ---- GIF --------------------------------------------------------------------

namespace {

struct MemoryReader {
  const BYTE* data;
  size_t size;
  size_t at;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int wanted) {
  auto* in = static_cast<MemoryReader*>(gif->UserData);
  const size_t n = std::min(size_t(wanted < 0 ? 0 : wanted), in->size - in->at);
  std::memcpy(out, in->data + in->at, n);
  in->at += n;
  return int(n);
}

}  // namespace

bool SECGif::Decode(const BYTE* data, size_t size, long long maxPixels) {
  MemoryReader reader{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, &ReadGifBytes, &error);
  if (!gif) return false;
  SECImage* image = this;
  bool ok = false;
  for (bool done = false; !done;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* extension = nullptr;
      if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) break;
      while (extension)
        if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR) {
          done = true;
          break;
        }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) break;  // the end before any image
    done = true;
    if (DGifGetImageDesc(gif) == GIF_ERROR) break;
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0 || map->ColorCount > 256) break;
    if (!image->Allocate(desc.Width, desc.Height, 8, true, maxPixels)) break;
    RGBQUAD* table = image->Colours();
    for (int c = 0; c < map->ColorCount; ++c)
      table[c] = RGBQUAD{map->Colors[c].Blue, map->Colors[c].Green, map->Colors[c].Red, 0};
    // Interlaced pictures come in four passes: every eighth row from 0,
    // every eighth from 4, every fourth from 2, every second from 1.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    ok = true;
    for (int pass = 0; ok && pass < (desc.Interlace ? 4 : 1); ++pass)
      for (int y = desc.Interlace ? kStart[pass] : 0; ok && y < desc.Height; y += desc.Interlace ? kStep[pass] : 1)
        ok = DGifGetLine(gif, image->Row(y), desc.Width) != GIF_ERROR;
  }
  DGifCloseFile(gif, &error);
  return ok;
}

// ---- JPEG -------------------------------------------------------------------

namespace {

// libjpeg ends the process on an error by default: its errors jump back
// to the decoder instead, and its warnings are kept quiet.
struct JpegErrors {
  jpeg_error_mgr manager;
  jmp_buf back;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->back, 1); }
void JpegQuiet(j_common_ptr) {}
// A file cut short, or whose coded data stops at a marker (its end) before
// the last row, reads on as grey rows after a warning: it fails here.
void JpegMessage(j_common_ptr info, int level) {
  const int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) JpegErrorExit(info);
}

// A progressive file may hold any number of scans, each a pass over the
// whole picture; a few hundred is already far beyond real files.
constexpr int kMaxJpegScans = 1000;
void JpegProgress(j_common_ptr info) {
  auto* d = reinterpret_cast<j_decompress_ptr>(info);
  if (d->input_scan_number > kMaxJpegScans) JpegErrorExit(info);
}

}  // namespace

bool SECJpeg::Decode(const BYTE* data, size_t size, long long maxPixels) {
  // Nothing with a destructor lives in this frame between setjmp and the
  // end: the jump back skips none.
  SECImage* image = this;
  jpeg_decompress_struct info;
  JpegErrors errors;
  jpeg_progress_mgr progress;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = &JpegErrorExit;
  errors.manager.output_message = &JpegQuiet;
  errors.manager.emit_message = &JpegMessage;
  progress.progress_monitor = &JpegProgress;
  if (setjmp(errors.back)) {
    // The library's working memory would pass the limit (a progressive
    // picture keeps all its coefficients).
    const int code = errors.manager.msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) image->SetTooLarge();
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  // (0 would mean no limit to the library.)
  if (image->GetByteLimit() >= 0) info.mem->max_memory_to_use = std::max(1L, long(image->GetByteLimit()));
  info.progress = &progress;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const bool grey = info.num_components == 1;
  info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  if (info.image_width > unsigned(kMaxSide) || info.image_height > unsigned(kMaxSide) ||
      !image->Allocate(int(info.image_width), int(info.image_height), grey ? 8 : 24, true, maxPixels)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (grey) {
    RGBQUAD* table = image->Colours();
    for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  }
  jpeg_start_decompress(&info);
  if (info.output_width != info.image_width || int(info.output_components) != (grey ? 1 : 3)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    BYTE* row = image->Row(int(info.output_scanline));
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    if (!grey)
      for (size_t x = 0; x < info.output_width; ++x) std::swap(row[3 * x], row[3 * x + 2]);  // RGB to BGR
  }
  const bool whole = info.output_scanline == info.output_height;
  jpeg_destroy_decompress(&info);
  return whole;
}
