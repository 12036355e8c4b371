// Icons from icon files: the image nearest the standard size, its colour
// pixels and its AND mask, drawn over what is below.
#include "platform/Icons.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Bitmaps.h"
#include "platform/CWnd.h"
#include "platform/GdiInternal.h"
#include "platform/ResetRegistry.h"
#include "platform/Resources.h"

namespace qv {
namespace {

constexpr int kStandardSize = 32;
constexpr int kApplicationIcon = 32512;

// An Icon reaches callers only as an HICON, which is its address cast. Pixels are kept top row
// first with no padding, so pixel (x, y) is argb[y * width + x]. A stock icon is never freed,
// neither by DestroyIcon nor by a reset.
struct Icon {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // premultiplied; masked pixels are 0
  bool stock = false;
};

void DestroyAll();

// Kept for the whole process (never destroyed at exit, so the icons stay
// reachable); the reset registry frees the icons loaded from resources.
std::unordered_set<const Icon*>& Live() {
  // The set is built on first use, and the reset hook is registered in that same step, so it is
  // registered once, before any icon can be kept.
  static auto* live = [] {
    auto* set = new std::unordered_set<const Icon*>;
    RegisterReset("platform.icons", DestroyAll);
    return set;
  }();
  return *live;
}

// Maps a resource to its handle without owning the icon. A value may be null after a failed
// decode, so LoadIcon checks it through Find.
std::unordered_map<HRSRC, HICON>& Loaded() {
  static auto* loaded = new std::unordered_map<HRSRC, HICON>;
  return *loaded;
}

// Stock icons are passed over because ApplicationIcon keeps its handle in a static and would go on
// returning it after the reset.
void DestroyAll() {
  for (auto it = Live().begin(); it != Live().end();) {
    if ((*it)->stock) {
      ++it;
      continue;
    }
    delete *it;
    it = Live().erase(it);
  }
  Loaded().clear();
}

// Looks the address up without reading through it, so null or a handle already destroyed gives
// null instead of a bad access.
Icon* Find(HICON h) {
  auto* icon = reinterpret_cast<Icon*>(h);
  return Live().count(icon) ? icon : nullptr;
}

// Ownership passes to the live set here; from then on DestroyIcon or DestroyAll deletes the icon.
HICON Keep(std::unique_ptr<Icon> icon) {
  Icon* raw = icon.release();
  Live().insert(raw);
  return reinterpret_cast<HICON>(raw);
}

uint16_t Word(const BYTE* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Dword(const BYTE* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// One image of an icon file: a packed DIB of twice the icon's height (the
// colour rows, then the AND mask's rows of 1 bit a pixel).
std::unique_ptr<Icon> DecodeImage(const BYTE* image, size_t size) {
  if (size < sizeof(BITMAPINFOHEADER)) return nullptr;
  // A private copy, since the height in the header is rewritten below.
  std::vector<BYTE> dib(image, image + size);
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib.data(), sizeof h);
  if (h.biHeight <= 0 || h.biHeight % 2) return nullptr;
  // A stored height of 64 becomes 32, so the bitmap calls below see the colour rows alone.
  h.biHeight /= 2;
  std::memcpy(dib.data(), &h, sizeof h);
  const RGBQUAD* colours = nullptr;
  const BYTE* bits = nullptr;
  int count = 0;
  if (!CheckPackedDib(dib.data(), dib.size(), &colours, &count, &bits)) return nullptr;
  int w = h.biWidth, hgt = h.biHeight;
  // Rows are padded to 32 bits. At 32 pixels wide and 4 bits a pixel, a colour row takes 16 bytes
  // and a mask row 4, so 32 rows put the mask 512 bytes after the colour bits.
  size_t xorRow = (size_t(w) * h.biBitCount + 31) / 32 * 4;
  size_t andRow = (size_t(w) + 31) / 32 * 4;
  size_t maskStart = size_t(bits - dib.data()) + xorRow * size_t(hgt);
  // The first test keeps the subtraction in the second from wrapping below zero.
  if (maskStart > dib.size() || andRow * size_t(hgt) > dib.size() - maskStart) return nullptr;
  HBITMAP colour = CreateDIBitmap(nullptr, &h, CBM_INIT, bits, reinterpret_cast<const BITMAPINFO*>(dib.data()),
                                  DIB_RGB_COLORS);
  int stride = 0;
  const BYTE* pixels = BitmapBits(colour, nullptr, nullptr, &stride);
  if (!pixels) return nullptr;
  auto icon = std::make_unique<Icon>();
  icon->width = w;
  icon->height = hgt;
  icon->argb.resize(size_t(w) * size_t(hgt));
  for (int y = 0; y < hgt; ++y) {
    // Mask rows are stored bottom-up: y = 0 reads the last one.
    const BYTE* maskRow = dib.data() + maskStart + size_t(hgt - 1 - y) * andRow;
    for (int x = 0; x < w; ++x) {
      // The leftmost pixel is the highest bit: x = 10 is byte 1, shifted right by 5.
      bool transparent = (maskRow[x / 8] >> (7 - x % 8)) & 1;
      uint32_t rgb = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * size_t(stride))[x] & 0xFFFFFF;
      // Alpha is either 0 or 255, so the colour is already premultiplied as it stands.
      icon->argb[size_t(y) * size_t(w) + size_t(x)] = transparent ? 0 : 0xFF000000u | rgb;
    }
  }
  DeleteObject(colour);
  return icon;
}

// The icon file's image nearest the standard size.
std::unique_ptr<Icon> DecodeIconFile(const BYTE* file, size_t size) {
  if (size < 6 || Word(file) != 0 || Word(file + 2) != 1) return nullptr;
  size_t count = Word(file + 4);
  if (count == 0 || 6 + count * 16 > size) return nullptr;
  const BYTE* best = nullptr;
  int bestDistance = 1 << 30;
  for (size_t i = 0; i < count; ++i) {
    const BYTE* e = file + 6 + i * 16;
    // The width is one byte, in which 0 means 256.
    int side = e[0] ? e[0] : 256;
    int distance = side > kStandardSize ? side - kStandardSize : kStandardSize - side;
    // On a tie the earlier entry stays: widths 16 and 48 are both 16 away from 32. The starting
    // distance exceeds any real one, so best is always set.
    if (distance < bestDistance) bestDistance = distance, best = e;
  }
  uint32_t bytes = Dword(best + 8), offset = Dword(best + 12);
  if (offset > size || bytes > size - offset) return nullptr;
  return DecodeImage(file + offset, bytes);
}

// The system's application icon: a framed window.
HICON ApplicationIcon() {
  static HICON icon = [] {
    auto i = std::make_unique<Icon>();
    i->width = i->height = kStandardSize;
    i->stock = true;
    i->argb.assign(size_t(kStandardSize) * kStandardSize, 0);
    for (int y = 4; y < 28; ++y)
      for (int x = 2; x < 30; ++x) {
        // Rows 4 to 8 form the solid title band; elsewhere the frame is one pixel wide.
        bool frame = y == 4 || y == 27 || x == 2 || x == 29 || y < 9;
        i->argb[size_t(y) * kStandardSize + size_t(x)] = frame ? 0xFF000080u : 0xFFFFFFFFu;
      }
    return Keep(std::move(i));
  }();
  return icon;
}

}  // namespace

bool GetIconSize(HICON h, int* width, int* height) {
  Icon* icon = Find(h);
  if (!icon) return false;
  if (width) *width = icon->width;
  if (height) *height = icon->height;
  return true;
}

}  // namespace qv

