#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Bitmaps.h"
#include "platform/CDC.h"
#include "tests/support/RecordingDC.h"
#include "tests/support/TestEnvironment.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// A white memory DC of the given size, drawn in device pixels until a test
// changes the mapping.
struct ImageDC : CDC {
  explicit ImageDC(int w = 100, int h = 100) {
    CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(this, w, h);
    SelectObject(&bitmap);
    PatBlt(0, 0, w, h, WHITENESS);
  }
  ~ImageDC() override { DeleteDC(); }
  // Pixels read in device coordinates whatever the mapping.
  COLORREF At(int x, int y) {
    int w, h, stride;
    const BYTE* bits = qv::BitmapBits(bitmap, &w, &h, &stride);
    uint32_t px = reinterpret_cast<const uint32_t*>(bits + y * stride)[x];
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
  }
  std::vector<BYTE> Bytes() {
    int w, h, stride;
    const BYTE* bits = qv::BitmapBits(bitmap, &w, &h, &stride);
    return std::vector<BYTE>(bits, bits + h * stride);
  }
  int CountInColumn(int x, COLORREF c) {
    int n = 0;
    for (int y = 0; y < 100; ++y) n += At(x, y) == c;
    return n;
  }
  int CountInRow(int y, COLORREF c) {
    int n = 0;
    for (int x = 0; x < 100; ++x) n += At(x, y) == c;
    return n;
  }
  CBitmap bitmap;
};

// The formatter's mapping: k logical units per point at the DC's dpi, y up.
void MapFormat(CDC& dc, int k) {
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(72 * k, 72 * k);
  dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), -dc.GetDeviceCaps(LOGPIXELSY));
}

TEST(GdiMapping, FormatMappingLandsWhereTheInchSays) {
  ImageDC dc;
  MapFormat(dc, 2);
  POINT p{144, -144};
  dc.LPtoDP(&p);
  EXPECT_EQ(p.x, 96);
  EXPECT_EQ(p.y, 96);
  dc.SetViewportOrg(10, 20);
  p = {0, 0};
  dc.LPtoDP(&p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
}

TEST(GdiMapping, DPtoLPInvertsLPtoDP) {
  struct Row {
    int mode, wx, wy, vx, vy, ox, oy;
  } rows[] = {
      {MM_TEXT, 1, 1, 1, 1, 0, 0},
      {MM_ANISOTROPIC, 144, 144, 96, -96, 0, 0},
      {MM_ANISOTROPIC, 144, 144, 96, -96, 13, -7},
      {MM_ANISOTROPIC, 72, 72, 600, -600, 0, 0},
      {MM_ANISOTROPIC, 1440, 1440, 96, 96, 5, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " window " << r.wx << " viewport " << r.vx << ","
                                    << r.vy);
    ImageDC dc;
    dc.SetMapMode(r.mode);
    dc.SetWindowExt(r.wx, r.wy);
    dc.SetViewportExt(r.vx, r.vy);
    dc.SetViewportOrg(r.ox, r.oy);
    // A round trip through the coarser of the two spaces is exact.
    bool deviceCoarser = std::abs(r.vx) <= std::abs(r.wx);
    for (int v : {-50, 0, 1, 37, 96}) {
      POINT start{v, v * 2 - 3};
      POINT p = start;
      if (deviceCoarser)
        dc.DPtoLP(&p), dc.LPtoDP(&p);
      else
        dc.LPtoDP(&p), dc.DPtoLP(&p);
      EXPECT_EQ(p.x, start.x);
      EXPECT_EQ(p.y, start.y);
    }
    RECT start{3, 10, 40, -20};
    RECT rc = start;
    if (deviceCoarser)
      dc.DPtoLP(&rc), dc.LPtoDP(&rc);
    else
      dc.LPtoDP(&rc), dc.DPtoLP(&rc);
    EXPECT_TRUE(EqualRect(&rc, &start));
    // Sizes scale by magnitude and keep their own signs.
    SIZE s{48, -24};
    if (deviceCoarser) {
      dc.DPtoLP(&s);
      EXPECT_GT(s.cx, 0);
      EXPECT_LT(s.cy, 0);
      dc.LPtoDP(&s);
    } else {
      dc.LPtoDP(&s);
      EXPECT_GT(s.cx, 0);
      EXPECT_LT(s.cy, 0);
      dc.DPtoLP(&s);
    }
    EXPECT_EQ(s.cx, 48);
    EXPECT_EQ(s.cy, -24);
  }
}

TEST(GdiMapping, FixedAndIsotropicModes) {
  ImageDC dc;
  dc.SetMapMode(MM_LOENGLISH);  // hundredths of an inch, y up
  POINT p{100, -50};
  dc.LPtoDP(&p);
  EXPECT_EQ(p.x, 96);
  EXPECT_EQ(p.y, 48);
  dc.SetWindowExt(1, 1);  // ignored outside the scalable modes
  p = {100, 0};
  dc.LPtoDP(&p);
  EXPECT_EQ(p.x, 96);

  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(100, 100);
  dc.SetViewportExt(200, 50);  // the x scale shrinks to match y
  SIZE v = dc.GetViewportExt();
  EXPECT_EQ(v.cx, 50);
  EXPECT_EQ(v.cy, 50);
  EXPECT_EQ(dc.SetMapMode(MM_TEXT), MM_ISOTROPIC);
  EXPECT_FALSE(SetMapMode(dc, 99));
}

TEST(GdiMapping, AttributesAndDeviceCaps) {
  ImageDC dc;
  EXPECT_EQ(dc.SetTextAlign(TA_BASELINE), UINT(TA_LEFT | TA_TOP));
  EXPECT_EQ(dc.GetTextAlign(), UINT(TA_BASELINE));
  EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
  EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
  EXPECT_EQ(dc.SetTextColor(kRed), kBlack);
  EXPECT_EQ(dc.GetTextColor(), kRed);
  EXPECT_EQ(dc.SetBkColor(kBlue), kWhite);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 96);
  EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_FALSE(dc.IsPrinting());

  CDC printer;
  ASSERT_TRUE(printer.CreateDC("WINSPOOL", "PDF", nullptr, nullptr));
  EXPECT_TRUE(printer.IsPrinting());
  struct Cap {
    int index, value;
  } caps[] = {{LOGPIXELSX, 600},      {LOGPIXELSY, 600},      {HORZRES, 4800},         {VERTRES, 6300},
              {PHYSICALWIDTH, 5100},  {PHYSICALHEIGHT, 6600}, {PHYSICALOFFSETX, 150},  {PHYSICALOFFSETY, 150},
              {TECHNOLOGY, DT_RASPRINTER}};
  for (const Cap& c : caps) EXPECT_EQ(printer.GetDeviceCaps(c.index), c.value) << "index " << c.index;
}

