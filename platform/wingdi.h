// The graphics device interface: device contexts, drawing objects and the
// drawing calls the system makes, under their Windows names. Device contexts
// draw on Cairo surfaces (images for windows and bitmaps, PDF or PostScript
// for printing); see platform/GdiInternal.h for how a surface gets a DC.
#pragma once

#include "platform/wintypes.h"

struct HDC__;
struct HGDIOBJ__;
typedef HDC__* HDC;
// Every drawing object is one kind of HGDIOBJ; the typed handles convert to
// it implicitly, as under STRICT.
typedef void* HGDIOBJ;
struct HPEN__;
struct HBRUSH__;
struct HRGN__;
struct HBITMAP__;
struct HFONT__;
typedef HPEN__* HPEN;
typedef HBRUSH__* HBRUSH;
typedef HRGN__* HRGN;
typedef HBITMAP__* HBITMAP;
typedef HFONT__* HFONT;

// Map modes.
enum {
  MM_TEXT = 1,
  MM_LOMETRIC = 2,
  MM_HIMETRIC = 3,
  MM_LOENGLISH = 4,
  MM_HIENGLISH = 5,
  MM_TWIPS = 6,
  MM_ISOTROPIC = 7,
  MM_ANISOTROPIC = 8,
};

// Text alignment.
enum : UINT {
  TA_NOUPDATECP = 0,
  TA_UPDATECP = 1,
  TA_LEFT = 0,
  TA_RIGHT = 2,
  TA_CENTER = 6,
  TA_TOP = 0,
  TA_BOTTOM = 8,
  TA_BASELINE = 24,
};
#define GDI_ERROR 0xFFFFFFFFu
#define CLR_INVALID 0xFFFFFFFFu

// Background modes.
enum { TRANSPARENT = 1, OPAQUE = 2 };

// Polygon fill modes.
enum { ALTERNATE = 1, WINDING = 2 };

// Arc directions.
enum { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };

// Device capability indices.
enum {
  DRIVERVERSION = 0,
  TECHNOLOGY = 2,
  HORZSIZE = 4,
  VERTSIZE = 6,
  HORZRES = 8,
  VERTRES = 10,
  BITSPIXEL = 12,
  PLANES = 14,
  NUMCOLORS = 24,
  RASTERCAPS = 38,
  LOGPIXELSX = 88,
  LOGPIXELSY = 90,
  PHYSICALWIDTH = 110,
  PHYSICALHEIGHT = 111,
  PHYSICALOFFSETX = 112,
  PHYSICALOFFSETY = 113,
};
enum { DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2 };
enum { RC_BITBLT = 1, RC_BITMAP64 = 8, RC_STRETCHBLT = 0x800 };

// Pen styles.
enum : DWORD {
  PS_SOLID = 0,
  PS_DASH = 1,
  PS_DOT = 2,
  PS_DASHDOT = 3,
  PS_DASHDOTDOT = 4,
  PS_NULL = 5,
  PS_INSIDEFRAME = 6,
  PS_STYLE_MASK = 0x0000000F,
  PS_ENDCAP_ROUND = 0x00000000,
  PS_ENDCAP_SQUARE = 0x00000100,
  PS_ENDCAP_FLAT = 0x00000200,
  PS_ENDCAP_MASK = 0x00000F00,
  PS_JOIN_ROUND = 0x00000000,
  PS_JOIN_BEVEL = 0x00001000,
  PS_JOIN_MITER = 0x00002000,
  PS_JOIN_MASK = 0x0000F000,
  PS_COSMETIC = 0x00000000,
  PS_GEOMETRIC = 0x00010000,
  PS_TYPE_MASK = 0x000F0000,
};

// Brush styles.
enum : UINT { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3 };

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
};
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  uintptr_t lbHatch;
};

// Stock objects.
enum {
  WHITE_BRUSH = 0,
  LTGRAY_BRUSH = 1,
  GRAY_BRUSH = 2,
  DKGRAY_BRUSH = 3,
  BLACK_BRUSH = 4,
  NULL_BRUSH = 5,
  HOLLOW_BRUSH = NULL_BRUSH,
  WHITE_PEN = 6,
  BLACK_PEN = 7,
  NULL_PEN = 8,
  OEM_FIXED_FONT = 10,
  ANSI_FIXED_FONT = 11,
  ANSI_VAR_FONT = 12,
  SYSTEM_FONT = 13,
  DEVICE_DEFAULT_FONT = 14,
  DEFAULT_GUI_FONT = 17,
};

// Object types (GetObjectType, GetCurrentObject).
enum : UINT { OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_REGION = 8, OBJ_MEMDC = 10 };

// Region results and combine modes.
enum { ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3, RGN_ERROR = ERROR };
enum { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

// Raster operations of PatBlt.
enum : DWORD {
  PATCOPY = 0x00F00021,
  PATINVERT = 0x005A0049,
  DSTINVERT = 0x00550009,
  BLACKNESS = 0x00000042,
  WHITENESS = 0x00FF0062,
};

// Printing.
struct DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
};
typedef DOCINFOA DOCINFO;
#define SP_ERROR (-1)

