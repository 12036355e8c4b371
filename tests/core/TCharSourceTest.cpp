#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/Encodings.h"
#include "core/TCharSource.h"
#include "tests/core/ChunkedCharSource.h"

namespace {

using qvtest::ChunkedCharSource;
using qvtest::ReadAll;

std::unique_ptr<TDecodingCharSource> Decoding(const std::string& bytes, int chunk = 4096) {
  return std::make_unique<TDecodingCharSource>(std::make_unique<ChunkedCharSource>(bytes, chunk));
}

struct LineRow {
  std::string input;
  std::u32string delivered;
  int lineOfLast;
};

// CR LF, LF and a lone CR each end one line (XML's end-of-line rule), for
// byte sources and decoding sources alike, wherever a fill boundary falls.
TEST(TCharSource, EveryLineEndCountsOnce) {
  const LineRow rows[] = {
      {"a\r\nb\r\nc", U"a\nb\nc", 3},
      {"a\nb\nc", U"a\nb\nc", 3},
      {"a\rb\rc", U"a\nb\nc", 3},
      {"a\r\r\nb", U"a\n\nb", 3},
      {"a\n\rb", U"a\n\nb", 3},
      {"a\r\n\r\nb", U"a\n\nb", 3},
      {"\r", U"\n", 2},
  };
  for (const auto& r : rows) {
    for (int chunk : {1, 2, 3, 4096}) {
      for (bool decoding : {false, true}) {
        std::unique_ptr<TCharSource> source;
        if (decoding)
          source = Decoding(r.input, chunk);
        else
          source = std::make_unique<ChunkedCharSource>(r.input, chunk);
        std::u32string got;
        int ch, lineOfLast = 0;
        while (source->ReadChar(&ch)) {
          got.push_back(char32_t(ch));
          lineOfLast = source->GetLine();
        }
        EXPECT_TRUE(got == r.delivered) << "row " << &r - rows << " fill " << chunk << " decoding " << decoding;
        EXPECT_EQ(lineOfLast, r.lineOfLast) << "row " << &r - rows << " fill " << chunk << " decoding " << decoding;
      }
    }
  }
}

TEST(TCharSource, StringSourceDeliversItsBytesUnchanged) {
  TStringCharSource text("\xE9t\xE9", "macro");
  EXPECT_EQ(text.GetEncoding(), kEncodingLatin1);
  EXPECT_EQ(text.GetName(), "macro");
  EXPECT_TRUE(ReadAll(text) == U"\xE9t\xE9");

  TStringCharSource withNul("a\0b", 3, nullptr);
  EXPECT_EQ(withNul.GetName(), "");
  EXPECT_EQ(ReadAll(withNul).size(), 3u);

  TStringCharSource empty("", "empty");
  int ch;
  EXPECT_EQ(empty.ReadChar(&ch), 0);
  EXPECT_FALSE(empty.EnsureData());
}

// The position of a byte source counts the bytes read through its window,
// and setting it moves the reading there.
TEST(TCharSource, BytePositionCountsTheWindow) {
  ChunkedCharSource source("abcdef", 4096);
  int ch;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(source.ReadChar(&ch), 1);
  EXPECT_EQ(ch, 'c');
  EXPECT_EQ(source.GetPos(), 3);
  source.SetPos(1);
  EXPECT_EQ(source.GetPos(), 1);
  ASSERT_EQ(source.ReadChar(&ch), 1);
  EXPECT_EQ(ch, 'b');
  EXPECT_TRUE(ReadAll(source) == U"cdef");
}

TEST(TCharSource, FileOfOneBlockIsReadInOneFillThenEnds) {
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  std::string bytes(TFileCharSource::kBlockSize, 'x');
  fwrite(bytes.data(), 1, bytes.size(), file);
  rewind(file);
  TFileCharSource source(file, "block.tex");
  ASSERT_TRUE(source.EnsureData());
  EXPECT_EQ(source.GetFill(), TFileCharSource::kBlockSize);
  source.SetPos(source.GetFill());
  EXPECT_FALSE(source.EnsureData());
  int ch;
  EXPECT_EQ(source.ReadChar(&ch), 0);

  TFileCharSource unreadable(nullptr, "missing");
  EXPECT_EQ(unreadable.ReadChar(&ch), 0);
}

TEST(TCharSource, CharacterSplitAcrossFileFillsDecodes) {
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  std::string bytes(TFileCharSource::kBlockSize - 1, 'x');
  bytes += "\xC3\xA9y";  // C3 ends the first fill, A9 starts the second
  fwrite(bytes.data(), 1, bytes.size(), file);
  rewind(file);
  TDecodingCharSource source(std::make_unique<TFileCharSource>(file, "split.xml"));
  EXPECT_EQ(source.GetName(), "split.xml");
  std::u32string text = ReadAll(source);
  ASSERT_EQ(text.size(), size_t(TFileCharSource::kBlockSize + 1));
  EXPECT_EQ(text[TFileCharSource::kBlockSize - 1], U'\xE9');
  EXPECT_EQ(text.back(), U'y');
}

TEST(TCharSource, DeclaredEncodingMustAgreeWithTheDetectedOne) {
  auto utf8 = Decoding("<a\xC3\xA9");
  int ch;
  ASSERT_TRUE(utf8->ReadChar(&ch));
  EXPECT_EQ(utf8->GetEncoding(), kEncodingUtf8);
  EXPECT_EQ(utf8->SetEncodingByName("utf-8"), kEncodingUtf8);
  EXPECT_EQ(utf8->SetEncodingByName("ISO-10646-UCS-4"), 0u);
  EXPECT_EQ(utf8->GetEncoding(), 0u);
  EXPECT_STREQ(utf8->GetEncodingName(), "Unknown");
  // Detected again at the current position: UTF-8.
  EXPECT_TRUE(ReadAll(*utf8) == U"a\xE9");
  EXPECT_EQ(utf8->GetEncoding(), kEncodingUtf8);

  // A UTF-16 entity whose declaration names UTF-8 is read on as UTF-8.
  auto utf16 = Decoding(std::string("<\0ab", 4));
  ASSERT_TRUE(utf16->ReadChar(&ch));
  EXPECT_EQ(utf16->GetEncoding(), kEncodingUtf16);
  EXPECT_EQ(utf16->SetEncodingByName("UTF-8"), 0u);
  EXPECT_TRUE(ReadAll(*utf16) == U"ab");

  // Named before anything is read, the encoding is taken without detection.
  auto named = Decoding(std::string("A\0", 2));
  EXPECT_EQ(named->SetEncodingByName("ISO-10646-UCS-2"), kEncodingUcs2);
  EXPECT_TRUE(ReadAll(*named) == U"A");

  // An 8-bit encoding declared in an entity detected as UTF-8 is read one
  // byte per character.
  auto latin1 = Decoding("<a\xE9\xC3\xA9");
  ASSERT_TRUE(latin1->ReadChar(&ch));
  EXPECT_EQ(latin1->SetEncodingByName("ISO-8859-1"), kEncodingLatin1);
  EXPECT_TRUE(ReadAll(*latin1) == U"a\xE9\xC3\xA9");
  auto ascii = Decoding("<a");
  ASSERT_TRUE(ascii->ReadChar(&ch));
  EXPECT_EQ(ascii->SetEncodingByName("us-ascii"), kEncodingAscii);
  // ...but not in one detected as UTF-16.
  auto wide = Decoding(std::string("<\0a\0", 4));
  ASSERT_TRUE(wide->ReadChar(&ch));
  EXPECT_EQ(wide->SetEncodingByName("ISO-8859-1"), 0u);

  TStringCharSource bytes("x", "bytes");
  EXPECT_EQ(bytes.SetEncodingByName("iso-8859-1"), kEncodingLatin1);
}

// Each source keeps its own byte order: reading a big-endian entity in
// the middle of a little-endian one changes neither.
TEST(TCharSource, ByteOrderBelongsToEachSource) {
  auto little = Decoding(std::string("\xFF\xFE<\0a\0b\0", 8));
  auto big = Decoding(std::string("\xFE\xFF\0<\0x\0y", 8));
  int ch;
  std::u32string a, b;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(little->ReadChar(&ch));
    a.push_back(char32_t(ch));
    ASSERT_TRUE(big->ReadChar(&ch));
    b.push_back(char32_t(ch));
  }
  EXPECT_TRUE(a == U"<ab");
  EXPECT_TRUE(b == U"<xy");
  EXPECT_FALSE(little->IsBigEndian());
  EXPECT_TRUE(big->IsBigEndian());
}

}  // namespace
