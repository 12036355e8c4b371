/*
 * Runs the survey part of the page: it chooses between the home and business questions by usage
 * type and carries their answers to the record, the request and the registry. Init binds the
 * controls, finds the usage code and the remembered answers, then calls SetUsage to show the
 * matching set. Both sets use the same controls, so SetUsage clears one before it fills the other.
 * The save and query methods read the questions through their getters, which take the selection
 * from a list that is showing.
 */
#include "registrar/UsageData.h"

#include <algorithm>

#include "platform/CDialog.h"
#include "registrar/BrandProfile.h"
#include "registrar/RegistrationData.h"
#include "registrar/RegistrySettings.h"

namespace {

constexpr char kUsageKey[] = "q18";
constexpr char kUsageFormCode[] = "7518";
constexpr int kHomeButton = 1200, kBusinessButton = 1201, kHomeBusinessButton = 1202;

// A null question, or one of another type, gives null, so callers test one pointer for both.
CComboQuestion* Combo(CQuestion* q) { return dynamic_cast<CComboQuestion*>(q); }

}  // namespace

CUsageData::CUsageData(CWnd* page, int usageType)
    : CQuestionPanelBase(page),
      m_pHomeQuestions(HomeQuestions),
      m_pBusinessQuestions(BusinessQuestions),
      m_nUsageType(usageType) {}

int CUsageData::Positions() const {
  // The brand's count is held within 0 to 3, because it indexes arrays of that fixed size.
  return std::clamp(GetBrandProfile()->GetQuestionCount(), 0, kQuestionPositions);
}

void CUsageData::Init(CDataExchange*) {
  CBrandProfile* brand = GetBrandProfile();
  CRegistrationData* record = GetRegistrationData();
  int n = Positions();
  for (int i = 0; i < n; ++i) {
    CWnd* list = m_pPage ? m_pPage->GetDlgItem(brand->GetAnswerListId(i)) : nullptr;
    CWnd* label = m_pPage ? m_pPage->GetDlgItem(brand->GetQuestionLabelId(i)) : nullptr;
    // The home and business questions at one position get the same list and label; whichever was
    // filled last is the one on screen.
    for (CQuestion* q : {m_pHomeQuestions[i], m_pBusinessQuestions[i]}) {
      if (CComboQuestion* combo = Combo(q)) {
        combo->SetListControl(list);
        combo->SetLabelControl(label);
      }
    }
  }
  m_strUsageCode = record->GetAnswerValue(kUsageKey);
  // The record comes first, so a choice made earlier in this run outranks the saved one. The
  // brand's default is used when both are empty.
  if (m_strUsageCode.IsEmpty()) LoadFromRegistry();
  if (m_strUsageCode.IsEmpty()) m_strUsageCode = brand->GetDefaultUsage();
  // The click is posted: the button becomes the chosen one and its handler
  // runs SetUsage once more when the page's loop delivers it.
  struct Choice {
    const char* code;
    int button;
    int type;
  };
  for (const Choice& c : {Choice{"BUSI", kBusinessButton, 1}, Choice{"HOME", kHomeButton, 0},
                          Choice{"HOBU", kHomeBusinessButton, 3}}) {
    // Case does not matter here. A code that matches none of the three leaves the type given to
    // the constructor.
    if (m_strUsageCode.CompareNoCase(c.code) != 0) continue;
    if (CWnd* button = m_pPage ? m_pPage->GetDlgItem(c.button) : nullptr) button->PostMessage(BM_CLICK);
    m_nUsageType = c.type;
    break;
  }
  for (int i = 0; i < n; ++i) {
    for (CQuestion* q : {m_pHomeQuestions[i], m_pBusinessQuestions[i]}) {
      if (!q) continue;
      // Answers follow the same precedence, question by question: the registry is read when the
      // record has no text.
      CString text = record->GetAnswerValue(q->GetKey());
      if (text.IsEmpty())
        q->LoadAnswer();
      else
        q->SetAnswerText(text);
    }
  }
  // This comes after the texts are set, because Fill selects the entry that matches the remembered
  // text.
  SetUsage(m_nUsageType);
}

