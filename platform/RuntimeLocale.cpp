/*
 * Imitates the Windows runtime's locale names, code pages and character tests on a POSIX system.
 * Fixed tables link POSIX codes to Windows names and code pages. SetRuntimeLocale turns a
 * requested name, or the environment's, into one full name and keeps it with its code page under a
 * mutex, and the letter and space tests read that code page. The system code page is separate:
 * GetACP takes it from the environment once and keeps it until the reset.
 */
#include "platform/RuntimeLocale.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/ResetRegistry.h"

namespace {

struct Language {
  const char* iso;
  const char* name;  // as the Windows runtime spells it
};

struct Country {
  const char* iso;
  const char* name;
};

// The locales the table knows, as POSIX language and country codes with
// their ANSI code page. A language's first row is its primary country.
struct Locale {
  const char* language;
  const char* country;
  UINT codePage;
};

// Each language in kLocales needs a row here, because NameOf and ResolveName use the found row
// without a null test. "nb" and "no" share a name, so both lead to the same full locale name.
constexpr Language kLanguages[] = {
    {"en", "English"},   {"de", "German"},     {"fr", "French"},
    {"it", "Italian"},   {"es", "Spanish"},    {"pt", "Portuguese"},
    {"nl", "Dutch"},     {"da", "Danish"},     {"sv", "Swedish"},
    {"nb", "Norwegian (Bokmal)"},              {"no", "Norwegian (Bokmal)"},
    {"nn", "Norwegian-Nynorsk"},               {"fi", "Finnish"},
    {"is", "Icelandic"}, {"el", "Greek"},      {"ru", "Russian"},
    {"uk", "Ukrainian"}, {"bg", "Bulgarian"},  {"cs", "Czech"},
    {"sk", "Slovak"},    {"pl", "Polish"},     {"hu", "Hungarian"},
    {"sl", "Slovenian"}, {"hr", "Croatian"},   {"ro", "Romanian"},
    {"tr", "Turkish"},   {"ja", "Japanese"},   {"zh", "Chinese"},
    {"ko", "Korean"},    {"th", "Thai"},       {"he", "Hebrew"},
    {"ar", "Arabic"},    {"et", "Estonian"},   {"lv", "Latvian"},
    {"lt", "Lithuanian"},
};

// Each country in kLocales needs a row here, for the same reason. No name may hold a dot, as the
// first dot in a full name marks the code page.
constexpr Country kCountries[] = {
    {"US", "United States"}, {"GB", "United Kingdom"}, {"CA", "Canada"},
    {"AU", "Australia"},     {"NZ", "New Zealand"},    {"IE", "Ireland"},
    {"ZA", "South Africa"},  {"DE", "Germany"},        {"AT", "Austria"},
    {"CH", "Switzerland"},   {"LU", "Luxembourg"},     {"LI", "Liechtenstein"},
    {"FR", "France"},        {"BE", "Belgium"},        {"IT", "Italy"},
    {"ES", "Spain"},         {"MX", "Mexico"},         {"AR", "Argentina"},
    {"CL", "Chile"},         {"CO", "Colombia"},       {"PT", "Portugal"},
    {"BR", "Brazil"},        {"NL", "Netherlands"},    {"DK", "Denmark"},
    {"SE", "Sweden"},        {"FI", "Finland"},        {"NO", "Norway"},
    {"IS", "Iceland"},       {"GR", "Greece"},         {"RU", "Russia"},
    {"UA", "Ukraine"},       {"BG", "Bulgaria"},       {"CZ", "Czech Republic"},
    {"SK", "Slovakia"},      {"PL", "Poland"},         {"HU", "Hungary"},
    {"SI", "Slovenia"},      {"HR", "Croatia"},        {"RO", "Romania"},
    {"TR", "Turkey"},        {"JP", "Japan"},          {"CN", "People's Republic of China"},
    {"SG", "Singapore"},     {"TW", "Taiwan"},         {"HK", "Hong Kong"},
    {"KR", "Korea"},         {"TH", "Thailand"},       {"IL", "Israel"},
    {"SA", "Saudi Arabia"},  {"EG", "Egypt"},          {"EE", "Estonia"},
    {"LV", "Latvia"},        {"LT", "Lithuania"},
};

// The order matters: a language given without a country takes its first row, so "English.1252"
// becomes the United States.
constexpr Locale kLocales[] = {
    {"en", "US", 1252}, {"en", "GB", 1252}, {"en", "CA", 1252}, {"en", "AU", 1252}, {"en", "NZ", 1252},
    {"en", "IE", 1252}, {"en", "ZA", 1252}, {"de", "DE", 1252}, {"de", "AT", 1252}, {"de", "CH", 1252},
    {"de", "LU", 1252}, {"de", "LI", 1252}, {"fr", "FR", 1252}, {"fr", "CA", 1252}, {"fr", "BE", 1252},
    {"fr", "CH", 1252}, {"fr", "LU", 1252}, {"it", "IT", 1252}, {"it", "CH", 1252}, {"es", "ES", 1252},
    {"es", "MX", 1252}, {"es", "AR", 1252}, {"es", "CL", 1252}, {"es", "CO", 1252}, {"pt", "PT", 1252},
    {"pt", "BR", 1252}, {"nl", "NL", 1252}, {"nl", "BE", 1252}, {"da", "DK", 1252}, {"sv", "SE", 1252},
    {"sv", "FI", 1252}, {"nb", "NO", 1252}, {"no", "NO", 1252}, {"nn", "NO", 1252}, {"fi", "FI", 1252},
    {"is", "IS", 1252}, {"el", "GR", 1253}, {"ru", "RU", 1251}, {"uk", "UA", 1251}, {"bg", "BG", 1251},
    {"cs", "CZ", 1250}, {"sk", "SK", 1250}, {"pl", "PL", 1250}, {"hu", "HU", 1250}, {"sl", "SI", 1250},
    {"hr", "HR", 1250}, {"ro", "RO", 1250}, {"tr", "TR", 1254}, {"ja", "JP", 932},  {"zh", "CN", 936},
    {"zh", "SG", 936},  {"zh", "TW", 950},  {"zh", "HK", 950},  {"ko", "KR", 949},  {"th", "TH", 874},
    {"he", "IL", 1255}, {"ar", "SA", 1256}, {"ar", "EG", 1256}, {"et", "EE", 1257}, {"lv", "LV", 1257},
    {"lt", "LT", 1257},
};

// The runtime's language and country strings, each naming one locale.
struct Alias {
  const char* name;
  const char* language;
  const char* country;
};

// Each pair must have a row in kLocales, or the alias would be refused as unknown. These are
// runtime names, not POSIX codes: "uk" here is English for the United Kingdom, while in kLanguages
// it is Ukrainian.
constexpr Alias kAliases[] = {
    {"ita", "it", "IT"}, {"italian", "it", "IT"}, {"italian-swiss", "it", "CH"}, {"its", "it", "CH"},
    {"ell", "el", "GR"}, {"greek", "el", "GR"}, {"dan", "da", "DK"}, {"danish", "da", "DK"},
    {"rus", "ru", "RU"}, {"russian", "ru", "RU"}, {"japanese", "ja", "JP"}, {"jpn", "ja", "JP"},
    {"chinese", "zh", "CN"}, {"chinese-simplified", "zh", "CN"}, {"chs", "zh", "CN"}, {"chinese(prc)", "zh", "CN"},
    {"kor", "ko", "KR"}, {"korean", "ko", "KR"}, {"sve", "sv", "SE"}, {"swedish", "sv", "SE"},
    {"tha", "th", "TH"}, {"thai", "th", "TH"}, {"frb", "fr", "BE"}, {"french-belgian", "fr", "BE"},
    {"frc", "fr", "CA"}, {"french-canadian", "fr", "CA"}, {"fra", "fr", "FR"}, {"french", "fr", "FR"},
    {"french-swiss", "fr", "CH"}, {"frs", "fr", "CH"}, {"esp", "es", "ES"}, {"spanish", "es", "ES"},
    {"esm", "es", "MX"}, {"spanish-mexican", "es", "MX"}, {"esn", "es", "ES"}, {"spanish-modern", "es", "ES"},
    {"spanish - modern sort", "es", "ES"}, {"dea", "de", "AT"}, {"german-austrian", "de", "AT"},
    {"deu", "de", "DE"}, {"german", "de", "DE"}, {"des", "de", "CH"}, {"german-swiss", "de", "CH"},
    {"swiss", "de", "CH"}, {"chinese-traditional", "zh", "TW"}, {"chinese(taiwan)", "zh", "TW"},
    {"cht", "zh", "TW"}, {"belgian", "nl", "BE"}, {"dutch-belgian", "nl", "BE"}, {"nlb", "nl", "BE"},
    {"dutch", "nl", "NL"}, {"nld", "nl", "NL"}, {"nor", "nb", "NO"}, {"norwegian-bokmal", "nb", "NO"},
    {"norwegian", "nb", "NO"}, {"non", "nn", "NO"}, {"norwegian-nynorsk", "nn", "NO"}, {"csy", "cs", "CZ"},
    {"czech", "cs", "CZ"}, {"trk", "tr", "TR"}, {"turkish", "tr", "TR"}, {"plk", "pl", "PL"},
    {"polish", "pl", "PL"}, {"australian", "en", "AU"}, {"ena", "en", "AU"}, {"english-aus", "en", "AU"},
    {"canadian", "en", "CA"}, {"enc", "en", "CA"}, {"english-can", "en", "CA"}, {"english-nz", "en", "NZ"},
    {"enz", "en", "NZ"}, {"eng", "en", "GB"}, {"english-uk", "en", "GB"}, {"uk", "en", "GB"},
    {"english", "en", "US"}, {"american", "en", "US"}, {"american english", "en", "US"},
    {"american-english", "en", "US"}, {"english-american", "en", "US"}, {"english-us", "en", "US"},
    {"english-usa", "en", "US"}, {"enu", "en", "US"}, {"us", "en", "US"}, {"usa", "en", "US"},
    {"hun", "hu", "HU"}, {"hungarian", "hu", "HU"}, {"fin", "fi", "FI"}, {"finnish", "fi", "FI"},
    {"portuguese", "pt", "PT"}, {"ptg", "pt", "PT"}, {"portuguese-brazilian", "pt", "BR"},
    {"portuguese_brazil", "pt", "BR"}, {"ptb", "pt", "BR"},
};

const Language* FindLanguage(const std::string& iso) {
  for (const Language& l : kLanguages)
    if (iso == l.iso) return &l;
  return nullptr;
}

const Country* FindCountry(const std::string& iso) {
  for (const Country& c : kCountries)
    if (iso == c.iso) return &c;
  return nullptr;
}

// The match is exact, including case, as in POSIX names: "de" with "AT" is found, "de" with "at"
// is not.
const Locale* FindLocale(const std::string& language, const std::string& country) {
  for (const Locale& l : kLocales)
    if (language == l.language && country == l.country) return &l;
  return nullptr;
}

std::string NameOf(const Locale& l) {
  // Austria's German row gives "German_Austria.1252".
  return std::string(FindLanguage(l.language)->name) + "_" + FindCountry(l.country)->name + "." +
         std::to_string(l.codePage);
}

bool SameText(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

// A name in the runtime's forms: an alias, or "Language[_Country][.codepage]".
const Locale* ResolveName(const std::string& name) {
  // Aliases are tried on the whole name before it is split, and only a name equal to one counts:
  // "french" is an alias, "french.1252" is not and goes on to the split.
  for (const Alias& a : kAliases)
    if (SameText(name, a.name)) return FindLocale(a.language, a.country);
  std::string base = name, codePage;
  // "french_canada.1252" splits into "french", "canada" and "1252"; the row for France is passed
  // over and the one for Canada matches.
  if (size_t dot = name.find('.'); dot != std::string::npos) {
    base = name.substr(0, dot);
    codePage = name.substr(dot + 1);
  }
  std::string language = base, country;
  if (size_t us = base.find('_'); us != std::string::npos) {
    language = base.substr(0, us);
    country = base.substr(us + 1);
  }
  for (const Locale& l : kLocales) {
    if (!SameText(language, FindLanguage(l.language)->name)) continue;
    // The country must be the full name from the table; "French_CA" is not understood.
    if (!country.empty() && !SameText(country, FindCountry(l.country)->name)) continue;
    // The first row that fits language and country decides. A different code page there refuses
    // the name instead of trying later rows, so "French.1250" gives null.
    if (!codePage.empty() && codePage != std::to_string(l.codePage)) return nullptr;
    return &l;
  }
  return nullptr;
}

// The mutex guards the three values below it. It is not recursive, so code that holds it must not
// call CurrentCodePage or GetACP.
struct State {
  std::mutex mutex;
  std::string current = "C";
  UINT codePage = 0;  // of the current locale; 0 for "C"
  UINT systemCodePage = 0;  // 0 until taken
};

State& S() {
  static State state;
  static bool registered = false;
  if (!registered) {
    registered = true;
    qv::RegisterReset("platform.runtimelocale", [] {
      std::lock_guard lock(S().mutex);
      S().current = "C";
      S().codePage = 0;
      // Makes the next GetACP read the environment again.
      S().systemCodePage = 0;
    });
  }
  return state;
}

const char* EnvironmentLocale() {
  // The order is the POSIX precedence for character handling, and a variable set to an empty text
  // counts as unset.
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return "C";
}

UINT CodePageOfName(const std::string& name) {
  size_t dot = name.find('.');
  // "Russian_Russia.1251" gives 1251; "C" has no dot and gives 0.
  return dot == std::string::npos ? 0 : UINT(std::strtoul(name.c_str() + dot + 1, nullptr, 10));
}

// The letters above 127 of each single-byte code page, as byte ranges.
struct Range {
  // Both ends belong to the range, so a single letter is written with the same byte twice.
  BYTE first, last;
};
constexpr Range k1252[] = {{0x8A, 0x8A}, {0x8C, 0x8C}, {0x8E, 0x8E}, {0x9A, 0x9A}, {0x9C, 0x9C}, {0x9E, 0x9F},
                           {0xAA, 0xAA}, {0xB5, 0xB5}, {0xBA, 0xBA}, {0xC0, 0xD6}, {0xD8, 0xF6}, {0xF8, 0xFF}};
constexpr Range k1250[] = {{0x8A, 0x8A}, {0x8C, 0x8F}, {0x9A, 0x9A}, {0x9C, 0x9F}, {0xA3, 0xA3}, {0xA5, 0xA5},
                           {0xAA, 0xAA}, {0xAF, 0xAF}, {0xB3, 0xB3}, {0xB5, 0xB5}, {0xB9, 0xBA}, {0xBC, 0xBC},
                           {0xBE, 0xBF}, {0xC0, 0xD6}, {0xD8, 0xF6}, {0xF8, 0xFE}};
constexpr Range k1251[] = {{0x80, 0x81}, {0x83, 0x83}, {0x8A, 0x8A}, {0x8C, 0x90}, {0x9A, 0x9A}, {0x9C, 0x9F},
                           {0xA1, 0xA3}, {0xA5, 0xA5}, {0xA8, 0xA8}, {0xAA, 0xAA}, {0xAF, 0xAF}, {0xB2, 0xB5},
                           {0xB8, 0xB8}, {0xBA, 0xBA}, {0xBC, 0xFF}};
constexpr Range k1253[] = {{0xA2, 0xA2}, {0xB5, 0xB5}, {0xB8, 0xBA}, {0xBC, 0xBC}, {0xBE, 0xD1}, {0xD3, 0xFE}};
constexpr Range k1254[] = {{0x8A, 0x8A}, {0x8C, 0x8C}, {0x9A, 0x9A}, {0x9C, 0x9C}, {0x9F, 0x9F}, {0xAA, 0xAA},
                           {0xB5, 0xB5}, {0xBA, 0xBA}, {0xC0, 0xD6}, {0xD8, 0xF6}, {0xF8, 0xFF}};
constexpr Range k1257[] = {{0xA8, 0xA8}, {0xAA, 0xAA}, {0xAF, 0xAF}, {0xB5, 0xB5}, {0xB8, 0xB8}, {0xBA, 0xBA},
                           {0xBF, 0xD6}, {0xD8, 0xF6}, {0xF8, 0xFE}};
constexpr Range k874[] = {{0xA1, 0xCE}, {0xD0, 0xD3}, {0xE0, 0xE6}};
// Half-width katakana stand alone as single bytes in Shift-JIS.
constexpr Range k932[] = {{0xA6, 0xDF}};

// The table's length is taken from its type, so tables of different lengths need no end mark.
template <size_t N>
bool InRanges(const Range (&ranges)[N], BYTE b) {
  for (const Range& r : ranges)
    if (b >= r.first && b <= r.last) return true;
  return false;
}

bool HighLetter(UINT codePage, BYTE b) {
  switch (codePage) {
    case 1252: return InRanges(k1252, b);
    case 1250: return InRanges(k1250, b);
    case 1251: return InRanges(k1251, b);
    case 1253: return InRanges(k1253, b);
    case 1254: return InRanges(k1254, b);
    case 1257: return InRanges(k1257, b);
    case 874: return InRanges(k874, b);
    case 932: return InRanges(k932, b);
  }
  // Code page 0, the "C" locale, ends here, as do 936, 949 and 950, so none of their high bytes
  // counts as a letter.
  return false;
}

// True for 0 as well, so a caller must rule out the "C" locale itself.
bool IsSingleByteCodePage(UINT codePage) { return codePage != 932 && codePage != 936 && codePage != 949 && codePage != 950; }

UINT CurrentCodePage() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.codePage;
}

}  // namespace

