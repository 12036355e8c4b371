// The address, name and phone blocks of the contact information. Each has
// one interface with two implementations: the data half here, part of the
// registration record, which writes its keys into the record's field map;
// and the panel half on the contact page's controls. The country profiles'
// checks read either through the interface.
#pragma once

#include "platform/CMapStringToString.h"
#include "platform/CString.h"
#include "platform/CWnd.h"

class IAddressSection {
 public:
  virtual ~IAddressSection() = default;
  // 0 to 168 names a country; anything else means none.
  virtual int GetCountryIndex() = 0;
  virtual void SetCountry(const CString& name, int index) = 0;
  virtual void SetCountryName(const CString& name) = 0;
  virtual CString GetCountryName() = 0;
  virtual void SetStateName(const CString& name) = 0;
  virtual CString GetStateName() = 0;
  virtual void SetCity(const CString& city) = 0;
  virtual CString GetCity() = 0;
  virtual void SetStreet(const CString& street) = 0;
  virtual CString GetStreet() = 0;
  virtual void SetPoBox(const CString& poBox) = 0;
  virtual CString GetPoBox() = 0;
  virtual void SetZip(const CString& zip) = 0;
  virtual CString GetZip() = 0;
  // The windows to focus after a message about a field; none here.
  virtual CWnd* GetPoBoxControl() { return nullptr; }
  virtual CWnd* GetStreetControl() { return nullptr; }
  virtual CWnd* GetCityControl() { return nullptr; }
  virtual CWnd* GetZipControl() { return nullptr; }
  // Whether the user chose to keep the current postal code after a format
  // question; only the panel records that.
  virtual BOOL IsZipAccepted() { return FALSE; }
};

class INameSection {
 public:
  virtual ~INameSection() = default;
  virtual CString GetFirstName() = 0;
  virtual CString GetInitial() = 0;
  virtual CString GetLastName() = 0;
  virtual CString GetPrefixText() = 0;
  virtual CString GetSuffixText() = 0;
  virtual void SetFirstName(const CString& text) = 0;
  virtual void SetInitial(const CString& text) = 0;
  virtual void SetLastName(const CString& text) = 0;
  virtual void SetPrefixText(const CString& text) = 0;
  virtual void SetPrefix(const CString& text, int index) = 0;
  virtual void SetSuffixText(const CString& text) = 0;
  virtual void SetSuffix(const CString& text, int index) = 0;
  virtual CWnd* GetFirstNameControl() { return nullptr; }
  virtual CWnd* GetInitialControl() { return nullptr; }
  virtual CWnd* GetLastNameControl() { return nullptr; }
};

class IPhoneSection {
 public:
  virtual ~IPhoneSection() = default;
  virtual void SetPhone(const CString& phone) = 0;
  virtual CString GetPhone() = 0;
  virtual void SetExtension(const CString& extension) = 0;
  virtual CString GetExtension() = 0;
  // Whether the user chose to keep a number that the minimum-digits
  // question warned about; only the panel records that.
  virtual BOOL IsPhoneAccepted() { return FALSE; }
};

// The address part of the record. The map holds codes ("country",
// "stateProv") and the texts ("city", "addr1" street, "addr2" P.O. box,
// "zip", "q6" French correspondence); the shown country and state names
// stay here.
class CAddressData : public IAddressSection {
 public:
  explicit CAddressData(CMapStringToString* fields) : fields_(fields) {}

  int GetCountryIndex() override { return countryIndex_; }
  // Index 0 to 168: the name and, as "country", the row's two-letter code;
  // any other index empties both.
  void SetCountry(const CString& name, int index) override;
  void SetCountryName(const CString& name) override { countryName_ = name; }
  CString GetCountryName() override { return countryName_; }
  void SetStateName(const CString& name) override { stateName_ = name; }
  CString GetStateName() override { return stateName_; }
  void SetCity(const CString& city) override;
  CString GetCity() override;
  void SetStreet(const CString& street) override;
  CString GetStreet() override;
  void SetPoBox(const CString& poBox) override;
  CString GetPoBox() override;
  void SetZip(const CString& zip) override;
  CString GetZip() override;

  // A code that is not blank becomes "stateProv" and keeps the name; a
  // blank one empties both.
  void SetState(const CString& name, const CString& code);
  CString GetStateCode() const { return stateCode_; }
  // The code of the stored country index, empty for none.
  CString GetCountryCode() const;
  // "q6" becomes "fr_CA" for 1 and empty otherwise.
  void SetFrenchCorrespondence(int flag);
  int GetFrenchCorrespondence() const { return french_; }
  CString GetFrenchCode() const;

  // The record's save and load of the address, in section "General".
  void SaveToRegistry();
  void LoadFromRegistry();

 private:
  int french_ = 0;
  int countryIndex_ = -1;
  CString countryName_;
  CString stateCode_;
  CString stateName_;
  CMapStringToString* fields_;
};

// The name part of the record: "firstName", "initial", "lastName", and
// "prefix" and "suffix" as the shown texts of the chosen entries.
class CNameData : public INameSection {
 public:
  explicit CNameData(CMapStringToString* fields) : fields_(fields) {}

  CString GetFirstName() override;
  CString GetInitial() override;
  CString GetLastName() override;
  CString GetPrefixText() override { return prefixText_; }
  CString GetSuffixText() override { return suffixText_; }
  void SetFirstName(const CString& text) override;
  void SetInitial(const CString& text) override;
  void SetLastName(const CString& text) override;
  // The texts alone; the field map is not touched.
  void SetPrefixText(const CString& text) override { prefixText_ = text; }
  void SetSuffixText(const CString& text) override { suffixText_ = text; }
  // An index in range (prefix 0 to 4, suffix 0 to 9) stores the text as key
  // and text; any other empties both.
  void SetPrefix(const CString& text, int index) override;
  void SetSuffix(const CString& text, int index) override;

  void SaveToRegistry();
  void LoadFromRegistry();

 private:
  CMapStringToString* fields_;
  CString prefixText_;
  CString suffixText_;
  int suffixIndex_ = -1;
  int prefixIndex_ = -1;
};

// The phone part of the record: "phone" and "extension".
class CPhoneData : public IPhoneSection {
 public:
  explicit CPhoneData(CMapStringToString* fields) : fields_(fields) {}

  void SetPhone(const CString& phone) override;
  CString GetPhone() override;
  void SetExtension(const CString& extension) override;
  CString GetExtension() override;

  void SaveToRegistry();
  void LoadFromRegistry();

 private:
  CMapStringToString* fields_;
};

// The value of a key of the map, or empty; the key is not added.
CString GetField(const CMapStringToString& fields, const char* key);
