/*
 * Keeps drawing objects and device contexts in step with their wrappers. An object's record holds
 * two links: the owning wrapper, set on attach and cleared on detach, and a temporary one made on
 * demand when a handle comes back from a selection. Device-context setters run through Both on the
 * output and the attribute handle, state queries read the attribute handle, and drawing goes to
 * the output handle. Mapping changes end with MappingChanged, so a derived context can react once
 * both handles hold the new mapping.
 */
#include "platform/CDC.h"

#include <cstdlib>

#include "platform/GdiInternal.h"

using qv::gdi::Kind;
using qv::gdi::Lookup;
using qv::gdi::Object;

// An object still selected into a DC goes when the DC lets go of it.
CGdiObject::~CGdiObject() {
  // Detaching first clears the record's link to this wrapper, so a handle that outlives it in a
  // device context does not point at a destroyed object.
  if (m_hObject) qv::gdi::DeleteWhenDeselected(Detach());
}

BOOL CGdiObject::Attach(HGDIOBJ object) {
  Object* o = Lookup(object);
  if (!o) return FALSE;
  if (m_hObject) ::DeleteObject(Detach());
  m_hObject = object;
  o->wrapper = this;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  // The handle may carry another wrapper's link, or none for a stock object, and such a link must
  // stay.
  if (Object* o = Lookup(h); o && o->wrapper == this) o->wrapper = nullptr;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  HGDIOBJ h = m_hObject;
  if (!::DeleteObject(h)) return FALSE;
  m_hObject = nullptr;
  return TRUE;
}

