// Painting: every top-level window has an image surface of its size; its
// children draw on the same pixels through device contexts whose origin is
// their client (or window) origin and which are clipped to what their
// ancestors show. BeginPaint and EndPaint, GetDC, the frame and caption of
// top-level windows, borders and scroll bars of children, and the
// background are drawn here.
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/ControlsInternal.h"
#include "platform/GdiInternal.h"
#include "platform/PngWriter.h"
#include "platform/ResetRegistry.h"
#include "platform/WindowInternal.h"
#include "platform/WindowLayer.h"

namespace qv::win {
namespace {

std::unordered_map<HWND, cairo_surface_t*>& Surfaces() {
  static std::unordered_map<HWND, cairo_surface_t*> surfaces;
  return surfaces;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Clip(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return Empty(r) ? RECT{0, 0, 0, 0} : r;
}

const cairo_user_data_key_t kPixelsKey{};

// An image surface over pixels of its own. Windows of a megabyte or more
// ask for transparent huge pages where the system offers them on request:
// the first write to each page of fresh memory is a fault, and filling a
// window of 800 by 600 pixels otherwise takes about five hundred of them.
cairo_surface_t* NewWindowSurface(int width, int height) {
  constexpr size_t kHuge = size_t(2) << 20;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
  const size_t bytes = size_t(stride) * size_t(height);
  if (stride <= 0 || bytes < kHuge / 2) return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  const size_t size = (bytes + kHuge - 1) / kHuge * kHuge;
  void* pixels = nullptr;
  if (::posix_memalign(&pixels, kHuge, size) != 0) return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  ::madvise(pixels, size, MADV_HUGEPAGE);
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_RGB24, width, height, stride);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &kPixelsKey, pixels, std::free) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    std::free(pixels);
    return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  }
  return s;
}

// The surface of the top-level window that went last, kept for the next
// one of its size: a dialog shown after every load with errors is made and
// destroyed again and again at the same size, and fresh pixels of that size
// were an allocation, a first-touch fault on every page and a release to
// the system each time.
cairo_surface_t*& SpareSurface() {
  static cairo_surface_t* spare = nullptr;
  static bool registered = false;
  if (!registered) {
    registered = true;
    qv::RegisterReset("platform.sparesurface", [] {
      cairo_surface_t*& s = SpareSurface();
      if (s) cairo_surface_destroy(s);
      s = nullptr;
    });
  }
  return spare;
}

bool HasSize(cairo_surface_t* s, int width, int height) {
  return cairo_image_surface_get_width(s) == width && cairo_image_surface_get_height(s) == height;
}

// Gives up a window's surface. Only one that nothing else refers to (no
// device context kept past its window) becomes the spare: reusing one that
// is still referred to would let the old context draw on the new window.
void RetireSurface(cairo_surface_t* s) {
  cairo_surface_t*& spare = SpareSurface();
  if (cairo_surface_get_reference_count(s) != 1) {
    cairo_surface_destroy(s);
    return;
  }
  if (spare) cairo_surface_destroy(spare);
  spare = s;
}

