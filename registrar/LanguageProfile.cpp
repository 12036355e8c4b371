/*
 * Turns a language name or the runtime's locale into a profile that decides which name and address
 * fields a form shows and which resource bundle supplies its strings. Names map to an id, the id
 * indexes a table of flags, and subclasses override the answers that depend on a country.
 * Constructing a profile also switches the application's resource handle, so it has an effect
 * beyond the object. One current profile is held in a static pointer, created on first request and
 * dropped by a release or a registered reset.
 */
#include "registrar/LanguageProfile.h"

#include <cstring>

#include "platform/CWinApp.h"
#include "platform/ResetRegistry.h"
#include "platform/ResourceModule.h"
#include "platform/RuntimeLocale.h"
#include "registrar/BrandProfile.h"
#include "registrar/CountryProfile.h"
#include "registrar/RegOutput.h"

namespace {

constexpr int kEnglish = 18;
constexpr int kFrench = 9;
constexpr int kJapanese = 4;
constexpr int kBrazilian = 22;

// A row's position in the table is its language id: FRA is row 9 counted from 0, matching kFrench
// and the 9 in kLanguageNames. Inserting or moving a row shifts these ids.
struct Language {
  const char* code;
  bool firstName, prefix, suffix, initial, poBox, state, french, boldTitles;
};

// By language id.
constexpr Language kLanguages[CLanguageProfile::kLanguageCount] = {
    {"ITA", 1, 1, 0, 0, 1, 0, 0, 1}, {"ELL", 1, 1, 0, 1, 1, 0, 0, 1}, {"DAN", 1, 1, 0, 0, 1, 0, 0, 1},
    {"RUS", 1, 1, 0, 0, 1, 0, 0, 1}, {"JPN", 1, 1, 1, 0, 1, 1, 0, 0}, {"CHS", 1, 1, 0, 0, 1, 0, 0, 0},
    {"KOR", 0, 1, 0, 0, 1, 0, 0, 0}, {"SVE", 1, 0, 0, 1, 1, 0, 0, 1}, {"THA", 1, 1, 1, 1, 1, 0, 0, 0},
    {"FRA", 1, 1, 0, 0, 1, 1, 1, 1}, {"ESP", 1, 1, 0, 0, 0, 0, 0, 1}, {"DEU", 1, 1, 1, 0, 1, 0, 0, 1},
    {"CHT", 1, 1, 0, 0, 1, 0, 0, 0}, {"NLD", 1, 1, 0, 0, 1, 0, 0, 1}, {"NOR", 1, 0, 0, 0, 1, 0, 0, 1},
    {"CSY", 1, 1, 1, 0, 1, 0, 0, 1}, {"TRK", 1, 0, 0, 0, 1, 0, 0, 1}, {"PLK", 1, 1, 0, 0, 0, 0, 0, 1},
    {"ENU", 1, 1, 1, 1, 1, 1, 1, 1}, {"HUN", 1, 1, 1, 0, 1, 0, 0, 1}, {"FIN", 1, 0, 0, 0, 1, 0, 0, 1},
    {"PTG", 1, 0, 0, 1, 1, 0, 0, 1}, {"PTB", 1, 0, 0, 1, 0, 1, 0, 1},
};

struct LanguageName {
  int id;
  const char* name;
};

// The names under which a language is found, grouped by language; no name
// occurs twice.
constexpr LanguageName kLanguageNames[] = {
    {0, "ita"}, {0, "italian"}, {0, "italian-swiss"}, {0, "its"},
    {1, "ell"}, {1, "greek"},
    {2, "dan"}, {2, "danish"},
    {3, "rus"}, {3, "russian"},
    {4, "japanese"}, {4, "jpn"},
    {5, "chinese"}, {5, "chinese-simplified"}, {5, "chs"}, {5, "chinese(prc)"},
    {6, "kor"}, {6, "korean"},
    {7, "sve"}, {7, "swedish"},
    {8, "tha"}, {8, "thai"},
    {9, "frb"}, {9, "french-belgian"}, {9, "frc"}, {9, "french-canadian"}, {9, "fra"}, {9, "french"},
    {9, "french-swiss"}, {9, "frs"},
    {10, "esp"}, {10, "spanish"}, {10, "esm"}, {10, "spanish-mexican"}, {10, "esn"}, {10, "spanish-modern"},
    {10, "spanish - modern sort"},
    {11, "dea"}, {11, "german-austrian"}, {11, "deu"}, {11, "german"}, {11, "des"}, {11, "german-swiss"},
    {11, "swiss"},
    {12, "chinese-traditional"}, {12, "chinese(taiwan)"}, {12, "cht"},
    {13, "belgian"}, {13, "dutch-belgian"}, {13, "nlb"}, {13, "dutch"}, {13, "nld"},
    {14, "nor"}, {14, "norwegian-bokmal"}, {14, "norwegian"}, {14, "non"}, {14, "norwegian-nynorsk"},
    {15, "csy"}, {15, "czech"},
    {16, "trk"}, {16, "turkish"},
    {17, "plk"}, {17, "polish"},
    {18, "australian"}, {18, "ena"}, {18, "english-aus"}, {18, "canadian"}, {18, "enc"}, {18, "english-can"},
    {18, "english"}, {18, "english-nz"}, {18, "enz"}, {18, "eng"}, {18, "english-uk"}, {18, "uk"},
    {18, "american"}, {18, "american english"}, {18, "american-english"}, {18, "english-american"},
    {18, "english-us"}, {18, "english-usa"}, {18, "enu"}, {18, "us"}, {18, "usa"},
    {19, "hun"}, {19, "hungarian"},
    {20, "fin"}, {20, "finnish"},
    {21, "portuguese"}, {21, "ptg"},
    {22, "portuguese-brazilian"}, {22, "portuguese_brazil"}, {22, "ptb"},
    {-1, "endoflist"},
};

bool ValidId(int id) { return id >= 0 && id < CLanguageProfile::kLanguageCount; }

std::unique_ptr<CLanguageProfile>& Current() {
  static std::unique_ptr<CLanguageProfile> current;
  static bool registered = false;
  if (!registered) {
    // The flag is set before the hook is registered, so when the hook calls Current() it gets the
    // pointer without registering again.
    registered = true;
    qv::RegisterReset("registrar.language", [] { Current().reset(); });
  }
  return current;
}

int LocaleCountryIndex() { return GetCountryFromLocale()->GetCountryIndex(); }

bool IsCountry(const CCountryProfile* country, std::initializer_list<int> indexes) {
  if (!country) return false;
  for (int i : indexes)
    if (country->GetCountryIndex() == i) return true;
  return false;
}

}  // namespace

