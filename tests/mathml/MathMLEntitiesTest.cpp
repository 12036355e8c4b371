/*
 * Checks lookups between entity names, character codes and TeX values, first against small tables
 * written in the tests, then against the installed one, and checks the integer parser by itself. A
 * test with its own table passes the text to UseTable or names a file in the profile, then asks
 * the free Find functions. These take no table argument, so they all answer from one shared table,
 * which is loaded once and kept until it is reset. A test that runs through several tables
 * therefore resets it between them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "core/ParseErrors.h"
#include "core/SymbolTable.h"
#include "mathml/MathMLEntities.h"
#include "platform/Profile.h"
#include "tests/mathml/MathMLTestSupport.h"

namespace qvtest {
namespace {

// Building a std::string from a null pointer is undefined, so a lookup that found nothing becomes
// readable text and simply fails the comparison.
std::string Str(const char* text) { return text ? text : "(null)"; }

using MathMLEntities = EntityTableFixture;

// Entries out of code order; alpha and beta first and last of their lists.
const char kSmallTable[] =
    "<entity-table mml-count='5' tex-count='3' value-count='1'>\n"
    "<mml-entity code='0x3B2' name='beta'/>\n"
    "<mml-entity code='0x2211' name='sum'/>\n"
    "<mml-entity code='120' name='ex'/>\n"
    "<mml-entity code='0x3B1' name='alpha'/>\n"
    "<mml-entity code='0x3B1' name='alphasecond'/>\n"
    "<tex-entity code='0x3B2' name='beta'/>\n"
    "<tex-entity code='0x3B1' name='alpha'/>\n"
    "<tex-entity code='0x2211' name='sum'/>\n"
    "<tex-value code='0x2211' value='\\Sigma'/>\n"
    "<mml-entity code='0' name='zero'/>\n"
    "<mml-entity code='7'/>\n"
    "</entity-table>\n";

TEST_F(MathMLEntities, SmallTableAnswersByNameAndByCode) {
  UseTable(kSmallTable);
  int code = 0;
  EXPECT_TRUE(FindMathMLEntityCode("alpha", &code));
  EXPECT_EQ(code, 0x3B1);
  EXPECT_TRUE(FindMathMLEntityCode("ex", &code));
  EXPECT_EQ(code, 120);
  // The table does hold this name, but with code 0, and such an entry must answer like a name that
  // is absent.
  EXPECT_FALSE(FindMathMLEntityCode("zero", &code));
  EXPECT_FALSE(FindMathMLEntityCode("foo", &code));
  // The first and the last entry of each list are found; a code's first
  // entry wins.
  EXPECT_EQ(Str(FindTexEntityOfCode(0x3B1)), "alpha");
  EXPECT_EQ(Str(FindTexEntityOfCode(0x2211)), "sum");
  EXPECT_EQ(Str(FindMathMLEntityNameOfCode(120)), "ex");
  EXPECT_EQ(Str(FindMathMLEntityNameOfCode(0x2211)), "sum");
  // Two names carry 0x3B1, alpha and alphasecond; alpha stands earlier in the text, so it is the
  // answer.
  EXPECT_EQ(Str(FindMathMLEntityNameOfCode(0x3B1)), "alpha");
  EXPECT_EQ(Str(FindTexValueOfCode(0x2211)), "\\Sigma");
  // 0x3B1 has names in both lists but no tex-value entry, so the answer is null and not one of its
  // names.
  EXPECT_EQ(FindTexValueOfCode(0x3B1), nullptr);
  EXPECT_EQ(Str(FindMathMLEntityName("beta")), "beta");
  EXPECT_EQ(FindMathMLEntityName("gamma"), nullptr);
}

// The first table declares 2000000000 and -7 for lists of two and one entries, the second declares
// 1 where two follow, the third declares nothing under another root name. All must give the same
// answers, taken from the entries present.
TEST_F(MathMLEntities, DeclaredCountsAreNotTrusted) {
  const char* tables[] = {
      "<entity-table mml-count='2000000000' tex-count='-7' value-count='0x7fffffff'>"
      "<mml-entity code='0x3B1' name='alpha'/><mml-entity code='0x3B2' name='beta'/>"
      "<tex-entity code='0x3B1' name='alpha'/></entity-table>",
      // More entries than declared.
      "<entity-table mml-count='1' tex-count='1'>"
      "<mml-entity code='0x3B1' name='alpha'/><mml-entity code='0x3B2' name='beta'/>"
      "<tex-entity code='0x3B1' name='alpha'/></entity-table>",
      // Entries before the counts.
      "<x><mml-entity code='0x3B2' name='beta'/><tex-entity code='0x3B1' name='alpha'/>"
      "<mml-entity code='0x3B1' name='alpha'/></x>",
  };
  for (const char* table : tables) {
    SCOPED_TRACE(table);
    // The tables share their codes and names, so entries left from the round before could hide a
    // failure in this one.
    ResetMathMLEntityTable();
    UseTable(table);
    EXPECT_EQ(Str(FindMathMLEntityNameOfCode(0x3B2)), "beta");
    EXPECT_EQ(Str(FindMathMLEntityNameOfCode(0x3B1)), "alpha");
    EXPECT_EQ(Str(FindTexEntityOfCode(0x3B1)), "alpha");
  }
}

TEST_F(MathMLEntities, LoaderKeepsTheUsersParseErrorModeAndCollectsErrors) {
  UseTable("<entity-table><mml-entity code='1' name='a'></entity-table>");
  // Emptied first, so that the count checked below comes from the load alone, whose mi is left
  // unclosed.
  ClearCollectedParseErrors();
  SetParseErrorMode(kParseErrorsShowEach);
  LoadMathMLEntityTable();
  EXPECT_EQ(GetParseErrorMode(), kParseErrorsShowEach);
  EXPECT_GE(GetCollectedParseErrors().GetCount(), 1);
  SetParseErrorMode(kParseErrorsIgnore);
  ClearCollectedParseErrors();
}

TEST_F(MathMLEntities, MissingFileReadsOnceAndLeavesTheTableEmpty) {
  std::string path = dir_ + "/later.xml";
  WriteProfileString("Settings", "MathML Entity Table", path.c_str());
  EXPECT_FALSE(FindMathMLEntityCode("qvlateentity", nullptr));
  // A failed read still counts as loaded; that is what keeps later lookups from trying the file
  // again.
  EXPECT_TRUE(IsMathMLEntityTableLoaded());
  FILE* file = std::fopen(path.c_str(), "w");
  std::fputs("<entity-table><mml-entity code='0x41' name='qvlateentity'/></entity-table>", file);
  std::fclose(file);
  // The file now exists and would give 0x41 if it were read, so a miss in both directions proves
  // that no second read took place.
  EXPECT_FALSE(FindMathMLEntityCode("qvlateentity", nullptr));
  EXPECT_EQ(FindMathMLEntityNameOfCode(0x41), nullptr);
}

TEST_F(MathMLEntities, InstalledTableMapsTheW3CNamesAndTheSymbolTables) {
  int code = 0;
  const struct {
    const char* name;
    int code;
  } names[] = {{"alpha", 0x3B1}, {"lt", '<'}, {"LT", '<'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''},
               {"sum", 0x2211}, {"eacute", 0xE9}, {"InvisibleTimes", 0x2062}, {"Ascr", 0x1D49C}};
  // Case matters in general, yet lt and LT share one code; Ascr lies above 0xFFFF, so its code
  // would not survive in 16 bits.
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    ASSERT_TRUE(FindMathMLEntityCode(n.name, &code));
    EXPECT_EQ(code, n.code);
  }
  EXPECT_EQ(Str(FindMathMLEntityNameOfCode('<')), "lt");
  EXPECT_EQ(Str(FindTexEntityOfCode(0x3B1)), "alpha");
  EXPECT_EQ(Str(FindTexEntityOfCode(0x2211)), "sum");
  // Table B's italic sources count as their plain letters.
  EXPECT_EQ(Str(FindTexEntityOfCode(0x3F5)), "epsilon");
  EXPECT_EQ(Str(FindTexEntityOfCode(0x2202)), "partial");
  EXPECT_EQ(Str(FindTexValueOfCode(0x2061)), "");
  EXPECT_EQ(Str(FindMathMLEntityName("alpha")), "alpha");
  // The name that comes back can differ from the one asked for.
  EXPECT_EQ(Str(FindMathMLEntityName("leq")), "le");
  // Looking a name up does not intern it.
  EXPECT_FALSE(FindMathMLEntityCode("qvNoSuchEntityName", &code));
  EXPECT_EQ(FindInternedSymbol("qvNoSuchEntityName"), nullptr);
}

TEST(MathMLEntityIntegers, ReadAsCReadsThem) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"12", 12},        {"0x1F", 31},         {"0X1f", 31},        {"010", 8},
               {"-5", -5},        {" +7", 7},           {"", 0},             {"abc", 0},
               {"08", 0},         {"0x", 0},            {"12ab", 12},        {"99999999999", INT_MAX},
               {"-99999999999", INT_MIN}, {"0xFFFFFFFFFFFF", INT_MAX}, {"2147483647", INT_MAX}};
  // The prefix picks the base: "010" is octal 8, and "08" stops at the 8, which is no octal digit,
  // leaving 0. Trailing letters end the number, and values out of range clamp to INT_MAX or
  // INT_MIN.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseCInteger(c.text), c.value);
  }
  EXPECT_EQ(ParseCInteger(nullptr), 0);
}

}  // namespace
}  // namespace qvtest
