#include <gtest/gtest.h>

#include <string>

#include "platform/CString.h"
#include "platform/StringTable.h"

bool QvAddStringTables_qvtex();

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
  EXPECT_STREQ(qv::FindString(910003), "\xe9t\xe9");
  EXPECT_STREQ(qv::FindString(910004), "");
  EXPECT_EQ(qv::FindString(910005), nullptr);
  CString s("old");
  EXPECT_TRUE(s.LoadString(910001));
  EXPECT_EQ(s, "plain");
  EXPECT_FALSE(s.LoadString(910005));
  EXPECT_TRUE(s.IsEmpty());

  // Adding a table again replaces its entries.
  ASSERT_TRUE(qv::AddStringTable("test/a.strings", "910001 \"again\"\n", &error)) << error;
  EXPECT_STREQ(qv::FindString(910001), "again");
  EXPECT_EQ(qv::FindString(910002), nullptr);
}

TEST(StringTable, MalformedTablesAreRejectedWhole) {
  struct Row {
    const char* text;
    const char* why;
  };
  const Row rows[] = {
      {"920001 \"ok\"\nx \"no number\"\n", "expected a number"},
      {"920001 \"ok\"\n920002\"no blank\"\n", "expected a blank"},
      {"920001 \"ok\"\n920002 unquoted\n", "expected a quoted text"},
      {"920001 \"ok\"\n920002 \"open\n", "missing closing quote"},
      {"920001 \"ok\"\n920002 \"a\" b\n", "text after the closing quote"},
      {"920001 \"ok\"\n920002 \"\\q\"\n", "unknown escape"},
      {"920001 \"ok\"\n920002 \"\\x4\"\n", "two hex digits"},
      {"920001 \"ok\"\n920001 \"twice\"\n", "already taken"},
      {"920001 \"ok\"\n25022 \"taken by another table\"\n", "already taken"},
  };
  for (const Row& r : rows) {
    std::string error;
    EXPECT_FALSE(qv::AddStringTable("test/bad.strings", r.text, &error)) << r.text;
    EXPECT_NE(error.find(r.why), std::string::npos) << r.text << " gave: " << error;
    EXPECT_NE(error.find("test/bad.strings:2"), std::string::npos) << error;
    EXPECT_EQ(qv::FindString(920001), nullptr) << "nothing of a rejected table is added";
  }
}

TEST(StringTable, TheRepositoryTablesLoad) {
  EXPECT_TRUE(QvAddStringTables_qvtex());
  EXPECT_STREQ(qv::FindString(25022), "Unexpected end of document reached while looking for a '}'.");
}

}  // namespace
