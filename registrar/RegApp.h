// The registration program's application object. It has no frame window:
// start-up parses the options, chooses the language and the C runtime's
// locale, initialises COM and runs the wizard modally; when the wizard
// returns, the program ends.
#pragma once

#include <functional>
#include <memory>

#include "platform/CDC.h"
#include "platform/CWinApp.h"
#include "registrar/RegCommandLineInfo.h"

class IAdditionalInfoPage;

class CRegApp : public CWinApp {
 public:
  // The application's name is the program file's name unless one is given.
  explicit CRegApp(LPCSTR appName = nullptr);

  // Start-up in its order; always FALSE, so the program ends once the
  // wizard has returned. A CRegException of COM's initialisation or of the
  // wizard is shown through the dispatcher.
  BOOL InitInstance() override;
  // Undoes COM's initialisation, then the platform's exit processing.
  int ExitInstance() override;

  CRegCommandLineInfo m_cmdInfo;
  // The palette of the splash picture (bitmap 1135): every window of the
  // wizard realises it. Null when the picture has no colour table.
  std::unique_ptr<CPalette> m_pSplashPalette;
  // The Additional Information page that is running, or null; whoever
  // starts that page stores it here first.
  IAdditionalInfoPage* m_pAdditionalInfoPage = nullptr;
  // Printing the registration form (PrintForm.h): set when the user stops
  // it; the printing dialog's window while printing runs.
  BOOL m_bPrintAbort = FALSE;
  HWND m_hPrintingDlg = nullptr;

 private:
  void ChooseLanguage();
  bool comInitialized_ = false;
};

// The running application object as the registration program's, or null.
CRegApp* GetRegApp();

// What start-up runs modally as its last step: the splash dialog and, inside
// it, the wizard. The wizard installs it at start-up; without one nothing
// runs. The reset registry removes it.
void SetWizardRunner(std::function<void(CRegApp&)> runner);