TEST(GdiObjects, SelectionDeletionAndStaleHandles) {
  ImageDC dc;
  HPEN red = CreatePen(PS_SOLID, 0, kRed);
  HGDIOBJ old = SelectObject(dc, red);
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  // GDI refuses to delete an object that is selected into a DC.
  EXPECT_FALSE(DeleteObject(red));
  EXPECT_EQ(GetObjectType(red), UINT(OBJ_PEN));
  EXPECT_EQ(SelectObject(dc, old), red);
  EXPECT_TRUE(DeleteObject(red));
  // A deleted handle is stale: every call fails instead of touching it.
  EXPECT_EQ(GetObjectType(red), 0u);
  EXPECT_FALSE(DeleteObject(red));
  EXPECT_EQ(SelectObject(dc, red), nullptr);
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // harmless on stock objects
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), UINT(OBJ_PEN));

  // Wrappers: FromHandle gives the owning wrapper or a temporary one.
  CBrush blue(kBlue);
  CBrush* previous = dc.SelectObject(&blue);
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(previous->m_hObject, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(dc.SelectObject(previous), &blue);

  // SaveDC keeps selections and attributes; RestoreDC brings them back.
  int saved = dc.SaveDC();
  dc.SelectObject(&blue);
  dc.SetTextColor(kRed);
  EXPECT_FALSE(blue.DeleteObject());
  EXPECT_TRUE(dc.RestoreDC(saved));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(dc.GetTextColor(), kBlack);
  EXPECT_FALSE(dc.RestoreDC(saved));

  // A wrapper destroyed while its object is selected leaves the object to
  // the DC, which deletes it when it lets go.
  HGDIOBJ orphan;
  {
    CPen pen(PS_SOLID, 0, kRed);
    orphan = pen.m_hObject;
    dc.SelectObject(&pen);
  }
  EXPECT_EQ(GetObjectType(orphan), UINT(OBJ_PEN));
  dc.SelectStockObject(BLACK_PEN);
  EXPECT_EQ(GetObjectType(orphan), 0u);
}

