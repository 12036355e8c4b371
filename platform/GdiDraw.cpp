// Regions, clipping and the drawing primitives. Coordinates arrive in
// logical units and are mapped to whole device pixels first, as GDI does;
// Cairo then draws in device pixels without anti-aliasing on images.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/GdiInternal.h"

using namespace qv::gdi;

namespace {

// Every function that takes a region handle resolves it here and tests the result for null before
// touching its cairo region.
Region* R(HRGN h) { return LookupAs<Region>(h, Kind::Region); }

// Cairo keeps a region as non-overlapping rectangles and merges neighbours where it can, so two
// 10x10 squares side by side count as one rectangle and report SIMPLEREGION, while an L shape
// needs two and reports COMPLEXREGION.
int RegionType(const cairo_region_t* r) {
  int n = cairo_region_num_rectangles(r);
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The device rectangle [left, right) x [top, bottom) between two mapped
// corners, whichever way the mapping turned them.
// Edges beyond any surface are brought in to 2^22 pixels, where Cairo's
// fixed-point coordinates still hold them: what shows does not change.
cairo_rectangle_int_t DeviceRect(const DCState& s, int l, int t, int r, int b) {
  constexpr LONG kLimit = LONG(1) << 22;
  POINT a = ToDevice(s, l, t), c = ToDevice(s, r, b);
  auto in = [&](LONG v) { return int(std::clamp(v, -kLimit, kLimit)); };
  // Sorting after mapping makes the result independent of corner order: mapped corners (30,80) and
  // (10,20) give x 10, y 20, width 20, height 60. Clamping comes before the subtraction below, so
  // a width is at most 2^23 and cannot overflow int.
  int x0 = in(std::min(a.x, c.x)), x1 = in(std::max(a.x, c.x));
  int y0 = in(std::min(a.y, c.y)), y1 = in(std::max(a.y, c.y));
  return {x0, y0, x1 - x0, y1 - y0};
}

// Sets the selected pen on Cairo; false for the null pen.
bool ApplyPen(DC* dc, cairo_t* cr, double* offset) {
  Pen* p = dc->st.pen;
  // *offset is left unwritten on this path, so callers may use it only after a true result.
  if (!p || p->Null()) return false;
  // A cosmetic pen is one device pixel wide under any mapping. Other widths are mapped, rounded to
  // whole pixels and kept at 1 or more, so 2.4 becomes 2 and 0.3 becomes 1. With the offset below,
  // a width of 3 at pixel 10 is centred on 10.5 and covers 9 to 12; a width of 2 is centred on 10
  // and covers 9 to 11.
  double w = p->cosmetic ? 1.0 : std::max(1.0, std::round(DeviceLengthX(dc->st, p->width)));
  cairo_set_line_width(cr, w);
  // An odd width centred on a pixel's middle covers whole pixels.
  *offset = std::fmod(w, 2.0) == 1.0 ? 0.5 : 0.0;
  if (p->cosmetic) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // Lengths alternate between drawn and skipped pixels, so each array needs an even count, and
    // the count passed to cairo_set_dash must match its array. A solid pen matches no case below
    // and sets no dash.
    static const double dash[] = {18, 6}, dot[] = {3, 3}, dashdot[] = {9, 6, 3, 6}, dashdotdot[] = {9, 3, 3, 3, 3, 3};
    switch (p->style & PS_STYLE_MASK) {
      case PS_DASH: cairo_set_dash(cr, dash, 2, 0); break;
      case PS_DOT: cairo_set_dash(cr, dot, 2, 0); break;
      case PS_DASHDOT: cairo_set_dash(cr, dashdot, 4, 0); break;
      case PS_DASHDOTDOT: cairo_set_dash(cr, dashdotdot, 6, 0); break;
    }
  } else {
    // The round cap and round join styles have the value 0 in GDI, so a style that names neither
    // falls through to the round defaults.
    switch (p->style & PS_ENDCAP_MASK) {
      case PS_ENDCAP_SQUARE: cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE); break;
      case PS_ENDCAP_FLAT: cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT); break;
      default: cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND); break;
    }
    switch (p->style & PS_JOIN_MASK) {
      case PS_JOIN_MITER: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER); break;
      case PS_JOIN_BEVEL: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
      default: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
    }
  }
  SetSourceColour(cr, p->colour);
  return true;
}

