// The class library's device-context and drawing-object wrappers over the
// GDI handles of platform/wingdi.h.
#pragma once

#include "platform/CString.h"
#include "platform/wingdi.h"

// Owns a GDI object handle: the destructor deletes it unless it was
// detached. FromHandle gives a wrapper for a handle nobody wrapped; that
// temporary object lives as long as the handle.
class CGdiObject {
 public:
  CGdiObject() = default;
  virtual ~CGdiObject();
  // Copying is disabled because two wrappers holding one handle would each delete it on
  // destruction.
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  // Null means no object. Writing it directly skips the ownership link that Attach records, as
  // CreateStockObject and FromHandle do; the pen, brush, region and font creation methods go
  // through Attach instead.
  HGDIOBJ m_hObject = nullptr;

  operator HGDIOBJ() const { return m_hObject; }
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  // Takes ownership of the handle. A previously held object is deleted, but only after the new
  // handle has been found valid, so a failed creation returns FALSE and leaves the old object in
  // use.
  BOOL Attach(HGDIOBJ object);
  // Hands the handle to the caller, who then has to delete it; the wrapper is left empty and its
  // destructor does nothing further.
  HGDIOBJ Detach();
  BOOL DeleteObject();
  // Meant for an empty wrapper: the stock handle overwrites m_hObject without deleting what was
  // there.
  BOOL CreateStockObject(int index);
  int GetObject(int size, void* out) const { return ::GetObjectA(m_hObject, size, out); }
  static CGdiObject* FromHandle(HGDIOBJ object);
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  // A constructor cannot return the failure of the creation call, so test GetSafeHandle for null
  // before relying on the pen.
  CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
  CPen(int style, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* styles = nullptr) {
    CreatePen(style, width, brush, styleCount, styles);
  }
  BOOL CreatePen(int style, int width, COLORREF colour) { return Attach(::CreatePen(style, width, colour)); }
  BOOL CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* styles = nullptr) {
    return Attach(::ExtCreatePen(DWORD(style), DWORD(width), brush, DWORD(styleCount), styles));
  }
  BOOL CreatePenIndirect(const LOGPEN* pen) { return Attach(::CreatePenIndirect(pen)); }
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
  // The downcast needs a handle that really is a pen: FromHandle picks the wrapper class by the
  // object's kind, and static_cast does not check it.
  static CPen* FromHandle(HPEN pen) { return static_cast<CPen*>(CGdiObject::FromHandle(pen)); }
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
  BOOL CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
  BOOL CreateBrushIndirect(const LOGBRUSH* brush) { return Attach(::CreateBrushIndirect(brush)); }
  BOOL CreatePatternBrush(const BYTE bits[8]) { return Attach(::CreatePatternBrushBits(bits)); }
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
  static CBrush* FromHandle(HBRUSH brush) { return static_cast<CBrush*>(CGdiObject::FromHandle(brush)); }
};

class CRgn : public CGdiObject {
 public:
  BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
  BOOL CreateRectRgnIndirect(const RECT* rect) { return Attach(::CreateRectRgnIndirect(rect)); }
  // Stores the result in this region, which must already exist, for instance as an empty
  // CreateRectRgn(0, 0, 0, 0); the contents are replaced, not the handle. The return value tells
  // the kind of region that results, or ERROR.
  int CombineRgn(CRgn* a, CRgn* b, int mode) {
    return ::CombineRgn(*this, a ? HRGN(*a) : nullptr, b ? HRGN(*b) : nullptr, mode);
  }
  // RGN_COPY uses only the first source, hence the null second one. This region must have been
  // created before.
  int CopyRgn(CRgn* src) { return ::CombineRgn(*this, src ? HRGN(*src) : nullptr, nullptr, RGN_COPY); }
  void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(*this, l, t, r, b); }
  void SetRectRgn(const RECT* rect) { ::SetRectRgn(*this, rect->left, rect->top, rect->right, rect->bottom); }
  int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
  int GetRgnBox(RECT* box) const { return ::GetRgnBox(*this, box); }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
  BOOL RectInRegion(const RECT* rect) const { return ::RectInRegion(*this, rect); }
  BOOL EqualRgn(CRgn* other) const { return ::EqualRgn(*this, other ? HRGN(*other) : nullptr); }
  operator HRGN() const { return static_cast<HRGN>(m_hObject); }
  static CRgn* FromHandle(HRGN rgn) { return static_cast<CRgn*>(CGdiObject::FromHandle(rgn)); }
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONTA* lf) { return Attach(::CreateFontIndirectA(lf)); }
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, LPCSTR face) {
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                                outPrecision, clipPrecision, quality, pitchAndFamily, face));
  }
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  static CFont* FromHandle(HFONT font) { return static_cast<CFont*>(CGdiObject::FromHandle(font)); }
};

