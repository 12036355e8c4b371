/*
 * Reads and writes the address, name and phone parts of the registration record. The sections work
 * through a pointer on the map CRegistrationData hands them, so a value set here is at once part
 * of the request. Country and state also keep their shown names outside the map, because the
 * request carries codes while the registry carries names. Saving writes the current values one by
 * one, and loading passes the stored ones back through setters.
 */
#include <strings.h>

#include "registrar/CountryProfile.h"
#include "registrar/RegConstants.h"
#include "registrar/RegistrationSections.h"
#include "registrar/RegistrySettings.h"
#include "registrar/TextChecks.h"

namespace {

const char* const kGeneral = reg::kGeneralSection;

// Both ends count: with last = 4, index 4 is in range, while 5 and -1 are not.
bool InRange(int index, int last) { return index >= 0 && index <= last; }

}  // namespace

CString GetField(const CMapStringToString& fields, const char* key) {
  CString value;
  // The result needs no check: for a missing key the value stays empty, so a missing field and an
  // empty one read the same.
  fields.Lookup(key, value);
  return value;
}

// ---- Address -------------------------------------------------------------

void CAddressData::SetCountry(const CString& name, int index) {
  countryIndex_ = index;
  // The last valid index is one below the count. For any other, such as -1, the name and the
  // "country" field become empty, but countryIndex_ keeps the number given. The field stays in the
  // map, so BuildQuery still sends it, as a blank.
  bool known = InRange(index, CCountryProfile::kCountryCount - 1);
  countryName_ = known ? name : CString();
  fields_->SetAt("country", known ? GetCountryCodeByIndex(index) : CString());
}

void CAddressData::SetCity(const CString& city) { fields_->SetAt("city", city); }
CString CAddressData::GetCity() { return GetField(*fields_, "city"); }
void CAddressData::SetStreet(const CString& street) { fields_->SetAt("addr1", street); }
CString CAddressData::GetStreet() { return GetField(*fields_, "addr1"); }
void CAddressData::SetPoBox(const CString& poBox) { fields_->SetAt("addr2", poBox); }
CString CAddressData::GetPoBox() { return GetField(*fields_, "addr2"); }
void CAddressData::SetZip(const CString& zip) { fields_->SetAt("zip", zip); }
CString CAddressData::GetZip() { return GetField(*fields_, "zip"); }

void CAddressData::SetState(const CString& name, const CString& code) {
  stateCode_ = code;
  // Only an answer of exactly 1 counts as blank. The field and the shown name are then emptied
  // together, while stateCode_ keeps the code as it came.
  bool blank = IsBlank(code) == 1;
  fields_->SetAt("stateProv", blank ? CString() : code);
  stateName_ = blank ? CString() : name;
}

// Worked out from the stored index at each call, not read from the "country" field.
CString CAddressData::GetCountryCode() const { return GetCountryCodeByIndex(countryIndex_); }

void CAddressData::SetFrenchCorrespondence(int flag) {
  french_ = flag;
  // Any flag but 1 empties the field; french_ keeps the number itself, which is what gets saved.
  fields_->SetAt("q6", flag == 1 ? "fr_CA" : "");
}

CString CAddressData::GetFrenchCode() const { return GetField(*fields_, "q6"); }

// The registry keeps the shown country and state names, not their codes; a
// state shown as "XX" (a country without states) is not written, so the
// registry keeps the state saved before.
void CAddressData::SaveToRegistry() {
  SaveSetting(kGeneral, "addr2", GetPoBox());
  SaveSetting(kGeneral, "addr1", GetStreet());
  SaveSetting(kGeneral, "city", GetCity());
  if (::strcasecmp(stateName_, "XX") != 0) SaveSetting(kGeneral, "stateProv", stateName_);
  SaveSetting(kGeneral, "country", countryName_);
  SaveSetting(kGeneral, "zip", GetZip());
  // The registry's "q6" is this number, whereas the map's "q6" is "fr_CA" or empty.
  SaveSettingInt(kGeneral, "q6", french_);
}

void CAddressData::LoadFromRegistry() {
  SetPoBox(LoadSetting(kGeneral, "addr2"));
  SetStreet(LoadSetting(kGeneral, "addr1"));
  SetCity(LoadSetting(kGeneral, "city"));
  // What was stored is the shown name, so it cannot go through SetState, which needs a code as
  // well.
  SetStateName(LoadSetting(kGeneral, "stateProv"));
  SetZip(LoadSetting(kGeneral, "zip"));
  SetCountryName(LoadSetting(kGeneral, "country"));
  int french = LoadSettingInt(kGeneral, "q6");
  // A result of -1 is taken as nothing to restore: the flag and the "q6" field stay as they are.
  if (french != -1) SetFrenchCorrespondence(french);
}

// ---- Name ----------------------------------------------------------------

CString CNameData::GetFirstName() { return GetField(*fields_, "firstName"); }
CString CNameData::GetInitial() { return GetField(*fields_, "initial"); }
CString CNameData::GetLastName() { return GetField(*fields_, "lastName"); }
void CNameData::SetFirstName(const CString& text) { fields_->SetAt("firstName", text); }
void CNameData::SetInitial(const CString& text) { fields_->SetAt("initial", text); }
void CNameData::SetLastName(const CString& text) { fields_->SetAt("lastName", text); }

void CNameData::SetPrefix(const CString& text, int index) {
  prefixIndex_ = index;
  // Indices 0 to 4 keep the text. With 5 or -1 both the text and the "prefix" field become empty,
  // though prefixIndex_ holds the number passed.
  prefixText_ = InRange(index, 4) ? text : CString();
  fields_->SetAt("prefix", prefixText_);
}

void CNameData::SetSuffix(const CString& text, int index) {
  suffixIndex_ = index;
  // The same rule as in SetPrefix with a longer list: index 9 keeps the text, 10 empties it.
  suffixText_ = InRange(index, 9) ? text : CString();
  fields_->SetAt("suffix", suffixText_);
}

void CNameData::SaveToRegistry() {
  SaveSetting(kGeneral, "firstName", GetFirstName());
  SaveSetting(kGeneral, "initial", GetInitial());
  SaveSetting(kGeneral, "lastName", GetLastName());
  // Suffix and prefix are saved as text without their indices, so a load has only the text to work
  // from.
  SaveSetting(kGeneral, "suffix", suffixText_);
  SaveSetting(kGeneral, "prefix", prefixText_);
}

void CNameData::LoadFromRegistry() {
  SetFirstName(LoadSetting(kGeneral, "firstName"));
  SetInitial(LoadSetting(kGeneral, "initial"));
  SetLastName(LoadSetting(kGeneral, "lastName"));
  SetSuffixText(LoadSetting(kGeneral, "suffix"));
  SetPrefixText(LoadSetting(kGeneral, "prefix"));
}

// ---- Phone ---------------------------------------------------------------

void CPhoneData::SetPhone(const CString& phone) { fields_->SetAt("phone", phone); }
CString CPhoneData::GetPhone() { return GetField(*fields_, "phone"); }
void CPhoneData::SetExtension(const CString& extension) { fields_->SetAt("extension", extension); }
CString CPhoneData::GetExtension() { return GetField(*fields_, "extension"); }

void CPhoneData::SaveToRegistry() {
  SaveSetting(kGeneral, "phone", GetPhone());
  SaveSetting(kGeneral, "extension", GetExtension());
}

// Both setters run whatever the registry holds, so a load replaces a number and extension already
// entered.
void CPhoneData::LoadFromRegistry() {
  SetPhone(LoadSetting(kGeneral, "phone"));
  SetExtension(LoadSetting(kGeneral, "extension"));
}