// A monochrome pattern paints clear bits in the text colour and set bits
// in the background colour.
COLORREF BrushColourAt(const DC* dc, const Brush* b, int x, int y) {
  // Solid brushes answer the same colour for any pixel, which lets PatBlt use this function for
  // both kinds of brush.
  if (b->style != BS_PATTERN) return b->colour;
  // The pattern repeats every 8 pixels in both directions, and the highest bit of a row is its
  // leftmost pixel. Pixel (10,9) reads row 1 and shifts by 7 - 2 = 5. Masking with 7 also wraps
  // negative coordinates correctly: -1 becomes 7.
  bool set = (b->bits[y & 7] >> (7 - (x & 7))) & 1;
  return set ? dc->st.bkColor : dc->st.textColor;
}

// Sets a brush as Cairo's source; false for the null brush. Patterns are
// aligned to the device origin.
bool ApplyBrush(DC* dc, cairo_t* cr, const Brush* b) {
  // Cairo's source stays as it was when this returns false, so the caller must not fill.
  if (!b || b->Null()) return false;
  if (b->style != BS_PATTERN) {
    SetSourceColour(cr, b->colour);
    return true;
  }
  // The tile is built anew for each use because its two colours come from the DC's current text
  // and background colours, which can change between fills.
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
  cairo_surface_flush(tile);
  unsigned char* data = cairo_image_surface_get_data(tile);
  int stride = cairo_image_surface_get_stride(tile);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      COLORREF c = BrushColourAt(dc, b, x, y);
      // The stride counts bytes, so the row address is computed before the cast to 32-bit pixels.
      // An RGB24 pixel holds red in bits 16 to 23, whereas a COLORREF holds red in its lowest
      // byte.
      reinterpret_cast<uint32_t*>(data + y * stride)[x] =
          (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
  cairo_surface_mark_dirty(tile);
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(tile);
  // Repeating the tile from the origin gives device pixel (x,y) the tile's pixel (x & 7, y & 7),
  // the same one BrushColourAt picks for PATINVERT. Nearest filtering keeps Cairo from blending
  // neighbouring pattern pixels.
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
  cairo_set_source(cr, pat);
  // The context keeps its own reference to the pattern, and the pattern keeps one to the tile, so
  // both local references can go now.
  cairo_pattern_destroy(pat);
  cairo_surface_destroy(tile);
  return true;
}

// With preserve set, the path survives the fill so that the caller can stroke the same outline.
// Any polygon fill mode other than WINDING is treated as even-odd, which leaves the middle of a
// five-pointed star unfilled.
void FillPath(DC* dc, cairo_t* cr, const Brush* b, bool preserve) {
  if (!ApplyBrush(dc, cr, b)) return;
  cairo_set_fill_rule(cr, dc->st.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  preserve ? cairo_fill_preserve(cr) : cairo_fill(cr);
}

// Guards direct pixel access: Cairo hands out a data pointer for image surfaces only, so callers
// of ForEachPixel and GetPixel's own read depend on this check.
bool IsImage(const DC* dc) {
  return dc->surface && cairo_surface_get_type(dc->surface) == CAIRO_SURFACE_TYPE_IMAGE;
}

// Applies f(pixel, x, y) to every visible pixel of a device rectangle of an
// image surface; pixels are 0x00RRGGBB.
template <class F>
void ForEachPixel(DC* dc, cairo_rectangle_int_t area, F f) {
  // The region returned here is this function's to modify and destroy. Its rectangles never
  // overlap, so f sees each pixel exactly once; an exclusive-or applied twice would cancel itself.
  cairo_region_t* visible = VisibleRegion(dc);
  cairo_region_intersect_rectangle(visible, &area);
  // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards, or
  // pending drawing and cached copies could disagree with the memory.
  cairo_surface_flush(dc->surface);
  unsigned char* data = cairo_image_surface_get_data(dc->surface);
  int stride = cairo_image_surface_get_stride(dc->surface);
  int n = cairo_region_num_rectangles(visible);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(visible, i, &r);
    for (int y = r.y; y < r.y + r.height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
      for (int x = r.x; x < r.x + r.width; ++x) f(row[x], x, y);
    }
  }
  cairo_surface_mark_dirty(dc->surface);
  cairo_region_destroy(visible);
}

// Swaps the byte order of a COLORREF into the surface's: RGB(255,128,0), stored as 0x0080FF,
// becomes 0xFF8000. GetPixel does the reverse.
uint32_t Pixel(COLORREF c) {
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

void FillDeviceRect(DC* dc, cairo_rectangle_int_t r, const Brush* b) {
  if (r.width <= 0 || r.height <= 0) return;
  // Each BeginDraw that returns a context must be matched by EndDraw, as here even when the brush
  // turns out to be null; when it returns null there is nothing to end.
  cairo_t* cr = BeginDraw(dc);
  if (!cr) return;
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  FillPath(dc, cr, b, false);
  EndDraw(dc);
}

}  // namespace

// Regions.

HRGN CreateRectRgn(int l, int t, int r, int b) {
  auto* rgn = new Region;
  // The handle is the address of the Object base, so both casts go through Object* first. Casting
  // the Region pointer straight to a handle would lose that adjustment if the base were at a
  // different address.
  SetRectRgn(reinterpret_cast<HRGN>(static_cast<Object*>(rgn)), l, t, r, b);
  return reinterpret_cast<HRGN>(static_cast<Object*>(rgn));
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
  return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
  Region* rgn = R(h);
  if (!rgn) return FALSE;
  // Reversed corners are put in order: l = 10 and r = 2 give x 2, width 8. Equal edges give an
  // empty region.
  cairo_rectangle_int_t rect{std::min(l, r), std::min(t, b), std::abs(r - l), std::abs(b - t)};
  cairo_region_destroy(rgn->rgn);
  rgn->rgn = cairo_region_create_rectangle(&rect);
  return TRUE;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  Region *d = R(dest), *ra = R(a), *rb = R(b);
  // RGN_COPY never reads b, so only that mode accepts a null or unknown second source.
  if (!d || !ra || (mode != RGN_COPY && !rb)) return ERROR;
  // The work happens on a copy, so dest may be the same region as a or b. The old contents of dest
  // are released only once the result is complete, and an unknown mode leaves dest unchanged.
  cairo_region_t* out = cairo_region_copy(ra->rgn);
  switch (mode) {
    case RGN_AND: cairo_region_intersect(out, rb->rgn); break;
    case RGN_OR: cairo_region_union(out, rb->rgn); break;
    case RGN_XOR: cairo_region_xor(out, rb->rgn); break;
    case RGN_DIFF: cairo_region_subtract(out, rb->rgn); break;
    case RGN_COPY: break;
    default: cairo_region_destroy(out); return ERROR;
  }
  cairo_region_destroy(d->rgn);
  d->rgn = out;
  return RegionType(out);
}

int OffsetRgn(HRGN h, int dx, int dy) {
  Region* rgn = R(h);
  if (!rgn) return ERROR;
  cairo_region_translate(rgn->rgn, dx, dy);
  return RegionType(rgn->rgn);
}

int GetRgnBox(HRGN h, RECT* box) {
  Region* rgn = R(h);
  if (!rgn || !box) return ERROR;
  cairo_rectangle_int_t e;
  // Cairo reports a corner and a size; adding them gives the exclusive right and bottom edges a
  // RECT holds.
  cairo_region_get_extents(rgn->rgn, &e);
  *box = {e.x, e.y, e.x + e.width, e.y + e.height};
  return RegionType(rgn->rgn);
}

BOOL PtInRegion(HRGN h, int x, int y) {
  Region* rgn = R(h);
  return rgn && cairo_region_contains_point(rgn->rgn, x, y);
}

BOOL RectInRegion(HRGN h, const RECT* rc) {
  Region* rgn = R(h);
  if (!rgn || !rc) return FALSE;
  cairo_rectangle_int_t r{std::min(rc->left, rc->right), std::min(rc->top, rc->bottom),
                          std::abs(rc->right - rc->left), std::abs(rc->bottom - rc->top)};
  // Partial overlap counts as inside. Merely touching does not: a rectangle ending at x = 10
  // misses a region that starts there.
  return cairo_region_contains_rectangle(rgn->rgn, &r) != CAIRO_REGION_OVERLAP_OUT;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  Region *ra = R(a), *rb = R(b);
  return ra && rb && cairo_region_equal(ra->rgn, rb->rgn);
}

// Clipping.

int SelectClipRgn(HDC h, HRGN hr) {
  DC* dc = LookupDC(h);
  if (!dc) return ERROR;
  Region* rgn = hr ? R(hr) : nullptr;
  // A null handle means removing the clip, but a handle that is not a region is an error and
  // leaves the current clip in place.
  if (hr && !rgn) return ERROR;
  Record(dc, "SelectClipRgn", "%s", rgn ? "region" : "none");
  if (dc->st.clip) cairo_region_destroy(dc->st.clip);
  // The DC owns a copy, so later changes to the caller's region do not move the clip. The region's
  // coordinates are taken as device pixels without mapping, unlike those of IntersectClipRect.
  dc->st.clip = rgn ? cairo_region_copy(rgn->rgn) : nullptr;
  return dc->st.clip ? RegionType(dc->st.clip) : SIMPLEREGION;
}

int IntersectClipRect(HDC h, int l, int t, int r, int b) {
  DC* dc = LookupDC(h);
  if (!dc) return ERROR;
  Record(dc, "IntersectClipRect", "%d,%d,%d,%d", l, t, r, b);
  cairo_rectangle_int_t rect = DeviceRect(dc->st, l, t, r, b);
  // No clip region means the whole surface, so that rectangle has to exist before it can be cut.
  // On a surface 100 wide, a mapped range of 50 to 200 leaves 50 to 100.
  if (!dc->st.clip) {
    cairo_rectangle_int_t all{0, 0, dc->width, dc->height};
    dc->st.clip = cairo_region_create_rectangle(&all);
  }
  cairo_region_intersect_rectangle(dc->st.clip, &rect);
  return RegionType(dc->st.clip);
}

// The box is the device bounds mapped back corner by corner, so under a
// y-up mapping its top is above (numerically greater than) its bottom.
int GetClipBox(HDC h, RECT* out) {
  DC* dc = LookupDC(h);
  if (!dc || !out) return ERROR;
  // Asked before each item is drawn. Without a clip region, or with one of
  // a single rectangle, the visible part is one rectangle (or none), found
  // without making a region.
  if (!dc->st.clip || cairo_region_num_rectangles(dc->st.clip) == 1) {
    cairo_rectangle_int_t e{0, 0, dc->width, dc->height};
    if (dc->st.clip) {
      cairo_rectangle_int_t c;
      cairo_region_get_extents(dc->st.clip, &c);
      // With a surface 100 wide and a clip from 60 to 150, left is 60, right is 100 and the width
      // 40. Where the two do not meet, the width or height comes out zero or negative, which the
      // test below reports as NULLREGION.
      const int left = std::max(e.x, c.x), top = std::max(e.y, c.y);
      const int right = std::min(e.x + e.width, c.x + c.width), bottom = std::min(e.y + e.height, c.y + c.height);
      e = {left, top, right - left, bottom - top};
    }
    if (e.width <= 0 || e.height <= 0) {
      *out = {0, 0, 0, 0};
      return NULLREGION;
    }
    POINT a = ToLogical(dc->st, e.x, e.y), b = ToLogical(dc->st, e.x + e.width, e.y + e.height);
    *out = {a.x, a.y, b.x, b.y};
    return SIMPLEREGION;
  }
  // Reached with a clip of several rectangles or of none. The type is taken from the visible
  // region rather than from the clip, as fewer rectangles may remain visible.
  cairo_region_t* visible = VisibleRegion(dc);
  int type = RegionType(visible);
  if (type == NULLREGION) {
    *out = {0, 0, 0, 0};
  } else {
    cairo_rectangle_int_t e;
    cairo_region_get_extents(visible, &e);
    POINT a = ToLogical(dc->st, e.x, e.y), b = ToLogical(dc->st, e.x + e.width, e.y + e.height);
    *out = {a.x, a.y, b.x, b.y};
  }
  cairo_region_destroy(visible);
  return type;
}

BOOL PtVisible(HDC h, int x, int y) {
  DC* dc = LookupDC(h);
  if (!dc) return FALSE;
  POINT p = ToDevice(dc->st, x, y);
  cairo_region_t* visible = VisibleRegion(dc);
  BOOL in = cairo_region_contains_point(visible, p.x, p.y);
  cairo_region_destroy(visible);
  return in;
}

BOOL RectVisible(HDC h, const RECT* rc) {
  DC* dc = LookupDC(h);
  if (!dc || !rc) return FALSE;
  cairo_rectangle_int_t r = DeviceRect(dc->st, rc->left, rc->top, rc->right, rc->bottom);
  // A rectangle that maps to no whole pixel in either direction is never visible.
  if (r.width <= 0 || r.height <= 0) return FALSE;
  cairo_region_t* visible = VisibleRegion(dc);
  BOOL in = cairo_region_contains_rectangle(visible, &r) != CAIRO_REGION_OVERLAP_OUT;
  cairo_region_destroy(visible);
  return in;
}

// Lines and shapes.

BOOL MoveToEx(HDC h, int x, int y, POINT* old) {
  DC* dc = LookupDC(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.position;
  // The position is kept in logical units and mapped only when a line is drawn, so a mapping
  // change in between moves the line's start on the device.
  dc->st.position = {x, y};
  Record(dc, "MoveTo", "%d,%d", x, y);
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, POINT* pos) {
  DC* dc = LookupDC(h);
  if (!dc || !pos) return FALSE;
  *pos = dc->st.position;
  return TRUE;
}

// GDI draws a line up to, not including, its last pixel.
BOOL LineTo(HDC h, int x, int y) {
  DC* dc = LookupDC(h);
  if (!dc) return FALSE;
  Record(dc, "LineTo", "%d,%d", x, y);
  POINT a = ToDevice(dc->st, dc->st.position.x, dc->st.position.y), b = ToDevice(dc->st, x, y);
  // The old position has been mapped above, so it can be replaced now. Doing this before BeginDraw
  // moves the position even when there is no context or the pen is null.
  dc->st.position = {x, y};
  cairo_t* cr = BeginDraw(dc);
  if (!cr) return TRUE;
  double o;
  if (ApplyPen(dc, cr, &o)) {
    cairo_move_to(cr, a.x + o, a.y + o);
    cairo_line_to(cr, b.x + o, b.y + o);
    cairo_stroke(cr);
  }
  EndDraw(dc);
  return TRUE;
}

namespace {

// The ellipse inscribed in a device rectangle that excludes its right and
// bottom edges, as a path.
void EllipsePath(cairo_t* cr, cairo_rectangle_int_t r) {
  // The path runs through the centres of the outermost pixels. A box 11 wide gives rx = 5 and
  // spans x + 0.5 to x + 10.5, so a one-pixel pen stays within the box.
  double rx = (r.width - 1) / 2.0, ry = (r.height - 1) / 2.0;
  // A box one pixel wide or high has a zero radius, and scaling by zero would put the Cairo
  // context into an error state.
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, r.x + 0.5 + rx, r.y + 0.5 + ry);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // Path points are already transformed when added, so restoring the matrix keeps the ellipse but
  // stops a later stroke from having its pen stretched by rx and ry.
  cairo_restore(cr);
}

}  // namespace

// The arc runs from where the ray from the centre to the start point meets
// the ellipse to where the ray to the end point meets it, in the arc
// direction as seen on the device (y down): counter-clockwise by default.
BOOL Arc(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  DC* dc = LookupDC(h);
  if (!dc) return FALSE;
  Record(dc, "Arc", "%d,%d,%d,%d,%d,%d,%d,%d", l, t, r, b, xs, ys, xe, ye);
  cairo_rectangle_int_t box = DeviceRect(dc->st, l, t, r, b);
  double rx = (box.width - 1) / 2.0, ry = (box.height - 1) / 2.0;
  if (rx <= 0 || ry <= 0) return TRUE;
  double cx = box.x + 0.5 + rx, cy = box.y + 0.5 + ry;
  POINT s = ToDevice(dc->st, xs, ys), e = ToDevice(dc->st, xe, ye);
  // Dividing by the radii turns the ellipse into the unit circle that cairo_arc draws under the
  // scale below. For rx 20, ry 10 and an offset of (20,10) this gives 45 degrees, whose ellipse
  // point (14.1,7.1) lies on the ray; the plain angle would miss it.
  double a1 = std::atan2((s.y + 0.5 - cy) / ry, (s.x + 0.5 - cx) / rx);
  double a2 = std::atan2((e.y + 0.5 - cy) / ry, (e.x + 0.5 - cx) / rx);
  cairo_t* cr = BeginDraw(dc);
  if (!cr) return TRUE;
  double o;
  if (ApplyPen(dc, cr, &o)) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Cairo's angles grow clockwise on a y-down device.
    if (dc->st.arcDirection == AD_CLOCKWISE) {
      // Pushes the end past the start, so 90 to 0 degrees becomes 90 to 360. Equal angles gain a
      // full turn and draw the whole ellipse, as they do in the other direction.
      if (a2 <= a1) a2 += 2 * M_PI;
      cairo_arc(cr, 0, 0, 1, a1, a2);
    } else {
      if (a2 >= a1) a2 -= 2 * M_PI;
      cairo_arc_negative(cr, 0, 0, 1, a1, a2);
    }
    // The matrix must be restored before the stroke, or the pen width would be scaled with the
    // ellipse.
    cairo_restore(cr);
    cairo_stroke(cr);
  }
  EndDraw(dc);
  return TRUE;
}

