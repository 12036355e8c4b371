/*
 * Answers the registration pages' questions about a country and checks the contact fields by that
 * country's rules. The general profile reads its row of the constant tables through its index; the
 * classes for Brazil, Canada, Japan and the United States add a state list, and the last also
 * replaces the postal-code check. Profiles are made on demand, kept in one shared store and handed
 * out as plain pointers that last until the store is released. The checks read the page's fields
 * through the section interfaces, ask the language which fields are shown and the brand which are
 * required, and throw at the first failure.
 */
#include "registrar/CountryProfile.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/ResetRegistry.h"
#include "platform/RuntimeLocale.h"
#include "registrar/BrandProfile.h"
#include "registrar/CountryTables.h"
#include "registrar/LanguageProfile.h"
#include "registrar/RegException.h"
#include "registrar/TextChecks.h"

namespace {

// These are row numbers in the country tables. They select the class in MakeProfile and the row
// its base class reads, so they must change together with the order of the tables.
constexpr int kBrazil = 21;
constexpr int kCanada = 27;
constexpr int kJapan = 76;
constexpr int kUnitedStates = 158;

constexpr char kPhoneChars[] = "0123456789- .()+";

bool HasRow(int index) { return index >= 0 && index < reg::kCountries; }

const reg::CountryContactRow* ContactRow(int index) { return HasRow(index) ? &reg::kCountryContacts[index] : nullptr; }

CString Str(int id) {
  CString s;
  s.LoadString(UINT(id));
  return s;
}

bool Blank(const CString& s) { return IsBlank(s) == 1; }

// Never returns, so the first failing test ends the whole check and the lines after it can rely on
// the test having passed. The exception is thrown as a pointer and has to be caught as one.
[[noreturn]] void Raise(int messageId, CWnd* focus = nullptr) { throw new CRegException(messageId, focus); }

// N is taken from the table itself, so the range follows its size: with 27 rows, index 26 is the
// last and 27 or -1 gives an empty name.
template <size_t N>
CString StateName(const reg::StateRow (&rows)[N], int i) {
  return i >= 0 && size_t(i) < N ? Str(rows[i].nameId) : CString();
}

template <size_t N>
CString StateCode(const reg::StateRow (&rows)[N], int i) {
  return i >= 0 && size_t(i) < N ? CString(rows[i].code) : CString("XX");
}

// The store behind GetCountryProfile and GetCountryFromLocale. An empty slot means that the
// profile has not been asked for since the start or the last release.
struct Profiles {
  std::unique_ptr<CCountryProfile> byIndex[reg::kCountries];
  std::unique_ptr<CCountryProfile> none;
  int localeIndex = -1;  // -1 until chosen
};

Profiles& P() {
  static Profiles profiles;
  static bool registered = false;
  // The flag is set before the call and is not cleared by a release, so the reset is registered
  // once. The reset itself comes back through this function.
  if (!registered) {
    registered = true;
    qv::RegisterReset("registrar.countries", [] { ReleaseCountryProfiles(); });
  }
  return profiles;
}

std::unique_ptr<CCountryProfile> MakeProfile(int index) {
  switch (index) {
    case kBrazil: return std::make_unique<CBrazilProfile>();
    case kCanada: return std::make_unique<CCanadaProfile>();
    case kJapan: return std::make_unique<CJapanProfile>();
    case kUnitedStates: return std::make_unique<CUnitedStatesProfile>();
  }
  return std::make_unique<CCountryProfile>(index);
}

// The text after the first "_" of the locale's name (from the start without
// one) up to its first ".", in lower case.
int CountryIndexOfLocale(const char* locale) {
  // "English_Canada.1252" has its "_" at 7, so the text from 8 on is "Canada.1252"; cut at the dot
  // and lowered, it is looked up as "canada". Without a "_", Find gives -1 and the text starts at
  // 0.
  CString name(locale);
  int us = name.Find('_');
  CString country = name.Mid(us + 1);
  int dot = country.Find('.');
  if (dot >= 0) country = country.Left(dot);
  country.MakeLower();
  // The row with a negative index ends the walk and is not compared itself; the table has no other
  // end mark.
  for (const reg::LocaleNameRow* row = reg::kLocaleNames; row->countryIndex >= 0; ++row)
    if (country == row->name) return row->countryIndex;
  return kUnitedStates;
}

// Walks the phone characters, counting digits, up to the first character
// that a telephone number does not hold; false when there is one.
bool PhoneCharacters(const CString& text, int* digits) {
  *digits = 0;
  for (char c : text.str()) {
    // strchr also finds the terminating zero of its string, so a zero character within the text
    // has to be refused separately.
    if (c == '\0' || !std::strchr(kPhoneChars, c)) return false;
    if (qv::RuntimeIsDigit(BYTE(c))) ++*digits;
  }
  return true;
}

}  // namespace

