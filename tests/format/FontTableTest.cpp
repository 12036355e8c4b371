/*
 * Checks how point sizes turn into fonts: preferences hold the sizes within bounds, size indexes
 * combine through ratios, and font families make sized fonts on a DC and measure glyphs in logical
 * units. Preferences, size indexes, the current font and the symbol properties are global, so
 * tests that change them put them back. The fixture sets the mapping before it creates the table,
 * because fonts and metrics depend on the scale of the DC. At two units to the point an inch is
 * 144 units and 96 pixels, so a pixel is 1.5 units, and many expected values carry the rounding
 * between the two.
 */
#include <gtest/gtest.h>

#include <utility>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/SymbolFontSets.h"
#include "format/TFmtContext.h"
#include "format/TFmtExtent.h"
#include "format/TFontFamily.h"
#include "format/TFontIndexProperty.h"
#include "format/TFontPreferences.h"
#include "tests/support/RecordingDC.h"

namespace {

// The refused 7 leaves the default of 13 in place. Four sizes at the least value of 8 do not count
// as usable, and raising a single one to 9 is enough.
TEST(FontPreferences, SizeSettersIgnoreSmallValues) {
  TScreenFontPreferences p;
  p.SetTextSize(7);
  EXPECT_EQ(p.GetTextSize(), 13);
  p.SetTextSize(8);
  EXPECT_EQ(p.GetTextSize(), 8);
  p.SetMathSize(8), p.SetSansSerifSize(8), p.SetMonospaceSize(8);
  EXPECT_EQ(p.HasUsableSizes(), 0);
  p.SetMonospaceSize(9);
  EXPECT_EQ(p.HasUsableSizes(), 1);
  EXPECT_STREQ(p.GetMathFontName(), "Times New Roman");
  EXPECT_STREQ(p.GetSansSerifFontName(), "Arial");
  EXPECT_STREQ(p.GetMonospaceFontName(), "Courier New");
  p.AssignTextFontName(CString("Arial"));
  EXPECT_STREQ(p.GetTextFontName(), "Arial");
  EXPECT_EQ(p.GetUnitsPerPoint(), 2);
  // The screen preferences hold no PostScript strings.
  EXPECT_EQ(p.GetPostScriptString(0), nullptr);
  p.SetPostScriptString(0, "x");
  EXPECT_EQ(p.GetPostScriptString(0), nullptr);
}

// Each variant keeps its sizes in the range its options page offers:
// 8 to 72 points on screen, 5 to 288 for PostScript. A size below is
// refused, one above becomes the greatest.
TEST(FontPreferences, EachVariantKeepsEverySizeItsPageOffers) {
  TScreenFontPreferences screen;
  TPostScriptFontPreferences postScript;
  using Setter = void (TFontPreferences::*)(int);
  using Getter = int (TFontPreferences::*)();
  // The members are named through the base class and called on each variant, so one table of
  // setters serves both ranges.
  const std::pair<Setter, Getter> sizes[] = {{&TFontPreferences::SetTextSize, &TFontPreferences::GetTextSize},
                                             {&TFontPreferences::SetMathSize, &TFontPreferences::GetMathSize},
                                             {&TFontPreferences::SetSansSerifSize, &TFontPreferences::GetSansSerifSize},
                                             {&TFontPreferences::SetMonospaceSize, &TFontPreferences::GetMonospaceSize}};
  const struct {
    TFontPreferences* prefs;
    int least, greatest;
  } rows[] = {{&screen, 8, 72}, {&postScript, 5, 288}};
  for (const auto& row : rows) {
    EXPECT_EQ(row.prefs->GetLeastSize(), row.least);
    EXPECT_EQ(row.prefs->GetGreatestSize(), row.greatest);
    for (const auto& [set, get] : sizes) {
      (row.prefs->*set)(20);
      (row.prefs->*set)(row.least - 1);
      // The 20 set just before tells a refusal from a clamp: a refused size leaves 20, a clamped
      // one would leave the least value.
      EXPECT_EQ((row.prefs->*get)(), 20) << row.least;
      (row.prefs->*set)(row.least);
      EXPECT_EQ((row.prefs->*get)(), row.least);
      (row.prefs->*set)(row.greatest);
      EXPECT_EQ((row.prefs->*get)(), row.greatest);
      // Going back to 20 each time shows that the greatest value comes from this call and is not
      // left over from the one before.
      for (int above : {row.greatest + 1, 100000, INT_MAX}) {
        (row.prefs->*set)(20);
        (row.prefs->*set)(above);
        EXPECT_EQ((row.prefs->*get)(), row.greatest) << above;
      }
      (row.prefs->*set)(INT_MIN);
      // INT_MIN is refused like other small values, so the size left by the loop above stays.
      EXPECT_EQ((row.prefs->*get)(), row.greatest);
    }
  }
  EXPECT_EQ(TFontPreferences::kLeastScreenSize, 8);
  EXPECT_EQ(TFontPreferences::kLeastPostScriptSize, 5);
}

TEST(FontPreferences, PostScriptStringsNameTheFontsFolder) {
  TPostScriptFontPreferences p;
  EXPECT_STREQ(p.GetMathFontName(), "ZorvikQuorvexCMR12-Normal");
  EXPECT_STREQ(p.GetSansSerifFontName(), "ZorvikQuorvexCMSS12-Normal");
  EXPECT_STREQ(p.GetPostScriptString(0), "ZorvikQuorvexCMMI-Normal");
  EXPECT_STREQ(p.GetPostScriptString(7), "ZorvikQuorvexSymbolD-Normal");
  struct Row {
    int i;
    const char* file;
  } rows[] = {{8, "zorvikqvcmr.pfa"},  {10, "zorvikqvcmss.pfa"}, {15, "zorvikqvcmr.pfa"},
              {16, "zorvikqvsya.pfa"}, {20, "zorvikqvcmr.afm"},  {27, "zorvikqvcmr.afm"},
              {28, "zorvikqvsya.afm"}, {31, "zorvikqvsyd.afm"}};
  // Entries 8 to 31 are file paths, and a metrics file stands 12 places after its font: 8 and 20,
  // 15 and 27, 16 and 28 name the same font with .pfa and .afm.
  for (const Row& r : rows) {
    std::string s = p.GetPostScriptString(r.i);
    std::string tail = std::string("/quorvex/Fonts/") + r.file;
    // Without this check a shorter string would make the subtraction below wrap around, and substr
    // would throw instead of reporting the row.
    ASSERT_GE(s.size(), tail.size()) << r.i;
    // The front of the path depends on where the program runs, so the end is compared and the
    // leading slash is checked by itself.
    EXPECT_EQ(s.substr(s.size() - tail.size()), tail) << r.i;
    EXPECT_EQ(s[0], '/') << r.i;  // an absolute folder, not the working directory
  }
  EXPECT_EQ(p.GetPostScriptString(32), nullptr);
  EXPECT_EQ(p.GetPostScriptString(-1), nullptr);
  p.SetPostScriptString(2, "MyItalic");
  EXPECT_STREQ(p.GetPostScriptString(2), "MyItalic");
}

// Catches the double em, which has no getter.
struct Preferences : TScreenFontPreferences {
  // The initial -1 shows that the setter has not been called.
  void SetDoubleEm(int units) override { doubleEm = units; }
  int doubleEm = -1;
};

TEST(FontPreferences, DerivedSizesFollowTheTextSize) {
  TFontPreferences* saved = GetFontPreferences();
  Preferences p;
  // The derivation works on the global preferences, so the local object is installed for the test
  // and must be taken out before it goes out of scope.
  SetFontPreferences(&p);
  qvtest::RecordingDC dc;
  // An earlier test may have derived the sizes already, and derivation does nothing until they are
  // marked stale.
  InvalidateDerivedSizes();
  DeriveSizesFromTextSize(&dc);
  EXPECT_EQ(p.GetParagraphIndent(), 12);
  // The double em is twice the text size in units: 2 * 13 * 2 = 52, and 2 * 24 * 2 = 96 for the
  // larger size below.
  EXPECT_EQ(p.doubleEm, 52);
  EXPECT_EQ(p.GetSmallUnit(), 2);
  EXPECT_EQ(p.GetScriptSpace(), 2);

  p.SetTextSize(24);
  DeriveSizesFromTextSize(&dc);  // not stale: nothing changes
  EXPECT_EQ(p.doubleEm, 52);
  InvalidateDerivedSizes();
  dc.m_bPrinting = TRUE;
  DeriveSizesFromTextSize(&dc);
  EXPECT_EQ(p.GetParagraphIndent(), 24);
  EXPECT_EQ(p.doubleEm, 96);
  EXPECT_EQ(p.GetSmallUnit(), 4);
  EXPECT_EQ(p.GetScriptSpace(), 4);
  EXPECT_EQ(p.GetLineThickness(), 2);  // k on paper
  SetFontPreferences(saved);
}

// The size-ratio rule computed in doubles, for comparison with the exact
// integer form.
int RelativeSizeIndexInDoubles(int b, int r) {
  auto ratio = [](int i) {
    int n, d;
    GetSizeRatio(i, &n, &d);
    return double(n) / d;
  };
  // Index 5 is the normal size and changes nothing, so the other index is returned as it is, even
  // 0 or 10.
  if (b == 5) return r;
  if (r == 5) return b;
  double e = ratio(b) * ratio(r) / ratio(5);
  // A combined size stops at index 1: {2, 0} gives 1. Index 0 comes out when one side is 5 and the
  // other 0.
  if (e <= ratio(1)) return 1;
  // The search takes the largest ratio that does not exceed the product. It starts at 9, so two
  // enlargements combined do not reach 10.
  for (int n = 9; n >= 0; --n)
    if (ratio(n) <= e) return n;
  return 0;
}

TEST(FontTable, RelativeSizeIndexIsExact) {
  struct Row {
    int base, r, expected;
  } examples[] = {{5, 0, 0}, {2, 0, 1}, {9, 0, 7}, {8, 2, 6}, {5, 9, 9}, {7, 5, 7}};
  for (const Row& e : examples)
    EXPECT_EQ(RelativeSizeIndexFrom(e.base, e.r), e.expected) << "base " << e.base << " r " << e.r;
  // The 121 pairs are few enough to compare one by one, which also catches pairs that fall exactly
  // on a ratio.
  for (int b = 0; b < 11; ++b)
    for (int r = 0; r < 11; ++r)
      EXPECT_EQ(RelativeSizeIndexFrom(b, r), RelativeSizeIndexInDoubles(b, r)) << "base " << b << " r " << r;
  // Exactly on a ratio: 3/4 x 3/2 is 9/8, index 6 itself.
  EXPECT_EQ(RelativeSizeIndexFrom(2, 8), 6);
  // This form takes its base from the global index, so the result must equal that of the row {9,
  // 0, 7} above.
  SetBaseSizeIndex(9);
  EXPECT_EQ(RelativeSizeIndex(0), 7);
  SetBaseSizeIndex(5);
}

TEST(FontTable, SmallerSizeIndexStopsAtZero) {
  SetCurrentSizeIndex(1);
  SetBaseSizeIndex(3);
  // The call answers the index it started from and then steps down. The base is set to the new
  // current index, 0, and not lowered from its own 3.
  EXPECT_EQ(SmallerSizeIndex(), 1);
  EXPECT_EQ(GetCurrentSizeIndex(), 0);
  EXPECT_EQ(GetBaseSizeIndex(), 0);
  EXPECT_EQ(SmallerSizeIndex(), 0);
  EXPECT_EQ(GetCurrentSizeIndex(), 0);
  // Both indexes go back to 5, the normal size on which other tests rely.
  SetCurrentSizeIndex(5);
  SetBaseSizeIndex(5);
}

// A 96-dpi DC with the formatter's mapping at k = 2, and the font table made
// on it.
class FontTableFixture : public ::testing::Test {
 protected:
  // The order matters: fonts are made under the mapping in force, and creation does nothing while
  // a current family exists, so a table left by an earlier test is released first.
  void SetUp() override {
    PrepareFormatMapping(&dc, 2);
    ctx.SetDC(&dc);
    GetFontTable()->ReleaseFontTable();
    GetFontTable()->CreateSymbolFontSet(&dc);
  }
  void TearDown() override {
    // GDI does not allow a font to be deleted while it is selected into a DC, so a stock font
    // takes its place before the table is released.
    dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(GetStockObject(SYSTEM_FONT))));
    GetFontTable()->ReleaseFontTable();
  }
  // Reads the values back from the font itself, so the tests see what was really created.
  static LOGFONTA LogFontOf(TSizedFont* f) {
    LOGFONTA lf{};
    f->GetFont()->GetObject(sizeof lf, &lf);
    return lf;
  }
  qvtest::RecordingDC dc;
  TFmtContext_Win ctx;
};