BOOL Ellipse(HDC h, int l, int t, int r, int b) {
  DC* dc = LookupDC(h);
  if (!dc) return FALSE;
  Record(dc, "Ellipse", "%d,%d,%d,%d", l, t, r, b);
  cairo_rectangle_int_t box = DeviceRect(dc->st, l, t, r, b);
  cairo_t* cr = BeginDraw(dc);
  if (!cr) return TRUE;
  EllipsePath(cr, box);
  // The path is kept for the pen, which goes on after the fill so that the outline lies on top.
  FillPath(dc, cr, dc->st.brush, true);
  double o;
  if (ApplyPen(dc, cr, &o)) cairo_stroke(cr);
  // A null pen strokes nothing and leaves the path on the context, so it is cleared explicitly.
  cairo_new_path(cr);
  EndDraw(dc);
  return TRUE;
}

namespace {

void RecordPoints(DC* dc, const char* call, const POINT* pts, int count) {
  // The string is built only when a recorder is attached. Points are joined as x,y pairs with
  // semicolons, such as 0,0;10,5.
  if (!dc->recorder) return;
  std::string args;
  for (int i = 0; i < count; ++i) args += (i ? ";" : "") + std::to_string(pts[i].x) + "," + std::to_string(pts[i].y);
  dc->recorder->Record(call, args.c_str());
}

BOOL PolyPath(HDC h, const char* call, const POINT* pts, int count, bool closed) {
  DC* dc = LookupDC(h);
  // Fewer than two points fail before anything is recorded or drawn. The DC's current position is
  // neither used nor moved.
  if (!dc || !pts || count < 2) return FALSE;
  RecordPoints(dc, call, pts, count);
  cairo_t* cr = BeginDraw(dc);
  if (!cr) return TRUE;
  double o = 0.5;
  for (int i = 0; i < count; ++i) {
    POINT p = ToDevice(dc->st, pts[i].x, pts[i].y);
    (i ? cairo_line_to : cairo_move_to)(cr, p.x + o, p.y + o);
  }
  // Only closed figures are filled; a polyline goes straight to the pen.
  if (closed) {
    cairo_close_path(cr);
    FillPath(dc, cr, dc->st.brush, true);
  }
  if (ApplyPen(dc, cr, &o)) cairo_stroke(cr);
  cairo_new_path(cr);
  EndDraw(dc);
  return TRUE;
}

}  // namespace

