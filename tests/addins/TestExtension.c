/* A test extension: QX_Initialize calls the host's three callbacks (also
 * with null and near-miss arguments) and answers QX_INIT_RESULT. */
#include <stddef.h>

#include "core/AddInInterface.h"

#ifndef QX_INIT_RESULT
#define QX_INIT_RESULT 0
#endif

void QATest_Mark(const char* what);

uint16_t QX_GetEntryPoints(void* area) { return area ? 0 : QA_STATUS_NULL_POINTER; }

uint16_t QX_Initialize(QXHostFuncs* host) {
  /* Marked before the check, so a refused host table still leaves its line. */
  QATest_Mark("initialize");
  /* The size must match exactly; a mismatch returns 1 before any callback is called. */
  if (!host || host->size != sizeof(QXHostFuncs) || host->version != QX_HOST_FUNCS_VERSION) return 1;
  host->RegisterWorksheetSupport(NULL);
  host->RegisterWorksheetSupport("maple v worksheets");
  host->RegisterWorksheetSupport("Maple V Worksheets");
  host->ParseTeXForExtension(NULL);
  host->ParseTeXForExtension("\\def\\qxgreeting{from the extension}");
  host->SetFeatureVersion(NULL, 9, 9);
  host->SetFeatureVersion("qxfeature", 1, 5);
  /* The second call raises the first number and lowers the second, so keeping the larger of each
     would give 4, 5 instead of 4, 2. */
  host->SetFeatureVersion("qxfeature", 4, 2);
  return QX_INIT_RESULT;
}

uint16_t QX_Shutdown(void) {
  QATest_Mark("shutdown");
  return 0;
}
