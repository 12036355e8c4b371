/*
 * Builds the registration program's process-wide data and tears it down again. RegStartUp does its
 * work once and repeats it only after the reset registry has cleared g_started; CleanupSingletons
 * has no such guard and simply runs every deletion in a fixed order.
 */
#include "registrar/RegStartUp.h"

#include "platform/Debug.h"
#include "platform/ResetRegistry.h"
#include "registrar/AnswerCodes.h"
#include "registrar/BrandProfile.h"
#include "registrar/CountryProfile.h"
#include "registrar/LanguageProfile.h"
#include "registrar/ProductFile.h"
#include "registrar/RegistrationData.h"
#include "registrar/RegistrySettings.h"
#include "registrar/RequestParams.h"
#include "registrar/SurveyQuestions.h"
#include "registrar/SystemInfo.h"
#include "registrar/Wizard.h"

bool QvAddStringTables_qvregistrar();
bool QvAddDialogTemplates_qvregistrar();
bool QvAddBinaryResources_qvregistrar();

namespace {
bool g_started = false;
}

void RegStartUp() {
  if (g_started) return;
  g_started = true;
  qv::RegisterReset("registrar start-up", [] { g_started = false; });
  bool ok = QvAddStringTables_qvregistrar();
  // The call stands before "&& ok" so that it runs even when an earlier one failed.
  ok = QvAddDialogTemplates_qvregistrar() && ok;
  ok = QvAddBinaryResources_qvregistrar() && ok;
  ASSERT(ok);
  (void)ok;
  RegisterRegistrySettingsResets();
  // The survey's program data, in this order: the brand profile the
  // questions read, the empty answer tables, the six questions, then the
  // answers.
  GetBrandProfile();
  CreateAnswerTables();
  CreateSurveyQuestions();
  FillAnswerTables();
  InstallWizard();
}

void CleanupSingletons() {
  DeleteRegistrationData();
  DeleteRequestParams();
  DeleteSystemInfo();
  DeleteProductFile();
  ReleaseBrandProfile();
  // The questions go before the answer tables, the reverse of their creation in RegStartUp.
  DeleteSurveyQuestions();
  DestroyAnswerTables();
  ReleaseLanguageProfile();
  ReleaseCountryProfiles();
}