BOOL Polygon(HDC h, const POINT* pts, int count) { return PolyPath(h, "Polygon", pts, count, true); }
BOOL Polyline(HDC h, const POINT* pts, int count) { return PolyPath(h, "Polyline", pts, count, false); }

BOOL PolyBezier(HDC h, const POINT* pts, DWORD count) {
  DC* dc = LookupDC(h);
  // A start point plus three points per curve gives 4, 7, 10 and so on. Testing for fewer than 4
  // first keeps the unsigned count - 1 from wrapping at zero.
  if (!dc || !pts || count < 4 || (count - 1) % 3 != 0) return FALSE;
  RecordPoints(dc, "PolyBezier", pts, int(count));
  cairo_t* cr = BeginDraw(dc);
  if (!cr) return TRUE;
  double o;
  if (ApplyPen(dc, cr, &o)) {
    POINT p = ToDevice(dc->st, pts[0].x, pts[0].y);
    cairo_move_to(cr, p.x + o, p.y + o);
    // Each step takes two control points and an end point, and the next curve starts from that
    // end. Seven points give steps at i = 1 and i = 4.
    for (DWORD i = 1; i + 2 < count; i += 3) {
      POINT c1 = ToDevice(dc->st, pts[i].x, pts[i].y), c2 = ToDevice(dc->st, pts[i + 1].x, pts[i + 1].y),
            e = ToDevice(dc->st, pts[i + 2].x, pts[i + 2].y);
      cairo_curve_to(cr, c1.x + o, c1.y + o, c2.x + o, c2.y + o, e.x + o, e.y + o);
    }
    cairo_stroke(cr);
  }
  EndDraw(dc);
  return TRUE;
}

