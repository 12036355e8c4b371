/*
 * Checks the GDI font calls against the known numbers of the installed fonts: metrics, widths,
 * glyph names, drawn pixels and the choice of face. Logical describes a font, FontDC selects it
 * into a memory DC with a white bitmap, and the tests query or draw through that DC. Expected
 * sizes are worked out from design units with MulDiv, so rounding has to agree to the pixel. The
 * font configuration, its match and load counters and the answers file are shared by the whole
 * process, so tests that change the folders reset them, and counts are compared as differences.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/CDC.h"
#include "platform/FontAnswers.h"
#include "platform/FontStatistics.h"
#include "platform/PluginFolder.h"

namespace {

// A negative height asks for the em size, a positive one for the whole cell. The structure starts
// zeroed and strncpy stops one byte short, so the face name stays terminated; names over 31
// characters are cut.
LOGFONTA Logical(const char* face, int height, int weight = FW_NORMAL, BYTE charset = ANSI_CHARSET) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = charset;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// A memory DC with one font selected; restores and deletes it at the end.
struct FontDC {
  // A new memory DC has only a one-pixel bitmap, so a larger one is needed to draw on. It is
  // painted white because the tests take any other colour for ink.
  explicit FontDC(const LOGFONTA& lf) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, 200, 100);
    SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 200, 100, WHITENESS);
    font = CreateFontIndirectA(&lf);
    old = SelectObject(dc, font);
  }
  // The font has to leave the DC before it can be deleted. The bitmap is never swapped back out,
  // so the DC goes first and releases it.
  ~FontDC() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    DeleteObject(bitmap);
  }
  TEXTMETRICA Metrics() {
    TEXTMETRICA tm{};
    EXPECT_TRUE(GetTextMetricsA(dc, &tm));
    return tm;
  }
  // Asks for the size first and then for the data, because the names follow the fixed structure
  // and make its length vary. Pointers into the answer hold only as long as the returned buffer.
  std::vector<char> Outline() {
    UINT size = GetOutlineTextMetricsA(dc, 0, nullptr);
    std::vector<char> buf(size);
    EXPECT_EQ(GetOutlineTextMetricsA(dc, size, reinterpret_cast<OUTLINETEXTMETRICA*>(buf.data())), size);
    return buf;
  }
  std::string Family() {
    std::vector<char> buf = Outline();
    auto* otm = reinterpret_cast<OUTLINETEXTMETRICA*>(buf.data());
    // The name fields of the structure hold offsets from its start, not usable pointers; OtmString
    // resolves them. The result is copied into a string before buf goes away.
    return OtmString(otm, otm->otmpFamilyName);
  }
  std::string GlyphName(UINT code) {
    char name[64];
    EXPECT_TRUE(qv::GetGlyphNameForCode(dc, code, name, sizeof name));
    return name;
  }
  HDC dc;
  HBITMAP bitmap;
  HFONT font;
  // The font the DC started with, kept so that the destructor can deselect the test's own.
  HGDIOBJ old;
};

TEST(GdiFonts, TimesNewRomanHasLiberationSerifMetrics) {
  // With an em of 2048 pixels, equal to the font's design grid, every metric comes out in unscaled
  // design units. The tests below scale these same numbers.
  FontDC f(Logical("Times New Roman", -2048));
  TEXTMETRICA tm = f.Metrics();
  EXPECT_EQ(tm.tmAscent, 1825);
  EXPECT_EQ(tm.tmDescent, 443);
  EXPECT_EQ(tm.tmHeight, 2268);
  // The cell is taller than the em by 1825 + 443 - 2048 = 220 units.
  EXPECT_EQ(tm.tmInternalLeading, 2268 - 2048);
  EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
  EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_ROMAN);
  EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, TMPF_FIXED_PITCH);  // set = variable pitch

  std::vector<char> buf = f.Outline();
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICA*>(buf.data());
  EXPECT_EQ(otm->otmSize, buf.size());
  EXPECT_GT(otm->otmSize, sizeof(OUTLINETEXTMETRICA));
  EXPECT_EQ(otm->otmEMSquare, 2048u);
  // The outline metrics carry the typographic ascent and descent, which differ from the cell's
  // 1825 and 443; the descent is negative here and positive in TEXTMETRIC.
  EXPECT_EQ(otm->otmAscent, 1420);
  EXPECT_EQ(otm->otmDescent, -442);
  EXPECT_EQ(otm->otmLineGap, 307u);
  EXPECT_STREQ(OtmString(otm, otm->otmpFamilyName), "Times New Roman");
  EXPECT_STREQ(OtmString(otm, otm->otmpStyleName), "Regular");
  // A buffer smaller than the whole answer gets nothing.
  EXPECT_EQ(GetOutlineTextMetricsA(f.dc, UINT(sizeof(OUTLINETEXTMETRICA)), otm), 0u);

  char face[LF_FACESIZE];
  // The returned length includes the terminating zero: 15 characters and 1.
  EXPECT_EQ(GetTextFaceA(f.dc, sizeof face, face), int(std::strlen("Times New Roman")) + 1);
  EXPECT_STREQ(face, "Times New Roman");
}

TEST(GdiFonts, OtherHeightsScaleWithMulDiv) {
  for (int em : {7, 13, 17, 26, 100, 999}) {
    SCOPED_TRACE(em);
    FontDC f(Logical("Times New Roman", -em));
    TEXTMETRICA tm = f.Metrics();
    EXPECT_EQ(tm.tmAscent, MulDiv(1825, em, 2048));
    EXPECT_EQ(tm.tmDescent, MulDiv(443, em, 2048));
    // Ascent and descent are rounded apart and then added. At an em of 13 they are 11.58 and 2.81,
    // so 12 + 3 = 15, while scaling 2268 in one step would give 14.
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    std::vector<char> buf = f.Outline();
    auto* otm = reinterpret_cast<OUTLINETEXTMETRICA*>(buf.data());
    EXPECT_EQ(otm->otmAscent, MulDiv(1420, em, 2048));
    EXPECT_EQ(otm->otmDescent, MulDiv(-442, em, 2048));
    EXPECT_EQ(otm->otmLineGap, UINT(MulDiv(307, em, 2048)));
  }
  // A positive height is the cell height: ascent + descent.
  FontDC cell(Logical("Times New Roman", 2268));
  // A cell of 2268 leads back to an em of 2048, so the leading is again 220.
  EXPECT_EQ(cell.Metrics().tmHeight, 2268);
  EXPECT_EQ(cell.Metrics().tmInternalLeading, 2268 - 2048);
}

TEST(GdiFonts, HeightGoesThroughTheMapping) {
  FontDC f(Logical("Times New Roman", -26));
  // The font was selected before the mapping is set, so its size has to follow the mapping in
  // force when the metrics are asked. The mode comes first, since the extents cannot be set under
  // MM_TEXT. 26 units * 96 / 144 give 17.33, so 17 pixels.
  SetMapMode(f.dc, MM_ANISOTROPIC);
  SetWindowExtEx(f.dc, 144, 144, nullptr);
  SetViewportExtEx(f.dc, 96, -96, nullptr);
  // A 17-pixel em: 15 + 4 pixels of cell, reported as 29 logical units.
  int cell = MulDiv(1825, 17, 2048) + MulDiv(443, 17, 2048);
  TEXTMETRICA tm = f.Metrics();
  EXPECT_EQ(tm.tmHeight, MulDiv(cell, 144, 96));
  // Two roundings in a row: 15.15 becomes 15 pixels, and 15 * 144 / 96 = 22.5 becomes 23 units.
  // Scaling straight from 26 units would not show the pixel rounding. The negative viewport extent
  // does not change the sign.
  EXPECT_EQ(tm.tmAscent, MulDiv(MulDiv(1825, 17, 2048), 144, 96));
  std::vector<char> buf = f.Outline();
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICA*>(buf.data());
  EXPECT_EQ(otm->otmAscent, MulDiv(MulDiv(1420, 17, 2048), 144, 96));
  EXPECT_EQ(otm->otmDescent, MulDiv(MulDiv(-442, 17, 2048), 144, 96));
  // Extents come back in logical units; glyph metrics stay in pixels.
  SIZE size;
  ASSERT_TRUE(GetTextExtentPoint32A(f.dc, "x", 1, &size));
  EXPECT_EQ(size.cy, tm.tmHeight);
  GLYPHMETRICS gm;
  ASSERT_NE(GetGlyphOutlineA(f.dc, 'x', GGO_METRICS, &gm, 0, nullptr, nullptr), GDI_ERROR);
  // The same advance in both units: pixels from the glyph call, converted to logical units for the
  // extent.
  EXPECT_EQ(size.cx, MulDiv(gm.gmCellIncX, 144, 96));
}

TEST(GdiFonts, WidthScalesHorizontally) {
  FontDC plain(Logical("Arial", -40));
  LOGFONTA lf = Logical("Arial", -40);
  // lfWidth sets the average character width; left at zero, as in plain, the font keeps its
  // natural proportions. Only the horizontal scale may change, so the heights must agree.
  lf.lfWidth = 40;
  FontDC wide(lf);
  EXPECT_EQ(wide.Metrics().tmAveCharWidth, 40);
  EXPECT_EQ(wide.Metrics().tmHeight, plain.Metrics().tmHeight);
  int narrowW, wideW;
  GetCharWidthA(plain.dc, 'M', 'M', &narrowW);
  GetCharWidthA(wide.dc, 'M', 'M', &wideW);
  EXPECT_GT(wideW, narrowW);
}

// The character set decides how a byte becomes a glyph. In Symbol, code 97 is used directly and
// gives alpha. In an ANSI font, 0x93 and 0x80 are read as Windows-1252, giving a quotation mark
// and the euro sign and not control characters.
TEST(GdiFonts, SymbolTakesRawCodesAndAnsiTakesWindows1252) {
  FontDC symbol(Logical("Symbol", -20, FW_NORMAL, SYMBOL_CHARSET));
  EXPECT_EQ(symbol.Family(), "Symbol");
  EXPECT_EQ(symbol.GlyphName(97), "alpha");
  EXPECT_EQ(symbol.Metrics().tmCharSet, SYMBOL_CHARSET);
  FontDC ansi(Logical("Times New Roman", -20));
  EXPECT_EQ(ansi.GlyphName(0x93), "quotedblleft");
  EXPECT_EQ(ansi.GlyphName(0x80), "Euro");
  EXPECT_EQ(ansi.GlyphName('a'), "a");
}

// DejaVu Math TeX Gyre has no superscript digits: DejaVu Sans stands in.
TEST(GdiFonts, DejaVuStandsInForMissingGlyphs) {
  FontDC f(Logical("DejaVu Math TeX Gyre", -40));
  // Borrowing a glyph does not change the reported family, and 'a' still has a glyph under its
  // usual name.
  EXPECT_EQ(f.Family(), "DejaVu Math TeX Gyre");
  EXPECT_EQ(f.GlyphName(0xB2), "twosuperior");
  EXPECT_EQ(f.GlyphName('a'), "a");
  int w = 0;
  ASSERT_TRUE(GetCharWidthA(f.dc, 0xB2, 0xB2, &w));
  EXPECT_GT(w, 0);
  SetTextAlign(f.dc, TA_BASELINE);
  ASSERT_TRUE(TextOutA(f.dc, 10, 60, "\xB2", 1));
  // A superscript stands wholly above the baseline at y = 60, so the rows above it and the width
  // of one advance are enough to find the ink. This shows that the borrowed glyph is drawn and not
  // merely named.
  int inked = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 10; x < 10 + w; ++x) inked += GetPixel(f.dc, x, y) != RGB(255, 255, 255);
  EXPECT_GT(inked, 10);
}

TEST(GdiFonts, ExtentIsTheSumOfCharWidths) {
  // The runs hold pairs and sequences that kerning or ligatures would narrow, such as "AV", "To"
  // and "ffi". An extent equal to the plain sum shows that neither is applied.
  const char* runs[] = {"Hello, world", "AVAVA To Ty", "ffi fl \x93quoted\x94", "WWWiii"};
  for (const char* face : {"Times New Roman", "Arial", "Courier New"}) {
    for (int em : {-11, -13, -26, -40}) {
      FontDC f(Logical(face, em));
      for (const char* run : runs) {
        SCOPED_TRACE(testing::Message() << face << " " << em << " \"" << run << "\"");
        int total = 0;
        for (const char* p = run; *p; ++p) {
          int w = 0;
          // The cast to BYTE matters for 0x93 and 0x94: where char is signed they would become
          // negative codes.
          ASSERT_TRUE(GetCharWidthA(f.dc, BYTE(*p), BYTE(*p), &w));
          EXPECT_GT(w, 0);
          total += w;
        }
        SIZE size;
        ASSERT_TRUE(GetTextExtentPoint32A(f.dc, run, int(std::strlen(run)), &size));
        EXPECT_EQ(size.cx, total);
        EXPECT_EQ(size.cy, f.Metrics().tmHeight);
      }
    }
  }
}

TEST(GdiFonts, FacesReplacedByUnrelatedFamiliesCountAsMissing) {
  struct Row {
    const char* face;
    bool installed;
  } rows[] = {{"Times New Roman", true}, {"arial", true},          {"Courier New", true},
              {"Symbol", true},          {"MS Shell Dlg", true},   {"Liberation Serif", true},
              {"DejaVu Sans", true},     {"Lucida Bright", false}, {"No Such Face Anywhere", false}};
  for (const Row& r : rows) {
    FontDC f(Logical(r.face, -20));
    std::string family = f.Family();
    EXPECT_EQ(strcasecmp(family.c_str(), r.face) == 0, r.installed) << r.face << " realised as " << family;
    EXPECT_GT(f.Metrics().tmHeight, 0) << r.face;  // a stand-in still draws
  }
}

TEST(GdiFonts, ProductSymbolFontsComeFromThePluginFolder) {
  FontDC f(Logical("Zorvik Quorvex Symbol A", -20, FW_NORMAL, SYMBOL_CHARSET));
  EXPECT_EQ(f.Family(), "Zorvik Quorvex Symbol A");
  EXPECT_EQ(f.Metrics().tmCharSet, SYMBOL_CHARSET);
}

TEST(GdiFonts, ChosenFontFoldersAndReset) {
  const char* only[] = {"/usr/share/fonts/truetype/dejavu"};
  ASSERT_TRUE(qv::UseOnlyFontFolders(only, 1));
  {
    FontDC f(Logical("Times New Roman", -20));
    EXPECT_NE(f.Family(), "Times New Roman");
    // rfind from position 0 tests for a prefix, so any DejaVu family will do.
    EXPECT_EQ(f.Family().rfind("DejaVu", 0), 0u);
  }
  // The choice of folders holds for the whole process; without the reset, later tests would find
  // only DejaVu.
  qv::ResetFontConfiguration();
  FontDC f(Logical("Times New Roman", -20));
  EXPECT_EQ(f.Family(), "Times New Roman");
}

// Each pattern goes to fontconfig's matcher once per configuration: fonts
// made again of a face, weight and slant reuse the answer, and a face that
// no installed font has is never asked for (only its stand-in is, once).
// New fonts in an added folder may answer differently, so the answers are
// asked again after one.
TEST(GdiFonts, EachPatternIsMatchedOncePerConfiguration) {
  const char* only[] = {"/usr/share/fonts/truetype/dejavu"};
  ASSERT_TRUE(qv::UseOnlyFontFolders(only, 1));
  // The reset also lifts the restriction to DejaVu, which is why the first row can expect Times
  // New Roman again.
  qv::ResetFontConfiguration();  // a fresh configuration: nothing asked yet
  struct Row {
    const char* face;
    int weight;
    const char* family;  // as realised; null for a stand-in
    long matches;
  };
  const Row rows[] = {
      {"Times New Roman", FW_NORMAL, "Times New Roman", 2},  // the face and DejaVu for missing glyphs
      {"Times New Roman", FW_NORMAL, "Times New Roman", 0},
      {"times new roman", FW_BOLD, "Times New Roman", 1},
      {"No Such Face Anywhere", FW_NORMAL, nullptr, 1},  // the stand-in only
      {"Another Missing Face", FW_NORMAL, nullptr, 0},
      {"Arial", FW_NORMAL, "Arial", 0},  // the same pattern as the stand-in
  };
  // The rows build on each other, so their order matters: each expects only the matches that
  // earlier rows have not already caused. For the missing faces nothing is asked after the font is
  // selected, so making and selecting it is enough to cause the match.
  for (const Row& r : rows) {
    const long before = qv::FontconfigMatchCount();
    FontDC f(Logical(r.face, -20, r.weight));
    if (r.family) EXPECT_EQ(f.Family(), r.family) << r.face;
    EXPECT_EQ(qv::FontconfigMatchCount() - before, r.matches) << r.face;
  }
  ASSERT_TRUE(qv::AddApplicationFontFolder(qv::GetPluginFontsFolder()));
  const long before = qv::FontconfigMatchCount();
  FontDC f(Logical("Times New Roman", -20));
  EXPECT_EQ(f.Family(), "Times New Roman");
  // The same font cost nothing in the second row; after the added folder, the face and DejaVu are
  // both asked again.
  EXPECT_EQ(qv::FontconfigMatchCount() - before, 2);
}

TEST(GdiFonts, GlyphMetricsBoxesAndOrigins) {
  FontDC f(Logical("Times New Roman", -2048));
  GLYPHMETRICS x{}, g{}, space{};
  // FIXED holds the fraction before the whole part, so {0, 1} is 1.0 and the matrix leaves the
  // glyph unchanged.
  MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  ASSERT_NE(GetGlyphOutlineA(f.dc, 'x', GGO_METRICS, &x, 0, nullptr, &identity), GDI_ERROR);
  ASSERT_NE(GetGlyphOutlineA(f.dc, 'g', GGO_METRICS, &g, 0, nullptr, &identity), GDI_ERROR);
  ASSERT_NE(GetGlyphOutlineA(f.dc, ' ', GGO_METRICS, &space, 0, nullptr, &identity), GDI_ERROR);
  // 'x' sits on the baseline up to about the x-height; 'g' descends.
  std::vector<char> buf = f.Outline();
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICA*>(buf.data());
  EXPECT_NEAR(x.gmptGlyphOrigin.y, int(otm->otmsXHeight), 40);
  // The origin's y is the top of the black box above the baseline, so box height less origin is
  // the depth below it: at most 2 of 2048 units for 'x', over 300 for 'g'.
  EXPECT_LE(int(x.gmBlackBoxY) - x.gmptGlyphOrigin.y, 2);
  EXPECT_GT(int(g.gmBlackBoxY) - g.gmptGlyphOrigin.y, 300);
  int w;
  GetCharWidthA(f.dc, 'x', 'x', &w);
  EXPECT_EQ(x.gmCellIncX, w);
  // A space has no ink but still moves the pen.
  EXPECT_EQ(space.gmBlackBoxX, 0u);
  EXPECT_GT(space.gmCellIncX, 0);
  // Only metrics are on offer here; a request for the bitmap is refused, even one that only asks
  // for its size.
  EXPECT_EQ(GetGlyphOutlineA(f.dc, 'x', GGO_BITMAP, &x, 0, nullptr, &identity), GDI_ERROR);
}

TEST(GdiFonts, TextStandsOnTheBaselineInTheTextColour) {
  FontDC f(Logical("Arial", -40));
  SetTextAlign(f.dc, TA_BASELINE | TA_LEFT);
  SetBkMode(f.dc, TRANSPARENT);
  SetTextColor(f.dc, RGB(255, 0, 0));
  ASSERT_TRUE(TextOutA(f.dc, 10, 60, "HH", 2));
  // The starting values lie outside what the loop can produce, so a picture without ink fails the
  // checks on the edges.
  int top = 100, bottom = -1, right = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (GetPixel(f.dc, x, y) != RGB(255, 255, 255)) {
        top = std::min(top, y), bottom = std::max(bottom, y), right = std::max(right, x);
        // Smoothed edges mix red with the white ground, so the exact colour varies, but red must
        // stay above green in each inked pixel.
        EXPECT_GT(GetRValue(GetPixel(f.dc, x, y)), GetGValue(GetPixel(f.dc, x, y)));
      }
  EXPECT_EQ(bottom, 59);  // the last row above the baseline
  // 1409 * 40 / 2048 is 27.5, so 28 rows, with one row allowed for smoothing.
  EXPECT_NEAR(60 - top, MulDiv(1409, 40, 2048), 1);  // Arial's cap height
  SIZE size;
  GetTextExtentPoint32A(f.dc, "HH", 2, &size);
  EXPECT_LT(right, 10 + size.cx);
  // The ink has to reach into the second H yet end before the full advance, which includes the
  // blank margin at its right.
  EXPECT_GT(right, 10 + size.cx / 2);

  // With TA_TOP the cell's top is at y; an opaque background fills it.
  PatBlt(f.dc, 0, 0, 200, 100, WHITENESS);
  SetTextAlign(f.dc, TA_TOP | TA_LEFT);
  SetBkMode(f.dc, OPAQUE);
  SetBkColor(f.dc, RGB(0, 0, 255));
  TextOutA(f.dc, 10, 5, "H", 1);
  // Column 10 lies in the blank margin left of the H, so it shows the background alone. Blue at
  // row 5, with white at row 4 and at 5 + tmHeight, puts the filled cell's top edge at y and keeps
  // its bottom within the cell height.
  EXPECT_EQ(GetPixel(f.dc, 10, 5), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(f.dc, 10, 4), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(f.dc, 10, 5 + f.Metrics().tmHeight), RGB(255, 255, 255));
}

TEST(GdiFonts, StaleFontHandlesFail) {
  LOGFONTA lf = Logical("Arial", -12);
  HFONT font = CreateFontIndirectA(&lf);
  EXPECT_EQ(GetObjectType(font), UINT(OBJ_FONT));
  EXPECT_TRUE(DeleteObject(font));
  HDC dc = CreateCompatibleDC(nullptr);
  // The deleted handle is refused and the DC keeps the font it had, which is why the metrics call
  // below still succeeds.
  EXPECT_EQ(SelectObject(dc, font), nullptr);
  TEXTMETRICA tm;
  EXPECT_TRUE(GetTextMetricsA(dc, &tm));  // the DC's own default font
  DeleteDC(dc);
}

}  // namespace

namespace {

// What identifies the face a logical font was realised with.
std::string Realised(const LOGFONTA& lf) {
  FontDC f(lf);
  std::vector<char> buf = f.Outline();
  if (buf.empty()) return "(no font)";
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICA*>(buf.data());
  TEXTMETRICA tm = f.Metrics();
  return std::string(OtmString(otm, otm->otmpFamilyName)) + "|" + OtmString(otm, otm->otmpFaceName) + "|" +
         OtmString(otm, otm->otmpStyleName) + "|" + std::to_string(tm.tmAscent) + "|" +
         std::to_string(tm.tmAveCharWidth) + "|" + std::to_string(int(tm.tmCharSet));
}

}  // namespace

// A start with the answers file of an earlier one chooses the same faces
// without loading fontconfig's configuration or asking it anything; a
// changed environment or a damaged file falls back to fontconfig.
TEST(GdiFonts, AStartWithTheAnswersFileChoosesTheSameFaces) {
  const LOGFONTA faces[] = {
      Logical("Times New Roman", -20),
      Logical("Arial", -20, FW_BOLD),
      Logical("Courier New", -13),
      Logical("Symbol", -20, FW_NORMAL, SYMBOL_CHARSET),
      Logical("DejaVu Sans", -16, FW_BOLD),
      Logical("No Such Face Anywhere", -20),
      Logical("", -20),
      Logical("MS Shell Dlg", -11),
      Logical("Liberation Serif", -20, 2147483647),  // the largest weight a document can ask
  };
  std::vector<std::string> cold;
  qv::StartFontsAfresh();
  // Removed only after the fresh start, because that start writes what earlier tests have learnt;
  // in the other order the file would be back and the first pass would not be cold.
  std::remove(qv::gdi::FontAnswersPath().c_str());
  for (const LOGFONTA& lf : faces) cold.push_back(Realised(lf));
  qv::StartFontsAfresh();  // writes the file, as the end of a run does

  struct Row {
    const char* what;
    void (*before)();
    void (*after)();
    long loads;  // configuration loads for the whole table
  };
  const Row rows[] = {
      {"the answers file holds", [] {}, [] {}, 0},
      {"another language", [] { ::setenv("LANGUAGE", "qv-test", 1); }, [] { ::unsetenv("LANGUAGE"); }, 1},
      {"a file cut short",
       [] {
         // The whole text is read and the reader closed in its own block before the file is opened
         // again with trunc, which empties it.
         std::string text;
         {
           std::ifstream in(qv::gdi::FontAnswersPath());
           std::stringstream s;
           s << in.rdbuf();
           text = s.str();
         }
         std::ofstream(qv::gdi::FontAnswersPath(), std::ios::trunc) << text.substr(0, text.size() / 2);
       },
       [] {}, 1},
      {"random bytes", [] { std::ofstream(qv::gdi::FontAnswersPath(), std::ios::trunc) << "\x01\tmatch\t\n\n\xff"; },
       [] {}, 1},
      {"written again after the fall back", [] {}, [] {}, 0},
  };
  for (const Row& r : rows) {
    // The file or the environment has to change before the fresh start, so that the faces below
    // meet the new state.
    r.before();
    qv::StartFontsAfresh();
    // Read after the start, so the difference counts only what realising the faces causes. One
    // load must serve the whole table, not one per face.
    const long loads = qv::FontconfigLoadCount();
    const long matches = qv::FontconfigMatchCount();
    for (size_t i = 0; i < std::size(faces); ++i) EXPECT_EQ(Realised(faces[i]), cold[i]) << r.what << " " << i;
    EXPECT_EQ(qv::FontconfigLoadCount() - loads, r.loads) << r.what;
    if (r.loads == 0) {
      // With the file accepted, not a single match may be asked. After a fall back the number of
      // matches is left open.
      EXPECT_EQ(qv::FontconfigMatchCount() - matches, 0) << r.what;
    }
    // Writes what this row had to ask while its environment still stands, hence before after().
    // The last row depends on it: its file is the one written after the random bytes. It also
    // leaves nothing new to write, so the next row's start does not replace a file its before()
    // has damaged.
    qv::StartFontsAfresh();
    r.after();
  }
}
