// The parse-error reporter's dialogs: one error as it is found (dialog
// 3001, whose buttons choose how the rest of the load reports), and the
// list of every error collected during a load (dialog 3002).
#pragma once

#include "core/ParseErrors.h"
#include "platform/CDialog.h"

class CParseErrorDialog : public CDialog {
 public:
  // The dialog's buttons set *mode; closing it otherwise leaves it.
  CParseErrorDialog(const TParseError& error, int* mode, CWnd* parent = nullptr);

  CString m_text;
  int* m_pMode;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CParseErrorListDialog : public CDialog {
 public:
  CParseErrorListDialog(const CString& text, const CString& title, CWnd* parent = nullptr);

  CString m_text;
  CString m_title;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
};

// Makes the dialogs the reporter's interface.
void InstallParseErrorDialogs();
