/*
 * Shows the firmware's values and the running system on a wizard page and records whether the user
 * agrees to send them. The constructor fills a cache shared by later pages, DoDataExchange shows
 * it, and OnCommand follows the Yes and No buttons. Leaving by Next or Back stores the choice in
 * the shared record before the page ends.
 */
#include "registrar/SystemInfoPage.h"

#include "platform/ResetRegistry.h"
#include "registrar/SystemInfo.h"

namespace {

constexpr int kYes = 2101, kNo = 2102, kBack = 2103, kNext = 2104, kExit = 2105;
constexpr int kOperatingSystem = 2117;

// The machine's values, read at most once a run.
struct Machine {
  bool read = false;
  CString values[3];  // manufacturer, type and model, serial number
};

Machine& M() {
  static Machine machine;
  static bool registered = false;
  if (!registered) {
    registered = true;
    qv::RegisterReset("registrar.machine", [] { M() = Machine{}; });
  }
  return machine;
}

bool Clicked(WPARAM wParam, int id) { return LOWORD(wParam) == id && HIWORD(wParam) == BN_CLICKED; }

}  // namespace

CSystemInfoPage::CSystemInfoPage(CWnd* parent) : CWizardPage(2100, parent) {
  Machine& m = M();
  if (m.read) return;
  // Set before the tables are read, so a failed read is not repeated by later pages; the values
  // then stay empty.
  m.read = true;
  CSystemInfo* info = GetSystemInfo();
  if (info->CollectBiosInfo() == 1) info->GetBiosInfo(&m.values[0], &m.values[1], &m.values[2]);
}

BOOL CSystemInfoPage::OnInitDialog() {
  CWizardPage::OnInitDialog();
  ApplyConventions({2106});
  return TRUE;
}

void CSystemInfoPage::DoDataExchange(CDataExchange* dx) {
  CWizardPage::DoDataExchange(dx);
  // The choice shows through a click, so the buttons and m_bSend agree.
  int button = GetSystemInfo()->GetSendSystemInfo() ? kYes : kNo;
  // The click is posted, so OnCommand sets m_bSend later, when the message loop delivers it.
  if (CWnd* b = GetDlgItem(button)) b->PostMessage(BM_CLICK);
  const int values[3] = {2114, 2115, 2116}, labels[3] = {2110, 2111, 2112};
  for (int i = 0; i < 3; ++i) {
    if (!M().values[i].IsEmpty())
      SetDlgItemText(values[i], M().values[i]);
    else if (CWnd* label = GetDlgItem(labels[i]))
      label->EnableWindow(FALSE);
  }
  SetDlgItemText(kOperatingSystem, GetOSName() + " " + GetOSVersion());
}

void CSystemInfoPage::StoreChoice() {
  CSystemInfo* info = GetSystemInfo();
  info->SetSendSystemInfo(m_bSend);
  // Declining overwrites the system's items with empty texts, so values stored on an earlier visit
  // do not remain in the record.
  info->SetOSVersionItem(m_bSend ? GetOSVersion() : CString());
  info->SetOSNameItem(m_bSend ? GetOSName() : CString());
}

BOOL CSystemInfoPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (Clicked(wParam, kYes) || Clicked(wParam, kNo)) {
    m_bSend = LOWORD(wParam) == kYes;
    return TRUE;
  }
  if (Clicked(wParam, kNext)) {
    StoreChoice();
    EndPage({WizardStep::AdditionalInformation, WizardStep::End});
    return TRUE;
  }
  if (Clicked(wParam, kBack)) {
    StoreChoice();
    EndPage({WizardStep::Contact, WizardStep::End});
    return TRUE;
  }
  // Exit goes to the confirmation without calling StoreChoice, so the record keeps the earlier
  // choice.
  if (Clicked(wParam, kExit)) {
    ConfirmExit();
    return TRUE;
  }
  return CWizardPage::OnCommand(wParam, lParam);
}
