/*
 * Tests the program's bitmap, palette and icon resources and the drawing of them. Pictures made
 * here byte by byte are added to the module's resources under a path that ends in their number,
 * and the program's functions then look them up by that number. Drawing goes to a memory device
 * context whose pixels are read back, while the page test samples the window of a dialog that is
 * on the screen. The last test checks no results of reading: it passes when damaged bytes cause no
 * crash and no sanitizer report.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/Icons.h"
#include "platform/ResourceModule.h"
#include "platform/Resources.h"
#include "platform/WindowLayer.h"
#include "registrar/RegApp.h"
#include "registrar/RegBitmaps.h"
#include "registrar/SystemInfoPage.h"
#include "tests/registrar/RegistrarTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

// Appends the value lowest byte first, the order bitmap headers use, whatever the order of the
// machine: 40 becomes the bytes 40, 0, 0, 0.
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// A bitmap file of 8 bits a pixel: one row of the colours' indexes.
std::string BitmapFile(const std::vector<COLORREF>& row) {
  std::string dib;
  Put32(dib, 40);
  Put32(dib, uint32_t(row.size()));
  Put32(dib, 1);
  // One plane and 8 bits a pixel, as two 16-bit fields. The length is passed because the text
  // holds zero bytes, the first of which would otherwise end it.
  dib += std::string("\x01\x00\x08\x00", 4);
  // Compression, image size and the two resolutions stay 0; the colour count after them limits the
  // colour table to the row's own entries instead of 256.
  for (int i = 0; i < 4; ++i) Put32(dib, 0);
  Put32(dib, uint32_t(row.size()));
  Put32(dib, 0);
  // A colour table entry is blue, green, red and a zero byte, the reverse of the order in a
  // COLORREF.
  for (COLORREF c : row) dib += std::string{char(GetBValue(c)), char(GetGValue(c)), char(GetRValue(c)), 0};
  std::string bits;
  for (size_t i = 0; i < row.size(); ++i) bits += char(i);
  // Bitmap rows are padded to a multiple of 4 bytes: 2 or 3 pixels take 4 bytes, 5 would take 8.
  bits.resize((row.size() + 3) / 4 * 4, '\0');
  // The file header is 14 bytes. Its size and pixel offset are left 0, so a reader has to find the
  // pixels from the info header and the colour table.
  return "BM" + std::string(12, '\0') + dib + bits;
}

COLORREF At(HDC dc, int x, int y) { return GetPixel(dc, x, y); }

TEST(PicturesTest, TheProgramsPicturesAreItsOwnResources) {
  struct Row {
    int id;
    LONG width, height;
  } rows[] = {{1135, 500, 340}, {1136, 145, 131}, {1137, 77, 45}};
  for (const Row& r : rows) {
    SIZE size = GetBitmapSize(r.id);
    EXPECT_EQ(size.cx, r.width) << r.id;
    EXPECT_EQ(size.cy, r.height) << r.id;
    std::unique_ptr<CPalette> palette = LoadBitmapPalette(r.id);
    ASSERT_NE(palette, nullptr) << r.id;
    EXPECT_EQ(palette->GetEntryCount(), 256) << r.id;
    PALETTEENTRY first{};
    GetPaletteEntries(*palette, 0, 1, &first);
    // The first palette entry of each picture is the see-through colour itself.
    EXPECT_EQ(RGB(first.peRed, first.peGreen, first.peBlue), kSeeThrough) << r.id;
  }
  // An unknown number gives an empty size and a null palette, not a failure.
  EXPECT_EQ(GetBitmapSize(9999).cx, 0);
  EXPECT_EQ(LoadBitmapPalette(9999), nullptr);
  HICON icon = LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(1138));
  int w = 0, h = 0;
  ASSERT_TRUE(qv::GetIconSize(icon, &w, &h));
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
}

TEST(PicturesTest, MagentaIsSeeThrough) {
  ASSERT_TRUE(qv::AddModuleResource("tests/res/9950.bmp", BitmapFile({kSeeThrough, RGB(255, 0, 0)})));
  HDC screen = GetDC(nullptr);
  CDC target;
  target.CreateCompatibleDC(CDC::FromHandle(screen));
  ReleaseDC(nullptr, screen);
  CBitmap pixels;
  pixels.CreateBitmap(4, 1, 1, 32, nullptr);
  target.SelectObject(&pixels);
  target.FillSolidRect(0, 0, 4, 1, RGB(0, 0, 255));
  RECT r{0, 0, 4, 1};
  // Drawn from x = 1, the magenta pixel falls on 1 and leaves the blue there, and the red one
  // falls on 2. Pixels 0 and 3 lie outside the picture.
  DrawTransparentBitmap(&target, r, 9950, 1, 0, kSeeThrough);
  EXPECT_EQ(At(target, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(At(target, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(At(target, 2, 0), RGB(255, 0, 0));
  EXPECT_EQ(At(target, 3, 0), RGB(0, 0, 255));
  // DrawBitmap draws every pixel.
  DrawBitmap(&target, r, 9950, 2, 0);
  EXPECT_EQ(At(target, 2, 0), kSeeThrough);
  EXPECT_EQ(At(target, 3, 0), RGB(255, 0, 0));
  // A missing bitmap draws nothing.
  DrawTransparentBitmap(&target, r, 9951, 0, 0, kSeeThrough);
  EXPECT_EQ(At(target, 0, 0), RGB(0, 0, 255));
}

// The System Information page draws its two pictures where the page
// conventions put them; what is see-through in them shows the face colour.
TEST(PicturesTest, PagesDrawTheirPicturesSeeThrough) {
  // Starting from 0 makes the two equality checks below fail if the step never runs.
  COLORREF bottomLeft = 0, seeThrough = 0, topRight = 0, beside = 0;
  qvtest::ScriptedDialogs script;
  // The step has to be queued before DoModal, which returns only when the page is closed; the
  // button press after it closes the page once the pixels are taken.
  script.Next().Do([&](HWND page) {
    RECT client{};
    GetClientRect(page, &client);
    HDC dc = GetDC(page);
    // Bitmap 1137's ring at (3, 22) of the picture; its corner is magenta.
    bottomLeft = GetPixel(dc, 3 + 0, client.bottom - 44 + 22);
    seeThrough = GetPixel(dc, 0, client.bottom - 44);
    // Bitmap 1136's screen at (73, 20) of the picture.
    topRight = GetPixel(dc, client.right - 200 + 30, 30 + 20);
    beside = GetPixel(dc, client.right - 200 + 2, 30 + 2);
    ReleaseDC(page, dc);
  });
  script.Press(2104);
  CSystemInfoPage page;
  page.DoModal();
  EXPECT_NE(bottomLeft, RGB(192, 192, 192));
  EXPECT_EQ(seeThrough, RGB(192, 192, 192));
  EXPECT_NE(topRight, RGB(192, 192, 192));
  EXPECT_EQ(beside, RGB(192, 192, 192));
}

// Pictures from hostile bytes: whatever a resource holds, reading it stays
// inside it (the sanitizers watch), and what is not a picture draws nothing.
TEST(PicturesTest, HostileResourcesAreRefusedOrReadWithinBounds) {
  // A fixed seed repeats the same bytes in every run, so a failing round can be reproduced.
  std::mt19937 random(1135);
  std::string good = BitmapFile({RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)});
  HDC screen = GetDC(nullptr);
  CDC target;
  target.CreateCompatibleDC(CDC::FromHandle(screen));
  ReleaseDC(nullptr, screen);
  CBitmap pixels;
  pixels.CreateBitmap(8, 8, 1, 32, nullptr);
  target.SelectObject(&pixels);
  RECT r{0, 0, 8, 8};
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good;
    int changes = 1 + int(random() % 6);
    // Changes start at byte 14, so the file header stays whole and the damage falls on the info
    // header, the colours and the pixels.
    for (int k = 0; k < changes; ++k) bytes[14 + random() % (bytes.size() - 14)] = char(random());
    // The whole file is 14 + 40 + 12 + 4 = 70 bytes, so every fifth round cuts it to between 14
    // and 69; at 14 nothing follows the file header.
    if (round % 5 == 0) bytes.resize(14 + random() % (bytes.size() - 14));
    std::string name = "tests/res/" + std::to_string(9000 + round) + ".bmp";
    ASSERT_TRUE(qv::AddModuleResource(name.c_str(), bytes));
    GetBitmapSize(9000 + round);
    LoadBitmapPalette(9000 + round);
    DrawTransparentBitmap(&target, r, 9000 + round, 0, 0, kSeeThrough);
    // An icon file holds its image without the 14-byte file header. The 6-byte directory and one
    // 16-byte entry come first, hence the image offset of 22. Two bytes are enough for the size,
    // which is at most 56 here.
    std::string icon = bytes.substr(14);
    std::string ico = std::string("\0\0\1\0\1\0", 6) + std::string{char(random()), char(random()), 0, 0, 1, 0, 8, 0} +
                      std::string{char(icon.size() & 0xFF), char(icon.size() >> 8), 0, 0, 22, 0, 0, 0} + icon;
    std::string iconName = "tests/res/" + std::to_string(9000 + round) + ".ico";
    ASSERT_TRUE(qv::AddModuleResource(iconName.c_str(), ico));
    if (HICON h = LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(9000 + round))) DrawIcon(target, 0, 0, h);
  }
}

}  // namespace
