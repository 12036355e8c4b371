// The product's own symbol fonts and symbol table B: the table's data, the
// built fonts' names, their glyphs at every code of the table, and that a
// glyph drawn through (slot, code) is the source glyph its name means.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "format/SymbolTableB.h"
#include "platform/PluginFolder.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Row = TSymbolTableBRow;

std::vector<Row> ReadTableB() {
  std::vector<Row> rows;
  for (const Row* row = g_symbolTableB; row->name; ++row) rows.push_back(*row);
  return rows;
}

// The last row of a name is the one the symbol index keeps.
const Row* LastRow(const std::vector<Row>& rows, const std::string& name) {
  const Row* found = nullptr;
  for (const Row& row : rows)
    if (row.name == name) found = &row;
  return found;
}

std::string FontPath(int slot) {
  return std::string(QV_FONTS_DIR) + "/zorvikqvsy" + char('a' + slot - 6) + ".otf";
}

TEST(SymbolTableB, HasEveryRowAndTheTellingValues) {
  std::vector<Row> rows = ReadTableB();
  ASSERT_EQ(rows.size(), size_t(kSymbolTableBRows));
  std::set<std::string> names;
  std::set<std::string> greek;
  for (const Row& row : rows) {
    names.insert(row.name);
    if (row.greek) greek.insert(row.name);
    EXPECT_TRUE(row.glyph.slot == 0 || row.glyph.slot == 11 || (row.glyph.slot >= 6 && row.glyph.slot <= 9)) << row.name;
    EXPECT_TRUE(row.glyph.code >= 1 && row.glyph.code <= 255) << row.name;
  }
  EXPECT_EQ(names.size(), 553u);  // table A's 354 names and 199 more
  EXPECT_EQ(greek.size(), 40u);
  EXPECT_TRUE(greek.count("varphi") && greek.count("Omega") && !greek.count("varkappa"));

  struct Telling {
    const char* name;
    int slot, code;
  };
  const Telling telling[] = {
      {"alpha", 7, 44},  {"aleph", 6, 64},      {"sum", 9, 37},      {"_MINUS", 8, 188},
      {"ell", 6, 220},   {"copyright", 11, 169}, {"_LBRACE", 0, 123}, {"oint", 9, 33},
      {"diagup", 7, 233}, {"O", 0, 216},
  };
  for (const Telling& t : telling) {
    const Row* row = LastRow(rows, t.name);
    ASSERT_NE(row, nullptr) << t.name;
    EXPECT_EQ(row->glyph.slot, t.slot) << t.name;
    EXPECT_EQ(row->glyph.code, t.code) << t.name;
  }
  // diagup and O end with the rows above after earlier ones.
  for (const char* name : {"diagup", "O"}) {
    int count = 0;
    for (const Row& row : rows) count += std::string(row.name) == name;
    EXPECT_GT(count, 1) << name;
  }
}

std::string RunCommand(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string output;
  if (!pipe) return output;
  char buffer[256];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) output.append(buffer, n);
  return output;
}

// With the fonts folder known to fontconfig as a font folder, each family
// realises as itself, which is what symbol-set detection asks; without it,
// fontconfig can only substitute another family.
TEST(SymbolFonts, FontconfigRealisesEachFamilyFromTheFontsFolder) {
  std::string folder = qvtest::MakeTempDir("qvtest-fontconfig-");
  auto writeConfig = [&](const char* file, bool withFonts) {
    std::ofstream(folder + "/" + file)
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        << "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
        << (withFonts ? "<dir>" + std::string(QV_FONTS_DIR) + "</dir>\n" : "")
        << "<cachedir>" << folder << "/cache</cachedir>\n</fontconfig>\n";
  };
  writeConfig("with.conf", true);
  writeConfig("without.conf", false);
  for (int slot = 6; slot <= 9; ++slot) {
    std::string family = std::string("Zorvik Quorvex Symbol ") + char('A' + slot - 6);
    for (bool withFonts : {true, false}) {
      std::string command = "FONTCONFIG_FILE='" + folder + (withFonts ? "/with.conf" : "/without.conf") +
                            "' fc-match --format '%{family[0]}|%{file}' '" + family + "'";
      std::string match = RunCommand(command);
      ASSERT_FALSE(match.empty()) << command;
      if (withFonts)
        EXPECT_EQ(match, family + "|" + FontPath(slot)) << command;
      else
        EXPECT_NE(match.substr(0, match.find('|')), family) << command;
    }
  }
  qvtest::RemoveTree(folder);
}

