// The name, address and telephone blocks of the Contact Information page:
// the panel halves of the three sections (the data halves are part of the
// registration record, RegistrationSections.h). Each binds its controls in
// the page's data exchange, checks each field's characters as the user
// types, stores its fields in the record when the page's checks pass, and
// answers the page after a message about one of its fields: 1 when the
// user keeps the value and the page's checks may run again, else 0.
#pragma once

#include "platform/CControls.h"
#include "platform/ComboBox.h"
#include "registrar/RegistrationSections.h"

class CBrandProfile;
class CCountryProfile;
class CLanguageProfile;

class CNamePanel : public INameSection {
 public:
  // Copies the record's name into the panel's texts.
  explicit CNamePanel(CDialog* page);

  CString GetFirstName() override;
  CString GetInitial() override;
  CString GetLastName() override;
  CString GetPrefixText() override;
  CString GetSuffixText() override;
  // The program never sets the panel's fields; these keep the panel's copy.
  void SetFirstName(const CString& text) override { m_strFirst = text; }
  void SetInitial(const CString& text) override { m_strInitial = text; }
  void SetLastName(const CString& text) override { m_strLast = text; }
  void SetPrefixText(const CString& text) override { m_strPrefix = text; }
  void SetPrefix(const CString&, int) override {}
  void SetSuffixText(const CString& text) override { m_strSuffix = text; }
  void SetSuffix(const CString&, int) override {}
  CWnd* GetFirstNameControl() override { return &m_editFirst; }
  CWnd* GetInitialControl() override { return &m_editInitial; }
  CWnd* GetLastNameControl() override { return &m_editLast; }

  void DoDataExchange(CDataExchange* dx);
  // Fills the salutation and suffix lists and selects the record's.
  int Init();
  void SaveToRecord();
  void CheckFirstName();
  void CheckInitial();
  void CheckLastName();
  int OnError(int messageId, int answer);

 private:
  // The Japanese profile has free-text salutation and suffix fields.
  bool Japanese() const;
  CWnd& PrefixControl();
  CWnd& SuffixControl();
  void CheckName(CEdit& edit, bool digits);

  CDialog* m_pPage;
  CLanguageProfile* m_pLanguage;
  CEdit m_editLast, m_editFirst, m_editInitial;
  CComboBox m_listPrefix, m_listSuffix;
  CEdit m_editPrefix, m_editSuffix;
  CString m_strFirst, m_strInitial, m_strLast, m_strSuffix, m_strPrefix;
};

class CAddressPanel : public IAddressSection {
 public:
  // Copies the record's address into the panel's texts.
  explicit CAddressPanel(CDialog* page);

  int GetCountryIndex() override;
  CString GetCountryName() override;
  CString GetStateName() override;
  CString GetCity() override;
  CString GetStreet() override;
  CString GetPoBox() override;
  CString GetZip() override;
  // The program never sets the panel's fields; these keep the panel's copy.
  void SetCountry(const CString& name, int) override { m_strCountry = name; }
  void SetCountryName(const CString& name) override { m_strCountry = name; }
  void SetStateName(const CString& name) override { m_strState = name; }
  void SetCity(const CString& city) override { m_strCity = city; }
  void SetStreet(const CString& street) override { m_strStreet = street; }
  void SetPoBox(const CString& poBox) override { m_strPoBox = poBox; }
  void SetZip(const CString& zip) override { m_strZip = zip; }
  CWnd* GetPoBoxControl() override { return &m_editPoBox; }
  CWnd* GetStreetControl() override { return &m_editStreet; }
  CWnd* GetCityControl() override { return &m_editCity; }
  BOOL IsZipAccepted() override { return m_bZipAccepted; }

  void DoDataExchange(CDataExchange* dx);
  // Fills the country list, chooses the country and its states.
  int Init();
  void OnCountryChange();
  void FillStateList(CCountryProfile* profile);
  void SaveToRecord();
  void CheckCityText();
  void CheckPoBoxText();
  void CheckStreetText();
  void CheckZipText();
  int OnError(int messageId, int answer);

 private:
  void CheckText(const CString& text, CWnd& field);
  // Shows the French box when the country is Canada and both the language
  // and the brand offer French correspondence.
  bool OffersFrench(int countryIndex) const;

  BOOL m_bZipAccepted = FALSE;
  CDialog* m_pPage;
  CLanguageProfile* m_pLanguage;
  CBrandProfile* m_pBrand;
  CEdit m_editCity, m_editPoBox, m_editZip, m_editStreet;
  CComboBox m_listState, m_listCountry;
  CButton m_checkFrench;
  int m_nFrench = 0;
  CString m_strPoBox, m_strStreet, m_strZip, m_strCity, m_strCountry, m_strState;
};

class CPhonePanel : public IPhoneSection {
 public:
  // Copies the record's phone into the panel's texts.
  explicit CPhonePanel(CDialog* page);

  CString GetPhone() override;
  CString GetExtension() override;
  void SetPhone(const CString& phone) override { m_strPhone = phone; }
  void SetExtension(const CString& extension) override { m_strExtension = extension; }
  BOOL IsPhoneAccepted() override { return m_bPhoneAccepted; }

  void DoDataExchange(CDataExchange* dx);
  void SaveToRecord();
  void CheckPhone();
  void CheckExtension();
  int OnError(int messageId, int answer);

 private:
  void CheckField(CEdit& field, bool extension);

  BOOL m_bPhoneAccepted = FALSE;
  CEdit m_editPhone, m_editExtension;
  CString m_strPhone, m_strExtension;
  CDialog* m_pPage;
  CLanguageProfile* m_pLanguage;
};

// Exchanges a typed field's text with its limit of characters.
void DDX_TextMax(CDataExchange* dx, int id, CString& value, int limit);
// Shows the message of the number through the dispatcher (the exception
// is handed over, not thrown) and answers the user's choice.
int ShowMessage(int messageId, CWnd* focus = nullptr);
// Gives the control the focus when it is visible.
void FocusIfVisible(CWnd* control);
// Hides (or shows) the controls of the ids on the page.
void ShowControls(CDialog* page, std::initializer_list<int> ids, bool show);
