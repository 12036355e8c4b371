// The constant tables behind the country profiles, in the widths the
// profiles read them with.
#pragma once

namespace reg {

inline constexpr int kCountries = 169;

// The string id of the country's name, then up to seven string ids of the
// lines of the address its registrations are mailed to; 0 ends the list.
struct CountryNameRow {
  int nameId;
  int addressLineIds[7];
};

struct CountryContactRow {
  char code[4];       // two letters, zero-padded
  int minPhoneDigits;
  int zipRule;        // n > 0: at least n letters or digits; n < 0: digits only, at least -n
  char fax[20];
  int acceptsFax;
};

// A lower-case name that the C runtime's locale may give for a country.
struct LocaleNameRow {
  int countryIndex;
  char name[32];
};

struct StateRow {
  char code[4];
  int nameId;
};

extern const CountryNameRow kCountryNames[kCountries];
extern const CountryContactRow kCountryContacts[kCountries];
extern const LocaleNameRow kLocaleNames[];  // ends with "endoflist" (-1)
extern const StateRow kBrazilStates[27];
extern const StateRow kCanadaStates[12];
extern const StateRow kJapanStates[47];
extern const StateRow kUnitedStatesStates[51];

}  // namespace reg
