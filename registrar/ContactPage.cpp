/*
 * Runs the contact page: three panels for name, address and telephone, plus the page's own job
 * title, company, e-mail and permission controls. The constructor loads the record into members,
 * the data exchange carries them to the controls, and each edit triggers a quick check of its
 * field. Next repeats a cycle in which RunChecks yields a failure, it is reported, and React
 * either settles it or sends the user to a field. The record is written only after a round without
 * failures; Back leaves it untouched.
 */
#include "registrar/ContactPage.h"

#include "registrar/BrandProfile.h"
#include "registrar/CountryProfile.h"
#include "registrar/LanguageProfile.h"
#include "registrar/RegException.h"
#include "registrar/RegistrationData.h"
#include "registrar/SmallDialogs.h"
#include "registrar/TextChecks.h"

namespace {

constexpr int kJobTitle = 1020, kCompany = 1019, kEmail = 1011, kPermission = 1164;
constexpr int kJobTitleLabel = 1061, kCompanyLabel = 1062;
constexpr int kPrivacy = 1149, kNext = 1026, kBack = 1007, kExit = 1048;
constexpr int kTitle = 1095;
constexpr UINT kQ10Id = 560, kQ11Id = 559, kQ4Id = 561;
// The reactions that repeat the checks each settle the question they
// answered, so the checks end; the bound only guards against a profile
// that asks the same question again and again.
constexpr int kMaxCheckRounds = 64;

CString String(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

CString TextOf(CWnd& control) {
  CString text;
  // A control that has no window yet reads as an empty text.
  if (control.m_hWnd) control.GetWindowText(text);
  return text;
}

}  // namespace

CContactPage::CContactPage(CWnd* parent)
    : CWizardPage(1125, parent),
      m_pNamePanel(std::make_unique<CNamePanel>(this)),
      m_pAddressPanel(std::make_unique<CAddressPanel>(this)),
      m_pPhonePanel(std::make_unique<CPhonePanel>(this)) {
  CRegistrationData* record = GetRegistrationData();
  // These members must be filled before the first exchange, which copies them into the controls.
  m_strJobTitle = record->GetJobTitle();
  m_strCompany = record->GetCompany();
  m_strEmail = record->GetEmail();
  m_bPermission = record->GetContactPermission();
}

CContactPage::~CContactPage() = default;

void CContactPage::DoDataExchange(CDataExchange* dx) {
  CWizardPage::DoDataExchange(dx);
  m_pNamePanel->DoDataExchange(dx);
  m_pAddressPanel->DoDataExchange(dx);
  m_pPhonePanel->DoDataExchange(dx);
  DDX_Control(dx, kJobTitle, m_editJobTitle);
  DDX_Control(dx, kCompany, m_editCompany);
  DDX_Control(dx, kEmail, m_editEmail);
  DDX_Control(dx, kPermission, m_btnPermission);
  DDX_TextMax(dx, kJobTitle, m_strJobTitle, 30);
  DDX_TextMax(dx, kEmail, m_strEmail, 60);
  DDX_TextMax(dx, kCompany, m_strCompany, 50);
  DDX_Check(dx, kPermission, m_bPermission);
  // This runs in both directions, so a saving exchange also puts the box back to the record's
  // value. StoreFields therefore reads the box itself, with no exchange before it, and so keeps
  // the user's click.
  m_btnPermission.SetCheck(GetRegistrationData()->GetContactPermission());
  CLanguageProfile* language = GetLanguageProfile();
  // A hidden control stays attached and keeps its text, so StoreFields still saves what it holds.
  if (!language->ShowsJobTitle()) ShowControls(this, {kJobTitle, kJobTitleLabel}, false);
  if (!language->ShowsCompany()) ShowControls(this, {kCompany, kCompanyLabel}, false);
  if (!GetBrandProfile()->ShowsPrivacyButton()) ShowControls(this, {kPrivacy}, false);
}

BOOL CContactPage::OnInitDialog() {
  CWizardPage::OnInitDialog();
  ApplyConventions({kTitle});
  // The panels fill their lists through attached controls, so they start after the base class has
  // set up the dialog.
  m_pNamePanel->Init();
  m_pAddressPanel->Init();
  return TRUE;
}

// The text is left as typed, so each further change reports the character again until it is gone.
void CContactPage::CheckOwnField(CEdit& field) {
  if (FindInvalidChar(TextOf(field)) < 0) return;
  ShowMessage(125, &field);
  FocusIfVisible(&field);
}

BOOL CContactPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam);
  UINT code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    switch (id) {
      case 1009: m_pNamePanel->CheckFirstName(); return TRUE;
      case 1008: m_pNamePanel->CheckInitial(); return TRUE;
      case 1010: m_pNamePanel->CheckLastName(); return TRUE;
      case 1018: m_pAddressPanel->CheckPoBoxText(); return TRUE;
      case 1017: m_pAddressPanel->CheckStreetText(); return TRUE;
      case 1016: m_pAddressPanel->CheckCityText(); return TRUE;
      case 1014: m_pAddressPanel->CheckZipText(); return TRUE;
      case 1013: m_pPhonePanel->CheckPhone(); return TRUE;
      case 1012: m_pPhonePanel->CheckExtension(); return TRUE;
      case kJobTitle: CheckOwnField(m_editJobTitle); return TRUE;
      case kCompany: CheckOwnField(m_editCompany); return TRUE;
      case kEmail:
        CheckOwnField(m_editEmail);
        // A changed address cancels the earlier decision to go on without a valid one, so
        // RunChecks looks at it again.
        m_bEmailWaived = FALSE;
        return TRUE;
    }
  }
  // 1043 is the country list; a new choice there changes the states and the French box.
  if (code == CBN_SELCHANGE && id == 1043) {
    m_pAddressPanel->OnCountryChange();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kNext: OnNext(); return TRUE;
      case kBack: OnBack(); return TRUE;
      case kExit: ConfirmExit(); return TRUE;
      case kPrivacy: {
        CPrivacyDlg privacy;
        privacy.DoModal();
        return TRUE;
      }
    }
  }
  return CWizardPage::OnCommand(wParam, lParam);
}