// Device contexts.
HDC CreateCompatibleDC(HDC dc);
// "DISPLAY" gives a screen context; the driver "WINSPOOL" with the device
// "PDF" or "PostScript" gives a printer context whose output file is named
// by StartDoc.
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devMode);
#define CreateDC CreateDCA
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
UINT GetObjectType(HGDIOBJ h);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);

// A printer context's default font is the printer's own: 12 points of its
// fixed-pitch face ("Courier New", drawn with Liberation Mono). StartPage,
// EndPage and EndDoc first ask the abort procedure set for the context
// (with 0); when it answers FALSE they fail and the document stays open
// for AbortDoc. AbortDoc, and deleting the context while a document is
// open, leave no file.
int StartDocA(HDC dc, const DOCINFOA* info);
#define StartDoc StartDocA
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
typedef BOOL (*ABORTPROC)(HDC dc, int error);
// SP_ERROR for a context that is not a printer's; null removes the procedure.
int SetAbortProc(HDC dc, ABORTPROC proc);

// Mapping.
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL GetWindowExtEx(HDC dc, SIZE* ext);
BOOL GetViewportExtEx(HDC dc, SIZE* ext);
BOOL GetWindowOrgEx(HDC dc, POINT* org);
BOOL GetViewportOrgEx(HDC dc, POINT* org);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);

// Attributes.
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetArcDirection(HDC dc, int direction);
int GetArcDirection(HDC dc);

// Drawing objects.
HPEN CreatePen(int style, int width, COLORREF colour);
HPEN CreatePenIndirect(const LOGPEN* pen);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// A brush of an 8x8 monochrome pattern: bit set = background colour, bit
// clear = text colour of the DC it is used in, as GDI paints monochrome
// pattern brushes. Row r is bits[r], most significant bit leftmost.
HBRUSH CreatePatternBrushBits(const BYTE bits[8]);
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
BOOL DeleteObject(HGDIOBJ object);
int GetObjectA(HGDIOBJ object, int size, void* out);
#define GetObject GetObjectA
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* size);

// Regions (device coordinates).
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, RECT* box);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
int SelectClipRgn(HDC dc, HRGN rgn);
int GetClipBox(HDC dc, RECT* rect);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);

// Lines and shapes (logical coordinates).
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL GetCurrentPositionEx(HDC dc, POINT* pos);
BOOL LineTo(HDC dc, int x, int y);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolyBezier(HDC dc, const POINT* points, DWORD count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);

// Rectangle helpers of the user interface library.
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL IsRectEmpty(const RECT* rect);
BOOL InflateRect(RECT* rect, int dx, int dy);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT pt);
BOOL EqualRect(const RECT* a, const RECT* b);

// Fonts.
enum { LF_FACESIZE = 32, LF_FULLFACESIZE = 64 };
enum {
  FW_DONTCARE = 0,
  FW_THIN = 100,
  FW_LIGHT = 300,
  FW_NORMAL = 400,
  FW_MEDIUM = 500,
  FW_SEMIBOLD = 600,
  FW_BOLD = 700,
  FW_HEAVY = 900,
};
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE OEM_CHARSET = 255;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0;
constexpr BYTE FF_ROMAN = 16;
constexpr BYTE FF_SWISS = 32;
constexpr BYTE FF_MODERN = 48;
constexpr BYTE FF_SCRIPT = 64;
constexpr BYTE FF_DECORATIVE = 80;
// tmPitchAndFamily bits; TMPF_FIXED_PITCH set means a variable-pitch font.
constexpr BYTE TMPF_FIXED_PITCH = 1;
constexpr BYTE TMPF_VECTOR = 2;
constexpr BYTE TMPF_TRUETYPE = 4;
constexpr BYTE TMPF_DEVICE = 8;

struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTA LOGFONT;

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
typedef TEXTMETRICA TEXTMETRIC;

struct PANOSE {
  BYTE bFamilyType, bSerifStyle, bWeight, bProportion, bContrast, bStrokeVariation, bArmStyle, bLetterform,
      bMidline, bXHeight;
};

