/*
 * Implements the name, address and telephone parts of a contact page. Each panel copies its
 * section of the record into members when constructed, attaches its controls in DoDataExchange,
 * checks text as the user types, and writes the controls back in SaveToRecord. The name and
 * address panels also have an Init that fills lists, so it needs the exchange to have run first.
 * Getters read the live controls and refresh the members. After a failed check OnError moves the
 * focus, or records that a doubtful value is accepted and returns 1 so that the checks can be
 * repeated.
 */
#include "registrar/ContactPanels.h"

#include "registrar/BrandProfile.h"
#include "registrar/CountryProfile.h"
#include "registrar/LanguageProfile.h"
#include "registrar/RegException.h"
#include "registrar/RegistrationData.h"
#include "registrar/TextChecks.h"

namespace {

constexpr int kJapanese = 4;
// A position in the country table, as kept in the item data; it says nothing about where the entry
// stands in the list.
constexpr int kCanada = 27;
constexpr int kInvalidChar = 125, kDigitInName = 133;

// Name block.
constexpr int kFirst = 1009, kInitial = 1008, kLast = 1010, kPrefix = 1042, kSuffix = 1041;
constexpr int kFirstLabel = 1058, kInitialLabel = 1056, kPrefixLabel = 1057, kSuffixLabel = 1059;
constexpr UINT kFirstPrefixString = 172, kLastPrefixString = 176;
constexpr UINT kFirstSuffixString = 177, kLastSuffixString = 186;

// Address block.
constexpr int kCity = 1016, kPoBox = 1018, kZip = 1014, kStreet = 1017, kState = 1150, kCountry = 1043;
constexpr int kFrench = 1045;
constexpr int kPoBoxLabel = 1069, kStreetLabel = 1064, kCityLabel = 1065, kStateLabel = 1066, kZipLabel = 1067,
              kCountryLabel = 1068;

// Phone block.
constexpr int kPhone = 1013, kExtension = 1012, kPhoneLabel = 1074, kExtensionLabel = 1075;
constexpr int kMissingDigits = 935;

CString TextOf(CWnd& control) {
  CString text;
  // Callers may ask before the exchange has attached the control; the answer is then an empty
  // text.
  if (control.m_hWnd) control.GetWindowText(text);
  return text;
}

CString String(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// Only an empty text or exactly one blank counts; two blanks do not.
bool EmptyOrBlank(const CString& s) { return s.IsEmpty() || s == " "; }

// The item data of the list's selected entry, -1 for none.
int SelectedData(CComboBox& list) {
  // A list without a window is treated like one without a selection, so both give -1.
  int selected = list.m_hWnd ? list.GetCurSel() : CB_ERR;
  return selected == CB_ERR ? -1 : int(list.GetItemData(selected));
}

}  // namespace

void DDX_TextMax(CDataExchange* dx, int id, CString& value, int limit) {
  // The length check must directly follow the exchange of the same control, because a failed check
  // returns the focus to the control exchanged last.
  DDX_Text(dx, id, value);
  DDV_MaxChars(dx, value, limit);
}

int ShowMessage(int messageId, CWnd* focus) {
  // The exception is only a carrier for the report: it lives on the stack, is not thrown and must
  // not be deleted.
  CRegException e(messageId, focus);
  return ReportError(&e);
}

void FocusIfVisible(CWnd* control) {
  // A language may hide a field, and a hidden control should not take the focus; it is skipped, as
  // are null and unattached ones.
  if (control && control->m_hWnd && control->IsWindowVisible()) control->SetFocus();
}

// An id that the page does not contain is passed over.
void ShowControls(CDialog* page, std::initializer_list<int> ids, bool show) {
  for (int id : ids)
    if (CWnd* c = page->GetDlgItem(id)) c->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// ---- Name ----

CNamePanel::CNamePanel(CDialog* page) : m_pPage(page), m_pLanguage(GetLanguageProfile()) {
  CNameData* name = GetRegistrationData()->GetNameSection();
  m_strFirst = name->GetFirstName();
  m_strInitial = name->GetInitial();
  m_strLast = name->GetLastName();
  m_strSuffix = name->GetSuffixText();
  m_strPrefix = name->GetPrefixText();
}

bool CNamePanel::Japanese() const { return m_pLanguage->GetLanguageId() == kJapanese; }

// Prefix and suffix are free text in Japanese and lists otherwise, under the same control ids.
// Only the member that fits the language is attached, so other code must come through here to
// reach it. The cast gives both branches the common type CWnd&.
CWnd& CNamePanel::PrefixControl() { return Japanese() ? static_cast<CWnd&>(m_editPrefix) : m_listPrefix; }
CWnd& CNamePanel::SuffixControl() { return Japanese() ? static_cast<CWnd&>(m_editSuffix) : m_listSuffix; }

// This getter and the next four treat a field the language hides as empty, whatever its control
// holds. SaveToRecord does not use them and takes the text of the controls directly.
CString CNamePanel::GetFirstName() {
  m_strFirst = m_pLanguage->ShowsFirstName() ? TextOf(m_editFirst) : CString();
  return m_strFirst;
}

CString CNamePanel::GetInitial() {
  m_strInitial = m_pLanguage->ShowsInitial() ? TextOf(m_editInitial) : CString();
  return m_strInitial;
}

CString CNamePanel::GetLastName() {
  m_strLast = m_pLanguage->ShowsLastName() ? TextOf(m_editLast) : CString();
  return m_strLast;
}

CString CNamePanel::GetPrefixText() {
  m_strPrefix = m_pLanguage->ShowsPrefix() ? TextOf(PrefixControl()) : CString();
  return m_strPrefix;
}

CString CNamePanel::GetSuffixText() {
  m_strSuffix = m_pLanguage->ShowsSuffix() ? TextOf(SuffixControl()) : CString();
  return m_strSuffix;
}

void CNamePanel::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kFirst, m_editFirst);
  DDX_Control(dx, kInitial, m_editInitial);
  DDX_Control(dx, kLast, m_editLast);
  // One window can be attached to only one control object, so the language decides which pair of
  // members is bound.
  if (Japanese()) {
    DDX_Control(dx, kPrefix, m_editPrefix);
    DDX_Control(dx, kSuffix, m_editSuffix);
    DDX_TextMax(dx, kSuffix, m_strSuffix, 50);
    DDX_TextMax(dx, kPrefix, m_strPrefix, 50);
  } else {
    // A list's entry is chosen, not typed: no length limit applies to it.
    DDX_Control(dx, kPrefix, m_listPrefix);
    DDX_Control(dx, kSuffix, m_listSuffix);
    // The entries are added later, in Init, which therefore selects the saved texts once more.
    DDX_CBString(dx, kSuffix, m_strSuffix);
    DDX_CBString(dx, kPrefix, m_strPrefix);
  }
  DDX_TextMax(dx, kFirst, m_strFirst, 30);
  DDX_TextMax(dx, kInitial, m_strInitial, 1);
  DDX_TextMax(dx, kLast, m_strLast, 30);
  if (!m_pLanguage->ShowsFirstName()) ShowControls(m_pPage, {kFirst, kFirstLabel}, false);
  if (!m_pLanguage->ShowsInitial()) ShowControls(m_pPage, {kInitial, kInitialLabel}, false);
  if (!m_pLanguage->ShowsLastName()) ShowControls(m_pPage, {kLast}, false);
  if (!m_pLanguage->ShowsPrefix()) ShowControls(m_pPage, {kPrefix, kPrefixLabel}, false);
  if (!m_pLanguage->ShowsSuffix()) ShowControls(m_pPage, {kSuffix, kSuffixLabel}, false);
}

