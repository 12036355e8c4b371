/*
 * Runs the wizard page that finishes a registration. Clicks enter through OnCommand; Back stores
 * the panels' choices in the record and leaves, while Submit joins the record, system, request and
 * survey parts into one query. The answers go to the registry and the chosen bookmarks are added
 * before anything is sent. A failure in Submit travels as a CRegException to OnSubmit, which
 * reports it and keeps the page open.
 */
#include "registrar/AdditionalInfoPage.h"

#include <algorithm>
#include <vector>

#include "platform/Icons.h"
#include "platform/ResourceModule.h"
#include "registrar/PrintForm.h"
#include "registrar/RegCommandLineInfo.h"
#include "registrar/RegOutput.h"
#include "registrar/RegPoster.h"
#include "registrar/RegistrationData.h"
#include "registrar/RequestParams.h"
#include "registrar/SystemInfo.h"
#include "registrar/TextChecks.h"

namespace {

constexpr int kTitle = 1097, kSecondTitle = 1098;
constexpr int kHome = 1200, kBusiness = 1201, kHomeBusiness = 1202;
constexpr int kBack = 1006, kSubmit = 1002, kExit = 1141;
constexpr int kConnectionFailed = 127;
constexpr UINT kNoConnectId = 634;
constexpr UINT kCampaignId = 553, kServiceId = 554, kMethodId = 555, kSurveyId = 556, kQuestionCountId = 557;
// Appended question numbers have at most two digits.
constexpr int kMaxQuestions = 99;

CString String(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

bool Clicked(WPARAM wParam, int id) { return LOWORD(wParam) == id && HIWORD(wParam) == BN_CLICKED; }

// The leading decimal number of the text, as atoi reads it (saturating);
// 0 without one.
long long LeadingNumber(const char* p, const char* end) {
  long long n = 0;
  // The cap is applied at each digit, so n * 10 + 9 stays far inside 64 bits however long the run
  // of digits is.
  for (; p < end && *p >= '0' && *p <= '9'; ++p) n = std::min(n * 10 + (*p - '0'), 1LL << 40);
  return n;
}

}  // namespace

CAdditionalInfoPage::CAdditionalInfoPage(CWnd* parent)
    : CWizardPage(1126, parent), m_pSurveyPanel(std::make_unique<CUsageData>(this, 1)), m_bookmarkPanel(this, 1) {
  m_hIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kIconId));
}

CAdditionalInfoPage::~CAdditionalInfoPage() = default;

void CAdditionalInfoPage::DoDataExchange(CDataExchange* dx) {
  m_pSurveyPanel->Init(dx);
  m_bookmarkPanel.Init(this);
  CWizardPage::DoDataExchange(dx);
}

BOOL CAdditionalInfoPage::OnInitDialog() {
  CWizardPage::OnInitDialog();
  ApplyConventions({kTitle, kSecondTitle});
  // SetTexts writes to the handles that Init stored in DoDataExchange; with none stored, Count is
  // 0 and no box gets a label.
  m_bookmarkPanel.SetTexts();
  m_bClosing = FALSE;
  return TRUE;
}

BOOL CAdditionalInfoPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  struct Usage {
    int button;
    int type;
  };
  for (Usage u : {Usage{kHome, 0}, Usage{kBusiness, 1}, Usage{kHomeBusiness, 3}}) {
    if (!Clicked(wParam, u.button)) continue;
    // A click that arrives while the page is hidden is consumed here but leaves the usage
    // unchanged.
    if (IsWindowVisible()) m_pSurveyPanel->SetUsage(u.type);
    return TRUE;
  }
  if (Clicked(wParam, kSubmit)) {
    OnSubmit();
    return TRUE;
  }
  if (Clicked(wParam, kBack)) {
    OnBack();
    return TRUE;
  }
  if (Clicked(wParam, kExit)) {
    ConfirmExit();
    return TRUE;
  }
  return CWizardPage::OnCommand(wParam, lParam);
}

// After printing the connection-failed loop closes the page without asking.
void CAdditionalInfoPage::OnCancel() {
  if (m_bClosing)
    EndPage({WizardStep::End, WizardStep::End});
  else
    CWizardPage::OnCancel();
}

void CAdditionalInfoPage::OnBack() {
  m_pSurveyPanel->SaveToRecord();
  m_bookmarkPanel.SaveChoices();
  EndPage({WizardStep::SystemInformation, WizardStep::Contact});
}

