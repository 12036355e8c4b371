// Device-independent bitmaps, monochrome bitmaps, palettes and BitBlt
// over the layer's true-colour image surfaces.
#include "platform/Bitmaps.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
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

namespace {

bool SupportedDib(const BITMAPINFOHEADER& ih) {
  const int bpp = ih.biBitCount;
  return (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32) && ih.biCompression == BI_RGB &&
         ih.biWidth > 0 && ih.biWidth <= kMaxSide && ih.biHeight != 0 && ih.biHeight >= -kMaxSide &&
         ih.biHeight <= kMaxSide;
}

// The colours of a DIB's indexes: its RGB entries, or with DIB_PAL_COLORS
// indexes into the DC's palette (the system's static colours without one).
std::vector<uint32_t> DibColours(HDC h, const BITMAPINFO* info, UINT usage) {
  const BITMAPINFOHEADER& ih = info->bmiHeader;
  std::vector<uint32_t> table;
  if (ih.biBitCount > 8) return table;
  const size_t n = ih.biClrUsed ? std::min<size_t>(ih.biClrUsed, 256) : size_t(1) << ih.biBitCount;
  const BYTE* raw = reinterpret_cast<const BYTE*>(info) + ih.biSize;
  DC* dc = LookupDC(h);
  const Palette* palette = dc && dc->palette ? dc->palette : nullptr;
  std::vector<PALETTEENTRY> fallback;
  if (!palette) fallback.assign(std::begin(kStaticColours), std::end(kStaticColours));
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
  return table;
}

// The block of a DIB's pixels (rows counted from the top, whichever way
// they are stored) into the RGB surface `out`, whose pixel (0, 0) is the
// block's corner; the block lies within the picture.
void ConvertDibBlock(const BITMAPINFOHEADER& ih, const std::vector<uint32_t>& table, const BYTE* bits,
                     const RECT& block, cairo_surface_t* out) {
  const int bpp = ih.biBitCount;
  const int srcHeight = ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;
  const bool bottomUp = ih.biHeight > 0;
  const size_t rowBytes = (size_t(ih.biWidth) * size_t(bpp) + 31) / 32 * 4;
  cairo_surface_flush(out);
  unsigned char* data = cairo_image_surface_get_data(out);
  const int stride = cairo_image_surface_get_stride(out);
  for (int y = block.top; y < block.bottom; ++y) {
    const BYTE* row = bits + size_t(bottomUp ? srcHeight - 1 - y : y) * rowBytes;
    auto* target = reinterpret_cast<uint32_t*>(data + size_t(y - block.top) * size_t(stride));
    for (int x = block.left; x < block.right; ++x) {
      uint32_t pixel = 0;
      if (bpp <= 8) {
        const int perByte = 8 / bpp;
        const int shift = (perByte - 1 - x % perByte) * bpp;
        const size_t index = (row[x / perByte] >> shift) & ((1 << bpp) - 1);
        pixel = index < table.size() ? table[index] : 0;
      } else {
        const BYTE* p = row + size_t(x) * size_t(bpp / 8);
        pixel = PixelOf(p[2], p[1], p[0]);
      }
      target[x - block.left] = pixel;
    }
  }
  cairo_surface_mark_dirty(out);
}

}  // namespace

