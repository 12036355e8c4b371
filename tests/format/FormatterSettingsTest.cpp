/*
 * Checks how the formatter's fonts, colours and switches travel between the profile file and the
 * process-wide tables. The tests either write profile strings, call LoadSettings and read the
 * getters, or fill the tables, call SaveSettings and read the file. File and tables are both
 * shared by the whole process, so these tests run inside a fixture that clears the three sections
 * before and after. The parsing of a colour text needs neither and is tested without the fixture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "format/FmtColors.h"
#include "format/FormatterSettings.h"
#include "format/TFontPreferences.h"
#include "platform/Profile.h"
#include "platform/ResetRegistry.h"

namespace {

// Each test starts from an empty profile of these sections and leaves the
// process-wide tables as start-up makes them.
class FormatterSettingsTest : public ::testing::Test {
 protected:
  // The first test may find entries already in the profile file, so clearing at the end of each
  // test would not be enough.
  void SetUp() override { Clear(); }
  void TearDown() override {
    Clear();
    qv::RunAllResets();
  }
  static void Clear() {
    // With a null key the call is about the whole section, so every entry in it goes, also those
    // no test knows by name.
    for (const char* s : {"Fonts", "Colors", "Settings"}) WriteProfileString(s, nullptr, nullptr);
  }
};

// A size in the settings file outside the range the Options page offers
// (8 to 72 points) is not taken as it stands: one below is ignored, one
// above becomes 72, so no font is asked for at a height that overflows.
TEST_F(FormatterSettingsTest, LoadKeepsFontSizesInTheRangeTheOptionsPageOffers) {
  struct Row {
    const char* text;
    int size;
  } rows[] = {{"2147483647", 72}, {"100000", 72}, {"73", 72}, {"72", 72},
              {"9", 9},           {"7", 13},      {"-2147483648", 13}, {"99999999999999999999", 13}};
  for (const Row& row : rows) {
    // An ignored size leaves the one before it in place, so 13 is set again for each row;
    // otherwise the 72 of an earlier row would still be there when "7" is loaded.
    GetFontPreferences()->SetTextSize(13);
    WriteProfileString("Fonts", "Text Size", row.text);
    LoadSettings();
    EXPECT_EQ(GetFontPreferences()->GetTextSize(), row.size) << row.text;
  }
}

// "section/key" of every entry of the profile file.
std::set<std::string> ProfileKeys() {
  // Reading the file itself, rather than asking for known keys, is what lets a test notice a key
  // that should not be there.
  std::set<std::string> keys;
  std::ifstream in(qv::ProfilePath());
  std::string line, section;
  while (std::getline(in, line)) {
    // getline takes off the newline alone, so with CRLF line ends a blank line would still hold a
    // '\r' and not count as empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // For "[Fonts]" the bracket is found at 6, so five characters from position 1 are taken.
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    size_t eq = line.find('=');
    // The first '=' ends the key, so a value may hold more of them; a line without one is passed
    // over.
    if (eq != std::string::npos) keys.insert(section + "/" + line.substr(0, eq));
  }
  return keys;
}

// Each number keeps its low eight bits: 300 is 256 + 44 and gives 44, 511 gives 255. Numbers that
// are missing count as 0, and a comma separates as well as a blank. In "x5 6 7" the x uses up the
// first place as 0, so the 7 is not reached.
TEST(ParseRgbTriple, ReadsThreeNumbersOfEightBitsEach) {
  struct Row {
    const char* text;
    COLORREF colour;
  } rows[] = {
      {"255 128 0", RGB(255, 128, 0)}, {"300 0 0", RGB(44, 0, 0)}, {"12", RGB(12, 0, 0)},
      {"1,2,3", RGB(1, 2, 3)},         {"1 2", RGB(1, 2, 0)},      {"", RGB(0, 0, 0)},
      {"x5 6 7", RGB(0, 5, 6)},        {"256 257 511", RGB(0, 1, 255)},
      {"99999999999999999999 1 1", RGB(255, 1, 1)},
  };
  for (const Row& r : rows) EXPECT_EQ(ParseRgbTriple(r.text), r.colour) << r.text;
  EXPECT_EQ(ParseRgbTriple(nullptr), RGB(0, 0, 0));
}

TEST_F(FormatterSettingsTest, LoadReadsColoursFontsAndSwitches) {
  WriteProfileString("Colors", "Links", "255 128 0");
  WriteProfileString("Colors", "Numbers", "300 0 0");
  WriteProfileString("Colors", "Lines", "");
  WriteProfileString("Colors", "SelectionBackground", "1 2 3");
  // This is the same colour as SelectionBackground above, given under its style number, to settle
  // which of the two keys counts.
  WriteProfileString("Colors", "BackgroundColor1", "10 20 30");
  WriteProfileString("Colors", "HighlightForeground", "4 5 6");
  WriteProfileString("Colors", "ColorizeExpressions", "7");
  WriteProfileString("Fonts", "Text Size", "6");
  WriteProfileString("Fonts", "Math Size", "10");
  WriteProfileString("Fonts", "Monospace Name", "Arial");
  WriteProfileString("Settings", "CenterMathDisplays", "0");
  // A colour other than black is put in first, so the black expected after loading must come from
  // the empty entry.
  SetAutoColor(kAutoLines, RGB(9, 9, 9));
  // The size 6 in the file is below 8 and is ignored, so the size from before the load is what
  // must be found afterwards.
  int textSize = GetFontPreferences()->GetTextSize();

  LoadSettings();
  EXPECT_EQ(GetAutoColor(kAutoLinks), RGB(255, 128, 0));
  EXPECT_EQ(GetAutoColor(kAutoNumbers), RGB(44, 0, 0));
  EXPECT_EQ(GetAutoColor(kAutoLines), RGB(0, 0, 0));           // present but empty: black
  EXPECT_EQ(GetAutoColor(kAutoRelations), RGB(0, 128, 0));     // absent: its default
  EXPECT_EQ(GetStyleBackground(kColorSelection), RGB(10, 20, 30));  // the numbered key wins
  EXPECT_EQ(GetStyleForeground(kColorHighlight), RGB(4, 5, 6));
  EXPECT_EQ(GetStyleForeground(kColorSelection), RGB(255, 255, 255));  // absent: kept
  EXPECT_EQ(GetColorizeExpressions(), TRUE);
  EXPECT_EQ(GetFontPreferences()->GetTextSize(), textSize);
  EXPECT_EQ(GetFontPreferences()->GetMathSize(), 10);
  EXPECT_STREQ(GetFontPreferences()->GetMonospaceFontName(), "Arial");
  EXPECT_EQ(GetCenterMathDisplays(), FALSE);
  EXPECT_EQ(GetEnableAudioAutoPlay(), TRUE);
}

TEST_F(FormatterSettingsTest, SaveWritesOnlyItsKeys) {
  WriteProfileString("Colors", "SelectionBackground", "1 2 3");
  LoadSettings();
  // The loaded values stay in the tables while the file is emptied, so whatever keys are found
  // later were written after this point.
  Clear();
  SaveSettings();
  std::set<std::string> expected = {
      "Fonts/Math Name",          "Fonts/Math Size",          "Fonts/Text Name",           "Fonts/Text Size",
      "Fonts/Sans Serif Name",    "Fonts/Sans Serif Size",    "Fonts/Monospace Name",      "Fonts/Monospace Size",
      "Colors/ColorizeExpressions", "Colors/Links",           "Colors/LiveLink",           "Colors/BinaryOps",
      "Colors/Delimiters",        "Colors/Lines",             "Colors/LoglikeFunctions",   "Colors/Numbers",
      "Colors/Relations",         "Settings/CenterMathDisplays", "Settings/EnableAudioAutoPlay",
      "Settings/EnableVideoAutoPlay"};
  for (int i = 0; i < kColorStyleCount; ++i) {
    expected.insert("Colors/BackgroundColor" + std::to_string(i));
    expected.insert("Colors/ForegroundColor" + std::to_string(i));
  }
  std::set<std::string> keys = ProfileKeys();
  // These two keys share the sections but are left out of the comparison; erasing one that is not
  // there does nothing.
  for (const char* other : {"Fonts/SymbolFontSet", "Settings/ReportParseErrors"}) keys.erase(other);
  EXPECT_EQ(keys, expected);
  // The colour came in as SelectionBackground and goes out under its number alone, since the old
  // key is not among those expected.
  EXPECT_EQ(GetProfileString("Colors", "BackgroundColor1"), CString("1 2 3"));
  EXPECT_EQ(GetProfileString("Colors", "Numbers"), CString("0 128 128"));
}

TEST_F(FormatterSettingsTest, RoundTripKeepsEveryValue) {
  // The sizes used here lie between 8 and 72, because loading would change others. The colours
  // depend on the index, so an entry stored under a neighbour's number is noticed.
  TFontPreferences* p = GetFontPreferences();
  p->SetMathFontName("Arial");
  p->SetMathSize(9);
  p->SetTextFontName("Courier New");
  p->SetTextSize(15);
  p->SetSansSerifFontName("Times New Roman");
  p->SetSansSerifSize(16);
  p->SetMonospaceFontName("Arial");
  p->SetMonospaceSize(17);
  for (int i = 0; i < kColorStyleCount; ++i) {
    SetStyleBackground(i, RGB(i, 2 * i, 3 * i));
    SetStyleForeground(i, RGB(100 + i, 0, 255 - i));
  }
  for (int i = 0; i < kAutoColorCount; ++i) SetAutoColor(i, RGB(10 * i, 1, 200));
  SetColorizeExpressions(TRUE);
  SetCenterMathDisplays(FALSE);
  SetEnableAudioAutoPlay(FALSE);
  SetEnableVideoAutoPlay(FALSE);
  SaveSettings();

  // Everything else in the tables, then read back.
  p->SetMathFontName("x"), p->SetTextFontName("x"), p->SetSansSerifFontName("x"), p->SetMonospaceFontName("x");
  p->SetMathSize(30), p->SetTextSize(30), p->SetSansSerifSize(30), p->SetMonospaceSize(30);
  // The value 1 is RGB(1, 0, 0), which equals none of the saved colours. Without this overwriting,
  // a key that was not saved would pass, as the tables would still hold the right value.
  for (int i = 0; i < kColorStyleCount; ++i) SetStyleBackground(i, 1), SetStyleForeground(i, 1);
  for (int i = 0; i < kAutoColorCount; ++i) SetAutoColor(i, 1);
  SetColorizeExpressions(FALSE);
  SetCenterMathDisplays(TRUE), SetEnableAudioAutoPlay(TRUE), SetEnableVideoAutoPlay(TRUE);
  LoadSettings();

  EXPECT_STREQ(p->GetMathFontName(), "Arial");
  EXPECT_STREQ(p->GetTextFontName(), "Courier New");
  EXPECT_STREQ(p->GetSansSerifFontName(), "Times New Roman");
  EXPECT_STREQ(p->GetMonospaceFontName(), "Arial");
  EXPECT_EQ(p->GetMathSize(), 9);
  EXPECT_EQ(p->GetTextSize(), 15);
  EXPECT_EQ(p->GetSansSerifSize(), 16);
  EXPECT_EQ(p->GetMonospaceSize(), 17);
  for (int i = 0; i < kColorStyleCount; ++i) {
    EXPECT_EQ(GetStyleBackground(i), RGB(i, 2 * i, 3 * i)) << i;
    EXPECT_EQ(GetStyleForeground(i), RGB(100 + i, 0, 255 - i)) << i;
  }
  for (int i = 0; i < kAutoColorCount; ++i) EXPECT_EQ(GetAutoColor(i), RGB(10 * i, 1, 200)) << i;
  EXPECT_EQ(GetColorizeExpressions(), TRUE);
  EXPECT_EQ(GetCenterMathDisplays(), FALSE);
  EXPECT_EQ(GetEnableAudioAutoPlay(), FALSE);
  EXPECT_EQ(GetEnableVideoAutoPlay(), FALSE);
}

}  // namespace
