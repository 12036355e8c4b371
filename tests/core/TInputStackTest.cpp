#include <gtest/gtest.h>

#include <string>

#include "core/TInputStack.h"
#include "tests/core/ChunkedCharSource.h"

namespace {

using qvtest::ChunkedCharSource;

TCharSource* Text(const char* text, const char* name = "text") { return new TStringCharSource(text, name); }

TCharSource* Xml(const std::string& bytes, const char* name = "xml") {
  return new TDecodingCharSource(std::make_unique<TStringCharSource>(bytes.data(), int(bytes.size()), name));
}

std::string Hex(const char* bytes, int n) {
  std::string out;
  char buf[4];
  for (int i = 0; i < n; ++i) {
    snprintf(buf, sizeof buf, "%02X ", (unsigned char)bytes[i]);
    out += buf;
  }
  return out;
}

TEST(TInputStack, ReadsFromTheTopAndDropsExhaustedSources) {
  TInputStack input;
  input.PushSource(Text("ab", "bottom"));
  input.PushSource(Text("x", "top"));
  BYTE c = 0;
  ASSERT_EQ(input.GetChar(&c), 1);
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(input.GetDepth(), 2);
  EXPECT_EQ(input.GetSourceName(), "top");  // still the source of the last character
  ASSERT_EQ(input.GetChar(&c), 1);
  EXPECT_EQ(c, 'a');
  EXPECT_EQ(input.GetDepth(), 1);
  EXPECT_EQ(input.GetSourceName(), "bottom");
  ASSERT_EQ(input.GetChar(&c), 1);
  EXPECT_EQ(c, 'b');
  EXPECT_EQ(input.GetChar(&c), 0);
  EXPECT_EQ(input.GetCurrentChar(), 0);
  EXPECT_EQ(input.GetDepth(), 0);
  // Reading again past the end, and pushing back there, change nothing.
  input.UngetChar();
  EXPECT_EQ(input.GetChar(&c), 0);
  EXPECT_FALSE(input.MatchChar('b'));
}

// A character given back belongs to the source that delivered it: a source
// pushed afterwards (an included file) is read before it comes again.
TEST(TInputStack, PushedBackCharacterWaitsForSourcesPushedOverIt) {
  TInputStack input;
  input.PushSource(Text("ab", "outer"));
  BYTE c = 0;
  ASSERT_EQ(input.GetChar(&c), 1);
  input.UngetChar();
  input.PushSource(Text("xy", "included"));
  std::string read;
  while (input.GetChar(&c)) read += char(c);
  EXPECT_EQ(read, "xyab");

  // A character read from the level below when the top source ended is
  // given back there and comes next.
  TInputStack levels;
  levels.PushSource(Text("ab", "outer"));
  levels.PushSource(Text("x", "included"));
  ASSERT_EQ(levels.GetChar(&c), 1);
  ASSERT_EQ(levels.GetChar(&c), 1);
  EXPECT_EQ(c, 'a');
  levels.UngetChar();
  read.clear();
  while (levels.GetChar(&c)) read += char(c);
  EXPECT_EQ(read, "ab");
}

TEST(TInputStack, NewStackHasNoLineAndAnUnknownName) {
  TInputStack input;
  EXPECT_EQ(input.GetLine(), 2147483647);
  EXPECT_EQ(input.GetSourceName(), "<unknown>");
  input.SetSourceName("later");
  EXPECT_EQ(input.GetSourceName(), "<unknown>");
  EXPECT_EQ(input.GetEncodingName(), nullptr);
  EXPECT_EQ(input.SetEncodingByName("UTF-8"), 0u);

  TInputStack named;
  named.SetSourceName("own");
  named.SetSourceName("ignored");
  EXPECT_EQ(named.GetSourceName(), "own");
}

// Messages at the end of input name the last source and the line where
// it ended, while the encoding checks still see no open source.
TEST(TInputStack, EndOfInputKeepsTheLastSourceAndLine) {
  TInputStack input;
  input.PushSource(Xml("<a>\n<b>\n", "Inline MathML"));
  BYTE c;
  while (input.GetChar(&c)) {
  }
  EXPECT_EQ(input.GetSourceName(), "Inline MathML");
  EXPECT_EQ(input.GetLine(), 3);
  EXPECT_EQ(input.GetEncodingName(), nullptr);
  EXPECT_EQ(input.SetEncodingByName("UTF-8"), 0u);
}

TEST(TInputStack, LineCountingThroughTheStack) {
  for (const char* text : {"a\r\nb\r\nc", "a\nb\nc", "a\rb\rc"}) {
    TInputStack input;
    input.PushSource(Xml(text));
    BYTE c = 0;
    while (input.GetChar(&c) && c != 'c') {
    }
    EXPECT_EQ(c, 'c') << text;
    EXPECT_EQ(input.GetLine(), 3) << text;
  }
}

TEST(TInputStack, WideCharactersAreDeliveredAsByteOneAndCollectedAsUtf8) {
  TInputStack input;
  input.PushSource(Xml(std::string("\xFF\xFE\xAC\x20<\0", 6)));
  input.StartCollecting(0);
  BYTE c = 0;
  ASSERT_EQ(input.GetChar(&c), 1);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(input.GetCurrentChar(), 0x20AC);
  ASSERT_EQ(input.GetChar(&c), 1);
  EXPECT_EQ(c, '<');
  const char* text = input.EndCollecting(0);  // pushes the "<" back
  EXPECT_EQ(Hex(text, input.GetCollectedLength()), "E2 82 AC ");
  EXPECT_TRUE(input.MatchChar('<'));
}

TEST(TInputStack, PushBackUncollectsTheWholeCharacter) {
  TInputStack input;
  input.PushSource(Xml("\xC3\xA9<"));
  BYTE c;
  input.StartCollecting(0);
  input.GetChar(&c);
  input.GetChar(&c);
  input.UngetChar();
  input.UngetChar();  // a second push-back without a read changes nothing
  const char* text = input.EndCollecting(1);
  EXPECT_EQ(Hex(text, input.GetCollectedLength()), "C3 A9 ");
  EXPECT_TRUE(input.MatchChar('<'));

  TInputStack again;
  again.PushSource(Xml("\xC3\xA9<"));
  again.StartCollecting(0);
  again.GetChar(&c);
  text = again.EndCollecting(0);
  EXPECT_EQ(again.GetCollectedLength(), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(again.GetChar(&c), 1);
  EXPECT_EQ(again.GetCurrentChar(), 0xE9);
}

TEST(TInputStack, ByteSourcesCollectBytes) {
  TInputStack input;
  input.PushSource(Text("\xE9tude}"));
  BYTE c;
  input.GetChar(&c);
  EXPECT_EQ(c, 0xE9);
  input.StartCollecting(1);
  while (input.GetChar(&c) && c != '}') {
  }
  EXPECT_STREQ(input.EndCollecting(0), "\xE9tude");
  EXPECT_TRUE(input.MatchChar('}'));
}

struct RunRow {
  std::string text;
  int fill;        // bytes per fill of the source
  int run;         // letters ReadRun takes after the first character
  int next;        // the character read after the run
  int lineOfNext;
};

// A byte source hands the bytes after the one it delivered to the stack's
// window, so that a run of letters is taken in one step, up to a line end,
// a byte outside ASCII or the end of the fill, and the reading goes on
// where the run stopped.
TEST(TInputStack, ByteSourcesReadARunAtOnce) {
  bool letters[128] = {};
  for (int c = 'a'; c <= 'z'; ++c) letters[c] = true;
  const RunRow rows[] = {
      {"word rest", 4096, 3, ' ', 1},
      {"wo\xE9rd", 4096, 1, 0xE9, 1},
      {"ab\ncd", 4096, 1, '\n', 2},
      {"ab\r\ncd", 4096, 1, '\n', 2},
      {"abcdef", 3, 2, 'd', 1},
      {"a", 4096, 0, 0, 1},
  };
  for (const auto& r : rows) {
    TInputStack input;
    input.PushSource(new ChunkedCharSource(r.text, r.fill));
    BYTE c;
    ASSERT_EQ(input.GetChar(&c), 1);
    input.StartCollecting(1);
    EXPECT_EQ(input.ReadRun(letters), r.run) << r.text;
    if (r.run > 0) {
      // The last letter of the run goes back and comes again.
      input.UngetChar();
      ASSERT_EQ(input.GetChar(&c), 1) << r.text;
      EXPECT_EQ(c, BYTE(r.text[size_t(r.run)])) << r.text;
    }
    EXPECT_EQ(std::string(input.EndCollecting(1)), r.text.substr(0, size_t(r.run) + 1)) << r.text;
    EXPECT_EQ(input.GetChar(&c), r.next ? 1 : 0) << r.text;
    EXPECT_EQ(input.GetCurrentChar(), r.next) << r.text;
    EXPECT_EQ(input.GetLine(), r.lineOfNext) << r.text;
  }
}

// A byte source that counts the reads that reach it past the window.
// The count outlives the source, which the stack deletes at its end.
class CountingCharSource : public ChunkedCharSource {
 public:
  CountingCharSource(std::string bytes, int chunk, int* reads)
      : ChunkedCharSource(std::move(bytes), chunk), m_reads(reads) {}

 protected:
  int ReadRawChar(int* ch) override {
    ++*m_reads;
    return ChunkedCharSource::ReadRawChar(ch);
  }

 private:
  int* m_reads;
};

// ASCII that is no line end costs the source one read per fill, not one per
// character; every line end and every byte outside ASCII is read through
// the source, so that lines are counted and nothing else changes.
TEST(TInputStack, ByteSourceIsReadOncePerFillWhereItHoldsAscii) {
  struct Row {
    std::string text;
    int fill;
    int rawReads;  // with the read that finds the end
  };
  const Row rows[] = {
      {std::string(1000, 'a'), 4096, 2},
      {std::string(1000, 'a'), 100, 11},
      {"ab\ncd\xE9" + std::string(10, 'e'), 4096, 4},
  };
  for (const Row& r : rows) {
    int rawReads = 0;
    TInputStack input;
    input.PushSource(new CountingCharSource(r.text, r.fill, &rawReads));
    std::string read;
    BYTE c;
    while (input.GetChar(&c)) read.push_back(char(c));
    EXPECT_EQ(read, r.text) << &r - rows;
    EXPECT_EQ(rawReads, r.rawReads) << &r - rows;
  }
}

TEST(TInputStack, CollectionGrowsPastItsFirstSize) {
  std::string name(100000, 'n');
  for (size_t i = 0; i < name.size(); i += 7) name[i] = char('a' + i % 26);
  TInputStack input;
  input.PushSource(new ChunkedCharSource(name + " rest", 4096));
  BYTE c;
  input.GetChar(&c);
  input.StartCollecting(1);
  while (input.GetChar(&c) && c != ' ') {
  }
  const char* collected = input.EndCollecting(0);
  ASSERT_EQ(input.GetCollectedLength(), int(name.size()));
  EXPECT_EQ(std::string(collected), name);
  EXPECT_TRUE(input.MatchChar(' '));
}

TEST(TInputStack, CollectedEndsWithFindsATerminator) {
  TInputStack input;
  input.PushSource(Xml(" body --> after"));
  BYTE c;
  input.StartCollecting(0);
  const char* at = nullptr;
  while (!at && input.GetChar(&c)) at = input.CollectedEndsWith("-->");
  ASSERT_NE(at, nullptr);
  input.TruncateCollection(at);
  EXPECT_STREQ(input.EndCollecting(1), " body ");
  EXPECT_EQ(input.CollectedEndsWith("x"), nullptr);  // not collecting
  EXPECT_TRUE(input.MatchChar(' '));
  EXPECT_TRUE(input.MatchChar('a'));
}

TEST(TInputStack, SourceNamesLevelsAndEncodings) {
  TInputStack input;
  input.PushSource(Text("x"));
  input.SetSourceName(nullptr);
  EXPECT_EQ(input.GetSourceName(), "");
  input.SetSourceName("file.tex");
  input.SetSourceLevel(7);
  EXPECT_EQ(input.GetTopSource()->GetNestingLevel(), 7u);
  EXPECT_STREQ(input.GetEncodingName(), "ISO-8859-1");
  EXPECT_EQ(input.GetLine(), 1);
}

}  // namespace
