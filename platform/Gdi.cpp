// Device contexts and drawing objects: handles, selection, mapping modes,
// attributes, saved states and printing surfaces.
#include <sys/stat.h>

#include <cairo-pdf.h>
#include <cairo-ps.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "platform/CDC.h"
#include "platform/GdiInternal.h"
#include "platform/PaperSizes.h"
#include "platform/PngWriter.h"

namespace qv::gdi {
namespace {

// Implements GDI handles, device contexts and drawing objects on top of cairo. A handle is the
// address of an Object, checked against a process-wide set of live objects before use, and a
// selection count on the object decides when it may be deleted. Calls look up the DC, change its
// current state or its saved stack, and many tell the DC's recorder. Drawing code brackets its
// work with BeginDraw and EndDraw, which set up the clip and the printer scale. A print job runs
// StartDoc, StartPage, EndPage, EndDoc, and its cairo surface lasts from StartDoc to the job's
// end.
std::unordered_set<const void*>& LiveObjects() {
  // Built on first use, so an object created during static initialisation in another source file
  // still finds the set ready.
  static std::unordered_set<const void*> live;
  return live;
}

// The screen every display and memory DC stands for.
constexpr int kScreenDpi = 96;
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// A printer page: the printer's paper (US Letter) at 600 dpi with a
// quarter-inch unprintable margin on every side.
constexpr int kPrinterDpi = 600;
// The table is in thousandths of an inch: a width of 8500 gives 8500 * 600 / 1000 = 5100 dots.
constexpr int kPaperWidth = qv::kPrinterPaperSizes[0].width * kPrinterDpi / 1000;
constexpr int kPaperHeight = qv::kPrinterPaperSizes[0].height * kPrinterDpi / 1000;
// 150 dots are the quarter inch at 600 dpi. The number is not derived from kPrinterDpi, so the two
// have to change together.
constexpr int kPrinterOffset = 150;

// Zero counts as positive. MakeIsotropic works on absolute extents and uses this to put the axis
// direction back.
int Sign(int v) { return v < 0 ? -1 : 1; }

// A selection is one use of the object by a DC's current state, a saved state, or the DC's bitmap
// slot.
void Retain(Object* o) {
  if (o) ++o->selections;
}
// The last selection to go deletes an object that DeleteWhenDeselected marked while it was in use.
// An unmarked object stays alive at a count of zero until somebody deletes it.
void Release(Object* o) {
  if (o && --o->selections == 0 && o->deletePending) delete o;
}
void RetainState(DCState& s) {
  Retain(s.pen), Retain(s.brush), Retain(s.font);
}
// The clip is owned by the state itself, not counted, so it is destroyed here and cleared to keep
// a second release from destroying it again.
void ReleaseState(DCState& s) {
  Release(s.pen), Release(s.brush), Release(s.font);
  if (s.clip) cairo_region_destroy(s.clip);
  s.clip = nullptr;
}
DCState CopyState(const DCState& s) {
  DCState c = s;
  // The plain copy above shares the clip pointer. Without a region of its own, releasing both
  // states would destroy one region twice.
  if (s.clip) c.clip = cairo_region_copy(s.clip);
  RetainState(c);
  return c;
}

Object* StockObject(int index);

// The new DC has stock objects selected but no cairo target; the caller adds a surface or sizes,
// as its device needs.
DC* NewDC(Device device) {
  auto* dc = new DC;
  dc->device = device;
  dc->st.pen = static_cast<Pen*>(StockObject(BLACK_PEN));
  dc->st.brush = static_cast<Brush*>(StockObject(WHITE_BRUSH));
  dc->st.font = static_cast<Font*>(StockObject(SYSTEM_FONT));
  RetainState(dc->st);
  return dc;
}

// Fixed map modes: logical units per inch.
int UnitsPerInch(int mode) {
  switch (mode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
  }
  // Zero tells SetMapMode that the mode has no fixed scale.
  return 0;
}

// MM_ISOTROPIC keeps one scale on both axes: the viewport extent of the
// axis with the larger scale shrinks to match the other.
void MakeIsotropic(DCState& s) {
  // The scales vp.cx / win.cx and vp.cy / win.cy are compared by cross-multiplying in 64 bits,
  // which avoids both rounding and overflow. With a window of 100 x 100 and a viewport of 200 x
  // 100, sx is 20000 and sy is 10000, so the x extent shrinks to 100 * 100 / 100 = 100.
  int64_t sx = int64_t(std::abs(s.vpExt.cx)) * std::abs(s.winExt.cy);
  int64_t sy = int64_t(std::abs(s.vpExt.cy)) * std::abs(s.winExt.cx);
  if (sx > sy)
    s.vpExt.cx = Sign(s.vpExt.cx) * MulDiv(std::abs(s.winExt.cx), std::abs(s.vpExt.cy), std::abs(s.winExt.cy));
  else if (sy > sx)
    s.vpExt.cy = Sign(s.vpExt.cy) * MulDiv(std::abs(s.winExt.cy), std::abs(s.vpExt.cx), std::abs(s.winExt.cx));
}

bool Scalable(int mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

}  // namespace

// Registration happens in the base constructor and is undone in the base destructor, so an object
// counts as a live handle for its whole life whatever its kind.
Object::Object(Kind k) : kind(k) { LiveObjects().insert(this); }

Object::~Object() {
  LiveObjects().erase(this);
  if (temporary) {
    // Both kinds of wrapper lose their handle, so none is left naming a destroyed object. The
    // temporary wrapper belongs to this object and goes with it; the other belongs to someone else
    // and is just detached.
    temporary->m_hObject = nullptr;
    delete temporary;
  }
  if (wrapper) wrapper->m_hObject = nullptr;
}

void RetainObject(Object* o) { Retain(o); }
void ReleaseObject(Object* o) { Release(o); }

Object* Lookup(const void* handle) {
  // The address is looked up in the set without being dereferenced, so a stale or made-up handle
  // gives null instead of a read of freed memory.
  if (!handle || !LiveObjects().count(handle)) return nullptr;
  return reinterpret_cast<Object*>(const_cast<void*>(handle));
}

void* HandleOf(Object* o) { return o; }

// Unlike DeleteObject, which refuses an object in use, this marks it and lets the last Release
// delete it. Stock objects and DCs are left alone.
void DeleteWhenDeselected(void* handle) {
  Object* o = Lookup(handle);
  if (!o || o->stock || o->kind == Kind::DC) return;
  if (o->selections > 0)
    o->deletePending = true;
  else
    delete o;
}

DC* LookupDC(HDC dc) { return LookupAs<DC>(dc, Kind::DC); }

Region::Region() : Object(Kind::Region), rgn(cairo_region_create()) {}
Region::~Region() { cairo_region_destroy(rgn); }

Bitmap::Bitmap(int w, int h)
    : Object(Kind::Bitmap), surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h)), width(w), height(h) {}