BOOL CGdiObject::CreateStockObject(int index) {
  HGDIOBJ h = ::GetStockObject(index);
  if (!h) return FALSE;
  m_hObject = h;  // stock objects are never deleted, so no ownership link
  return TRUE;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) {
  Object* o = Lookup(object);
  if (!o || o->kind == Kind::DC) return nullptr;
  if (o->wrapper) return o->wrapper;
  // The class made must match the kind, because the typed FromHandle methods downcast without a
  // check. The handle is stored directly rather than by Attach, so the temporary does not become
  // the owner, and a later call finds it again.
  if (!o->temporary) {
    CGdiObject* w = nullptr;
    switch (o->kind) {
      case Kind::Pen: w = new CPen; break;
      case Kind::Brush: w = new CBrush; break;
      case Kind::Region: w = new CRgn; break;
      case Kind::Bitmap: w = new CBitmap; break;
      case Kind::Font: w = new CFont; break;
      case Kind::Palette: w = new CPalette; break;
      default: w = new CGdiObject; break;
    }
    w->m_hObject = object;
    o->temporary = w;
  }
  return o->temporary;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

CDC::~CDC() {
  if (m_hDC) DeleteDC();
}

CDC* CDC::FromHandle(HDC h) {
  qv::gdi::DC* dc = qv::gdi::LookupDC(h);
  if (!dc) return nullptr;
  if (!dc->temporary) {
    dc->temporary = new CDC;
    dc->temporary->m_hDC = dc->temporary->m_hAttribDC = h;
    dc->temporary->m_bPrinting = dc->device == qv::gdi::Device::Printer;
  }
  return dc->temporary;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

BOOL CDC::CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devMode) {
  if (!Attach(::CreateDCA(driver, device, output, devMode))) return FALSE;
  m_bPrinting = ::GetDeviceCaps(m_hDC, TECHNOLOGY) == DT_RASPRINTER;
  return TRUE;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // Detach empties both handles first, then only the output handle is deleted.
  HDC h = Detach();
  return ::DeleteDC(h);
}

BOOL CDC::Attach(HDC dc) {
  if (!dc) return FALSE;
  m_hDC = m_hAttribDC = dc;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

int CDC::SaveDC() {
  int n = 0;
  Both([&](HDC h) { n = ::SaveDC(h); });
  return n;
}

BOOL CDC::RestoreDC(int saved) {
  BOOL ok = TRUE;
  // The call stands before ok so that a failure on the first handle does not short-circuit the
  // restore on the second.
  Both([&](HDC h) { ok = ::RestoreDC(h, saved) && ok; });
  MappingChanged();
  return ok;
}

int CDC::SetMapMode(int mode) {
  int old = 0;
  Both([&](HDC h) { old = ::SetMapMode(h, mode); });
  MappingChanged();
  return old;
}

// Each generated setter returns the previous value as read from the attribute handle, since Both
// visits that one last.
#define QV_BOTH_EXT(Name, Api)        \
  SIZE CDC::Name(int x, int y) {      \
    SIZE old{0, 0};                   \
    Both([&](HDC h) { Api(h, x, y, &old); }); \
    MappingChanged();                 \
    return old;                       \
  }
#define QV_BOTH_ORG(Name, Api)        \
  POINT CDC::Name(int x, int y) {     \
    POINT old{0, 0};                  \
    Both([&](HDC h) { Api(h, x, y, &old); }); \
    MappingChanged();                 \
    return old;                       \
  }
QV_BOTH_EXT(SetWindowExt, ::SetWindowExtEx)
QV_BOTH_EXT(SetViewportExt, ::SetViewportExtEx)
QV_BOTH_ORG(SetWindowOrg, ::SetWindowOrgEx)
QV_BOTH_ORG(SetViewportOrg, ::SetViewportOrgEx)
QV_BOTH_ORG(OffsetWindowOrg, ::OffsetWindowOrgEx)
QV_BOTH_ORG(OffsetViewportOrg, ::OffsetViewportOrgEx)
#undef QV_BOTH_EXT
#undef QV_BOTH_ORG

SIZE CDC::GetWindowExt() const {
  SIZE s{0, 0};
  ::GetWindowExtEx(m_hAttribDC, &s);
  return s;
}
SIZE CDC::GetViewportExt() const {
  SIZE s{0, 0};
  ::GetViewportExtEx(m_hAttribDC, &s);
  return s;
}
POINT CDC::GetWindowOrg() const {
  POINT p{0, 0};
  ::GetWindowOrgEx(m_hAttribDC, &p);
  return p;
}
POINT CDC::GetViewportOrg() const {
  POINT p{0, 0};
  ::GetViewportOrgEx(m_hAttribDC, &p);
  return p;
}

void CDC::LPtoDP(SIZE* size) const {
  SIZE w = GetWindowExt(), v = GetViewportExt();
  if (w.cx == 0 || w.cy == 0) return;
  // Magnitudes keep the size's own sign: with a window extent of 100 and a viewport extent of
  // -200, a cx of 30 gives 30 * 200 / 100 = 60, not -60. A zero divisor is ruled out above.
  size->cx = MulDiv(size->cx, std::abs(v.cx), std::abs(w.cx));
  size->cy = MulDiv(size->cy, std::abs(v.cy), std::abs(w.cy));
}

void CDC::DPtoLP(SIZE* size) const {
  SIZE w = GetWindowExt(), v = GetViewportExt();
  if (v.cx == 0 || v.cy == 0) return;
  size->cx = MulDiv(size->cx, std::abs(w.cx), std::abs(v.cx));
  size->cy = MulDiv(size->cy, std::abs(w.cy), std::abs(v.cy));
}

#define QV_BOTH_SET(Type, Name)      \
  Type CDC::Name(Type v) {           \
    Type old{};                      \
    Both([&](HDC h) { old = ::Name(h, v); }); \
    return old;                      \
  }
QV_BOTH_SET(UINT, SetTextAlign)
QV_BOTH_SET(int, SetBkMode)
QV_BOTH_SET(COLORREF, SetBkColor)
QV_BOTH_SET(COLORREF, SetTextColor)
QV_BOTH_SET(int, SetPolyFillMode)
QV_BOTH_SET(int, SetArcDirection)
#undef QV_BOTH_SET

CGdiObject* CDC::SelectGdiObject(CGdiObject* object) {
  if (!object) return nullptr;
  HGDIOBJ old = nullptr;
  Both([&](HDC h) { old = ::SelectObject(h, object->m_hObject); });
  return CGdiObject::FromHandle(old);
}

CBrush* CDC::GetHalftoneBrush() {
  // Built once on the first call and kept for the life of the process; callers share it and must
  // not delete it.
  static CBrush* brush = [] {
    static const BYTE checker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    auto* b = new CBrush;
    b->CreatePatternBrush(checker);
    return b;
  }();
  return brush;
}

int CDC::SelectClipRgn(CRgn* rgn) {
  // ERROR is returned if the context has no handle at all.
  int result = ERROR;
  Both([&](HDC h) { result = ::SelectClipRgn(h, rgn ? HRGN(*rgn) : nullptr); });
  return result;
}

int CDC::IntersectClipRect(int l, int t, int r, int b) {
  int result = ERROR;
  Both([&](HDC h) { result = ::IntersectClipRect(h, l, t, r, b); });
  return result;
}

POINT CDC::MoveTo(int x, int y) {
  POINT old{0, 0};
  Both([&](HDC h) { ::MoveToEx(h, x, y, &old); });
  return old;
}

BOOL CDC::LineTo(int x, int y) {
  // The attribute DC keeps the current position in step.
  if (m_hAttribDC && m_hAttribDC != m_hDC) ::MoveToEx(m_hAttribDC, x, y, nullptr);
  return ::LineTo(m_hDC, x, y);
}

POINT CDC::GetCurrentPosition() const {
  POINT p{0, 0};
  ::GetCurrentPositionEx(m_hAttribDC, &p);
  return p;
}

void CDC::FillSolidRect(const RECT* rect, COLORREF colour) {
  ::SetBkColor(m_hDC, colour);
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(m_hDC, rect, brush);
  ::DeleteObject(brush);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
  // Width and height become exclusive edges: x = 10 and cx = 5 give left 10 and right 15.
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, colour);
}