TEST(GdiRegions, CombineAndClip) {
  CRgn a, b, c;
  a.CreateRectRgn(0, 0, 10, 10);
  b.CreateRectRgn(5, 5, 15, 15);
  c.CreateRectRgn(0, 0, 0, 0);
  struct Row {
    int mode, type, area;
  } rows[] = {{RGN_AND, SIMPLEREGION, 25}, {RGN_OR, COMPLEXREGION, 175}, {RGN_XOR, COMPLEXREGION, 150},
              {RGN_DIFF, COMPLEXREGION, 75}, {RGN_COPY, SIMPLEREGION, 100}};
  for (const Row& r : rows) {
    EXPECT_EQ(c.CombineRgn(&a, &b, r.mode), r.type) << "mode " << r.mode;
    int area = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) area += c.PtInRegion(x, y);
    EXPECT_EQ(area, r.area) << "mode " << r.mode;
  }
  // A region combined with itself.
  EXPECT_EQ(a.CombineRgn(&a, &a, RGN_XOR), NULLREGION);

  ImageDC dc;
  MapFormat(dc, 2);  // 1.5 logical units a pixel, y up
  CRgn clip;
  clip.CreateRectRgn(10, 20, 40, 50);  // device pixels
  EXPECT_EQ(dc.SelectClipRgn(&clip), SIMPLEREGION);
  RECT box;
  EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
  EXPECT_EQ(box.left, 15);
  EXPECT_EQ(box.top, -30);  // y up: the top is the greater value
  EXPECT_EQ(box.right, 60);
  EXPECT_EQ(box.bottom, -75);
  EXPECT_TRUE(dc.PtVisible(15, -30));
  EXPECT_FALSE(dc.PtVisible(60, -30));
  RECT inside{20, -40, 30, -50}, outside{0, 0, 12, -12};
  EXPECT_TRUE(dc.RectVisible(&inside));
  EXPECT_FALSE(dc.RectVisible(&outside));
  dc.SelectClipRgn(nullptr);
  EXPECT_TRUE(dc.RectVisible(&outside));
}

// The clip box is the bounding box of what the surface and the clip region
// leave visible, whatever shape the region has, in logical units.
TEST(GdiRegions, ClipBoxOfEveryRegionShape) {
  struct Row {
    const char* name;
    std::vector<RECT> parts;  // device pixels; none: no clip region
    int type;
    RECT box;
  } rows[] = {
      {"no clip", {}, SIMPLEREGION, {0, 0, 100, 80}},
      {"inside", {{10, 20, 40, 50}}, SIMPLEREGION, {10, 20, 40, 50}},
      {"over the edge", {{-10, 60, 30, 200}}, SIMPLEREGION, {0, 60, 30, 80}},
      {"off the surface", {{120, 10, 150, 20}}, NULLREGION, {0, 0, 0, 0}},
      {"empty", {{5, 5, 5, 9}}, NULLREGION, {0, 0, 0, 0}},
      {"two parts", {{10, 10, 20, 20}, {50, 40, 60, 70}}, COMPLEXREGION, {10, 10, 60, 70}},
      {"one part on the surface", {{10, 10, 20, 20}, {150, 40, 160, 70}}, SIMPLEREGION, {10, 10, 20, 20}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ImageDC dc(100, 80);
    dc.SetViewportOrg(4, 6);  // logical = device - (4, 6)
    if (!r.parts.empty()) {
      CRgn clip, part;
      clip.CreateRectRgn(0, 0, 0, 0);
      for (const RECT& p : r.parts) {
        part.DeleteObject();
        part.CreateRectRgn(p.left, p.top, p.right, p.bottom);
        clip.CombineRgn(&clip, &part, RGN_OR);
      }
      dc.SelectClipRgn(&clip);
    }
    RECT box{-1, -1, -1, -1};
    EXPECT_EQ(dc.GetClipBox(&box), r.type);
    const RECT expected = r.type == NULLREGION ? r.box : RECT{r.box.left - 4, r.box.top - 6, r.box.right - 4, r.box.bottom - 6};
    EXPECT_EQ(box.left, expected.left);
    EXPECT_EQ(box.top, expected.top);
    EXPECT_EQ(box.right, expected.right);
    EXPECT_EQ(box.bottom, expected.bottom);
  }
}

// A zero-width pen is one device pixel thick at every mapping.
TEST(GdiDrawing, ZeroWidthPenIsOnePixel) {
  struct Row {
    int wx, vx;
  } rows[] = {{1, 1}, {144, 96}, {72, 960}, {1440, 96}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "window " << r.wx << " viewport " << r.vx);
    ImageDC dc;
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(r.wx, r.wx);
    dc.SetViewportExt(r.vx, -r.vx);
    CPen pen(PS_SOLID, 0, kBlack);
    dc.SelectObject(&pen);
    POINT a{10, 30}, b{90, 70};  // device pixels
    dc.DPtoLP(&a), dc.DPtoLP(&b);
    dc.MoveTo(a.x, a.y);
    dc.LineTo(b.x, a.y);  // horizontal
    dc.MoveTo(a.x, a.y);
    dc.LineTo(a.x, b.y);  // vertical
    EXPECT_EQ(dc.CountInColumn(50, kBlack), 1);
    EXPECT_EQ(dc.CountInRow(50, kBlack), 1);
    dc.SelectStockObject(BLACK_PEN);
  }
}