void CUsageData::SetUsage(int usageType) {
  int n = Positions();
  // Clear saves the old set's selections as remembered text before the shared lists are refilled;
  // switching back then restores them.
  if (m_pActiveQuestions)
    for (int i = 0; i < n; ++i)
      if (CComboQuestion* combo = Combo(m_pActiveQuestions[i])) combo->Clear();
  m_nUsageType = usageType;
  // Type 3 has its own code but shows the home questions. An unlisted type leaves the code and the
  // active set unchanged.
  switch (usageType) {
    case 0: m_strUsageCode = "HOME"; m_pActiveQuestions = m_pHomeQuestions; break;
    case 1: m_strUsageCode = "BUSI"; m_pActiveQuestions = m_pBusinessQuestions; break;
    case 3: m_strUsageCode = "HOBU"; m_pActiveQuestions = m_pHomeQuestions; break;
  }
  if (m_pActiveQuestions)
    for (int i = 0; i < n; ++i)
      if (CComboQuestion* combo = Combo(m_pActiveQuestions[i])) combo->Fill();
}

void CUsageData::SaveToRecord() {
  CRegistrationData* record = GetRegistrationData();
  record->SetAnswerValue(kUsageKey, m_strUsageCode);
  if (m_strUsageCode == "HOME")
    record->SetFormValue(kUsageFormCode, "1");
  else if (m_strUsageCode == "BUSI")
    record->SetFormValue(kUsageFormCode, "2");
  else if (m_strUsageCode == "HOBU")
    record->SetFormValue(kUsageFormCode, "3");
  int n = Positions();
  for (int i = 0; i < n; ++i)
    for (CQuestion* q : {m_pHomeQuestions[i], m_pBusinessQuestions[i]})
      if (q) record->SetAnswerValue(q->GetKey(), q->GetAnswerText());
  for (int i = 0; i < n; ++i) {
    if (CQuestion* q = m_pHomeQuestions[i])
      record->SetFormValue(q->GetFormCode(), HomeActive() ? q->GetAnswerFormValue() : CString());
    if (CQuestion* q = m_pBusinessQuestions[i])
      record->SetFormValue(q->GetFormCode(), m_nUsageType == 1 ? q->GetAnswerFormValue() : CString());
  }
}

CString CUsageData::BuildQuery() {
  // The leading "&" means that this part is meant to follow other pairs.
  CString query = CString("&") + kUsageKey + "=" + m_strUsageCode;
  int n = Positions();
  for (int i = 0; i < n; ++i) {
    if (CQuestion* q = m_pHomeQuestions[i]) query += "&" + q->BuildQueryPair(HomeActive());
    // Both sets are sent for either usage: with type 1 the business questions carry their codes
    // and an inactive home question a "%20".
    if (CQuestion* q = m_pBusinessQuestions[i]) query += "&" + q->BuildQueryPair(m_nUsageType == 1);
  }
  return query;
}

void CUsageData::SaveToRegistry() {
  CString subKey = GetBrandProfile()->GetRegistrySubKey();
  SaveSetting(subKey, kUsageKey, m_strUsageCode);
  CQuestion** active = HomeActive() ? m_pHomeQuestions : m_nUsageType == 1 ? m_pBusinessQuestions : nullptr;
  // Without an active set, the usage code alone is saved. Registry answers of an inactive set are
  // not touched.
  if (!active) return;
  int n = Positions();
  for (int i = 0; i < n; ++i)
    if (active[i]) active[i]->SaveAnswer();
}

void CUsageData::LoadFromRegistry() {
  // The usage code is read here; the answers' own texts are loaded by Init, which can then prefer
  // the record.
  m_strUsageCode = LoadSetting(GetBrandProfile()->GetRegistrySubKey(), kUsageKey);
}