int GetCountryNameId(int index) { return HasRow(index) ? reg::kCountryNames[index].nameId : 0; }

CString GetCountryCodeByIndex(int index) { return HasRow(index) ? CString(reg::kCountryContacts[index].code) : CString(); }

// Leaves either a valid row number or -1 in the index, so the other methods need to test only for
// a missing row.
CCountryProfile::CCountryProfile(int countryIndex) : m_countryIndex(HasRow(countryIndex) ? countryIndex : -1) {}

CCountryProfile::~CCountryProfile() = default;

CString CCountryProfile::GetFaxNumber() const {
  const reg::CountryContactRow* row = ContactRow(m_countryIndex);
  return row ? CString(row->fax) : CString();
}

BOOL CCountryProfile::AcceptsFax() const {
  const reg::CountryContactRow* row = ContactRow(m_countryIndex);
  return row && row->acceptsFax;
}

int CCountryProfile::GetMailingAddressLineCount() const {
  if (!HasRow(m_countryIndex)) return 0;
  int n = 0;
  for (int id : reg::kCountryNames[m_countryIndex].addressLineIds)
    if (id) ++n;
  return n;
}

CString CCountryProfile::GetMailingAddressLine(int line) const {
  if (!HasRow(m_countryIndex) || line < 0) return CString();
  for (int id : reg::kCountryNames[m_countryIndex].addressLineIds)
    if (id && line-- == 0) return Str(id);
  return CString();
}

CString CCountryProfile::GetStateName(int) const { return CString(); }
// The same "XX" that StateCode gives for an index outside a state list.
CString CCountryProfile::GetStateCode(int) const { return "XX"; }
int CCountryProfile::GetStateCount() const { return 0; }

// First name, last name, initial, prefix, suffix; for simplified Chinese the
// last name comes first. The first failing test raises.
void CCountryProfile::CheckName(INameSection* name) const {
  CLanguageProfile* language = GetLanguageProfile();
  CBrandProfile* brand = GetBrandProfile();
  CString code = language->GetLocaleCode();
  // In Japanese, a salutation or suffix field that is shown must be filled, even when the brand
  // does not require it.
  bool japanese = code == "JPN";
  // A hidden field is not tested, even when the brand requires it. Digits are looked for before
  // other invalid characters, so a name with both gets message 133, not 125.
  auto checkFirst = [&] {
    if (!language->ShowsFirstName()) return;
    CString first = name->GetFirstName();
    if (Blank(first)) {
      if (brand->IsFirstNameRequired()) Raise(102);
      return;
    }
    if (FindFirstDigit(first) >= 0) Raise(133, name->GetFirstNameControl());
    if (FindInvalidChar(first) >= 0) Raise(125, name->GetFirstNameControl());
  };
  auto checkLast = [&] {
    if (!language->ShowsLastName()) return;
    CString last = name->GetLastName();
    if (Blank(last)) {
      if (brand->IsLastNameRequired()) Raise(103);
      return;
    }
    if (FindFirstDigit(last) >= 0) Raise(133, name->GetLastNameControl());
    if (FindInvalidChar(last) >= 0) Raise(125, name->GetLastNameControl());
  };
  // The order decides which message the user sees first when both names are wrong.
  if (code == "CHS") {
    checkLast();
    checkFirst();
  } else {
    checkFirst();
    checkLast();
  }
  if (language->ShowsInitial()) {
    CString initial = name->GetInitial();
    // The program has no required-field message of the initial's own; a
    // brand that requires it gets the first name's.
    if (Blank(initial)) {
      if (brand->IsInitialRequired()) Raise(102, name->GetInitialControl());
    } else if (FindInvalidChar(initial) >= 0) {
      Raise(125, name->GetInitialControl());
    }
  }
  if (language->ShowsPrefix()) {
    CString prefix = name->GetPrefixText();
    if (Blank(prefix)) {
      if (brand->IsPrefixRequired() || japanese) Raise(605);
    } else if (FindInvalidChar(prefix) >= 0) {
      Raise(125);
    }
  }
  if (language->ShowsSuffix()) {
    CString suffix = name->GetSuffixText();
    if (Blank(suffix)) {
      if (brand->IsSuffixRequired() || japanese) Raise(606);
    } else if (FindInvalidChar(suffix) >= 0) {
      Raise(125);
    }
  }
}