// Takes over the caller's reference to an image surface: no new reference is made, and the
// destructor drops this one. The size is read from the surface.
Bitmap::Bitmap(cairo_surface_t* adopted)
    : Object(Kind::Bitmap),
      surface(adopted),
      width(cairo_image_surface_get_width(adopted)),
      height(cairo_image_surface_get_height(adopted)) {}
Bitmap::~Bitmap() { cairo_surface_destroy(surface); }

// Gives back what the DC holds: its wrapper, the current and saved states, the bitmap and palette,
// then its cairo objects. It knows nothing of a print job's file, which is why DeleteDC aborts an
// open job first.
DC::~DC() {
  if (temporary) {
    temporary->m_hDC = temporary->m_hAttribDC = nullptr;
    delete temporary;
  }
  ReleaseState(st);
  for (DCState& s : saved) ReleaseState(s);
  // The bitmap may be deleted by this Release. The DC's surface stays valid all the same, because
  // SetTarget took a reference of its own.
  if (bitmap) bitmap->selectedIn = nullptr, Release(bitmap);
  if (palette) Release(palette);
  if (cr) cairo_destroy(cr);
  // Finishing makes cairo complete the output of a print surface. A bitmap's surface is not owned
  // and must not be finished, since the bitmap can go on being used.
  if (surface && ownsSurface) cairo_surface_finish(surface);
  if (surface) cairo_surface_destroy(surface);
}

// Takes its own reference to the surface, so the caller keeps and must still drop its own. A null
// surface leaves the DC without a cairo context, and BeginDraw then returns null. The width and
// height bound what can be drawn and may be smaller than the surface, as with a printer's margins.
void DC::SetTarget(cairo_surface_t* s, int w, int h) {
  if (cr) cairo_destroy(cr);
  if (surface) cairo_surface_destroy(surface);
  surface = s ? cairo_surface_reference(s) : nullptr;
  cr = s ? cairo_create(s) : nullptr;
  width = w, height = h;
}

namespace {

Object* MakeStock(int index) {
  auto pen = [](DWORD style, COLORREF c) {
    auto* p = new Pen;
    p->style = style, p->colour = c;
    return p;
  };
  auto brush = [](UINT style, COLORREF c) {
    auto* b = new Brush;
    b->style = style, b->colour = c;
    return b;
  };
  switch (index) {
    case WHITE_BRUSH: return brush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return brush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH: return brush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return brush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH: return brush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH: return brush(BS_NULL, 0);
    case WHITE_PEN: return pen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN: return pen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN: return pen(PS_NULL, 0);
    case DEFAULT_PALETTE: return MakeDefaultPalette();
  }
  // An index that is neither a brush, a pen nor the palette is passed on as a font, which may
  // yield null.
  return MakeStockFont(index);
}

// Stock objects live for the whole process.
Object* StockObject(int index) {
  static Object* stock[DEFAULT_GUI_FONT + 1] = {};
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  // Made on first request. A null result is not remembered, so the next call tries again.
  if (!stock[index]) {
    stock[index] = MakeStock(index);
    // The stock flag is what makes DeleteObject and DeleteWhenDeselected leave the object alone.
    if (stock[index]) stock[index]->stock = true;
  }
  return stock[index];
}

// Every printer of the layer has the same resolution, so one default font
// serves them all; it lives for the whole process like the stock objects.
Font* PrinterFont() {
  static Object* font = [] {
    Object* f = MakePrinterFont(kPrinterDpi);
    if (f) f->stock = true;
    return f;
  }();
  return static_cast<Font*>(font);
}

// The 1 x 1 bitmap that a new memory DC starts with. It is shared by those DCs, and being stock it
// is exempt from the rule that a bitmap is selected into one DC at a time.
Bitmap* DefaultBitmap() {
  static Bitmap* one = [] {
    auto* b = new Bitmap(1, 1);
    b->stock = true;
    return b;
  }();
  return one;
}

}  // namespace

