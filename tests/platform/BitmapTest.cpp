/*
 * Builds small pictures byte by byte and checks what the platform layer's GDI functions make of
 * them: DIB checking, bitmap creation, block transfers, palettes, icons, numbered resources and a
 * dialog's label font. Most picture tests pass a PackedDib through FromDib, which validates it and
 * creates a device bitmap, and then compare single pixels through PixelOf or GetPixel. Tests on
 * bare memory DCs use plain TEST, while those that need real windows derive from WindowTest and
 * let the windows settle before drawing. GDI objects are shared by handle, so a test must take an
 * object out of its DC, or delete the DC, before it deletes the object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Bitmaps.h"
#include "platform/CDC.h"
#include "platform/CDialog.h"
#include "platform/CWnd.h"
#include "platform/DialogTemplate.h"
#include "platform/Icons.h"
#include "platform/ProgramFolder.h"
#include "platform/ResourceModule.h"
#include "platform/Resources.h"
#include "platform/WindowLayer.h"
#include "tests/platform/WindowTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace qvtest {
namespace {

// Appends the low byte first, so 0x1234 goes out as 34 12, the byte order of BMP and ICO files.
void Put16(std::string& s, uint16_t v) { s.append({char(v & 0xFF), char(v >> 8)}); }
void Put32(std::string& s, uint32_t v) {
  Put16(s, uint16_t(v));
  Put16(s, uint16_t(v >> 16));
}

struct Rgb {
  BYTE r, g, b;
};

// A packed 8-bit DIB (header, colour table, rows bottom-up unless topDown)
// of the pixels, given row by row from the top as indexes into colours.
std::string PackedDib(int width, const std::vector<std::vector<BYTE>>& rows, const std::vector<Rgb>& colours,
                      bool topDown = false, int bpp = 8, int heightFactor = 1) {
  int height = int(rows.size());
  std::string s;
  // The fields from here to the second zero after the colour count form the 40-byte
  // BITMAPINFOHEADER, in its fixed order. CheckPackedDib's test patches them by offset, so moving
  // one changes what that test damages.
  Put32(s, 40);
  Put32(s, uint32_t(width));
  // A negative height marks rows stored from the top. An icon image passes heightFactor 2, because
  // its header counts the colour rows and the mask rows together, although only the colour rows
  // are appended here.
  Put32(s, uint32_t(topDown ? -height * heightFactor : height * heightFactor));
  Put16(s, 1);
  Put16(s, uint16_t(bpp));
  Put32(s, 0);
  Put32(s, 0);
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, uint32_t(colours.size()));
  Put32(s, 0);
  // A colour table entry is stored blue, green, red and a reserved zero, the reverse of Rgb's
  // order.
  for (const Rgb& c : colours) s.append({char(c.b), char(c.g), char(c.r), 0});
  // DIB rows are padded to whole 32-bit units: 3 pixels of 8 bits are 24 bits, (24 + 31) / 32 = 1
  // unit, so 4 bytes. Nine pixels of 1 bit also take 4 bytes.
  size_t rowBytes = (size_t(width) * size_t(bpp) + 31) / 32 * 4;
  for (int k = 0; k < height; ++k) {
    // Without topDown the first row written is the picture's last: with height 2, k = 0 takes
    // rows[1].
    const auto& row = rows[size_t(topDown ? k : height - 1 - k)];
    std::string packed(rowBytes, '\0');
    for (int x = 0; x < width; ++x) {
      if (bpp == 8) packed[size_t(x)] = char(row[size_t(x)]);
      // The left pixel of a pair goes into the high four bits, so indexes 1 and 2 side by side
      // make the byte 0x12.
      if (bpp == 4) packed[size_t(x / 2)] |= char(row[size_t(x)] << (x % 2 ? 0 : 4));
      // The leftmost pixel is the highest bit: x = 0 shifts by 7, and x = 8 starts the next byte,
      // again at bit 7.
      if (bpp == 1) packed[size_t(x / 8)] |= char(row[size_t(x)] << (7 - x % 8));
    }
    s += packed;
  }
  return s;
}

std::string BmpFile(const std::string& dib) {
  std::string s = "BM";
  // The file size counts the 14 bytes of the file header as well as the DIB behind it.
  Put32(s, uint32_t(14 + dib.size()));
  Put32(s, 0);
  Put32(s, 14 + 40);
  return s + dib;
}

// Makes a device bitmap from a packed DIB, which the caller must delete. CheckPackedDib finds
// where the pixels start behind the colour table. Both info and bits point into dib, so the string
// has to live until the call returns. If the check fails, bits stays null and CreateDIBitmap is
// asked to initialise from nothing, which it answers with null.
HBITMAP FromDib(const std::string& dib, HDC dc = nullptr, UINT usage = DIB_RGB_COLORS) {
  auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
  const BYTE* bits = nullptr;
  EXPECT_TRUE(qv::CheckPackedDib(dib.data(), dib.size(), nullptr, nullptr, &bits));
  return CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, bits, info, usage);
}

// Reads the bitmap's surface directly, without a DC. A pixel is 32 bits with red in bits 16 to 23,
// also for one-bit bitmaps, while a COLORREF keeps red in its lowest byte; hence the reordering.
// The stride is in bytes, so the row is found on the byte pointer before the cast.
COLORREF PixelOf(HBITMAP b, int x, int y) {
  int w = 0, h = 0, stride = 0;
  const BYTE* p = qv::BitmapBits(b, &w, &h, &stride);
  uint32_t v = reinterpret_cast<const uint32_t*>(p + size_t(y) * size_t(stride))[x];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// A memory DC holding a new 1 x 1 bitmap of the colour (or a mono one).
struct OnePixel {
  explicit OnePixel(COLORREF c, bool mono = false) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = mono ? CreateBitmap(1, 1, 1, 1, nullptr) : CreateBitmap(1, 1, 1, 32, nullptr);
    old = SelectObject(dc, bitmap);
    SetPixel(dc, 0, 0, c);
  }
  ~OnePixel() {
    // The old bitmap goes back first, because a bitmap still selected into a DC can't be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF Get() const { return GetPixel(dc, 0, 0); }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

TEST(BitmapTest, PackedDibsAreCheckedBeforeTheyAreRead) {
  const std::string good = PackedDib(3, {{0, 1, 2}, {2, 1, 0}}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
  int count = 0;
  const RGBQUAD* colours = nullptr;
  const BYTE* bits = nullptr;
  ASSERT_TRUE(qv::CheckPackedDib(good.data(), good.size(), &colours, &count, &bits));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(colours[1].rgbGreen, 255);
  // The pixels follow the 40-byte header and three colours of 4 bytes. The two rows of 4 bytes
  // behind them make 60 bytes in all, so cutting off one byte below already leaves a row short.
  EXPECT_EQ(bits - reinterpret_cast<const BYTE*>(good.data()), 40 + 12);

  // Copies the good DIB and overwrites one header field. The value's first bytes in memory are
  // used, which on a little-endian machine are its low ones; planes (offset 12) and bits a pixel
  // (offset 14) are 16-bit fields and so pass 2 for bytes.
  auto patched = [&](size_t offset, uint32_t value, size_t bytes = 4) {
    std::string s = good;
    std::memcpy(s.data() + offset, &value, bytes);
    return s;
  };
  struct Row {
    std::string dib;
    const char* why;
  } bad[] = {
      {good.substr(0, good.size() - 1), "a row short"},
      {good.substr(0, 30), "header short"},
      {patched(0, 12), "header size below 40"},
      {patched(4, 0), "width 0"},
      {patched(4, 40000), "width too large"},
      {patched(8, 0), "height 0"},
      {patched(8, 0x80000000u), "height INT_MIN"},
      {patched(12, 2, 2), "two planes"},
      {patched(14, 16, 2), "16 bits a pixel"},
      {patched(16, BI_RLE8), "compressed"},
      {patched(32, 0xFFFFFFFFu), "colours used overflows"},
      {patched(32, 257), "more colours than 8 bits index"},
  };
  // The three results are optional: null pointers ask for the verdict alone.
  for (const Row& r : bad) EXPECT_FALSE(qv::CheckPackedDib(r.dib.data(), r.dib.size(), nullptr, nullptr, nullptr)) << r.why;
  EXPECT_FALSE(qv::CheckPackedDib(nullptr, 100, nullptr, nullptr, nullptr));
}

TEST(BitmapTest, DibsOfEveryDepthBecomeDeviceBitmaps) {
  const std::vector<Rgb> colours = {{255, 0, 255}, {255, 0, 0}, {0, 0, 255}, {10, 20, 30}};
  const std::vector<std::vector<BYTE>> rows = {{0, 1, 2}, {3, 0, 1}};
  const COLORREF expected[2][3] = {{RGB(255, 0, 255), RGB(255, 0, 0), RGB(0, 0, 255)},
                                   {RGB(10, 20, 30), RGB(255, 0, 255), RGB(255, 0, 0)}};
  // The four combinations of depth and row order describe the same picture, so one table of
  // expected colours serves them all.
  for (int bpp : {8, 4}) {
    for (bool topDown : {false, true}) {
      HBITMAP b = FromDib(PackedDib(3, rows, colours, topDown, bpp));
      ASSERT_NE(b, nullptr);
      BITMAP bm{};
      EXPECT_EQ(GetObject(b, sizeof bm, &bm), int(sizeof bm));
      EXPECT_EQ(bm.bmWidth, 3);
      EXPECT_EQ(bm.bmHeight, 2);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelOf(b, x, y), expected[y][x]) << bpp << topDown << x << y;
      DeleteObject(b);
    }
  }
  // One bit a pixel.
  HBITMAP mono = FromDib(PackedDib(9, {{1, 0, 0, 0, 0, 0, 0, 0, 1}}, {{0, 0, 0}, {0, 200, 0}}, false, 1));
  EXPECT_EQ(PixelOf(mono, 0, 0), RGB(0, 200, 0));
  EXPECT_EQ(PixelOf(mono, 1, 0), RGB(0, 0, 0));
  // Pixel 8 is the top bit of the row's second byte, so this catches a reader that stays within
  // the first one.
  EXPECT_EQ(PixelOf(mono, 8, 0), RGB(0, 200, 0));
  DeleteObject(mono);
  // Indexes into the DC's palette.
  LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
  HPALETTE pal = CreatePalette(&lp);
  HDC dc = CreateCompatibleDC(nullptr);
  // The palette has to be in the DC before the bitmap is made, since DIB_PAL_COLORS turns the
  // table's entries into colours through the DC's palette at creation.
  SelectPalette(dc, pal, FALSE);
  std::string dib = PackedDib(1, {{0}}, {{0, 0, 0}});
  std::memset(dib.data() + 40, 0, 4);  // palette index 0 in the table's place
  HBITMAP indexed = FromDib(dib, dc, DIB_PAL_COLORS);
  EXPECT_EQ(PixelOf(indexed, 0, 0), RGB(1, 2, 3));
  DeleteObject(indexed);
  // The DC goes before the palette, because a palette that is still selected refuses to be
  // deleted.
  DeleteDC(dc);
  DeleteObject(pal);
  // Without CBM_INIT the bitmap is blank; unsupported forms give null.
  BITMAPINFOHEADER h{40, 4, 4, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  HBITMAP blank = CreateDIBitmap(nullptr, &h, 0, nullptr, nullptr, 0);
  EXPECT_NE(blank, nullptr);
  DeleteObject(blank);
  // CBM_INIT promises pixels, so null bits are a failure here, though the same header without the
  // flag gave a blank bitmap.
  EXPECT_EQ(CreateDIBitmap(nullptr, &h, CBM_INIT, nullptr, nullptr, 0), nullptr);
  h.biWidth = 0;
  EXPECT_EQ(CreateDIBitmap(nullptr, &h, 0, nullptr, nullptr, 0), nullptr);
}

// A DIB drawn straight from its bits, stretched: every destination pixel
// takes its nearest source pixel; bottom-up rows count from the bottom.
TEST(BitmapTest, StretchDIBitsDrawsABlockOfThePicture) {
  const std::vector<Rgb> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  const std::vector<std::vector<BYTE>> rows = {{0, 1}, {2, 3}};
  for (bool topDown : {false, true}) {
    const std::string dib = PackedDib(2, rows, colours, topDown);
    auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    const BYTE* bits = nullptr;
    ASSERT_TRUE(qv::CheckPackedDib(dib.data(), dib.size(), nullptr, nullptr, &bits));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateBitmap(4, 4, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    // The answer is the number of source rows taken, 2, and not the 4 rows drawn. Twice the size
    // means that target pixel (3, 1) shows source pixel (1, 0), which is green.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, bits, info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0)) << topDown;
    EXPECT_EQ(GetPixel(dc, 3, 1), RGB(0, 255, 0)) << topDown;
    EXPECT_EQ(GetPixel(dc, 1, 3), RGB(0, 0, 255)) << topDown;
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(9, 9, 9)) << topDown;
    // The lower right pixel of the picture alone, over the whole target.
    // Bottom-up: its row is the bottom one, row 0 from the bottom.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 1, topDown ? 1 : 0, 1, 1, bits, info, DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(9, 9, 9)) << topDown;
    // Without a header the pixels can't be interpreted, and the answer is 0 rows.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, bits, nullptr, DIB_RGB_COLORS, SRCCOPY), 0);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
  }
}

// A destination far larger than what it is drawn on: only the part that
// shows is worked out, so a picture stretched past the largest surface
// (32767 pixels a side) still shows there, from its own pixels, whether it
// comes from a DIB or from another DC.
TEST(BitmapTest, ABlockFarLargerThanItsTargetDrawsThePartThatShows) {
  const std::vector<Rgb> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  const std::string dib = PackedDib(2, {{0, 1}, {2, 3}}, colours);
  auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
  const BYTE* bits = nullptr;
  ASSERT_TRUE(qv::CheckPackedDib(dib.data(), dib.size(), nullptr, nullptr, &bits));
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateBitmap(10, 10, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  HBITMAP picture = FromDib(dib);
  HDC from = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFrom = SelectObject(from, picture);
  // Two source columns over 40000 pixels give each one 20000. With the corner at -39990 the
  // target's x from 0 to 9 is 39990 to 39999 of the block, inside the second column; y works the
  // same way. The whole target therefore shows one colour, which both of its opposite corners
  // confirm.
  const struct {
    int x, y;         // the destination's corner
    COLORREF corner;  // what the target's pixels show
  } rows[] = {{0, 0, RGB(255, 0, 0)}, {-39990, 0, RGB(0, 255, 0)}, {0, -39990, RGB(0, 0, 255)},
              {-39990, -39990, RGB(9, 9, 9)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
    PatBlt(dc, 0, 0, 10, 10, WHITENESS);
    EXPECT_EQ(StretchDIBits(dc, row.x, row.y, 40000, 40000, 0, 0, 2, 2, bits, info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(GetPixel(dc, 0, 0), row.corner);
    EXPECT_EQ(GetPixel(dc, 9, 9), row.corner);
    // The target is whitened again so that StretchBlt can't pass on the pixels StretchDIBits has
    // just left there.
    PatBlt(dc, 0, 0, 10, 10, WHITENESS);
    EXPECT_TRUE(StretchBlt(dc, row.x, row.y, 40000, 40000, from, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(GetPixel(dc, 0, 0), row.corner);
    EXPECT_EQ(GetPixel(dc, 9, 9), row.corner);
  }
  // Clipped away entirely: nothing drawn, and no failure.
  PatBlt(dc, 0, 0, 10, 10, WHITENESS);
  // The corner (20, 20) lies beyond the 10 x 10 target. The answer is still the 2 source rows, so
  // a caller can tell a clipped block from a failed one.
  EXPECT_EQ(StretchDIBits(dc, 20, 20, 40000, 40000, 0, 0, 2, 2, bits, info, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(GetPixel(dc, 9, 9), RGB(255, 255, 255));
  SelectObject(from, oldFrom);
  DeleteDC(from);
  DeleteObject(picture);
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
}

// Every surface a block transfer makes may fail, as when memory runs out:
// the transfer then draws nothing and answers its failure; it never
// writes through what it did not get. The source reaches past its bitmap,
// so that the transfer needs the mask of the pixels it lacks.
TEST(BitmapTest, EverySurfaceATransferMakesMayFail) {
  const std::string dib = PackedDib(2, {{0, 1}, {2, 3}}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}});
  auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
  const BYTE* bits = nullptr;
  ASSERT_TRUE(qv::CheckPackedDib(dib.data(), dib.size(), nullptr, nullptr, &bits));
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateBitmap(8, 8, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  HBITMAP picture = FromDib(dib);
  HDC from = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFrom = SelectObject(from, picture);
  for (int nth = 1; nth <= 3; ++nth) {
    SCOPED_TRACE(nth);
    PatBlt(dc, 0, 0, 8, 8, WHITENESS);
    // Makes the nth surface created from here on fail. It is set again before the second transfer
    // so that the count starts afresh, and set to 0 afterwards so that later transfers and tests
    // aren't affected.
    qv::SetBlitSurfaceFailureForTest(nth);
    // The source block is 4 x 4 but the picture is only 2 x 2, which is what brings the mask of
    // missing pixels into play.
    const BOOL blitted = StretchBlt(dc, 0, 0, 8, 8, from, 0, 0, 4, 4, SRCCOPY);
    qv::SetBlitSurfaceFailureForTest(nth);
    const int rows = StretchDIBits(dc, 0, 0, 8, 8, 0, 0, 4, 4, bits, info, DIB_RGB_COLORS, SRCCOPY);
    qv::SetBlitSurfaceFailureForTest(0);
    // StretchBlt makes two surfaces, so failing the third leaves it untouched. StretchDIBits makes
    // a third one and fails in that round too.
    if (nth <= 2) {
      EXPECT_FALSE(blitted);
      // This is read after both transfers, so neither of them may have touched the white pixel.
      EXPECT_EQ(GetPixel(dc, 7, 7), RGB(255, 255, 255)) << "nothing drawn";
    } else {
      EXPECT_TRUE(blitted);
      EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    }
    EXPECT_EQ(rows, nth <= 3 ? 0 : 4) << "the DIB's transfer makes one surface more";
  }
  SelectObject(from, oldFrom);
  DeleteDC(from);
  DeleteObject(picture);
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
}

TEST(BitmapTest, MonochromeBitmapsHoldBlackAndWhite) {
  const BYTE bits[4] = {0xA0, 0x00, 0x40, 0x00};  // rows padded to 16 bits
  HBITMAP b = CreateBitmap(3, 2, 1, 1, bits);
  ASSERT_NE(b, nullptr);
  // 0xA0 is 1010 0000, which sets pixels 0 and 2 of the first row; 0x40 is 0100 0000, which sets
  // pixel 1 of the second. Without a DC's colours a 1 reads as white.
  EXPECT_EQ(PixelOf(b, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(PixelOf(b, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(PixelOf(b, 2, 0), RGB(255, 255, 255));
  EXPECT_EQ(PixelOf(b, 1, 1), RGB(255, 255, 255));
  BITMAP bm{};
  GetObject(b, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // Three bits rounded up to 16 are 2 bytes, the row layout CreateBitmap takes, unlike the 4-byte
  // rows of a DIB.
  EXPECT_EQ(bm.bmWidthBytes, 2);
  DeleteObject(b);
  // An 8-bit depth, two planes and a zero width each give null instead of a bitmap of another
  // form.
  EXPECT_EQ(CreateBitmap(3, 2, 1, 8, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(3, 2, 2, 1, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(0, 2, 1, 1, nullptr), nullptr);
}

TEST(BitmapTest, PalettesAreSelectedButRealiseNothingOnTrueColour) {
  // LOGPALETTE already contains one entry, so room for two more makes three. calloc leaves entries
  // 0 and 1 black.
  LOGPALETTE* lp = static_cast<LOGPALETTE*>(std::calloc(1, sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY)));
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  lp->palPalEntry[2] = {9, 8, 7, 0};
  CPalette palette;
  ASSERT_TRUE(palette.CreatePalette(lp));
  // The description is freed before the palette is read, so the entries checked below must come
  // from the palette's own copy.
  std::free(lp);
  EXPECT_EQ(palette.GetEntryCount(), 3);
  EXPECT_EQ(GetObjectType(palette), OBJ_PAL);
  PALETTEENTRY e[4] = {};
  // Four entries are asked for from index 1, but only 1 and 2 exist, so the answer is 2 and entry
  // 2 lands in e[1]. A start at 3 is already past the end and gives 0.
  EXPECT_EQ(GetPaletteEntries(palette, 1, 4, e), 2u);
  EXPECT_EQ(e[1].peRed, 9);
  EXPECT_EQ(GetPaletteEntries(palette, 3, 1, e), 0u);

  CClientDC screen(nullptr);
  CPalette* before = screen.SelectPalette(&palette, TRUE);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->m_hObject, GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(screen.RealizePalette(), 0u);
  // A selected palette is not deleted; once deselected it is.
  EXPECT_FALSE(DeleteObject(palette));
  // Selecting the earlier palette hands back the very CPalette object that was selected, and
  // releases it so that it can be deleted next.
  EXPECT_EQ(screen.SelectPalette(before, FALSE), &palette);
  EXPECT_TRUE(palette.DeleteObject());
  LOGPALETTE wrongVersion{0x200, 0, {}};
  EXPECT_EQ(CreatePalette(&wrongVersion), nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
}

TEST(BitmapTest, RasterOperationsCombineSourceAndDestination) {
  // The operations work on the bits of each channel. For red, SRCERASE is s & ~d = 0x3C & 0x0F =
  // 0x0C, and ROP_DSna is d & ~s = 0xF0 & 0xC3 = 0xC0.
  const COLORREF d = RGB(0xF0, 0x0F, 0x33), s = RGB(0x3C, 0x55, 0x0F);
  struct Row {
    DWORD rop;
    COLORREF result;
  } rows[] = {
      {SRCCOPY, s},
      {SRCAND, RGB(0x30, 0x05, 0x03)},
      {SRCPAINT, RGB(0xFC, 0x5F, 0x3F)},
      {SRCINVERT, RGB(0xCC, 0x5A, 0x3C)},
      {ROP_DSna, RGB(0xC0, 0x0A, 0x30)},
      {SRCERASE, RGB(0x0C, 0x50, 0x0C)},
      {NOTSRCCOPY, RGB(0xC3, 0xAA, 0xF0)},
  };
  for (const Row& r : rows) {
    // A fresh pair for each operation, since the one before has changed its destination.
    OnePixel dest(d), src(s);
    EXPECT_TRUE(BitBlt(dest.dc, 0, 0, 1, 1, src.dc, 0, 0, r.rop));
    EXPECT_EQ(dest.Get(), r.result) << std::hex << r.rop;
  }
  OnePixel dest(d), src(s);
  EXPECT_FALSE(BitBlt(dest.dc, 0, 0, 1, 1, src.dc, 0, 0, 0x00123456));
  // SRCCOPY needs a source and fails without one; BLACKNESS uses none, so a null source DC is
  // accepted for it.
  EXPECT_FALSE(BitBlt(dest.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  EXPECT_TRUE(BitBlt(dest.dc, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
  EXPECT_EQ(dest.Get(), RGB(0, 0, 0));
}

TEST(BitmapTest, ColourAndMonochromeConvertByTheBackgroundColour) {
  // Colour to mono: the source's background colour becomes 1 (white).
  for (COLORREF pixel : {RGB(255, 0, 255), RGB(255, 0, 0)}) {
    OnePixel mono(RGB(0, 0, 0), true), colour(pixel);
    // For this direction the background colour belongs to the source DC. Magenta equals it and
    // turns white; red differs and turns black.
    SetBkColor(colour.dc, RGB(255, 0, 255));
    BitBlt(mono.dc, 0, 0, 1, 1, colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(mono.Get(), pixel == RGB(255, 0, 255) ? RGB(255, 255, 255) : RGB(0, 0, 0));
  }
  // Mono to colour: 1 takes the target's background colour, 0 its text colour.
  for (bool white : {true, false}) {
    OnePixel mono(white ? RGB(255, 255, 255) : RGB(0, 0, 0), true), colour(RGB(1, 1, 1));
    // In this direction the colours come from the target DC. The pixel starts as (1, 1, 1), which
    // is neither of them, so a transfer that does nothing fails the check.
    SetBkColor(colour.dc, RGB(10, 20, 30));
    SetTextColor(colour.dc, RGB(40, 50, 60));
    BitBlt(colour.dc, 0, 0, 1, 1, mono.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(colour.Get(), white ? RGB(10, 20, 30) : RGB(40, 50, 60));
  }
}

// The transparent drawing the registration program does with masks:
// magenta pixels of the picture leave the target as it was.
TEST(BitmapTest, MaskedCopyLeavesTheTransparentColour) {
  HBITMAP picture = FromDib(PackedDib(2, {{0, 1}}, {{255, 0, 255}, {255, 0, 0}}));
  OnePixel unused(0);
  HDC target = CreateCompatibleDC(nullptr);
  HBITMAP targetBits = CreateBitmap(2, 1, 1, 32, nullptr);
  SelectObject(target, targetBits);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT all{0, 0, 2, 1};
  FillRect(target, &all, blue);
  DeleteObject(blue);

  HDC a = CreateCompatibleDC(target), b = CreateCompatibleDC(target), c = CreateCompatibleDC(target),
      d = CreateCompatibleDC(target);
  HBITMAP mask = CreateBitmap(2, 1, 1, 1, nullptr), copy = CreateBitmap(2, 1, 1, 32, nullptr),
          save = CreateBitmap(2, 1, 1, 32, nullptr);
  SelectObject(a, picture);
  SelectObject(b, mask);
  SelectObject(c, copy);
  SelectObject(d, save);
  // Set before the mask is made: this colour decides which pixels become 1 in it. Here the mask
  // comes out as white, black.
  SetBkColor(a, RGB(255, 0, 255));
  BitBlt(b, 0, 0, 2, 1, a, 0, 0, SRCCOPY);
  BitBlt(c, 0, 0, 2, 1, a, 0, 0, SRCCOPY);
  // Keeps the picture only where the mask is 0: magenta, red becomes black, red. The mask is
  // expanded through the text and background colours of the DC drawn to, so c and d must keep
  // their default black and white.
  BitBlt(c, 0, 0, 2, 1, b, 0, 0, ROP_DSna);
  BitBlt(d, 0, 0, 2, 1, target, 0, 0, SRCCOPY);
  // Keeps the target only where the mask is 1: blue, blue becomes blue, black.
  BitBlt(d, 0, 0, 2, 1, b, 0, 0, SRCAND);
  // At each pixel one of the two sides is black by now, so XOR simply joins them: blue, red.
  BitBlt(d, 0, 0, 2, 1, c, 0, 0, SRCINVERT);
  BitBlt(target, 0, 0, 2, 1, d, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(target, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(target, 1, 0), RGB(255, 0, 0));
  // The DCs go first, because they still hold the bitmaps deleted after them.
  for (HDC dc : {a, b, c, d, target}) DeleteDC(dc);
  for (HBITMAP bm : {picture, mask, copy, save, targetBits}) DeleteObject(bm);
}

// A monochrome block stretched and shrunk: each target pixel takes the
// nearest source pixel, and a one-bit source paints the target's text
// colour for 0 and its background colour for 1.
TEST(BitmapTest, StretchBltScalesTheSourceBlockOverTheTarget) {
  const BYTE bits[] = {0x40, 0, 0x80, 0};  // rows ".#" and "#." (1 = white)
  HBITMAP source = CreateBitmap(2, 2, 1, 1, bits);
  HDC from = CreateCompatibleDC(nullptr);
  SelectObject(from, source);
  HDC target = CreateCompatibleDC(nullptr);
  HBITMAP targetBits = CreateBitmap(6, 4, 1, 32, nullptr);
  SelectObject(target, targetBits);
  SetTextColor(target, RGB(200, 0, 0));
  SetBkColor(target, RGB(0, 0, 90));
  ASSERT_TRUE(StretchBlt(target, 0, 0, 4, 4, from, 0, 0, 2, 2, SRCCOPY));
  // T is the text colour and B the background colour. Each source pixel covers a 2 x 2 block, so
  // the source rows 0 1 and 1 0 give TTBB and BBTT, twice each.
  const char* const kExpected[] = {"TTBB", "TTBB", "BBTT", "BBTT"};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(GetPixel(target, x, y), kExpected[y][x] == 'T' ? RGB(200, 0, 0) : RGB(0, 0, 90)) << x << " " << y;
  // Shrunk to one column: the left column of the source.
  ASSERT_TRUE(StretchBlt(target, 5, 0, 1, 2, from, 0, 0, 2, 2, SRCCOPY));
  // Column 0 of the source holds 0 in its first row and 1 in its second, hence the text colour
  // above the background colour.
  EXPECT_EQ(GetPixel(target, 5, 0), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(target, 5, 1), RGB(0, 0, 90));
  EXPECT_EQ(GetPixel(target, 4, 0), RGB(0, 0, 0));  // outside both blocks
  EXPECT_FALSE(StretchBlt(target, 0, 0, 4, 4, nullptr, 0, 0, 2, 2, SRCCOPY));
  DeleteDC(from);
  DeleteDC(target);
  DeleteObject(source);
  DeleteObject(targetBits);
}

class WindowBitmapTest : public WindowTest {};

TEST_F(WindowBitmapTest, BitBltIntoAWindowKeepsToItsClientAreaAndMapping) {
  // The rectangles give edges, not sizes: the child covers x from 50 to 90 and y from 20 to 60 of
  // its parent, 40 pixels each way.
  HWND top = Make("top", nullptr, 0, {0, 0, 200, 100});
  HWND child = Make("child", top, 0, {50, 20, 90, 60});
  Settle();
  HBITMAP red = FromDib(PackedDib(1, {{0}}, {{255, 0, 0}}));
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, red);
  HDC dc = GetDC(child);
  // Logical units of twice the pixel: (3, 4) is pixel (6, 8) of the child.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 2, 2, nullptr);
  EXPECT_TRUE(BitBlt(dc, 3, 4, 1, 1, mem, 0, 0, SRCCOPY));
  ReleaseDC(child, dc);
  HDC whole = GetDC(top);
  // Read through the parent's DC, the child's pixel (6, 8) is (50 + 6, 20 + 8) = (56, 28).
  EXPECT_EQ(GetPixel(whole, 56, 28), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(whole, 57, 29), RGB(255, 0, 0));  // stretched over the block of 2 x 2 pixels
  ReleaseDC(top, whole);
  // Outside the child nothing is drawn.
  dc = GetDC(child);
  // The child is only 40 pixels wide, so x = 45 lies past its right edge.
  BitBlt(dc, 45, 0, 1, 1, mem, 0, 0, SRCCOPY);
  ReleaseDC(child, dc);
  whole = GetDC(top);
  EXPECT_NE(GetPixel(whole, 140, 20), RGB(255, 0, 0));
  EXPECT_NE(GetPixel(whole, 141, 21), RGB(255, 0, 0));
  ReleaseDC(top, whole);
  DeleteDC(mem);
  DeleteObject(red);
}

// A child window that reaches past its parent's left and top edges is
// drawn in every pixel of it that shows, its far right and bottom parts
// included; what lies outside its parent is not drawn.
TEST_F(WindowBitmapTest, AChildPartlyOutsideItsParentIsDrawnWhereverItShows) {
  HWND top = Make("top", nullptr, 0, {0, 0, 200, 100});
  HWND child = Make("child", top, 0, {-50, -30, 150, 90});
  Settle();
  HBITMAP red = FromDib(PackedDib(1, {{0}}, {{255, 0, 0}}));
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, red);
  HDC dc = GetDC(child);
  // Child (190, 110) is the parent's (140, 80); child (40, 20) the
  // parent's (-10, -10), outside it.
  const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  const RECT block{180, 100, 190, 110};
  FillRect(dc, &block, blue);
  EXPECT_TRUE(StretchBlt(dc, 190, 110, 4, 4, mem, 0, 0, 1, 1, SRCCOPY));
  // The block covers -10 to 10 of the parent in both directions, so its lower right quarter shows,
  // starting at the parent's (0, 0).
  EXPECT_TRUE(StretchBlt(dc, 40, 20, 20, 20, mem, 0, 0, 1, 1, SRCCOPY));
  ReleaseDC(child, dc);
  HDC whole = GetDC(top);
  EXPECT_EQ(GetPixel(whole, 135, 75), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(whole, 141, 81), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(whole, 0, 0), RGB(255, 0, 0)) << "the part of the block inside the parent";
  ReleaseDC(top, whole);
  DeleteObject(blue);
  DeleteDC(mem);
  DeleteObject(red);
}

// Makes a whole ICO file: a 6-byte header, one 16-byte directory entry and a DIB whose colour rows
// are followed by a one-bit mask. The side goes into single bytes of the entry, so it must stay
// below 256.
std::string IconFile(int side) {
  // One 8-bit image: a red square whose left half is masked out.
  std::vector<std::vector<BYTE>> rows(size_t(side), std::vector<BYTE>(size_t(side), 1));
  std::string dib = PackedDib(side, rows, {{0, 0, 0}, {255, 0, 0}}, false, 8, 2);
  size_t andRow = (size_t(side) + 31) / 32 * 4;
  for (int y = 0; y < side; ++y) {
    std::string row(andRow, '\0');
    // A set mask bit leaves the background alone. For side 32 the first two bytes of each 4-byte
    // mask row become 0xFF. The rows are alike, so their bottom-up order makes no difference.
    for (int x = 0; x < side / 2; ++x) row[size_t(x / 8)] |= char(0x80 >> (x % 8));
    dib += row;
  }
  std::string s;
  Put16(s, 0);
  Put16(s, 1);
  Put16(s, 1);
  s.append({char(side), char(side), 0, 0});
  Put16(s, 1);
  Put16(s, 8);
  Put32(s, uint32_t(dib.size()));
  // The image starts behind header and entry, 6 + 16 = 22 bytes into the file.
  Put32(s, 22);
  return s + dib;
}

TEST_F(WindowBitmapTest, ResourcesAreFoundByNumberInTheProgramsOwnModule) {
  std::string dib = PackedDib(2, {{0, 1}}, {{1, 2, 3}, {4, 5, 6}});
  std::string error;
  ASSERT_TRUE(qv::AddModuleResource("test/res/9901.bmp", BmpFile(dib), &error)) << error;
  ASSERT_TRUE(qv::AddModuleResource("test/res/9902.ico", IconFile(32), &error)) << error;
  ASSERT_TRUE(qv::AddModuleResource("test/res/9901.bmp", BmpFile(dib), &error)) << error;  // the same file again
  struct Bad {
    const char* name;
    std::string bytes;
  } bad[] = {{"test/res/9901x.bmp", BmpFile(dib)},
             {"test/res/9903.png", "x"},
             {"test/res/nine.bmp", BmpFile(dib)},
             {"test/res/9904.bmp", "BM"},
             {"test/other/9901.bmp", BmpFile(dib)}};
  // The refused cases are a name that isn't purely a number, an extension of no known type, a BMP
  // cut off after its first two letters, and a folder other than res.
  for (const Bad& b : bad) EXPECT_FALSE(qv::AddModuleResource(b.name, b.bytes, &error)) << b.name;

  HRSRC r = FindResource(nullptr, "#9901", RT_BITMAP);
  ASSERT_NE(r, nullptr);
  // A null module and the program's own instance mean the same, as do "#9901" and the number
  // itself; each lookup gives the same handle.
  EXPECT_EQ(FindResource(AfxGetInstanceHandle(), MAKEINTRESOURCE(9901), RT_BITMAP), r);
  // The resource is the bare DIB: the 14 bytes of the file header have been dropped, as the
  // comparison of the contents confirms.
  EXPECT_EQ(SizeofResource(nullptr, r), dib.size());
  EXPECT_EQ(std::memcmp(LockResource(LoadResource(nullptr, r)), dib.data(), dib.size()), 0);
  EXPECT_EQ(FindResource(nullptr, "#9901", RT_ICON), nullptr);
  // Without the '#' the digits are a name and not a number, so nothing is found.
  EXPECT_EQ(FindResource(nullptr, "9901", RT_BITMAP), nullptr);
  EXPECT_EQ(FindResource(nullptr, "#99x", RT_BITMAP), nullptr);
  EXPECT_EQ(qv::ResourceNumber("#"), -1);
  // A resource number has to fit into 16 bits, and 70000 is above 65535.
  EXPECT_EQ(qv::ResourceNumber("#70000"), -1);

  // Icons: the image with its mask, on windows as their icons.
  HICON icon = LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(9902));
  ASSERT_NE(icon, nullptr);
  int w = 0, h = 0;
  EXPECT_TRUE(qv::GetIconSize(icon, &w, &h));
  EXPECT_EQ(w, 32);
  HWND top = Make("top", nullptr, 0, {0, 0, 100, 100});
  Settle();
  HDC dc = GetDC(top);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  RECT all{0, 0, 100, 100};
  // The green ground makes the masked half visible: the icon is drawn at x = 10, so its column 5
  // lies in the masked left 16 columns and column 20 in the red right half.
  FillRect(dc, &all, green);
  DeleteObject(green);
  EXPECT_TRUE(DrawIcon(dc, 10, 10, icon));
  EXPECT_EQ(GetPixel(dc, 10 + 5, 20), RGB(0, 255, 0));   // masked
  EXPECT_EQ(GetPixel(dc, 10 + 20, 20), RGB(255, 0, 0));  // drawn
  ReleaseDC(top, dc);
  CWnd* wnd = CWnd::FromHandle(top);
  // SetIcon answers the icon it replaces, null the first time. The large and the small icon are
  // kept apart, so the small one stays null.
  EXPECT_EQ(wnd->SetIcon(icon, TRUE), nullptr);
  EXPECT_EQ(wnd->GetIcon(TRUE), icon);
  EXPECT_EQ(wnd->GetIcon(FALSE), nullptr);
  EXPECT_EQ(wnd->SetIcon(nullptr, TRUE), icon);
  EXPECT_NE(LoadIcon(nullptr, IDI_APPLICATION), nullptr);
  // The system's stock icon can't be destroyed. An icon loaded from the program can be, but only
  // once, and its handle then no longer draws.
  EXPECT_FALSE(DestroyIcon(LoadIcon(nullptr, IDI_APPLICATION)));
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
  dc = GetDC(top);
  EXPECT_FALSE(DrawIcon(dc, 0, 0, icon));
  ReleaseDC(top, dc);

  // A language bundle carries no pictures: the program's own answer.
  std::string folder = (std::filesystem::temp_directory_path() / "qvtest-bitmap-bundle").string();
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/PRZorTST.res") << "QVRES 1\n";
  // The program's path is moved into the temporary folder so that the bundle written there is
  // found by its bare file name.
  qv::SetProgramPathForTest((folder + "/prog").c_str());
  HINSTANCE bundle = qv::LoadResourceBundle("PRZorTST.res");
  ASSERT_NE(bundle, nullptr);
  AfxSetResourceHandle(bundle);
  // The bundle holds nothing but its header line, so the search goes on to the program's module
  // and ends at the same resource r. An instance handle that belongs to no module gets no such
  // second search.
  EXPECT_EQ(FindResource(AfxGetResourceHandle(), "#9901", RT_BITMAP), r);
  EXPECT_NE(LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(9902)), nullptr);
  EXPECT_EQ(FindResource(reinterpret_cast<HINSTANCE>(uintptr_t(77)), "#9901", RT_BITMAP), nullptr);
  std::filesystem::remove_all(folder);
}

TEST_F(WindowBitmapTest, TopmostDialogsComeToTheForegroundAndStaticsTakeFonts) {
  ASSERT_TRUE(qv::AddDialogTemplates("topmost-test.dlg", R"(DIALOG 9310 0 0 120 60
STYLE WS_POPUP WS_CAPTION DS_MODALFRAME WS_EX_TOPMOST
CAPTION "Top"
FONT 8 "MS Shell Dlg"
CONTROL "WWWWWWWW" 5 STATIC 5 5 100 12
CONTROL "OK" 1 BUTTON 5 30 40 14 BS_DEFPUSHBUTTON
)"));
  struct Dialog : CDialog {
    Dialog() : CDialog(9310) {}
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      SetForegroundWindow(m_hWnd);
      return TRUE;
    }
  } d;
  int darkPlain = 0, darkBold = 0;
  HFONT bold = nullptr;
  ScriptedDialogs script;
  // The step runs while DoModal below is showing the dialog. It therefore stores its counts and
  // the font in variables that outlive the dialog, and they are compared afterwards.
  script.Next().Do([&](HWND h) {
    EXPECT_TRUE(GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetForegroundWindow(), h);
    HWND label = GetDlgItem(h, 5);
    auto dark = [&] {
      // Pending paint messages have to be handled first, or the count would see the label as it
      // was before the font change.
      qv::PumpMessages();
      RECT r{};
      GetClientRect(label, &r);
      HDC dc = GetDC(label);
      int n = 0;
      for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) n += GetPixel(dc, x, y) == RGB(0, 0, 0);
      ReleaseDC(label, dc);
      return n;
    };
    darkPlain = dark();
    LOGFONT lf{};
    GetObject(reinterpret_cast<HFONT>(SendMessage(label, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    // Only the weight of the label's own font is changed, so additional black pixels come from
    // bolder strokes and not from another size or face.
    lf.lfWeight = FW_BOLD;
    bold = CreateFontIndirect(&lf);
    SendMessage(label, WM_SETFONT, reinterpret_cast<WPARAM>(bold), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(label, WM_GETFONT, 0, 0)), bold);
    darkBold = dark();
  });
  d.DoModal();
  EXPECT_GT(darkPlain, 0);
  // Bold must give over a quarter more black pixels: 100 plain ones need at least 126 bold ones,
  // so a stray pixel or two isn't enough.
  EXPECT_GT(darkBold, darkPlain * 5 / 4);
  EXPECT_EQ(qv::ForegroundRequests(), 1);
  // WM_SETFONT leaves the font with its sender, so it is deleted here, after the dialog with the
  // label that used it has closed.
  DeleteObject(bold);
}

}  // namespace
}  // namespace qvtest