// An icon resource is decoded once: loading it again answers the same
// handle, as the system shares the icons it loads from resources.
HICON LoadIcon(HINSTANCE module, LPCSTR name) {
  if (!module) return qv::ResourceNumber(name) == qv::kApplicationIcon ? qv::ApplicationIcon() : nullptr;
  HRSRC resource = FindResource(module, name, RT_ICON);
  if (!resource) return nullptr;
  // A new entry starts as null, which Find rejects, so a first load and a retry after a failure
  // both go on to decode.
  HICON& loaded = qv::Loaded()[resource];
  if (qv::Find(loaded)) return loaded;
  auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
  auto icon = qv::DecodeIconFile(bytes, SizeofResource(module, resource));
  loaded = icon ? qv::Keep(std::move(icon)) : nullptr;
  return loaded;
}

BOOL DestroyIcon(HICON h) {
  qv::Icon* icon = qv::Find(h);
  if (!icon || icon->stock) return FALSE;
  qv::Live().erase(icon);
  // The cached handle must go too: a later icon allocated at the same address would make the old
  // entry look live.
  std::erase_if(qv::Loaded(), [h](const auto& entry) { return entry.second == h; });
  delete icon;
  return TRUE;
}

BOOL DrawIcon(HDC h, int x, int y, HICON hicon) {
  qv::Icon* icon = qv::Find(hicon);
  qv::gdi::DC* dc = qv::gdi::LookupDC(h);
  if (!icon || !dc) return FALSE;
  qv::gdi::Record(dc, "DrawIcon", "%d %d", x, y);
  POINT at = qv::gdi::ToDevice(dc->st, x, y);
  // The surface uses the icon's own pixels without copying them, so the icon must outlive it.
  cairo_surface_t* picture = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(icon->argb.data()), CAIRO_FORMAT_ARGB32, icon->width, icon->height,
      icon->width * 4);
  if (cairo_t* cr = qv::gdi::BeginDraw(dc)) {
    cairo_set_source_surface(cr, picture, at.x, at.y);
    cairo_paint(cr);
    qv::gdi::EndDraw(dc);
  }
  cairo_surface_destroy(picture);
  return TRUE;
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL big) const {
  return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big ? ICON_BIG : ICON_SMALL));
}