TEST_F(FontTableFixture, SizesFollowTheRatiosWithAnEightPointFloor) {
  TFontFamily thirteen("Times New Roman", 13, 0, ANSI_CHARSET, 16, 400, 0);
  TFontFamily nine("Times New Roman", 9, 0, ANSI_CHARSET, 16, 400, 0);
  struct Row {
    TFontFamily* family;
    int index, height;
  } rows[] = {{&thirteen, 5, -26}, {&thirteen, 0, -18}, {&thirteen, 10, -78}, {&thirteen, 8, -39}, {&nine, 0, -16}};
  // A negative height asks for the em size: 13 points are 26 units, times 3/2 at index 8 is 39,
  // times 3 at index 10 is 78. At index 0 the 9-point family would fall below 8 points, so it
  // stops at 16 units.
  for (const Row& r : rows) {
    TSizedFont* f = r.family->GetFontAtSizeIndex(&ctx, r.index);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(LogFontOf(f).lfHeight, r.height) << r.family->GetSize() << " at " << r.index;
    EXPECT_EQ(LogFontOf(f).lfPitchAndFamily, 16);
    EXPECT_EQ(r.family->GetFontAtSizeIndex(&ctx, r.index), f);  // made once
  }
  // 26 units at 96 dpi is a 17-pixel em: the metrics say so in units.
  TSizedFont* normal = thirteen.GetFontAtSizeIndex(&ctx, 5);
  // Each part is rounded to whole pixels before it is turned into units: 1825 * 17 / 2048 gives 15
  // and 443 * 17 / 2048 gives 4, and 19 pixels are 28.5 units, rounded to 29. Scaling in units
  // directly would give other values.
  EXPECT_EQ(normal->GetHeight(), MulDiv(MulDiv(1825, 17, 2048) + MulDiv(443, 17, 2048), 144, 96));
  EXPECT_EQ(normal->GetAscent(), MulDiv(MulDiv(1420, 17, 2048), 144, 96));
  EXPECT_EQ(normal->GetDescent(), -MulDiv(MulDiv(-442, 17, 2048), 144, 96));
  EXPECT_EQ(normal->GetLineGap(), MulDiv(12, int(normal->GetOutlineMetrics().otmLineGap), 10));
  // The name member of the outline metrics is an offset from the start of the structure, not a
  // pointer, so it has to be resolved through the helper.
  EXPECT_STREQ(OtmString(&normal->GetOutlineMetrics(), normal->GetOutlineMetrics().otmpFamilyName),
               "Times New Roman");
}