TEST(GdiDrawing, GeometricPenHasSquareCaps) {
  LOGBRUSH lb{BS_SOLID, kBlack, 0};
  auto extent = [&](DWORD cap) {
    ImageDC dc;
    CPen pen(PS_GEOMETRIC | PS_SOLID | cap | PS_JOIN_MITER, 10, &lb);
    dc.SelectObject(&pen);
    dc.MoveTo(30, 50);
    dc.LineTo(70, 50);
    int first = -1, last = -1;
    for (int x = 0; x < 100; ++x)
      if (dc.At(x, 50) == kBlack) last = x, first = first < 0 ? x : first;
    int rows = dc.CountInColumn(50, kBlack);
    dc.SelectStockObject(BLACK_PEN);
    return std::make_tuple(first, last, rows);
  };
  auto [f0, l0, rows0] = extent(PS_ENDCAP_FLAT);
  auto [f1, l1, rows1] = extent(PS_ENDCAP_SQUARE);
  EXPECT_EQ(rows1, 10);
  EXPECT_EQ(f0, 30);
  EXPECT_EQ(f1, 25);  // half the width beyond each end
  EXPECT_EQ(l1 - l0, 5);
  (void)rows0;
}

// Quadrants of a circle of radius 40 about (50, 50): 0 east-north, 1
// north-west, 2 west-south, 3 south-east, as seen on the screen.
int Quadrant(int x, int y) {
  bool right = x >= 50, up = y < 50;
  return up ? (right ? 0 : 1) : (right ? 3 : 2);
}

TEST(GdiDrawing, ArcRunsCounterClockwiseBetweenTheRays) {
  // Points on the four axes, on the screen.
  struct Dir {
    const char* name;
    int x, y;
  } dirs[] = {{"east", 95, 50}, {"north", 50, 5}, {"west", 5, 50}, {"south", 50, 95}};
  for (int s = 0; s < 4; ++s) {
    for (int e = 0; e < 4; ++e) {
      if (s == e) continue;
      SCOPED_TRACE(testing::Message() << "from " << dirs[s].name << " to " << dirs[e].name);
      ImageDC dc;
      dc.Arc(10, 10, 91, 91, dirs[s].x, dirs[s].y, dirs[e].x, dirs[e].y);
      int inQuadrant[4] = {};
      for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
          if (dc.At(x, y) == kBlack && std::abs(x - 50) > 3 && std::abs(y - 50) > 3) ++inQuadrant[Quadrant(x, y)];
      // Counter-clockwise on the screen from direction s passes quadrants
      // s, s+1, ... up to e-1.
      for (int q = 0; q < 4; ++q) {
        bool expected = (q - s + 4) % 4 < (e - s + 4) % 4;
        EXPECT_EQ(inQuadrant[q] > 0, expected) << "quadrant " << q;
      }
      // The arc starts and ends on the ellipse where the rays meet it.
      for (const Dir* d : {&dirs[s], &dirs[e]}) {
        int x = d->x < 50 ? 10 : d->x > 50 ? 90 : 50, y = d->y < 50 ? 10 : d->y > 50 ? 90 : 50;
        int near = 0;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) near += dc.At(x + dx, y + dy) == kBlack;
        EXPECT_GT(near, 0) << d->name;
      }
    }
  }
}

TEST(GdiDrawing, ArcUnderTheFormatMapping) {
  // With y up, a start on logical north (above the centre) is still on top
  // of the screen, and counter-clockwise still turns towards the west.
  ImageDC dc;
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(1, 1);
  dc.SetViewportExt(1, -1);
  dc.SetViewportOrg(0, 100);
  dc.Arc(10, 90, 91, 9, 50, 95, 5, 50);  // logical north to west
  int inQuadrant[4] = {};
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (dc.At(x, y) == kBlack && std::abs(x - 50) > 3 && std::abs(y - 50) > 3) ++inQuadrant[Quadrant(x, y)];
  EXPECT_GT(inQuadrant[1], 0);
  EXPECT_EQ(inQuadrant[0] + inQuadrant[2] + inQuadrant[3], 0);
}

TEST(GdiDrawing, PolygonFillsWithBrushAndOutlinesWithPen) {
  ImageDC dc;
  CPen pen(PS_SOLID, 0, kRed);
  CBrush brush(kBlue);
  dc.SelectObject(&pen);
  dc.SelectObject(&brush);
  POINT tri[] = {{10, 10}, {90, 10}, {50, 90}};
  dc.Polygon(tri, 3);
  EXPECT_EQ(dc.At(50, 30), kBlue);   // inside
  EXPECT_EQ(dc.At(50, 10), kRed);    // top edge
  EXPECT_EQ(dc.At(5, 50), kWhite);   // outside
  EXPECT_EQ(dc.At(50, 95), kWhite);

  dc.SelectStockObject(NULL_PEN);
  dc.Rectangle(60, 60, 70, 70);
  EXPECT_EQ(dc.At(60, 60), kBlue);
  EXPECT_EQ(dc.At(69, 69), kBlue);
  EXPECT_EQ(dc.At(70, 70), kWhite);  // right and bottom edges excluded
  dc.SelectStockObject(BLACK_PEN);
  dc.SelectStockObject(WHITE_BRUSH);
}