int CNamePanel::Init() {
  CNameData* name = GetRegistrationData()->GetNameSection();
  if (Japanese()) {
    // In Japanese there are no lists to fill, only the two saved texts to show.
    m_editPrefix.SetWindowText(name->GetPrefixText());
    m_editSuffix.SetWindowText(name->GetSuffixText());
    return 1;
  }
  // Each entry's item data is its position in its table, whatever entries
  // a language leaves out.
  for (UINT id = kFirstPrefixString; id <= kLastPrefixString; ++id) {
    CString text = String(id);
    if (EmptyOrBlank(text)) continue;
    // A sorted list may put the entry anywhere, so the item data goes to the returned place and
    // not to a running count.
    int at = m_listPrefix.AddString(text);
    // String 174 gets 2 even when 173 was left out, so the number saved later does not depend on
    // the language.
    m_listPrefix.SetItemData(at, id - kFirstPrefixString);
  }
  // The first suffix, a single blank, stands for none and stays.
  for (UINT id = kFirstSuffixString; id <= kLastSuffixString; ++id) {
    CString text = String(id);
    // A lone blank passes only for string 177, which gets item data 0; a blank at a later id is an
    // unused place.
    if (text.IsEmpty() || (text == " " && id != kFirstSuffixString)) continue;
    int at = m_listSuffix.AddString(text);
    m_listSuffix.SetItemData(at, id - kFirstSuffixString);
  }
  // SelectString takes an entry that begins with the saved text, searching from the top; without a
  // match the selection stays as it was.
  m_listPrefix.SelectString(-1, name->GetPrefixText());
  m_listSuffix.SelectString(-1, name->GetSuffixText());
  return 1;
}

