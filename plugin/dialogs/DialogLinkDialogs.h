// The dialogs of dialog links: the input box (dialog 25000), the yes/no
// question (25002) and the pop-up text window (25003), which shows its
// content formatted, in a view over a document of its own that belongs to
// no plug-in instance; that document looks up the names it does not define
// (run-time values, colours, menus, macros) in the document the content
// came from. Notes and footnote marks open the pop-up window too.
#pragma once

#include <memory>

#include "format/TFmtNode.h"
#include "platform/CDialog.h"

class CQuorvexPlugInDocument;
class CQuorvexPlugInView;
class TSymbolTable;

class CInputBoxLinkDialog : public CDialog {
 public:
  // An empty title shows "quorvex".
  CInputBoxLinkDialog(const CString& answer, const CString& prompt, const CString& title, CWnd* parent = nullptr);

  CString m_answer;  // edit 24511
  CString m_prompt;  // static 25004
  CString m_title;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
};

class CYesNoLinkDialog : public CDialog {
 public:
  // An empty title shows "Zorvik quorvex".
  CYesNoLinkDialog(const CString& question, const CString& title, CWnd* parent = nullptr);

  CString m_question;  // static 25006
  CString m_title;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
};

class CPopupTextLinkDialog : public CDialog {
 public:
  // Keeps a copy of the content (none for null: the window then shows the
  // plain text alone). An empty title shows "quorvex".
  CPopupTextLinkDialog(const CString& title, TFmtNode* content, const CString& text, CWnd* parent = nullptr);
  ~CPopupTextLinkDialog() override;

  CString m_text;  // edit 24511
  CString m_title;

  // While the window is open: the document that shows the content and its
  // view, which has taken the edit's window over. Null otherwise.
  CQuorvexPlugInDocument* GetDocument() const { return m_document.get(); }
  CQuorvexPlugInView* GetView() const;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // With the focus on OK, Page Up and Down, Home, End and the up and down
  // arrows scroll the text.
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  // The view lets the edit's window go and the document goes with it.
  void ReleaseFrame();

  TFmtNodePtr<> m_content;  // until the document takes it
  // The names of the document the content came from, through which the
  // pop-up's document looks up what it does not define itself.
  std::shared_ptr<TSymbolTable> m_openerNames;
  std::unique_ptr<CQuorvexPlugInDocument> m_document;
};

// Makes the dialogs the dialog links' interface.
void InstallDialogLinkDialogs();
