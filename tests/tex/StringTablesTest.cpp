// The repository's string tables, compiled into their libraries, load
// through the platform's string-table reader, and a table that takes a
// number of theirs is refused.
#include <gtest/gtest.h>

#include <string>

#include "platform/StringTable.h"

// Checks the string-table reader from both sides: a compiled-in table must register and be found
// by number, and a faulty text must be refused with a reason and a line, leaving no entry behind.
// Both tests work on the same process-wide set of numbers.
bool QvAddStringTables_qvtex();

namespace {

TEST(StringTable, TheRepositoryTablesLoad) {
  EXPECT_TRUE(QvAddStringTables_qvtex());
  EXPECT_STREQ(qv::FindString(25022), "Unexpected end of document reached while looking for a '}'.");
}

TEST(StringTable, MalformedTablesAreRejectedWhole) {
  struct Row {
    const char* text;
    const char* why;
  };
  // Each text opens with a valid entry, 920001, and goes wrong on its second line. The last two
  // rows differ in where the clash lies: within the text itself, or with 25022, which must already
  // be registered.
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

}  // namespace
