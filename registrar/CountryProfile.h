// Everything that depends on the user's country: the 169 countries the
// address panel offers with the two-letter codes the registration sends,
// the registration offices' mailing addresses and fax numbers, the
// telephone and postal-code rules, the state lists of Brazil, Canada, Japan
// and the United States, and the checks the contact page runs before it
// moves on. The checks throw CRegException (a pointer; the caller deletes
// it) with the message number and, where one is named, the control to focus.
#pragma once

#include "platform/CString.h"
#include "registrar/RegistrationSections.h"

class CCountryProfile {
 public:
  static constexpr int kCountryCount = 169;

  explicit CCountryProfile(int countryIndex);
  virtual ~CCountryProfile();
  CCountryProfile(const CCountryProfile&) = delete;
  CCountryProfile& operator=(const CCountryProfile&) = delete;

  virtual CString GetFaxNumber() const;
  virtual void CheckAddress(IAddressSection* address) const;
  virtual void CheckName(INameSection* name) const;
  // CheckPhoneNumber, then CheckExtension.
  virtual void CheckPhone(IPhoneSection* phone) const;
  virtual CString GetStateName(int stateIndex) const;
  virtual CString GetStateCode(int stateIndex) const;
  virtual int GetStateCount() const;
  virtual void CheckZip(const CString& code) const;

  int GetCountryIndex() const { return m_countryIndex; }
  BOOL AcceptsFax() const;
  int GetMailingAddressLineCount() const;
  CString GetMailingAddressLine(int line) const;
  void CheckPhoneNumber(IPhoneSection* phone) const;
  void CheckExtension(IPhoneSection* phone) const;

 protected:
  int m_countryIndex;
};

class CBrazilProfile : public CCountryProfile {
 public:
  CBrazilProfile();
  CString GetStateName(int stateIndex) const override;
  CString GetStateCode(int stateIndex) const override;
  int GetStateCount() const override;
};

class CCanadaProfile : public CCountryProfile {
 public:
  CCanadaProfile();
  CString GetStateName(int stateIndex) const override;
  CString GetStateCode(int stateIndex) const override;
  int GetStateCount() const override;
};

class CJapanProfile : public CCountryProfile {
 public:
  CJapanProfile();
  CString GetStateName(int stateIndex) const override;
  CString GetStateCode(int stateIndex) const override;
  int GetStateCount() const override;
};

class CUnitedStatesProfile : public CCountryProfile {
 public:
  CUnitedStatesProfile();
  CString GetStateName(int stateIndex) const override;
  CString GetStateCode(int stateIndex) const override;
  int GetStateCount() const override;
  // Five digits, optionally a hyphen as the sixth character and more digits.
  void CheckZip(const CString& code) const override;
};

// The profile of the C runtime locale's country (the United States when
// the locale names none the table knows), chosen at the first call.
CCountryProfile* GetCountryFromLocale();
// One profile per country index, made at the first request and kept until
// ReleaseCountryProfiles; an index outside 0 to 168 gets a profile without
// a row (index -1: no states, no fax, no address, the general rules).
CCountryProfile* GetCountryProfile(int countryIndex);
void ReleaseCountryProfiles();

// The string id of the country's name, 0 outside 0 to 168.
int GetCountryNameId(int countryIndex);
// The two-letter code of the row, empty outside 0 to 168.
CString GetCountryCodeByIndex(int countryIndex);