// The four name fields hold offsets from the start of the structure to
// the strings that follow it, as GDI fills them; they are pointer-sized.
struct OUTLINETEXTMETRICA {
  UINT otmSize;
  TEXTMETRICA otmTextMetrics;
  BYTE otmFiller;
  PANOSE otmPanoseNumber;
  UINT otmfsSelection;
  UINT otmfsType;
  int otmsCharSlopeRise;
  int otmsCharSlopeRun;
  int otmItalicAngle;
  UINT otmEMSquare;
  int otmAscent;
  int otmDescent;
  UINT otmLineGap;
  UINT otmsCapEmHeight;
  UINT otmsXHeight;
  RECT otmrcFontBox;
  int otmMacAscent;
  int otmMacDescent;
  UINT otmMacLineGap;
  UINT otmusMinimumPPEM;
  POINT otmptSubscriptSize;
  POINT otmptSubscriptOffset;
  POINT otmptSuperscriptSize;
  POINT otmptSuperscriptOffset;
  UINT otmsStrikeoutSize;
  int otmsStrikeoutPosition;
  int otmsUnderscoreSize;
  int otmsUnderscorePosition;
  LPSTR otmpFamilyName;
  LPSTR otmpFaceName;
  LPSTR otmpStyleName;
  LPSTR otmpFullName;
};
typedef OUTLINETEXTMETRICA OUTLINETEXTMETRIC;
// The string an offset field of OUTLINETEXTMETRICA names.
inline const char* OtmString(const OUTLINETEXTMETRICA* otm, LPSTR field) {
  return reinterpret_cast<const char*>(otm) + reinterpret_cast<uintptr_t>(field);
}

struct GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;
  SHORT gmCellIncX;
  SHORT gmCellIncY;
};
struct FIXED {
  WORD fract;
  SHORT value;
};
struct MAT2 {
  FIXED eM11, eM12, eM21, eM22;
};
enum : UINT { GGO_METRICS = 0, GGO_BITMAP = 1, GGO_NATIVE = 2 };
enum : UINT { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };

HFONT CreateFontIndirectA(const LOGFONTA* lf);
#define CreateFontIndirect CreateFontIndirectA
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face);
#define CreateFont CreateFontA
// Metrics of the selected font in logical units, as GDI gives them: each
// value is the device value converted on its own axis.
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* tm);
#define GetTextMetrics GetTextMetricsA
// The size needed when out is null; 0 when the buffer is smaller than the
// structure or the DC has no outline font.
UINT GetOutlineTextMetricsA(HDC dc, UINT size, OUTLINETEXTMETRICA* out);
#define GetOutlineTextMetrics GetOutlineTextMetricsA
int GetTextFaceA(HDC dc, int count, LPSTR name);
#define GetTextFace GetTextFaceA
// Widths and extents in logical units: the device advances of the 8-bit
// codes, without kerning or shaping, converted once.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
#define GetTextExtentPoint32 GetTextExtentPoint32A
BOOL GetCharWidthA(HDC dc, UINT first, UINT last, int* widths);
#define GetCharWidth GetCharWidthA
// Only GGO_METRICS: the glyph's black box, origin and advance in device
// pixels (GDI does not convert these).
DWORD GetGlyphOutlineA(HDC dc, UINT code, UINT format, GLYPHMETRICS* gm, DWORD size, void* buffer, const MAT2* mat);
#define GetGlyphOutline GetGlyphOutlineA
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
#define TextOut TextOutA
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const int* dx);
#define ExtTextOut ExtTextOutA

namespace qv {

// Writes the bitmap selected into an image DC (or the bitmap itself) as a
// PNG file. FALSE when the DC has no image or the file cannot be written.
BOOL SaveDCAsPng(HDC dc, const char* path);
BOOL SaveBitmapAsPng(HBITMAP bitmap, const char* path);
// Reads a PNG file into a new bitmap (null when it is not a readable PNG).
HBITMAP LoadBitmapFromPng(const char* path);
// The raw 32-bit pixels of a bitmap (0x00RRGGBB each, rows of `stride`
// bytes); null for a handle that is not a bitmap.
const BYTE* BitmapBits(HBITMAP bitmap, int* width, int* height, int* stride);

// Receives every call made on a DC, with its arguments in logical units as
// the caller passed them. Tests attach one to check what layout code draws
// without depending on pixels.
class DCRecorder {
 public:
  virtual ~DCRecorder() = default;
  virtual void Record(const char* call, const char* arguments) = 0;
};
// Attaches a recorder (null detaches); the DC does not own it.
void SetDCRecorder(HDC dc, DCRecorder* recorder);

// Font configuration. Faces are found through fontconfig and the
// substitution table of the system's face names; an application font folder
// (the plug-in's own fonts) is added to what the system has.
BOOL AddApplicationFontFolder(const char* path);
// Tests: only the fonts of these folders (and the application folders)
// count until ResetFontConfiguration.
BOOL UseOnlyFontFolders(const char* const* folders, int count);
// Back to the system's fonts plus the application folders; fonts already
// created keep their faces.
void ResetFontConfiguration();
// The name of the glyph that the selected font draws for an 8-bit code
// ("alpha"), empty when the face has no glyph names.
BOOL GetGlyphNameForCode(HDC dc, UINT code, char* name, int size);
// The faces a person may choose (the font dialog's list), sorted without
// regard to case: every installed scalable family and the system's face
// names whose substitute is installed; with trueTypeOnly, only those of
// TrueType or OpenType files. Calls each once per face.
void EnumChoosableFaces(BOOL trueTypeOnly, void (*each)(const char* face, void* context), void* context);

}  // namespace qv
