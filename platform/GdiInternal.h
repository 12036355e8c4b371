// The objects behind GDI handles. Only code of the platform layer includes
// this header: it brings in Cairo. A window's or a bitmap's pixels are a
// Cairo image surface; qv::gdi::CreateSurfaceDC gives a DC that draws on one.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmaps.h"
#include "platform/wingdi.h"

class CGdiObject;
class CDC;

namespace qv::gdi {

enum class Kind { Pen, Brush, Region, Bitmap, Font, DC, Palette };

// Base of every object a handle names. The handle's value is the object's
// address; it is only ever dereferenced after Lookup found it among the
// live objects, so a stale or forged handle fails instead of crashing.
struct Object {
  explicit Object(Kind k);
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Kind kind;
  bool stock = false;     // never deleted
  int selections = 0;     // how many DCs (and saved DC states) hold it
  bool deletePending = false;  // its owner let go while a DC held it
  CGdiObject* wrapper = nullptr;  // permanent class-library object, not owned
  CGdiObject* temporary = nullptr;  // owned wrapper made by FromHandle
};

Object* Lookup(const void* handle);
template <class T>
T* LookupAs(const void* handle, Kind kind) {
  Object* o = Lookup(handle);
  return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
void* HandleOf(Object* o);
// Deletes an object now, or when the last DC lets go of it: what a
// class-library wrapper does when it is destroyed.
void DeleteWhenDeselected(void* handle);

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  DWORD style = PS_SOLID;  // style, end cap, join and type bits
  int width = 0;           // logical units; 0 = one device pixel
  COLORREF colour = 0;
  bool cosmetic = true;     // one device pixel wide at every mapping
  bool Null() const { return (style & PS_STYLE_MASK) == PS_NULL; }
};

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF colour = 0;
  BYTE bits[8] = {};  // BS_PATTERN: set bit = background colour
  bool Null() const { return style == BS_NULL; }
};

struct Region : Object {
  Region();
  ~Region() override;
  cairo_region_t* rgn;  // device pixels
};

struct Bitmap : Object {
  Bitmap(int w, int h);
  explicit Bitmap(cairo_surface_t* adopted);
  ~Bitmap() override;
  cairo_surface_t* surface;  // CAIRO_FORMAT_RGB24
  int width, height;
  struct DC* selectedIn = nullptr;
  // A monochrome bitmap: its pixels are only black (0) and white (1).
  bool mono = false;
};

// A logical palette. On the true-colour surfaces of the layer selecting
// and realising one changes no colour.
struct Palette : Object {
  Palette() : Object(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

// A logical font and the face the font mapper chose for it; sizes are
// realised per DC from the height and width through the DC's mapping.
struct FontFace;
struct Font : Object {
  Font() : Object(Kind::Font) {}
  LOGFONTA lf{};
  std::shared_ptr<FontFace> face;  // null when no face could be loaded
  std::string family;              // the family as GDI reports it
  bool symbol = false;             // takes raw 8-bit codes
};
Object* MakeStockFont(int index);
// A printer's default font at its resolution (dots per inch).
Object* MakePrinterFont(int dpi);
// The stock default palette (Bitmaps.cpp).
Object* MakeDefaultPalette();
// GetObject of a bitmap (BITMAP) or palette (its number of entries, a WORD).
int GetBitmapOrPaletteObject(Object* o, int size, void* out);
// Retains or releases an object that a DC holds (selections counter; a
// released object whose owner let go is deleted).
void RetainObject(Object* o);
void ReleaseObject(Object* o);

enum class Device { Display, Memory, Surface, Printer };
enum class PrintFormat { Pdf, PostScript };

// Everything SaveDC keeps.
struct DCState {
  int mapMode = MM_TEXT;
  SIZE winExt{1, 1}, vpExt{1, 1};
  POINT winOrg{0, 0}, vpOrg{0, 0};
  UINT textAlign = TA_LEFT | TA_TOP;
  int bkMode = OPAQUE;
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  int polyFillMode = ALTERNATE;
  int arcDirection = AD_COUNTERCLOCKWISE;
  POINT position{0, 0};
  Pen* pen = nullptr;
  Brush* brush = nullptr;
  Font* font = nullptr;
  cairo_region_t* clip = nullptr;  // owned copy; null = no clip region
};

struct DC : Object {
  DC() : Object(Kind::DC) {}
  ~DC() override;

  Device device = Device::Memory;
  // Drawing target; null for a display DC and for a printer outside a page.
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  bool ownsSurface = false;
  Bitmap* bitmap = nullptr;  // memory DCs
  Palette* palette = nullptr;  // the selected palette; null: the default one
  int width = 0, height = 0;  // drawable device pixels
  int dpiX = 96, dpiY = 96;

  // Printers: the page in device pixels and the output.
  PrintFormat format = PrintFormat::Pdf;
  int physWidth = 0, physHeight = 0, offsetX = 0, offsetY = 0;
  bool inDoc = false, inPage = false;
  BOOL (*abortProc)(HDC, int) = nullptr;
  int pages = 0;
  std::string port;        // the output file CreateDC named, for StartDoc without one
  std::string outputPath;  // the file of the document being printed

  DCState st;
  std::vector<DCState> saved;
  qv::DCRecorder* recorder = nullptr;
  CDC* temporary = nullptr;  // owned wrapper made by CDC::FromHandle

  void SetTarget(cairo_surface_t* s, int w, int h);
};

DC* LookupDC(HDC dc);
// A DC drawing on a surface the caller keeps alive (a window's image),
// with a 96-dpi screen's capabilities. The DC takes a reference to it.
HDC CreateSurfaceDC(cairo_surface_t* surface);

// Mapping, in integer device pixels with GDI's rounding.
POINT ToDevice(const DCState& s, int x, int y);
POINT ToLogical(const DCState& s, int x, int y);
// A logical length along x (or y) in device pixels, sign dropped.
double DeviceLengthX(const DCState& s, int n);

// Starts drawing on a DC: saves Cairo's state, sets device space (pixels of
// the page for printers) and the clip region. Returns null when the DC has
// nothing to draw on. End with EndDraw.
cairo_t* BeginDraw(DC* dc);
void EndDraw(DC* dc);
// Rectangle that is drawn on in device pixels: the clip region within the
// surface (whose device offset places it), as a new region the caller
// destroys.
cairo_region_t* VisibleRegion(const DC* dc);

void SetSourceColour(cairo_t* cr, COLORREF c);

// Logs a call when the DC has a recorder.
void Record(DC* dc, const char* call, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace qv::gdi
