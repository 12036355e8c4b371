// Bitmaps beyond the window surfaces: device-independent bitmaps (DIBs)
// turned into device bitmaps, monochrome bitmaps, logical palettes and the
// block transfers (BitBlt) between device contexts.
//
// Colour and monochrome follow GDI's rules: copying a colour source into a
// monochrome bitmap gives 1 (white) where the source pixel has the source
// DC's background colour and 0 elsewhere; copying a monochrome source into
// a colour target gives the target DC's background colour for 1 and its
// text colour for 0. The layer's surfaces are true colour: a palette is
// kept and can be selected, but realising one changes no colour.
#pragma once

#include <cstddef>

#include "platform/wingdi.h"

struct HPALETTE__;
typedef HPALETTE__* HPALETTE;

#pragma pack(push, 2)
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // positive: the rows are stored bottom-up
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
typedef LOGPALETTE* LPLOGPALETTE;

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr DWORD CBM_INIT = 4;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

constexpr int DEFAULT_PALETTE = 15;  // stock object
constexpr UINT OBJ_PAL = 5;
constexpr int RC_PALETTE = 0x100;
constexpr int SIZEPALETTE = 104;

// Raster operations of BitBlt: S the source, D the destination.
constexpr DWORD SRCCOPY = 0x00CC0020;     // S
constexpr DWORD SRCPAINT = 0x00EE0086;    // D | S
constexpr DWORD SRCAND = 0x008800C6;      // D & S
constexpr DWORD SRCINVERT = 0x00660046;   // D ^ S
constexpr DWORD SRCERASE = 0x00440328;    // S & ~D
constexpr DWORD NOTSRCCOPY = 0x00330008;  // ~S
constexpr DWORD NOTSRCERASE = 0x001100A6; // ~(D | S)
constexpr DWORD MERGEPAINT = 0x00BB0226;  // D | ~S
// D & ~S has no name of its own in the system's headers.
constexpr DWORD ROP_DSna = 0x00220326;

// Palette messages: a window realises its palette when it gets the focus
// (WM_QUERYNEWPALETTE) and after another window changed the system
// palette (WM_PALETTECHANGED, wParam the window that did).
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTEISCHANGING = 0x0310;
constexpr UINT WM_PALETTECHANGED = 0x0311;

// A device bitmap from a DIB: the header, its colour table (RGB values,
// or with DIB_PAL_COLORS 16-bit indexes into the DC's selected palette)
// and the bits. 1, 4, 8, 24 and 32 bits a pixel, BI_RGB only; null for
// anything else, or without CBM_INIT (a blank bitmap of the size).
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
// A bitmap of 1 bit a pixel (monochrome, rows padded to 16 bits, 1 =
// white) or of 24 or 32; bits may be null (black).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);

HPALETTE CreatePalette(const LOGPALETTE* palette);
// The DC's palette before; the stock DEFAULT_PALETTE until one was selected.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// The number of system palette entries that changed: always 0 here.
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);

// Copies a block of pixels: the destination rectangle in the destination's
// logical units, the source origin in the source's; the size in device
// pixels is the destination's. Drawing keeps to the destination's clip.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rop);
// BitBlt from a source block of its own size, stretched or shrunk over
// the destination rectangle; each destination pixel takes its nearest
// source pixel.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, int sourceWidth,
                int sourceHeight, DWORD rop);

// Draws a block of a DIB (header, colour table, bits as CreateDIBitmap
// reads them) stretched or shrunk over the destination rectangle. The
// source rectangle is in the picture's own rows: for a bottom-up DIB, ySrc
// counts from its bottom row, as the system does. Answers the number of
// rows drawn, 0 when the DIB cannot be read.
//
// The block transfers work out only the part of the destination that its
// surface and clip region let show, and convert only the pixels of the
// picture that part takes; a printer's page gets the picture at its own
// resolution, scaled by the page, when that is the smaller.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

namespace qv {
// Whether `size` bytes from `dib` hold a whole packed DIB that
// CreateDIBitmap can read (header, colour table and every row); on success
// the colour table and the bits are given.
bool CheckPackedDib(const void* dib, size_t size, const RGBQUAD** colours, int* colourCount, const BYTE** bits);
// Makes the nth surface the block transfers ask for from now on fail, as
// when memory runs out (0: none fails).
void SetBlitSurfaceFailureForTest(int nth);
}  // namespace qv
