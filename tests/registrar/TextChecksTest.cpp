/*
 * Checks the text helpers: escaping for a query, the character tests, the e-mail form and the
 * client numbers. Tables of inputs and expected results cover the known cases, and random bytes
 * cover the bounds of the results. The character tests depend on state outside their arguments, so
 * a test sets the runtime's locale or resets the system's code page before it calls them.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "platform/ResetRegistry.h"
#include "platform/RuntimeLocale.h"
#include "platform/objbase.h"
#include "registrar/TextChecks.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace {

TEST(TextChecksTest, UrlEncode) {
  struct Row {
    std::string in, out;
  };
  // Letters, digits and the underscore stay as they are; the other bytes shown become "%" and two
  // lowercase hex digits, the hyphen and the dot included. The zero byte is encoded too, so the
  // text's length counts and not its terminator.
  const Row rows[] = {{"New York", "New%20York"}, {"10-24", "10%2d24"}, {"\t", "%09"}, {"\xe9", "%e9"},
                      {"", ""},                   {" ", "%20"},         {"_", "_"},    {"-", "%2d"},
                      {".", "%2e"},               {"aZ09", "aZ09"},     {"a&b=c", "a%26b%3dc"},
                      {"\r\n", "%0d%0a"},         {"%", "%25"},         {std::string("\0x", 2), "%00x"},
                      {"\xff\x80\x81\x40", "%ff%80%81%40"}};
  for (const Row& r : rows) {
    CString text(r.in);
    UrlEncode(text);
    EXPECT_EQ(text.str(), r.out) << r.in;
  }
}

TEST(TextChecksTest, CharacterTestsInTheCLocale) {
  struct Row {
    const char* text;
    int blank, invalid, digit, letter;
  };
  // FindInvalidChar counts from 0, FindFirstDigit from 1: in "x7" the digit is at 2. Both give -1
  // when they find nothing.
  const Row rows[] = {{"", 1, -1, -1, 0},
                      {" \t ", 1, -1, -1, 0},
                      {"7x", -1, -1, 1, 1},
                      {"x7", -1, -1, 2, 1},
                      {"|a", -1, 0, -1, 1},
                      {"a\\b", -1, 1, -1, 1},
                      {"123", -1, -1, 1, 0},
                      {"\xe9", -1, -1, -1, 0},  // no letter above 127 in "C"
                      {"- .()", -1, -1, -1, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(IsBlank(r.text), r.blank) << r.text;
    EXPECT_EQ(FindInvalidChar(r.text), r.invalid) << r.text;
    EXPECT_EQ(FindFirstDigit(r.text), r.digit) << r.text;
    EXPECT_EQ(ContainsLetter(r.text), r.letter) << r.text;
  }
}

TEST(TextChecksTest, CharacterTestsFollowTheLocalesCodePage) {
  struct Row {
    const char* locale;
    const char* text;
    int blank, digit, letter;
  };
  // Positions count bytes, not characters: after the two bytes of one character, "5" is at 3. That
  // literal is split because the hex escape would otherwise take in the "5".
  const Row rows[] = {
      {"Japanese_Japan.932", "\x81\x40", -1, -1, 1},        // a full-width blank is one character, not white space
      {"Japanese_Japan.932", "\x82\x30", -1, -1, 1},        // trail byte "0" is not a digit
      {"Japanese_Japan.932", "\x82\x30" "5", -1, 3, 1},
      {"Japanese_Japan.932", "\x81", -1, -1, 1},            // a lead byte at the end
      {"English_United States.1252", "\x81\x40", -1, -1, 0},
      {"English_United States.1252", "\xa0\t", 1, -1, 0},   // the no-break space is white space here
      {"English_United States.1252", "caf\xe9", -1, -1, 1},
      {"English_United States.1252", "\xe9", -1, -1, 1},
      {"Chinese_Taiwan.950", "\xa4\x40", -1, -1, 1},
      {"Korean_Korea.949", "\xb0\xa1" "1", -1, 3, 1},
      {"German_Germany.1252", "  ", 1, -1, 0},
  };
  for (const Row& r : rows) {
    // The locale stays set from row to row, so a failed change must stop the test before the row
    // is judged under the previous one.
    ASSERT_NE(qv::SetRuntimeLocale(r.locale), nullptr) << r.locale;
    EXPECT_EQ(IsBlank(r.text), r.blank) << r.locale << " " << r.text;
    EXPECT_EQ(FindFirstDigit(r.text), r.digit) << r.locale << " " << r.text;
    EXPECT_EQ(ContainsLetter(r.text), r.letter) << r.locale << " " << r.text;
  }
}

// The bar and backslash search steps over the double-byte characters of the
// system's default code page: a Shift-JIS trail byte 0x5C is no backslash.
TEST(TextChecksTest, InvalidCharactersOnAShiftJisSystem) {
  const char text[] = "\x95\x5c\x8e\xa6";  // two characters, the first with trail byte 0x5C
  EXPECT_EQ(FindInvalidChar(text), 1);     // the system's code page here is 1252
  ::setenv("LANG", "ja_JP.UTF-8", 1);
  qv::RunAllResets();  // the runtime takes the system's code page afresh
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(FindInvalidChar(text), -1);
  // The bar is the second character but the third byte, and the result is its byte index 2.
  EXPECT_EQ(FindInvalidChar("\x95\x5c|"), 2);
  // A lead byte at the end has no trail byte, so the search must stop there and not step over the
  // terminator.
  EXPECT_EQ(FindInvalidChar("\x95"), -1);
}

TEST(TextChecksTest, EmailForm) {
  struct Row {
    const char* text;
    int valid;
  };
  // A text passes with at least one "@", at least one dot and no space; their order and number do
  // not matter. An empty text passes as well.
  const Row rows[] = {{"", 1},           {"@.", 1},          {".@", 1},        {"a.b@c", 1}, {"name@example.com", 1},
                      {"a@b c.d", 0},    {"a@b", 0},         {"a.b", 0},       {" ", 0},     {"@ .", 0},
                      {"x@@..", 1}};
  for (const Row& r : rows) EXPECT_EQ(IsValidEmail(r.text), r.valid) << r.text;
}

class FixedGuid : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::SetGuidSourceForTest([](GUID* g) {
      *g = GUID{0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
      return S_OK;
    });
  }
};

TEST_F(FixedGuid, ClientNumbers) {
  struct Row {
    const char* first;
    const char* last;
    const char* number;
  };
  // "Ab" gives 41 and 62 after the last 11 GUID digits. If the last name has just one byte, the
  // first name's initial follows it. With a single name value 13 GUID digits are used. Values
  // below 16 print as one digit, so an empty last name adds "0" and the number has 14 characters.
  // Null counts as empty.
  const Row rows[] = {{"", "Ab", "ABBCCDDEEFF4162"},
                      {"Z", "A", "ABBCCDDEEFF415A"},
                      {"", "A", "9AABBCCDDEEFF41"},
                      {"", "", "9AABBCCDDEEFF0"},
                      {"Z", "", "ABBCCDDEEFF05A"},
                      {"Ann", "Lee", "ABBCCDDEEFF4C65"},
                      {"", "\xe9\x09", "ABBCCDDEEFFE99"},
                      {nullptr, nullptr, "9AABBCCDDEEFF0"}};
  for (const Row& r : rows) EXPECT_EQ(MakeClientNumber(r.first, r.last), r.number) << (r.last ? r.last : "(null)");
  qv::SetGuidSourceForTest([](GUID*) { return E_FAIL; });
  EXPECT_EQ(MakeClientNumber("Ann", "Lee"), "");
}

TEST(TextChecksTest, ClientNumbersDifferButEndInTheNameDigits) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    CString n = MakeClientNumber("Ann", "Lee");
    ASSERT_EQ(n.GetLength(), 15);
    // "L" is 4C and "e" is 65; the 11 digits before them come from a new GUID each time and make
    // the numbers differ.
    EXPECT_EQ(n.Right(4), "4C65");
    seen.insert(n.str());
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(TextChecksTest, RandomBytesAnswerWithoutReadingPastTheEnd) {
  std::mt19937 rng(34);
  for (const char* locale : {"C", "Japanese_Japan.932", "Chinese_Taiwan.950", "English_United States.1252"}) {
    qv::SetRuntimeLocale(locale);
    for (int i = 0; i < 300; ++i) {
      std::string text;
      int n = int(rng() % 20);
      // Bytes run from 1 to 255, so no zero cuts the text short and size() is its length as a C
      // string.
      for (int k = 0; k < n; ++k) text += char(1 + rng() % 255);
      int blank = IsBlank(text.c_str());
      EXPECT_TRUE(blank == 1 || blank == -1);
      int invalid = FindInvalidChar(text.c_str());
      EXPECT_TRUE(invalid >= -1 && invalid < int(text.size()));
      int digit = FindFirstDigit(text.c_str());
      // This position counts from 1 and may equal the size, whereas the index from FindInvalidChar
      // must stay below it.
      EXPECT_TRUE(digit == -1 || (digit >= 1 && digit <= int(text.size())));
      ContainsLetter(text.c_str());
      CString encoded(text);
      UrlEncode(encoded);
      // A byte becomes at most three characters, "%" and two digits.
      EXPECT_LE(encoded.GetLength(), 3 * int(text.size()));
    }
  }
}

}  // namespace
