// The wizard's flow, run from one loop of the application object: each
// window ends its modal run naming the window that comes next (and the one
// to run instead when that cannot be created), so however often the user
// goes back and forth only one page and its message boxes are open.
//
//   splash                timer, key or click   Contact Information (1125)
//   Contact Information   Next                  System Information (2100), else Additional Information (1126)
//   Contact Information   Back                  a new splash
//   System Information    Next                  Additional Information
//   System Information    Back                  Contact Information
//   Additional Information Back                 System Information, else Contact Information
//   Additional Information Submit, sent         the thank-you dialog (1127), then the end
//   any                   Exit, answered Yes    the end of the program
#pragma once

#include <functional>
#include <memory>

#include "registrar/RegPage.h"

class CRegApp;

// Runs the flow from the splash until a window names the end.
void RunWizard(CRegApp& app);

// The Additional Information page: what makes it (it must also be an
// IAdditionalInfoPage, which the application's m_pAdditionalInfoPage holds
// while it runs). Without a maker the page cannot be created. The reset
// registry removes the maker.
using AdditionalInfoPageMaker = std::function<std::unique_ptr<CWizardPage>()>;
void SetAdditionalInfoPageMaker(AdditionalInfoPageMaker maker);

// Start-up: the runner of the application object, the Additional
// Information page, the exit confirmation and the connection-failed dialog
// of the dispatcher.
void InstallWizard();