// The rectangle covers device pixels from its left-top corner up to, not
// including, its right and bottom edges; the pen draws the outermost ring.
BOOL Rectangle(HDC h, int l, int t, int r, int b) {
  DC* dc = LookupDC(h);
  if (!dc) return FALSE;
  Record(dc, "Rectangle", "%d,%d,%d,%d", l, t, r, b);
  cairo_rectangle_int_t box = DeviceRect(dc->st, l, t, r, b);
  if (box.width <= 0 || box.height <= 0) return TRUE;
  cairo_t* cr = BeginDraw(dc);
  if (!cr) return TRUE;
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  FillPath(dc, cr, dc->st.brush, false);
  double o;
  if (ApplyPen(dc, cr, &o)) {
    // Inset by half a pixel on each side: a box from 0 to 10 is stroked from 0.5 to 9.5, so a
    // one-pixel pen covers exactly its outer pixels.
    cairo_rectangle(cr, box.x + 0.5, box.y + 0.5, box.width - 1, box.height - 1);
    cairo_stroke(cr);
  }
  EndDraw(dc);
  return TRUE;
}

int FillRect(HDC h, const RECT* rc, HBRUSH hb) {
  DC* dc = LookupDC(h);
  if (!dc || !rc) return 0;
  Record(dc, "FillRect", "%d,%d,%d,%d,%s", int(rc->left), int(rc->top), int(rc->right), int(rc->bottom),
         hb ? "brush" : "null");
  Brush* b = LookupAs<Brush>(hb, Kind::Brush);
  // The call has already been recorded, so a failed fill still appears in the record. An empty
  // rectangle or a null brush object paints nothing but still returns 1.
  if (!b) return 0;
  FillDeviceRect(dc, DeviceRect(dc->st, rc->left, rc->top, rc->right, rc->bottom), b);
  return 1;
}

