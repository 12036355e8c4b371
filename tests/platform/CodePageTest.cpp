// Windows-1252 text at the edges: as UTF-8 and as ISO Latin-1.
#include <gtest/gtest.h>

#include <string>

#include "platform/CodePage.h"

namespace {

TEST(CodePage, TextBecomesUtf8AndLatin1) {
  struct Row {
    std::string cp1252;
    std::string utf8;
    std::string latin1;
  } rows[] = {
      {"plain", "plain", "plain"},
      {"caf\xE9", "caf\xC3\xA9", "caf\xE9"},
      {"\x80 5", "\xE2\x82\xAC 5", "? 5"},
      {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D", "?q?"},
      {"\x81\x9D", "\xC2\x81\xC2\x9D", "??"},
      {"\xFF\xA0", "\xC3\xBF\xC2\xA0", "\xFF\xA0"},
      {std::string("a\0b", 3), std::string("a\0b", 3), std::string("a\0b", 3)},
      {"", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.utf8);
    EXPECT_EQ(qv::Cp1252ToUtf8(row.cp1252), row.utf8);
    EXPECT_EQ(qv::Cp1252ToLatin1(row.cp1252), row.latin1);
  }
  // Every byte round-trips through its Unicode character.
  for (int c = 0; c < 256; ++c) EXPECT_EQ(qv::UnicodeToCp1252(qv::Cp1252ToUnicode((unsigned char)c)), c);
}

// Text from outside in the code page: what it cannot hold, and every byte
// of a broken UTF-8 sequence, is a question mark; nothing is dropped.
TEST(CodePage, Utf8AndLatin1BecomeTheCodePage) {
  struct Row {
    std::string in;
    std::string fromUtf8;
    std::string fromLatin1;
  } rows[] = {
      {"plain", "plain", "plain"},
      {"caf\xC3\xA9", "caf\xE9", "caf\xC3\xA9"},
      {"\xE2\x82\xAC 5", "\x80 5", "\xE2?\xAC 5"},
      {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94", "\xE2??q\xE2?\x9D"},
      // A character beyond the code page, one beyond the BMP.
      {"\xE2\x88\x9A\xF0\x9F\x98\x80", "??", "\xE2??\xF0???"},
      // Overlong, a surrogate, past U+10FFFF, cut short, a lone tail.
      {"\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xE2\x82", "???????????", "\xC0\xAF\xED\xA0?\xF4\x90??\xE2?"},
      {"\x80\x81", "??", "?\x81"},
      {std::string("a\0b", 3), std::string("a\0b", 3), std::string("a\0b", 3)},
      {"", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(qv::Utf8ToCp1252(row.in), row.fromUtf8);
    EXPECT_EQ(qv::Latin1ToCp1252(row.in), row.fromLatin1);
  }
  // Every character of the code page comes back from its UTF-8.
  std::string all;
  for (int c = 0; c < 256; ++c) all += char(c);
  EXPECT_EQ(qv::Utf8ToCp1252(qv::Cp1252ToUtf8(all)), all);
}

}  // namespace
