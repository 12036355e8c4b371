/*
 * Forwards drawing, text, clipping and coordinate calls to the CDC held in m_dc, which the context
 * uses but does not delete. Without a device context the drawing calls do nothing or answer FALSE,
 * zero, null or an empty size, so callers need no check of their own. Filled rectangles and the
 * selection frame share the growth done by Grown, so a frame lies just outside the fill of the
 * same rectangle. Page colour and print margins also go on to the document, and a free function at
 * the end appends an RGB image to a string as PostScript.
 */
#include <algorithm>
#include <charconv>
#include <climits>
#include <string>

#include "core/IFmtDocument.h"
#include "format/TFmtContext.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "platform/winuser.h"

IMPLEMENT_DYNCREATE(TFmtContext_Win, CObject)

// The view is set by the host that owns the context; the platform keeps no
// main window per thread to take it from.
TFmtContext_Win::TFmtContext_Win() = default;

TFmtContext_Win::TFmtContext_Win(CDC* dc) { m_dc = dc; }

TFmtContext_Win::~TFmtContext_Win() {
  // The pointers are dropped, not deleted: the device context and the view belong to others.
  m_dc = nullptr;
  m_view = nullptr;
}

namespace {

// The growth of filled rectangles: one unit right and one unit down (y
// grows upward), so a box's right and bottom edges are covered.
// At the ends of the coordinate range an edge stays where it is.
RECT Grown(const RECT& r) {
  // The rectangle {10, 50, 20, 40} becomes {10, 50, 21, 39}. The tests against INT_MAX and INT_MIN
  // keep the step from overflowing.
  return RECT{r.left, r.top, r.right < INT_MAX ? r.right + 1 : r.right, r.bottom > INT_MIN ? r.bottom - 1 : r.bottom};
}

// Orders the edges so that left <= right and top <= bottom: a box with top 50 and bottom 40 comes
// back as 40 and 50. The outward steps and comparisons of the callers rely on this order.
void Normalise(RECT* r) {
  if (r->left > r->right) std::swap(r->left, r->right);
  if (r->top > r->bottom) std::swap(r->top, r->bottom);
}

}  // namespace

BOOL TFmtContext_Win::Arc(const RECT& r, int x3, int y3, int x4, int y4) {
  return m_dc ? m_dc->Arc(r.left, r.top, r.right, r.bottom, x3, y3, x4, y4) : FALSE;
}

void TFmtContext_Win::DrawCharacter(int code, int x, int y, TSizedFont* font) {
  TFontSelection selection(this, font);
  // Keeps the low eight bits of the code; a code above 127 may turn negative as a char, but the
  // byte sent to the device is the same.
  char c = char(code);
  if (m_dc) m_dc->TextOut(x, y, &c, 1);
}

void TFmtContext_Win::DPtoLPSize(SIZE* size) {
  if (m_dc && size) m_dc->DPtoLP(size);
}

void TFmtContext_Win::DPtoLPRect(RECT* rect) {
  if (m_dc && rect) m_dc->DPtoLP(rect);
}

void TFmtContext_Win::DPtoLP(POINT* points, int count) {
  if (m_dc && points && count > 0) m_dc->DPtoLP(points, count);
}

