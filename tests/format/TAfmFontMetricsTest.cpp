/*
 * Runs the AFM reader over the installed StandardSymbolsPS metrics and over texts the tests build
 * themselves. The built texts go through the fixture's Write, which puts them in a temporary
 * directory and hands back the path. A TAfmFontMetrics is made on a path, ReadAfmFile answers 1 or
 * 0, GetLastError gives the number behind a failure, and the parsed values are then read straight
 * from public fields. Two tests derive their input from the installed file, so the exact strings
 * they search for must occur in it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "format/TAfmFontMetrics.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The expected names, the bounding box and the count of 191 below all belong to the contents of
// this file, so they change together with it.
const char* const kSymbolAfm = "/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.afm";

// Reads in binary so that line ends stay as they are on disk. A file that cannot be opened gives
// an empty string, which the caller has to check for.
std::string ReadWhole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class AfmReader : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = qvtest::MakeTempDir("qvtest-afm-"); }
  void TearDown() override { qvtest::RemoveTree(dir_); }

  // The counter goes up before use, so the first file is f1.afm and several files in one test do
  // not overwrite each other. The unnamed stream closes at the end of its statement, which puts
  // the text on disk before the path is returned.
  std::string Write(const std::string& text) {
    std::string path = dir_ + "/f" + std::to_string(++n_) + ".afm";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string dir_;
  int n_ = 0;
};

TEST_F(AfmReader, ReadsTheStandardSymbolsMetrics) {
  TAfmFontMetrics afm(kSymbolAfm, "", 1000);
  ASSERT_EQ(afm.ReadAfmFile(), 1);
  EXPECT_EQ(afm.GetFontName(), "StandardSymbolsPS");
  EXPECT_EQ(afm.fullName, "Standard Symbols PS");
  EXPECT_DOUBLE_EQ(afm.formatVersion, 3.0);
  // Several Comment lines come back as one string, joined with " / ".
  EXPECT_EQ(afm.comments, "Copyright URW Software, Copyright 2015 by URW / Creation Date: 5/31/2016");
  EXPECT_EQ(afm.fontBBox[0], -180);
  EXPECT_EQ(afm.fontBBox[3], 1010);
  EXPECT_DOUBLE_EQ(afm.capHeight, 673);
  EXPECT_DOUBLE_EQ(afm.stdHW, -1.0);  // not given: stays unset
  EXPECT_DOUBLE_EQ(afm.direction[0].underlinePosition, -229);
  EXPECT_EQ(afm.direction[0].isFixedPitch, FALSE);
  ASSERT_EQ(afm.charMetricsCount, 191);
  ASSERT_EQ(afm.charMetrics.size(), 191u);
  // The letter is looked up by its code, so the check does not depend on its place in the list.
  auto alpha = std::find_if(afm.charMetrics.begin(), afm.charMetrics.end(),
                            [](const TAfmCharMetrics& m) { return m.code == 97; });
  ASSERT_NE(alpha, afm.charMetrics.end());
  EXPECT_EQ(alpha->name, "alpha");
  EXPECT_EQ(alpha->wx, 631);
  // Code -1 marks a glyph outside the font's encoding; such entries are kept in the list like the
  // others.
  EXPECT_EQ(afm.charMetrics.back().code, -1);
  EXPECT_EQ(afm.charMetrics.back().name, ".notdef");
}

// Variants of the real file, each made by one edit, with the answer and the
// error number the reader must give.
TEST_F(AfmReader, EditedFilesAreRejectedWithTheirErrorNumber) {
  const std::string real = ReadWhole(kSymbolAfm);
  ASSERT_FALSE(real.empty());
  // Changes the first match only and works on a copy, so every case starts from the untouched
  // text. The searched string must occur: otherwise the check fails and std::string::replace
  // throws for the position npos.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = real;
    size_t p = s.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    return s.replace(p, from.size(), to);
  };
  // Ends just before the closing keyword, so a case can append a section of its own and close the
  // file with `end`, or leave it open.
  const std::string cutBeforeEnd = real.substr(0, real.find("EndFontMetrics"));
  const std::string end = "EndFontMetrics\n";

  struct Case {
    const char* what;
    std::string text;
    int ok;
    int error;
  };
  // The numbers follow the kind of failure: 3 for a missing start or end of the file, 4 for a key
  // the header does not accept, 5 for a bad direction section, 6 for a value that cannot be used,
  // 7 for a file ending inside character or kerning data, 8 for one ending inside composites.
  // Success leaves 0.
  const Case cases[] = {
      {"cut before EndFontMetrics", cutBeforeEnd, 0, 3},
      {"misspelt header key", replace("FontName ", "FontNmae "), 0, 4},
      {"not an AFM file", "StartFontMetric 3.0\n" + real.substr(real.find('\n') + 1), 0, 3},
      {"empty file", "", 0, 3},
      {"kerning and composites are skipped",
       cutBeforeEnd + "StartKernData\nStartKernPairs 1\nKPX alpha beta -20\nEndKernPairs\nEndKernData\n"
                      "StartComposites 1\nCC Aacute 2 ; PCC A 0 0 ; PCC acute 194 214 ;\nEndComposites\n" + end,
       1, 0},
      {"file ends inside kerning data", cutBeforeEnd + "StartKernData\nKPX a b -20\n", 0, 7},
      {"file ends inside composites", cutBeforeEnd + "StartComposites 1\nCC Aacute 2 ;\n", 0, 8},
      {"count beyond 65535", replace("StartCharMetrics 191", "StartCharMetrics 70000"), 0, 6},
      {"negative count", replace("StartCharMetrics 191", "StartCharMetrics -5"), 0, 6},
      {"count that is not a number", replace("StartCharMetrics 191", "StartCharMetrics many"), 0, 6},
      {"count larger than the lines, ended early", replace("StartCharMetrics 191", "StartCharMetrics 60000"), 1, 0},
      {"count smaller than the lines", replace("StartCharMetrics 191", "StartCharMetrics 3"), 1, 0},
      {"file ends inside the character lines", real.substr(0, real.find("C 40 ;")), 0, 7},
      {"bad character code", replace("C 97 ;", "C x97 ;"), 0, 6},
      {"bounding box cut short", replace("B 128 -13 240 686 ;", "B 128 -13 ;"), 0, 6},
      {"direction keyword after MetricsSets 1", replace("ItalicAngle", "MetricsSets 1\nItalicAngle"), 0, 4},
      {"direction section", cutBeforeEnd + "StartDirection 1\nItalicAngle -12\nCharWidth 500 0\nEndDirection\n" + end, 1, 0},
      {"direction number out of range", cutBeforeEnd + "StartDirection 2\nEndDirection\n" + end, 0, 5},
      {"unknown key in a direction section", cutBeforeEnd + "StartDirection 0\nFontName X\nEndDirection\n" + end, 0, 5},
  };
  for (const Case& c : cases) {
    TAfmFontMetrics afm(Write(c.text).c_str(), "", 1000);
    EXPECT_EQ(afm.ReadAfmFile(), c.ok) << c.what;
    EXPECT_EQ(afm.GetLastError(), c.error) << c.what;
  }
}

// A claimed count is kept in charMetricsCount, but the list grows only by lines really read: a
// claim of 65535 over 191 lines gives 191 entries. Code that walks the characters must go by
// charMetrics.size().
TEST_F(AfmReader, ClaimedCountsNeverSizeWhatIsRead) {
  const std::string real = ReadWhole(kSymbolAfm);
  std::string big = real;
  // 20 is the length of the searched text: 16 letters, a blank and three digits.
  big.replace(big.find("StartCharMetrics 191"), 20, "StartCharMetrics 65535");
  TAfmFontMetrics afm(Write(big).c_str(), "", 1000);
  ASSERT_EQ(afm.ReadAfmFile(), 1);
  EXPECT_EQ(afm.charMetricsCount, 65535);
  EXPECT_EQ(afm.charMetrics.size(), 191u);

  std::string small = real;
  // A claim below the real number cuts the list: the first two lines are kept and the rest of the
  // section is passed over without an error.
  small.replace(small.find("StartCharMetrics 191"), 20, "StartCharMetrics 2");
  TAfmFontMetrics two(Write(small).c_str(), "", 1000);
  ASSERT_EQ(two.ReadAfmFile(), 1);
  ASSERT_EQ(two.charMetrics.size(), 2u);
  EXPECT_EQ(two.charMetrics[1].name, "exclam");
}

TEST_F(AfmReader, ItemsOfACharacterLine) {
  // The name has blanks before it and a blank and a tab after it, to show that both ends are
  // trimmed. The first character line mixes the ways to give a width and holds two ligatures.
  std::string text =
      "StartFontMetrics 4.1\nFontName  Test-Font \t\nComment one\nComment two\nMetricsSets 2\n"
      "StartCharMetrics 2\n"
      "CH <41> ; W0X 600 ; W1Y -1000 ; W 600 0 ; VV 300 880 ; N A ; B 10 -5 590 700 ; L f fi ; L l fl ;\n"
      "C 66 ; WX 610.5 ; N " + std::string(5000, 'x') + " ;\n"
      "EndCharMetrics\nEndFontMetrics\n";
  TAfmFontMetrics afm(Write(text).c_str(), "t.pfb", 1000);
  ASSERT_EQ(afm.ReadAfmFile(), 1);
  EXPECT_EQ(afm.GetFontName(), "Test-Font");
  EXPECT_EQ(afm.comments, "one / two");
  EXPECT_EQ(afm.metricsSets, 2);
  ASSERT_EQ(afm.charMetrics.size(), 2u);
  const TAfmCharMetrics& a = afm.charMetrics[0];
  // CH gives the code in hexadecimal between angle brackets, so <41> is 65.
  EXPECT_EQ(a.code, 0x41);
  EXPECT_EQ(a.wx, 600);
  EXPECT_EQ(a.w1y, -1000);
  EXPECT_EQ(a.vv[1], 880);
  EXPECT_EQ(a.bbox[1], -5);
  ASSERT_EQ(a.ligatures.size(), 2u);
  // An L item names the following character first and the ligature second: "L l fl" reads as
  // successor l, ligature fl.
  EXPECT_EQ(a.ligatures[1].successor, "l");
  EXPECT_EQ(a.ligatures[1].ligature, "fl");
  EXPECT_EQ(afm.charMetrics[1].wx, 610.5);
  EXPECT_LE(afm.charMetrics[1].name.size(), 4096u);  // an overlong name is consumed, kept bounded
}

TEST_F(AfmReader, MissingFileIsErrorTwo) {
  TAfmFontMetrics afm((dir_ + "/absent.afm").c_str(), "", 1000);
  EXPECT_EQ(afm.ReadAfmFile(), 0);
  EXPECT_EQ(afm.GetLastError(), 2);
  // Filled beforehand, so that the empty string below can only come from the call: it reports
  // FALSE and still terminates the buffer.
  char text[40] = "unchanged";
  EXPECT_EQ(AFMParseException(2).GetErrorMessage(text, sizeof text), FALSE);
  EXPECT_STREQ(text, "");
}

}  // namespace