TEST(GdiDrawing, FillRectAndFillSolidRect) {
  ImageDC dc;
  CBrush red(kRed);
  RECT r{10, 10, 20, 20};
  dc.FillRect(&r, &red);
  EXPECT_EQ(dc.At(10, 10), kRed);
  EXPECT_EQ(dc.At(19, 19), kRed);
  EXPECT_EQ(dc.At(20, 20), kWhite);
  EXPECT_EQ(::FillRect(dc, &r, nullptr), 0);  // a null brush draws nothing

  RECT s{30, 30, 40, 40};
  dc.FillSolidRect(&s, kBlue);
  EXPECT_EQ(dc.At(35, 35), kBlue);
  EXPECT_EQ(dc.GetBkColor(), kBlue);
}

// A logical coordinate maps to (x - window origin) * viewport extent /
// window extent + viewport origin, rounded to the nearest with halves away
// from zero, for offsets on either side of 32 bits alike.
TEST(GdiMapping, MappingRoundsHalvesAwayFromZeroAtEveryOffset) {
  const int big = 2147483647, small = -2147483647 - 1;
  struct Row {
    int x, windowOrg, windowExt, viewportExt, viewportOrg, device;
  } rows[] = {
      {3, 0, 2, 1, 0, 2},          // 1.5
      {-3, 0, 2, 1, 0, -2},        // -1.5
      {3, 0, -2, 1, 0, -2},        // a negative extent turns the axis
      {5, 0, 4, 1, 10, 11},        // 1.25, then the origin
      {big, 0, big, 3, 0, 3},      // an offset of 2^31 - 1
      {big, -1, big, 3, 0, 3},     // 2^31
      {small, 0, big, 1, 0, -1},   // -2^31
      {small, 1, big, 1, 0, -1},   // -2^31 - 1
      {big, small, big, 2, 0, 4},  // 2^32 - 1
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "x " << r.x << " from " << r.windowOrg << " by " << r.viewportExt << "/"
                                    << r.windowExt);
    ImageDC dc;
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(r.windowExt, r.windowExt);
    dc.SetViewportExt(r.viewportExt, r.viewportExt);
    dc.SetWindowOrg(r.windowOrg, r.windowOrg);
    dc.SetViewportOrg(r.viewportOrg, r.viewportOrg);
    POINT p{r.x, r.x};
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, r.device);
    EXPECT_EQ(p.y, r.device);
  }
}

// Coordinates at the ends of 32 bits, under mappings that scale them up,
// end at GDI's coordinate space (2^27) instead of overflowing; what lies
// in the picture is still drawn.
TEST(GdiDrawing, CoordinatesAtTheEndsOfTheirRangeEndAtTheCoordinateSpace) {
  ImageDC dc;
  CBrush red(kRed);
  const int big = 2147483647, small = -2147483647 - 1;
  RECT huge{small, small, big, big};
  dc.FillRect(&huge, &red);
  EXPECT_EQ(dc.At(50, 50), kRed);
  EXPECT_TRUE(dc.Rectangle(big - 5, -10, big, big));
  dc.MoveTo(small, small);
  EXPECT_TRUE(dc.LineTo(big, big));
  // Mapped under extents and origins at their ends, every point lands in
  // GDI's coordinate space.
  struct Mapping {
    POINT windowOrg, viewportOrg;
    SIZE windowExt, viewportExt;
  } mappings[] = {
      {{small, big}, {big, small}, {1, 1}, {big, small}},
      {{0, 0}, {0, 0}, {1, -1}, {big, big}},
      {{big, big}, {small, small}, {big, big}, {1, 1}},
  };
  for (const Mapping& m : mappings) {
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(m.windowExt);
    dc.SetViewportExt(m.viewportExt);
    dc.SetWindowOrg(m.windowOrg);
    dc.SetViewportOrg(m.viewportOrg);
    POINT p[4] = {{big, small}, {small, big}, {0, 0}, {big, big}};
    dc.LPtoDP(p, 4);
    for (const POINT& q : p) {
      EXPECT_LE(std::abs(q.x), 1 << 27);
      EXPECT_LE(std::abs(q.y), 1 << 27);
    }
    dc.DPtoLP(p, 4);
    EXPECT_TRUE(dc.Rectangle(small, small, big, big));
  }
}

