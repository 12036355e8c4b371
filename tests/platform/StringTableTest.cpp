/*
 * Adds string tables given as text and checks lookups by number, directly and through CString;
 * each lookup depends on the tables added before it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/CString.h"
#include "platform/StringTable.h"

namespace {

TEST(StringTable, ParsesNumbersQuotedTextsAndEscapes) {
  std::string error;
  ASSERT_TRUE(qv::AddStringTable("test/a.strings",
                                 "# comment\n"
                                 "\n"
                                 "910001 \"plain\"\n"
                                 "  910002\t\"tab\\there \\\"quoted\\\" back\\\\slash\\r\\n\"  \n"
                                 "910003 \"\\xE9t\\xe9\"\r\n"
                                 "910004 \"\"\n",
                                 &error))
      << error;
  EXPECT_STREQ(qv::FindString(910001), "plain");
  EXPECT_STREQ(qv::FindString(910002), "tab\there \"quoted\" back\\slash\r\n");
  // The parser sees the escapes spelled out, with hex digits in either case, and the carriage
  // return ending that line stays out of the text.
  EXPECT_STREQ(qv::FindString(910003), "\xe9t\xe9");
  // An empty text still counts as an entry, unlike the absent 910005, which gives null.
  EXPECT_STREQ(qv::FindString(910004), "");
  EXPECT_EQ(qv::FindString(910005), nullptr);
  CString s("old");
  EXPECT_TRUE(s.LoadString(910001));
  EXPECT_EQ(s, "plain");
  EXPECT_FALSE(s.LoadString(910005));
  // The failed load clears the earlier "plain".
  EXPECT_TRUE(s.IsEmpty());

  // Adding a table again replaces its entries.
  ASSERT_TRUE(qv::AddStringTable("test/a.strings", "910001 \"again\"\n", &error)) << error;
  EXPECT_STREQ(qv::FindString(910001), "again");
  // 910002 stood only in the first text, so the second add under the same name drops old entries
  // instead of merging.
  EXPECT_EQ(qv::FindString(910002), nullptr);
}

}  // namespace