void CNamePanel::SaveToRecord() {
  CNameData* name = GetRegistrationData()->GetNameSection();
  name->SetFirstName(TextOf(m_editFirst));
  name->SetInitial(TextOf(m_editInitial));
  name->SetLastName(TextOf(m_editLast));
  if (Japanese()) {
    // Typed text has no place in a table, so 0 is stored with it.
    name->SetSuffix(TextOf(m_editSuffix), 0);
    name->SetPrefix(TextOf(m_editPrefix), 0);
    return;
  }
  // The number stored is the table position set in Init, or -1 when nothing is selected.
  name->SetSuffix(TextOf(m_listSuffix), SelectedData(m_listSuffix));
  name->SetPrefix(TextOf(m_listPrefix), SelectedData(m_listPrefix));
}

// A bar or a backslash shows 125; a digit then shows 133 where a name
// must be letters. After each message the field has the focus again.
void CNamePanel::CheckName(CEdit& edit, bool digits) {
  // The two tests are independent: \"a|1\" in the first name brings up 125 and then 133.
  CString text = TextOf(edit);
  if (FindInvalidChar(text) >= 0) {
    ShowMessage(kInvalidChar, &edit);
    FocusIfVisible(&edit);
  }
  if (digits && FindFirstDigit(text) >= 0) {
    ShowMessage(kDigitInName, &edit);
    FocusIfVisible(&edit);
  }
}

void CNamePanel::CheckFirstName() { CheckName(m_editFirst, true); }
// Digits are not tested in the initial, so \"4\" raises no message here.
void CNamePanel::CheckInitial() { CheckName(m_editInitial, false); }
void CNamePanel::CheckLastName() { CheckName(m_editLast, true); }

// A failed name check offers no way to accept the value, so the answer is ignored and the result
// is 0 in each case.
int CNamePanel::OnError(int messageId, int) {
  switch (messageId) {
    case 102: FocusIfVisible(&m_editFirst); break;
    case 103: FocusIfVisible(&m_editLast); break;
    // Going through PrefixControl finds the attached control in Japanese as well as in the other
    // languages.
    case 605: FocusIfVisible(&PrefixControl()); break;
    case 606: FocusIfVisible(&SuffixControl()); break;
  }
  return 0;
}

// ---- Address ----

CAddressPanel::CAddressPanel(CDialog* page)
    : m_pPage(page), m_pLanguage(GetLanguageProfile()), m_pBrand(GetBrandProfile()) {
  CAddressData* address = GetRegistrationData()->GetAddressSection();
  m_strPoBox = address->GetPoBox();
  m_strStreet = address->GetStreet();
  m_strZip = address->GetZip();
  m_strCity = address->GetCity();
  m_strCountry = address->GetCountryName();
  m_strState = address->GetStateName();
  m_nFrench = address->GetFrenchCorrespondence();
}

// The result is the country table index kept as item data, or -1 when no country is selected.
int CAddressPanel::GetCountryIndex() { return SelectedData(m_listCountry); }

