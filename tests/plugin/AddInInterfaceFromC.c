/* An add-in's view of the host, compiled as C: the interface header must be
 * plain C, and an add-in calls the host through the table it was given. */
#include "core/AddInInterface.h"

size_t QvTestHostFuncsSizeFromC(void) { return sizeof(QAHostFuncs); }
size_t QvTestInstanceSizeFromC(void) { return sizeof(QAInstance); }

/* The node's name through the table, and its type through entry 3 of the
 * node's own table, as an add-in finds them. */
const char* QvTestNodeNameFromC(QAHostFuncs* host, QAInstance* instance, QVDomNode* node) {
  intptr_t name;
  if (!host || host->version != QA_HOST_FUNCS_VERSION) return 0;
  name = host->DOMNode_getNodeName(instance, node);
  return name > 0 ? (const char*)name : 0;
}

int32_t QvTestDocumentTypeFromC(QAHostFuncs* host, QAInstance* instance) {
  QVDomNode* document = (QVDomNode*)host->DOMDOMImplementation_getDocumentNode(instance, 0);
  return document ? QV_DOM_NODE_TYPE(document) : -1;
}
