/*
 * Exercises the registration record that GetRegistrationData hands out. The name, address and
 * phone sections write into one field map, which BuildQuery turns into an escaped query string,
 * while saving and loading carry the record through an INI file in the test's settings folder.
 * Codes and readable names are kept apart: the query sends "US" and "MA", the file holds "United
 * States" and "Massachusetts". Tests that check a round trip delete the record between saving and
 * loading, so that the values can come from nowhere but the file. The tests share the record and
 * the command-line options, and so depend on the reset between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/objbase.h"
#include "registrar/RegCommandLineInfo.h"
#include "registrar/RegistrationData.h"
#include "registrar/RegistrySettings.h"
#include "registrar/TextChecks.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace {

// Lists the fields as "key=value" in the map's own order, not the order in which they were set.
// That is also the order of the query, so the tests that compare it pin down what is sent.
std::vector<std::string> Keys(const CMapStringToString& map) {
  std::vector<std::string> keys;
  CString key, value;
  for (POSITION pos = map.GetStartPosition(); pos;) {
    map.GetNextAssoc(pos, key, value);
    keys.push_back(key.str() + "=" + value.str());
  }
  return keys;
}

std::string AppFile() { return regtest::ConfigDir() + "/Zorvik/Product Registration.ini"; }

TEST(RegistrationDataTest, QueryOfCityAndZip) {
  CRegistrationData* record = GetRegistrationData();
  EXPECT_EQ(GetRegistrationData(), record);
  record->GetAddressSection()->SetCity("New York");
  record->GetAddressSection()->SetZip("");
  // An empty value is sent as a single escaped blank, and points are escaped too. The zip comes
  // first although the city was set first, because the map decides the order.
  EXPECT_EQ(record->BuildQuery(), "zip=%20&city=New%20York&q14=KLV%202%2e11%2e991022%20Zorvik%20registrar");
  // The option's value counts in any letter case. The text that then replaces the version in q14
  // is sent unescaped, blanks included.
  CRegCommandLineInfo::SetOption(RegOption::RegressionTest, "YeS");
  EXPECT_EQ(record->BuildQuery(), "zip=%20&city=New%20York&q14=KLV Regression Test Version");
}

// In regression mode the client number is a constant: it replaces the stored one on loading, and
// setting a number made from a name does not change it.
TEST(RegistrationDataTest, RegressionModeFixesTheClientNumber) {
  SaveSetting("General", "q13", "FROMTHEREGISTRY");
  CRegistrationData* record = GetRegistrationData();
  record->LoadRecordFromRegistry();
  EXPECT_EQ(record->GetClientNumber(), "FROMTHEREGISTRY");
  CRegCommandLineInfo::SetOption(RegOption::RegressionTest, "yes");
  record->LoadRecordFromRegistry();
  EXPECT_EQ(record->GetClientNumber(), "18538Y966181R26");
  record->SetClientNumber(MakeClientNumber("Ann", "Lee"));
  EXPECT_EQ(record->GetClientNumber(), "18538Y966181R26");
}

// Loading from nothing still creates 16 keys, all empty except q26.
TEST(RegistrationDataTest, FirstLoadFromAnEmptyStore) {
  CRegistrationData* record = GetRegistrationData();
  record->LoadRecordFromRegistry();
  EXPECT_EQ(Keys(record->GetFields()),
            (std::vector<std::string>{"extension=", "initial=", "firstName=", "lastName=", "email=", "phone=", "q10=",
                                      "zip=", "q11=", "city=", "company=", "q13=", "jobTitle=", "q26=0", "addr1=",
                                      "addr2="}));
  EXPECT_EQ(record->GetFields().GetCount(), 16);
  EXPECT_EQ(record->GetAddressSection()->GetFrenchCode(), "");
  // The permission and its code are different values: permission 1 has code "0", and permission 0
  // has code "2", as a test below shows.
  EXPECT_EQ(record->GetContactPermission(), 1);
  EXPECT_EQ(record->GetContactCode(), "0");
  // Reading never adds a key.
  EXPECT_EQ(record->GetLanguageCode(), "");
  EXPECT_EQ(record->GetFields().GetCount(), 16);
  // Loading writes nothing.
  EXPECT_EQ(regtest::ReadFile(AppFile()), "");
}

// The contact page's Next, as it stores the three sections and the rest.
void StoreContactPage(CRegistrationData* record) {
  CNameData* name = record->GetNameSection();
  name->SetFirstName("Ann");
  name->SetInitial("");
  name->SetLastName("Lee");
  name->SetSuffix(" ", 0);
  name->SetPrefix("Ms.", 1);
  CAddressData* address = record->GetAddressSection();
  address->SetPoBox("");
  address->SetStreet("1 Main St");
  address->SetCity("Boston");
  address->SetZip("02134");
  // The index selects the code sent in the query, here "US"; the name is kept beside it for the
  // file.
  address->SetCountry("United States", 158);
  address->SetFrenchCorrespondence(0);
  record->SetLanguageCode("en_US");
  address->SetState("Massachusetts", "MA");
  record->GetPhoneSection()->SetPhone("6175551234");
  record->GetPhoneSection()->SetExtension("");
  record->SetJobTitle("");
  record->SetCompany("");
  record->SetEmail("");
  record->SetQ10("9");
  record->SetContactPermission(1);
  record->SetQ11("2");
  record->SetQ4("5");
}

TEST(RegistrationDataTest, TheQueryAfterTheContactPage) {
  CRegCommandLineInfo::SetOption(RegOption::RegressionTest, "yes");
  CRegistrationData* record = GetRegistrationData();
  record->LoadRecordFromRegistry();
  StoreContactPage(record);
  EXPECT_EQ(record->GetFields().GetCount(), 23);
  EXPECT_EQ(record->BuildQuery(),
            "prefix=Ms%2e&extension=%20&initial=%20&country=US&firstName=Ann&q1=en_US&lastName=Lee&q4=5&email=%20"
            "&phone=6175551234&q6=%20&stateProv=MA&q10=9&zip=02134&q11=2&city=Boston&company=%20"
            "&q13=18538Y966181R26&jobTitle=%20&q26=0&addr1=1%20Main%20St&suffix=%20&addr2=%20"
            "&q14=KLV Regression Test Version");
  record->SetContactPermission(0);
  EXPECT_EQ(record->GetContactCode(), "2");
}

TEST(RegistrationDataTest, SaveThenLoadAgain) {
  CRegistrationData* record = GetRegistrationData();
  record->LoadRecordFromRegistry();
  StoreContactPage(record);
  record->SetClientNumber("ABBCCDDEEFF4C65");
  record->GetAddressSection()->SetFrenchCorrespondence(1);
  record->SaveRecordToRegistry();
  // The file holds names instead of codes, and q4 and q26 are not written. The suffix, a single
  // blank, is stored as \x20 and comes back as a blank. The values q10 and q11 go to a section of
  // their own.
  EXPECT_EQ(regtest::ReadFile(AppFile()),
            "[General]\nfirstName=Ann\ninitial=\nlastName=Lee\nsuffix=\\x20\nprefix=Ms.\naddr2=\naddr1=1 Main St\n"
            "city=Boston\nstateProv=Massachusetts\ncountry=United States\nzip=02134\nq6=1\nphone=6175551234\n"
            "extension=\njobTitle=\ncompany=\nq1=en_US\nemail=\nq13=ABBCCDDEEFF4C65\n[Zorvik]\nq10=9\nq11=2\n");
  // The file and its folder are open to their owner alone, since they hold personal data.
  EXPECT_EQ(regtest::FileMode(AppFile()), 0600);
  EXPECT_EQ(regtest::FileMode(regtest::ConfigDir() + "/Zorvik"), 0700);

  // A fresh record loads the names back (not the codes), and the French
  // choice, but never "q1".
  DeleteRegistrationData();
  CRegistrationData* again = GetRegistrationData();
  again->LoadRecordFromRegistry();
  CAddressData* address = again->GetAddressSection();
  EXPECT_EQ(address->GetCountryName(), "United States");
  EXPECT_EQ(address->GetStateName(), "Massachusetts");
  // The code and the index are not in the file, so after loading they are empty and -1 until the
  // country and state are set again.
  EXPECT_EQ(address->GetStateCode(), "");
  EXPECT_EQ(address->GetCountryIndex(), -1);
  EXPECT_EQ(address->GetFrenchCode(), "fr_CA");
  EXPECT_EQ(again->GetNameSection()->GetPrefixText(), "Ms.");
  EXPECT_EQ(again->GetNameSection()->GetSuffixText(), " ");
  EXPECT_EQ(again->GetQ10(), "9");
  EXPECT_EQ(again->GetClientNumber(), "ABBCCDDEEFF4C65");
  EXPECT_EQ(again->GetLanguageCode(), "");
  EXPECT_EQ(again->GetFields().GetCount(), 17);  // "q6" joins the 16
}

// Saving with the state XX, in any letter case, leaves the previously stored state in place.
TEST(RegistrationDataTest, AStateShownAsXXIsNotWritten) {
  CRegistrationData* record = GetRegistrationData();
  record->GetAddressSection()->SetState("Massachusetts", "MA");
  record->SaveRecordToRegistry();
  for (const char* xx : {"XX", "xx", "Xx"}) {
    record->GetAddressSection()->SetState(xx, "XX");
    EXPECT_EQ(record->GetFields().GetCount() > 0, true);
    record->SaveRecordToRegistry();
    EXPECT_EQ(LoadSetting("General", "stateProv"), "Massachusetts") << xx;
  }
  // A blank code empties the key and the name.
  record->GetAddressSection()->SetState("Ohio", " ");
  EXPECT_EQ(record->GetAddressSection()->GetStateName(), "");
  CString value;
  ASSERT_TRUE(record->GetFields().Lookup("stateProv", value));
  EXPECT_EQ(value, "");
}

TEST(RegistrationDataTest, SectionsAndRecordFields) {
  CRegistrationData* record = GetRegistrationData();
  CAddressData* address = record->GetAddressSection();
  address->SetCountry("Canada", 27);
  EXPECT_EQ(GetField(record->GetFields(), "country"), "CA");
  EXPECT_EQ(address->GetCountryCode(), "CA");
  // An index outside the country list clears the name and the code together, so the Canada set
  // before does not linger.
  address->SetCountry("Nowhere", 169);
  EXPECT_EQ(address->GetCountryName(), "");
  EXPECT_EQ(GetField(record->GetFields(), "country"), "");
  EXPECT_EQ(address->GetCountryCode(), "");
  address->SetFrenchCorrespondence(1);
  EXPECT_EQ(address->GetFrenchCode(), "fr_CA");
  // Any number but 1 need not be rejected: 2 gives an empty code, yet the number itself is kept
  // and returned.
  address->SetFrenchCorrespondence(2);
  EXPECT_EQ(address->GetFrenchCode(), "");
  EXPECT_EQ(address->GetFrenchCorrespondence(), 2);

  CNameData* name = record->GetNameSection();
  struct Row {
    bool prefix;
    int index;
    const char* stored;
  };
  // The rows sit on both sides of the limits: a prefix is accepted at 4 and emptied at 5 and -1, a
  // suffix is accepted at 9 and emptied at 10. An index out of range empties the text as well as
  // the field.
  const Row rows[] = {{true, 0, "Mr."}, {true, 4, "Mr."}, {true, 5, ""}, {true, -1, ""},
                      {false, 9, "Mr."}, {false, 10, ""}, {false, 0, "Mr."}};
  for (const Row& r : rows) {
    if (r.prefix)
      name->SetPrefix("Mr.", r.index);
    else
      name->SetSuffix("Mr.", r.index);
    EXPECT_EQ(GetField(record->GetFields(), r.prefix ? "prefix" : "suffix"), r.stored) << r.index;
    EXPECT_EQ(r.prefix ? name->GetPrefixText() : name->GetSuffixText(), r.stored) << r.index;
  }
  name->SetPrefix("Mr.", 0);
  name->SetPrefixText("Dr.");
  EXPECT_EQ(name->GetPrefixText(), "Dr.");
  EXPECT_EQ(GetField(record->GetFields(), "prefix"), "Mr.");  // the text alone

  record->SetAnswerValue("q19", "Price");
  record->SetFormValue("7519", "3");
  EXPECT_EQ(record->GetAnswerValue("q19"), "Price");
  EXPECT_EQ(record->GetFormValue("7519"), "3");
  EXPECT_EQ(record->GetAnswerValue("q20"), "");
  EXPECT_EQ(GetField(record->GetFields(), "q19"), "");  // answers are not sent from here
  // There are three slots, 0 to 2. Setting slot 3 has no effect, and reading it gives 0.
  for (int p = 0; p < 3; ++p) record->SetBookmarkChoice(p, p);
  record->SetBookmarkChoice(3, 9);
  EXPECT_EQ(record->GetBookmarkChoice(2), 2);
  EXPECT_EQ(record->GetBookmarkChoice(3), 0);
  // A new record has no connect choice. Submit is stored as -1, and choosing print afterwards
  // replaces it.
  EXPECT_TRUE(record->IsConnectChoiceNone());
  record->SetConnectChoiceSubmit();
  EXPECT_EQ(record->GetConnectChoice(), -1);
  record->SetConnectChoicePrint();
  EXPECT_TRUE(record->IsConnectChoicePrint());
  EXPECT_FALSE(record->IsConnectChoiceSubmit());
}

TEST(RegistrationDataTest, HostileValuesRoundTripThroughTheStore) {
  CRegistrationData* record = GetRegistrationData();
  // Holds what could break an INI line or a query: a line break, a section header, a backslash,
  // separators, a control byte, a byte above 127 and a trailing blank.
  const std::string nasty = "line\r\nbreak [General] \\ x=y;#\x01\xff ";
  record->GetNameSection()->SetFirstName(nasty);
  record->GetAddressSection()->SetCity(std::string(5000, 'c'));  // longer than a read may be
  record->SetEmail("a@b.c");
  record->SaveRecordToRegistry();
  DeleteRegistrationData();
  CRegistrationData* again = GetRegistrationData();
  again->LoadRecordFromRegistry();
  EXPECT_EQ(again->GetNameSection()->GetFirstName(), CString(nasty));
  // The overlong city is lost on its own; the e-mail address saved with it still loads.
  EXPECT_EQ(again->GetAddressSection()->GetCity(), "");  // unreadable counts as empty
  EXPECT_EQ(again->GetEmail(), "a@b.c");
  // Each byte that is not a letter or digit here becomes a percent sign and two lower-case hex
  // digits, so CR and LF give %0d%0a and the last blank gives %20.
  EXPECT_NE(again->BuildQuery().Find("firstName=line%0d%0abreak%20%5bGeneral%5d%20%5c%20x%3dy%3b%23%01%ff%20"), -1);
}

}  // namespace