namespace {

// GDI's coordinate space: mapped coordinates end at 2^27 either way, so
// that sums and differences of them stay within 32 bits whatever the
// caller's numbers were.
constexpr __int128 kCoordinateLimit = __int128(1) << 27;

// (value - from) * scale / divisor + to, rounded to the nearest with halves
// away from zero, in 128 bits and clamped to the coordinate space.
LONG MapCoordinate(int value, int from, int scale, int divisor, int to) {
  // A zero divisor maps everything to 0, without adding the target origin.
  if (divisor == 0) return 0;
  // Every point drawn or clipped is mapped: while the offset fits in 32
  // bits the product fits in 63, and the same sum runs in 64-bit words.
  const int64_t offset = int64_t(value) - from;
  if (offset >= INT32_MIN && offset <= INT32_MAX) {
    // A negative divisor, as from a flipped axis, is made positive by negating both sides, so that
    // the half added for rounding follows the sign of the numerator alone.
    int64_t num = offset * scale, den = divisor;
    if (den < 0) num = -num, den = -den;
    // Integer division drops the fraction, so half the divisor is added away from zero first: 3 /
    // 2 becomes (3 + 1) / 2 = 2, and -3 / 2 becomes (-3 - 1) / 2 = -2. The origin is added after
    // rounding and the sum is clamped last.
    const int64_t q = (num >= 0 ? num + den / 2 : num - den / 2) / den + to;
    return LONG(std::clamp(q, -int64_t(kCoordinateLimit), int64_t(kCoordinateLimit)));
  }
  // Reached when the offset needs more than 32 bits, for instance 2000000000 - (-2000000000). The
  // rounding is the same as above and must stay so, or results would jump between the two paths.
  __int128 num = (__int128(value) - from) * scale, den = divisor;
  if (den < 0) num = -num, den = -den;
  const __int128 q = (num >= 0 ? num + den / 2 : num - den / 2) / den + to;
  return LONG(std::clamp(q, -kCoordinateLimit, kCoordinateLimit));
}

}  // namespace

// Subtracts the window origin, scales by viewport over window extent and adds the viewport origin.
// With extents of 1440 and 96, logical x 1440 gives 96 when both origins are 0.
POINT ToDevice(const DCState& s, int x, int y) {
  return {MapCoordinate(x, s.winOrg.x, s.vpExt.cx, s.winExt.cx, s.vpOrg.x),
          MapCoordinate(y, s.winOrg.y, s.vpExt.cy, s.winExt.cy, s.vpOrg.y)};
}

// The inverse of ToDevice, with window and viewport exchanged. Both round, so a point taken there
// and back need not return to its exact start.
POINT ToLogical(const DCState& s, int x, int y) {
  return {MapCoordinate(x, s.vpOrg.x, s.winExt.cx, s.vpExt.cx, s.winOrg.x),
          MapCoordinate(y, s.vpOrg.y, s.winExt.cy, s.vpExt.cy, s.winOrg.y)};
}

double DeviceLengthX(const DCState& s, int n) {
  // Kept as a double, so a thin length is not rounded away: 5 units with extents of 1440 and 96
  // give 0.33 pixels. The absolute value drops the direction of a flipped axis.
  return std::abs(double(n) * s.vpExt.cx / s.winExt.cx);
}

cairo_region_t* VisibleRegion(const DC* dc) {
  // A window's view holds the part of it that shows: its pixel (0, 0) is
  // the device point (-ox, -oy) when the window starts left of or above
  // its parent.
  double ox = 0, oy = 0;
  if (dc->surface) cairo_surface_get_device_offset(dc->surface, &ox, &oy);
  cairo_rectangle_int_t all{-int(ox), -int(oy), dc->width, dc->height};
  cairo_region_t* r = cairo_region_create_rectangle(&all);
  // The clip is in device coordinates like the rectangle, so the two intersect directly. The
  // caller owns the result and must destroy it.
  if (dc->st.clip) cairo_region_intersect(r, dc->st.clip);
  return r;
}

