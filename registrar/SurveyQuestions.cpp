/*
 * Keeps the home and business survey questions in two global arrays and moves each answer between
 * a combo box, memory and the registry. Fill writes the answer table into the list, with a pointer
 * to the CAnswerCode as item data; Selected reads that pointer back, and the getters turn it into
 * text, code or form value. While the list shows the question, a getter refreshes its cached
 * value; otherwise the cache answers. Two questions can share one list window, so Clear has to run
 * on the one before Fill runs on the other.
 */
#include "registrar/SurveyQuestions.h"

#include "platform/ComboBox.h"
#include "platform/ResetRegistry.h"
#include "registrar/BrandProfile.h"
#include "registrar/RegistrySettings.h"
#include "registrar/TextChecks.h"

CQuestion* HomeQuestions[kQuestionPositions] = {};
CQuestion* BusinessQuestions[kQuestionPositions] = {};

namespace {

constexpr int kHome = 0, kBusiness = 1;

CString String(int id) {
  CString s;
  s.LoadString(UINT(id));
  return s;
}

void RegisterQuestionsReset() {
  // The flag outlives the clean-up, so repeated calls of CreateSurveyQuestions register the reset
  // a single time.
  static bool registered = false;
  if (registered) return;
  registered = true;
  qv::RegisterReset("registrar.questions", [] { DeleteSurveyQuestions(); });
}

}  // namespace

CQuestion::CQuestion(int promptId, const CString& key, const CString& formCode)
    : m_nPromptId(promptId), m_strKey(key), m_strFormCode(formCode) {}

CString CQuestion::BuildQueryPair(BOOL active) {
  // An inactive question skips the getter, which leaves its cached code alone, and still sends its
  // key, as "key=%20".
  CString value = active ? GetAnswerCode() : CString(" ");
  UrlEncode(value);
  return m_strKey + "=" + value;
}

void CQuestion::LoadAnswer() { m_strAnswerText = LoadSetting(GetBrandProfile()->GetRegistrySubKey(), m_strKey); }

// GetAnswerText picks up the current selection first, so a list that is still showing needs no
// Clear before saving.
void CQuestion::SaveAnswer() { SaveSetting(GetBrandProfile()->GetRegistrySubKey(), m_strKey, GetAnswerText()); }

CComboQuestion::CComboQuestion(int promptId, const CString& key, const CString& formCode, const CAnswerTable* table,
                               BOOL sorted)
    : CQuestion(promptId, key, formCode), m_pTable(table), m_bSorted(sorted) {}

