/*
 * Tests the profiles that adapt the program to a brand and to the user's language. For a language,
 * the locale's name leads to a language name, that to a profile, and the profile looks for its
 * resource bundle beside the program; without the bundle it answers as English. GetLanguageProfile
 * keeps its choice until MakeCurrent(nullptr), so a test that changes the locale has to clear it
 * first. The resource handle shows which strings are in use: it equals the instance handle as long
 * as no bundle is loaded.
 */
#include <gtest/gtest.h>

#include "platform/ResourceModule.h"
#include "platform/RuntimeLocale.h"
#include "registrar/BrandProfile.h"
#include "registrar/CountryProfile.h"
#include "registrar/LanguageProfile.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace {

TEST(BrandProfileTest, TheDefaultBrand) {
  CBrandProfile* brand = GetBrandProfile();
  // A second call has to return the same object, not build another.
  EXPECT_EQ(GetBrandProfile(), brand);
  EXPECT_EQ(brand->GetBrandCode(), "Zorvik");
  EXPECT_EQ(brand->GetBrandName(), "Zorvik");
  EXPECT_EQ(brand->GetRegistrySubKey(), "Zorvik");
  EXPECT_EQ(brand->GetDefaultUsage(), "BUSI");
  EXPECT_EQ(brand->GetQuestionCount(), 3);
  // The tables are indexed by the question's position on the page. The second argument of the
  // getters picks the set: 0 for home use, 1 for business use.
  const char* homeKeys[] = {"q19", "q20", "q21"};
  const char* businessKeys[] = {"q12", "q8", "q9"};
  const char* homeCodes[] = {"7519", "7520", "7521"};
  const char* businessCodes[] = {"7512", "7508", "7509"};
  const int homePrompts[] = {1206, 1207, 1208};
  const int businessPrompts[] = {599, 1204, 1205};
  const int lists[] = {1028, 1029, 1030}, labels[] = {1112, 1080, 1081};
  const int boxes[] = {1021, 1005, 1004}, names[] = {117, 119, 121}, addresses[] = {118, 120, 122};
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(brand->GetQuestionKey(p, 0), homeKeys[p]);
    EXPECT_EQ(brand->GetQuestionKey(p, 1), businessKeys[p]);
    EXPECT_EQ(brand->GetQuestionFormCode(p, 0), homeCodes[p]);
    EXPECT_EQ(brand->GetQuestionFormCode(p, 1), businessCodes[p]);
    EXPECT_EQ(brand->GetQuestionPromptId(p, 0), homePrompts[p]);
    EXPECT_EQ(brand->GetQuestionPromptId(p, 1), businessPrompts[p]);
    EXPECT_EQ(brand->GetAnswerListId(p), lists[p]);
    EXPECT_EQ(brand->GetQuestionLabelId(p), labels[p]);
    EXPECT_EQ(brand->GetBookmarkBoxId(p), boxes[p]);
    EXPECT_EQ(brand->GetBookmarkNameId(p), names[p]);
    EXPECT_EQ(brand->GetBookmarkAddressId(p), addresses[p]);
    for (int mode = 0; mode < 3; ++mode) EXPECT_TRUE(brand->IsBookmarkOffered(p, mode));
  }
  // There are three positions, so 3 and -1 are just outside, as is 2 for the kind of use. The
  // getters answer FALSE, empty text or 0 for these instead of reading beyond their tables.
  EXPECT_FALSE(brand->IsBookmarkOffered(3, 0));
  EXPECT_EQ(brand->GetQuestionKey(3, 0), "");
  EXPECT_EQ(brand->GetQuestionPromptId(0, 2), 0);
  EXPECT_EQ(brand->GetAnswerListId(-1), 0);
  CString prompt;
  // Position 1 for business is prompt 1204; loading it shows that the number leads to a real text
  // among the program's strings.
  prompt.LoadString(UINT(brand->GetQuestionPromptId(1, 1)));
  EXPECT_EQ(prompt, "Please select the primary industry of your company. ");
  struct Switch {
    BOOL value, expected;
  };
  // The order matters only for the index printed on failure. The two counts are compared first, so
  // that they fit the same table of switches.
  const Switch switches[] = {
      {brand->IsPrefixRequired(), TRUE},  {brand->IsFirstNameRequired(), TRUE}, {brand->IsInitialRequired(), FALSE},
      {brand->IsLastNameRequired(), TRUE}, {brand->IsSuffixRequired(), FALSE}, {brand->IsAddressRequired(), TRUE},
      {brand->IsCityRequired(), TRUE},    {brand->IsStateRequired(), TRUE},     {brand->IsZipRequired(), TRUE},
      {brand->IsCountryRequired(), TRUE}, {brand->IsPhoneRequired(), FALSE},    {brand->ShowsPrivacyButton(), TRUE},
      {brand->UsesFixedQuestionSet(), FALSE}, {brand->OffersFrenchCorrespondence(), TRUE},
      {brand->GetBookmarkCount() == 3, TRUE}, {brand->GetBookmarkBoxCount() == 3, TRUE}};
  for (size_t i = 0; i < std::size(switches); ++i) EXPECT_EQ(switches[i].value, switches[i].expected) << i;
  // The second release finds no profile and must do no harm. The next GetBrandProfile then builds
  // a working one, and the pointer from before is not used again.
  ReleaseBrandProfile();
  ReleaseBrandProfile();
  CBrandProfile* fresh = GetBrandProfile();
  EXPECT_EQ(fresh->GetQuestionKey(0, 0), "q19");
}