void CCountryProfile::CheckAddress(IAddressSection* address) const {
  CLanguageProfile* language = GetLanguageProfile();
  CBrandProfile* brand = GetBrandProfile();
  // The street as it is checked when no P.O. box stands in for it: a blank
  // street fails with 104 or, when not required, with 134.
  auto checkStreetAlone = [&] {
    CString street = address->GetStreet();
    if (Blank(street) && brand->IsAddressRequired()) Raise(104);
    if (!ContainsLetter(street)) Raise(134);
    if (FindInvalidChar(street) >= 0) Raise(125, address->GetStreetControl());
  };
  if (language->ShowsPoBox()) {
    CString poBox = address->GetPoBox();
    if (Blank(poBox)) {
      if (!language->ShowsStreet()) Raise(104);
      checkStreetAlone();
    } else {
      if (!ContainsLetter(poBox)) Raise(134);
      if (FindInvalidChar(poBox) >= 0) Raise(125, address->GetPoBoxControl());
      // With a P.O. box given, the street may stay blank whatever the brand requires, but a street
      // that is filled in must still pass the same character tests.
      CString street = language->ShowsStreet() ? address->GetStreet() : CString();
      if (language->ShowsStreet() && !Blank(street)) {
        if (!ContainsLetter(street)) Raise(134);
        if (FindInvalidChar(street) >= 0) Raise(125, address->GetStreetControl());
      }
    }
  } else if (language->ShowsStreet()) {
    checkStreetAlone();
  }
  if (language->ShowsCity()) {
    CString city = address->GetCity();
    if (Blank(city) && brand->IsCityRequired()) Raise(105);
    if (FindInvalidChar(city) >= 0) Raise(125, address->GetCityControl());
  }
  // A state is required only where there is a list to choose it from.
  if (language->ShowsState(this) && GetStateCount() > 0 && Blank(address->GetStateName()) && brand->IsStateRequired())
    Raise(106);
  // A code the user has chosen to keep skips both the required test and the format test. The
  // required test is made here, ahead of CheckZip, because only here is the control at hand to
  // take the focus.
  if (language->ShowsZip() && !address->IsZipAccepted()) {
    CString zip = address->GetZip();
    if (Blank(zip) && brand->IsZipRequired()) Raise(107, address->GetZipControl());
    CheckZip(zip);
  }
  int country = address->GetCountryIndex();
  if (language->ShowsCountry() && !HasRow(country) && brand->IsCountryRequired()) Raise(108);
}

void CCountryProfile::CheckZip(const CString& code) const {
  if (!GetLanguageProfile()->ShowsZip()) return;
  if (Blank(code)) {
    if (GetBrandProfile()->IsZipRequired()) Raise(107);
    return;
  }
  // A rule of -5 asks for digits only, at least 5: "12 345" passes, "12A45" fails with 603. A rule
  // of 6 also counts letters, so "K1A 0B1" passes with 6. Without a row, one letter or digit is
  // enough. There is no upper limit.
  const reg::CountryContactRow* row = ContactRow(m_countryIndex);
  int rule = row ? row->zipRule : 1;
  bool digitsOnly = rule < 0;
  int minimum = digitsOnly ? -rule : rule;
  CString compact = code;
  compact.Remove(' ');
  int counted = 0;
  bool invalid = false;
  for (char c : compact.str()) {
    // Characters above 127 may be negative as char; the cast gives the runtime's character tests a
    // value from 0 to 255.
    BYTE b = BYTE(c);
    if (qv::RuntimeIsDigit(b)) {
      ++counted;
    } else if (c == '-') {
      continue;
    } else if (!digitsOnly && qv::RuntimeIsAlpha(b)) {
      ++counted;
    } else {
      invalid = true;
      break;
    }
  }
  if (invalid || counted < minimum) Raise(digitsOnly ? 603 : 602);
}

void CCountryProfile::CheckPhone(IPhoneSection* phone) const {
  CheckPhoneNumber(phone);
  CheckExtension(phone);
}

