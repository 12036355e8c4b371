// Device-independent bitmaps, monochrome bitmaps, palettes and BitBlt
// over the layer's true-colour image surfaces.
#include "platform/Bitmaps.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/CDC.h"
#include "platform/GdiInternal.h"

namespace qv::gdi {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kMaxSide = 32767;

// Surface pixels are 0x00RRGGBB; COLORREF is 0x00BBGGRR.
uint32_t PixelOf(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }
uint32_t PixelOf(BYTE r, BYTE g, BYTE b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }

// The 20 colours the system palette always holds.
const PALETTEENTRY kStaticColours[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

Bitmap* NewBitmap(int width, int height, bool mono) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  auto* b = new Bitmap(width, height);
  if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) {
    delete b;
    return nullptr;
  }
  b->mono = mono;
  return b;
}

HBITMAP HandleOfBitmap(Bitmap* b) { return reinterpret_cast<HBITMAP>(static_cast<Object*>(b)); }

void PutPixel(Bitmap* b, int x, int y, uint32_t pixel) {
  unsigned char* data = cairo_image_surface_get_data(b->surface);
  int stride = cairo_image_surface_get_stride(b->surface);
  reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride))[x] = pixel;
}

// The raw pixels a DC draws on, with the offset of its device coordinates
// in them (a window's DC is a view of its top-level window's pixels).
struct Pixels {
  unsigned char* data = nullptr;
  int width = 0, height = 0, stride = 0;
  int ox = 0, oy = 0;
};