// The top-level window's pixels, made (white) on first use and made again
// when the window's size changed.
cairo_surface_t* TopSurface(HWND top) {
  Window* w = Find(top);
  int width = std::max(1, int(w->rect.right - w->rect.left));
  int height = std::max(1, int(w->rect.bottom - w->rect.top));
  cairo_surface_t*& s = Surfaces()[top];
  if (s && !HasSize(s, width, height)) {
    RetireSurface(s);
    s = nullptr;
  }
  if (!s) {
    cairo_surface_t*& spare = SpareSurface();
    if (spare && HasSize(spare, width, height)) {
      s = spare;
      spare = nullptr;
    } else {
      s = NewWindowSurface(width, height);
    }
    // The pixels start white, whether fresh or the spare's.
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  return s;
}

// A window's rectangle (whole or client) in its top-level window's
// coordinates, and the part of it that its ancestors' client areas show.
void AreaInTop(HWND hwnd, bool client, RECT* area, RECT* visible) {
  Window* w = Find(hwnd);
  RECT in = NonClientInsets(w->style, w->exStyle);
  RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  RECT shown = r;
  for (Window* c = w; Find(c->parent);) {
    Window* p = Find(c->parent);
    RECT pin = NonClientInsets(p->style, p->exStyle);
    // c's rectangle is in p's client coordinates; move into p's window ones.
    int dx = c->rect.left + pin.left, dy = c->rect.top + pin.top;
    r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    shown = {shown.left + dx, shown.top + dy, shown.right + dx, shown.bottom + dy};
    RECT pclient{pin.left, pin.top, p->rect.right - p->rect.left - pin.right,
                 p->rect.bottom - p->rect.top - pin.bottom};
    shown = Clip(shown, pclient);
    c = p;
  }
  if (client) {
    r = {r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    shown = Clip(shown, r);
  }
  *area = r;
  *visible = shown;
}

const cairo_user_data_key_t kParentKey{};

void ReleaseParent(void* surface) { cairo_surface_destroy(static_cast<cairo_surface_t*>(surface)); }

// A device context whose device origin is the window's client (or window)
// origin, drawing on the top-level window's pixels.
HDC MakeDC(HWND hwnd, bool client) {
  HWND top = GetAncestor(hwnd, GA_ROOT);
  cairo_surface_t* surface = TopSurface(top);
  x11::TopLevelDrawn(top);
  RECT area, visible;
  AreaInTop(hwnd, client, &area, &visible);
  RECT bounds{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
  visible = Clip(visible, bounds);
  cairo_surface_t* view;
  if (Empty(visible)) {
    // Nothing of the window shows: drawing goes to a pixel nobody sees.
    view = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  } else {
    cairo_surface_flush(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface) + visible.top * stride + visible.left * 4;
    view = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, visible.right - visible.left,
                                               visible.bottom - visible.top, stride);
    cairo_surface_set_device_offset(view, area.left - visible.left, area.top - visible.top);
    cairo_surface_set_user_data(view, &kParentKey, cairo_surface_reference(surface), ReleaseParent);
  }
  HDC dc = gdi::CreateSurfaceDC(view);
  cairo_surface_destroy(view);
  return dc;
}

struct SysColour {
  int index;
  COLORREF colour;
};

// The classic scheme of the system colours.
const SysColour kSysColours[] = {
    {COLOR_WINDOW, RGB(255, 255, 255)},        {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
    {COLOR_BTNFACE, RGB(192, 192, 192)},       {COLOR_BTNSHADOW, RGB(128, 128, 128)},
    {COLOR_GRAYTEXT, RGB(128, 128, 128)},      {COLOR_BTNTEXT, RGB(0, 0, 0)},
    {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},  {COLOR_ACTIVECAPTION, RGB(0, 0, 128)},
    {COLOR_CAPTIONTEXT, RGB(255, 255, 255)},   {COLOR_HIGHLIGHT, RGB(0, 0, 128)},
    {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)}, {COLOR_3DDKSHADOW, RGB(0, 0, 0)},
    {COLOR_3DLIGHT, RGB(223, 223, 223)},       {COLOR_SCROLLBAR, RGB(224, 224, 224)},
};

void Edge(HDC dc, RECT r, COLORREF topLeft, COLORREF bottomRight) {
  FillSolid(dc, {r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  FillSolid(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  FillSolid(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  FillSolid(dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// A small black triangle pointing up (0), down (1), left (2) or right (3).
void Arrow(HDC dc, RECT r, int direction) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  int tip = direction % 2 ? 2 : -2;
  POINT p[3] = {{cx - 4, cy - tip}, {cx + 4, cy - tip}, {cx, cy + tip}};
  if (direction >= 2)
    for (POINT& q : p) q = {cx + (q.y - cy), cy + (q.x - cx)};
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Polygon(dc, p, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

void DrawScrollBar(HWND hwnd, HDC dc, int bar) {
  ScrollBarParts parts;
  if (!GetScrollBarParts(hwnd, bar, &parts)) return;
  FillSolid(dc, parts.bar, GetSysColor(COLOR_SCROLLBAR));
  for (RECT b : {parts.lineUp, parts.lineDown}) {
    FillSolid(dc, b, GetSysColor(COLOR_BTNFACE));
    RaisedEdge(dc, b);
  }
  Arrow(dc, parts.lineUp, bar == SB_VERT ? 0 : 2);
  Arrow(dc, parts.lineDown, bar == SB_VERT ? 1 : 3);
  if (!parts.hasThumb) return;
  FillSolid(dc, parts.thumb, GetSysColor(COLOR_BTNFACE));
  RaisedEdge(dc, parts.thumb);
}

void DrawCaption(HWND hwnd, HDC dc, RECT caption) {
  FillSolid(dc, caption, GetSysColor(COLOR_ACTIVECAPTION));
  char text[256];
  int n = int(DefWindowProc(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)));
  HFONT font = CaptionFont();
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  TextOutA(dc, caption.left + 2, caption.top + (caption.bottom - caption.top - int(tm.tmHeight)) / 2, text, n);
  SelectObject(dc, old);
  // The close box: a small raised button with an x.
  RECT box{};
  if (!CloseBoxRect(hwnd, &box)) return;
  FillSolid(dc, box, GetSysColor(COLOR_BTNFACE));
  RaisedEdge(dc, box);
  int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  for (int k = -1; k <= 0; ++k) {
    MoveToEx(dc, cx - 4 + k + 1, cy - 3, nullptr);
    LineTo(dc, cx + 3 + k + 1, cy + 4);
    MoveToEx(dc, cx + 3 + k, cy - 3, nullptr);
    LineTo(dc, cx - 4 + k, cy + 4);
  }
}

}  // namespace

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void RaisedEdge(HDC dc, const RECT& r) {
  Edge(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  Edge(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, GetSysColor(COLOR_3DLIGHT),
       GetSysColor(COLOR_BTNSHADOW));
}

void SunkenEdge(HDC dc, const RECT& r) {
  Edge(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  Edge(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, GetSysColor(COLOR_3DDKSHADOW),
       GetSysColor(COLOR_3DLIGHT));
}

// Fonts and brushes the layer keeps for the process, deleted by its reset.
struct Cached {
  HFONT caption = nullptr;
  HFONT dialog = nullptr;
  std::unordered_map<int, HBRUSH> brushes;
};

// Never destroyed: what it holds after the last reset stays reachable to
// the end of the process instead of being dropped by a static destructor
// (the leak checker would report those brushes at exit).
Cached& Cache() {
  static Cached& cache = *new Cached;
  static bool registered = false;
  if (!registered) {
    registered = true;
    qv::RegisterReset("platform.paint", [] {
      Cached& c = Cache();
      for (HGDIOBJ f : {static_cast<HGDIOBJ>(c.caption), static_cast<HGDIOBJ>(c.dialog)})
        if (f) DeleteObject(f);
      for (auto& [index, brush] : c.brushes) DeleteObject(brush);
      c = Cached{};
    });
  }
  return cache;
}

HFONT DialogFont() {
  HFONT& font = Cache().dialog;
  if (!font || GetObjectType(font) != OBJ_FONT) {
    LOGFONTA lf{};
    lf.lfHeight = -MulDiv(8, 96, 72);
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    font = CreateFontIndirectA(&lf);
  }
  return font;
}

HFONT CaptionFont() {
  HFONT& font = Cache().caption;
  if (!font || GetObjectType(font) != OBJ_FONT) {
    LOGFONTA lf{};
    lf.lfHeight = -MulDiv(8, 96, 72);
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    font = CreateFontIndirectA(&lf);
  }
  return font;
}

unsigned char* TopLevelPixels(HWND top, int* width, int* height, int* stride) {
  auto it = Surfaces().find(top);
  if (it == Surfaces().end() || !Find(top)) return nullptr;
  cairo_surface_t* s = TopSurface(top);
  cairo_surface_flush(s);
  *width = cairo_image_surface_get_width(s);
  *height = cairo_image_surface_get_height(s);
  *stride = cairo_image_surface_get_stride(s);
  return cairo_image_surface_get_data(s);
}

void ReleaseWindowSurface(HWND hwnd) {
  auto& surfaces = Surfaces();
  auto it = surfaces.find(hwnd);
  if (it == surfaces.end()) return;
  RetireSurface(it->second);
  surfaces.erase(it);
}

void DrawNonClient(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  RECT in = NonClientInsets(w->style, w->exStyle);
  if (!in.left && !in.top && !in.right && !in.bottom) return;
  HDC dc = MakeDC(hwnd, false);
  RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  bool child = w->style & WS_CHILD;
  if (!child && in.left >= 3) {
    // The dialog frame: a raised edge and a band of the face colour.
    FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    RaisedEdge(dc, r);
  } else if (w->exStyle & WS_EX_CLIENTEDGE) {
    SunkenEdge(dc, r);
  } else if (w->style & WS_BORDER) {
    Edge(dc, r, RGB(0, 0, 0), RGB(0, 0, 0));
  }
  if (w->exStyle & WS_EX_STATICEDGE) {
    // A grey line inside whatever frame is outside it.
    int outside = in.left - 1;
    Edge(dc, {r.left + outside, r.top + outside, r.right - outside, r.bottom - outside}, GetSysColor(COLOR_BTNSHADOW),
         GetSysColor(COLOR_BTNHIGHLIGHT));
  }
  int frame = in.left;
  if (!child && (w->style & WS_CAPTION) == WS_CAPTION) DrawCaption(hwnd, dc, {frame, frame, r.right - frame, in.top});
  DrawScrollBar(hwnd, dc, SB_VERT);
  DrawScrollBar(hwnd, dc, SB_HORZ);
  if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL))
    FillSolid(dc, {r.right - in.right, r.bottom - in.bottom, r.right - frame, r.bottom - frame},
              GetSysColor(COLOR_BTNFACE));
  DeleteDC(dc);
}

LRESULT EraseWithClassBrush(HWND hwnd, HDC dc) {
  if (!dc) return 0;
  WNDCLASS wc{};
  char cls[128];
  GetClassName(hwnd, cls, sizeof cls);
  if (!GetClassInfo(nullptr, cls, &wc) || !wc.hbrBackground) return 0;
  RECT r{};
  GetClientRect(hwnd, &r);
  // A class brush may name a system colour: its index plus one.
  uintptr_t value = reinterpret_cast<uintptr_t>(wc.hbrBackground);
  if (value <= 64)
    FillSolid(dc, r, GetSysColor(int(value) - 1));
  else
    FillRect(dc, &r, wc.hbrBackground);
  return 1;
}

LRESULT DefaultControlColour(UINT message, HDC dc) {
  bool edit = message == WM_CTLCOLOREDIT;
  if (dc) {
    SetTextColor(dc, GetSysColor(edit ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(edit ? COLOR_WINDOW : COLOR_BTNFACE));
  }
  return reinterpret_cast<LRESULT>(GetSysColorBrush(edit ? COLOR_WINDOW : COLOR_BTNFACE));
}

}  // namespace qv::win

using namespace qv::win;

namespace qv {

BOOL SaveWindowAsPng(HWND hwnd, const char* path) {
  HWND top = GetAncestor(hwnd, GA_ROOT);
  if (!top || !path) return FALSE;
  UpdateWindow(top);
  return WriteSurfacePng(TopSurface(top), path);
}

BOOL SaveWindowAreaAsPng(HWND hwnd, const char* path) {
  HWND top = GetAncestor(hwnd, GA_ROOT);
  if (!top || !path) return FALSE;
  UpdateWindow(top);
  if (!IsWindow(hwnd)) return FALSE;
  cairo_surface_t* s = TopSurface(top);
  cairo_surface_flush(s);
  RECT area, visible;
  AreaInTop(hwnd, false, &area, &visible);
  RECT bounds{0, 0, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
  visible = Clip(visible, bounds);
  // What the ancestors hide of the window stays white. Rows are read
  // straight from the top-level window's pixels.
  const int width = std::max(1, int(area.right - area.left));
  const int height = std::max(1, int(area.bottom - area.top));
  const unsigned char* data = cairo_image_surface_get_data(s);
  const size_t stride = size_t(cairo_image_surface_get_stride(s));
  if (!data) return FALSE;
  return WriteRgbPng(path, width, height, [&](int row, uint32_t* pixels) {
    std::fill(pixels, pixels + width, 0x00FFFFFFu);
    const int y = int(area.top) + row;
    if (Empty(visible) || y < visible.top || y >= visible.bottom) return;
    std::memcpy(pixels + (visible.left - area.left), data + size_t(y) * stride + size_t(visible.left) * 4,
                size_t(visible.right - visible.left) * 4);
  });
}

}  // namespace qv

DWORD GetSysColor(int index) {
  for (const SysColour& c : kSysColours)
    if (c.index == index) return c.colour;
  return RGB(192, 192, 192);
}

HBRUSH GetSysColorBrush(int index) {
  // One brush a colour, kept for the process like a stock object.
  HBRUSH& b = Cache().brushes[index];
  if (!b || GetObjectType(b) != OBJ_BRUSH) b = CreateSolidBrush(GetSysColor(index));
  return b;
}

namespace qv::win {
namespace {

// Takes from a region in the window's client coordinates the visible
// siblings that lie above it (earlier in the parent's list), as a window
// with WS_CLIPSIBLINGS draws nothing over them.
void ClipSiblingsAbove(HWND hwnd, HRGN clip) {
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  for (HWND s : Find(Find(hwnd)->parent)->children) {
    if (s == hwnd) break;
    RECT r{};
    if (!IsWindowVisible(s) || !GetWindowRect(s, &r)) continue;
    OffsetRect(&r, -origin.x, -origin.y);
    HRGN sibling = CreateRectRgnIndirect(&r);
    CombineRgn(clip, clip, sibling, RGN_DIFF);
    DeleteObject(sibling);
  }
}

}  // namespace
}  // namespace qv::win

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  Window* w = Find(hwnd);
  if (!w || !paint) return nullptr;
  if (w->ncDirty) {
    w->ncDirty = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
  }
  if (!(w = Find(hwnd))) return nullptr;
  paint->rcPaint = w->hasUpdate ? w->update : RECT{};
  bool erase = w->updateErase;
  w->hasUpdate = false;
  w->updateErase = false;
  w->update = {};
  HDC dc = MakeDC(hwnd, true);
  // Drawing is clipped to the update area, less the children of a window
  // that clips them.
  const RECT& u = paint->rcPaint;
  HRGN clip = CreateRectRgn(u.left, u.top, u.right, u.bottom);
  if (w->style & WS_CLIPCHILDREN) {
    for (HWND c : w->children) {
      Window* cw = Find(c);
      if (!cw || !(cw->style & WS_VISIBLE)) continue;
      HRGN child = CreateRectRgnIndirect(&cw->rect);
      CombineRgn(clip, clip, child, RGN_DIFF);
      DeleteObject(child);
    }
  }
  if ((w->style & WS_CLIPSIBLINGS) && Find(w->parent)) ClipSiblingsAbove(hwnd, clip);
  SelectClipRgn(dc, clip);
  DeleteObject(clip);
  paint->hdc = dc;
  paint->fErase = erase ? !SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) : FALSE;
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (paint && paint->hdc) DeleteDC(paint->hdc);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  if (!hwnd) return CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  return Find(hwnd) ? MakeDC(hwnd, true) : nullptr;
}

HDC GetWindowDC(HWND hwnd) { return Find(hwnd) ? MakeDC(hwnd, false) : nullptr; }

int ReleaseDC(HWND, HDC dc) { return dc && DeleteDC(dc) ? 1 : 0; }