// The profiles throw exceptions made on the heap, and this turns them into a return value. The
// caller owns the result and must call Delete on it. Name, address and telephone follow the rules
// of the country chosen on the page, so that index is read afresh for each round.
CRegException* CContactPage::RunChecks() {
  try {
    CCountryProfile* profile = GetCountryProfile(m_pAddressPanel->GetCountryIndex());
    profile->CheckName(m_pNamePanel.get());
    profile->CheckAddress(m_pAddressPanel.get());
    profile->CheckPhone(m_pPhonePanel.get());
    if (FindInvalidChar(TextOf(m_editJobTitle)) >= 0) throw new CRegException(125, &m_editJobTitle);
    if (FindInvalidChar(TextOf(m_editCompany)) >= 0) throw new CRegException(125, &m_editCompany);
    // The waiver skips both e-mail failures, the blank address (115) and the malformed one (124).
    if (!m_bEmailWaived) {
      CString email = TextOf(m_editEmail);
      if (IsBlank(email) == 1) throw new CRegException(115, &m_editEmail);
      if (!IsValidEmail(email)) throw new CRegException(124, &m_editEmail);
    }
  } catch (CRegException* e) {
    return e;
  }
  return nullptr;
}

// True means that the answer settled the failed check and another round can get past it; false
// leaves the user on the page.
bool CContactPage::React(CRegException* e, int answer) {
  switch (e->GetMessageId()) {
    case 102: case 103: case 605: case 606:
      m_pNamePanel->OnError(e->GetMessageId(), answer);
      return false;
    case 104: case 105: case 106: case 107: case 134: case 136: case 137: case 602: case 603:
      // Only the ZIP questions can give 1 here. For 602 answered No the panel marks the ZIP as
      // accepted and the checks run again; for 104 the street gets the focus and the round ends,
      // whatever the answer.
      return m_pAddressPanel->OnError(e->GetMessageId(), answer) == 1;
    case 109:
      m_pPhonePanel->OnError(109, answer);
      return false;
    case 135:
      if (answer == IDYES) m_pPhonePanel->OnError(135, answer);
      return answer != IDYES;
    case 601:
      return m_pPhonePanel->OnError(601, answer) == 1;
    case 115: case 124:
      // Yes returns the user to the address; any other answer waives the check until the address
      // is edited.
      if (answer == IDYES) {
        FocusIfVisible(&m_editEmail);
        return false;
      }
      m_bEmailWaived = TRUE;
      return true;
    case 125: case 133:
      // These failures can come from several fields, so the exception itself carries the one to
      // return to.
      FocusIfVisible(e->GetFocusCtrl());
      return false;
  }
  return false;
}

void CContactPage::OnNext() {
  // With only the e-mail blank, the first round fails with 115; on No the waiver is set and React
  // returns true. The second round skips the e-mail, finds nothing else and stores the fields. If
  // the bound is reached, the page stays open and nothing is stored.
  for (int round = 0; round < kMaxCheckRounds; ++round) {
    CRegException* e = RunChecks();
    if (!e) {
      StoreFields();
      EndPage({WizardStep::SystemInformation, WizardStep::AdditionalInformation});
      return;
    }
    int answer = ReportError(e);
    bool again = React(e, answer);
    // React still reads the message number and the focus control from the exception, so it is
    // deleted only afterwards.
    e->Delete();
    if (!again) return;
  }
}

void CContactPage::StoreFields() {
  m_pNamePanel->SaveToRecord();
  m_pAddressPanel->SaveToRecord();
  m_pPhonePanel->SaveToRecord();
  CRegistrationData* record = GetRegistrationData();
  // The values come from the controls, not from the members, which may still hold what the last
  // exchange left in them.
  record->SetJobTitle(TextOf(m_editJobTitle));
  record->SetCompany(TextOf(m_editCompany));
  record->SetEmail(TextOf(m_editEmail));
  // Q10, Q11 and Q4 are not asked here; their answers are fixed texts from the string resources.
  record->SetQ10(String(kQ10Id));
  record->SetContactPermission(m_btnPermission.GetCheck() == BST_CHECKED ? 1 : 0);
  record->SetQ11(String(kQ11Id));
  record->SetQ4(String(kQ4Id));
}

// The platform's OK handling: the exchange in the saving direction, which
// stores nothing in the record; then the splash again.
void CContactPage::OnBack() {
  // A text over its length limit fails the exchange and keeps the page open.
  if (!UpdateData(TRUE)) return;
  m_transition = {WizardStep::Splash, WizardStep::End};
  EndDialog(IDOK);
}
