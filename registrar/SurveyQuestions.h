// The survey questions of the Additional Information page: a prompt in a
// static label above a drop-down list of answers. A question fills its
// list from its answer table, remembers the answer as its display text
// across refills, visits of the page and runs of the program (in the
// brand's registry sub-key), and answers as text, request code or printed
// form number. The six questions (three home, three business) are made at
// start-up from the brand profile's question table and kept until the exit
// clean-up.
#pragma once

#include "platform/CString.h"
#include "platform/CWnd.h"
#include "registrar/AnswerCodes.h"

class CDataExchange;

class CQuestion {
 public:
  // The clean-up deletes the questions through this class.
  virtual ~CQuestion() = default;

  // When the list shows this question: the selected entry's text, or " "
  // with none, becomes the remembered text. Otherwise the remembered text.
  virtual const CString& GetAnswerText() = 0;
  // The same for the selected answer's code (" " with none); otherwise the
  // code last read (empty until then).
  virtual const CString& GetAnswerCode() = 0;
  // The same for its printed-form number (empty with none).
  virtual const CString& GetAnswerFormValue() = 0;

  const CString& GetKey() const { return m_strKey; }
  const CString& GetFormCode() const { return m_strFormCode; }
  int GetPromptId() const { return m_nPromptId; }
  void SetAnswerText(const CString& text) { m_strAnswerText = text; }
  // "key=value": the answer's code when active, else a blank; the value
  // percent-encoded ("q9=1K%2d1999", "q12=%20").
  CString BuildQueryPair(BOOL active);
  // The remembered text from and to the registry value named by the key in
  // the brand's registry sub-key (empty when there is none).
  void LoadAnswer();
  void SaveAnswer();

 protected:
  CQuestion(int promptId, const CString& key, const CString& formCode);

  int m_nPromptId;
  CString m_strKey;
  CString m_strFormCode;
  CString m_strAnswerText;
  CString m_strLastCode;
  CString m_strLastFormValue;
};

class CComboQuestion : public CQuestion {
 public:
  // sorted: ordinary answers go in with the list's sorted insertion;
  // otherwise they are appended in table order.
  CComboQuestion(int promptId, const CString& key, const CString& formCode, const CAnswerTable* table, BOOL sorted);

  const CString& GetAnswerText() override;
  const CString& GetAnswerCode() override;
  const CString& GetAnswerFormValue() override;

  // The controls of the page (not owned); null unbinds.
  void SetListControl(CWnd* list) { m_hList = list ? list->m_hWnd : nullptr; }
  void SetLabelControl(CWnd* label) { m_hLabel = label ? label->m_hWnd : nullptr; }
  // The prompt in the label, the answers in the list (negative groups
  // inserted at the end in group order, so "Other" ends the industries),
  // the remembered text selected. 1.
  int Fill();
  // The selection becomes the remembered text; the list is emptied. 1.
  int Clear();
  BOOL IsFilled() const { return m_bFilled; }
  const CAnswerTable* GetAnswerTable() const { return m_pTable; }

 private:
  // The selected entry's answer, or null with none (or no list).
  const CAnswerCode* Selected(CString* text) const;
  // Filled, and the list still exists.
  bool Showing() const;

  HWND m_hList = nullptr;
  HWND m_hLabel = nullptr;
  const CAnswerTable* m_pTable;
  BOOL m_bSorted;
  BOOL m_bFilled = FALSE;
};

// The two sets of three questions (not owned by the arrays).
constexpr int kQuestionPositions = 3;
extern CQuestion* HomeQuestions[kQuestionPositions];
extern CQuestion* BusinessQuestions[kQuestionPositions];

// Start-up: the six questions from the brand's question table, home set
// first; their tables are those of CreateAnswerTables, filled afterwards.
void CreateSurveyQuestions();
// The exit clean-up: deletes each question that exists.
void DeleteSurveyQuestions();

// The survey part of the Additional Information page, which the page
// drives through these operations.
class CQuestionPanelBase {
 public:
  explicit CQuestionPanelBase(CWnd* page) : m_pPage(page) {}
  virtual ~CQuestionPanelBase() = default;

  // Binds the controls and shows the remembered answers (from the page's
  // data exchange).
  virtual void Init(CDataExchange* dx) = 0;
  // Copies the answers into the registration record.
  virtual void SaveToRecord() = 0;
  // The survey's part of the request.
  virtual CString BuildQuery() = 0;
  virtual void SaveToRegistry() = 0;
  virtual void LoadFromRegistry() = 0;

  // No survey answer is required.
  BOOL CheckAnswers() { return TRUE; }
  // Gives a visible window the focus: the window that had it, or null.
  CWnd* FocusControl(CWnd* window);

 protected:
  CWnd* m_pPage;
};