void CCountryProfile::CheckPhoneNumber(IPhoneSection* phone) const {
  // One acceptance covers the number and the extension: CheckExtension asks the same flag.
  if (!GetLanguageProfile()->ShowsPhone() || phone->IsPhoneAccepted()) return;
  CString number = phone->GetPhone();
  if (Blank(number)) {
    if (GetBrandProfile()->IsPhoneRequired()) Raise(109);
    return;
  }
  int digits = 0;
  // The characters are tested first, since the count is complete only when the walk reaches the
  // end. "(04) 12-34" gives 6 digits; "--" is not blank but gives 0 and fails with 601 even
  // without a row.
  if (!PhoneCharacters(number, &digits)) Raise(935);
  const reg::CountryContactRow* row = ContactRow(m_countryIndex);
  if (digits < (row ? row->minPhoneDigits : 1)) Raise(601);
}

// An extension may be blank and has no minimum of digits; only its characters are tested.
void CCountryProfile::CheckExtension(IPhoneSection* phone) const {
  if (!GetLanguageProfile()->ShowsPhone() || phone->IsPhoneAccepted()) return;
  CString extension = phone->GetExtension();
  int digits = 0;
  if (!Blank(extension) && !PhoneCharacters(extension, &digits)) Raise(935);
}

// The index handed to the base class selects the row for the fax, telephone and postal rules.
// Name, code and count must come from the same state table, so that one state index means the same
// row in all three; the other state classes follow the same pattern.
CBrazilProfile::CBrazilProfile() : CCountryProfile(kBrazil) {}
CString CBrazilProfile::GetStateName(int i) const { return StateName(reg::kBrazilStates, i); }
CString CBrazilProfile::GetStateCode(int i) const { return StateCode(reg::kBrazilStates, i); }
int CBrazilProfile::GetStateCount() const { return int(std::size(reg::kBrazilStates)); }

CCanadaProfile::CCanadaProfile() : CCountryProfile(kCanada) {}
CString CCanadaProfile::GetStateName(int i) const { return StateName(reg::kCanadaStates, i); }
CString CCanadaProfile::GetStateCode(int i) const { return StateCode(reg::kCanadaStates, i); }
int CCanadaProfile::GetStateCount() const { return int(std::size(reg::kCanadaStates)); }

CJapanProfile::CJapanProfile() : CCountryProfile(kJapan) {}
CString CJapanProfile::GetStateName(int i) const { return StateName(reg::kJapanStates, i); }
CString CJapanProfile::GetStateCode(int i) const { return StateCode(reg::kJapanStates, i); }
int CJapanProfile::GetStateCount() const { return int(std::size(reg::kJapanStates)); }

CUnitedStatesProfile::CUnitedStatesProfile() : CCountryProfile(kUnitedStates) {}
CString CUnitedStatesProfile::GetStateName(int i) const { return StateName(reg::kUnitedStatesStates, i); }
CString CUnitedStatesProfile::GetStateCode(int i) const { return StateCode(reg::kUnitedStatesStates, i); }
int CUnitedStatesProfile::GetStateCount() const { return int(std::size(reg::kUnitedStatesStates)); }

// Blanks are not removed here, so a blank code fails.
void CUnitedStatesProfile::CheckZip(const CString& code) const {
  int digits = 0;
  bool hyphen = false, invalid = false;
  for (int i = 0; i < code.GetLength() && !invalid; ++i) {
    char c = code[i];
    if (qv::RuntimeIsDigit(BYTE(c)))
      ++digits;
    else if (c == '-' && i == 5 && !hyphen)
      hyphen = true;
    else
      invalid = true;
  }
  if (invalid || digits < 5) Raise(136);
}

// The store owns the profile; callers must not delete it. Requests for the same index get the same
// pointer until the release, and all indexes outside the table share one profile.
CCountryProfile* GetCountryProfile(int index) {
  Profiles& p = P();
  if (!HasRow(index)) {
    if (!p.none) p.none = std::make_unique<CCountryProfile>(-1);
    return p.none.get();
  }
  if (!p.byIndex[index]) p.byIndex[index] = MakeProfile(index);
  return p.byIndex[index].get();
}

CCountryProfile* GetCountryFromLocale() {
  Profiles& p = P();
  // The locale is read once and its country kept, so a later change of locale is not seen until a
  // release sets the index back to -1.
  if (p.localeIndex < 0) p.localeIndex = CountryIndexOfLocale(qv::GetRuntimeLocale());
  return GetCountryProfile(p.localeIndex);
}

// Pointers handed out earlier are invalid after this. The store stays usable: the next request
// makes a new profile.
void ReleaseCountryProfiles() {
  Profiles& p = P();
  for (auto& profile : p.byIndex) profile.reset();
  p.none.reset();
  p.localeIndex = -1;
}
