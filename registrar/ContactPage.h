// The Contact Information page (template 1125): the name, address and
// telephone panels, the job title, company and e-mail address, the
// permission for marketing contact and the privacy statement. Next checks
// everything through the country profile, asks about what looks wrong and
// stores the fields in the registration record.
#pragma once

#include <memory>

#include "platform/CControls.h"
#include "registrar/ContactPanels.h"
#include "registrar/RegPage.h"

class CRegException;

class CContactPage : public CWizardPage {
 public:
  explicit CContactPage(CWnd* parent = nullptr);
  ~CContactPage() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  CNamePanel* GetNamePanel() const { return m_pNamePanel.get(); }
  CAddressPanel* GetAddressPanel() const { return m_pAddressPanel.get(); }
  CPhonePanel* GetPhonePanel() const { return m_pPhonePanel.get(); }
  BOOL IsEmailWaived() const { return m_bEmailWaived; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnNext();
  void OnBack();
  // The checks in their order; the first that fails, not yet reported,
  // or null when all pass.
  CRegException* RunChecks();
  // What the page does after the dispatcher showed a failed check: true
  // when the checks run again.
  bool React(CRegException* e, int answer);
  void StoreFields();
  // A bar or a backslash in the job title, company or e-mail address.
  void CheckOwnField(CEdit& field);

  std::unique_ptr<CNamePanel> m_pNamePanel;
  std::unique_ptr<CAddressPanel> m_pAddressPanel;
  std::unique_ptr<CPhonePanel> m_pPhonePanel;
  CEdit m_editJobTitle, m_editCompany, m_editEmail;
  CButton m_btnPermission;
  CString m_strJobTitle, m_strEmail, m_strCompany;
  int m_bPermission = 1;
  BOOL m_bEmailWaived = FALSE;
};