// This getter and the five below assign and return in one step, so the member matches the control
// after each read.
CString CAddressPanel::GetCountryName() { return m_strCountry = TextOf(m_listCountry); }
CString CAddressPanel::GetStateName() { return m_strState = TextOf(m_listState); }
CString CAddressPanel::GetCity() { return m_strCity = TextOf(m_editCity); }
CString CAddressPanel::GetStreet() { return m_strStreet = TextOf(m_editStreet); }
CString CAddressPanel::GetPoBox() { return m_strPoBox = TextOf(m_editPoBox); }
CString CAddressPanel::GetZip() { return m_strZip = TextOf(m_editZip); }

void CAddressPanel::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kCity, m_editCity);
  DDX_Control(dx, kPoBox, m_editPoBox);
  DDX_Control(dx, kZip, m_editZip);
  DDX_Control(dx, kStreet, m_editStreet);
  DDX_Control(dx, kState, m_listState);
  DDX_Control(dx, kCountry, m_listCountry);
  DDX_Control(dx, kFrench, m_checkFrench);
  DDX_TextMax(dx, kPoBox, m_strPoBox, 50);
  DDX_TextMax(dx, kStreet, m_strStreet, 50);
  DDX_TextMax(dx, kZip, m_strZip, 10);
  DDX_TextMax(dx, kCity, m_strCity, 40);
  // A list's entry is chosen, not typed: no length limit applies to it
  // (country names run to 23 characters).
  DDX_CBString(dx, kCountry, m_strCountry);
  DDX_CBString(dx, kState, m_strState);
  DDX_Check(dx, kFrench, m_nFrench);
  // This overrides the exchanged value with the record's in both directions. SaveToRecord reads
  // the box and not m_nFrench.
  m_checkFrench.SetCheck(GetRegistrationData()->GetAddressSection()->GetFrenchCorrespondence());
  if (!m_pLanguage->ShowsPoBox()) ShowControls(m_pPage, {kPoBox, kPoBoxLabel}, false);
  if (!m_pLanguage->ShowsStreet()) ShowControls(m_pPage, {kStreet, kStreetLabel}, false);
  if (!m_pLanguage->ShowsCity()) ShowControls(m_pPage, {kCity, kCityLabel}, false);
  if (!m_pLanguage->ShowsZip()) ShowControls(m_pPage, {kZip, kZipLabel}, false);
  if (!m_pLanguage->ShowsCountry()) ShowControls(m_pPage, {kCountry, kCountryLabel}, false);
}

// The chosen country, the language and the brand must all agree; for any index but 27 the answer
// is no.
bool CAddressPanel::OffersFrench(int countryIndex) const {
  return countryIndex == kCanada && m_pLanguage->OffersFrenchCorrespondence() && m_pBrand->OffersFrenchCorrespondence();
}

int CAddressPanel::Init() {
  for (int i = 0; i < CCountryProfile::kCountryCount; ++i) {
    CString name = String(UINT(GetCountryNameId(i)));
    if (EmptyOrBlank(name)) continue;
    int at = m_listCountry.AddString(name);
    // The table index is kept because skipped names and sorting shift the places: if entry 5 has
    // no name, entry 6 still carries 6.
    m_listCountry.SetItemData(at, DWORD_PTR(i));
  }
  CAddressData* address = GetRegistrationData()->GetAddressSection();
  CCountryProfile* profile = nullptr;
  CString saved = address->GetCountryName();
  // The selection has to succeed before GetCountryIndex is called, since that reads the selected
  // entry. A blank saved name is not searched for at all.
  if (IsBlank(saved) != 1 && m_listCountry.SelectString(-1, saved) != CB_ERR) profile = GetCountryProfile(GetCountryIndex());
  // A saved country that no entry begins with gives way to the locale's.
  if (!profile) {
    profile = GetCountryFromLocale();
    for (int at = 0; at < m_listCountry.GetCount(); ++at) {
      // The locale's country is found by its item data, as its place in the list need not equal
      // its index.
      if (int(m_listCountry.GetItemData(at)) != profile->GetCountryIndex()) continue;
      m_listCountry.SetCurSel(at);
      break;
    }
  }
  // This depends on the selected country, so it must come after both ways of choosing one.
  m_checkFrench.ShowWindow(OffersFrench(GetCountryIndex()) ? SW_SHOW : SW_HIDE);
  // The states have to be in the list before the saved one can be selected.
  FillStateList(profile);
  if (!m_pLanguage->ShowsState(profile))
    ShowControls(m_pPage, {kState, kStateLabel}, false);
  else
    m_listState.SelectString(-1, address->GetStateName());
  return 1;
}

