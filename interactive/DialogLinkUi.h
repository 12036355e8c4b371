// How dialog links ask the reader. The links stand below the plug-in and
// cannot name its dialogs; the plug-in installs them here at start-up.
// Without an installed interface a dialog link shows nothing and answers
// "not handled".
#pragma once

#include "platform/CString.h"

class CWnd;
class TFmtNode;

class IDialogLinkUi {
 public:
  virtual ~IDialogLinkUi() = default;
  // The input box: shows the prompt under the title with the answer in its
  // edit; true for OK, with the edit's text in the answer.
  virtual bool AskText(CString& answer, const CString& prompt, const CString& title) = 0;
  // The yes/no box: true for Yes.
  virtual bool AskYesNo(const CString& question, const CString& title) = 0;
  // The pop-up window: a copy of the content (the plain text when there is
  // no content) under the title, over the parent window (null: none).
  virtual void ShowPopupText(const CString& title, TFmtNode* content, const CString& text, CWnd* parent) = 0;
};

// Installs the interface (not owned); null removes it.
void SetDialogLinkUi(IDialogLinkUi* ui);
IDialogLinkUi* GetDialogLinkUi();