// Several names can lead to one id, as "deu", "german" and "swiss" all give 11. What is not in the
// table, the empty text and a null pointer give -1.
TEST(LanguageProfileTest, LookupIsExactAndCaseSensitive) {
  struct Row {
    const char* name;
    int id;
  };
  const Row rows[] = {{"enu", 18}, {"ENU", -1}, {"deu", 11}, {"german", 11}, {"swiss", 11}, {"japanese", 4},
                      {"chinese", 5}, {"chinese(taiwan)", 12}, {"portuguese_brazil", 22}, {"portuguese", 21},
                      {"norwegian", 14}, {"spanish - modern sort", 10}, {"endoflist", -1}, {"", -1},
                      {"notspecified", -1}, {nullptr, -1}};
  for (const Row& r : rows) EXPECT_EQ(LookupLanguageId(r.name), r.id) << (r.name ? r.name : "(null)");
  // The codes come back in upper case, which the lookup does not accept: "ENU" above gives -1.
  EXPECT_EQ(GetLanguageCode(18), "ENU");
  EXPECT_EQ(GetLanguageCode(22), "PTB");
  // 22 is the last id; the first one beyond it gives empty text.
  EXPECT_EQ(GetLanguageCode(23), "");
}

// The user's default locale chooses the current language; every bundle
// here is missing, so each profile answers the table as English.
TEST(LanguageProfileTest, ChosenFromTheUsersLocale) {
  // The output column is all that the choice prints: the runtime's locale name, then the bundle's
  // file name and the language's id, with nothing between the two names. That id is the one looked
  // for, while the id column is the one answered. For fr_FR, French 9 is printed and English 18
  // answered. The locale code still follows the locale: fr_CA keeps its own code although the
  // French bundle is missing.
  struct Row {
    const char* posix;
    const char* output;
    int id;
    const char* localeCode;
  };
  const Row rows[] = {
      {"en_US.UTF-8", "English_United States.1252PRZorENU.res 18\n", 18, "en_US"},
      {"en_CA.UTF-8", "English_Canada.1252PRZorENU.res 18\n", 18, "en_CA"},
      {"en_GB.UTF-8", "English_United Kingdom.1252PRZorENU.res 18\n", 18, "ENU"},
      {"fr_CA.UTF-8", "French_Canada.1252PRZorFRA.res 9\n", 18, "fr_CA"},
      {"fr_FR.UTF-8", "French_France.1252PRZorFRA.res 9\n", 18, "ENU"},
      {"pt_BR.UTF-8", "Portuguese_Brazil.1252PRZorPTB.res 22\n", 18, "ENU"},
      {"pt_PT.UTF-8", "Portuguese_Portugal.1252PRZorPTG.res 21\n", 18, "ENU"},
      {"zh_TW.UTF-8", "Chinese_Taiwan.950PRZorCHS.res 5\n", 18, "ENU"},
      {"nb_NO.UTF-8", "Norwegian (Bokmal)_Norway.1252PRZorNOR.res 14\n", 18, "ENU"},
      {"C", "CPRZorENU.res 18\n", 18, "en_US"},
  };
  for (const Row& r : rows) {
    // Both kinds of profile are kept between calls, so they are dropped before the locale changes;
    // otherwise every row would get the first row's language.
    CLanguageProfile::MakeCurrent(nullptr);
    ReleaseCountryProfiles();
    ::setenv("LC_ALL", r.posix, 1);
    // Discards what was printed before, so that the comparison below sees this row alone.
    regtest::TakeOutput();
    CLanguageProfile* profile = GetLanguageProfile();
    // The second call comes before the output is compared, which also shows that it prints
    // nothing: the choice is made once.
    EXPECT_EQ(GetLanguageProfile(), profile);
    EXPECT_EQ(regtest::Output(), r.output) << r.posix;
    EXPECT_EQ(profile->GetLanguageId(), r.id) << r.posix;
    EXPECT_EQ(profile->GetLocaleCode(), r.localeCode) << r.posix;
    EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle()) << r.posix;
  }
}