// Does not depend on SetRuntimeLocale: with LANG=ru_RU.UTF-8 it answers 1251 even while the
// runtime locale is "C".
UINT GetACP() {
  State& s = S();
  {
    std::lock_guard lock(s.mutex);
    if (s.systemCodePage) return s.systemCodePage;
  }
  // Worked out with the lock released. A second thread may do the same work meanwhile and simply
  // store its result again.
  UINT codePage = CodePageOfName(qv::UserDefaultLocaleName());
  std::lock_guard lock(s.mutex);
  // An environment that leads to "C" gives 0, which would read as not yet taken, so 1252 stands in
  // for it.
  s.systemCodePage = codePage ? codePage : 1252;
  return s.systemCodePage;
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b) {
  // CP_ACP stands for the system code page and is replaced by the real number before the switch.
  if (codePage == CP_ACP) codePage = GetACP();
  switch (codePage) {
    // The gap between the two ranges holds Shift-JIS single bytes, among them the half-width
    // katakana, which must not swallow the byte after them.
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
  }
  return FALSE;
}

BOOL IsDBCSLeadByte(BYTE b) { return IsDBCSLeadByteEx(CP_ACP, b); }

namespace qv {

// "de_AT.UTF-8@euro" is cut to "de_AT" and gives "German_Austria.1252": the encoding is dropped
// and the code page comes from the table. A name without a country, such as "de", or a pair the
// table lacks gives "C".
std::string WindowsLocaleName(const char* posixName) {
  std::string name = posixName ? posixName : "";
  // language[_COUNTRY][.encoding][@modifier]
  name = name.substr(0, name.find_first_of(".@"));
  size_t us = name.find('_');
  if (us == std::string::npos) return "C";
  const Locale* l = FindLocale(name.substr(0, us), name.substr(us + 1));
  return l ? NameOf(*l) : "C";
}

std::string UserDefaultLocaleName() { return WindowsLocaleName(EnvironmentLocale()); }

// As with setlocale, null only asks, an empty name takes the environment's locale, and an unknown
// name returns null and changes nothing. The returned pointer looks into the shared string, so a
// caller that needs the name past the next change must copy it.
const char* SetRuntimeLocale(const char* name) {
  State& s = S();
  if (!name) {
    std::lock_guard lock(s.mutex);
    return s.current.c_str();
  }
  std::string chosen;
  if (!*name) {
    chosen = UserDefaultLocaleName();
  } else if (SameText(name, "C")) {
    chosen = "C";
  } else if (const Locale* l = ResolveName(name)) {
    chosen = NameOf(*l);
  } else {
    return nullptr;
  }
  std::lock_guard lock(s.mutex);
  // Name and code page change under one lock, so the character tests do not see the new name's
  // code page missing.
  s.current = chosen;
  s.codePage = CodePageOfName(chosen);
  return s.current.c_str();
}

// Only the ASCII digits count, whatever the locale.
bool RuntimeIsDigit(BYTE b) { return b >= '0' && b <= '9'; }

bool RuntimeIsAlpha(BYTE b) {
  // ASCII letters are answered before the lock is taken; only bytes from 0x80 up depend on the
  // locale.
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return true;
  return b >= 0x80 && HighLetter(CurrentCodePage(), b);
}

bool RuntimeIsSpace(BYTE b) {
  // The range runs from tab to carriage return and holds in every locale.
  if (b == ' ' || (b >= 0x09 && b <= 0x0D)) return true;
  // The no-break space of the single-byte code pages.
  UINT codePage = CurrentCodePage();
  // 0xA0 is a space under 1252, but not in the "C" locale or under a double-byte page such as 932.
  return b == 0xA0 && codePage != 0 && IsSingleByteCodePage(codePage);
}

}  // namespace qv
