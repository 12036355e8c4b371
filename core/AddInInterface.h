/* The interface between the plug-in and its add-ins and extensions.
 *
 * An add-in is a library that the plug-in loads to evaluate the text of an
 * evaluation link. The plug-in hands it the host function table
 * (QAHostFuncs), through which the add-in reads and edits the shown
 * document as a W3C DOM Level 1 tree, and an instance header (QAInstance)
 * that the add-in passes back as the first argument of every host entry.
 * The add-in fills a table of its own operations (QAAddInFuncs). An
 * extension gets a smaller table of three callbacks (QXHostFuncs).
 *
 * Layout: every structure keeps its 16-bit size and version headers and
 * its field order; fields that hold pointers are pointer-sized, so on
 * x86-64 QAHostFuncs is 704 bytes, QAInstance 24, QAAddInFuncs 56 and
 * QXHostFuncs 32. The size field holds sizeof. Offsets are pinned below.
 *
 * Handles: a handle is the address of a DOM interface object (see
 * core/DomInterface.h), 0 for none. The host answers only handles it has
 * handed out itself and whose objects are still alive, of the kind the
 * entry takes; anything else, a forged or stale address included, is
 * refused with QA_DOM_WRONG_DOCUMENT (-4) without being touched.
 *
 * Results: entries that answer a handle or a string return intptr_t: a
 * negative value is a DOM error code (-1 to -10, the W3C DOMException
 * codes negated) or QA_INTERNAL_ERROR, 0 is none (no handle, no text),
 * anything else the pointer. Entries that answer a number return int32_t
 * under the same rule for negative values. An instance that is null, that
 * the host did not make, or that has ended answers 0. Strings the host
 * returns belong to the host: the DOM entries return the node's own text
 * (valid until the node changes), the QVDocument text exports an interned
 * text that stays valid until the plug-in is unloaded.
 *
 * Every function uses the platform's C calling convention. Nothing thrown
 * inside the host ever reaches the add-in.
 *
 * This header is plain C so that add-ins written in C can include it.
 */
#ifndef QV_CORE_ADDIN_INTERFACE_H
#define QV_CORE_ADDIN_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#include "core/DomInterface.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes of the add-in and extension entry points (16-bit). */
enum {
  QA_STATUS_OK = 0,
  /* Cannot be loaded or initialised, entry missing, not supported. */
  QA_STATUS_FAILED = 1,
  /* A required pointer is null, or an evaluation-link entry was called
   * with an instance that is no evaluation link's. */
  QA_STATUS_NULL_POINTER = 16,
  /* The add-in refuses the host table's major version. */
  QA_STATUS_BAD_VERSION = 17,
  /* The add-in was given a null instance. */
  QA_STATUS_NULL_INSTANCE = 33
};

/* Results of the DOM and document entries besides the DOM codes. */
enum {
  /* A handle that fails its check: not handed out, gone, of another kind
   * or node type, or (with the ownership check on) of another document. */
  QA_DOM_WRONG_DOCUMENT = -4,
  /* A failure inside the host that is no DOM error (out of memory). */
  QA_INTERNAL_ERROR = -100
};

/* The version of the host table: low byte minor 2, high byte major 0. */
#define QA_HOST_FUNCS_VERSION 2
#define QA_INSTANCE_VERSION 2
#define QA_ADDIN_FUNCS_VERSION 2
#define QX_HOST_FUNCS_VERSION 1

/* Kinds of instance. */
enum {
  QA_INSTANCE_EVAL_LINK = 1, /* an evaluation link's */
  QA_INSTANCE_SCRIPT = 2     /* made through the page's script interface */
};

/* The instance header the host hands to the add-in. The add-in reads and
 * writes none of its fields except addInData, which is its own. */
typedef struct QAInstance {
  uint16_t size;    /* sizeof(QAInstance) */
  uint16_t version; /* QA_INSTANCE_VERSION */
  uint16_t kind;    /* QA_INSTANCE_EVAL_LINK or QA_INSTANCE_SCRIPT */
  uint16_t reserved;
  void* addInData; /* the add-in's own; null at first; the host never reads it */
  void* hostData;  /* the host's record that embeds this header; null until bound */
} QAInstance;

