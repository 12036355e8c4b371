/*
 * Checks how the fonts found on a display context decide the selected symbol set, the slot and
 * code of each symbol, the text faces in the preferences and the families in the font table. Some
 * tests ask the machine's real fonts; others register a function that answers from a list of face
 * names and logs each request. The usual path is to store a set, run detection, then refresh the
 * symbol index. Selection, preferences, font table and the registered function are shared by the
 * whole process, so the fixture runs exit and start-up again after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/SymbolFontSets.h"
#include "format/TFmtContext.h"
#include "format/TFmtExtent.h"
#include "format/TFontFamily.h"
#include "format/TFontIndexProperty.h"
#include "format/TFontPreferences.h"
#include "platform/CDC.h"
#include "plugin/AppStartUp.h"

namespace {

LOGFONTA Face(const char* face, BYTE charset) {
  LOGFONTA lf = {};
  lf.lfHeight = 24;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = charset;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  lf.lfPitchAndFamily = 4;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// Detection on a display context decides from what a test says is installed,
// and the test restores the start-up state afterwards.
class SymbolFontDetection : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(display_.CreateDC("DISPLAY", nullptr, nullptr, nullptr)); }
  // The registered function goes first because it writes to asked_ through this fixture, and
  // because start-up detects fonts again and must see the real ones.
  void TearDown() override {
    SetFontInstalledTest(nullptr);
    qv::AppExit();
    qv::AppStartUp();
  }

  // The stored set is put in place first, since detection keeps it if its faces are installed and
  // otherwise picks another. The list of faces is captured by value because the function stays
  // registered after Detect returns. The index is refreshed last so that symbols follow the new
  // selection.
  void Detect(int stored, const std::set<std::string>& installed) {
    SetSelectedSymbolSet(stored);
    SetFontInstalledTest([&, installed](CDC*, const LOGFONTA& lf) {
      asked_.push_back(lf);
      return installed.count(lf.lfFaceName) ? TRUE : FALSE;
    });
    DetectInstalledSymbolFonts(&display_);
    RefreshSymbolFontIndex();
  }

  CDC display_;
  std::vector<LOGFONTA> asked_;
};

TEST_F(SymbolFontDetection, FacesCountOnlyWhenRealisedAsThemselves) {
  struct Case {
    const char* face;
    BYTE charset;
    BOOL installed;
  };
  // GDI answers a request for a missing face with some other font, so getting a font proves
  // nothing; the realised face has to match the name asked for. The expected values depend on the
  // fonts of the machine that runs the tests.
  const Case cases[] = {
      {"Symbol", SYMBOL_CHARSET, TRUE},
      {"symbol", SYMBOL_CHARSET, TRUE},  // names compare without regard to case
      {"Wingdings", SYMBOL_CHARSET, FALSE},
      {"Zorvik Quorvex Symbol A", SYMBOL_CHARSET, TRUE},
      {"Zorvik Quorvex Symbol D", SYMBOL_CHARSET, TRUE},
      {"MT Extra", SYMBOL_CHARSET, FALSE},
      {"Times New Roman", ANSI_CHARSET, TRUE},
      {"Courier New", ANSI_CHARSET, TRUE},
      {"Comic Sans MS", ANSI_CHARSET, FALSE},
      {"", ANSI_CHARSET, FALSE},
  };
  for (const Case& c : cases) {
    LOGFONTA lf = Face(c.face, c.charset);
    EXPECT_EQ(IsFontInstalled(&display_, &lf), c.installed) << c.face;
  }
  EXPECT_EQ(IsFontInstalled(nullptr, nullptr), FALSE);
}

TEST_F(SymbolFontDetection, StartUpSelectsTheProductsOwnFonts) {
  // What the test main's start-up found on this machine.
  for (int set = 0; set < 5; ++set) EXPECT_EQ(GetSymbolSetAvailable(set), 0) << set;  // no "Wingdings"
  EXPECT_EQ(GetSymbolSetAvailable(5), 1);
  EXPECT_EQ(GetSelectedSymbolSet(), 5);
  auto* alpha = static_cast<TFontIndexProperty*>(GetSymbolProperty("alpha", g_symTEXFONTINDEX));
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->m_slot, 7);
  EXPECT_EQ(alpha->m_code, 44);
}

TEST_F(SymbolFontDetection, DetectionAsksWithATwelvePointSymbolFont) {
  Detect(0, {"Symbol", "Math A", "Math B", "Math C"});
  // The symbol faces, then the four text faces of the preferences.
  ASSERT_GT(asked_.size(), 4u);
  for (size_t i = 0; i < asked_.size(); ++i) {
    const LOGFONTA& lf = asked_[i];
    EXPECT_EQ(lf.lfHeight, 24) << lf.lfFaceName;  // 12 points at 2 units per point
    EXPECT_EQ(lf.lfCharSet, i + 4 < asked_.size() ? SYMBOL_CHARSET : ANSI_CHARSET) << lf.lfFaceName;
    EXPECT_EQ(lf.lfOutPrecision, OUT_TT_ONLY_PRECIS) << lf.lfFaceName;
    EXPECT_EQ(lf.lfPitchAndFamily, 4) << lf.lfFaceName;
    EXPECT_EQ(lf.lfWeight, FW_NORMAL) << lf.lfFaceName;
    EXPECT_EQ(lf.lfItalic, 0) << lf.lfFaceName;
  }
  // Set 0 needs "Wingdings" besides "Symbol", so the stored 0 is dropped for set 3, whose four
  // faces are all in the list.
  EXPECT_EQ(GetSymbolSetAvailable(0), 0);
  EXPECT_EQ(GetSelectedSymbolSet(), 3);
}

TEST_F(SymbolFontDetection, NothingInstalledLeavesOnlyTextCharacters) {
  Detect(5, {});
  EXPECT_EQ(GetSelectedSymbolSet(), 6);
  auto* copyright = static_cast<TFontIndexProperty*>(GetSymbolProperty("copyright", g_symTEXFONTINDEX));
  ASSERT_NE(copyright, nullptr);
  EXPECT_EQ(copyright->m_slot, 11);
  EXPECT_EQ(copyright->m_code, 169);
  EXPECT_EQ(GetSymbolProperty("alpha", g_symTEXFONTINDEX), nullptr);

  // A stored 6 is no lasting choice: once the three faces of set 1 are installed, detection moves
  // to it.
  Detect(6, {"Lucida Bright Math Italic", "Lucida Bright Math Symbol", "Lucida Bright Math Extension"});
  EXPECT_EQ(GetSelectedSymbolSet(), 1);
}

TEST_F(SymbolFontDetection, ResetRestoresTheRealTest) {
  Detect(5, {});
  EXPECT_EQ(GetSelectedSymbolSet(), 6);
  qv::AppExit();  // runs every reset, the test's seam included
  qv::AppStartUp();
  EXPECT_EQ(GetSelectedSymbolSet(), 5);
}

TEST_F(SymbolFontDetection, MissingTextFacesGiveWayToTheStandardFaces) {
  TFontPreferences* prefs = GetFontPreferences();
  ASSERT_NE(prefs, nullptr);
  prefs->SetTextFontName("No Such Serif");
  prefs->SetMathFontName("Courier New");  // installed: stays, whatever its role
  prefs->SetMonospaceFontName("No Such Mono");
  prefs->SetSansSerifFontName("No Such Sans");
  // Called directly, not through Detect(), so the real fonts decide. Each missing face is replaced
  // by the standard face for its role, while an installed one stays.
  DetectInstalledSymbolFonts(&display_);
  EXPECT_STREQ(prefs->GetTextFontName(), "Times New Roman");
  EXPECT_STREQ(prefs->GetMathFontName(), "Courier New");
  EXPECT_STREQ(prefs->GetMonospaceFontName(), "Courier New");
  EXPECT_STREQ(prefs->GetSansSerifFontName(), "Arial");
}

// The font table fills slots 6-9 with the selected set's faces; slots
// without a face of their own share slot 6's family.
TEST_F(SymbolFontDetection, SymbolSlotsFollowTheSelectedSet) {
  struct Case {
    int set;
    const char* faces[4];  // null: the family of slot 6
  };
  const Case cases[] = {
      {5, {"Zorvik Quorvex Symbol A", "Zorvik Quorvex Symbol B", "Zorvik Quorvex Symbol C", "Zorvik Quorvex Symbol D"}},
      {0, {"Symbol", "Wingdings", nullptr, nullptr}},
      {4, {"Symbol", "MT Symbol", "MT Extra", nullptr}},
  };
  TFontFamily* table = GetFontTable();
  PrepareFormatMapping(&display_, 2);
  for (const Case& c : cases) {
    // The set is selected without detection, so set 0 gets a family named "Wingdings" although
    // start-up does not find that face. The table is released first so that no family of the
    // previous case can pass for a new one.
    SetSelectedSymbolSet(c.set);
    table->ReleaseFontTable();
    table->CreateSymbolFontSet(&display_);
    TFontFamily* first = table->FontForSlot(6);
    ASSERT_NE(first, nullptr) << c.set;
    for (int i = 0; i < 4; ++i) {
      TFontFamily* f = table->FontForSlot(6 + i);
      ASSERT_NE(f, nullptr) << c.set << " slot " << 6 + i;
      if (c.faces[i]) EXPECT_STREQ(f->GetFaceName(), c.faces[i]) << c.set << " slot " << 6 + i;
      else EXPECT_EQ(f, first) << c.set << " slot " << 6 + i;
      EXPECT_EQ(f->GetLogFont().lfCharSet, SYMBOL_CHARSET);
      EXPECT_EQ(f->GetSize(), GetFontPreferences()->GetMathSize());
    }
  }
  SetSelectedSymbolSet(6);
  table->ReleaseFontTable();
  table->CreateSymbolFontSet(&display_);
  for (int slot = 6; slot <= 9; ++slot) EXPECT_EQ(table->FontForSlot(slot), nullptr) << slot;
  table->ReleaseFontTable();
}

// With the product's own fonts the math axis is the minus sign's height:
// a quarter of an em in Latin Modern, about 6.5 units at 13 points.
TEST_F(SymbolFontDetection, MathAxisComesFromTheOwnFontsMinus) {
  ASSERT_EQ(GetSelectedSymbolSet(), 5);
  TFontFamily* table = GetFontTable();
  PrepareFormatMapping(&display_, 2);
  table->ReleaseFontTable();
  table->CreateSymbolFontSet(&display_);
  TFmtContext_Win ctx(&display_);
  // 13 points at 2 units per point give an em of 26 units, and a quarter of that is 6.5; the
  // limits 5 and 9 leave room for rounding to device pixels.
  int axis = table->GetMinusHeight(&ctx);
  EXPECT_GE(axis, 5) << axis;
  EXPECT_LE(axis, 9);  // measured in whole device pixels, then converted
  table->ReleaseFontTable();
}

}  // namespace