TEST_F(FontTableFixture, CreatingTheTableLeavesRomanCurrentAtTheNormalSize) {
  TFontFamily* table = GetFontTable();
  // Slots without a family and slots outside the table both answer null, so callers must check
  // before they use the result.
  EXPECT_EQ(table->FontForSlot(5), nullptr);
  EXPECT_EQ(table->FontForSlot(13), nullptr);
  EXPECT_EQ(table->FontForSlot(-1), nullptr);
  // The symbol slots hold the selected set's faces (format/SymbolFontSetsTest.cpp).
  for (int slot = 6; slot <= 9; ++slot) EXPECT_NE(table->FontForSlot(slot), nullptr);
  TFontFamily* roman = table->GetRomanFamily();
  ASSERT_NE(roman, nullptr);
  EXPECT_EQ(table->GetCurrentFamily(), roman);
  EXPECT_EQ(GetCurrentSizeIndex(), 5);
  EXPECT_EQ(GetCurrentSizedFont(), roman->GetFontAtSizeIndex(&ctx, 5));
  // The normal math height comes from the math roman family, not from the roman family that is
  // current.
  EXPECT_EQ(GetNormalMathHeight(), table->GetMathRomanFamily()->GetFontAtSizeIndex(&ctx, 5)->GetHeight());
  EXPECT_EQ(LogFontOf(table->GetBoldFamily()->GetFontAtSizeIndex(&ctx, 5)).lfWeight, 700);
  EXPECT_EQ(LogFontOf(table->GetItalicFamily()->GetFontAtSizeIndex(&ctx, 5)).lfItalic, 1);
  EXPECT_EQ(table->GetMathItalicFamily()->GetFontAtSizeIndex(&ctx, 5)->GetFlag(), 1);
  EXPECT_STREQ(table->GetMonospaceFamily()->GetFaceName(), "Courier New");
  EXPECT_EQ(LogFontOf(table->GetSansSerifFamily()->GetFontAtSizeIndex(&ctx, 5)).lfPitchAndFamily, 32);
  // The current font is selected into the DC.
  char face[LF_FACESIZE];
  dc.GetTextFace(sizeof face, face);
  EXPECT_STREQ(face, "Times New Roman");

  // A second creation does nothing while a current family exists; after a
  // release it builds everything again.
  table->CreateSymbolFontSet(&dc);
  EXPECT_EQ(table->GetRomanFamily(), roman);
  table->ReleaseFontTable();
  EXPECT_EQ(table->GetCurrentFamily(), nullptr);
  EXPECT_EQ(GetCurrentSizedFont(), nullptr);
  // The index is moved off 5 to show that creation sets it back instead of keeping the last value.
  SetCurrentSizeIndex(2);
  table->CreateSymbolFontSet(&dc);
  // A new family may land at the address of the released one, so this asks for a family and does
  // not compare it with the old pointer.
  EXPECT_NE(table->GetRomanFamily(), nullptr);
  EXPECT_EQ(table->GetCurrentFamily(), table->GetRomanFamily());
  EXPECT_EQ(GetCurrentSizeIndex(), 5);
}

