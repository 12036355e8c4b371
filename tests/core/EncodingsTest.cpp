/*
 * Checks encoding detection, decoding and encoding against tables of bytes and characters. Most
 * decoding rows go through ExpectDecodes, which feeds the same input in several fill sizes, so
 * that a result cannot depend on where a buffer happens to end. Direct calls to DetectEncoding and
 * DecodeChar pin down what the tables cannot show, namely the position, the byte order and the
 * return value. The last test joins both directions by decoding what EncodeChar wrote.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Encodings.h"
#include "tests/core/ChunkedCharSource.h"

namespace {

using qvtest::DecodeInChunks;

// Building the string byte by byte keeps zero bytes, which the UTF-16 and UCS-4 rows are full of;
// a string made from a plain literal would stop at the first one.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(char(b));
  return s;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  // The loop variable is unsigned so that a byte such as 0xE9 prints as E9 and is not
  // sign-extended. Two digits, a space and the terminator fill the four-byte buffer exactly.
  for (unsigned char b : bytes) {
    snprintf(buf, sizeof buf, "%02X ", b);
    out += buf;
  }
  return out;
}

std::string Codes(const std::u32string& text) {
  std::string out;
  char buf[12];
  for (char32_t c : text) {
    snprintf(buf, sizeof buf, "%X ", unsigned(c));
    out += buf;
  }
  return out;
}

// Fill sizes that put a boundary at every position of a short sequence,
// and one that holds the whole input.
const int kChunks[] = {1, 2, 3, 4, 5, 4096};

// Both sides are compared as printed code points, so a failure shows readable numbers. A fill of 1
// splits every multi-byte sequence, while 4096 never splits these short inputs.
void ExpectDecodes(const std::string& bytes, const std::u32string& expected) {
  for (int chunk : kChunks)
    EXPECT_EQ(Codes(DecodeInChunks(bytes, chunk)), Codes(expected)) << "bytes " << Hex(bytes) << "fill " << chunk;
}

TEST(Encodings, NamesAndCodes) {
  // The index is the encoding code. Codes 0 and 7 lie outside the named range and share one name,
  // so the reverse lookup is tried only for 1 to 6.
  const char* names[] = {"Unknown", "ASCII", "ISO-8859-1", "UTF-8", "UTF-16", "ISO-10646-UCS-2", "ISO-10646-UCS-4",
                         "Unknown"};
  for (UINT code = 0; code < 8; ++code) {
    EXPECT_STREQ(EncodingName(code), names[code]) << code;
    if (code >= 1 && code <= 6) {
      EXPECT_EQ(EncodingFromName(names[code]), code);
    }
  }
  // Names match in any letter case, and US-ASCII is accepted as a second name for ASCII. A name
  // that is not known, and null, give 0.
  EXPECT_EQ(EncodingFromName("utf-8"), kEncodingUtf8);
  EXPECT_EQ(EncodingFromName("iso-10646-ucs-4"), kEncodingUcs4);
  EXPECT_EQ(EncodingFromName("US-ASCII"), kEncodingAscii);
  EXPECT_EQ(EncodingFromName("Unknown"), 0u);
  EXPECT_EQ(EncodingFromName("latin1"), 0u);
  EXPECT_EQ(EncodingFromName(nullptr), 0u);
}

// The start field is the number of mark bytes to skip: 2 for UTF-16, 3 for UTF-8, and 0 when the
// encoding was told from the first character.
struct DetectRow {
  const char* what;
  std::string bytes;
  UINT code;
  bool bigEndian;
  int start;
};

TEST(Encodings, DetectsFromTheFirstBytes) {
  // Without a mark, the zero bytes around "<" decide. 3C 00 61 is already UTF-16LE because the
  // third byte is not zero, but 3C 00 00 could be the start of UCS-4LE and falls back to UTF-8, as
  // does everything else undecided.
  const DetectRow rows[] = {
      {"UTF-16BE mark", Bytes({0xFE, 0xFF, 0x00, 0x3C}), kEncodingUtf16, true, 2},
      {"UTF-16LE mark", Bytes({0xFF, 0xFE, 0x3C, 0x00}), kEncodingUtf16, false, 2},
      {"UTF-16BE mark alone", Bytes({0xFE, 0xFF}), kEncodingUtf16, true, 2},
      {"UCS-4BE", Bytes({0x00, 0x00, 0x00, 0x3C}), kEncodingUcs4, true, 0},
      {"UCS-4LE", Bytes({0x3C, 0x00, 0x00, 0x00}), kEncodingUcs4, false, 0},
      {"UTF-16BE", Bytes({0x00, 0x3C, 0x00, 0x3F}), kEncodingUtf16, true, 0},
      {"UTF-16LE", Bytes({0x3C, 0x00, 0x3F, 0x00}), kEncodingUtf16, false, 0},
      {"UTF-16LE three bytes", Bytes({0x3C, 0x00, 0x61}), kEncodingUtf16, false, 0},
      {"00 3C 00 00 is no UTF-16", Bytes({0x00, 0x3C, 0x00, 0x00}), kEncodingUtf8, false, 0},
      {"3C 00 00 cut short", Bytes({0x3C, 0x00, 0x00}), kEncodingUtf8, false, 0},
      {"3C 00 cut short", Bytes({0x3C, 0x00}), kEncodingUtf8, false, 0},
      {"UTF-8 mark", Bytes({0xEF, 0xBB, 0xBF, 0x3C}), kEncodingUtf8, false, 3},
      {"UTF-8", std::string("<?xm"), kEncodingUtf8, false, 0},
      {"8-bit", Bytes({0xE9, 0x74, 0xE9}), kEncodingUtf8, false, 0},
      {"one byte", Bytes({0xFE}), kEncodingUtf8, false, 0},
      {"empty", std::string(), kEncodingUtf8, false, 0},
  };
  for (const auto& r : rows) {
    int pos = 0;
    // Starting from the opposite value proves that detection sets the byte order itself. It has no
    // meaning for UTF-8, so it is not compared there.
    bool bigEndian = !r.bigEndian;
    UINT code = DetectEncoding(reinterpret_cast<const BYTE*>(r.bytes.data()), int(r.bytes.size()), &pos, &bigEndian);
    EXPECT_EQ(code, r.code) << r.what;
    EXPECT_EQ(pos, r.start) << r.what;
    if (code != kEncodingUtf8) {
      EXPECT_EQ(bigEndian, r.bigEndian) << r.what;
    }
  }
}

TEST(Encodings, EveryDetectedFormDecodesTheSameText) {
  // The text starts with "<" because detection without a mark relies on it. A mark must be
  // consumed and not decoded as a character of its own.
  const std::pair<const char*, std::string> rows[] = {
      {"UTF-8", "<?x\xC3\xA9"},
      {"UTF-8 mark", "\xEF\xBB\xBF<?x\xC3\xA9"},
      {"UTF-16LE", Bytes({0x3C, 0, 0x3F, 0, 0x78, 0, 0xE9, 0})},
      {"UTF-16LE mark", Bytes({0xFF, 0xFE, 0x3C, 0, 0x3F, 0, 0x78, 0, 0xE9, 0})},
      {"UTF-16BE", Bytes({0, 0x3C, 0, 0x3F, 0, 0x78, 0, 0xE9})},
      {"UTF-16BE mark", Bytes({0xFE, 0xFF, 0, 0x3C, 0, 0x3F, 0, 0x78, 0, 0xE9})},
      {"UCS-4BE", Bytes({0, 0, 0, 0x3C, 0, 0, 0, 0x3F, 0, 0, 0, 0x78, 0, 0, 0, 0xE9})},
      {"UCS-4LE", Bytes({0x3C, 0, 0, 0, 0x3F, 0, 0, 0, 0x78, 0, 0, 0, 0xE9, 0, 0, 0})},
  };
  for (const auto& [what, bytes] : rows) {
    SCOPED_TRACE(what);
    ExpectDecodes(bytes, U"<?x\u00E9");
  }
}

struct DecodeRow {
  std::string bytes;
  std::u32string expected;
};

TEST(Encodings, Utf8IsDecodedStrictly) {
  // The valid rows sit at the edges of each sequence length, such as 7FF and 800. E2 82 AC gives
  // 2000 + 80 + 2C = 20AC. In the malformed rows, 80 may not follow E0, so E0 80 AF yields three
  // replacements, whereas E2 82 is a good prefix cut short and yields one. The literals are split
  // before "A" because it would otherwise be read as part of the hex escape.
  const DecodeRow rows[] = {
      {"A", U"A"},
      {"\x7F", U"\x7F"},
      {"\xC2\x80", U"\x80"},
      {"\xC3\xA9", U"\xE9"},
      {"\xDF\xBF", U"\x7FF"},
      {"\xE0\xA0\x80", U"\x800"},
      {"\xE2\x82\xAC", U"\x20AC"},
      {"\xEF\xBF\xBF", U"\xFFFF"},
      {"\xF0\x90\x80\x80", U"\x10000"},
      {"\xF0\x9F\x98\x80", U"\x1F600"},
      {"\xF4\x8F\xBF\xBF", U"\x10FFFF"},
      // Malformed: one U+FFFD for each broken prefix; the next byte is read afresh.
      {"\x80" "A", U"\xFFFD" "A"},                        // continuation without a lead
      {"\xBF\x80" "A", U"\xFFFD\xFFFD" "A"},
      {"\xC0\xAF" "A", U"\xFFFD\xFFFD" "A"},              // overlong two-byte "/"
      {"\xC1\xBF" "A", U"\xFFFD\xFFFD" "A"},
      {"\xE0\x80\xAF" "A", U"\xFFFD\xFFFD\xFFFD" "A"},    // overlong three-byte
      {"\xF0\x80\x80\xAF" "A", U"\xFFFD\xFFFD\xFFFD\xFFFD" "A"},
      {"\xED\xA0\x80" "A", U"\xFFFD\xFFFD\xFFFD" "A"},    // surrogate D800
      {"\xED\xBF\xBF" "A", U"\xFFFD\xFFFD\xFFFD" "A"},    // surrogate DFFF
      {"\xF4\x90\x80\x80" "A", U"\xFFFD\xFFFD\xFFFD\xFFFD" "A"},  // 110000
      {"\xF5\x80" "A", U"\xFFFD\xFFFD" "A"},
      {"\xF8\x88\x80\x80\x80" "A", U"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD" "A"},  // old five-byte form
      {"\xFF" "A", U"\xFFFD" "A"},
      {"\xC3" "A", U"\xFFFD" "A"},                         // cut short by ASCII
      {"\xE2\x82" "A", U"\xFFFD" "A"},
      {"\xF0\x9F\x98" "A", U"\xFFFD" "A"},
      {"\xE2\x82" "<", U"\xFFFD" "<"},
      {"\xE2\xC3\xA9", U"\xFFFD\xE9"},                     // cut short by another lead
      {"A\xE2\x82", U"A\xFFFD"},                           // cut short by the end
      {"A\xF0", U"A\xFFFD"},
  };
  for (const auto& r : rows) ExpectDecodes(r.bytes, r.expected);
}

TEST(Encodings, Utf16AndUcsDecodeSurrogatesAndRangesSafely) {
  // D83D DE00 combines as 10000 + (3D << 10) + 200 = 1F600. When a high surrogate is followed by
  // another high one, only the first is replaced and the second is read again, so it can still
  // pair with DE00.
  const DecodeRow rows[] = {
      {Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), U"\x1F600"},
      {Bytes({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}), U"\x1F600"},
      {Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x41, 0x00}), U"\xFFFD" "A"},        // high without low
      {Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x3D, 0xD8, 0x00, 0xDE}), U"\xFFFD\x1F600"},
      {Bytes({0xFF, 0xFE, 0x00, 0xDE, 0x41, 0x00}), U"\xFFFD" "A"},        // low without high
      {Bytes({0xFF, 0xFE, 0x41, 0x00, 0x3D, 0xD8}), U"A\xFFFD"},           // high at the end
      {Bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}), U"A\xFFFD"},                 // odd byte at the end
      {Bytes({0x3C, 0, 0, 0, 0, 0, 0x11, 0, 0x41, 0, 0, 0}), U"<\xFFFD" "A"},  // UCS-4 110000
      {Bytes({0x3C, 0, 0, 0, 0, 0xD8, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), U"<\xFFFD\xFFFD"},
      {Bytes({0, 0, 0, 0x3C, 0, 0x10, 0xFF, 0xFF, 0, 0}), U"<\x10FFFF\xFFFD"},  // cut short
  };
  for (const auto& r : rows) ExpectDecodes(r.bytes, r.expected);

  // No detection row yields UCS-2, so it is decoded directly. It has no pairs: D800 is replaced by
  // itself, the position moves on by two bytes, and the call at position 4 finds nothing left.
  const BYTE ucs2[] = {0x00, 0xD8, 0xE9, 0x00};
  int pos = 0, ch = 0;
  EXPECT_TRUE(DecodeChar(kEncodingUcs2, ucs2, 4, &pos, &ch, false, false));
  EXPECT_EQ(ch, kReplacementChar);
  EXPECT_TRUE(DecodeChar(kEncodingUcs2, ucs2, 4, &pos, &ch, false, false));
  EXPECT_EQ(ch, 0xE9);
  EXPECT_FALSE(DecodeChar(kEncodingUcs2, ucs2, 4, &pos, &ch, false, false));
}

TEST(Encodings, DecoderWaitsForACutSequenceUnlessAtTheEnd) {
  // These are the first two bytes of a three-byte sequence. While more input may come, the call
  // returns false and leaves the position at 0, so the caller can refill and retry; with the end
  // flag set, both bytes become one replacement.
  const BYTE bytes[] = {0xE2, 0x82};
  int pos = 0, ch = 0;
  EXPECT_FALSE(DecodeChar(kEncodingUtf8, bytes, 2, &pos, &ch, false, false));
  EXPECT_EQ(pos, 0);
  EXPECT_TRUE(DecodeChar(kEncodingUtf8, bytes, 2, &pos, &ch, false, true));
  EXPECT_EQ(ch, kReplacementChar);
  EXPECT_EQ(pos, 2);
  pos = 0;
  EXPECT_TRUE(DecodeChar(kEncodingLatin1, bytes, 2, &pos, &ch, false, false));
  EXPECT_EQ(ch, 0xE2);
  EXPECT_EQ(pos, 1);
}

struct EncodeRow {
  UINT code;
  UINT ch;
  bool bigEndian;
  std::string expected;
};

TEST(Encodings, EncodesEachForm) {
  // The encoder reaches further than the decoder: it writes five- and six-byte UTF-8 up to
  // 7FFFFFFF, forms which decoding rejects. A value too large for its form writes nothing, but
  // Latin-1 keeps the low byte, so 1E9 becomes E9.
  const EncodeRow rows[] = {
      {kEncodingUtf8, 0x41, false, "A"},
      {kEncodingUtf8, 0xE9, false, "\xC3\xA9"},
      {kEncodingUtf8, 0x20AC, false, "\xE2\x82\xAC"},
      {kEncodingUtf8, 0x1F600, false, "\xF0\x9F\x98\x80"},
      {kEncodingUtf8, 0x200000, false, "\xF8\x88\x80\x80\x80"},
      {kEncodingUtf8, 0x7FFFFFFF, false, "\xFD\xBF\xBF\xBF\xBF\xBF"},
      {kEncodingUtf8, 0x80000000, false, ""},
      {kEncodingUtf16, 0x1F600, false, Bytes({0x3D, 0xD8, 0x00, 0xDE})},
      {kEncodingUtf16, 0x1F600, true, Bytes({0xD8, 0x3D, 0xDE, 0x00})},
      {kEncodingUtf16, 0x20AC, false, Bytes({0xAC, 0x20})},
      {kEncodingUtf16, 0x110000, false, ""},
      {kEncodingUcs2, 0x20AC, true, Bytes({0x20, 0xAC})},
      {kEncodingUcs2, 0x10000, false, ""},
      {kEncodingUcs4, 0x20AC, false, Bytes({0xAC, 0x20, 0, 0})},
      {kEncodingUcs4, 0x20AC, true, Bytes({0, 0, 0x20, 0xAC})},
      {kEncodingLatin1, 0x1E9, false, "\xE9"},
      {kEncodingAscii, 0x41, false, "A"},
  };
  for (const auto& r : rows) {
    BYTE buffer[kMaxEncodedBytes + 2] = {};
    // Starting at 1 shows that EncodeChar writes at the given position and advances it, instead of
    // assuming the start of the buffer.
    int pos = 1;
    EncodeChar(r.code, buffer, &pos, r.ch, r.bigEndian);
    std::string got(reinterpret_cast<const char*>(buffer + 1), size_t(pos - 1));
    EXPECT_EQ(Hex(got), Hex(r.expected)) << "code " << r.code << " char " << std::hex << r.ch;
  }
}

TEST(Encodings, EncodeThenDecodeGivesTheCharacterBack) {
  // The values lie on both sides of each length change. D7FF and E000 border the surrogates, which
  // are left out because they would come back as replacements.
  const UINT chars[] = {0x00, 0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF};
  for (UINT code : {kEncodingUtf8, kEncodingUtf16, kEncodingUcs4}) {
    for (bool bigEndian : {false, true}) {
      for (UINT ch : chars) {
        BYTE buffer[kMaxEncodedBytes];
        int end = 0, pos = 0, back = -1;
        EncodeChar(code, buffer, &end, ch, bigEndian);
        // The end flag is false, so a complete sequence must decode without being told that no
        // more input follows. The position then has to equal the encoded length.
        ASSERT_TRUE(DecodeChar(code, buffer, end, &pos, &back, bigEndian, false));
        EXPECT_EQ(UINT(back), ch) << "code " << code << " big-endian " << bigEndian;
        EXPECT_EQ(pos, end);
      }
    }
  }
}

}  // namespace