bool RawPixels(DC* dc, Pixels* p) {
  if (!dc->surface || cairo_surface_get_type(dc->surface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  cairo_surface_flush(dc->surface);
  p->data = cairo_image_surface_get_data(dc->surface);
  if (!p->data) return false;
  p->width = cairo_image_surface_get_width(dc->surface);
  p->height = cairo_image_surface_get_height(dc->surface);
  p->stride = cairo_image_surface_get_stride(dc->surface);
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(dc->surface, &ox, &oy);
  p->ox = int(ox), p->oy = int(oy);
  return true;
}

bool IsMono(const DC* dc) { return dc->device == Device::Memory && dc->bitmap && dc->bitmap->mono; }

uint32_t Combine(DWORD rop, uint32_t d, uint32_t s) {
  switch (rop) {
    case SRCCOPY: return s;
    case SRCPAINT: return d | s;
    case SRCAND: return d & s;
    case SRCINVERT: return d ^ s;
    case SRCERASE: return s & ~d;
    case NOTSRCCOPY: return ~s;
    case NOTSRCERASE: return ~(d | s);
    case MERGEPAINT: return d | ~s;
    case ROP_DSna: return d & ~s;
  }
  return d;
}

bool KnownRop(DWORD rop) {
  switch (rop) {
    case SRCCOPY: case SRCPAINT: case SRCAND: case SRCINVERT: case SRCERASE:
    case NOTSRCCOPY: case NOTSRCERASE: case MERGEPAINT: case ROP_DSna:
      return true;
  }
  return false;
}

// A rectangle of logical units as device pixels, corners in order.
RECT DeviceRect(const DCState& s, int x, int y, int width, int height) {
  POINT a = ToDevice(s, x, y), b = ToDevice(s, x + width, y + height);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

Object* MakeDefaultPalette() {
  auto* p = new Palette;
  p->entries.assign(std::begin(kStaticColours), std::end(kStaticColours));
  return p;
}

int GetBitmapOrPaletteObject(Object* o, int size, void* out) {
  if (o->kind == Kind::Palette) {
    if (!out) return int(sizeof(WORD));
    if (size < int(sizeof(WORD))) return 0;
    WORD n = WORD(static_cast<Palette*>(o)->entries.size());
    std::memcpy(out, &n, sizeof n);
    return int(sizeof(WORD));
  }
  auto* b = static_cast<Bitmap*>(o);
  if (!out) return int(sizeof(BITMAP));
  if (size < int(sizeof(BITMAP))) return 0;
  BITMAP bm{};
  bm.bmWidth = b->width;
  bm.bmHeight = b->height;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = b->mono ? 1 : 32;
  bm.bmWidthBytes = b->mono ? (b->width + 15) / 16 * 2 : b->width * 4;
  *static_cast<BITMAP*>(out) = bm;
  return int(sizeof(BITMAP));
}

}  // namespace qv::gdi

using namespace qv::gdi;

namespace qv {

bool CheckPackedDib(const void* dib, size_t size, const RGBQUAD** colours, int* colourCount, const BYTE** bits) {
  if (!dib || size < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib, sizeof h);
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biPlanes != 1 || h.biCompression != BI_RGB)
    return false;
  if (h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 || h.biHeight < -kMaxSide || h.biHeight > kMaxSide)
    return false;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  // A colour table of 2^bpp entries up to 8 bits a pixel, none above; a
  // colours-used count replaces that, within what the pixels can index.
  size_t count = bpp <= 8 ? size_t(1) << bpp : 0;
  if (h.biClrUsed) {
    if (h.biClrUsed > 256 || (bpp <= 8 && h.biClrUsed > count)) return false;
    count = h.biClrUsed;
  }
  size_t tableEnd = size_t(h.biSize) + count * sizeof(RGBQUAD);
  size_t rowBytes = (size_t(h.biWidth) * size_t(bpp) + 31) / 32 * 4;
  size_t rows = size_t(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  if (tableEnd > size || rowBytes * rows > size - tableEnd) return false;
  const auto* base = static_cast<const BYTE*>(dib);
  if (colours) *colours = reinterpret_cast<const RGBQUAD*>(base + h.biSize);
  if (colourCount) *colourCount = int(count);
  if (bits) *bits = base + tableEnd;
  return true;
}

}  // namespace qv

HBITMAP CreateDIBitmap(HDC h, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  if (!header || header->biWidth <= 0 || header->biHeight == 0) return nullptr;
  int width = header->biWidth;
  int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  if (header->biHeight == std::numeric_limits<LONG>::min()) return nullptr;
  Bitmap* b = NewBitmap(width, height, false);
  if (!b) return nullptr;
  if (!(init & CBM_INIT)) return HandleOfBitmap(b);
  const BITMAPINFOHEADER& ih = info ? info->bmiHeader : *header;
  int bpp = ih.biBitCount;
  bool supported = (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32) && ih.biCompression == BI_RGB &&
                   ih.biWidth > 0 && ih.biHeight != 0 && ih.biHeight != std::numeric_limits<LONG>::min();
  if (!supported || !bits || !info) {
    delete b;
    return nullptr;
  }
  // The colours of the indexes: RGB entries, or indexes into the DC's
  // palette.
  std::vector<uint32_t> table;
  if (bpp <= 8) {
    size_t n = ih.biClrUsed ? std::min<size_t>(ih.biClrUsed, 256) : size_t(1) << bpp;
    const BYTE* raw = reinterpret_cast<const BYTE*>(info) + ih.biSize;
    DC* dc = LookupDC(h);
    const Palette* palette = dc && dc->palette ? dc->palette : nullptr;
    std::vector<PALETTEENTRY> fallback;
    if (!palette) {
      fallback.assign(std::begin(kStaticColours), std::end(kStaticColours));
    }
    const std::vector<PALETTEENTRY>& entries = palette ? palette->entries : fallback;
    for (size_t i = 0; i < n; ++i) {
      if (usage == DIB_PAL_COLORS) {
        WORD index;
        std::memcpy(&index, raw + i * 2, 2);
        const PALETTEENTRY& e = index < entries.size() ? entries[index] : entries[0];
        table.push_back(PixelOf(e.peRed, e.peGreen, e.peBlue));
      } else {
        RGBQUAD q;
        std::memcpy(&q, raw + i * sizeof q, sizeof q);
        table.push_back(PixelOf(q.rgbRed, q.rgbGreen, q.rgbBlue));
      }
    }
  }
  int srcWidth = ih.biWidth;
  int srcHeight = ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;
  bool bottomUp = ih.biHeight > 0;
  size_t rowBytes = (size_t(srcWidth) * size_t(bpp) + 31) / 32 * 4;
  const auto* src = static_cast<const BYTE*>(bits);
  cairo_surface_flush(b->surface);
  for (int y = 0; y < std::min(height, srcHeight); ++y) {
    const BYTE* row = src + size_t(bottomUp ? srcHeight - 1 - y : y) * rowBytes;
    for (int x = 0; x < std::min(width, srcWidth); ++x) {
      uint32_t pixel = 0;
      if (bpp <= 8) {
        int perByte = 8 / bpp;
        int shift = (perByte - 1 - x % perByte) * bpp;
        size_t index = (row[x / perByte] >> shift) & ((1 << bpp) - 1);
        pixel = index < table.size() ? table[index] : 0;
      } else {
        const BYTE* p = row + size_t(x) * size_t(bpp / 8);
        pixel = PixelOf(p[2], p[1], p[0]);
      }
      PutPixel(b, x, y, pixel);
    }
  }
  cairo_surface_mark_dirty(b->surface);
  return HandleOfBitmap(b);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32)) return nullptr;
  Bitmap* b = NewBitmap(width, height, bitsPerPixel == 1);
  if (!b) return nullptr;
  if (bits) {
    // Device bitmaps pad their rows to 16 bits.
    size_t rowBytes = (size_t(width) * bitsPerPixel + 15) / 16 * 2;
    const auto* src = static_cast<const BYTE*>(bits);
    cairo_surface_flush(b->surface);
    for (int y = 0; y < height; ++y) {
      const BYTE* row = src + size_t(y) * rowBytes;
      for (int x = 0; x < width; ++x) {
        uint32_t pixel;
        if (bitsPerPixel == 1) {
          pixel = (row[x / 8] >> (7 - x % 8)) & 1 ? kWhite : 0;
        } else {
          const BYTE* p = row + size_t(x) * (bitsPerPixel / 8);
          pixel = PixelOf(p[2], p[1], p[0]);
        }
        PutPixel(b, x, y, pixel);
      }
    }
    cairo_surface_mark_dirty(b->surface);
  }
  return HandleOfBitmap(b);
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300) return nullptr;
  auto* p = new Palette;
  const PALETTEENTRY* entries = palette->palPalEntry;
  p->entries.assign(entries, entries + palette->palNumEntries);
  return reinterpret_cast<HPALETTE>(static_cast<Object*>(p));
}