/* The host function table: 87 entries after the header. */
typedef struct QAHostFuncs {
  uint16_t size;    /* sizeof(QAHostFuncs) */
  uint16_t version; /* QA_HOST_FUNCS_VERSION */
  uint16_t (*EvalLink_requestURL)(QAInstance* instance, const char* url);
  uint16_t (*EvalLink_disable)(QAInstance* instance);
  uint16_t (*EvalLink_enable)(QAInstance* instance);
  intptr_t (*DOMAttribute_getName)(QAInstance* instance, QVDomNode* attr);
  int32_t (*DOMAttribute_getSpecified)(QAInstance* instance, QVDomNode* attr);
  intptr_t (*DOMAttribute_getValue)(QAInstance* instance, QVDomNode* attr);
  int32_t (*DOMAttribute_setValue)(QAInstance* instance, QVDomNode* attr, const char* value);
  intptr_t (*DOMCharacterData_getData)(QAInstance* instance, QVDomNode* node);
  int32_t (*DOMCharacterData_setData)(QAInstance* instance, QVDomNode* node, const char* data);
  int32_t (*DOMCharacterData_getLength)(QAInstance* instance, QVDomNode* node);
  intptr_t (*DOMCharacterData_substringData)(QAInstance* instance, QVDomNode* node, int32_t offset, int32_t count);
  int32_t (*DOMCharacterData_appendData)(QAInstance* instance, QVDomNode* node, const char* arg);
  int32_t (*DOMCharacterData_insertData)(QAInstance* instance, QVDomNode* node, int32_t offset, const char* arg);
  int32_t (*DOMCharacterData_deleteData)(QAInstance* instance, QVDomNode* node, int32_t offset, int32_t count);
  int32_t (*DOMCharacterData_replaceData)(QAInstance* instance, QVDomNode* node, int32_t offset, int32_t count, const char* arg);
  intptr_t (*DOMDocument_getDoctype)(QAInstance* instance, QVDomNode* document);
  intptr_t (*DOMDocument_getImplementation)(QAInstance* instance, QVDomNode* document);
  intptr_t (*DOMDocument_getDocumentElement)(QAInstance* instance, QVDomNode* document);
  intptr_t (*DOMDocument_createElement)(QAInstance* instance, QVDomNode* document, const char* tagName);
  intptr_t (*DOMDocument_createDocumentFragment)(QAInstance* instance, QVDomNode* document);
  intptr_t (*DOMDocument_createTextNode)(QAInstance* instance, QVDomNode* document, const char* data);
  intptr_t (*DOMDocument_createComment)(QAInstance* instance, QVDomNode* document, const char* data);
  intptr_t (*DOMDocument_createCDATASection)(QAInstance* instance, QVDomNode* document, const char* data);
  intptr_t (*DOMDocument_createProcessingInstruction)(QAInstance* instance, QVDomNode* document, const char* target, const char* data);
  intptr_t (*DOMDocument_createAttribute)(QAInstance* instance, QVDomNode* document, const char* name);
  intptr_t (*DOMDocument_createEntityReference)(QAInstance* instance, QVDomNode* document, const char* name);
  intptr_t (*DOMDocument_getElementsByTagName)(QAInstance* instance, QVDomNode* document, const char* tagName);
  intptr_t (*QVDocument_getTexString)(QAInstance* instance, QVDomNode* document, QVDomNode* node);
  intptr_t (*QVDocument_getMmlString)(QAInstance* instance, QVDomNode* document, QVDomNode* node);
  intptr_t (*QVDocument_getXmlString)(QAInstance* instance, QVDomNode* document, QVDomNode* node);
  intptr_t (*QVDocument_createFromTexString)(QAInstance* instance, QVDomNode* document, const char* text);
  intptr_t (*QVDocument_createFromMmlString)(QAInstance* instance, QVDomNode* document, const char* text);
  intptr_t (*QVDocument_createFromXmlString)(QAInstance* instance, QVDomNode* document, const char* text);
  int32_t (*QVDocument_scrollToNode)(QAInstance* instance, QVDomNode* document, QVDomNode* node);
  int32_t (*QVDocument_invalidate)(QAInstance* instance, QVDomNode* document);
  int32_t (*QVDocument_recomposeAndRedraw)(QAInstance* instance, QVDomNode* document);
  int32_t (*QVDocument_recomposeAndRedrawNode)(QAInstance* instance, QVDomNode* document, QVDomNode* node);
  int32_t (*QVDocument_getOwnershipCheck)(QAInstance* instance, QVDomNode* document);
  int32_t (*QVDocument_setOwnershipCheck)(QAInstance* instance, QVDomNode* document, int32_t flag);
  intptr_t (*DOMDocumentType_getName)(QAInstance* instance, QVDomNode* doctype);
  intptr_t (*DOMDocumentType_getEntities)(QAInstance* instance, QVDomNode* doctype);
  intptr_t (*DOMDocumentType_getNotations)(QAInstance* instance, QVDomNode* doctype);
  intptr_t (*DOMDOMImplementation_getDocumentNode)(QAInstance* instance, QVDomImplementation* implementation);
  int32_t (*DOMDOMImplementation_hasFeature)(QAInstance* instance, QVDomImplementation* implementation, const char* feature, const char* version);
  intptr_t (*DOMElement_getTagName)(QAInstance* instance, QVDomNode* element);
  intptr_t (*DOMElement_getAttribute)(QAInstance* instance, QVDomNode* element, const char* name);
  int32_t (*DOMElement_setAttribute)(QAInstance* instance, QVDomNode* element, const char* name, const char* value);
  int32_t (*DOMElement_removeAttribute)(QAInstance* instance, QVDomNode* element, const char* name);
  intptr_t (*DOMElement_getAttributeNode)(QAInstance* instance, QVDomNode* element, const char* name);
  intptr_t (*DOMElement_setAttributeNode)(QAInstance* instance, QVDomNode* element, QVDomNode* attr);
  intptr_t (*DOMElement_removeAttributeNode)(QAInstance* instance, QVDomNode* element, QVDomNode* attr);
  intptr_t (*DOMElement_getElementsByTagName)(QAInstance* instance, QVDomNode* element, const char* name);
  int32_t (*DOMElement_normalize)(QAInstance* instance, QVDomNode* element);
  intptr_t (*DOMEntity_getPublicId)(QAInstance* instance, QVDomNode* entity);
  intptr_t (*DOMEntity_getSystemId)(QAInstance* instance, QVDomNode* entity);
  intptr_t (*DOMEntity_getNotationName)(QAInstance* instance, QVDomNode* entity);
  intptr_t (*DOMNamedNodeMap_getNamedItem)(QAInstance* instance, QVDomNamedNodeMap* map, const char* name);
  intptr_t (*DOMNamedNodeMap_setNamedItem)(QAInstance* instance, QVDomNamedNodeMap* map, QVDomNode* node);
  intptr_t (*DOMNamedNodeMap_removeNamedItem)(QAInstance* instance, QVDomNamedNodeMap* map, const char* name);
  int32_t (*DOMNamedNodeMap_getLength)(QAInstance* instance, QVDomNamedNodeMap* map);
  intptr_t (*DOMNamedNodeMap_item)(QAInstance* instance, QVDomNamedNodeMap* map, int32_t index);
  intptr_t (*DOMNode_getNodeName)(QAInstance* instance, QVDomNode* node);
  intptr_t (*DOMNode_getNodeValue)(QAInstance* instance, QVDomNode* node);
  int32_t (*DOMNode_setNodeValue)(QAInstance* instance, QVDomNode* node, const char* value);
  int32_t (*DOMNode_getNodeType)(QAInstance* instance, QVDomNode* node);
  intptr_t (*DOMNode_getParentNode)(QAInstance* instance, QVDomNode* node);
  intptr_t (*DOMNode_getChildNodes)(QAInstance* instance, QVDomNode* node);
  intptr_t (*DOMNode_getFirstChild)(QAInstance* instance, QVDomNode* node);
  intptr_t (*DOMNode_getLastChild)(QAInstance* instance, QVDomNode* node);
  intptr_t (*DOMNode_getPreviousSibling)(QAInstance* instance, QVDomNode* node);
  intptr_t (*DOMNode_getNextSibling)(QAInstance* instance, QVDomNode* node);
  intptr_t (*DOMNode_getAttributes)(QAInstance* instance, QVDomNode* node);
  intptr_t (*DOMNode_getOwnerDocument)(QAInstance* instance, QVDomNode* node);
  intptr_t (*DOMNode_insertBefore)(QAInstance* instance, QVDomNode* node, QVDomNode* newChild, QVDomNode* refChild);
  intptr_t (*DOMNode_replaceChild)(QAInstance* instance, QVDomNode* node, QVDomNode* newChild, QVDomNode* oldChild);
  intptr_t (*DOMNode_removeChild)(QAInstance* instance, QVDomNode* node, QVDomNode* oldChild);
  intptr_t (*DOMNode_appendChild)(QAInstance* instance, QVDomNode* node, QVDomNode* newChild);
  int32_t (*DOMNode_hasChildNodes)(QAInstance* instance, QVDomNode* node);
  intptr_t (*DOMNode_cloneNode)(QAInstance* instance, QVDomNode* node, int32_t deep);
  int32_t (*DOMNodeList_getLength)(QAInstance* instance, QVDomNodeList* list);
  intptr_t (*DOMNodeList_item)(QAInstance* instance, QVDomNodeList* list, int32_t index);
  intptr_t (*DOMNotation_getPublicId)(QAInstance* instance, QVDomNode* notation);
  intptr_t (*DOMNotation_getSystemId)(QAInstance* instance, QVDomNode* notation);
  intptr_t (*DOMProcessingInstruction_getTarget)(QAInstance* instance, QVDomNode* pi);
  intptr_t (*DOMProcessingInstruction_getData)(QAInstance* instance, QVDomNode* pi);
  int32_t (*DOMProcessingInstruction_setData)(QAInstance* instance, QVDomNode* pi, const char* data);
  intptr_t (*DOMText_splitText)(QAInstance* instance, QVDomNode* text, int32_t offset);} QAHostFuncs;

