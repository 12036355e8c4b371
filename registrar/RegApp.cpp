/*
 * Carries the program from its command line to the end of the wizard. InitInstance parses the
 * options before it calls ChooseLanguage, which reads them back, and settles the language before
 * the installed runner can start. A CRegException thrown on the way ends in ReportError, and
 * ExitInstance gives COM back only if it was obtained.
 */
#include "registrar/RegApp.h"

#include "platform/ResetRegistry.h"
#include "platform/RuntimeLocale.h"
#include "platform/objbase.h"
#include "registrar/LanguageProfile.h"
#include "registrar/RegBitmaps.h"
#include "registrar/RegException.h"

namespace {

constexpr int kComFailedId = 114;
constexpr int kSplashPictureId = 1135;

std::function<void(CRegApp&)>& Runner() {
  static std::function<void(CRegApp&)> runner;
  static bool registered = false;
  if (!registered) {
    // Set before the reset is registered, so a further call of Runner() goes straight to the
    // static.
    registered = true;
    qv::RegisterReset("registrar.wizard", [] { Runner() = nullptr; });
  }
  return runner;
}

}  // namespace

CRegApp::CRegApp(LPCSTR appName) : CWinApp(appName) {}

CRegApp* GetRegApp() { return dynamic_cast<CRegApp*>(AfxGetApp()); }

void SetWizardRunner(std::function<void(CRegApp&)> runner) { Runner() = std::move(runner); }

// "NotSpecified" is the default's own spelling; a given value is in lower
// case, so "/lang=NotSpecified" names a language the table does not know.
void CRegApp::ChooseLanguage() {
  CString lang = CRegCommandLineInfo::GetOption(RegOption::Lang);
  if (lang.Compare("NotSpecified") != 0) {
    std::unique_ptr<CLanguageProfile> profile = FindLanguageProfile(lang);
    qv::SetRuntimeLocale(lang);  // a name the runtime refuses leaves the locale
    CLanguageProfile::MakeCurrent(std::move(profile));
    return;
  }
  qv::SetRuntimeLocale("");
  GetLanguageProfile();
}

BOOL CRegApp::InitInstance() {
  Enable3dControls();
  m_pSplashPalette = LoadBitmapPalette(kSplashPictureId);
  ParseCommandLine(m_cmdInfo);
  ChooseLanguage();
  try {
    // S_FALSE, meaning COM was already initialised on this thread, passes as success and still
    // needs its CoUninitialize, so the flag below is set for it too.
    if (FAILED(CoInitialize(nullptr))) throw new CRegException(kComFailedId);
    comInitialized_ = true;
    if (Runner()) Runner()(*this);
  } catch (CRegException* e) {
    ReportError(e);
    e->Delete();
  }
  return FALSE;
}

int CRegApp::ExitInstance() {
  if (comInitialized_) CoUninitialize();
  comInitialized_ = false;
  return CWinApp::ExitInstance();
}