void CAddressPanel::FillStateList(CCountryProfile* profile) {
  // Without a profile, or where no states are shown, the list keeps its present content.
  if (!profile || !m_pLanguage->ShowsState(profile)) return;
  // Clearing also drops the selection, so after a change of country no state is selected until the
  // user picks one.
  m_listState.ResetContent();
  // InsertString at -1 appends without sorting, while AddString follows the list's sort style.
  bool japanese = m_pLanguage->GetLocaleCode() == "JPN";
  for (int i = 0; i < profile->GetStateCount(); ++i) {
    CString name = profile->GetStateName(i);
    if (IsBlank(name) == 1) continue;
    // The Japanese prefectures keep their own order.
    int at = japanese ? m_listState.InsertString(-1, name) : m_listState.AddString(name);
    // Blank names leave gaps, so the entry keeps its index in the profile, which SaveToRecord
    // hands to GetStateCode.
    m_listState.SetItemData(at, DWORD_PTR(i));
  }
}

void CAddressPanel::OnCountryChange() {
  int index = GetCountryIndex();
  CCountryProfile* profile = GetCountryProfile(index);
  // The list is refilled only when the new country shows states; otherwise it is just hidden with
  // its label.
  if (m_pLanguage->ShowsState(profile)) {
    ShowControls(m_pPage, {kState, kStateLabel}, true);
    FillStateList(profile);
  } else {
    ShowControls(m_pPage, {kState, kStateLabel}, false);
  }
  if (OffersFrench(index)) {
    m_checkFrench.ShowWindow(SW_SHOW);
    m_checkFrench.EnableWindow(TRUE);
  } else {
    m_checkFrench.ShowWindow(SW_HIDE);
    // Hiding alone would keep the tick, and SaveToRecord would then store a French request for a
    // country that does not offer it.
    m_checkFrench.SetCheck(BST_UNCHECKED);
  }
}

void CAddressPanel::SaveToRecord() {
  CRegistrationData* record = GetRegistrationData();
  CAddressData* address = record->GetAddressSection();
  address->SetPoBox(TextOf(m_editPoBox));
  address->SetStreet(TextOf(m_editStreet));
  address->SetCity(TextOf(m_editCity));
  address->SetZip(TextOf(m_editZip));
  // One reading of the index serves both the stored country and the lookup of the state code, so
  // the two belong together.
  int country = GetCountryIndex();
  address->SetCountry(TextOf(m_listCountry), country);
  address->SetFrenchCorrespondence(m_checkFrench.GetCheck());
  // The language code is kept in the record itself, not in its address section.
  record->SetLanguageCode(m_pLanguage->GetLocaleCode());
  // A country without states stores its profile's placeholder code.
  CString code = GetCountryProfile(country)->GetStateCode(SelectedData(m_listState));
  address->SetState(TextOf(m_listState), code);
}

// The text comes in from a getter, so the matching member is already up to date when the check
// runs.
void CAddressPanel::CheckText(const CString& text, CWnd& field) {
  if (FindInvalidChar(text) < 0) return;
  ShowMessage(kInvalidChar, &field);
  FocusIfVisible(&field);
}

void CAddressPanel::CheckCityText() { CheckText(GetCity(), m_editCity); }
void CAddressPanel::CheckPoBoxText() { CheckText(GetPoBox(), m_editPoBox); }
void CAddressPanel::CheckStreetText() { CheckText(GetStreet(), m_editStreet); }

void CAddressPanel::CheckZipText() {
  CheckText(GetZip(), m_editZip);
  // Each edit withdraws the acceptance given in OnError, so a new ZIP is judged afresh.
  m_bZipAccepted = FALSE;
}