/* The add-in's table, kept by the host and filled by QA_GetEntryPoints. */
typedef struct QAAddInFuncs {
  uint16_t size; /* not written by the add-in */
  uint16_t version;
  const char* (*getMIMEDescription)(void);
  uint16_t (*newInstance)(QAInstance* instance, const char* mimeType);
  uint16_t (*destroyInstance)(QAInstance* instance);
  uint16_t (*evaluate)(QAInstance* instance, const char* mimeType, const char* data);
  uint16_t (*blockingEvaluate)(QAInstance* instance, const char* mimeType, const char* data, char* result,
                               int32_t resultSize);
  uint16_t (*urlArrived)(QAInstance* instance, const char* localFile);
} QAAddInFuncs;

/* The extension's table of callbacks. */
typedef struct QXHostFuncs {
  uint16_t size;    /* sizeof(QXHostFuncs) */
  uint16_t version; /* QX_HOST_FUNCS_VERSION */
  uint16_t revision; /* 1 */
  uint16_t reserved;
  void (*RegisterWorksheetSupport)(const char* name);
  void (*ParseTeXForExtension)(const char* text);
  void (*SetFeatureVersion)(const char* name, int32_t major, int32_t minor);
} QXHostFuncs;

/* What an add-in library exports, by name. */
typedef uint16_t (*QA_GetEntryPointsProc)(QAAddInFuncs* funcs);
typedef uint16_t (*QA_InitializeProc)(QAHostFuncs* host, uint8_t flag);
typedef uint16_t (*QA_ShutdownProc)(void);
uint16_t QA_GetEntryPoints(QAAddInFuncs* funcs);
uint16_t QA_Initialize(QAHostFuncs* host, uint8_t flag);
uint16_t QA_Shutdown(void);