cairo_t* BeginDraw(DC* dc) {
  cairo_t* cr = dc->cr;
  // Null means that there is nowhere to draw: no target, or a printer between pages. Nothing has
  // been saved then, so the caller must not go on to EndDraw.
  if (!cr || (dc->device == Device::Printer && !dc->inPage)) return nullptr;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  if (dc->device == Device::Printer) {
    // Cairo measures print surfaces in points, 72 to the inch, so one dot at 600 dpi becomes 0.12
    // points. The translation comes after the scale and is therefore in dots: 150 dots move the
    // origin 18 points, a quarter inch.
    cairo_scale(cr, 72.0 / dc->dpiX, 72.0 / dc->dpiY);
    cairo_translate(cr, dc->offsetX, dc->offsetY);
  } else {
    // GDI draws shapes without anti-aliasing.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  }
  cairo_region_t* visible = VisibleRegion(dc);
  int n = cairo_region_num_rectangles(visible);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(visible, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_region_destroy(visible);
  // With no visible rectangles the path is empty and cairo clips everything away, so a fully
  // hidden DC draws nothing.
  cairo_clip(cr);
  return cr;
}

// Undoes the save made by BeginDraw, and with it the clip, matrix and antialias setting. It must
// follow a BeginDraw that returned a context.
void EndDraw(DC* dc) {
  cairo_restore(dc->cr);
}

void SetSourceColour(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

void Record(DC* dc, const char* call, const char* format, ...) {
  if (!dc->recorder) return;
  char buf[256];
  va_list ap;
  va_start(ap, format);
  // Longer text is cut to 255 characters, which matters for calls that log a file path.
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  dc->recorder->Record(call, buf);
}

// The DC adds its own reference, so the caller still has to drop the one it passed. The surface
// must be an image surface, as the size is read from it.
HDC CreateSurfaceDC(cairo_surface_t* surface) {
  DC* dc = NewDC(Device::Surface);
  dc->SetTarget(surface, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
  return reinterpret_cast<HDC>(static_cast<Object*>(dc));
}

}  // namespace qv::gdi

using namespace qv::gdi;

namespace {

// The cast to Object* must come first: a handle is the address of the Object part, and that is
// what Lookup finds in the live set.
HDC H(DC* dc) { return reinterpret_cast<HDC>(static_cast<Object*>(dc)); }

// Runs f on the DC behind the handle, or returns `failed` if there is none. The type of `failed`
// is taken from what f returns, so all returns within one lambda must have the same type.
template <class F>
auto WithDC(HDC h, decltype(std::declval<F>()(nullptr)) failed, F f) {
  DC* dc = LookupDC(h);
  return dc ? f(dc) : failed;
}

}  // namespace

HDC CreateCompatibleDC(HDC) {
  DC* dc = NewDC(Device::Memory);
  dc->bitmap = DefaultBitmap();
  Retain(dc->bitmap);
  // The size matches the 1 x 1 default bitmap. Until a larger bitmap is selected, drawing is
  // clipped to that single pixel.
  dc->SetTarget(dc->bitmap->surface, 1, 1);
  return H(dc);
}

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void*) {
  if (driver && std::strcmp(driver, "DISPLAY") == 0) {
    DC* dc = NewDC(Device::Display);
    // A display DC has a size but no surface, so BeginDraw returns null for it and it serves for
    // measuring and attributes.
    dc->width = kScreenWidth, dc->height = kScreenHeight;
    return H(dc);
  }
  if (!device) return nullptr;
  PrintFormat format;
  if (std::strcmp(device, "PDF") == 0)
    format = PrintFormat::Pdf;
  else if (std::strcmp(device, "PostScript") == 0)
    format = PrintFormat::PostScript;
  else
    return nullptr;
  DC* dc = NewDC(Device::Printer);
  if (Font* font = PrinterFont()) {
    // NewDC selected and counted the system font, so that selection is given back before the
    // printer font takes the slot.
    Release(dc->st.font);
    dc->st.font = font;
    Retain(font);
  }
  dc->format = format;
  dc->port = output ? output : "";
  dc->dpiX = dc->dpiY = kPrinterDpi;
  dc->physWidth = kPaperWidth, dc->physHeight = kPaperHeight;
  dc->offsetX = dc->offsetY = kPrinterOffset;
  // The drawable size leaves out the margin on both sides: 5100 dots of paper leave 5100 - 300 =
  // 4800.
  dc->width = kPaperWidth - 2 * kPrinterOffset;
  dc->height = kPaperHeight - 2 * kPrinterOffset;
  return H(dc);
}

namespace {
void AbortJob(DC* dc);
}

BOOL DeleteDC(HDC h) {
  DC* dc = LookupDC(h);
  if (!dc) return FALSE;
  // A document never ended is a job abandoned: nothing of it is printed.
  if (dc->inDoc) AbortJob(dc);
  delete dc;
  return TRUE;
}

int GetDeviceCaps(HDC h, int index) {
  DC* dc = LookupDC(h);
  if (!dc) return 0;
  bool printer = dc->device == Device::Printer;
  // Memory and surface DCs report the screen's size here, not that of their bitmap.
  int w = printer ? dc->width : kScreenWidth, hgt = printer ? dc->height : kScreenHeight;
  switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    // Converts dots to millimetres at 25.4 to the inch, with both factors scaled by ten to stay
    // whole: 4800 * 254 / 6000 = 203 mm.
    case HORZSIZE: return MulDiv(w, 254, dc->dpiX * 10);
    case VERTSIZE: return MulDiv(hgt, 254, dc->dpiY * 10);
    case HORZRES: return w;
    case VERTRES: return hgt;
    case BITSPIXEL: return printer ? 24 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_STRETCHBLT;
    case LOGPIXELSX: return dc->dpiX;
    case LOGPIXELSY: return dc->dpiY;
    case PHYSICALWIDTH: return printer ? dc->physWidth : 0;
    case PHYSICALHEIGHT: return printer ? dc->physHeight : 0;
    case PHYSICALOFFSETX: return printer ? dc->offsetX : 0;
    case PHYSICALOFFSETY: return printer ? dc->offsetY : 0;
  }
  return 0;
}

UINT GetObjectType(HGDIOBJ h) {
  Object* o = Lookup(h);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Region: return OBJ_REGION;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Font: return OBJ_FONT;
    case Kind::DC: return static_cast<DC*>(o)->device == Device::Memory ? OBJ_MEMDC : OBJ_DC;
    case Kind::Palette: return OBJ_PAL;
  }
  return 0;
}

// Pushes a copy of the attributes, mapping, clip and selected pen, brush and font. The bitmap and
// palette sit outside the state and are not saved. The result is the new depth, so the first save
// returns 1 and 0 means failure.
int SaveDC(HDC h) {
  return WithDC(h, 0, [](DC* dc) {
    dc->saved.push_back(CopyState(dc->st));
    Record(dc, "SaveDC", "%s", "");
    return int(dc->saved.size());
  });
}

BOOL RestoreDC(HDC h, int level) {
  return WithDC(h, FALSE, [&](DC* dc) {
    int n = int(dc->saved.size());
    // A negative level counts back from the newest save: with three saved, -1 gives 3 and -3 gives
    // 1. Level 0 gives 0 and is refused.
    int target = level < 0 ? n + level + 1 : level;  // the state saved as number `target`
    if (target < 1 || target > n) return FALSE;
    Record(dc, "RestoreDC", "%d", level);
    ReleaseState(dc->st);
    // The saved state's references and clip move into the DC, so they are not counted again. That
    // slot must then be dropped without a release, while the newer ones above it are released.
    // With three saved and target 2, state 3 is released and state 1 remains.
    dc->st = dc->saved[size_t(target - 1)];
    for (int i = n - 1; i >= target; --i) ReleaseState(dc->saved[size_t(i)]);
    dc->saved.resize(size_t(target - 1));
    return TRUE;
  });
}