class CDC;
struct BITMAP;
struct BITMAPINFOHEADER;
struct BITMAPINFO;
struct LOGPALETTE;
struct HPALETTE__;
typedef HPALETTE__* HPALETTE;

class CBitmap : public CGdiObject {
 public:
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  int GetBitmap(BITMAP* out) const;
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
  static CBitmap* FromHandle(HBITMAP bitmap) { return static_cast<CBitmap*>(CGdiObject::FromHandle(bitmap)); }
};

class CPalette : public CGdiObject {
 public:
  BOOL CreatePalette(const LOGPALETTE* palette);
  int GetEntryCount() const;
  operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
  static CPalette* FromHandle(HPALETTE palette) { return static_cast<CPalette*>(CGdiObject::FromHandle(palette)); }
};

// A device context with the class library's two handles: m_hDC receives
// output, m_hAttribDC answers queries, conversions and metrics. They are the
// same handle except in print preview. Attribute setters go to both.
class CDC {
 public:
  CDC() = default;
  // Deletes the output handle through DeleteDC if one is still held; a handle that belongs to
  // someone else, such as one obtained for a window, must be detached first.
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;
  HDC m_hAttribDC = nullptr;
  // Set by CreateDC for a raster printer and by FromHandle for a printer device. Attach, Detach
  // and CreateCompatibleDC leave it as it is.
  BOOL m_bPrinting = FALSE;

  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }
  // Gives one temporary wrapper per handle, kept in the context's record, so repeated calls return
  // the same object. It starts with both handles set to dc.
  static CDC* FromHandle(HDC dc);

  BOOL CreateCompatibleDC(CDC* dc);
  BOOL CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devMode);
  BOOL DeleteDC();
  // Sets both handles to dc and returns FALSE for null without touching them. Earlier handles are
  // overwritten, not deleted, so detach or delete them first.
  BOOL Attach(HDC dc);
  HDC Detach();
  // These four methods replace or drop one handle without deleting it, copying attributes across
  // or calling MappingChanged. Once the handles differ, later setters reach both, but settings
  // made earlier stay with the handle they were made on.
  void SetAttribDC(HDC dc) { m_hAttribDC = dc; }
  void SetOutputDC(HDC dc) { m_hDC = dc; }
  void ReleaseAttribDC() { m_hAttribDC = nullptr; }
  void ReleaseOutputDC() { m_hDC = nullptr; }
  BOOL IsPrinting() const { return m_bPrinting; }

  // The print job runs on the output handle alone. The usual order is StartDoc, then StartPage and
  // EndPage around each page, then EndDoc; AbortDoc ends the job instead of EndDoc.
  int StartDoc(const DOCINFOA* info) { return ::StartDocA(m_hDC, info); }
  int StartPage() { return ::StartPage(m_hDC); }
  int EndPage() { return ::EndPage(m_hDC); }
  int EndDoc() { return ::EndDoc(m_hDC); }
  int AbortDoc() { return ::AbortDoc(m_hDC); }
  int SetAbortProc(ABORTPROC proc) { return ::SetAbortProc(m_hDC, proc); }

  int SaveDC();
  // Takes the number returned by SaveDC, or a negative count relative to the current state, -1
  // being the latest save.
  BOOL RestoreDC(int saved);
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC, index); }

  // Mapping.
  int SetMapMode(int mode);
  int GetMapMode() const { return ::GetMapMode(m_hAttribDC); }
  // Returns the previous extent of the attribute handle. Extents count only in the isotropic and
  // anisotropic map modes, so SetMapMode comes first.
  SIZE SetWindowExt(int x, int y);
  SIZE SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
  SIZE SetViewportExt(int x, int y);
  SIZE SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
  POINT SetWindowOrg(int x, int y);
  POINT SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
  POINT SetViewportOrg(int x, int y);
  POINT SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  POINT OffsetWindowOrg(int dx, int dy);
  POINT OffsetViewportOrg(int dx, int dy);
  SIZE GetWindowExt() const;
  SIZE GetViewportExt() const;
  POINT GetWindowOrg() const;
  POINT GetViewportOrg() const;
  void LPtoDP(POINT* points, int count = 1) const { ::LPtoDP(m_hAttribDC, points, count); }
  // A RECT is four consecutive LONGs, so it can be read as two points, left/top and right/bottom.
  // The corners are converted separately and not reordered: with an upward y axis, top can end up
  // greater than bottom.
  void LPtoDP(RECT* rect) const { ::LPtoDP(m_hAttribDC, reinterpret_cast<POINT*>(rect), 2); }
  // Sizes scale by the magnitudes of the extents and keep their own sign.
  void LPtoDP(SIZE* size) const;
  void DPtoLP(POINT* points, int count = 1) const { ::DPtoLP(m_hAttribDC, points, count); }
  void DPtoLP(RECT* rect) const { ::DPtoLP(m_hAttribDC, reinterpret_cast<POINT*>(rect), 2); }
  void DPtoLP(SIZE* size) const;

  // Attributes.
  UINT SetTextAlign(UINT align);
  UINT GetTextAlign() const { return ::GetTextAlign(m_hAttribDC); }
  int SetBkMode(int mode);
  int GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
  COLORREF SetBkColor(COLORREF colour);
  COLORREF GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
  COLORREF SetTextColor(COLORREF colour);
  COLORREF GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
  int SetPolyFillMode(int mode);
  int SetArcDirection(int direction);

  // Objects.
  CPen* SelectObject(CPen* pen) { return static_cast<CPen*>(SelectGdiObject(pen)); }
  // The cast holds because selecting a brush returns the brush selected before, and FromHandle
  // wraps by kind. Keep the returned object and select it back before destroying the new one.
  CBrush* SelectObject(CBrush* brush) { return static_cast<CBrush*>(SelectGdiObject(brush)); }
  CFont* SelectObject(CFont* font) { return static_cast<CFont*>(SelectGdiObject(font)); }
  CBitmap* SelectObject(CBitmap* bitmap) { return static_cast<CBitmap*>(SelectGdiObject(bitmap)); }
  CGdiObject* SelectObject(CGdiObject* object) { return SelectGdiObject(object); }
  // Unlike the other overloads it returns the kind of the resulting clip region, not the previous
  // object; a null rgn removes the clipping.
  int SelectObject(CRgn* rgn) { return SelectClipRgn(rgn); }
  CGdiObject* SelectStockObject(int index) { return SelectGdiObject(CGdiObject::FromHandle(::GetStockObject(index))); }
  // The 8x8 checkerboard brush of selection feedback, shared by the process.
  static CBrush* GetHalftoneBrush();

  // Clipping.
  int SelectClipRgn(CRgn* rgn);
  int IntersectClipRect(int l, int t, int r, int b);
  int GetClipBox(RECT* rect) const { return ::GetClipBox(m_hAttribDC, rect); }
  // Asks the output handle, unlike GetClipBox, which reports the attribute handle's clipping.
  BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
  BOOL PtVisible(POINT p) const { return PtVisible(p.x, p.y); }
  BOOL RectVisible(const RECT* rect) const { return ::RectVisible(m_hDC, rect); }

  // Drawing.
  POINT MoveTo(int x, int y);
  POINT MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  POINT GetCurrentPosition() const;
  BOOL Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
    return ::Arc(m_hDC, l, t, r, b, x3, y3, x4, y4);
  }
  BOOL Arc(const RECT* rect, POINT start, POINT end) {
    return Arc(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y);
  }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  BOOL Ellipse(const RECT* rect) { return Ellipse(rect->left, rect->top, rect->right, rect->bottom); }
  BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
  BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
  BOOL PolyBezier(const POINT* points, int count) { return ::PolyBezier(m_hDC, points, DWORD(count)); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(const RECT* rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
  void FillRect(const RECT* rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush ? HBRUSH(*brush) : nullptr); }
  // Fills with a solid colour; like the class library it leaves that colour
  // as the background colour.
  void FillSolidRect(const RECT* rect, COLORREF colour);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
  BOOL PatBlt(int x, int y, int width, int height, DWORD rop) { return ::PatBlt(m_hDC, x, y, width, height, rop); }
  BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, int sourceWidth,
                  int sourceHeight, DWORD rop);
  // The palette before, as a temporary object when nobody wrapped it.
  CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
  UINT RealizePalette();

  // Text: output goes to m_hDC, measuring to m_hAttribDC.
  BOOL TextOut(int x, int y, LPCSTR text, int length) { return ::TextOutA(m_hDC, x, y, text, length); }
  BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const int* dx) {
    return ::ExtTextOutA(m_hDC, x, y, options, rect, text, length, dx);
  }
  SIZE GetTextExtent(LPCSTR text, int length) const {
    SIZE s{0, 0};
    ::GetTextExtentPoint32A(m_hAttribDC, text, length, &s);
    return s;
  }
  SIZE GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
  BOOL GetTextMetrics(TEXTMETRICA* tm) const { return ::GetTextMetricsA(m_hAttribDC, tm); }
  // Metrics of the font as the output handle realises it; comparing them with GetTextMetrics shows
  // how far the two devices differ, in print preview for instance.
  BOOL GetOutputTextMetrics(TEXTMETRICA* tm) const { return ::GetTextMetricsA(m_hDC, tm); }
  UINT GetOutlineTextMetrics(UINT size, OUTLINETEXTMETRICA* otm) const {
    return ::GetOutlineTextMetricsA(m_hAttribDC, size, otm);
  }
  int GetTextFace(int count, LPSTR name) const { return ::GetTextFaceA(m_hAttribDC, count, name); }
  BOOL GetCharWidth(UINT first, UINT last, int* widths) const {
    return ::GetCharWidthA(m_hAttribDC, first, last, widths);
  }
  DWORD GetGlyphOutline(UINT code, UINT format, GLYPHMETRICS* gm, DWORD size, void* buffer, const MAT2* mat) const {
    return ::GetGlyphOutlineA(m_hAttribDC, code, format, gm, size, buffer, mat);
  }

  COLORREF SetPixel(int x, int y, COLORREF colour) { return ::SetPixel(m_hDC, x, y, colour); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

 protected:
  // Selects into both handles and returns the wrapper of the attribute handle's previous object. A
  // null object changes nothing and yields null.
  CGdiObject* SelectGdiObject(CGdiObject* object);
  // Called after every change of the mapping (map mode, extents, origins,
  // RestoreDC), which went to both handles. A context whose output handle
  // draws at another resolution than its attribute handle measures (the
  // print preview's) maps its output anew from the attribute's mapping.
  virtual void MappingChanged() {}

 private:
  // Runs f on the output handle first and the attribute handle last, and just once when they are
  // equal. Callers that assign a result in f therefore keep the attribute handle's value, or the
  // output handle's when no attribute handle is set. With neither set, f is not called and the
  // caller's initial value stands.
  template <class F>
  void Both(F f) const {
    if (m_hDC && m_hDC != m_hAttribDC) f(m_hDC);
    if (m_hAttribDC) f(m_hAttribDC);
  }
};