TEST(SymbolFonts, FcScanReportsEachFamily) {
  for (int slot = 6; slot <= 9; ++slot) {
    std::string family = std::string("Zorvik Quorvex Symbol ") + char('A' + slot - 6);
    std::string command = "fc-scan --format '%{family}' '" + FontPath(slot) + "'";
    EXPECT_EQ(RunCommand(command), family) << command;
  }
}

class FreeTypeFace {
 public:
  FreeTypeFace(FT_Library library, const std::string& path) {
    if (FT_New_Face(library, path.c_str(), 0, &face_)) face_ = nullptr;
  }
  ~FreeTypeFace() {
    if (face_) FT_Done_Face(face_);
  }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  FT_Face get() const { return face_; }

 private:
  FT_Face face_ = nullptr;
};

class SymbolFontGlyphs : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library_), 0); }
  void TearDown() override { FT_Done_FreeType(library_); }

  // The glyph index of a raw code in a symbol font: its Windows symbol map
  // holds the codes at U+F000 + code.
  static FT_UInt SymbolGlyph(FT_Face face, int code) {
    if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL)) return 0;
    return FT_Get_Char_Index(face, 0xF000 + FT_ULong(code));
  }

  struct Bitmap {
    int left = 0, top = 0, width = 0, rows = 0;
    long advance = 0;
    std::vector<unsigned char> pixels;
    bool operator==(const Bitmap&) const = default;
  };

  static Bitmap Render(FT_Face face, FT_UInt glyph, int pixels) {
    Bitmap result;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) || FT_Load_Glyph(face, glyph, FT_LOAD_RENDER))
      return result;
    const FT_GlyphSlot slot = face->glyph;
    result.left = slot->bitmap_left;
    result.top = slot->bitmap_top;
    result.width = int(slot->bitmap.width);
    result.rows = int(slot->bitmap.rows);
    result.advance = slot->advance.x;
    for (int y = 0; y < result.rows; ++y) {
      const unsigned char* line = slot->bitmap.buffer + y * slot->bitmap.pitch;
      result.pixels.insert(result.pixels.end(), line, line + result.width);
    }
    return result;
  }

  FT_Library library_ = nullptr;
};

// Every code that table B gives a symbol font reaches a glyph with ink and
// an advance, made glyphs included.
TEST_F(SymbolFontGlyphs, EveryCodeOfTableBHasAGlyph) {
  std::map<int, std::unique_ptr<FreeTypeFace>> fonts;
  for (int slot = 6; slot <= 9; ++slot) {
    fonts[slot] = std::make_unique<FreeTypeFace>(library_, FontPath(slot));
    ASSERT_NE(fonts[slot]->get(), nullptr) << FontPath(slot);
  }
  int checked = 0;
  for (const Row& row : ReadTableB()) {
    if (row.glyph.slot < 6 || row.glyph.slot > 9) continue;
    FT_Face face = fonts[row.glyph.slot]->get();
    FT_UInt glyph = SymbolGlyph(face, row.glyph.code);
    EXPECT_NE(glyph, 0u) << row.name << " (" << row.glyph.slot << ", " << row.glyph.code << ")";
    Bitmap drawn = Render(face, glyph, 24);
    bool ink = std::any_of(drawn.pixels.begin(), drawn.pixels.end(), [](unsigned char p) { return p != 0; });
    EXPECT_TRUE(ink && drawn.advance > 0) << row.name << " draws nothing";
    ++checked;
  }
  EXPECT_GT(checked, 400);
}