// Printing.

int StartDocA(HDC h, const DOCINFOA* info) {
  DC* dc = LookupDC(h);
  // A second StartDoc before the first document has ended is refused, since the DC has room for
  // one job.
  if (!dc || dc->device != Device::Printer || dc->inDoc || !info) return SP_ERROR;
  // Without a file of its own the document goes to the printer's.
  const std::string output = info->lpszOutput ? info->lpszOutput : dc->port;
  if (output.empty()) return SP_ERROR;
  // Cairo wants the page size in points, and the full paper is used, not just the printable part:
  // 5100 * 72 / 600 = 612.
  double w = dc->physWidth * 72.0 / dc->dpiX, hgt = dc->physHeight * 72.0 / dc->dpiY;
  cairo_surface_t* s = dc->format == PrintFormat::Pdf ? cairo_pdf_surface_create(output.c_str(), w, hgt)
                                                      : cairo_ps_surface_create(output.c_str(), w, hgt);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return SP_ERROR;
  }
  dc->SetTarget(s, dc->width, dc->height);
  // SetTarget holds its own reference, so the one from creation is dropped here, and the DC alone
  // keeps the surface alive.
  cairo_surface_destroy(s);
  dc->ownsSurface = true;
  dc->inDoc = true;
  dc->pages = 0;
  // Kept so that a failed or aborted job can remove its file.
  dc->outputPath = output;
  Record(dc, "StartDoc", "%s", output.c_str());
  return 1;
}

namespace {
// The spooler asks the job's abort procedure whether to go on.
bool GoOn(DC* dc) { return !dc->abortProc || dc->abortProc(H(dc), 0); }
}  // namespace

int SetAbortProc(HDC h, ABORTPROC proc) {
  DC* dc = LookupDC(h);
  if (!dc || dc->device != Device::Printer) return SP_ERROR;
  dc->abortProc = proc;
  return 1;
}

int StartPage(HDC h) {
  DC* dc = LookupDC(h);
  // If the abort procedure says no, the state is left as it was: the document stays open until
  // EndDoc, AbortDoc or DeleteDC closes it.
  if (!dc || !dc->inDoc || dc->inPage || !GoOn(dc)) return SP_ERROR;
  dc->inPage = true;
  Record(dc, "StartPage", "%s", "");
  return 1;
}

int EndPage(HDC h) {
  DC* dc = LookupDC(h);
  if (!dc || !dc->inPage || !GoOn(dc)) return SP_ERROR;
  cairo_show_page(dc->cr);
  dc->inPage = false;
  ++dc->pages;
  Record(dc, "EndPage", "%s", "");
  return 1;
}

