// The registration record: one object per process holding every value the
// user gives, the fixed answers the contact page adds, the client number,
// the survey answers and the choices made in dialogs. Its field map is sent
// as the first part of the registration request, in the map's iteration
// order (platform/CMapStringToString.h).
#pragma once

#include "platform/CMapStringToString.h"
#include "platform/CString.h"
#include "registrar/RegistrationSections.h"

class CRegistrationData {
 public:
  CRegistrationData();
  virtual ~CRegistrationData();
  CRegistrationData(const CRegistrationData&) = delete;
  CRegistrationData& operator=(const CRegistrationData&) = delete;

  CNameData* GetNameSection() { return &name_; }
  CAddressData* GetAddressSection() { return &address_; }
  CPhoneData* GetPhoneSection() { return &phone_; }

  // Fields of the map; a getter answers the empty string for a key never
  // set and does not add it.
  void SetLanguageCode(const CString& code) { fields_.SetAt("q1", code); }
  CString GetLanguageCode() const { return GetField(fields_, "q1"); }
  void SetJobTitle(const CString& text) { fields_.SetAt("jobTitle", text); }
  CString GetJobTitle() const { return GetField(fields_, "jobTitle"); }
  void SetCompany(const CString& text) { fields_.SetAt("company", text); }
  CString GetCompany() const { return GetField(fields_, "company"); }
  void SetEmail(const CString& text) { fields_.SetAt("email", text); }
  CString GetEmail() const { return GetField(fields_, "email"); }
  void SetQ4(const CString& text) { fields_.SetAt("q4", text); }
  void SetQ10(const CString& text) { fields_.SetAt("q10", text); }
  CString GetQ10() const { return GetField(fields_, "q10"); }
  void SetQ11(const CString& text) { fields_.SetAt("q11", text); }
  CString GetQ11() const { return GetField(fields_, "q11"); }
  // The regression mode stores the fixed client number "18538Y966181R26".
  void SetClientNumber(const CString& number);
  CString GetClientNumber() const { return GetField(fields_, "q13"); }
  CString GetContactCode() const { return GetField(fields_, "q26"); }
  // "q26" becomes string 558 ("0") for 1 and string 559 ("2") otherwise.
  void SetContactPermission(int flag);
  int GetContactPermission() const { return contactPermission_; }

  // Survey answers by question key, and printed-form values by field code;
  // neither is sent by BuildQuery nor saved here.
  void SetAnswerValue(const CString& key, const CString& text) { answers_.SetAt(key, text); }
  CString GetAnswerValue(const CString& key) const { return GetField(answers_, key); }
  void SetFormValue(const CString& code, const CString& value) { formValues_.SetAt(code, value); }
  CString GetFormValue(const CString& code) const { return GetField(formValues_, code); }

  // Positions 0 to 2 of the bookmark panel; others are ignored (read as 0).
  void SetBookmarkChoice(int position, int flag);
  int GetBookmarkChoice(int position) const;

  // The choice of the connection-failed dialog: 0 none, -1 submit now,
  // -2 print and register by mail.
  void SetConnectChoiceNone() { connectChoice_ = 0; }
  void SetConnectChoiceSubmit() { connectChoice_ = -1; }
  void SetConnectChoicePrint() { connectChoice_ = -2; }
  BOOL IsConnectChoiceNone() const { return connectChoice_ == 0; }
  BOOL IsConnectChoiceSubmit() const { return connectChoice_ == -1; }
  BOOL IsConnectChoicePrint() const { return connectChoice_ == -2; }
  int GetConnectChoice() const { return connectChoice_; }

  // The map's pairs, each value percent-encoded (an empty one as a blank),
  // then "q14" and the program's version text.
  const CString& BuildQuery();

  // The saved fields in section "General", "q10" and "q11" in the brand's
  // sub-key, in the order the record writes and reads them.
  void SaveRecordToRegistry();
  void LoadRecordFromRegistry();

  const CMapStringToString& GetFields() const { return fields_; }

 private:
  int contactPermission_ = 1;
  int bookmarkChoices_[3] = {0, 0, 0};
  int connectChoice_ = 0;
  CString query_;
  CMapStringToString fields_;
  CMapStringToString answers_;
  CMapStringToString formValues_;
  CNameData name_;
  CAddressData address_;
  CPhoneData phone_;
};

// The record, made on the first call.
CRegistrationData* GetRegistrationData();
// Deletes it (the exit clean-up); a later call makes a new one.
void DeleteRegistrationData();
