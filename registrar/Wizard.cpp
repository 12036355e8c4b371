/*
 * Runs the registration windows one after another and supplies the hooks that start them.
 * RunWizard loops over steps; RunStep builds the window for one step, runs it modally and hands
 * back the transition it chose. A window that cannot be created sends the loop to the fallback
 * step instead. InstallWizard has to come first, since it sets the runner and the page maker.
 */
#include "registrar/Wizard.h"

#include "platform/ResetRegistry.h"
#include "registrar/AdditionalInfoPage.h"
#include "registrar/ContactPage.h"
#include "registrar/RegApp.h"
#include "registrar/RegException.h"
#include "registrar/SmallDialogs.h"
#include "registrar/SplashDlg.h"
#include "registrar/SystemInfoPage.h"

namespace {

AdditionalInfoPageMaker& Maker() {
  static AdditionalInfoPageMaker maker;
  static bool registered = false;
  // The reset empties the maker but leaves this flag set, so the name is registered once per
  // process.
  if (!registered) {
    registered = true;
    qv::RegisterReset("registrar.additionalinfo", [] { Maker() = nullptr; });
  }
  return maker;
}

class ExitConfirmation : public IExitConfirmation {
 public:
  INT_PTR RunExitDialog() override {
    CExitConfirmDlg dialog;
    return dialog.DoModal();
  }
};

class ConnectionFailed : public IConnectionFailedDialog {
 public:
  INT_PTR RunConnectionFailedDialog(const CString& text) override {
    auto dialog = std::make_unique<CConnectFailedDlg>(text);
    return dialog->DoModal();
  }
};

// A page run modally; a run of -1 means it could not be created.
template <class Page>
bool Run(Page& page, WizardTransition* after) {
  if (page.DoModal() == -1) return false;
  *after = page.GetTransition();
  return true;
}

bool RunStep(CRegApp& app, WizardStep step, WizardTransition* after) {
  switch (step) {
    case WizardStep::Splash: {
      CSplashDlg splash;
      app.m_pMainWnd = &splash;
      bool created = Run(splash, after);
      // The splash dies with this block, so the pointer must not outlive it; a main window set
      // meanwhile is kept.
      if (app.m_pMainWnd == &splash) app.m_pMainWnd = nullptr;
      return created;
    }
    case WizardStep::Contact: {
      CContactPage page;
      return Run(page, after);
    }
    case WizardStep::SystemInformation: {
      CSystemInfoPage page;
      return Run(page, after);
    }
    case WizardStep::AdditionalInformation: {
      // Calling an empty std::function would throw, so a missing maker counts as a failed step.
      if (!Maker()) return false;
      std::unique_ptr<CWizardPage> page = Maker()();
      if (!page) return false;
      // Whoever starts the page makes it the running one first.
      app.m_pAdditionalInfoPage = dynamic_cast<IAdditionalInfoPage*>(page.get());
      bool created = Run(*page, after);
      app.m_pAdditionalInfoPage = nullptr;
      return created;
    }
    case WizardStep::ThankYou: {
      CThankYouDlg thanks;
      if (thanks.DoModal() == -1) return false;
      *after = {WizardStep::End, WizardStep::End};
      return true;
    }
    case WizardStep::End:
      break;
  }
  return false;
}

}  // namespace

void RunWizard(CRegApp& app) {
  WizardTransition next{WizardStep::Splash, WizardStep::End};
  while (next.next != WizardStep::End) {
    WizardTransition after;
    if (RunStep(app, next.next, &after)) {
      next = after;
      continue;
    }
    // The fallback gets End as its own fallback. From {SystemInformation, AdditionalInformation},
    // a first failure gives {AdditionalInformation, End} and a second ends the loop.
    next = {next.instead, WizardStep::End};
  }
}

void SetAdditionalInfoPageMaker(AdditionalInfoPageMaker maker) { Maker() = std::move(maker); }

void InstallWizard() {
  // Static because their addresses are handed out and used after this function returns.
  static ExitConfirmation exitConfirmation;
  static ConnectionFailed connectionFailed;
  SetWizardRunner(RunWizard);
  SetAdditionalInfoPageMaker([] { return std::make_unique<CAdditionalInfoPage>(); });
  SetExitConfirmation(&exitConfirmation);
  SetConnectionFailedDialog(&connectionFailed);
}
