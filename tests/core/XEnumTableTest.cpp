/*
 * Tests of the table that maps small indices to interned names, and of the helpers that turn
 * booleans and integers into attribute atoms and back. Names are matched by address, so the tests
 * pair InternSymbol with equal but separate strings to show the difference.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/SymbolTable.h"
#include "core/XEnumTable.h"

namespace {

void FillKinds(XEnumTable& table) {
  // The null ends the list and is not counted, which leaves three names with indices 0 to 2.
  static const char* const texts[] = {"horizontal", "vertical", "latex-rule", nullptr};
  table.Fill(texts);
}
XEnumTable g_kinds(FillKinds);

TEST(XEnumTable, MapsIndicesAndInternedNames) {
  EXPECT_EQ(g_kinds.GetCount(), 3);
  EXPECT_EQ(g_kinds.GetName(1), InternSymbol("vertical"));
  EXPECT_EQ(g_kinds.GetName(3), nullptr);
  EXPECT_EQ(g_kinds.GetName(-1), nullptr);
  EXPECT_EQ(g_kinds.IndexOf(InternSymbol("latex-rule")), 2);
  std::string copy = "latex-rule";
  EXPECT_EQ(g_kinds.IndexOf(copy.c_str()), 3) << "a non-interned copy is not found";
  EXPECT_EQ(g_kinds.IndexOf(InternSymbol("diagonal")), 3);
  // A name that is not found gives the table's count, so 3 above and 0 for a table without a fill
  // function. A caller has to compare with GetCount, not with -1.
  XEnumTable empty(nullptr);
  EXPECT_EQ(empty.IndexOf(InternSymbol("x")), 0);
}

TEST(XEnumTable, AttributeAtoms) {
  EXPECT_TRUE(IsTrueAtom(GetBooleanAtom(5)));
  EXPECT_FALSE(IsTrueAtom(GetBooleanAtom(0)));
  EXPECT_EQ(GetBooleanAtom(1), InternSymbol("true"));
  EXPECT_EQ(GetBooleanAtom(0), InternSymbol("false"));
  std::string copy = "true";
  EXPECT_FALSE(IsTrueAtom(copy.c_str()));
  EXPECT_FALSE(IsTrueAtom(nullptr));
  EXPECT_EQ(FormatIntegerAtom(-42), InternSymbol("-42"));
  EXPECT_EQ(FormatIntegerAtom(2147483647), InternSymbol("2147483647"));

  struct Row {
    const char* text;
    int value;
  };
  // Leading blanks and a sign are accepted, reading stops at the first character that is no digit,
  // and text without a number gives 0. Values out of range stop at the limits of int:
  // "99999999999" becomes 2147483647.
  const Row rows[] = {{"12abc", 12},       {"abc", 0},         {"  -7", -7},  {"+3", 3}, {"", 0},
                      {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"\t\n5", 5}};
  for (const Row& r : rows) EXPECT_EQ(ParseIntegerAtom(r.text), r.value) << "text: '" << r.text << "'";
  EXPECT_EQ(ParseIntegerAtom(nullptr), 0);
}

}  // namespace