namespace {
// A failed or aborted job's file goes; only a plain file the job wrote is
// removed, never a device or anything else the output named.
void RemoveJobFile(DC* dc) {
  // lstat looks at the name itself and does not follow a symbolic link, so a link is not taken for
  // a plain file and stays.
  struct stat st {};
  if (!dc->outputPath.empty() && ::lstat(dc->outputPath.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    std::remove(dc->outputPath.c_str());
  // Cleared so that a later call finds no path and cannot remove a file written to the same name
  // since.
  dc->outputPath.clear();
}

int FinishDoc(DC* dc) {
  if (!dc->inDoc) return SP_ERROR;
  // A page left open is still printed and counted. AbortJob clears inPage beforehand to prevent
  // just that.
  if (dc->inPage) {
    cairo_show_page(dc->cr);
    dc->inPage = false;
    ++dc->pages;
  }
  cairo_surface_finish(dc->surface);
  // The status is read after the finish, because cairo writes the rest of the document there and a
  // full disk may not show before.
  bool ok = cairo_surface_status(dc->surface) == CAIRO_STATUS_SUCCESS;
  // Drops the context and surface but keeps the printable size, so the DC can start another
  // document.
  dc->SetTarget(nullptr, dc->width, dc->height);
  dc->ownsSurface = false;
  dc->inDoc = false;
  return ok ? 1 : SP_ERROR;
}
}  // namespace

int EndDoc(HDC h) {
  DC* dc = LookupDC(h);
  if (!dc) return SP_ERROR;
  Record(dc, "EndDoc", "%s", "");
  if (!dc->inDoc || !GoOn(dc)) return SP_ERROR;
  const int result = FinishDoc(dc);
  // A document that could not be written whole is not left half-written.
  if (result == SP_ERROR) RemoveJobFile(dc);
  dc->outputPath.clear();
  return result;
}

namespace {
// An aborted job prints nothing: its half-written file goes.
void AbortJob(DC* dc) {
  // The order matters: the page flag goes first so that FinishDoc emits no last page, and the file
  // is removed after FinishDoc has made cairo complete and close it.
  dc->inPage = false;
  FinishDoc(dc);
  RemoveJobFile(dc);
}
}  // namespace

int AbortDoc(HDC h) {
  DC* dc = LookupDC(h);
  if (!dc || !dc->inDoc) return SP_ERROR;
  AbortJob(dc);
  Record(dc, "AbortDoc", "%s", "");
  return 1;
}

// Mapping.

int SetMapMode(HDC h, int mode) {
  return WithDC(h, 0, [&](DC* dc) {
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int old = dc->st.mapMode;
    DCState& s = dc->st;
    s.mapMode = mode;
    Record(dc, "SetMapMode", "%d", mode);
    if (mode == MM_TEXT) {
      s.winExt = {1, 1}, s.vpExt = {1, 1};
    } else if (int upi = UnitsPerInch(mode)) {
      // The negative viewport height makes y grow upwards. In MM_TWIPS at 96 dpi, logical (1440,
      // 1440) lands at (96, -96) with zero origins.
      s.winExt = {upi, upi}, s.vpExt = {dc->dpiX, -dc->dpiY};
    } else if (mode == MM_ISOTROPIC) {
      MakeIsotropic(s);
    }
    return old;
  });
}

int GetMapMode(HDC h) {
  return WithDC(h, 0, [](DC* dc) { return dc->st.mapMode; });
}

namespace {

BOOL SetExtent(HDC h, int x, int y, SIZE* old, bool window) {
  return WithDC(h, FALSE, [&](DC* dc) {
    DCState& s = dc->st;
    SIZE& ext = window ? s.winExt : s.vpExt;
    // The old extent is handed out before the checks below, so the caller gets it even when the
    // new one is ignored or refused.
    if (old) *old = ext;
    Record(dc, window ? "SetWindowExt" : "SetViewportExt", "%d,%d", x, y);
    if (!Scalable(s.mapMode)) return TRUE;  // fixed modes ignore it
    // Extents serve as divisors in ToDevice and ToLogical, so zero is refused.
    if (x == 0 || y == 0) return FALSE;
    ext = {x, y};
    // The viewport is cut to the current window's shape and its requested size is not remembered,
    // so callers should set the window first. A window of 1000 x 1000 with a viewport of 600 x 400
    // gives 400 x 400; changing the window to 1000 x 500 then gives 400 x 200.
    if (s.mapMode == MM_ISOTROPIC) MakeIsotropic(s);
    return TRUE;
  });
}

BOOL SetOrigin(HDC h, int x, int y, POINT* old, bool window, bool offset) {
  return WithDC(h, FALSE, [&](DC* dc) {
    POINT& org = window ? dc->st.winOrg : dc->st.vpOrg;
    if (old) *old = org;
    if (offset)
      org.x += x, org.y += y;
    else
      org = {x, y};
    // The log shows the resulting origin, not the arguments, and an offset call appears under the
    // Set name too.
    Record(dc, window ? "SetWindowOrg" : "SetViewportOrg", "%d,%d", int(org.x), int(org.y));
    return TRUE;
  });
}

}  // namespace

BOOL SetWindowExtEx(HDC h, int x, int y, SIZE* old) { return SetExtent(h, x, y, old, true); }
BOOL SetViewportExtEx(HDC h, int x, int y, SIZE* old) { return SetExtent(h, x, y, old, false); }
BOOL SetWindowOrgEx(HDC h, int x, int y, POINT* old) { return SetOrigin(h, x, y, old, true, false); }
BOOL SetViewportOrgEx(HDC h, int x, int y, POINT* old) { return SetOrigin(h, x, y, old, false, false); }
BOOL OffsetWindowOrgEx(HDC h, int x, int y, POINT* old) { return SetOrigin(h, x, y, old, true, true); }
BOOL OffsetViewportOrgEx(HDC h, int x, int y, POINT* old) { return SetOrigin(h, x, y, old, false, true); }

BOOL GetWindowExtEx(HDC h, SIZE* e) {
  return WithDC(h, FALSE, [&](DC* dc) { return e ? (*e = dc->st.winExt, TRUE) : FALSE; });
}
BOOL GetViewportExtEx(HDC h, SIZE* e) {
  return WithDC(h, FALSE, [&](DC* dc) { return e ? (*e = dc->st.vpExt, TRUE) : FALSE; });
}
BOOL GetWindowOrgEx(HDC h, POINT* o) {
  return WithDC(h, FALSE, [&](DC* dc) { return o ? (*o = dc->st.winOrg, TRUE) : FALSE; });
}
BOOL GetViewportOrgEx(HDC h, POINT* o) {
  return WithDC(h, FALSE, [&](DC* dc) { return o ? (*o = dc->st.vpOrg, TRUE) : FALSE; });
}

// Converts the points in place. A count of 0 succeeds even with a null array.
BOOL LPtoDP(HDC h, POINT* pts, int count) {
  return WithDC(h, FALSE, [&](DC* dc) {
    if (count < 0 || (count > 0 && !pts)) return FALSE;
    for (int i = 0; i < count; ++i) pts[i] = ToDevice(dc->st, pts[i].x, pts[i].y);
    return TRUE;
  });
}

BOOL DPtoLP(HDC h, POINT* pts, int count) {
  return WithDC(h, FALSE, [&](DC* dc) {
    if (count < 0 || (count > 0 && !pts)) return FALSE;
    for (int i = 0; i < count; ++i) pts[i] = ToLogical(dc->st, pts[i].x, pts[i].y);
    return TRUE;
  });
}

// Attributes.

#define QV_ATTRIBUTE(Type, Set, Get, field, failed)                      \
  Type Set(HDC h, Type v) {                                              \
    return WithDC(h, Type(failed), [&](DC* dc) {                         \
      Record(dc, #Set, "%ld", long(v));                                  \
      Type old = Type(dc->st.field);                                     \
      dc->st.field = v;                                                  \
      return old;                                                        \
    });                                                                  \
  }                                                                      \
  Type Get(HDC h) {                                                      \
    return WithDC(h, Type(failed), [](DC* dc) { return Type(dc->st.field); }); \
  }

// Each use defines a setter and a getter. The setter logs the call, stores the value without
// checking it and returns the previous one; the last argument is what both return when the handle
// is not a DC.
QV_ATTRIBUTE(UINT, SetTextAlign, GetTextAlign, textAlign, GDI_ERROR)
QV_ATTRIBUTE(COLORREF, SetBkColor, GetBkColor, bkColor, CLR_INVALID)
QV_ATTRIBUTE(COLORREF, SetTextColor, GetTextColor, textColor, CLR_INVALID)
QV_ATTRIBUTE(int, SetArcDirection, GetArcDirection, arcDirection, 0)
#undef QV_ATTRIBUTE

int SetBkMode(HDC h, int mode) {
  // Zero is not a valid mode, so it can stand for failure, both here and for a handle that is not
  // a DC.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return WithDC(h, 0, [&](DC* dc) {
    Record(dc, "SetBkMode", "%d", mode);
    return std::exchange(dc->st.bkMode, mode);
  });
}
int GetBkMode(HDC h) {
  return WithDC(h, 0, [](DC* dc) { return dc->st.bkMode; });
}
int SetPolyFillMode(HDC h, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return WithDC(h, 0, [&](DC* dc) {
    Record(dc, "SetPolyFillMode", "%d", mode);
    return std::exchange(dc->st.polyFillMode, mode);
  });
}
int GetPolyFillMode(HDC h) {
  return WithDC(h, 0, [](DC* dc) { return dc->st.polyFillMode; });
}

// Drawing objects.

HPEN CreatePen(int style, int width, COLORREF colour) {
  if (style < 0 || DWORD(style) > PS_INSIDEFRAME) return nullptr;
  auto* p = new Pen;
  p->style = DWORD(style);
  // A negative width becomes 0 and so gives the one-pixel pen below.
  p->width = width < 0 ? 0 : width;
  // A pen wider than zero is measured in logical units and scales with the
  // mapping; width 0 is one device pixel whatever the mapping.
  p->cosmetic = p->width == 0;
  p->colour = colour;
  return reinterpret_cast<HPEN>(static_cast<Object*>(p));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  return lp ? CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*) {
  // The style word also carries the pen type, end cap and join, so the line style is masked out
  // before its range is checked.
  if (!brush || (style & PS_STYLE_MASK) > PS_INSIDEFRAME) return nullptr;
  bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  if (!geometric && width != 1) return nullptr;  // cosmetic pens are one unit wide
  auto* p = new Pen;
  p->style = style;
  // A cosmetic pen is asked for with width 1 but stored as 0, the same form CreatePen uses for a
  // one-pixel pen.
  p->width = geometric ? int(width) : 0;
  p->cosmetic = !geometric;
  p->colour = brush->lbStyle == BS_NULL ? 0 : brush->lbColor;
  // A null brush makes a pen that draws nothing: the line style is replaced by PS_NULL and the
  // other style bits stay.
  if (brush->lbStyle == BS_NULL) p->style = (style & ~PS_STYLE_MASK) | PS_NULL;
  return reinterpret_cast<HPEN>(static_cast<Object*>(p));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto* b = new Brush;
  b->colour = colour;
  return reinterpret_cast<HBRUSH>(static_cast<Object*>(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  // Solid and null brushes are all that this accepts; a pattern comes through
  // CreatePatternBrushBits.
  if (!lb || (lb->lbStyle != BS_SOLID && lb->lbStyle != BS_NULL)) return nullptr;
  auto* b = new Brush;
  b->style = lb->lbStyle;
  b->colour = lb->lbColor;
  return reinterpret_cast<HBRUSH>(static_cast<Object*>(b));
}

HBRUSH CreatePatternBrushBits(const BYTE bits[8]) {
  auto* b = new Brush;
  b->style = BS_PATTERN;
  // The eight bytes are copied, so the caller's array may go afterwards. It must hold eight, as
  // the array size in the parameter is not enforced.
  std::memcpy(b->bits, bits, 8);
  return reinterpret_cast<HBRUSH>(static_cast<Object*>(b));
}

HGDIOBJ GetStockObject(int index) { return StockObject(index); }

HGDIOBJ SelectObject(HDC h, HGDIOBJ handle) {
  DC* dc = LookupDC(h);
  Object* o = Lookup(handle);
  if (!dc || !o) return nullptr;
  auto swap = [&](auto*& slot, auto* next) -> HGDIOBJ {
    auto* old = slot;
    // Retain comes before Release for the case where the same object is selected again: its count
    // goes from 1 to 2 to 1. The other way round it would touch 0, and an object marked for
    // deletion would be destroyed while being selected.
    Retain(next);
    Release(old);
    slot = next;
    return static_cast<Object*>(old);
  };
  switch (o->kind) {
    case Kind::Pen:
      Record(dc, "SelectObject", "pen");
      return swap(dc->st.pen, static_cast<Pen*>(o));
    case Kind::Brush:
      Record(dc, "SelectObject", "brush");
      return swap(dc->st.brush, static_cast<Brush*>(o));
    case Kind::Font:
      Record(dc, "SelectObject", "font");
      return swap(dc->st.font, static_cast<Font*>(o));
    case Kind::Region:
      // Selecting a region makes a copy of it the clip region.
      return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(h, reinterpret_cast<HRGN>(o))));
    case Kind::Bitmap: {
      auto* bmp = static_cast<Bitmap*>(o);
      // Bitmaps go into memory DCs, and a non-stock one into a single DC at a time. Selecting it
      // again into the DC that already has it is allowed.
      if (dc->device != Device::Memory || (bmp->selectedIn && bmp->selectedIn != dc && !bmp->stock))
        return nullptr;
      Record(dc, "SelectObject", "bitmap");
      Bitmap* old = dc->bitmap;
      // Cleared before the new owner is set below; if old and new are the same bitmap, the later
      // line puts the link back.
      if (old) old->selectedIn = nullptr;
      Retain(bmp);
      Release(old);
      dc->bitmap = bmp;
      if (!bmp->stock) bmp->selectedIn = dc;
      dc->SetTarget(bmp->surface, bmp->width, bmp->height);
      return static_cast<Object*>(old);
    }
    case Kind::DC:
    case Kind::Palette:
      // Palettes are selected with SelectPalette.
      return nullptr;
  }
  return nullptr;
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
  DC* dc = LookupDC(h);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return static_cast<Object*>(dc->st.pen);
    case OBJ_BRUSH: return static_cast<Object*>(dc->st.brush);
    case OBJ_FONT: return static_cast<Object*>(dc->st.font);
    case OBJ_BITMAP: return static_cast<Object*>(dc->bitmap);
  }
  return nullptr;
}