CString GetLanguageCode(int languageId) { return ValidId(languageId) ? CString(kLanguages[languageId].code) : CString(); }

int LookupLanguageId(const char* name) {
  // A null name is sought as empty text, which no row holds. The comparison is exact and the names
  // are lower case, so callers must lower theirs first. The closing row ends the search before its
  // own name is compared.
  const char* n = name ? name : "";
  for (const LanguageName& row : kLanguageNames) {
    if (row.id < 0) break;
    if (std::strcmp(row.name, n) == 0) return row.id;
  }
  return -1;
}

// An id out of range becomes English here, which lets the accessors index kLanguages without a
// check of their own.
CLanguageProfile::CLanguageProfile(int languageId) : m_languageId(ValidId(languageId) ? languageId : kEnglish) {
  // A brand code starting with "ABC" and id 11 give "PRABCDEU.res".
  CString bundle = "PR" + GetBrandProfile()->GetBrandCode().Left(3) + GetLanguageCode(m_languageId) + ".res";
  HINSTANCE module = qv::LoadResourceBundle(bundle);
  reg::WriteLine(std::string(bundle.c_str()) + " " + std::to_string(m_languageId));
  if (!module) {
    module = AfxGetInstanceHandle();
    // Without a bundle the strings come from the application itself, so the id turns to English to
    // match them. The object's class stays: a French profile still answers AsksState and
    // GetLocaleCode through its overrides.
    m_languageId = LookupLanguageId("enu");
  }
  AfxSetResourceHandle(module);
}

CLanguageProfile::~CLanguageProfile() = default;