HPALETTE SelectPalette(HDC h, HPALETTE palette, BOOL) {
  DC* dc = LookupDC(h);
  auto* p = LookupAs<Palette>(palette, Kind::Palette);
  if (!dc || !p) return nullptr;
  Object* old = dc->palette ? static_cast<Object*>(dc->palette) : static_cast<Object*>(GetStockObject(DEFAULT_PALETTE));
  // The stock palette stands for "none selected".
  Palette* next = p->stock ? nullptr : p;
  RetainObject(next);
  ReleaseObject(dc->palette);
  dc->palette = next;
  Record(dc, "SelectPalette", "%zu entries", p->entries.size());
  return reinterpret_cast<HPALETTE>(old);
}

UINT RealizePalette(HDC h) {
  if (DC* dc = LookupDC(h)) Record(dc, "RealizePalette", "%s", "");
  // A true-colour surface has no system palette to change.
  return 0;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  auto* p = LookupAs<Palette>(palette, Kind::Palette);
  if (!p) return 0;
  if (!entries) return UINT(p->entries.size());
  if (start >= p->entries.size()) return 0;
  UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
  std::copy_n(p->entries.begin() + start, n, entries);
  return n;
}

namespace {

// The block transfer of BitBlt and StretchBlt: the source block, in its own
// device pixels, is stretched over the destination's by taking the nearest
// source pixel of each destination pixel.
BOOL Blit(const char* what, HDC destHandle, int x, int y, int width, int height, HDC sourceHandle, int xSource,
          int ySource, int sourceWidth, int sourceHeight, DWORD rop) {
  DC* dest = LookupDC(destHandle);
  if (!dest) return FALSE;
  if (rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT || rop == PATCOPY || rop == PATINVERT)
    return PatBlt(destHandle, x, y, width, height, rop);
  DC* src = LookupDC(sourceHandle);
  if (!src || !KnownRop(rop)) return FALSE;
  Record(dest, what, "%d %d %d %d from %d %d %d %d rop %06X", x, y, width, height, xSource, ySource, sourceWidth,
         sourceHeight, unsigned(rop));
  RECT d = DeviceRect(dest->st, x, y, width, height);
  RECT sr = DeviceRect(src->st, xSource, ySource, sourceWidth, sourceHeight);
  int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  int w = d.right - d.left, hgt = d.bottom - d.top;
  if (w <= 0 || hgt <= 0 || sw <= 0 || sh <= 0) return TRUE;
  Pixels sp;
  if (!RawPixels(src, &sp)) return FALSE;
  Pixels dp;
  bool destReadable = RawPixels(dest, &dp);
  bool srcMono = IsMono(src), destMono = IsMono(dest);
  uint32_t srcBack = PixelOf(src->st.bkColor);
  uint32_t destBack = PixelOf(dest->st.bkColor), destText = PixelOf(dest->st.textColor);
  cairo_surface_t* result = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, hgt);
  if (cairo_surface_status(result) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(result);
    return FALSE;
  }
  // Pixels the source does not have are left as the destination has them.
  cairo_surface_t* keep = cairo_image_surface_create(CAIRO_FORMAT_A8, w, hgt);
  unsigned char* out = cairo_image_surface_get_data(result);
  unsigned char* mask = cairo_image_surface_get_data(keep);
  int outStride = cairo_image_surface_get_stride(result), maskStride = cairo_image_surface_get_stride(keep);
  bool gaps = false;  // a pixel the source does not have
  // The source column of each destination column, once for all rows.
  std::vector<int> sourceX(static_cast<size_t>(w));
  for (int i = 0; i < w; ++i) sourceX[size_t(i)] = sr.left + int(int64_t(i) * sw / w);
  for (int j = 0; j < hgt; ++j) {
    auto* row = reinterpret_cast<uint32_t*>(out + size_t(j) * size_t(outStride));
    unsigned char* keepRow = mask + size_t(j) * size_t(maskStride);
    int sy = sr.top + int(int64_t(j) * sh / hgt) + sp.oy;
    int dy = d.top + j + dp.oy;
    if (sy < 0 || sy >= sp.height) {
      gaps = true;
      continue;
    }
    const auto* srcRow = reinterpret_cast<const uint32_t*>(sp.data + size_t(sy) * size_t(sp.stride));
    const uint32_t* destRow = destReadable && dy >= 0 && dy < dp.height
                                  ? reinterpret_cast<const uint32_t*>(dp.data + size_t(dy) * size_t(dp.stride))
                                  : nullptr;
    for (int i = 0; i < w; ++i) {
      int sx = sourceX[size_t(i)] + sp.ox;
      if (sx < 0 || sx >= sp.width) {
        gaps = true;
        continue;
      }
      uint32_t sv = srcRow[sx] & 0xFFFFFF;
      if (srcMono && !destMono) sv = sv ? destBack : destText;
      if (!srcMono && destMono) sv = sv == srcBack ? kWhite : 0;
      int dx = d.left + i + dp.ox;
      uint32_t dv = destRow && dx >= 0 && dx < dp.width ? destRow[dx] & 0xFFFFFF : kWhite;
      row[i] = Combine(rop, dv, sv) & 0xFFFFFF;
      keepRow[i] = 0xFF;
    }
  }
  cairo_surface_mark_dirty(result);
  cairo_surface_mark_dirty(keep);
  if (cairo_t* cr = BeginDraw(dest)) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, result, d.left, d.top);
    if (gaps) {
      cairo_mask_surface(cr, keep, d.left, d.top);
    } else {
      cairo_rectangle(cr, d.left, d.top, w, hgt);
      cairo_fill(cr);
    }
    EndDraw(dest);
  }
  cairo_surface_destroy(keep);
  cairo_surface_destroy(result);
  return TRUE;
}

}  // namespace