// GDI refuses to delete an object that is still selected into a DC.
BOOL DeleteObject(HGDIOBJ handle) {
  Object* o = Lookup(handle);
  // A DC has to go through DeleteDC, which also deals with an open print job.
  if (!o || o->kind == Kind::DC) return FALSE;
  // Deleting a stock object reports success but leaves it alive.
  if (o->stock) return TRUE;
  // Selections held by saved states count as well, so an object may be refused until the matching
  // RestoreDC.
  if (o->selections > 0) return FALSE;
  delete o;
  return TRUE;
}

int GetObjectA(HGDIOBJ handle, int size, void* out) {
  Object* o = Lookup(handle);
  if (!o) return 0;
  if (o->kind == Kind::Pen) {
    // For pens, fonts and brushes a null buffer asks for the size needed, and a buffer too small
    // returns 0 with nothing written.
    if (!out) return int(sizeof(LOGPEN));
    if (size < int(sizeof(LOGPEN))) return 0;
    auto* p = static_cast<Pen*>(o);
    *static_cast<LOGPEN*>(out) = {p->style, {p->width, 0}, p->colour};
    return int(sizeof(LOGPEN));
  }
  if (o->kind == Kind::Font) {
    if (!out) return int(sizeof(LOGFONTA));
    if (size < int(sizeof(LOGFONTA))) return 0;
    *static_cast<LOGFONTA*>(out) = static_cast<Font*>(o)->lf;
    return int(sizeof(LOGFONTA));
  }
  if (o->kind == Kind::Brush) {
    if (!out) return int(sizeof(LOGBRUSH));
    if (size < int(sizeof(LOGBRUSH))) return 0;
    auto* b = static_cast<Brush*>(o);
    *static_cast<LOGBRUSH*>(out) = {b->style, b->colour, 0};
    return int(sizeof(LOGBRUSH));
  }
  if (o->kind == Kind::Bitmap || o->kind == Kind::Palette) return GetBitmapOrPaletteObject(o, size, out);
  return 0;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  auto* b = new Bitmap(width, height);
  // Cairo reports a failed allocation through the surface's status, not by a null pointer, so it
  // is checked here before the handle is given out.
  if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) {
    delete b;
    return nullptr;
  }
  return reinterpret_cast<HBITMAP>(static_cast<Object*>(b));
}