const CAnswerCode* CComboQuestion::Selected(CString* text) const {
  // The window may have been destroyed since it was bound, which the stored handle alone does not
  // show.
  if (!m_hList || !::IsWindow(m_hList)) return nullptr;
  auto index = ::SendMessage(m_hList, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return nullptr;
  if (text) {
    auto length = ::SendMessage(m_hList, CB_GETLBTEXTLEN, WPARAM(index), 0);
    // CB_GETLBTEXTLEN leaves out the terminating null that CB_GETLBTEXT writes, hence the extra
    // byte. The resize below cuts it off again, and a negative error result becomes an empty text.
    std::string buffer(size_t(length < 0 ? 0 : length) + 1, '\0');
    auto copied = ::SendMessage(m_hList, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(size_t(copied < 0 ? 0 : copied));
    *text = CString(buffer);
  }
  // Fill stored this pointer and the list does not own it, so the answer must live as long as its
  // entry.
  return reinterpret_cast<const CAnswerCode*>(::SendMessage(m_hList, CB_GETITEMDATA, WPARAM(index), 0));
}

// A list whose page has closed shows nothing any more: the question answers
// what it read last, as after Clear.
bool CComboQuestion::Showing() const { return m_bFilled && m_hList && ::IsWindow(m_hList); }

const CString& CComboQuestion::GetAnswerText() {
  if (!Showing()) return m_strAnswerText;
  CString text;
  m_strAnswerText = Selected(&text) ? text : CString(" ");
  return m_strAnswerText;
}

const CString& CComboQuestion::GetAnswerCode() {
  if (!Showing()) return m_strLastCode;
  const CAnswerCode* answer = Selected(nullptr);
  m_strLastCode = answer ? answer->GetCode() : CString(" ");
  return m_strLastCode;
}

const CString& CComboQuestion::GetAnswerFormValue() {
  if (!Showing()) return m_strLastFormValue;
  const CAnswerCode* answer = Selected(nullptr);
  m_strLastFormValue = answer ? answer->GetFormValue() : CString();
  return m_strLastFormValue;
}

int CComboQuestion::Fill() {
  if (m_hLabel && ::IsWindow(m_hLabel)) ::SetWindowText(m_hLabel, String(m_nPromptId));
  // Without a list the question stays unfilled, and the getters go on answering from the cached
  // values.
  if (!m_hList || !::IsWindow(m_hList)) return 1;
  ::SendMessage(m_hList, CB_RESETCONTENT, 0, 0);
  auto set = [&](LRESULT index, const CAnswerCode* answer) {
    if (index >= 0) ::SendMessage(m_hList, CB_SETITEMDATA, WPARAM(index), reinterpret_cast<LPARAM>(answer));
  };
  // Answers pinned to the end wait here, group -1 first.
  std::vector<const CAnswerCode*> pinned;
  if (m_pTable) {
    for (const CAnswerCode* answer : *m_pTable) {
      int group = answer->GetGroup();
      // Positive groups are not listed. Group 0 goes in at once, while negative groups wait until
      // the ordinary entries are in.
      if (group > 0) continue;
      if (group < 0) {
        // Group -1 maps to slot 0 and -3 to slot 2; unused slots stay null. Widening before the
        // negation keeps the smallest int from overflowing. Answers with the same negative group
        // share a slot, so the later one in the table wins.
        size_t slot = size_t(-(long long)group - 1);
        if (slot >= pinned.size()) pinned.resize(slot + 1, nullptr);
        pinned[slot] = answer;
        continue;
      }
      CString text = String(answer->GetTextId());
      // A sorted insertion may land anywhere, so the item data goes to the index the list returns,
      // not to the loop's position.
      LRESULT index = m_bSorted ? ::SendMessage(m_hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()))
                                : ::SendMessage(m_hList, CB_INSERTSTRING, WPARAM(-1),
                                                reinterpret_cast<LPARAM>(text.c_str()));
      set(index, answer);
    }
  }
  for (const CAnswerCode* answer : pinned) {
    if (!answer) continue;
    // Group g goes to the place g + 1 counted from the end: -1 last, -2
    // before the last entry.
    auto count = ::SendMessage(m_hList, CB_GETCOUNT, 0, 0);
    // With five entries, group -1 gives 5 - 1 + 1 = 5, which appends; group -2 then counts six and
    // gives 6 - 2 + 1 = 5, just before the last. CB_INSERTSTRING does not sort, so these places
    // hold.
    long long at = (long long)count + answer->GetGroup() + 1;
    // A gap in the groups can take the place below zero: one entry and group -3 give -1, which
    // CB_INSERTSTRING would read as "append".
    if (at < 0) at = 0;
    CString text = String(answer->GetTextId());
    set(::SendMessage(m_hList, CB_INSERTSTRING, WPARAM(at), reinterpret_cast<LPARAM>(text.c_str())), answer);
  }
  ::SendMessage(m_hList, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(m_strAnswerText.c_str()));
  m_bFilled = TRUE;
  return 1;
}

int CComboQuestion::Clear() {
  CString text;
  // The selection must be read before the reset discards it. With nothing selected, the remembered
  // text is kept.
  if (Selected(&text)) m_strAnswerText = text;
  if (m_hList && ::IsWindow(m_hList)) ::SendMessage(m_hList, CB_RESETCONTENT, 0, 0);
  m_bFilled = FALSE;
  return 1;
}

void CreateSurveyQuestions() {
  RegisterQuestionsReset();
  CBrandProfile* brand = GetBrandProfile();
  for (int set : {kHome, kBusiness}) {
    CQuestion** questions = set == kHome ? HomeQuestions : BusinessQuestions;
    for (int p = 0; p < kQuestionPositions; ++p) {
      // An occupied slot is kept, so a second call neither leaks nor replaces a question.
      if (questions[p]) continue;
      // The employee counts keep their table order although the list sorts.
      BOOL sorted = !(set == kBusiness && p == 2);
      questions[p] = new CComboQuestion(brand->GetQuestionPromptId(p, set), brand->GetQuestionKey(p, set),
                                        brand->GetQuestionFormCode(p, set), GetAnswerTable(set, p), sorted);
    }
  }
}

void DeleteSurveyQuestions() {
  for (CQuestion** questions : {HomeQuestions, BusinessQuestions})
    for (int p = 0; p < kQuestionPositions; ++p) {
      delete questions[p];
      // The null lets the clean-up run twice and lets CreateSurveyQuestions build the question
      // again.
      questions[p] = nullptr;
    }
}

CWnd* CQuestionPanelBase::FocusControl(CWnd* window) {
  if (!window || !::IsWindow(window->m_hWnd) || !window->IsWindowVisible()) return nullptr;
  return window->SetFocus();
}
