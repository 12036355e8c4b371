/*
 * Checks the country table (codes, names, states, mailing lines, fax) and the rules a country
 * profile applies to an address, a name and a phone number. The rules read their input through
 * section interfaces, so Address, Name and Phone can supply plain values without a window; they
 * start out valid for the United States, and a row usually changes one thing. A refused value is
 * thrown as a CRegException pointer, which Check turns into a message id and a control to compare.
 * The locale's country is chosen once and some rules follow the current language, so tests set
 * these up before they ask for a profile.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "platform/RuntimeLocale.h"
#include "registrar/CountryProfile.h"
#include "registrar/LanguageProfile.h"
#include "registrar/RegException.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace {

// Sections as a panel would show them: plain values, with the acceptance
// flags a panel records.
class Address : public IAddressSection {
 public:
  int GetCountryIndex() override { return index; }
  void SetCountry(const CString& n, int i) override { country = n, index = i; }
  void SetCountryName(const CString& n) override { country = n; }
  CString GetCountryName() override { return country; }
  void SetStateName(const CString& n) override { state = n; }
  CString GetStateName() override { return state; }
  void SetCity(const CString& t) override { city = t; }
  CString GetCity() override { return city; }
  void SetStreet(const CString& t) override { street = t; }
  CString GetStreet() override { return street; }
  void SetPoBox(const CString& t) override { poBox = t; }
  CString GetPoBox() override { return poBox; }
  void SetZip(const CString& t) override { zip = t; }
  CString GetZip() override { return zip; }
  // The returned objects have no window behind them. Their addresses are enough to tell which
  // field a check wants the focus on.
  CWnd* GetStreetControl() override { return &streetCtrl; }
  CWnd* GetPoBoxControl() override { return &poBoxCtrl; }
  CWnd* GetCityControl() override { return &cityCtrl; }
  BOOL IsZipAccepted() override { return zipAccepted; }
  // 158 is the United States, and the defaults form an address that passes; a test for another
  // country has to replace the index and the zip as well.
  int index = 158;
  CString country = "United States", state = "Massachusetts", city = "Boston", street = "1 Main St", poBox, zip = "02134";
  // TRUE stands for a doubtful zip the user chose to keep; CheckAddress then lets "1234-5678"
  // pass.
  BOOL zipAccepted = FALSE;
  CWnd streetCtrl, poBoxCtrl, cityCtrl;
};

class Name : public INameSection {
 public:
  CString GetFirstName() override { return first; }
  CString GetInitial() override { return initial; }
  CString GetLastName() override { return last; }
  CString GetPrefixText() override { return prefix; }
  CString GetSuffixText() override { return suffix; }
  void SetFirstName(const CString& t) override { first = t; }
  void SetInitial(const CString& t) override { initial = t; }
  void SetLastName(const CString& t) override { last = t; }
  void SetPrefixText(const CString& t) override { prefix = t; }
  void SetPrefix(const CString& t, int) override { prefix = t; }
  void SetSuffixText(const CString& t) override { suffix = t; }
  void SetSuffix(const CString& t, int) override { suffix = t; }
  CWnd* GetFirstNameControl() override { return &firstCtrl; }
  CWnd* GetLastNameControl() override { return &lastCtrl; }
  CWnd* GetInitialControl() override { return &initialCtrl; }
  // The empty suffix is valid in English but refused in Japanese.
  CString first = "Ann", initial, last = "Lee", prefix = "Ms.", suffix;
  CWnd firstCtrl, lastCtrl, initialCtrl;
};

class Phone : public IPhoneSection {
 public:
  void SetPhone(const CString& t) override { phone = t; }
  CString GetPhone() override { return phone; }
  void SetExtension(const CString& t) override { extension = t; }
  CString GetExtension() override { return extension; }
  BOOL IsPhoneAccepted() override { return accepted; }
  // Ten digits, enough for the United States.
  CString phone = "6175551234", extension;
  BOOL accepted = FALSE;
};

// The result of one check. The focus stays null both when the check passed and when the exception
// names no control.
struct Raised {
  int id = 0;  // 0: passed
  CWnd* focus = nullptr;
};

// Runs one check and reports how it ended. Only CRegException pointers are caught, so anything
// else thrown fails the test instead of passing for an answer.
template <class F>
Raised Check(F&& check) {
  Raised r;
  try {
    check();
  } catch (CRegException* e) {
    // Both values are taken before Delete, which may free the exception. The control belongs to
    // the section, so its pointer stays usable.
    r.id = e->GetMessageId();
    r.focus = e->GetFocusCtrl();
    e->Delete();
  }
  return r;
}

TEST(CountryProfileTest, CountryOfTheLocale) {
  struct Row {
    const char* locale;
    int index;
  };
  // The country part of the name decides, not the language. Croatia ends up at 158, the same index
  // as the "C" locale, so the United States is the fallback.
  const Row rows[] = {{"German_Germany.1252", 56}, {"C", 158}, {"Portuguese_Brazil.1252", 21},
                      {"English_United Kingdom.1252", 157}, {"Chinese_People's Republic of China.936", 33},
                      {"Korean_Korea.949", 136}, {"Japanese_Japan.932", 76}, {"Norwegian (Bokmal)_Norway.1252", 112},
                      {"Czech_Czech Republic.1250", 40}, {"Croatian_Croatia.1250", 158},
                      {"English_New Zealand.1252", 108}};
  for (const Row& r : rows) {
    // The choice is remembered, so without this call each later row would get the country of the
    // first one.
    ReleaseCountryProfiles();
    ASSERT_NE(qv::SetRuntimeLocale(r.locale), nullptr) << r.locale;
    CCountryProfile* p = GetCountryFromLocale();
    EXPECT_EQ(p->GetCountryIndex(), r.index) << r.locale;
    EXPECT_EQ(GetCountryFromLocale(), p);
    EXPECT_EQ(GetCountryProfile(r.index), p);  // one profile per index
  }
  // Chosen once: a later change of locale does not move it.
  qv::SetRuntimeLocale("German_Germany.1252");
  // 108 is New Zealand, from the last row; Germany would be 56.
  EXPECT_EQ(GetCountryFromLocale()->GetCountryIndex(), 108);
}

TEST(CountryProfileTest, RowsStatesAndOffices) {
  EXPECT_EQ(GetCountryCodeByIndex(0), "AL");
  EXPECT_EQ(GetCountryCodeByIndex(56), "GE");
  EXPECT_EQ(GetCountryCodeByIndex(104), "MN");
  EXPECT_EQ(GetCountryCodeByIndex(168), "ZW");
  // The rows run from 0 to 168. An index outside them gives an empty code, not a failure.
  EXPECT_EQ(GetCountryCodeByIndex(169), "");
  EXPECT_EQ(GetCountryCodeByIndex(-1), "");
  CString name;
  // A country's name is kept as a string resource id, which the caller loads. An index without a
  // row gives id 0.
  name.LoadString(UINT(GetCountryNameId(158)));
  EXPECT_EQ(name, "United States");
  name.LoadString(UINT(GetCountryNameId(45)));
  EXPECT_EQ(name, "El Savador");
  EXPECT_EQ(GetCountryNameId(200), 0);
  int faxing = 0;
  for (int i = 0; i < CCountryProfile::kCountryCount; ++i) {
    CCountryProfile* p = GetCountryProfile(i);
    ASSERT_EQ(p->GetCountryIndex(), i);
    CString label;
    ASSERT_TRUE(label.LoadString(UINT(GetCountryNameId(i)))) << i;
    EXPECT_GE(p->GetMailingAddressLineCount(), 3) << i;
    EXPECT_LE(p->GetMailingAddressLineCount(), 7) << i;
    EXPECT_FALSE(p->GetMailingAddressLine(0).IsEmpty()) << i;
    if (p->AcceptsFax()) {
      ++faxing;
      EXPECT_FALSE(p->GetFaxNumber().IsEmpty()) << i;
    }
  }
  // The count and the list below work together: eight countries take faxes and these eight do, so
  // no other country can.
  EXPECT_EQ(faxing, 8);
  for (int i : {7, 14, 51, 56, 74, 137, 143, 157}) EXPECT_TRUE(GetCountryProfile(i)->AcceptsFax()) << i;
  EXPECT_EQ(GetCountryProfile(158)->GetMailingAddressLine(5), "");

  struct StateRow {
    int country, count, index;
    const char* code;
    const char* name;
  };
  // An index equal to the count, or -1, gives the code "XX" and an empty name. France has no
  // states in this language, so even index 0 does. \xe1 is the single byte for an accented a in
  // the Western code page.
  const StateRow states[] = {{21, 27, 3, "AP", "Amap\xe1"}, {21, 27, 26, "TO", "Tocantins"},
                             {27, 12, 9, "QC", "Quebec"},    {76, 47, 0, "12", "Hokkaido"},
                             {76, 47, 46, "32", "Okinawa"},  {158, 51, 8, "DC", "District of Columbia"},
                             {158, 51, 50, "WY", "Wyoming"}, {158, 51, 51, "XX", ""},
                             {51, 0, 0, "XX", ""},           {158, 51, -1, "XX", ""}};
  for (const StateRow& r : states) {
    CCountryProfile* p = GetCountryProfile(r.country);
    EXPECT_EQ(p->GetStateCount(), r.count) << r.country;
    EXPECT_EQ(p->GetStateCode(r.index), r.code) << r.country << " " << r.index;
    EXPECT_EQ(p->GetStateName(r.index), r.name) << r.country << " " << r.index;
  }
  // Indexes outside the table share one profile with index -1, no address lines and no fax, so a
  // caller gets an object to ask instead of null.
  CCountryProfile* none = GetCountryProfile(500);
  EXPECT_EQ(none->GetCountryIndex(), -1);
  EXPECT_EQ(none, GetCountryProfile(-7));
  EXPECT_EQ(none->GetMailingAddressLineCount(), 0);
  EXPECT_FALSE(none->AcceptsFax());
}

TEST(CountryProfileTest, PostalCodes) {
  struct Row {
    int country;
    const char* zip;
    int raised;
  };
  // The United States takes five or nine digits, with a hyphen allowed only after the fifth:
  // "12345-6789" passes, "1234-5678" does not. Canada counts letters and digits and allows a blank
  // but no hyphen or underscore. For 143 the hyphen in "12-34" is not counted, which leaves the
  // four digits it needs. Country 1 accepts even "X", but an empty code is refused everywhere in
  // this table.
  const Row rows[] = {{158, "12345", 0},      {158, "12345-6789", 0}, {158, "123456789", 0},  {158, "1234-5678", 136},
                      {158, "1234", 136},     {158, "123 45", 136},   {158, "12345--678", 136}, {158, "", 136},
                      {158, "ABCDE", 136},    {27, "K1A 0B1", 0},     {27, "K1A0B1", 0},      {27, "K1A", 602},
                      {27, "K1A-0B", 602},    {27, "K1A_0B1", 602},   {143, "1234", 0},       {143, "123A", 603},
                      {143, "12-34", 0},      {143, "123", 603},      {56, "10115", 0},       {56, "1011", 602},
                      {51, "75 001", 0},      {1, "X", 0},            {51, "", 107},          {1, "", 107}};
  for (const Row& r : rows) {
    // CheckZip called directly answers an empty United States code with 136, while CheckAddress
    // gives 107 for it, so the address check deals with a missing zip first.
    Raised got = Check([&] { GetCountryProfile(r.country)->CheckZip(r.zip); });
    EXPECT_EQ(got.id, r.raised) << r.country << " " << r.zip;
  }
}

TEST(CountryProfileTest, AddressChecks) {
  struct Row {
    const char* name;
    // The lambdas capture nothing, so they convert to this plain function pointer.
    void (*change)(Address&);
    int raised;
    int focus;  // 0 none, 1 street, 2 P.O. box, 3 city
  };
  // A street or a P.O. box is enough, but digits alone are refused in either: "5" gives 134, "PO
  // Box 5" passes. A street of digits is not excused by a good P.O. box beside it. A blank city
  // counts as missing. In these rows only the forbidden characters, message 125, name a control
  // for the focus. The last row shows that the country is read from the section, not from the
  // profile being asked.
  const Row rows[] = {
      {"complete", [](Address&) {}, 0, 0},
      {"no street, no P.O. box", [](Address& a) { a.street = ""; }, 104, 0},
      {"P.O. box with a letter stands in", [](Address& a) { a.street = "", a.poBox = "PO Box 5"; }, 0, 0},
      {"P.O. box of digits", [](Address& a) { a.street = "", a.poBox = "5"; }, 134, 0},
      {"street of digits", [](Address& a) { a.street = "123"; }, 134, 0},
      {"bar in the street", [](Address& a) { a.street = "1 Main|St"; }, 125, 1},
      {"backslash in the P.O. box", [](Address& a) { a.poBox = "Box\\1"; }, 125, 2},
      {"street of digits beside a P.O. box", [](Address& a) { a.poBox = "Apt 4"; a.street = "99"; }, 134, 0},
      {"no city", [](Address& a) { a.city = " "; }, 105, 0},
      {"bar in the city", [](Address& a) { a.city = "Bos|ton"; }, 125, 3},
      {"no state", [](Address& a) { a.state = ""; }, 106, 0},
      {"no zip", [](Address& a) { a.zip = ""; }, 107, 0},
      {"bad zip", [](Address& a) { a.zip = "1234-5678"; }, 136, 0},
      {"bad zip kept", [](Address& a) { a.zip = "1234-5678", a.zipAccepted = TRUE; }, 0, 0},
      {"no country", [](Address& a) { a.index = -1; }, 108, 0},
  };
  for (const Row& r : rows) {
    // Built anew for each row, so one row's change cannot reach the next.
    Address a;
    r.change(a);
    Raised got = Check([&] { GetCountryProfile(158)->CheckAddress(&a); });
    EXPECT_EQ(got.id, r.raised) << r.name;
    // The controls belong to this row's address, so the list that turns the row's number into a
    // pointer is made here too.
    CWnd* focus[] = {nullptr, &a.streetCtrl, &a.poBoxCtrl, &a.cityCtrl};
    EXPECT_EQ(got.focus, focus[r.focus]) << r.name;
  }
  // France has no state list for English, so no state is asked for.
  Address france;
  france.index = 51;
  france.state = "";
  france.zip = "75001";
  EXPECT_EQ(Check([&] { GetCountryProfile(51)->CheckAddress(&france); }).id, 0);
}

// A language that would show a state for every country still requires one
// only where the country has a list to choose it from.
class StateEverywhere : public CLanguageProfile {
 public:
  // Takes the id of an existing language; only the answer about states differs.
  StateEverywhere() : CLanguageProfile(11) {}

 protected:
  BOOL AsksState(const CCountryProfile*) const override { return TRUE; }
};

TEST(CountryProfileTest, NoStateIsRequiredFromAnEmptyList) {
  // A bundle with nothing but its header is put in place before the profile is made current. The
  // assert below then confirms that language 11 is in force.
  regtest::WriteFile(regtest::ProgramDir() + "/PRZorDEU.res", "QVRES 1\n");
  CLanguageProfile::MakeCurrent(std::make_unique<StateEverywhere>());
  ASSERT_EQ(GetLanguageProfile()->GetLanguageId(), 11);
  // The zips are valid for their countries, so only the empty state can raise a message. 51, 56
  // and 7 have no list to choose from and pass; 158 has 51 states and 27 has 12, so both give 106.
  struct Row {
    int country;
    const char* zip;
    int raised;
  } rows[] = {{51, "75001", 0}, {56, "10115", 0}, {7, "1010", 0}, {158, "02134", 106}, {27, "K1A 0B1", 106}};
  for (const Row& r : rows) {
    Address a;
    a.index = r.country;
    a.state = "";
    a.zip = r.zip;
    // Makes sure the state is really shown for this country. Otherwise a pass could simply mean
    // that the state was hidden.
    ASSERT_TRUE(GetLanguageProfile()->ShowsState(GetCountryProfile(r.country))) << r.country;
    EXPECT_EQ(Check([&] { GetCountryProfile(r.country)->CheckAddress(&a); }).id, r.raised) << r.country;
  }
}

TEST(CountryProfileTest, NameChecks) {
  struct Row {
    const char* name;
    void (*change)(Name&);
    int raised;
    int focus;  // 0 none, 1 first, 2 last, 3 initial
  };
  // The first name is checked before the last, and digits before forbidden characters: "|2" gives
  // 133, not 125. The initial may be a digit but not a backslash. Prefix and suffix messages name
  // no control. The default suffix is already empty, so "no suffix" needs no change.
  const Row rows[] = {
      {"complete", [](Name&) {}, 0, 0},
      {"no first name", [](Name& n) { n.first = ""; }, 102, 0},
      {"digit in the first name", [](Name& n) { n.first = "Ann2"; }, 133, 1},
      {"bar in the first name", [](Name& n) { n.first = "A|nn"; }, 125, 1},
      {"digit and bar: the digit first", [](Name& n) { n.first = "|2"; }, 133, 1},
      {"no last name", [](Name& n) { n.last = " "; }, 103, 0},
      {"digit in the last name", [](Name& n) { n.last = "Lee3"; }, 133, 2},
      {"both missing: first name first", [](Name& n) { n.first = n.last = ""; }, 102, 0},
      {"digit in the initial passes", [](Name& n) { n.initial = "4"; }, 0, 0},
      {"backslash in the initial", [](Name& n) { n.initial = "\\"; }, 125, 3},
      {"no prefix", [](Name& n) { n.prefix = ""; }, 605, 0},
      {"bar in the prefix", [](Name& n) { n.prefix = "M|s"; }, 125, 0},
      {"no suffix", [](Name&) {}, 0, 0},
      {"bar in the suffix", [](Name& n) { n.suffix = "J|r"; }, 125, 0},
  };
  for (const Row& r : rows) {
    Name n;
    r.change(n);
    Raised got = Check([&] { GetCountryProfile(158)->CheckName(&n); });
    EXPECT_EQ(got.id, r.raised) << r.name;
    CWnd* focus[] = {nullptr, &n.firstCtrl, &n.lastCtrl, &n.initialCtrl};
    EXPECT_EQ(got.focus, focus[r.focus]) << r.name;
  }
}

TEST(CountryProfileTest, NameChecksOfJapaneseAndChinese) {
  for (const char* code : {"JPN", "CHS"})
    regtest::WriteFile(regtest::ProgramDir() + "/PRZor" + code + ".res", "QVRES 1\n");
  CLanguageProfile::MakeCurrent(FindLanguageProfile("jpn"));
  Name n;
  EXPECT_EQ(Check([&] { GetCountryProfile(76)->CheckName(&n); }).id, 606);  // the suffix is required in Japanese
  n.suffix = "sama";
  EXPECT_EQ(Check([&] { GetCountryProfile(76)->CheckName(&n); }).id, 0);
  CLanguageProfile::MakeCurrent(FindLanguageProfile("chs"));
  // With both names empty, the id shows which one is looked at first: Chinese gives 103, where the
  // same case in English gives 102.
  n.first = n.last = "";
  EXPECT_EQ(Check([&] { GetCountryProfile(33)->CheckName(&n); }).id, 103);  // the last name comes first
}

TEST(CountryProfileTest, PhoneChecks) {
  struct Row {
    int country;
    const char* phone;
    const char* extension;
    BOOL accepted;
    int raised;
  };
  // The United States refuses seven digits and passes ten, or eleven with "+1"; Germany refuses
  // seven and passes eight. Blanks, brackets, hyphens and a plus are allowed, while letters and
  // slashes give 935, in the extension too. An empty number passes, as the phone is optional. With
  // accepted set, "555-1234" and "x" both go through, though either would be refused without it.
  const Row rows[] = {{158, "(617) 555-1234", "", FALSE, 0},   {158, "555-1234", "", FALSE, 601},
                      {158, "555-CALL", "", FALSE, 935},       {158, "", "", FALSE, 0},
                      {158, "+1 617 555 1234", "12", FALSE, 0}, {158, "6175551234", "x12", FALSE, 935},
                      {158, "555-1234", "x", TRUE, 0},          {56, "030 1234", "", FALSE, 601},
                      {56, "030 12345", "", FALSE, 0},          {1, "1", "", FALSE, 0},
                      {158, "617/555/1234", "", FALSE, 935}};
  for (const Row& r : rows) {
    Phone p;
    p.phone = r.phone;
    p.extension = r.extension;
    p.accepted = r.accepted;
    EXPECT_EQ(Check([&] { GetCountryProfile(r.country)->CheckPhone(&p); }).id, r.raised)
        << r.country << " " << r.phone << " " << r.extension;
  }
}

}  // namespace

namespace {

// Random texts in every field: each check answers with a message of its
// table or passes, whatever the locale.
TEST(CountryProfileTest, RandomFieldsGetMessagesOfTheTable) {
  // 0 stands for a passed check; the others are message ids. A new message in a check has to be
  // added here.
  const std::set<int> known = {0, 102, 103, 104, 105, 106, 107, 108, 109, 125, 133, 134, 136, 601, 602, 603, 605, 606, 935};
  // The fixed seed gives the same texts in every run, so a failure can be repeated.
  std::mt19937 rng(36);
  auto randomText = [&] {
    std::string t;
    int n = int(rng() % 12);
    // Gives the bytes 1 to 255. Zero is left out because it would end the text early; the length
    // is 0 to 11, so empty fields occur too.
    for (int i = 0; i < n; ++i) t += char(1 + rng() % 255);
    return CString(t);
  };
  // How a byte above 127 is classified can depend on the locale, so the same kinds of text are
  // tried under several code pages.
  for (const char* locale : {"C", "Japanese_Japan.932", "English_United States.1252", "Greek_Greece.1253"}) {
    qv::SetRuntimeLocale(locale);
    for (int i = 0; i < 200; ++i) {
      // Gives -1 to 169, one step beyond the table at either end, so the shared profile for
      // unknown countries is tried as well.
      int country = int(rng() % 171) - 1;
      Address a;
      a.index = country;
      a.street = randomText(), a.poBox = randomText(), a.city = randomText(), a.zip = randomText();
      a.state = randomText();
      Name n;
      n.first = randomText(), n.last = randomText(), n.initial = randomText(), n.prefix = randomText();
      n.suffix = randomText();
      Phone p;
      p.phone = randomText(), p.extension = randomText();
      CCountryProfile* profile = GetCountryProfile(country);
      for (int id : {Check([&] { profile->CheckAddress(&a); }).id, Check([&] { profile->CheckName(&n); }).id,
                     Check([&] { profile->CheckPhone(&p); }).id})
        EXPECT_TRUE(known.count(id)) << id;
    }
  }
}

}  // namespace
