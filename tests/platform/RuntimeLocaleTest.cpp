/*
 * Checks how POSIX locale names become Windows names of the form Language_Country.codepage, which
 * names SetRuntimeLocale takes, and how the code page decides character classes and lead bytes.
 * The fixture clears the three locale variables and runs the resets, so its tests begin in the "C"
 * locale whatever the user has set, and it puts the variables back afterwards. Most tests walk a
 * table of inputs and expected answers. The runtime locale and the system code page are process
 * state that lasts until RunAllResets, so the order of setting variables, calling and resetting
 * matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "platform/ResetRegistry.h"
#include "platform/RuntimeLocale.h"

namespace {

// Each test sets the user's locale through the environment and restores it.
class RuntimeLocaleTest : public ::testing::Test {
 protected:
  // Saves the three variables and then removes them. The resets come last, so a code page taken
  // from the old environment is dropped too.
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const char* v = std::getenv(kVars[i]);
      // Remembers whether the variable existed, since an unset variable and one set to nothing
      // must be restored differently.
      had_[i] = v != nullptr;
      // The value is copied before unsetenv, because the pointer from getenv need not stay valid
      // once the environment changes.
      saved_[i] = v ? v : "";
      ::unsetenv(kVars[i]);
    }
    qv::RunAllResets();
  }
  // A variable that was absent before is removed again, even if the test set it. Resetting after
  // the restore keeps the test's locale and code page from reaching the next test.
  void TearDown() override {
    for (int i = 0; i < 3; ++i) {
      if (had_[i])
        ::setenv(kVars[i], saved_[i].c_str(), 1);
      else
        ::unsetenv(kVars[i]);
    }
    qv::RunAllResets();
  }
  // had_ and saved_ run parallel to this array and both loops count to 3, so another variable
  // means changing all of these together.
  static constexpr const char* kVars[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  bool had_[3]{};
  std::string saved_[3];
};

TEST_F(RuntimeLocaleTest, PosixNamesInWindowsForm) {
  struct Row {
    const char* posix;
    const char* windows;
  };
  // The code page comes from the language and country, not from the character set in the POSIX
  // name: ja_JP.eucJP gives 932 and ru_RU.KOI8-R gives 1251. A language without a country, an
  // unknown pair or a mismatched one such as de_BR falls back to "C".
  const Row rows[] = {{"de_DE", "German_Germany.1252"},
                      {"de_DE.UTF-8", "German_Germany.1252"},
                      {"en_US.utf8", "English_United States.1252"},
                      {"en_CA", "English_Canada.1252"},
                      {"fr_CA.UTF-8@euro", "French_Canada.1252"},
                      {"ja_JP.eucJP", "Japanese_Japan.932"},
                      {"zh_TW.Big5", "Chinese_Taiwan.950"},
                      {"zh_CN.GB18030", "Chinese_People's Republic of China.936"},
                      {"ko_KR", "Korean_Korea.949"},
                      {"nb_NO.UTF-8", "Norwegian (Bokmal)_Norway.1252"},
                      {"pt_BR", "Portuguese_Brazil.1252"},
                      {"cs_CZ", "Czech_Czech Republic.1250"},
                      {"ru_RU.KOI8-R", "Russian_Russia.1251"},
                      {"el_GR", "Greek_Greece.1253"},
                      {"C", "C"},
                      {"POSIX", "C"},
                      {"C.UTF-8", "C"},
                      {"", "C"},
                      {"de", "C"},
                      {"de_BR", "C"},
                      {"xx_YY", "C"},
                      {"_", "C"}};
  for (const Row& r : rows) EXPECT_EQ(qv::WindowsLocaleName(r.posix), r.windows) << r.posix;
}

// The variables are set from weakest to strongest, so each new one must override those already
// there: LANG, then LC_CTYPE, then LC_ALL. The answer changes without a reset in between, so the
// name is read afresh on each call.
TEST_F(RuntimeLocaleTest, UserDefaultComesFromTheEnvironmentInItsOrder) {
  EXPECT_EQ(qv::UserDefaultLocaleName(), "C");
  ::setenv("LANG", "ja_JP.UTF-8", 1);
  EXPECT_EQ(qv::UserDefaultLocaleName(), "Japanese_Japan.932");
  ::setenv("LC_CTYPE", "de_AT.UTF-8", 1);
  EXPECT_EQ(qv::UserDefaultLocaleName(), "German_Austria.1252");
  ::setenv("LC_ALL", "en_GB.UTF-8", 1);
  EXPECT_EQ(qv::UserDefaultLocaleName(), "English_United Kingdom.1252");
  EXPECT_STREQ(qv::SetRuntimeLocale(""), "English_United Kingdom.1252");
}

TEST_F(RuntimeLocaleTest, NamesTheRuntimeAcceptsAndRefuses) {
  EXPECT_STREQ(qv::GetRuntimeLocale(), "C");
  struct Row {
    const char* name;
    const char* result;  // null: refused, the locale stays
  };
  // Case is ignored, and a missing country or code page is filled in, so "german_germany" gains
  // .1252. A country or code page that does not fit the language is refused rather than corrected.
  // POSIX names such as de_DE are refused here, although WindowsLocaleName converts them.
  const Row rows[] = {{"deu", "German_Germany.1252"},
                      {"German_Germany.1252", "German_Germany.1252"},
                      {"german_germany", "German_Germany.1252"},
                      {"GERMAN", "German_Germany.1252"},
                      {"German_Austria", "German_Austria.1252"},
                      {"swiss", "German_Switzerland.1252"},
                      {"american english", "English_United States.1252"},
                      {"english-uk", "English_United Kingdom.1252"},
                      {"chs", "Chinese_People's Republic of China.936"},
                      {"chinese(taiwan)", "Chinese_Taiwan.950"},
                      {"Chinese_Taiwan.950", "Chinese_Taiwan.950"},
                      {"portuguese_brazil", "Portuguese_Brazil.1252"},
                      {"spanish - modern sort", "Spanish_Spain.1252"},
                      {"Norwegian (Bokmal)_Norway.1252", "Norwegian (Bokmal)_Norway.1252"},
                      {"norwegian-nynorsk", "Norwegian-Nynorsk_Norway.1252"},
                      {"C", "C"},
                      {"c", "C"},
                      {"German_Germany.932", nullptr},
                      {"German_Japan", nullptr},
                      {"de_DE", nullptr},
                      {"de_DE.UTF-8", nullptr},
                      {"notspecified", nullptr},
                      {"ENU_", nullptr},
                      {"German_Germany.1252.1252", nullptr}};
  for (const Row& r : rows) {
    // No row expects this locale, so a refusal shows as Japanese staying in place, and an accepted
    // name cannot pass on what the previous row left.
    qv::SetRuntimeLocale("Japanese_Japan.932");
    const char* got = qv::SetRuntimeLocale(r.name);
    if (r.result) {
      ASSERT_NE(got, nullptr) << r.name;
      EXPECT_STREQ(got, r.result) << r.name;
      EXPECT_STREQ(qv::GetRuntimeLocale(), r.result) << r.name;
    } else {
      EXPECT_EQ(got, nullptr) << r.name;
      EXPECT_STREQ(qv::GetRuntimeLocale(), "Japanese_Japan.932") << r.name;
    }
  }
  qv::RunAllResets();
  EXPECT_STREQ(qv::GetRuntimeLocale(), "C");
}

// Every language name the registration program's language table lists is
// one the runtime accepts.
TEST_F(RuntimeLocaleTest, EveryLanguageTableNameIsAccepted) {
  const char* names[] = {
      "ita", "italian", "italian-swiss", "its", "ell", "greek", "dan", "danish", "rus", "russian", "japanese", "jpn",
      "chinese", "chinese-simplified", "chs", "chinese(prc)", "kor", "korean", "sve", "swedish", "tha", "thai", "frb",
      "french-belgian", "frc", "french-canadian", "fra", "french", "french-swiss", "frs", "esp", "spanish", "esm",
      "spanish-mexican", "esn", "spanish-modern", "spanish - modern sort", "dea", "german-austrian", "deu", "german",
      "des", "german-swiss", "swiss", "chinese-traditional", "chinese(taiwan)", "cht", "belgian", "dutch-belgian",
      "nlb", "dutch", "nld", "nor", "norwegian-bokmal", "norwegian", "non", "norwegian-nynorsk", "csy", "czech",
      "trk", "turkish", "plk", "polish", "australian", "ena", "english-aus", "canadian", "enc", "english-can",
      "english", "english-nz", "enz", "eng", "english-uk", "uk", "american", "american english", "american-english",
      "english-american", "english-us", "english-usa", "enu", "us", "usa", "hun", "hungarian", "fin", "finnish",
      "portuguese", "ptg", "portuguese-brazilian", "portuguese_brazil", "ptb"};
  // Guards the list itself: a name dropped or added by accident changes the count.
  EXPECT_EQ(std::size(names), 93u);
  // Only acceptance is checked here, not which locale a name leads to.
  for (const char* n : names) EXPECT_NE(qv::SetRuntimeLocale(n), nullptr) << n;
}

TEST_F(RuntimeLocaleTest, CharacterClassesFollowTheCodePage) {
  struct Row {
    const char* locale;
    BYTE byte;
    bool alpha, space;
  };
  // The same byte changes class with the locale: 0xE9 is a letter in code pages 1252 and 1251 but
  // not in "C", and 0xA0 is a space in 1252 but not in "C" or 932. Byte 0xB1 is a letter of its
  // own in 932, while in 950 it is a lead byte and so no letter.
  const Row rows[] = {{"C", 'a', true, false},
                      {"C", 0xE9, false, false},
                      {"C", 0xA0, false, false},
                      {"C", '\t', false, true},
                      {"C", '5', false, false},
                      {"English_United States.1252", 0xE9, true, false},
                      {"English_United States.1252", 0xD7, false, false},  // multiplication sign
                      {"English_United States.1252", 0x8A, true, false},
                      {"English_United States.1252", 0xA0, false, true},
                      {"Russian_Russia.1251", 0xE9, true, false},
                      {"Russian_Russia.1251", 0xB9, false, false},  // numero sign
                      {"Greek_Greece.1253", 0xE1, true, false},
                      {"Greek_Greece.1253", 0xD2, false, false},
                      {"Czech_Czech Republic.1250", 0xF8, true, false},
                      {"Japanese_Japan.932", 0xB1, true, false},  // half-width katakana
                      {"Japanese_Japan.932", 0xA0, false, false},
                      {"Chinese_Taiwan.950", 0xB1, false, false}};
  for (const Row& r : rows) {
    // Stops the test on a refusal, since the checks below would otherwise run under the previous
    // row's locale.
    ASSERT_NE(qv::SetRuntimeLocale(r.locale), nullptr) << r.locale;
    EXPECT_EQ(qv::RuntimeIsAlpha(r.byte), r.alpha) << r.locale << " " << int(r.byte);
    EXPECT_EQ(qv::RuntimeIsSpace(r.byte), r.space) << r.locale << " " << int(r.byte);
  }
  // Runs under the locale of the last row, code page 950. The counter is an int because a BYTE
  // would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(qv::RuntimeIsDigit(BYTE(b)), b >= '0' && b <= '9') << b;
}

TEST_F(RuntimeLocaleTest, LeadBytesOfTheDoubleByteCodePages) {
  struct Row {
    UINT codePage;
    BYTE byte;
    bool lead;
  };
  // Probes the edges of the ranges. Code page 932 has two, 0x81 to 0x9F and 0xE0 to 0xFC, with
  // single-byte characters between them. The single-byte pages 1252 and 1250 have no lead bytes.
  const Row rows[] = {{932, 0x80, false}, {932, 0x81, true},  {932, 0x9F, true},  {932, 0xA0, false},
                      {932, 0xDF, false}, {932, 0xE0, true},  {932, 0xFC, true},  {932, 0xFD, false},
                      {936, 0x81, true},  {936, 0xFE, true},  {936, 0xFF, false}, {949, 0x80, false},
                      {949, 0xB0, true},  {950, 0xA4, true},  {950, 0x7F, false}, {1252, 0x81, false},
                      {1250, 0xE0, false}};
  // The call returns a BOOL, where a nonzero value means true, so it is converted before the
  // comparison.
  for (const Row& r : rows) EXPECT_EQ(bool(IsDBCSLeadByteEx(r.codePage, r.byte)), r.lead) << r.codePage << " " << int(r.byte);
}

TEST_F(RuntimeLocaleTest, SystemCodePageIsTakenOnceFromTheUsersLocale) {
  // With the variables cleared the user's locale is "C", and the system code page is then 1252.
  // This first call also fixes the page for the calls that follow.
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_FALSE(IsDBCSLeadByte(0x81));
  ::setenv("LANG", "ja_JP.UTF-8", 1);
  EXPECT_EQ(GetACP(), 1252u);  // taken at the first call
  qv::RunAllResets();
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_TRUE(IsDBCSLeadByte(0x81));
  // CP_ACP stands for the system code page, now 932, where 0xE0 is a lead byte.
  EXPECT_TRUE(IsDBCSLeadByteEx(CP_ACP, 0xE0));
}

}  // namespace

namespace {

// Runs without the fixture, so the user's variables stay as they are. The fixed seed repeats the
// same names on each run.
TEST(RuntimeLocaleNames, RandomNamesAreAcceptedOrRefusedWhole) {
  std::mt19937 rng(36);
  for (int i = 0; i < 2000; ++i) {
    std::string name;
    int n = int(rng() % 40);
    // Gives bytes from 1 to 255; a zero would end the name early once it is passed as a C string.
    for (int k = 0; k < n; ++k) name += char(1 + rng() % 255);
    // Random bytes alone would seldom get past the language name. A third of the names therefore
    // start with a valid language and a fifth end in a code page; each fifteenth has both, which
    // tests the country part between them.
    if (i % 3 == 0) name = "German_" + name;
    if (i % 5 == 0) name += ".1252";
    // Copied into a string, because the set call may change the text behind the returned pointer.
    std::string before = qv::GetRuntimeLocale();
    const char* got = qv::SetRuntimeLocale(name.c_str());
    if (!got) {
      EXPECT_EQ(before, qv::GetRuntimeLocale());
    } else {
      EXPECT_STREQ(got, qv::GetRuntimeLocale());
    }
    std::string posix = qv::WindowsLocaleName(name.c_str());
    // Names that cannot be converted give "C", so the result has text for any input.
    EXPECT_FALSE(posix.empty());
  }
  // Drops the last accepted locale, as there is no TearDown here to do it.
  qv::RunAllResets();
}

}  // namespace