TEST(LanguageProfileTest, ABundleBesideTheProgramKeepsItsLanguage) {
  // The bundle has to be there before the first GetLanguageProfile, since the profile looks for it
  // when it is chosen.
  regtest::WriteFile(regtest::ProgramDir() + "/PRZorCHS.res",
                     "QVRES 1\n[strings]\n564 \"\xd7\xa2\xb2\xe1\"\n102 \"\xc3\xfb\xd7\xd6\"\n");
  ::setenv("LC_ALL", "zh_TW.Big5", 1);
  CLanguageProfile* chinese = GetLanguageProfile();  // "Chinese_Taiwan.950" is cut to "chinese"
  EXPECT_EQ(regtest::Output(), "Chinese_Taiwan.950PRZorCHS.res 5\n");
  EXPECT_EQ(chinese->GetLanguageId(), 5);
  // With the bundle loaded, strings come from it and not from the program.
  EXPECT_NE(AfxGetResourceHandle(), AfxGetInstanceHandle());
  CString caption;
  caption.LoadString(564);
  // The bytes of the bundle's text arrive unchanged, without conversion to another character set.
  EXPECT_EQ(caption, "\xd7\xa2\xb2\xe1");
  // These answers differ from those of English, so they show that no fallback took place.
  EXPECT_FALSE(chinese->ShowsSuffix());
  EXPECT_FALSE(chinese->UsesBoldTitles());
  EXPECT_EQ(chinese->GetLocaleCode(), "CHS");

}

TEST(LanguageProfileTest, WithoutItsBundleAProfileAnswersAsEnglish) {
  // Sets the runtime's locale name directly, without the user's locale. FindLanguageProfile then
  // takes the language's name from the caller, so the output checked below holds the bundle's line
  // alone.
  qv::SetRuntimeLocale("Chinese_Taiwan.950");
  std::unique_ptr<CLanguageProfile> chinese = FindLanguageProfile("chinese");
  EXPECT_EQ(chinese->GetLanguageId(), 18);
  EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
  EXPECT_TRUE(chinese->ShowsSuffix());
  EXPECT_TRUE(chinese->UsesBoldTitles());
  // Neither the missing bundle's CHS nor a regional code: for a locale outside the United States
  // and Canada English answers ENU.
  EXPECT_EQ(chinese->GetLocaleCode(), "ENU");
  EXPECT_EQ(regtest::Output(), "PRZorCHS.res 5\n");

  // German, Spanish, Italian and French without their bundles: English
  // answers, the state question included (English pages ask for a state
  // only where English has a list for it).
  for (const char* name : {"deu", "esp", "ita", "fra"}) {
    std::unique_ptr<CLanguageProfile> fellBack = FindLanguageProfile(name);
    EXPECT_EQ(fellBack->GetLanguageId(), 18) << name;
    EXPECT_EQ(fellBack->GetLocaleCode(), "ENU") << name;
    EXPECT_TRUE(fellBack->ShowsPoBox()) << name;
    for (int country : {51, 56, 7, 137, 74})  // France, Germany, Austria, Spain, Italy
      EXPECT_FALSE(fellBack->ShowsState(GetCountryProfile(country))) << name << " " << country;
    // The four countries for which English has a list of states. The German and Spanish profiles
    // ask for none in 158 when their bundles are there, so a yes here comes from the English
    // rules.
    for (int country : {158, 21, 27, 76}) EXPECT_TRUE(fellBack->ShowsState(GetCountryProfile(country))) << name;
    // Without a chosen country no state is asked for.
    EXPECT_FALSE(fellBack->ShowsState(nullptr)) << name;
  }
}

