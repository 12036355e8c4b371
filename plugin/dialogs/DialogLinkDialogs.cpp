/*
 * Implements the dialog link interface with three modal dialogs: a text prompt, a yes/no question
 * and a pop-up text window. The first two exchange plain strings with their controls. The pop-up
 * builds a private document around a copy of the content and lets a CQuorvexPlugInView take over
 * the dialog's edit window, falling back to the plain text if that cannot be done. That document
 * is dropped on WM_DESTROY, while the edit window still exists.
 */
#include "plugin/dialogs/DialogLinkDialogs.h"

#include "format/RuntimeValues.h"
#include "interactive/DialogLinkUi.h"
#include "plugin/document/PlugInDocument.h"
#include "plugin/view/PlugInView.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace {

enum : int {
  kInputBoxDialog = 25000,
  kYesNoDialog = 25002,
  kPopupTextDialog = 25003,
  kPromptText = 25004,
  kQuestionText = 25006,
  kAnswerEdit = 24511,
  // The same number as kAnswerEdit is no clash, since control numbers need to be unique only
  // within one dialog.
  kPopupFrame = 24511,
};

CString TitleOr(const CString& title, const char* fallback) { return title.IsEmpty() ? CString(fallback) : title; }

class DialogLinkDialogs : public IDialogLinkUi {
 public:
  bool AskText(CString& answer, const CString& prompt, const CString& title) override {
    CInputBoxLinkDialog dialog(answer, prompt, title);
    // The caller's answer is written only after OK; any other result leaves it as it was.
    if (dialog.DoModal() != IDOK) return false;
    answer = dialog.m_answer;
    return true;
  }
  bool AskYesNo(const CString& question, const CString& title) override {
    CYesNoLinkDialog dialog(question, title);
    // Anything but IDOK counts as no, including closing the window or a dialog that fails to open.
    return dialog.DoModal() == IDOK;
  }
  void ShowPopupText(const CString& title, TFmtNode* content, const CString& text, CWnd* parent) override {
    CPopupTextLinkDialog dialog(title, content, text, parent);
    dialog.DoModal();
  }
};

}  // namespace

// ----- Input box -----

CInputBoxLinkDialog::CInputBoxLinkDialog(const CString& answer, const CString& prompt, const CString& title,
                                         CWnd* parent)
    : CDialog(kInputBoxDialog, parent), m_answer(answer), m_prompt(prompt), m_title(TitleOr(title, "quorvex")) {}

BOOL CInputBoxLinkDialog::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  SetWindowText(m_title);
  return result;
}

void CInputBoxLinkDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, kAnswerEdit, m_answer);
  DDX_Text(dx, kPromptText, m_prompt);
}

// ----- Yes/no -----

CYesNoLinkDialog::CYesNoLinkDialog(const CString& question, const CString& title, CWnd* parent)
    : CDialog(kYesNoDialog, parent), m_question(question), m_title(TitleOr(title, "Zorvik quorvex")) {}

BOOL CYesNoLinkDialog::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  SetWindowText(m_title);
  return result;
}

void CYesNoLinkDialog::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, kQuestionText, m_question); }

// ----- Pop-up text -----

CPopupTextLinkDialog::CPopupTextLinkDialog(const CString& title, TFmtNode* content, const CString& text,
                                           CWnd* parent)
    : CDialog(kPopupTextDialog, parent),
      m_text(text),
      m_title(TitleOr(title, "quorvex")),
      m_content(content ? content->Duplicate() : nullptr) {
  // The names are looked up from the original node, not the copy. Holding the table by shared
  // pointer keeps it alive while the pop-up needs it, even if the opener's document goes first.
  if (auto* opener = content ? dynamic_cast<TFmtDocumentNode*>(DocumentOfNode(content)) : nullptr)
    m_openerNames = opener->ShareSymbolTable();
}

CPopupTextLinkDialog::~CPopupTextLinkDialog() { ReleaseFrame(); }

CQuorvexPlugInView* CPopupTextLinkDialog::GetView() const { return m_document ? m_document->GetView() : nullptr; }

void CPopupTextLinkDialog::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, kPopupFrame, m_text); }

BOOL CPopupTextLinkDialog::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  SetWindowText(m_title);
  HWND frame = ::GetDlgItem(m_hWnd, kPopupFrame);
  // Without content the edit keeps the plain text that the data exchange put there.
  if (!frame || !m_content) return result;
  // A document of no instance: it asks the browser for nothing, and the
  // application's list of instances does not hold it.
  m_document = std::make_unique<CQuorvexPlugInDocument>(nullptr, NP_EMBED);
  if (IDocumentTree* tree = m_document->GetTree()) {
    if (auto* shown = dynamic_cast<TFmtDocumentNode*>(tree->GetDocument())) shown->LookUpNamesThrough(m_openerNames);
    // Ownership passes to the tree here, so m_content is null from now on.
    tree->SetContentNode(m_content.release());
  }
  // Marked as loaded so that the view's OnPaint does not call LoadDocument on a document whose
  // content was handed over directly.
  m_document->SetLoaded(1);
  auto* view = new CQuorvexPlugInView;
  m_document->AttachView(view);
  // The view shows its own cursors; the edit class keeps its own for
  // every other edit.
  const LONG_PTR editCursor = ::GetClassLongPtr(frame, GCL_HCURSOR);
  // Subclassing clears the cursor of the whole edit class, so the saved value goes back straight
  // afterwards, whether or not it succeeded.
  const int subclassed = view->SubclassBrowserWindow(frame);
  ::SetClassLongPtr(frame, GCL_HCURSOR, editCursor);
  // Releasing the document also discards the content it took; the edit stays an ordinary control
  // showing the plain text.
  if (!subclassed) {
    ReleaseFrame();
    return result;
  }
  // The mode is set before UpdateScrollSizes, so that its Layout call already sees the request to
  // recompose.
  if (IDocumentTree* tree = m_document->GetTree()) tree->SetRecomposeMode(3);
  view->UpdateScrollSizes(nullptr);
  view->Invalidate(TRUE);
  return result;
}

BOOL CPopupTextLinkDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The frame is let go before the dialog's windows are destroyed.
  if (message == WM_DESTROY) ReleaseFrame();
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

BOOL CPopupTextLinkDialog::PreTranslateMessage(MSG* msg) {
  HWND frame = ::GetDlgItem(m_hWnd, kPopupFrame);
  // Keys already aimed at the frame or its children take the normal route, where the view's
  // OnKeyDown handles them; only keys for other controls, such as OK, are redirected.
  if (msg->message != WM_KEYDOWN || !frame || msg->hwnd == frame || ::IsChild(frame, msg->hwnd))
    return CDialog::PreTranslateMessage(msg);
  // Page Down on the OK button, for instance, becomes SB_PAGEDOWN in a WM_VSCROLL message to the
  // frame. Returning TRUE then stops the key from reaching the button as well.
  UINT code = 0;
  switch (msg->wParam) {
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    case VK_UP: code = SB_LINEUP; break;
    case VK_DOWN: code = SB_LINEDOWN; break;
    default: return CDialog::PreTranslateMessage(msg);
  }
  ::SendMessage(frame, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
  return TRUE;
}

// Resetting an empty pointer does nothing, so WM_DESTROY, a failed subclassing and the destructor
// can all call this in turn.
void CPopupTextLinkDialog::ReleaseFrame() { m_document.reset(); }

void InstallDialogLinkDialogs() {
  // Static because SetDialogLinkUi receives its address, which must stay valid after this function
  // returns; repeated calls pass the same object.
  static DialogLinkDialogs dialogs;
  SetDialogLinkUi(&dialogs);
}
