/* A test add-in: it records every call it gets and answers from the host
 * table. Built in several forms (see CMakeLists.txt):
 *   QA_INIT_RESULT   what QA_Initialize answers (0 by default);
 *   QA_NO_SHUTDOWN   the library exports no QA_Shutdown. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "core/AddInInterface.h"

#ifndef QA_INIT_RESULT
#define QA_INIT_RESULT 0
#endif

void QATest_Mark(const char* what);

static QAHostFuncs* g_host;
static char g_log[16384];

static void Log(const char* format, ...) {
  size_t used = strlen(g_log);
  va_list args;
  va_start(args, format);
  vsnprintf(g_log + used, sizeof g_log - used, format, args);
  va_end(args);
}

/* What the add-in recorded since it was loaded. */
const char* QATest_Log(void) { return g_log; }

static const char* GetMimeDescription(void) { return "application/x-qa-test;qat;Test add-in"; }

static QAInstance* g_lastInstance;

/* The header of the last instance made, kept as an add-in would keep it. */
QAInstance* QATest_LastInstance(void) { return g_lastInstance; }

/* What the host runs while "reenter" is evaluated, as a dialog of the
 * add-in's runs the page's listeners in its message loop. After it, the
 * add-in's code runs on and reads the header, as an add-in does. */
static void (*g_reentry)(QAInstance* instance);
void QATest_SetReentry(void (*hook)(QAInstance*)) { g_reentry = hook; }

static void Reenter(QAInstance* instance) {
  if (g_reentry) g_reentry(instance);
  QATest_Mark("returned");
  Log("returned kind %u\n", (unsigned)instance->kind);
}

static uint16_t NewInstance(QAInstance* instance, const char* mimeType) {
  if (!instance) return QA_STATUS_NULL_INSTANCE;
  g_lastInstance = instance;
  Log("newInstance %s kind %u\n", mimeType ? mimeType : "(null)", (unsigned)instance->kind);
  return QA_STATUS_OK;
}

static uint16_t DestroyInstance(QAInstance* instance) {
  if (!instance) return QA_STATUS_NULL_INSTANCE;
  Log("destroyInstance\n");
  return QA_STATUS_OK;
}

/* Reads the instance's document through the host: its node type and the
 * name of its document element. */
static void ReadDocument(QAInstance* instance) {
  intptr_t document = g_host->DOMDOMImplementation_getDocumentNode(instance, 0);
  if (document <= 0) {
    Log("document %ld\n", (long)document);
    return;
  }
  Log("document type %d\n", (int)g_host->DOMNode_getNodeType(instance, (QVDomNode*)document));
  intptr_t element = g_host->DOMDocument_getDocumentElement(instance, (QVDomNode*)document);
  if (element > 0) {
    intptr_t name = g_host->DOMNode_getNodeName(instance, (QVDomNode*)element);
    Log("element %s\n", name > 0 ? (const char*)name : "(none)");
  }
}

static uint16_t Evaluate(QAInstance* instance, const char* mimeType, const char* data) {
  if (!instance) return QA_STATUS_NULL_INSTANCE;
  Log("evaluate %s %s\n", mimeType ? mimeType : "(null)", data ? data : "(null)");
  /* Commands that call the link back through the host. */
  if (data && strncmp(data, "request ", 8) == 0)
    Log("requestURL -> %u\n", (unsigned)g_host->EvalLink_requestURL(instance, data + 8));
  else if (data && strcmp(data, "disable") == 0)
    Log("disable -> %u\n", (unsigned)g_host->EvalLink_disable(instance));
  else if (data && strcmp(data, "enable") == 0)
    Log("enable -> %u\n", (unsigned)g_host->EvalLink_enable(instance));
  else if (data && strcmp(data, "reenter") == 0)
    Reenter(instance);
  else
    ReadDocument(instance);
  return QA_STATUS_OK;
}

static uint16_t BlockingEvaluate(QAInstance* instance, const char* mimeType, const char* data, char* result,
                                 int32_t resultSize) {
  if (!instance) return QA_STATUS_NULL_INSTANCE;
  if (!result || resultSize <= 0) return QA_STATUS_NULL_POINTER;
  Log("blockingEvaluate %s %s\n", mimeType ? mimeType : "(null)", data ? data : "(null)");
  if (data && strcmp(data, "reenter") == 0) Reenter(instance);
  snprintf(result, (size_t)resultSize, "answer to %s", data ? data : "(null)");
  return QA_STATUS_OK;
}

static uint16_t UrlArrived(QAInstance* instance, const char* localFile) {
  if (!instance) return QA_STATUS_NULL_INSTANCE;
  Log("urlArrived %s\n", localFile ? localFile : "(null)");
  return QA_STATUS_OK;
}

uint16_t QA_GetEntryPoints(QAAddInFuncs* funcs) {
  if (!funcs) return QA_STATUS_NULL_POINTER;
  Log("getEntryPoints size %u version %u\n", (unsigned)funcs->size, (unsigned)funcs->version);
  funcs->getMIMEDescription = GetMimeDescription;
  funcs->newInstance = NewInstance;
  funcs->destroyInstance = DestroyInstance;
  funcs->evaluate = Evaluate;
  funcs->blockingEvaluate = BlockingEvaluate;
  funcs->urlArrived = UrlArrived;
  return QA_STATUS_OK;
}

uint16_t QA_Initialize(QAHostFuncs* host, uint8_t flag) {
  if (!host) return QA_STATUS_NULL_POINTER;
  if ((host->version >> 8) != 0) return QA_STATUS_BAD_VERSION;
  Log("initialize size %u version %u flag %u\n", (unsigned)host->size, (unsigned)host->version, (unsigned)flag);
  QATest_Mark("initialize");
  g_host = host;
  return QA_INIT_RESULT;
}

#ifndef QA_NO_SHUTDOWN
uint16_t QA_Shutdown(void) {
  QATest_Mark("shutdown");
  g_host = NULL;
  return QA_STATUS_OK;
}
#endif