// A ring one device pixel wide just outside the grown rectangle, inverted
// through the halftone brush: inverting twice gives the picture back.
void TFmtContext_Win::DrawSelectionFrame(const RECT& rect) {
  if (!m_dc) return;
  RECT outer = Grown(rect);
  RECT inner = outer;
  // Both copies go to device units before one of them is widened, so the ring stays one pixel wide
  // at any zoom. Clip regions are in device units too.
  m_dc->LPtoDP(&outer);
  m_dc->LPtoDP(&inner);
  Normalise(&outer);
  Normalise(&inner);
  outer.left -= 1, outer.top -= 1, outer.right += 1, outer.bottom += 1;
  CRgn a, b, frame;
  a.CreateRectRgnIndirect(&outer);
  b.CreateRectRgnIndirect(&inner);
  frame.CreateRectRgn(0, 0, 0, 0);
  // The inner box lies wholly within the outer, so XOR leaves the ring alone: inner 10 to 20 and
  // outer 9 to 21 keep pixel columns 9 and 20.
  frame.CombineRgn(&a, &b, RGN_XOR);
  m_dc->SelectClipRgn(&frame);
  RECT box;
  // GetClipBox answers in logical units, which PatBlt takes, so the ring's box needs no conversion
  // back.
  m_dc->GetClipBox(&box);
  // One logical unit outwards on every side, whichever way y runs.
  box.left -= 1, box.right += 1;
  if (box.top >= box.bottom)
    box.top += 1, box.bottom -= 1;
  else
    box.top -= 1, box.bottom += 1;
  CBrush* previous = m_dc->SelectObject(CDC::GetHalftoneBrush());
  // The height is negative when y grows upward, and PatBlt takes signed extents. The block covers
  // the whole box; the clip region confines the inversion to the ring.
  m_dc->PatBlt(box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
  m_dc->SelectObject(previous);
  // Left selected, the ring would clip everything drawn later. Null removes the clip region.
  m_dc->SelectClipRgn(nullptr);
}

BOOL TFmtContext_Win::Ellipse(int left, int top, int right, int bottom) {
  return m_dc ? m_dc->Ellipse(left, top, right, bottom) : FALSE;
}

void TFmtContext_Win::FillRect(const RECT& rect, CBrush* brush) {
  if (!m_dc) return;
  RECT r = Grown(rect);
  m_dc->FillRect(&r, brush);
}

void TFmtContext_Win::FillSolidRect(const RECT& rect, COLORREF colour) {
  if (!m_dc) return;
  RECT r = Grown(rect);
  m_dc->FillSolidRect(&r, colour);
}

COLORREF TFmtContext_Win::GetTextColor() { return m_dc ? m_dc->GetTextColor() : 0; }

SIZE TFmtContext_Win::GetTextExtent(const char* text, int length) {
  if (!m_dc || !text || length <= 0) return SIZE{0, 0};
  return m_dc->GetTextExtent(text, length);
}

// Sorts the edges of the caller's rectangle in place once the clip box is known not to be empty.
// The comparisons are strict: rectangles that merely touch along an edge do not intersect, nor
// does one without width or height.
BOOL TFmtContext_Win::IntersectsClipBox(RECT* rect) {
  if (!m_dc || !rect) return FALSE;
  RECT clip;
  int kind = m_dc->GetClipBox(&clip);
  if (kind == ERROR || kind == NULLREGION) return FALSE;
  Normalise(rect);
  Normalise(&clip);
  return std::max(rect->left, clip.left) < std::min(rect->right, clip.right) &&
         std::max(rect->top, clip.top) < std::min(rect->bottom, clip.bottom);
}

BOOL TFmtContext_Win::IsPrinting() { return m_dc && m_dc->IsPrinting(); }

void TFmtContext_Win::LPtoDPSize(SIZE* size) {
  if (m_dc && size) m_dc->LPtoDP(size);
}

void TFmtContext_Win::LPtoDPRect(RECT* rect) {
  if (m_dc && rect) m_dc->LPtoDP(rect);
}

void TFmtContext_Win::LPtoDP(POINT* points, int count) {
  if (m_dc && points && count > 0) m_dc->LPtoDP(points, count);
}

BOOL TFmtContext_Win::LineTo(int x, int y) { return m_dc ? m_dc->LineTo(x, y) : FALSE; }

POINT TFmtContext_Win::MoveTo(int x, int y) { return m_dc ? m_dc->MoveTo(x, y) : POINT{0, 0}; }

BOOL TFmtContext_Win::Polygon(const POINT* points, int count) {
  return m_dc && points && count > 0 ? m_dc->Polygon(points, count) : FALSE;
}

BOOL TFmtContext_Win::PtVisible(int x, int y) { return m_dc ? m_dc->PtVisible(x, y) : FALSE; }

BOOL TFmtContext_Win::PtVisibleAt(POINT point) { return PtVisible(point.x, point.y); }

BOOL TFmtContext_Win::RectVisible(const RECT& rect) { return m_dc ? m_dc->RectVisible(&rect) : FALSE; }

BOOL TFmtContext_Win::Rectangle(int left, int top, int right, int bottom) {
  return m_dc ? m_dc->Rectangle(left, top, right, bottom) : FALSE;
}

BOOL TFmtContext_Win::RectangleRect(const RECT& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }

// Sizes given in screen pixels (images, child windows) keep their size on
// paper: scaled by the ratio of the printer's resolution to the screen's.
void TFmtContext_Win::ScreenToDevice(POINT* point) {
  // IsPrinting is true only with a device context, so m_dc is used below without another test.
  if (!point || !IsPrinting()) return;
  HDC screen = ::GetDC(nullptr);
  int screenX = ::GetDeviceCaps(screen, LOGPIXELSX);
  int screenY = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // MulDiv answers -1 for a zero divisor, which would overwrite the caller's size.
  if (screenX <= 0 || screenY <= 0) return;
  // With 96 dots per inch on screen and 600 on paper, 48 pixels become 48 * 600 / 96 = 300.
  point->x = MulDiv(point->x, m_dc->GetDeviceCaps(LOGPIXELSX), screenX);
  point->y = MulDiv(point->y, m_dc->GetDeviceCaps(LOGPIXELSY), screenY);
}

CPen* TFmtContext_Win::SelectPen(CPen* pen) { return m_dc && pen ? m_dc->SelectObject(pen) : nullptr; }

CFont* TFmtContext_Win::SelectFont(CFont* font) { return m_dc && font ? m_dc->SelectObject(font) : nullptr; }

CBrush* TFmtContext_Win::SelectBrush(CBrush* brush) { return m_dc && brush ? m_dc->SelectObject(brush) : nullptr; }

COLORREF TFmtContext_Win::SetBkColor(COLORREF colour) { return m_dc ? m_dc->SetBkColor(colour) : 0; }

void TFmtContext_Win::SetPageColor(COLORREF colour) {
  if (m_dc) m_dc->SetBkColor(colour);
  if (IFmtDocument* document = GetDocument()) document->SetPageColor(colour);
}

COLORREF TFmtContext_Win::SetTextColor(COLORREF colour) { return m_dc ? m_dc->SetTextColor(colour) : 0; }

BOOL TFmtContext_Win::TextOutString(int x, int y, const CString& text) {
  return m_dc ? m_dc->TextOut(x, y, text) : FALSE;
}

BOOL TFmtContext_Win::TextOut(int x, int y, const char* text, int length) {
  return m_dc && text && length > 0 ? m_dc->TextOut(x, y, text, length) : FALSE;
}

// Device pixels to whole points truncate; points to units multiply by k.
void TFmtContext_Win::ComputePrintMargins() {
  if (!m_dc) return;
  int dpiX = m_dc->GetDeviceCaps(LOGPIXELSX);
  int dpiY = m_dc->GetDeviceCaps(LOGPIXELSY);
  if (dpiX <= 0 || dpiY <= 0) return;
  int k = UnitsPerPoint();
  // At 72 points to the inch, 54 points are three quarters of an inch.
  int margin = 54 * k;
  // 4800 pixels at 600 per inch give 4800 * 72 / 600 = 576 points. Multiplying first keeps the
  // precision that dividing by the resolution first would lose.
  int width = k * (m_dc->GetDeviceCaps(HORZRES) * 72 / dpiX);
  int height = k * (m_dc->GetDeviceCaps(VERTRES) * 72 / dpiY);
  int offsetX = k * (m_dc->GetDeviceCaps(PHYSICALOFFSETX) * 72 / dpiX);
  int offsetY = k * (m_dc->GetDeviceCaps(PHYSICALOFFSETY) * 72 / dpiY);
  // The printable area starts at the physical offset, so that strip already counts towards the
  // margin: an offset of 18 points leaves 36 to add, and one above 54 leaves 0.
  int leftInset = std::max(margin - offsetX, 0);
  int topInset = std::max(margin - offsetY, 0);
  if (IFmtDocument* document = GetDocument())
    document->SetPageSize(width - leftInset - margin, height - topInset - margin);
  SetLeftMargin(leftInset);
  // A position from the left edge, not a distance from the right one. With a width of 576, an
  // inset of 36 and a margin of 54 points it is 522, which leaves the 486 given to the document as
  // page width.
  SetRightMargin(width - margin);
  SetTop(-topInset);
}

namespace {

// printf's %g, without the C library's locale.
std::string FormatG(double value) {
  char buffer[32];
  // Six significant digits take at most 13 characters, as in -1.23457e-308, so the buffer cannot
  // run out and the error code needs no test.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

}  // namespace

void WritePostScriptImage(CString* text, const BYTE* pixels, int pixelCount, int width, int height, int scaleX,
                          int scaleY, int x, int y) {
  // Undoing a zero scale would write "inf", which stops the interpreter
  // and loses the page; an image scaled to nothing draws nothing anyway.
  if (!text || scaleX == 0 || scaleY == 0) return;
  std::string out = "/DeviceRGB setcolorspace\n";
  out += std::to_string(x) + " " + std::to_string(y) + " translate " + std::to_string(scaleX) + " " +
         std::to_string(scaleY) + " scale\n";
  out += "<< /ImageType 1 /Width " + std::to_string(width) + " /Height " + std::to_string(height) + "\n";
  // The positive height in the matrix puts the first row of pixels at the bottom of the image, so
  // the data is taken as bottom-up rows.
  out += "/BitsPerComponent 8 /Decode [0 1 0 1 0 1] /ImageMatrix [" + std::to_string(width) + " 0 0 " +
         std::to_string(height) + " 0 0]\n";
  out += "/DataSource currentfile /ASCIIHexDecode filter >> image\n";
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = 0; pixels && i < pixelCount; ++i) {
    const BYTE* p = pixels + 4 * i;
    // A pixel is four bytes, blue first, and the fourth is skipped: 10 80 FF 00 is written as
    // FF8010.
    for (int byte : {p[2], p[1], p[0]}) {
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  // Ends the hexadecimal data; without it the filter would go on reading the commands that follow
  // as pixels.
  out += ">\n";
  // Undoes the setup in reverse order, scale before translation, so what follows is drawn in the
  // old coordinates. A scale of 200 is undone by 0.005.
  out += FormatG(1.0 / scaleX) + " " + FormatG(1.0 / scaleY) + " scale " + std::to_string(-x) + " " +
         std::to_string(-y) + " translate\n";
  *text += out.c_str();
}