// Inverting with the halftone brush twice restores every byte.
TEST(GdiDrawing, PatInvertTwiceIsIdentity) {
  ImageDC dc;
  CBrush red(kRed);
  RECT r{0, 0, 60, 60};
  dc.FillRect(&r, &red);
  dc.MoveTo(0, 0);
  dc.LineTo(99, 80);
  MapFormat(dc, 2);
  CRgn ring, inner;
  ring.CreateRectRgn(5, 5, 80, 80);
  inner.CreateRectRgn(20, 20, 60, 60);
  ring.CombineRgn(&ring, &inner, RGN_XOR);
  dc.SelectClipRgn(&ring);
  std::vector<BYTE> before = dc.Bytes();

  CBrush* old = dc.SelectObject(CDC::GetHalftoneBrush());
  dc.PatBlt(3, -3, 130, -130, PATINVERT);
  std::vector<BYTE> once = dc.Bytes();
  EXPECT_NE(once, before);
  EXPECT_NE(dc.At(10, 70), dc.At(11, 70));  // a checkerboard
  EXPECT_EQ(dc.At(30, 30), kRed);  // outside the clip ring
  dc.PatBlt(3, -3, 130, -130, PATINVERT);
  EXPECT_EQ(dc.Bytes(), before);
  dc.SelectObject(old);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pixels of an RGB24 bitmap, row by row from the top, without the
// byte the format leaves unused.
std::vector<uint32_t> PixelsOf(HBITMAP bitmap, int* width, int* height) {
  int stride = 0;
  const BYTE* bits = qv::BitmapBits(bitmap, width, height, &stride);
  std::vector<uint32_t> pixels;
  if (!bits) return pixels;
  for (int y = 0; y < *height; ++y)
    for (int x = 0; x < *width; ++x) {
      uint32_t value;
      std::memcpy(&value, bits + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
      pixels.push_back(value & 0xFFFFFF);
    }
  return pixels;
}

// A saved picture reads back as the same pixels, whatever its size: one
// pixel, widths that fill no whole word, and noise that compresses so badly
// that its data spans several chunks of the file.
TEST(GdiOutput, PngFilesKeepEveryPixel) {
  struct Row {
    int width, height;
    bool noise;
  };
  const Row rows[] = {{1, 1, false}, {3, 2, true}, {257, 3, true}, {640, 200, true}, {800, 600, false}};
  std::string dir = qvtest::MakeTempDir("qvgdi-");
  uint32_t seed = 12345;
  for (const Row& r : rows) {
    const std::string label = std::to_string(r.width) + "x" + std::to_string(r.height);
    std::vector<uint32_t> source(size_t(r.width) * size_t(r.height));
    for (size_t i = 0; i < source.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      source[i] = r.noise ? (seed >> 8) & 0xFFFFFF : (i % 7 == 0 ? 0x102030u : 0xFFFFFFu);
    }
    HBITMAP original = CreateBitmap(r.width, r.height, 1, 32, source.data());
    ASSERT_NE(original, nullptr) << label;
    const std::string path = dir + "/" + label + ".png";
    ASSERT_TRUE(qv::SaveBitmapAsPng(original, path.c_str())) << label;
    HBITMAP loaded = qv::LoadBitmapFromPng(path.c_str());
    ASSERT_NE(loaded, nullptr) << label;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const std::vector<uint32_t> before = PixelsOf(original, &w1, &h1);
    const std::vector<uint32_t> after = PixelsOf(loaded, &w2, &h2);
    EXPECT_EQ(w2, r.width) << label;
    EXPECT_EQ(h2, r.height) << label;
    EXPECT_TRUE(before == after) << label;
    DeleteObject(original);
    DeleteObject(loaded);
  }
  // A file that cannot be made is a failure.
  HBITMAP one = CreateBitmap(1, 1, 1, 32, nullptr);
  EXPECT_FALSE(qv::SaveBitmapAsPng(one, (dir + "/missing/one.png").c_str()));
  DeleteObject(one);
  qvtest::RemoveTree(dir);
}

TEST(GdiOutput, PngShowsWhatWasDrawn) {
  std::string dir = qvtest::MakeTempDir("qvgdi-");
  std::string path = dir + "/out.png";
  {
    ImageDC dc;
    CPen pen(PS_SOLID, 0, kBlack);
    CBrush blue(kBlue), red(kRed);
    dc.SelectObject(&pen);
    dc.MoveTo(0, 5);
    dc.LineTo(100, 5);
    dc.SelectObject(&blue);
    POINT quad[] = {{10, 20}, {40, 20}, {40, 50}, {10, 50}};
    dc.Polygon(quad, 4);
    dc.IntersectClipRect(60, 60, 80, 80);
    RECT big{50, 50, 100, 100};
    dc.FillRect(&big, &red);
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(WHITE_BRUSH);
    ASSERT_TRUE(qv::SaveDCAsPng(dc, path.c_str()));
  }
  HBITMAP loaded = qv::LoadBitmapFromPng(path.c_str());
  ASSERT_NE(loaded, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, loaded);
  EXPECT_EQ(GetPixel(dc, 50, 5), kBlack);
  EXPECT_EQ(GetPixel(dc, 50, 6), kWhite);
  EXPECT_EQ(GetPixel(dc, 25, 35), kBlue);
  EXPECT_EQ(GetPixel(dc, 10, 20), kBlack);
  EXPECT_EQ(GetPixel(dc, 70, 70), kRed);
  EXPECT_EQ(GetPixel(dc, 55, 55), kWhite);  // clipped away
  EXPECT_EQ(GetPixel(dc, 90, 90), kWhite);
  DeleteDC(dc);
  DeleteObject(loaded);
  EXPECT_EQ(qv::LoadBitmapFromPng((dir + "/missing.png").c_str()), nullptr);
  qvtest::RemoveTree(dir);
}

TEST(GdiOutput, PrinterWritesOnePagePdfAndPostScript) {
  std::string dir = qvtest::MakeTempDir("qvgdi-");
  for (const char* device : {"PDF", "PostScript"}) {
    SCOPED_TRACE(device);
    std::string path = dir + "/out." + device;
    CDC dc;
    ASSERT_TRUE(dc.CreateDC("WINSPOOL", device, nullptr, nullptr));
    DOCINFOA info{int(sizeof info), "test", nullptr, nullptr, 0};
    EXPECT_EQ(dc.StartDoc(&info), SP_ERROR);  // no output file
    info.lpszOutput = path.c_str();
    ASSERT_GT(dc.StartDoc(&info), 0);
    ASSERT_GT(dc.StartPage(), 0);
    MapFormat(dc, 2);
    dc.MoveTo(0, 0);
    dc.LineTo(144, -144);
    dc.Rectangle(10, -10, 100, -100);
    CBrush* old = dc.SelectObject(CDC::GetHalftoneBrush());
    EXPECT_TRUE(dc.PatBlt(0, 0, 50, -50, PATINVERT));  // skipped on paper
    dc.SelectObject(old);
    CFont font;
    LOGFONTA lf{};
    lf.lfHeight = -26;
    std::strcpy(lf.lfFaceName, "Times New Roman");
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc.SelectObject(&font);
    EXPECT_TRUE(dc.TextOut(144, -144, "Printed", 7));
    dc.SelectObject(oldFont);
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    std::string text = ReadFile(path);
    if (std::strcmp(device, "PDF") == 0) {
      EXPECT_EQ(text.rfind("%PDF-", 0), 0u);
      EXPECT_NE(text.find("%%EOF"), std::string::npos);
      EXPECT_NE(text.find("/Count 1"), std::string::npos);
      EXPECT_NE(text.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
      EXPECT_NE(text.find("LiberationSerif"), std::string::npos);  // the text's font is embedded
    } else {
      EXPECT_EQ(text.rfind("%!PS-Adobe", 0), 0u);
      EXPECT_NE(text.find("%%Pages: 1"), std::string::npos);
    }
  }
  qvtest::RemoveTree(dir);
}

// A printer made for a file prints there when the document names none; an
// aborted document leaves no file.
TEST(GdiOutput, PrinterOutputFileAndAbortedDocuments) {
  std::string dir = qvtest::MakeTempDir("qvgdi-");
  const std::string path = dir + "/port.ps";
  CDC dc;
  ASSERT_TRUE(dc.CreateDC("WINSPOOL", "PostScript", path.c_str(), nullptr));
  DOCINFOA info{int(sizeof info), "test", nullptr, nullptr, 0};
  ASSERT_GT(dc.StartDoc(&info), 0);
  ASSERT_GT(dc.StartPage(), 0);
  dc.Rectangle(0, 0, 100, 100);
  ASSERT_GT(dc.EndDoc(), 0);
  EXPECT_NE(ReadFile(path).find("%%Pages: 1"), std::string::npos);
  ASSERT_GT(dc.StartDoc(&info), 0);
  ASSERT_GT(dc.StartPage(), 0);
  EXPECT_GT(dc.AbortDoc(), 0);
  EXPECT_FALSE(std::ifstream(path).good());
  EXPECT_EQ(dc.AbortDoc(), SP_ERROR);  // no document to abort
  EXPECT_EQ(dc.StartPage(), SP_ERROR);
  // Only a plain file is removed: an output named through a link keeps the link.
  const std::string target = dir + "/target.ps", link = dir + "/link.ps";
  std::ofstream(target) << "x";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  info.lpszOutput = link.c_str();
  ASSERT_GT(dc.StartDoc(&info), 0);
  EXPECT_GT(dc.AbortDoc(), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  dc.DeleteDC();
  qvtest::RemoveTree(dir);
}

// The text pdftotext reads from a PDF file, empty when it cannot.
std::string PdfText(const std::string& path) {
  std::string command = "pdftotext -layout '" + path + "' - 2>/dev/null";
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
  }
  return text;
}

int g_abortCalls = 0;
BOOL g_goOn = TRUE;
BOOL CountingAbortProc(HDC, int) {
  ++g_abortCalls;
  return g_goOn;
}

// A printer's own font is 12 points of its fixed-pitch face; the abort
// procedure is asked by StartPage, EndPage and EndDoc, and its FALSE makes
// them fail with the document still open for AbortDoc; a context deleted
// with a document open leaves no file.
TEST(GdiOutput, PrinterFontAbortProcedureAndAbandonedJobs) {
  std::string dir = qvtest::MakeTempDir("qvgdi-");
  const std::string path = dir + "/form.pdf";
  CDC dc;
  ASSERT_TRUE(dc.CreateDC("WINSPOOL", "PDF", path.c_str(), nullptr));
  char face[LF_FACESIZE] = {};
  dc.GetTextFace(sizeof face, face);
  EXPECT_STREQ(face, "Courier New");
  TEXTMETRICA tm{};
  ASSERT_TRUE(dc.GetTextMetrics(&tm));
  const int pixelsPerPoint12 = MulDiv(12, dc.GetDeviceCaps(LOGPIXELSY), 72);
  EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, pixelsPerPoint12, 2);
  EXPECT_EQ(tm.tmAveCharWidth, tm.tmMaxCharWidth);  // fixed pitch

  EXPECT_EQ(::SetAbortProc(nullptr, CountingAbortProc), SP_ERROR);
  ASSERT_GT(dc.SetAbortProc(CountingAbortProc), 0);
  g_abortCalls = 0;
  g_goOn = TRUE;
  DOCINFOA info{int(sizeof info), "test", nullptr, nullptr, 0};
  ASSERT_GT(dc.StartDoc(&info), 0);
  ASSERT_GT(dc.StartPage(), 0);
  EXPECT_TRUE(dc.TextOut(600, 600, "31:Ms.", 6));
  ASSERT_GT(dc.EndPage(), 0);
  ASSERT_GT(dc.StartPage(), 0);
  EXPECT_TRUE(dc.TextOut(600, 600, "End of Registration Form", 24));
  ASSERT_GT(dc.EndPage(), 0);
  ASSERT_GT(dc.EndDoc(), 0);
  EXPECT_EQ(g_abortCalls, 5);
  const std::string text = PdfText(path);
  EXPECT_NE(text.find("31:Ms."), std::string::npos) << text;
  EXPECT_LT(text.find("31:Ms."), text.find("End of Registration Form"));
  EXPECT_NE(ReadFile(path).find("LiberationMono"), std::string::npos);

  // Stopped: every step that asks fails until the document is aborted.
  ASSERT_GT(dc.StartDoc(&info), 0);
  ASSERT_GT(dc.StartPage(), 0);
  g_goOn = FALSE;
  EXPECT_EQ(dc.EndPage(), SP_ERROR);
  EXPECT_EQ(dc.EndDoc(), SP_ERROR);
  EXPECT_GT(dc.AbortDoc(), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  g_goOn = TRUE;
  ASSERT_GT(dc.SetAbortProc(nullptr), 0);

  // Abandoned: deleting the context with a document open prints nothing.
  ASSERT_GT(dc.StartDoc(&info), 0);
  ASSERT_GT(dc.StartPage(), 0);
  EXPECT_TRUE(dc.TextOut(600, 600, "half", 4));
  dc.DeleteDC();
  EXPECT_FALSE(std::filesystem::exists(path));
  qvtest::RemoveTree(dir);
}

TEST(GdiOutput, RecordingDCLogsLogicalUnits) {
  qvtest::RecordingDC dc;
  MapFormat(dc, 2);
  dc.ClearCalls();
  dc.MoveTo(144, -144);
  dc.LineTo(288, -144);
  RECT r{0, 10, 21, -1};
  dc.FillRect(&r, nullptr);
  POINT tri[] = {{0, 0}, {10, 0}, {5, 5}};
  dc.Polygon(tri, 3);
  dc.TextOut(30, -60, CString("abc"));
  std::vector<std::string> expected = {"MoveTo(144,-144)", "LineTo(288,-144)", "FillRect(0,10,21,-1,null)",
                                       "Polygon(0,0;10,0;5,5)", "TextOut(30,-60,abc)"};
  EXPECT_EQ(dc.Calls(), expected);
  EXPECT_EQ(dc.CallsNamed("LineTo").size(), 1u);
  // And it draws: the line is at device row 96.
  EXPECT_EQ(dc.GetPixel(200, -144), kBlack);
}

}  // namespace
