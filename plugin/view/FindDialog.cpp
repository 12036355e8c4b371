#include "plugin/view/FindDialog.h"

#include "format/NodePath.h"
#include "format/Selection.h"
#include "format/TFmtNode.h"
#include "plugin/view/FmtScrollView.h"

namespace {

// Blanks at the end of the text do not make something to find.
bool HasTextToFind(const CString& text) {
  CString trimmed = text;
  trimmed.TrimRight();
  return !trimmed.IsEmpty();
}

}  // namespace

CFindDialog::CFindDialog(CFmtScrollView* view, CWnd* parent) : CDialog(IDD, parent), m_view(view) {}

BOOL CFindDialog::OnInitDialog() {
  PutData();
  EnableFindButtons(FALSE);
  CheckRadioButton(kDown, kUp, kDown);
  m_direction = 0;
  InitFromSelection();
  return TRUE;
}

void CFindDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, kText, m_text);
  DDX_Check(dx, kMatchCase, m_matchCase);
  DDX_Check(dx, kWholeWord, m_wholeWord);
  DDX_Check(dx, kSymbol, m_symbol);
}

void CFindDialog::InitFromSelection() {
  CSelection* selection = m_view ? m_view->GetSelection() : nullptr;
  if (!selection || selection->IsEmpty()) return;
  CString text;
  BOOL symbol = FALSE;
  for (CNodeRange* range = selection->FirstRange(); range; range = selection->NextRange())
    for (TFmtNode* item = range->FirstItem(); item; item = range->NextItem()) {
      item->GetSearchText(text);
      if (item->IsSymbol()) symbol = TRUE;
    }
  m_text = text;
  if (symbol) m_symbol = 1;
  PutData();
  EnableFindButtons(HasTextToFind(m_text));
}

void CFindDialog::PutData() {
  m_puttingData = true;
  UpdateData(FALSE);
  m_puttingData = false;
}

void CFindDialog::EnableFindButtons(BOOL enable) {
  enable = enable ? 1 : 0;
  if (m_buttonsEnabled == enable) return;
  m_buttonsEnabled = enable;
  for (int id : {kFindAll, kFindFirst, kFindNext})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(enable);
}

BOOL CFindDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kText && code == EN_CHANGE) {
    if (m_puttingData) return TRUE;
    UpdateData(TRUE);
    EnableFindButtons(HasTextToFind(m_text));
    return TRUE;
  }
  if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kMatchCase:
    case kWholeWord:
    case kSymbol:
      UpdateData(TRUE);
      return TRUE;
    case kUp:
      m_direction = 1;
      return TRUE;
    case kDown:
      m_direction = 0;
      return TRUE;
    case kFindAll:
      OnFindAll();
      return TRUE;
    case kFindFirst:
      OnFindFirst();
      return TRUE;
    case kFindNext:
    case IDOK:
      // Return presses the default button, Find Next, while it is enabled.
      if (m_buttonsEnabled) OnFindNext();
      return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CFindDialog::OnCancel() {
  if (m_view) m_view->ResetFindCursor();
  EndDialog(IDCANCEL);
}

void CFindDialog::Conclude(int found) {
  if (found) {
    if (m_view->m_hWnd) m_view->Invalidate(TRUE);
    return;
  }
  AfxMessageBox(kNothingFound, MB_OK);
}

void CFindDialog::OnFindAll() {
  UpdateData(TRUE);
  if (!m_view) {
    EndDialog(IDOK);
    return;
  }
  Conclude(m_view->FindAll(m_view->GetDocumentNode(), m_text, m_matchCase, m_wholeWord, m_symbol));
}

void CFindDialog::OnFindFirst() {
  UpdateData(TRUE);
  if (!m_view) {
    EndDialog(IDOK);
    return;
  }
  Conclude(m_view->FindNext(m_view->GetDocumentNode(), m_text, m_matchCase, m_wholeWord, m_symbol));
}

// Find Next from the caret; at the end (the beginning) it asks whether to
// go on from the other end. That search covers the whole document, so when
// it fails too nothing is left to ask: it says so once and stops, where
// asking again would never end for an answer of Yes.
void CFindDialog::OnFindNext() {
  UpdateData(TRUE);
  if (!m_view) {
    EndDialog(IDOK);
    return;
  }
  const BOOL forward = m_direction == 0;
  CNodePath* caret = m_view->GetCaretPath();
  TFmtNode* leaf = caret ? caret->Leaf() : nullptr;
  if (leaf && m_view->FindFromNode(leaf, m_text, m_matchCase, m_wholeWord, m_symbol, forward)) {
    Conclude(TRUE);
    return;
  }
  if (AfxMessageBox(forward ? kAskFromTop : kAskFromBottom, MB_YESNO) != IDYES) return;
  if ((caret = m_view->GetCaretPath())) caret->TruncateTo(nullptr);
  TFmtNode* document = m_view->GetDocumentNode();
  Conclude(document && m_view->FindFromNode(document, m_text, m_matchCase, m_wholeWord, m_symbol, forward));
}