int CAdditionalInfoPage::PrintRegistration() { return ::PrintRegistration(this); }

void CAdditionalInfoPage::OnSubmit() {
  try {
    Submit();
  } catch (CRegException* e) {
    ReportError(e);
    m_pSurveyPanel->FocusControl(e->GetFocusCtrl());
    // The exception came by pointer, so it is freed here, after its last use for the focus.
    e->Delete();
    return;
  }
  SetFocus();
  m_transition = {WizardStep::ThankYou, WizardStep::End};
  EndDialog(IDOK);
}

void CAdditionalInfoPage::Submit() {
  m_pSurveyPanel->SaveToRecord();
  m_bookmarkPanel.SaveChoices();
  CRegistrationData* record = GetRegistrationData();
  // A number the record already has is kept, so submitting again does not give the user a new one.
  if (record->GetClientNumber().IsEmpty()) {
    INameSection* name = record->GetNameSection();
    record->SetClientNumber(MakeClientNumber(name->GetFirstName(), name->GetLastName()));
  }
  CString query = record->BuildQuery();
  query += "&" + GetSystemInfo()->BuildQuery();
  CRequestParams* params = GetRequestParams();
  params->SetCampaign(String(kCampaignId));
  params->SetService(String(kServiceId));
  params->SetMethod(String(kMethodId));
  params->SetSurveyId(String(kSurveyId));
  params->SetNumOfQuestions(String(kQuestionCountId));
  query += "&" + params->BuildQuery();
  query += m_pSurveyPanel->BuildQuery();
  // Must follow the last append: it looks only at keys already in the query, so a question added
  // later could appear twice.
  CompleteQuery(query);
  record->SaveRecordToRegistry();
  m_pSurveyPanel->SaveToRegistry();
  m_bookmarkPanel.AddChosenBookmarks();

  if (CRegCommandLineInfo::GetOption(RegOption::Connect).CompareNoCase("No") == 0) {
    reg::WriteLine(query.str());
    if (CRegCommandLineInfo::IsRegressionTest()) {
      reg::WriteLine("OS: Windows Regression OS");
      reg::WriteLine("Version: Windows Regression Version");
    } else {
      reg::WriteLine(("OS: " + GetOSName()).str());
      reg::WriteLine(("Version: " + GetOSVersion()).str());
    }
    // The offline branch ends like a failed connection: the exception keeps OnSubmit from moving
    // on to ThankYou.
    throw new CRegException(kConnectionFailed, String(kNoConnectId));
  }
  CRegPoster poster;
  poster.SetQuery(query);
  poster.RunPostThread();
}

// Marks the question numbers found as keys, then appends the rest. With a count of 4,
// "a=1&q2=X&q10=Y" marks only 2, since 10 is above the count, and gains "&q1=%20&q3=%20&q4=%20".
void CAdditionalInfoPage::CompleteQuery(CString& query) {
  CString countText = String(kQuestionCountId);
  // LeadingNumber does not skip spaces, so " 22" would otherwise read as 0.
  countText.TrimLeft();
  const char* digits = countText.c_str();
  const int count = std::clamp(int(LeadingNumber(digits, digits + countText.GetLength())), 0, kMaxQuestions);
  std::vector<bool> present(size_t(count) + 1, false);
  const char* text = query.c_str();
  const char* end = text + query.GetLength();
  // pair may equal end, for an empty query or one ending in "&"; the test pair < keyEnd then keeps
  // *pair from being read.
  for (const char* pair = text; pair <= end;) {
    const char* pairEnd = std::find(pair, end, '&');
    const char* keyEnd = std::find(pair, pairEnd, '=');
    if (pair < keyEnd && *pair == 'q') {
      long long n = LeadingNumber(pair + 1, keyEnd);
      if (n >= 1 && n <= count) present[size_t(n)] = true;
    }
    pair = pairEnd + 1;
  }
  CString blank = " ";
  UrlEncode(blank);
  // Appending may move the query's buffer, so the scan with raw pointers into it has to be
  // finished first.
  for (int i = 1; i <= count; ++i) {
    if (present[size_t(i)]) continue;
    CString pair;
    pair.Format("&q%d=", i);
    query += pair + blank;
  }
}