TEST_F(FontTableFixture, GlyphCachesMeasureInLogicalUnits) {
  TSizedFont* f = GetFontTable()->GetRomanFamily()->GetFontAtSizeIndex(&ctx, 10);  // 39 points
  GLYPHMETRICS gm;
  ASSERT_NE(dc.GetGlyphOutline('g', GGO_METRICS, &gm, 0, nullptr, nullptr), GDI_ERROR);  // the current font
  // The g reaches below the baseline and the x does not, so one depth must be positive and the
  // other exactly 0.
  EXPECT_GT(f->GetGlyphDepth('g', &ctx), 0);
  EXPECT_EQ(f->GetGlyphDepth('x', &ctx), 0);
  int xHeight = int(f->GetOutlineMetrics().otmsXHeight);
  // The height is measured in whole pixels of 1.5 units, so it may differ from the font's own
  // x-height by up to two pixels.
  EXPECT_NEAR(f->GetGlyphHeight('x', &ctx), xHeight, 3);
  EXPECT_GT(f->GetGlyphBoxHeight('x', &ctx), 0);
  // Measuring selects the font only for the measurement.
  EXPECT_EQ(GetCurrentSizedFont(), GetFontTable()->GetRomanFamily()->GetFontAtSizeIndex(&ctx, 5));
  char face[LF_FACESIZE];
  TEXTMETRICA tm;
  dc.GetTextMetrics(&tm);
  EXPECT_EQ(tm.tmHeight, GetCurrentSizedFont()->GetHeight());
  dc.GetTextFace(sizeof face, face);
  EXPECT_STREQ(face, "Times New Roman");

  // Advance widths are GetCharWidthA's, cached; negative codes wrap.
  dc.SelectObject(f->GetFont());
  int w;
  dc.GetCharWidth(0xE9, 0xE9, &w);
  GetFontTable()->GetRomanFamily()->MakeCurrent(&ctx);
  // A signed char holds 0xE9 as 233 - 256 = -23, so both codes must reach the same cache entry.
  EXPECT_EQ(f->GetCharWidth(-23, &ctx), w);
  EXPECT_EQ(f->GetCharWidth(0xE9, &ctx), w);
  EXPECT_EQ(f->GetCharWidth(' ', &ctx) > 0, true);
}