// PATINVERT exclusive-ors the brush into the pixels, so doing it twice
// restores them exactly. Printers have no pixels to invert: it is skipped.
BOOL PatBlt(HDC h, int x, int y, int w, int hgt, DWORD rop) {
  DC* dc = LookupDC(h);
  if (!dc) return FALSE;
  Record(dc, "PatBlt", "%d,%d,%d,%d,%#x", x, y, w, hgt, unsigned(rop));
  // A negative width or height works because DeviceRect sorts the corners: x = 20 with w = -5
  // covers 15 to 20 before mapping.
  cairo_rectangle_int_t r = DeviceRect(dc->st, x, y, x + w, y + hgt);
  Brush* b = dc->st.brush;
  switch (rop) {
    case PATCOPY:
      FillDeviceRect(dc, r, b);
      return TRUE;
    case BLACKNESS:
    case WHITENESS: {
      // This brush replaces the selected one for these two operations and need only live until the
      // fill returns.
      Brush solid;
      solid.colour = rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255);
      FillDeviceRect(dc, r, &solid);
      return TRUE;
    }
    case PATINVERT:
      if (!IsImage(dc) || !b || b->Null()) return TRUE;
      ForEachPixel(dc, r, [&](uint32_t& px, int px_x, int px_y) { px ^= Pixel(BrushColourAt(dc, b, px_x, px_y)); });
      return TRUE;
    case DSTINVERT:
      if (!IsImage(dc)) return TRUE;
      // Flips the 24 colour bits and leaves the unused top byte alone, so a second call restores
      // the pixel.
      ForEachPixel(dc, r, [](uint32_t& px, int, int) { px ^= 0xFFFFFFu; });
      return TRUE;
  }
  // Any other raster operation is recorded but refused.
  return FALSE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF c) {
  DC* dc = LookupDC(h);
  if (!dc || !IsImage(dc)) return CLR_INVALID;
  POINT p = ToDevice(dc->st, x, y);
  bool done = false;
  // The callback runs only if the pixel is visible, so a clipped or outside pixel leaves done
  // false and the call returns CLR_INVALID.
  ForEachPixel(dc, {p.x, p.y, 1, 1}, [&](uint32_t& px, int, int) { px = Pixel(c), done = true; });
  return done ? c : CLR_INVALID;
}

