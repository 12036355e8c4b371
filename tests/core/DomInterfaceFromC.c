/* An add-in's view of a node handle, compiled as C: the interface header
 * must be plain C, and entry 3 gives the node type. */
#include "core/DomInterface.h"

int32_t QvTestNodeTypeFromC(QVDomNode* handle) { return QV_DOM_NODE_TYPE(handle); }

int32_t QvTestNodeTypeByEntryFromC(void* handle) {
  typedef int32_t (*Entry)(void*);
  const Entry* table = *(const Entry* const*)handle;
  return table[3](handle);
}