// Squeezed to a hundredth of its width, a narrow glyph advances by 0
// pixels; its width is then its black box.
TEST_F(FontTableFixture, ZeroAdvanceCountsWithTheBlackBox) {
  LOGFONTA lf{};
  lf.lfHeight = -300;
  lf.lfWidth = 2;
  std::strcpy(lf.lfFaceName, "Times New Roman");
  TSizedFont squeezed(&dc, lf, 0);
  int zero = -1;
  // Which glyph is narrow enough depends on the installed font, so the printable codes are
  // searched until one advances by 0.
  for (int c = 0x21; c < 0x7F && zero < 0; ++c) {
    int w = -1;
    dc.SelectObject(squeezed.GetFont());
    dc.GetCharWidth(UINT(c), UINT(c), &w);
    if (w == 0) zero = c;
  }
  // The DC must let go of the squeezed font before the check below, since a failed ASSERT leaves
  // the function and destroys that font.
  GetFontTable()->GetRomanFamily()->MakeCurrent(&ctx);
  ASSERT_GE(zero, 0) << "no glyph narrow enough";
  GLYPHMETRICS gm;
  dc.SelectObject(squeezed.GetFont());
  dc.GetGlyphOutline(UINT(zero), GGO_METRICS, &gm, 0, nullptr, nullptr);
  GetFontTable()->GetRomanFamily()->MakeCurrent(&ctx);
  SIZE box{LONG(gm.gmBlackBoxX), 0};
  // The black box is in pixels and the cached width in logical units, so the box is converted
  // before the two are compared.
  dc.DPtoLP(&box);
  EXPECT_GT(box.cx, 0);
  EXPECT_EQ(squeezed.GetCharWidth(zero, &ctx), box.cx) << "code " << zero;
}

