// The small modal dialogs of the wizard: the exit confirmation (1128),
// the connection-failed dialog (1129), the privacy statement (1134), the
// thank-you dialog (1127) and the About dialog (1122, which only a
// language bundle may supply). Each ends with the id of the button that
// closed it; Escape ends the exit confirmation, the privacy statement and
// the thank-you dialog with IDCANCEL and does nothing on the
// connection-failed dialog.
#pragma once

#include "platform/CDialog.h"
#include "registrar/RegPage.h"

class CRegistrationData;

class CExitConfirmDlg : public CDialog {
 public:
  explicit CExitConfirmDlg(CWnd* parent = nullptr) : CDialog(1128, parent) {}
  BOOL OnInitDialog() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CConnectFailedDlg : public CDialog {
 public:
  // Resets the record's connection-failed choice to none.
  explicit CConnectFailedDlg(const CString& message, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CString m_strMessage;
  CRegistrationData* m_pRecord;
};

class CPrivacyDlg : public CDialog {
 public:
  explicit CPrivacyDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  const CString& GetText() const { return m_strText; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CString m_strText;
};

class CThankYouDlg : public CRegDialog {
 public:
  explicit CThankYouDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CAboutDlg : public CDialog {
 public:
  CAboutDlg() : CDialog(1122) {}
};