BOOL CLanguageProfile::ShowsFirstName() const { return kLanguages[m_languageId].firstName; }
BOOL CLanguageProfile::ShowsPrefix() const { return kLanguages[m_languageId].prefix; }
BOOL CLanguageProfile::ShowsSuffix() const { return kLanguages[m_languageId].suffix; }
BOOL CLanguageProfile::ShowsInitial() const { return kLanguages[m_languageId].initial; }
BOOL CLanguageProfile::ShowsPoBox() const { return kLanguages[m_languageId].poBox; }
BOOL CLanguageProfile::ShowsState(const CCountryProfile* country) const {
  // 158 and 27 are the indexes that the English locale code turns into en_US and en_CA; 21 and 76
  // are those for which the Brazilian and Japanese profiles ask for a state. A null country gives
  // FALSE here.
  if (m_languageId == kEnglish) return IsCountry(country, {158, 21, 27, 76});
  return AsksState(country);
}
// The base answer ignores the country. The French, Japanese and Brazilian overrides narrow it to
// one country index each, although their table rows say yes.
BOOL CLanguageProfile::AsksState(const CCountryProfile*) const { return kLanguages[m_languageId].state; }
CString CLanguageProfile::GetLocaleCode() const { return GetLanguageCode(m_languageId); }
BOOL CLanguageProfile::OffersFrenchCorrespondence() const { return kLanguages[m_languageId].french; }
BOOL CLanguageProfile::UsesBoldTitles() const { return kLanguages[m_languageId].boldTitles; }

// The former profile is destroyed, so pointers obtained from GetLanguageProfile become invalid.
// After a null profile, the next request chooses by locale again.
void CLanguageProfile::MakeCurrent(std::unique_ptr<CLanguageProfile> profile) { Current() = std::move(profile); }

CEnglishLanguageProfile::CEnglishLanguageProfile() : CLanguageProfile(kEnglish) {}

CString CEnglishLanguageProfile::GetLocaleCode() const {
  switch (LocaleCountryIndex()) {
    case 158: return "en_US";
    case 27: return "en_CA";
  }
  return CLanguageProfile::GetLocaleCode();
}

CFrenchLanguageProfile::CFrenchLanguageProfile() : CLanguageProfile(kFrench) {}

BOOL CFrenchLanguageProfile::AsksState(const CCountryProfile* country) const { return IsCountry(country, {27}); }

CString CFrenchLanguageProfile::GetLocaleCode() const {
  return LocaleCountryIndex() == 27 ? CString("fr_CA") : CLanguageProfile::GetLocaleCode();
}

CJapaneseLanguageProfile::CJapaneseLanguageProfile() : CLanguageProfile(kJapanese) {}

BOOL CJapaneseLanguageProfile::AsksState(const CCountryProfile* country) const { return IsCountry(country, {76}); }

CBrazilianLanguageProfile::CBrazilianLanguageProfile() : CLanguageProfile(kBrazilian) {}

BOOL CBrazilianLanguageProfile::AsksState(const CCountryProfile* country) const { return IsCountry(country, {21}); }

std::unique_ptr<CLanguageProfile> FindLanguageProfile(const char* name) {
  int id = LookupLanguageId(name);
  switch (id) {
    case kJapanese: return std::make_unique<CJapaneseLanguageProfile>();
    case kFrench: return std::make_unique<CFrenchLanguageProfile>();
    case kBrazilian: return std::make_unique<CBrazilianLanguageProfile>();
    case kEnglish:
    // An unknown name falls back to English, so the id passed to the plain class below is a valid
    // one.
    case -1: return std::make_unique<CEnglishLanguageProfile>();
  }
  return std::make_unique<CLanguageProfile>(id);
}

// The user's default locale, as the runtime names it, chooses the
// language: "German_Germany.1252" is cut to "german", and
// "Portuguese_Brazil.1252" becomes "portuguese_brazil".
CLanguageProfile* GetLanguageProfile() {
  auto& current = Current();
  if (current) return current.get();
  std::string locale = qv::SetRuntimeLocale("");
  reg::Write(locale);
  CString lower(locale);
  lower.MakeLower();
  // The cut at the first underscore or blank turns "english_united states.1252" into "english". A
  // text with neither is kept whole; if no name matches it, the result is English.
  CString cut = lower.Left(lower.FindOneOf("_ ") < 0 ? lower.GetLength() : lower.FindOneOf("_ "));
  // The general cut loses the country, which would give id 21 for Brazil. Cutting at the dot
  // instead keeps "portuguese_brazil", which is id 22.
  if (cut == "portuguese" && lower.Find("brazil") >= 0) cut = lower.Left(lower.Find('.') < 0 ? lower.GetLength() : lower.Find('.'));
  // The pointer is still empty while the profile is being constructed, so code run by the
  // constructor must not ask for the current profile: that would start another construction.
  current = FindLanguageProfile(cut);
  return current.get();
}

// Strings keep coming from the last bundle, since destroying a profile does not restore the
// resource handle.
void ReleaseLanguageProfile() { Current().reset(); }