TEST_F(FontTableFixture, StretchedFontsAreSharedAndBounded) {
  // The stretched height is measured from the axis given by the minus sign, so removing its index
  // makes the numbers below independent of the font.
  RemoveSymbolProperty(g_symMINUS, g_symTEXFONTINDEX);
  TFontFamily* roman = GetFontTable()->GetRomanFamily();
  TSizedFont* a = roman->GetFontForHeight('(', 20, 5, &ctx, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(roman->GetFontForHeight('(', 20, 5, &ctx, 0), a);
  // Without the minus sign's index the axis is at 0: twice the larger half,
  // 9 per cent more.
  EXPECT_EQ(LogFontOf(a).lfHeight, -MulDiv(40, 109, 100));
  // The last argument is added to the half before doubling: 2 * (100 + 5) = 210, and 9 per cent
  // more rounds to 229.
  EXPECT_EQ(StretchedFontHeight(100, 40, &ctx, 5), -MulDiv(210, 109, 100));
  // Below twice the normal math height the width is the font's own.
  ASSERT_LT(MulDiv(40, 109, 100), 2 * GetNormalMathHeight());
  EXPECT_EQ(LogFontOf(a).lfWidth, 0);
  TSizedFont* tall = roman->GetFontForHeight('(', 400, 0, &ctx, 0);
  // At 872 units the font is above the limit and gets a width of its own: 4 * 26 / 5 = 20.8,
  // rounded to 21, where 26 is the text size in units.
  EXPECT_EQ(LogFontOf(tall).lfWidth, MulDiv(4, 2 * 13, 5));
  EXPECT_EQ(GetCurrentSizedFont(), roman->GetFontAtSizeIndex(&ctx, 5));  // restored
  // Each height asks for a new font, more of them than may be kept, yet the count must stop at the
  // limit.
  for (int h = 0; h < kMaxStretchedSizes + 5; ++h) roman->GetFontForHeight('(', 50 + h, 0, &ctx, 0);
  EXPECT_EQ(roman->StretchedSizeCount(), kMaxStretchedSizes);
  // The minus sign's index was taken from global properties, so the symbol indexes are refreshed
  // for later tests.
  RefreshSymbolFontIndex();
}

TEST_F(FontTableFixture, DocumentFacesAreBounded) {
  TFontFamily* table = GetFontTable();
  TFontFamily* first = table->FindOrCreateFamily("Arial");
  EXPECT_EQ(table->FindOrCreateFamily("Arial"), first);
  EXPECT_STREQ(first->GetFaceName(), "Arial");
  EXPECT_EQ(first->GetSize(), 13);
  // The loop starts at 1 because Arial already fills the first place, so it ends with the table
  // exactly full.
  for (int i = 1; i < kMaxExtraFamilies; ++i) {
    std::string face = "Face " + std::to_string(i);
    EXPECT_NE(table->FindOrCreateFamily(face.c_str()), table->GetRomanFamily());
  }
  // A full table answers the roman family instead of null or a new entry, while names already
  // present are still found.
  EXPECT_EQ(table->FindOrCreateFamily("One Too Many"), table->GetRomanFamily());
  EXPECT_EQ(table->FindOrCreateFamily("Arial"), first);
}

// A logical font keeps 31 bytes of a face name: a longer name that a
// document repeats is still one family, not a new one at every use.
TEST_F(FontTableFixture, LongDocumentFaceIsOneFamily) {
  TFontFamily* table = GetFontTable();
  const char* face = "A Document Face Whose Name Runs Past Thirty-One Bytes";
  TFontFamily* first = table->FindOrCreateFamily(face);
  ASSERT_NE(first, table->GetRomanFamily());
  EXPECT_EQ(std::strlen(first->GetFaceName()), size_t(LF_FACESIZE - 1));
  // If each use made a new family, this many would fill the table and the last calls would answer
  // roman instead of first.
  for (int i = 0; i < kMaxExtraFamilies + 1; ++i) EXPECT_EQ(table->FindOrCreateFamily(face), first) << i;
  // The short name is only the beginning of the long one, so the lookup must compare up to the cut
  // and not accept a prefix.
  EXPECT_NE(table->FindOrCreateFamily("A Document Face"), first);
}

TEST_F(FontTableFixture, EditControlFontAndInstalledFaces) {
  CFont* edit = GetEditControlFont(&ctx);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetEditControlFont(&ctx), edit);
  LOGFONTA lf{};
  edit->GetObject(sizeof lf, &lf);
  // The height is in pixels here, unlike that of the formatter's fonts: 26 units * 96 / 144 =
  // 17.33, rounded to 17.
  EXPECT_EQ(lf.lfHeight, -MulDiv(26, 96, 144));
  EXPECT_EQ(lf.lfPitchAndFamily, 48);
  EXPECT_STREQ(lf.lfFaceName, "Courier New");

  struct Row {
    const char* face;
    int installed;
  } rows[] = {{"Times New Roman", 1}, {"Symbol", 1}, {"Courier New", 1}, {"Lucida Bright", 0}, {"Nope", 0}};
  for (const Row& r : rows) {
    LOGFONTA probe{};
    probe.lfHeight = -20;
    std::strcpy(probe.lfFaceName, r.face);
    // GDI gives a substitute for an unknown face instead of failing, so a font that can be created
    // does not prove that its face is installed.
    EXPECT_EQ(IsFontInstalled(&dc, &probe), r.installed) << r.face;
  }
}

