// The symbol fonts measured through the platform's GDI font calls, the way
// the formatter measures them: a display operator taken at twice the size
// and lowered by an eighth of the text-metric height lands where TeX puts
// it, centred on the math axis of Latin Modern Math.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format/SymbolTableB.h"
#include "platform/wingdi.h"

namespace {

// TeX's math axis in em: the AxisHeight of the source's MATH table (a
// MathValueRecord 12 bytes into its MathConstants).
double SourceAxisHeight() {
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library)) return 0;
  double axis = 0;
  if (!FT_New_Face(library, QV_LMMATH_FONT, 0, &face)) {
    FT_ULong length = 0;
    const FT_ULong math = FT_MAKE_TAG('M', 'A', 'T', 'H');
    if (!FT_Load_Sfnt_Table(face, math, 0, nullptr, &length) && length >= 10) {
      std::vector<FT_Byte> table(length);
      FT_Load_Sfnt_Table(face, math, 0, table.data(), &length);
      auto u16 = [&](size_t at) { return at + 2 <= length ? FT_UInt(table[at] << 8 | table[at + 1]) : 0u; };
      size_t constants = u16(4);
      axis = double(int16_t(u16(constants + 12))) / face->units_per_EM;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return axis;
}

TSymbolFontCode GlyphOf(const char* name) {
  TSymbolFontCode found{0, 0};
  for (const TSymbolTableBRow* row = g_symbolTableB; row->name; ++row)
    if (std::strcmp(row->name, name) == 0) found = row->glyph;
  return found;
}

// A memory DC in device pixels with one symbol font at an em of `em` pixels.
class SymbolFontDC {
 public:
  SymbolFontDC(int slot, int em) {
    LOGFONTA lf{};
    lf.lfHeight = -em;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SYMBOL_CHARSET;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    std::string face = std::string("Zorvik Quorvex Symbol ") + char('A' + slot - 6);
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    dc_ = CreateCompatibleDC(nullptr);
    font_ = CreateFontIndirectA(&lf);
    old_ = SelectObject(dc_, font_);
  }
  ~SymbolFontDC() {
    SelectObject(dc_, old_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  SymbolFontDC(const SymbolFontDC&) = delete;
  SymbolFontDC& operator=(const SymbolFontDC&) = delete;

  int TextMetricHeight() {
    TEXTMETRICA tm{};
    EXPECT_TRUE(GetTextMetricsA(dc_, &tm));
    return tm.tmHeight;
  }
  // Height above and depth below the baseline of the glyph's black box.
  std::pair<int, int> GlyphHeightDepth(int code) {
    GLYPHMETRICS gm{};
    MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    EXPECT_NE(GetGlyphOutlineA(dc_, UINT(code), GGO_METRICS, &gm, 0, nullptr, &identity), GDI_ERROR);
    int height = gm.gmptGlyphOrigin.y;
    return {height, std::max(int(gm.gmBlackBoxY) - height, 0)};
  }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

// Pixel rounding is the device's, not the fonts': at these ems one pixel
// stays below the tolerance of 5% of an em.
const int kEms[] = {40, 64, 100, 160};

TEST(SymbolFontMetrics, TextMetricHeightIsOneEm) {
  for (int slot = 6; slot <= 9; ++slot)
    for (int em : kEms) EXPECT_EQ(SymbolFontDC(slot, em).TextMetricHeight(), em) << "slot " << slot << " em " << em;
}

TEST(SymbolFontMetrics, DisplayOperatorsSitOnTeXsAxis) {
  const double axis = SourceAxisHeight();
  ASSERT_GT(axis, 0.2);
  const char* operators[] = {"bigcap", "bigcup", "bigodot", "bigoplus", "bigotimes", "bigsqcup", "biguplus",
                             "bigvee", "bigwedge", "coprod", "int", "oint", "prod", "sum"};
  for (int em : kEms) {
    for (const char* name : operators) {
      TSymbolFontCode glyph = GlyphOf(name);
      ASSERT_NE(glyph.code, 0) << name;
      // Display style takes the font at size index 9, twice the size, and
      // lowers the glyph by an eighth of that font's text-metric height.
      SymbolFontDC big(glyph.slot, 2 * em);
      auto [height, depth] = big.GlyphHeightDepth(glyph.code);
      int lowering = big.TextMetricHeight() / 8;
      height = std::max(height - lowering, 0);
      depth += lowering;
      double centre = (height - depth) / 2.0;
      EXPECT_LE(std::abs(centre - axis * em), 0.05 * em) << name << " at em " << em << ": centre " << centre
                                                          << ", TeX's axis " << axis * em;
    }
  }
}

TEST(SymbolFontMetrics, MinusGlyphGivesTheAxis) {
  const double axis = SourceAxisHeight();
  TSymbolFontCode minus = GlyphOf("_MINUS");
  for (int em : kEms) {
    int height = SymbolFontDC(minus.slot, em).GlyphHeightDepth(minus.code).first;
    EXPECT_LE(std::abs(height - axis * em), 0.05 * em) << "em " << em;
  }
}

}  // namespace