TEST(LanguageProfileTest, TableQuestionsAndStateRules) {
  // Every bundle is there, so each profile keeps its language.
  for (const char* code : {"ITA", "ELL", "DAN", "RUS", "JPN", "CHS", "KOR", "SVE", "THA", "FRA", "ESP", "DEU", "CHT",
                           "NLD", "NOR", "CSY", "TRK", "PLK", "HUN", "FIN", "PTG", "PTB"})
    regtest::WriteFile(regtest::ProgramDir() + "/PRZor" + code + ".res", "QVRES 1\n");
  // Each character of flags is one answer, in the order given beside the field. "1110101" for
  // German means first name, prefix, suffix, P.O. box and bold titles, but neither an initial nor
  // the French option.
  struct Row {
    const char* name;
    int id;
    const char* flags;  // first name, prefix, suffix, initial, P.O. box, French option, bold titles
    const char* localeCode;
  };
  // English needs no bundle: none is written for it above, and it still keeps its id 18.
  const Row rows[] = {{"ita", 0, "1100101", "ITA"},  {"greek", 1, "1101101", "ELL"}, {"jpn", 4, "1110100", "JPN"},
                      {"chs", 5, "1100100", "CHS"},  {"korean", 6, "0100100", "KOR"}, {"swedish", 7, "1001101", "SVE"},
                      {"thai", 8, "1111100", "THA"}, {"french", 9, "1100111", "FRA"}, {"spanish", 10, "1100001", "ESP"},
                      {"deu", 11, "1110101", "DEU"}, {"polish", 17, "1100001", "PLK"}, {"ptb", 22, "1001001", "PTB"},
                      {"enu", 18, "1111111", "en_US"}};
  for (const Row& r : rows) {
    std::unique_ptr<CLanguageProfile> p = FindLanguageProfile(r.name);
    // Stops at a wrong language, since the flags compared below would then belong to another one.
    ASSERT_EQ(p->GetLanguageId(), r.id) << r.name;
    std::string flags;
    // The order has to match that of the flags column, because the answers are compared as one
    // text.
    for (BOOL b : {p->ShowsFirstName(), p->ShowsPrefix(), p->ShowsSuffix(), p->ShowsInitial(), p->ShowsPoBox(),
                   p->OffersFrenchCorrespondence(), p->UsesBoldTitles()})
      flags += b ? '1' : '0';
    EXPECT_EQ(flags, r.flags) << r.name;
    EXPECT_EQ(p->GetLocaleCode(), r.localeCode) << r.name;
    // These questions are shown in every language of the table.
    for (BOOL b : {p->ShowsLastName(), p->ShowsStreet(), p->ShowsCity(), p->ShowsZip(), p->ShowsCountry(),
                   p->ShowsJobTitle(), p->ShowsCompany(), p->ShowsPhone(), p->ShowsExtension()})
      EXPECT_TRUE(b) << r.name;
  }
  struct StateRow {
    const char* name;
    int country;
    bool shows;
  };
  // Language and country decide together. Country 158 has its states asked for in English but not
  // in Japanese, German or Spanish, and 27 in French but not in Brazilian Portuguese.
  const StateRow states[] = {{"enu", 158, true}, {"enu", 21, true},  {"enu", 27, true},  {"enu", 76, true},
                             {"enu", 51, false}, {"fra", 27, true},  {"fra", 51, false}, {"jpn", 76, true},
                             {"jpn", 158, false}, {"ptb", 21, true}, {"ptb", 27, false}, {"deu", 158, false},
                             {"esp", 158, false}};
  for (const StateRow& r : states) {
    std::unique_ptr<CLanguageProfile> p = FindLanguageProfile(r.name);
    // BOOL is an integer type; the cast lets it be compared with the table's bool.
    EXPECT_EQ(bool(p->ShowsState(GetCountryProfile(r.country))), r.shows) << r.name << " " << r.country;
  }
  // A missing country is accepted and means no state, also in the languages that do ask for one
  // elsewhere.
  for (const char* name : {"enu", "fra", "jpn", "ptb"}) EXPECT_FALSE(FindLanguageProfile(name)->ShowsState(nullptr));
}

}  // namespace