TEST_F(FontTableFixture, MinusHeightFollowsTheMinusIndex) {
  TProperty* saved = GetSymbolProperty(g_symMINUS, g_symTEXFONTINDEX);
  // The property found is about to be replaced, so a clone is kept to put back at the end.
  std::unique_ptr<TProperty> restore(saved ? saved->Clone() : nullptr);
  // A minus whose slot has no family gives 0, and so does a minus without
  // an index.
  SetSymbolProperty(g_symMINUS, g_symTEXFONTINDEX, new TFontIndexProperty(5, 45));
  EXPECT_EQ(GetFontTable()->GetMinusHeight(&ctx), 0);
  RemoveSymbolProperty(g_symMINUS, g_symTEXFONTINDEX);
  EXPECT_EQ(GetFontTable()->GetMinusHeight(&ctx), 0);
  EXPECT_EQ(GetFontTable()->GetDeviceLineThickness(&ctx), 0);
  // Indexed into the roman family, it is the hyphen's glyph.
  SetSymbolProperty(g_symMINUS, g_symTEXFONTINDEX, new TFontIndexProperty(kSlotRoman, '-'));
  TSizedFont* roman = GetFontTable()->GetRomanFamily()->GetFontAtSizeIndex(&ctx, 5);
  int m = roman->GetGlyphHeight('-', &ctx);
  EXPECT_GT(m, 0);
  EXPECT_EQ(GetFontTable()->GetMinusHeight(&ctx), m);
  EXPECT_GT(GetMinusGlyphThickness(&dc), 0);
  // u = height - m when that exceeds 2m; v = m + depth when that exceeds 2m.
  EXPECT_EQ(StretchedFontHeight(10 * m, 0, &ctx, 0), -MulDiv(2 * 9 * m, 109, 100));
  // With nothing to cover neither half exceeds 2m, and the half falls back to m, so the font still
  // gets twice m instead of a height of 0.
  EXPECT_EQ(StretchedFontHeight(0, 0, &ctx, 0), -MulDiv(2 * m, 109, 100));
  // release() hands the clone over to the property table, so the smart pointer does not delete it
  // as well.
  if (restore)
    SetSymbolProperty(g_symMINUS, g_symTEXFONTINDEX, restore.release());
  else
    RemoveSymbolProperty(g_symMINUS, g_symTEXFONTINDEX);
}

TEST(FontTable, PostScriptBaseFontNamesAndContextClass) {
  EXPECT_STREQ(GetPostScriptBaseFontName(0), "Times Roman");
  EXPECT_STREQ(GetPostScriptBaseFontName(4), "Symbol");
  EXPECT_STREQ(GetPostScriptBaseFontName(12), "Courier Bold Oblique");
  // The names run from 0 to 12, and an index past the end answers null.
  EXPECT_EQ(GetPostScriptBaseFontName(13), nullptr);
  EXPECT_STREQ(RUNTIME_CLASS(TFmtContext_Win)->m_lpszClassName, "TFmtContext_Win");
  CObject* made = RUNTIME_CLASS(TFmtContext_Win)->CreateObject();
  ASSERT_NE(made, nullptr);
  // A context made through its runtime class has no DC until SetDC is called. The cast goes down
  // to the concrete class first, because CreateObject answers a plain CObject pointer.
  EXPECT_EQ(static_cast<TFmtContext*>(static_cast<TFmtContext_Win*>(made))->GetDC(), nullptr);
  // The delete goes through the base pointer, which works because CObject has a virtual
  // destructor.
  delete made;
}

}  // namespace