COLORREF GetPixel(HDC h, int x, int y) {
  DC* dc = LookupDC(h);
  if (!dc || !IsImage(dc)) return CLR_INVALID;
  POINT p = ToDevice(dc->st, x, y);
  // Checked before the address is formed, since the read below has no other bound. Only the
  // surface's size matters here, so a pixel hidden by the clip can still be read.
  if (p.x < 0 || p.y < 0 || p.x >= dc->width || p.y >= dc->height) return CLR_INVALID;
  cairo_surface_flush(dc->surface);
  const unsigned char* data = cairo_image_surface_get_data(dc->surface);
  uint32_t px = reinterpret_cast<const uint32_t*>(data + p.y * cairo_image_surface_get_stride(dc->surface))[p.x];
  return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

// Rectangle helpers.

BOOL SetRect(RECT* rc, int l, int t, int r, int b) {
  if (!rc) return FALSE;
  *rc = {l, t, r, b};
  return TRUE;
}
BOOL SetRectEmpty(RECT* rc) { return SetRect(rc, 0, 0, 0, 0); }
// A null pointer and reversed edges both count as empty.
BOOL IsRectEmpty(const RECT* rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }
BOOL InflateRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  // Negative amounts shrink the rectangle and may cross its edges: 0 to 10 with dx = -6 becomes 6
  // to 4, which IsRectEmpty treats as empty.
  rc->left -= dx, rc->right += dx, rc->top -= dy, rc->bottom += dy;
  return TRUE;
}
BOOL OffsetRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left += dx, rc->right += dx, rc->top += dy, rc->bottom += dy;
  return TRUE;
}
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // Built in a local, so out may be the same rectangle as a or b. Ranges that only touch, such as
  // 0 to 10 and 10 to 20, give left = right and count as no intersection.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *out = {0, 0, 0, 0};
    return FALSE;
  }
  *out = r;
  return TRUE;
}
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // An empty rectangle is ignored, so its coordinates cannot stretch the union. If both are empty,
  // out receives b and the result is FALSE.
  if (IsRectEmpty(a)) return *out = *b, !IsRectEmpty(b);
  if (IsRectEmpty(b)) return *out = *a, TRUE;
  *out = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
          std::max(a->bottom, b->bottom)};
  return TRUE;
}
BOOL PtInRect(const RECT* rc, POINT p) {
  // The right and bottom edges are excluded, so a point on the border of two adjoining rectangles
  // belongs to just one.
  return rc && p.x >= rc->left && p.x < rc->right && p.y >= rc->top && p.y < rc->bottom;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
  // Edges are compared exactly, so two empty rectangles with different coordinates are not equal.
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