/* The layout: headers first, then pointer-sized fields, each entry pinned
 * to its position. */
#define QA_POINTER_SIZE sizeof(void*)
#define QA_FIELD(Type, member, offset) \
  QV_DOM_STATIC_ASSERT(offsetof(Type, member) == (offset), #Type "." #member " is at " #offset)
#define QA_HOST_ENTRY(member, n) QA_FIELD(QAHostFuncs, member, QA_POINTER_SIZE + (n) * QA_POINTER_SIZE)

QA_FIELD(QAInstance, size, 0);
QA_FIELD(QAInstance, version, 2);
QA_FIELD(QAInstance, kind, 4);
QA_FIELD(QAInstance, addInData, QA_POINTER_SIZE);
QA_FIELD(QAInstance, hostData, 2 * QA_POINTER_SIZE);
QV_DOM_STATIC_ASSERT(sizeof(QAInstance) == 3 * QA_POINTER_SIZE, "QAInstance size");

QA_FIELD(QAHostFuncs, size, 0);
QA_FIELD(QAHostFuncs, version, 2);
QA_HOST_ENTRY(EvalLink_requestURL, 0);
QA_HOST_ENTRY(EvalLink_disable, 1);
QA_HOST_ENTRY(EvalLink_enable, 2);
QA_HOST_ENTRY(DOMAttribute_getName, 3);
QA_HOST_ENTRY(DOMAttribute_getSpecified, 4);
QA_HOST_ENTRY(DOMAttribute_getValue, 5);
QA_HOST_ENTRY(DOMAttribute_setValue, 6);
QA_HOST_ENTRY(DOMCharacterData_getData, 7);
QA_HOST_ENTRY(DOMCharacterData_setData, 8);
QA_HOST_ENTRY(DOMCharacterData_getLength, 9);
QA_HOST_ENTRY(DOMCharacterData_substringData, 10);
QA_HOST_ENTRY(DOMCharacterData_appendData, 11);
QA_HOST_ENTRY(DOMCharacterData_insertData, 12);
QA_HOST_ENTRY(DOMCharacterData_deleteData, 13);
QA_HOST_ENTRY(DOMCharacterData_replaceData, 14);
QA_HOST_ENTRY(DOMDocument_getDoctype, 15);
QA_HOST_ENTRY(DOMDocument_getImplementation, 16);
QA_HOST_ENTRY(DOMDocument_getDocumentElement, 17);
QA_HOST_ENTRY(DOMDocument_createElement, 18);
QA_HOST_ENTRY(DOMDocument_createDocumentFragment, 19);
QA_HOST_ENTRY(DOMDocument_createTextNode, 20);
QA_HOST_ENTRY(DOMDocument_createComment, 21);
QA_HOST_ENTRY(DOMDocument_createCDATASection, 22);
QA_HOST_ENTRY(DOMDocument_createProcessingInstruction, 23);
QA_HOST_ENTRY(DOMDocument_createAttribute, 24);
QA_HOST_ENTRY(DOMDocument_createEntityReference, 25);
QA_HOST_ENTRY(DOMDocument_getElementsByTagName, 26);
QA_HOST_ENTRY(QVDocument_getTexString, 27);
QA_HOST_ENTRY(QVDocument_getMmlString, 28);
QA_HOST_ENTRY(QVDocument_getXmlString, 29);
QA_HOST_ENTRY(QVDocument_createFromTexString, 30);
QA_HOST_ENTRY(QVDocument_createFromMmlString, 31);
QA_HOST_ENTRY(QVDocument_createFromXmlString, 32);
QA_HOST_ENTRY(QVDocument_scrollToNode, 33);
QA_HOST_ENTRY(QVDocument_invalidate, 34);
QA_HOST_ENTRY(QVDocument_recomposeAndRedraw, 35);
QA_HOST_ENTRY(QVDocument_recomposeAndRedrawNode, 36);
QA_HOST_ENTRY(QVDocument_getOwnershipCheck, 37);
QA_HOST_ENTRY(QVDocument_setOwnershipCheck, 38);
QA_HOST_ENTRY(DOMDocumentType_getName, 39);
QA_HOST_ENTRY(DOMDocumentType_getEntities, 40);
QA_HOST_ENTRY(DOMDocumentType_getNotations, 41);
QA_HOST_ENTRY(DOMDOMImplementation_getDocumentNode, 42);
QA_HOST_ENTRY(DOMDOMImplementation_hasFeature, 43);
QA_HOST_ENTRY(DOMElement_getTagName, 44);
QA_HOST_ENTRY(DOMElement_getAttribute, 45);
QA_HOST_ENTRY(DOMElement_setAttribute, 46);
QA_HOST_ENTRY(DOMElement_removeAttribute, 47);
QA_HOST_ENTRY(DOMElement_getAttributeNode, 48);
QA_HOST_ENTRY(DOMElement_setAttributeNode, 49);
QA_HOST_ENTRY(DOMElement_removeAttributeNode, 50);
QA_HOST_ENTRY(DOMElement_getElementsByTagName, 51);
QA_HOST_ENTRY(DOMElement_normalize, 52);
QA_HOST_ENTRY(DOMEntity_getPublicId, 53);
QA_HOST_ENTRY(DOMEntity_getSystemId, 54);
QA_HOST_ENTRY(DOMEntity_getNotationName, 55);
QA_HOST_ENTRY(DOMNamedNodeMap_getNamedItem, 56);
QA_HOST_ENTRY(DOMNamedNodeMap_setNamedItem, 57);
QA_HOST_ENTRY(DOMNamedNodeMap_removeNamedItem, 58);
QA_HOST_ENTRY(DOMNamedNodeMap_getLength, 59);
QA_HOST_ENTRY(DOMNamedNodeMap_item, 60);
QA_HOST_ENTRY(DOMNode_getNodeName, 61);
QA_HOST_ENTRY(DOMNode_getNodeValue, 62);
QA_HOST_ENTRY(DOMNode_setNodeValue, 63);
QA_HOST_ENTRY(DOMNode_getNodeType, 64);
QA_HOST_ENTRY(DOMNode_getParentNode, 65);
QA_HOST_ENTRY(DOMNode_getChildNodes, 66);
QA_HOST_ENTRY(DOMNode_getFirstChild, 67);
QA_HOST_ENTRY(DOMNode_getLastChild, 68);
QA_HOST_ENTRY(DOMNode_getPreviousSibling, 69);
QA_HOST_ENTRY(DOMNode_getNextSibling, 70);
QA_HOST_ENTRY(DOMNode_getAttributes, 71);
QA_HOST_ENTRY(DOMNode_getOwnerDocument, 72);
QA_HOST_ENTRY(DOMNode_insertBefore, 73);
QA_HOST_ENTRY(DOMNode_replaceChild, 74);
QA_HOST_ENTRY(DOMNode_removeChild, 75);
QA_HOST_ENTRY(DOMNode_appendChild, 76);
QA_HOST_ENTRY(DOMNode_hasChildNodes, 77);
QA_HOST_ENTRY(DOMNode_cloneNode, 78);
QA_HOST_ENTRY(DOMNodeList_getLength, 79);
QA_HOST_ENTRY(DOMNodeList_item, 80);
QA_HOST_ENTRY(DOMNotation_getPublicId, 81);
QA_HOST_ENTRY(DOMNotation_getSystemId, 82);
QA_HOST_ENTRY(DOMProcessingInstruction_getTarget, 83);
QA_HOST_ENTRY(DOMProcessingInstruction_getData, 84);
QA_HOST_ENTRY(DOMProcessingInstruction_setData, 85);
QA_HOST_ENTRY(DOMText_splitText, 86);QV_DOM_STATIC_ASSERT(sizeof(QAHostFuncs) == 88 * QA_POINTER_SIZE, "QAHostFuncs has 87 entries");

QA_FIELD(QAAddInFuncs, size, 0);
QA_FIELD(QAAddInFuncs, version, 2);
QA_FIELD(QAAddInFuncs, getMIMEDescription, QA_POINTER_SIZE);
QA_FIELD(QAAddInFuncs, newInstance, 2 * QA_POINTER_SIZE);
QA_FIELD(QAAddInFuncs, destroyInstance, 3 * QA_POINTER_SIZE);
QA_FIELD(QAAddInFuncs, evaluate, 4 * QA_POINTER_SIZE);
QA_FIELD(QAAddInFuncs, blockingEvaluate, 5 * QA_POINTER_SIZE);
QA_FIELD(QAAddInFuncs, urlArrived, 6 * QA_POINTER_SIZE);
QV_DOM_STATIC_ASSERT(sizeof(QAAddInFuncs) == 7 * QA_POINTER_SIZE, "QAAddInFuncs size");

QA_FIELD(QXHostFuncs, size, 0);
QA_FIELD(QXHostFuncs, version, 2);
QA_FIELD(QXHostFuncs, revision, 4);
QA_FIELD(QXHostFuncs, RegisterWorksheetSupport, QA_POINTER_SIZE);
QA_FIELD(QXHostFuncs, ParseTeXForExtension, 2 * QA_POINTER_SIZE);
QA_FIELD(QXHostFuncs, SetFeatureVersion, 3 * QA_POINTER_SIZE);
QV_DOM_STATIC_ASSERT(sizeof(QXHostFuncs) == 4 * QA_POINTER_SIZE, "QXHostFuncs size");

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
QV_DOM_STATIC_ASSERT(sizeof(QAHostFuncs) == 704, "QAHostFuncs is 704 bytes on 64-bit targets");
QV_DOM_STATIC_ASSERT(sizeof(QAInstance) == 24, "QAInstance is 24 bytes on 64-bit targets");
QV_DOM_STATIC_ASSERT(sizeof(QAAddInFuncs) == 56, "QAAddInFuncs is 56 bytes on 64-bit targets");
QV_DOM_STATIC_ASSERT(sizeof(QXHostFuncs) == 32, "QXHostFuncs is 32 bytes on 64-bit targets");
#endif

#ifdef __cplusplus
}
#endif

#endif /* QV_CORE_ADDIN_INTERFACE_H */