BOOL GetBitmapDimensionEx(HBITMAP h, SIZE* size) {
  auto* b = LookupAs<Bitmap>(h, Kind::Bitmap);
  if (!b || !size) return FALSE;
  *size = {b->width, b->height};
  return TRUE;
}

namespace qv {

// The DC just borrows the recorder and does not delete it, so it must outlive the DC or be
// replaced with null first.
void SetDCRecorder(HDC h, DCRecorder* recorder) {
  if (DC* dc = LookupDC(h)) dc->recorder = recorder;
}

const BYTE* BitmapBits(HBITMAP h, int* width, int* height, int* stride) {
  auto* b = LookupAs<Bitmap>(h, Kind::Bitmap);
  if (!b) return nullptr;
  // Cairo may hold drawing back, so it is flushed before the pixels are read directly. The pointer
  // belongs to the surface and must not be freed or used after the bitmap is gone.
  cairo_surface_flush(b->surface);
  if (width) *width = b->width;
  if (height) *height = b->height;
  // Rows must be stepped by this stride and not by a figure worked out from the width, since cairo
  // chooses the row length.
  if (stride) *stride = cairo_image_surface_get_stride(b->surface);
  return cairo_image_surface_get_data(b->surface);
}

BOOL SaveBitmapAsPng(HBITMAP h, const char* path) {
  auto* b = LookupAs<Bitmap>(h, Kind::Bitmap);
  if (!b || !path) return FALSE;
  return qv::WriteSurfacePng(b->surface, path);
}

BOOL SaveDCAsPng(HDC h, const char* path) {
  DC* dc = LookupDC(h);
  // Display DCs have no surface and print jobs have a PDF or PostScript one, so neither can be
  // saved this way.
  if (!dc || !dc->surface || !path || cairo_surface_get_type(dc->surface) != CAIRO_SURFACE_TYPE_IMAGE) return FALSE;
  return qv::WriteSurfacePng(dc->surface, path);
}

HBITMAP LoadBitmapFromPng(const char* path) {
  if (!path) return nullptr;
  cairo_surface_t* png = cairo_image_surface_create_from_png(path);
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    return nullptr;
  }
  // Bitmaps are RGB24: paint the PNG onto white.
  int w = cairo_image_surface_get_width(png), hgt = cairo_image_surface_get_height(png);
  // The white is laid down first so that transparent parts of the image show white; the bitmap
  // itself has no alpha to keep them.
  auto* b = new Bitmap(w, hgt);
  cairo_t* cr = cairo_create(b->surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_surface(cr, png, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(png);
  return reinterpret_cast<HBITMAP>(static_cast<Object*>(b));
}

}  // namespace qv
