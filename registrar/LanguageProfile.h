// The language the program runs in: which name, address and telephone
// fields the contact page shows, whether a country gets a state list,
// whether French correspondence may be offered, whether page titles are
// bold, and the language code the registration sends. Making a profile
// also chooses where dialogs, strings and bitmaps come from: the language
// bundle "PR" + the brand code's first three characters + the language's
// three-letter code + ".res" beside the program, or the program itself.
#pragma once

#include <memory>

#include "platform/CString.h"

class CCountryProfile;

class CLanguageProfile {
 public:
  static constexpr int kLanguageCount = 23;

  // Loads the language's bundle and makes it (or, when it is missing, the
  // program's own module) the current resource module. Without its bundle
  // the profile answers every table question as English (id 18).
  explicit CLanguageProfile(int languageId);
  virtual ~CLanguageProfile();
  CLanguageProfile(const CLanguageProfile&) = delete;
  CLanguageProfile& operator=(const CLanguageProfile&) = delete;

  virtual BOOL ShowsFirstName() const;
  virtual BOOL ShowsLastName() const { return TRUE; }
  virtual BOOL ShowsPrefix() const;
  virtual BOOL ShowsSuffix() const;
  virtual BOOL ShowsInitial() const;
  virtual BOOL ShowsPoBox() const;
  virtual BOOL ShowsStreet() const { return TRUE; }
  virtual BOOL ShowsCity() const { return TRUE; }
  // Whether the country gets a state list. English asks for one in the
  // United States, Brazil, Canada and Japan; so does every profile that
  // fell back to English (its pages are the English ones). Otherwise the
  // language answers (AsksState).
  BOOL ShowsState(const CCountryProfile* country) const;
  virtual BOOL ShowsZip() const { return TRUE; }
  virtual BOOL ShowsCountry() const { return TRUE; }
  // The code the registration sends as "q1"; the base answers the
  // language's three-letter code.
  virtual CString GetLocaleCode() const;
  virtual BOOL ShowsJobTitle() const { return TRUE; }
  virtual BOOL ShowsCompany() const { return TRUE; }
  virtual BOOL ShowsPhone() const { return TRUE; }
  virtual BOOL ShowsExtension() const { return TRUE; }
  virtual BOOL OffersFrenchCorrespondence() const;
  virtual BOOL UsesBoldTitles() const;

  int GetLanguageId() const { return m_languageId; }
  // Makes the profile the current one (GetLanguageProfile), which owns it.
  static void MakeCurrent(std::unique_ptr<CLanguageProfile> profile);

 protected:
  // The language's own answer; the base answers its column whatever the
  // country.
  virtual BOOL AsksState(const CCountryProfile* country) const;

  int m_languageId;
};

class CEnglishLanguageProfile : public CLanguageProfile {
 public:
  CEnglishLanguageProfile();
  // "en_US" or "en_CA" by the locale's country, else the base code.
  CString GetLocaleCode() const override;
};

class CFrenchLanguageProfile : public CLanguageProfile {
 public:
  CFrenchLanguageProfile();
  // "fr_CA" when the locale's country is Canada, else the base code.
  CString GetLocaleCode() const override;

 protected:
  BOOL AsksState(const CCountryProfile* country) const override;
};

class CJapaneseLanguageProfile : public CLanguageProfile {
 public:
  CJapaneseLanguageProfile();

 protected:
  BOOL AsksState(const CCountryProfile* country) const override;
};

class CBrazilianLanguageProfile : public CLanguageProfile {
 public:
  CBrazilianLanguageProfile();

 protected:
  BOOL AsksState(const CCountryProfile* country) const override;
};

// The current profile; the first call without one chooses it from the
// user's default locale (which it sets as the C runtime's locale).
CLanguageProfile* GetLanguageProfile();
// A new profile for a language name (English for a name no row lists).
std::unique_ptr<CLanguageProfile> FindLanguageProfile(const char* name);
// The id of the row whose name equals the given one exactly, or -1.
int LookupLanguageId(const char* name);
// The three-letter code of a language id ("ENU" for 18); empty outside 0 to 22.
CString GetLanguageCode(int languageId);
// Deletes the current profile (the exit clean-up); bundles stay loaded.
void ReleaseLanguageProfile();
