// The System Information page (template 2100): what the machine's tables
// and the system say about it, and whether to send that with the
// registration.
#pragma once

#include "registrar/RegPage.h"

class CSystemInfoPage : public CWizardPage {
 public:
  // The first page made in a run reads the machine's tables.
  explicit CSystemInfoPage(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL GetSend() const { return m_bSend; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL ShowsTopPicture() const override { return TRUE; }

 private:
  // Stores the choice in the system-information record.
  void StoreChoice();

  BOOL m_bSend = TRUE;
};