HBITMAP CreateDIBitmap(HDC h, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  if (!header || header->biWidth <= 0 || header->biHeight == 0) return nullptr;
  int width = header->biWidth;
  int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  if (header->biHeight == std::numeric_limits<LONG>::min()) return nullptr;
  Bitmap* b = NewBitmap(width, height, false);
  if (!b) return nullptr;
  if (!(init & CBM_INIT)) return HandleOfBitmap(b);
  if (!bits || !info || !SupportedDib(info->bmiHeader)) {
    delete b;
    return nullptr;
  }
  const BITMAPINFOHEADER& ih = info->bmiHeader;
  const int srcHeight = ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;
  const RECT block{0, 0, std::min(width, int(ih.biWidth)), std::min(height, srcHeight)};
  ConvertDibBlock(ih, DibColours(h, info, usage), static_cast<const BYTE*>(bits), block, b->surface);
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

int g_failingSurface = 0;  // the surface of SetBlitSurfaceFailureForTest, counting down

// A new image surface of the blitter's own; null when none can be made
// (too large, or no memory).
cairo_surface_t* NewImageSurface(cairo_format_t format, int width, int height) {
  if (g_failingSurface > 0 && --g_failingSurface == 0) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(format, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || !cairo_image_surface_get_data(s)) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The part of a device rectangle that drawing on the DC can reach: the
// DC's surface (whose pixel (0, 0) is device point (-ox, -oy) for a
// window's view) and its clip region.
RECT Reachable(DC* dc, const RECT& r) {
  double ox = 0, oy = 0;
  if (dc->surface) cairo_surface_get_device_offset(dc->surface, &ox, &oy);
  RECT bounds{-int(ox), -int(oy), dc->width - int(ox), dc->height - int(oy)};
  if (dc->st.clip) {
    cairo_rectangle_int_t e;
    cairo_region_get_extents(dc->st.clip, &e);
    bounds = {std::max<LONG>(bounds.left, e.x), std::max<LONG>(bounds.top, e.y),
              std::min<LONG>(bounds.right, e.x + e.width), std::min<LONG>(bounds.bottom, e.y + e.height)};
  }
  RECT v{std::max(r.left, bounds.left), std::max(r.top, bounds.top), std::min(r.right, bounds.right),
         std::min(r.bottom, bounds.bottom)};
  if (v.right <= v.left || v.bottom <= v.top) return RECT{};
  return v;
}

// One block transfer: the source rectangle `sr` (in the source's
// coordinates, read from `sp`) stretched over the destination's device
// rectangle `d`, each destination pixel taking its nearest source pixel.
// Only the part of `d` the destination can show is worked out.
struct Transfer {
  DC* dest;
  RECT d, sr;
  Pixels sp;  // the source pixels; coordinate x is column x + sp.ox
  bool srcMono;
  uint32_t srcBack;
  DWORD rop;

  int W() const { return d.right - d.left; }
  int H() const { return d.bottom - d.top; }
  int SW() const { return sr.right - sr.left; }
  int SH() const { return sr.bottom - sr.top; }
  // The source column (row) that destination column i (row j) of `d` takes.
  int SourceX(int i) const { return sr.left + int(int64_t(i) * SW() / W()); }
  int SourceY(int j) const { return sr.top + int(int64_t(j) * SH() / H()); }

  // The source pixel at (sx, sy) in the source's coordinates as the
  // destination sees it, combined with the destination pixel dv; false
  // where the source has no pixel.
  bool Value(int sx, int sy, uint32_t dv, bool destMono, uint32_t destBack, uint32_t destText, uint32_t* out) const {
    sx += sp.ox;
    sy += sp.oy;
    if (sx < 0 || sx >= sp.width || sy < 0 || sy >= sp.height) return false;
    uint32_t sv = reinterpret_cast<const uint32_t*>(sp.data + size_t(sy) * size_t(sp.stride))[sx] & 0xFFFFFF;
    if (srcMono && !destMono) sv = sv ? destBack : destText;
    if (!srcMono && destMono) sv = sv == srcBack ? kWhite : 0;
    *out = Combine(rop, dv, sv) & 0xFFFFFF;
    return true;
  }

  // Paints `result` (and, where the source had no pixel, keeps what is
  // there through `keep`) with its pixel (0, 0) at device point (x, y),
  // scaled by (scaleX, scaleY), within the device rectangle `v`.
  BOOL Paint(cairo_surface_t* result, cairo_surface_t* keep, double x, double y, double scaleX, double scaleY,
             const RECT& v) const {
    cairo_t* cr = BeginDraw(dest);
    if (!cr) return TRUE;
    cairo_rectangle(cr, v.left, v.top, v.right - v.left, v.bottom - v.top);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scaleX, scaleY);
    cairo_set_source_surface(cr, result, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    if (keep) {
      cairo_mask_surface(cr, keep, 0, 0);
    } else {
      cairo_paint(cr);
    }
    EndDraw(dest);
    return TRUE;
  }

  // The destination pixels of `v` worked out one by one, from the
  // destination's own pixels when it has them (else white).
  BOOL AtDeviceResolution(const RECT& v) const {
    const int vw = v.right - v.left, vh = v.bottom - v.top;
    Pixels dp;
    const bool destReadable = RawPixels(dest, &dp);
    const bool destMono = IsMono(dest);
    const uint32_t destBack = PixelOf(dest->st.bkColor), destText = PixelOf(dest->st.textColor);
    SurfacePtr result(NewImageSurface(CAIRO_FORMAT_RGB24, vw, vh));
    SurfacePtr keep(result ? NewImageSurface(CAIRO_FORMAT_A8, vw, vh) : nullptr);
    if (!result || !keep) return FALSE;
    unsigned char* out = cairo_image_surface_get_data(result.get());
    unsigned char* mask = cairo_image_surface_get_data(keep.get());
    const int outStride = cairo_image_surface_get_stride(result.get());
    const int maskStride = cairo_image_surface_get_stride(keep.get());
    bool gaps = false;
    std::vector<int> sourceX(static_cast<size_t>(vw));
    for (int i = 0; i < vw; ++i) sourceX[size_t(i)] = SourceX(v.left - d.left + i);
    for (int j = 0; j < vh; ++j) {
      auto* row = reinterpret_cast<uint32_t*>(out + size_t(j) * size_t(outStride));
      unsigned char* keepRow = mask + size_t(j) * size_t(maskStride);
      const int sy = SourceY(v.top - d.top + j);
      const int dy = v.top + j + dp.oy;
      const uint32_t* destRow = destReadable && dy >= 0 && dy < dp.height
                                    ? reinterpret_cast<const uint32_t*>(dp.data + size_t(dy) * size_t(dp.stride))
                                    : nullptr;
      for (int i = 0; i < vw; ++i) {
        const int dx = v.left + i + dp.ox;
        const uint32_t dv = destRow && dx >= 0 && dx < dp.width ? destRow[dx] & 0xFFFFFF : kWhite;
        if (Value(sourceX[size_t(i)], sy, dv, destMono, destBack, destText, &row[i])) {
          keepRow[i] = 0xFF;
        } else {
          gaps = true;
        }
      }
    }
    cairo_surface_mark_dirty(result.get());
    cairo_surface_mark_dirty(keep.get());
    return Paint(result.get(), gaps ? keep.get() : nullptr, v.left, v.top, 1, 1, v);
  }

  // The source pixels that `v` shows, at the source's own resolution,
  // scaled over the destination by its surface: a printer's page gets the
  // picture's pixels, not a raster of its own resolution.
  BOOL AtSourceResolution(const RECT& v, const RECT& block) const {
    const int bw = block.right - block.left, bh = block.bottom - block.top;
    SurfacePtr result(NewImageSurface(CAIRO_FORMAT_RGB24, bw, bh));
    SurfacePtr keep(result ? NewImageSurface(CAIRO_FORMAT_A8, bw, bh) : nullptr);
    if (!result || !keep) return FALSE;
    unsigned char* out = cairo_image_surface_get_data(result.get());
    unsigned char* mask = cairo_image_surface_get_data(keep.get());
    const int outStride = cairo_image_surface_get_stride(result.get());
    const int maskStride = cairo_image_surface_get_stride(keep.get());
    const bool destMono = IsMono(dest);
    const uint32_t destBack = PixelOf(dest->st.bkColor), destText = PixelOf(dest->st.textColor);
    bool gaps = false;
    for (int j = 0; j < bh; ++j) {
      auto* row = reinterpret_cast<uint32_t*>(out + size_t(j) * size_t(outStride));
      unsigned char* keepRow = mask + size_t(j) * size_t(maskStride);
      for (int i = 0; i < bw; ++i) {
        if (Value(block.left + i, block.top + j, kWhite, destMono, destBack, destText, &row[i])) {
          keepRow[i] = 0xFF;
        } else {
          gaps = true;
        }
      }
    }
    cairo_surface_mark_dirty(result.get());
    cairo_surface_mark_dirty(keep.get());
    const double scaleX = double(W()) / SW(), scaleY = double(H()) / SH();
    return Paint(result.get(), gaps ? keep.get() : nullptr, d.left + (block.left - sr.left) * scaleX,
                 d.top + (block.top - sr.top) * scaleY, scaleX, scaleY, v);
  }

  BOOL Run() const {
    if (W() <= 0 || H() <= 0 || SW() <= 0 || SH() <= 0) return TRUE;
    const RECT v = Reachable(dest, d);
    if (v.right <= v.left) return TRUE;
    // A surface whose pixels cannot be read (a printer's page) takes the
    // picture at the smaller of its own and the page's resolution.
    Pixels dp;
    if (!RawPixels(dest, &dp)) {
      const RECT block = SourceBlock(v);
      const int64_t sourcePixels = int64_t(block.right - block.left) * (block.bottom - block.top);
      if (sourcePixels < int64_t(v.right - v.left) * (v.bottom - v.top)) return AtSourceResolution(v, block);
    }
    return AtDeviceResolution(v);
  }

  // The source rectangle whose pixels the destination rectangle v takes.
  RECT SourceBlock(const RECT& v) const {
    return RECT{SourceX(v.left - d.left), SourceY(v.top - d.top), SourceX(v.right - 1 - d.left) + 1,
                SourceY(v.bottom - 1 - d.top) + 1};
  }
};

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
  Transfer t{dest, DeviceRect(dest->st, x, y, width, height),
             DeviceRect(src->st, xSource, ySource, sourceWidth, sourceHeight), {}, IsMono(src),
             PixelOf(src->st.bkColor), rop};
  if (t.W() <= 0 || t.H() <= 0 || t.SW() <= 0 || t.SH() <= 0) return TRUE;
  if (!RawPixels(src, &t.sp)) return FALSE;
  return t.Run();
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

// Only the block of the picture that the destination shows is converted.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  DC* dest = LookupDC(dc);
  if (!dest || !bits || !info || !SupportedDib(info->bmiHeader)) return 0;
  if (rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT || rop == PATCOPY || rop == PATINVERT)
    return PatBlt(dc, xDest, yDest, destWidth, destHeight, rop) ? srcHeight : 0;
  if (!KnownRop(rop)) return 0;
  Record(dest, "StretchDIBits", "%d %d %d %d from %d %d %d %d rop %06X", xDest, yDest, destWidth, destHeight, xSrc,
         ySrc, srcWidth, srcHeight, unsigned(rop));
  const BITMAPINFOHEADER& ih = info->bmiHeader;
  const int width = int(ih.biWidth), height = int(ih.biHeight < 0 ? -ih.biHeight : ih.biHeight);
  // Rows of a bottom-up picture count from its bottom.
  const int top = ih.biHeight > 0 ? height - ySrc - srcHeight : ySrc;
  const RECT source{std::min(xSrc, xSrc + srcWidth), std::min(top, top + srcHeight),
                    std::max(xSrc, xSrc + srcWidth), std::max(top, top + srcHeight)};
  Transfer t{dest, DeviceRect(dest->st, xDest, yDest, destWidth, destHeight), source, {}, false, kWhite, rop};
  if (t.W() <= 0 || t.H() <= 0 || t.SW() <= 0 || t.SH() <= 0) return srcHeight;
  const RECT v = Reachable(dest, t.d);
  if (v.right <= v.left) return srcHeight;
  RECT block = t.SourceBlock(v);
  block = {std::max<LONG>(block.left, 0), std::max<LONG>(block.top, 0), std::min<LONG>(block.right, width),
           std::min<LONG>(block.bottom, height)};
  if (block.right <= block.left || block.bottom <= block.top) return srcHeight;  // no pixel of the picture shows
  SurfacePtr pixels(NewImageSurface(CAIRO_FORMAT_RGB24, block.right - block.left, block.bottom - block.top));
  if (!pixels) return 0;
  ConvertDibBlock(ih, DibColours(dc, info, usage), static_cast<const BYTE*>(bits), block, pixels.get());
  t.sp = Pixels{cairo_image_surface_get_data(pixels.get()), int(block.right - block.left),
                int(block.bottom - block.top), cairo_image_surface_get_stride(pixels.get()), -int(block.left),
                -int(block.top)};
  return t.Run() ? srcHeight : 0;
}

namespace qv {

void SetBlitSurfaceFailureForTest(int nth) { g_failingSurface = nth > 0 ? nth : 0; }

}  // namespace qv