// The primes are the source's script forms: their ink begins near the
// baseline, where a superscript's ink does, so that raised as a
// superscript they stand beside the letter's top. (The source's own prime
// is already raised, from 0.43 em to 0.75 em.)
TEST_F(SymbolFontGlyphs, PrimesSitWhereAScriptsInkSits) {
  const std::vector<Row> rows = ReadTableB();
  for (const char* name : {"prime", "backprime"}) {
    const Row* row = LastRow(rows, name);
    ASSERT_NE(row, nullptr) << name;
    FreeTypeFace font(library_, FontPath(row->glyph.slot));
    ASSERT_NE(font.get(), nullptr);
    const Bitmap drawn = Render(font.get(), SymbolGlyph(font.get(), row->glyph.code), 100);
    ASSERT_GT(drawn.rows, 0) << name;
    EXPECT_LE(drawn.top, 60) << name << ": ink top in hundredths of an em";
    EXPECT_LE(drawn.top - drawn.rows, 15) << name << ": ink bottom in hundredths of an em";
    EXPECT_GE(drawn.rows, 35) << name << ": a prime as large as TeX's";
  }
}

// Drawing (slot, code) of table B gives the bitmap of the source glyph that
// the name means, at several sizes, with the same hinting and advance.
TEST_F(SymbolFontGlyphs, DrawTheGlyphsTheirNamesMean) {
  struct Meaning {
    std::string name;
    FT_ULong source;  // character of Latin Modern Math
  };
  std::vector<Meaning> meanings = {
      {"alpha", 0x1D6FC},  // TeX's alpha is math italic
      {"sum", 0x2211},      {"int", 0x222B},   {"langle", 0x27E8}, {"Rightarrow", 0x21D2},
      {"infty", 0x221E},    {"aleph", 0x2135},
  };
  const std::map<char, FT_ULong> calHoles = {{'B', 0x212C}, {'E', 0x2130}, {'F', 0x2131}, {'H', 0x210B},
                                             {'I', 0x2110}, {'L', 0x2112}, {'M', 0x2133}, {'R', 0x211B}};
  const std::map<char, FT_ULong> bbbHoles = {{'C', 0x2102}, {'H', 0x210D}, {'N', 0x2115}, {'P', 0x2119},
                                             {'Q', 0x211A}, {'R', 0x211D}, {'Z', 0x2124}};
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    auto cal = calHoles.find(letter);
    auto bbb = bbbHoles.find(letter);
    meanings.push_back({std::string("_cal") + letter, cal != calHoles.end() ? cal->second : 0x1D49C + (letter - 'A')});
    meanings.push_back({std::string("_Bbb") + letter, bbb != bbbHoles.end() ? bbb->second : 0x1D538 + (letter - 'A')});
  }

  FreeTypeFace source(library_, QV_LMMATH_FONT);
  ASSERT_NE(source.get(), nullptr);
  ASSERT_EQ(FT_Select_Charmap(source.get(), FT_ENCODING_UNICODE), 0);
  const std::vector<Row> rows = ReadTableB();
  for (const Meaning& m : meanings) {
    const Row* row = LastRow(rows, m.name);
    ASSERT_NE(row, nullptr) << m.name;
    ASSERT_TRUE(row->glyph.slot >= 6 && row->glyph.slot <= 9) << m.name;
    FreeTypeFace font(library_, FontPath(row->glyph.slot));
    ASSERT_NE(font.get(), nullptr);
    FT_UInt glyph = SymbolGlyph(font.get(), row->glyph.code);
    FT_UInt expected = FT_Get_Char_Index(source.get(), m.source);
    ASSERT_NE(glyph, 0u) << m.name;
    ASSERT_NE(expected, 0u) << m.name;
    for (int pixels : {11, 17, 26, 50}) {
      Bitmap drawn = Render(font.get(), glyph, pixels);
      Bitmap wanted = Render(source.get(), expected, pixels);
      EXPECT_FALSE(wanted.pixels.empty()) << m.name;
      EXPECT_TRUE(drawn == wanted) << m.name << " at " << pixels << " pixels";
    }
  }
}

TEST(PluginFolder, FontsFolderIsBesideThePlatformLibrary) {
  namespace fs = std::filesystem;
  CString folder = qv::GetPluginFontsFolder();
  ASSERT_FALSE(folder.IsEmpty());
  EXPECT_EQ(folder.Right(14), CString("quorvex/Fonts/"));
  EXPECT_TRUE(fs::equivalent(fs::path(folder.str()), fs::path(QV_FONTS_DIR)));
  EXPECT_TRUE(fs::exists(fs::path(folder.str()) / "zorvikqvsya.otf"));
  EXPECT_TRUE(fs::exists(fs::path(folder.str()) / "GUST-FONT-LICENSE.txt"));
}

}  // namespace