// The result 1 asks for another round of checks; 0 leaves the user at the field that now has the
// focus.
int CAddressPanel::OnError(int messageId, int answer) {
  switch (messageId) {
    case 104:
    case 134: FocusIfVisible(&m_editStreet); break;
    case 105: FocusIfVisible(&m_editCity); break;
    case 106: FocusIfVisible(&m_listState); break;
    case 107: FocusIfVisible(&m_editZip); break;
    case 108: FocusIfVisible(&m_listCountry); break;
    case 136:
    case 137:
    case 602:
    case 603:
      // No keeps the ZIP as typed: 602 answered No sets the flag and returns 1, while 602 answered
      // Yes moves the focus to the ZIP and returns 0.
      if (answer == IDNO) {
        m_bZipAccepted = TRUE;
        return 1;
      }
      FocusIfVisible(&m_editZip);
      break;
  }
  return 0;
}

// ---- Phone ----

CPhonePanel::CPhonePanel(CDialog* page) : m_pPage(page), m_pLanguage(GetLanguageProfile()) {
  CPhoneData* phone = GetRegistrationData()->GetPhoneSection();
  m_strPhone = phone->GetPhone();
  m_strExtension = phone->GetExtension();
}

// Like the address getters, these two refresh their member with what the control holds now.
CString CPhonePanel::GetPhone() { return m_strPhone = TextOf(m_editPhone); }
CString CPhonePanel::GetExtension() { return m_strExtension = TextOf(m_editExtension); }

void CPhonePanel::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kPhone, m_editPhone);
  DDX_Control(dx, kExtension, m_editExtension);
  DDX_TextMax(dx, kPhone, m_strPhone, 20);
  DDX_TextMax(dx, kExtension, m_strExtension, 5);
  if (!m_pLanguage->ShowsPhone()) ShowControls(m_pPage, {kPhone, kPhoneLabel}, false);
  if (!m_pLanguage->ShowsExtension()) ShowControls(m_pPage, {kExtension, kExtensionLabel}, false);
}

void CPhonePanel::SaveToRecord() {
  CPhoneData* phone = GetRegistrationData()->GetPhoneSection();
  // The texts are stored as typed, also when the language hides a field.
  phone->SetPhone(TextOf(m_editPhone));
  phone->SetExtension(TextOf(m_editExtension));
}

// While typing only the locale's rule of characters is shown (935); the
// digit counts wait for Next.
void CPhonePanel::CheckField(CEdit& field, bool extension) {
  // The function goes on after this message, so one edit can also bring up 935.
  if (FindInvalidChar(TextOf(field)) >= 0) {
    ShowMessage(kInvalidChar, &field);
    FocusIfVisible(&field);
  }
  // Both fields come through here, so a change of the extension withdraws the acceptance of the
  // telephone number too.
  m_bPhoneAccepted = FALSE;
  // Typing is measured by the locale's profile, whereas Next uses the profile of the country
  // chosen on the page.
  CCountryProfile* profile = GetCountryFromLocale();
  try {
    if (extension)
      profile->CheckExtension(this);
    else
      profile->CheckPhoneNumber(this);
  } catch (CRegException* e) {
    // Other failures are dropped without a message, because a number still being typed would fail
    // them at nearly each key.
    if (e->GetMessageId() == kMissingDigits) {
      ReportError(e);
      FocusIfVisible(&field);
    }
    // The exception came from the heap and is released whether or not it was shown.
    e->Delete();
  }
}

// Each handler checks just the field that changed, the number here and the extension below.
void CPhonePanel::CheckPhone() { CheckField(m_editPhone, false); }
void CPhonePanel::CheckExtension() { CheckField(m_editExtension, true); }

int CPhonePanel::OnError(int messageId, int answer) {
  switch (messageId) {
    case 109:
      FocusIfVisible(&m_editPhone);
      return 0;
    case 135:
      // The page passes 135 on only when the answer is Yes and handles the others itself; for
      // another caller, 1 means to go on.
      if (answer != IDYES) return 1;
      FocusIfVisible(&m_editPhone);
      return 0;
    case 601:
      // No accepts the number until the next edit and asks for another round; any other answer
      // returns the user to the field.
      if (answer == IDNO) {
        m_bPhoneAccepted = TRUE;
        return 1;
      }
      FocusIfVisible(&m_editPhone);
      return 0;
  }
  return 0;
}