// When the mappings differ the source block is stretched over the
// destination's, as GDI does.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rop) {
  return Blit("BitBlt", dest, x, y, width, height, source, xSource, ySource, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, int sourceWidth,
                int sourceHeight, DWORD rop) {
  return Blit("StretchBlt", dest, x, y, width, height, source, xSource, ySource, sourceWidth, sourceHeight, rop);
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

int CBitmap::GetBitmap(BITMAP* out) const { return ::GetObjectA(m_hObject, sizeof(BITMAP), out); }

BOOL CPalette::CreatePalette(const LOGPALETTE* palette) { return Attach(::CreatePalette(palette)); }

int CPalette::GetEntryCount() const {
  WORD n = 0;
  return ::GetObjectA(m_hObject, sizeof n, &n) ? n : 0;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop) {
  return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, xSource, ySource, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, int sourceWidth,
                     int sourceHeight, DWORD rop) {
  return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, xSource, ySource, sourceWidth,
                      sourceHeight, rop);
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground) {
  HPALETTE old = ::SelectPalette(m_hDC, palette ? HPALETTE(*palette) : nullptr, forceBackground);
  return CPalette::FromHandle(old);
}

UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (!dc || !bits || !info) return 0;
  HBITMAP picture = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, bits, info, usage);
  if (!picture) return 0;
  const LONG height = info->bmiHeader.biHeight;
  // Rows of a bottom-up picture count from its bottom.
  const int top = height > 0 ? int(height) - ySrc - srcHeight : ySrc;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, picture);
  const BOOL drawn = StretchBlt(dc, xDest, yDest, destWidth, destHeight, memory, xSrc, top, srcWidth, srcHeight, rop);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(picture);
  return drawn ? srcHeight : 0;
}
