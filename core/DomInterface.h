/* DOM interface tables shared by the plug-in and its add-ins.
 *
 * Every DOM object that other programs reach (node, node list, named node
 * map, DOM implementation) is handed out as a pointer to an interface
 * object whose first word points to a table of function pointers. The
 * tables below list the W3C DOM Level 1 operations in IDL order; add-ins
 * and the host's DOM bridge call them by position, so the order of the
 * members is part of the add-in interface and must never change.
 *
 * A table that extends another begins with the table it extends as its
 * first member, so a pointer to it is also a pointer to the smaller table:
 * every node table begins with the 18 Node entries.
 *
 * Errors: the entries raise the document layer's DOMException (a C++
 * exception thrown by pointer); only the host's DOM bridge turns it into a
 * negative code. An add-in therefore calls entries only through the bridge,
 * with one exception: entry 3 of a node table, getNodeType, never raises
 * and may be called directly on a node handle to learn its node type.
 *
 * Strings pass as 8-bit zero-terminated text; returned strings belong to
 * the document layer and stay valid at least until the node changes.
 * Numbers and flags are 32-bit signed integers. The calls use the
 * platform's C calling convention.
 *
 * This header is plain C so that add-ins written in C can include it.
 */
#ifndef QV_CORE_DOM_INTERFACE_H
#define QV_CORE_DOM_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QVDomNode QVDomNode;
typedef struct QVDomNodeList QVDomNodeList;
typedef struct QVDomNamedNodeMap QVDomNamedNodeMap;
typedef struct QVDomImplementation QVDomImplementation;

/* W3C node types as answered by getNodeType. */
enum {
  QV_DOM_ELEMENT_NODE = 1,
  QV_DOM_ATTRIBUTE_NODE = 2,
  QV_DOM_TEXT_NODE = 3,
  QV_DOM_CDATA_SECTION_NODE = 4,
  QV_DOM_ENTITY_REFERENCE_NODE = 5,
  QV_DOM_ENTITY_NODE = 6,
  QV_DOM_PROCESSING_INSTRUCTION_NODE = 7,
  QV_DOM_COMMENT_NODE = 8,
  QV_DOM_DOCUMENT_NODE = 9,
  QV_DOM_DOCUMENT_TYPE_NODE = 10,
  QV_DOM_DOCUMENT_FRAGMENT_NODE = 11,
  QV_DOM_NOTATION_NODE = 12
};

/* Node: entries 0-17 of every node table. */
typedef struct QVDomNodeTable {
  const char* (*getNodeName)(QVDomNode* self);
  const char* (*getNodeValue)(QVDomNode* self);
  void (*setNodeValue)(QVDomNode* self, const char* value);
  int32_t (*getNodeType)(QVDomNode* self);
  QVDomNode* (*getParentNode)(QVDomNode* self);
  QVDomNodeList* (*getChildNodes)(QVDomNode* self);
  QVDomNode* (*getFirstChild)(QVDomNode* self);
  QVDomNode* (*getLastChild)(QVDomNode* self);
  QVDomNode* (*getPreviousSibling)(QVDomNode* self);
  QVDomNode* (*getNextSibling)(QVDomNode* self);
  QVDomNamedNodeMap* (*getAttributes)(QVDomNode* self);
  QVDomNode* (*getOwnerDocument)(QVDomNode* self);
  QVDomNode* (*insertBefore)(QVDomNode* self, QVDomNode* newChild, QVDomNode* refChild);
  QVDomNode* (*replaceChild)(QVDomNode* self, QVDomNode* newChild, QVDomNode* oldChild);
  QVDomNode* (*removeChild)(QVDomNode* self, QVDomNode* oldChild);
  QVDomNode* (*appendChild)(QVDomNode* self, QVDomNode* newChild);
  int32_t (*hasChildNodes)(QVDomNode* self);
  QVDomNode* (*cloneNode)(QVDomNode* self, int32_t deep);
} QVDomNodeTable;

/* The interface object behind a node handle. */
struct QVDomNode {
  const QVDomNodeTable* table;
};

/* Element: entries 18-26. */
typedef struct QVDomElementTable {
  QVDomNodeTable node;
  const char* (*getTagName)(QVDomNode* self);
  const char* (*getAttribute)(QVDomNode* self, const char* name);
  void (*setAttribute)(QVDomNode* self, const char* name, const char* value);
  void (*removeAttribute)(QVDomNode* self, const char* name);
  QVDomNode* (*getAttributeNode)(QVDomNode* self, const char* name);
  QVDomNode* (*setAttributeNode)(QVDomNode* self, QVDomNode* newAttr);
  QVDomNode* (*removeAttributeNode)(QVDomNode* self, QVDomNode* oldAttr);
  QVDomNodeList* (*getElementsByTagName)(QVDomNode* self, const char* name);
  void (*normalize)(QVDomNode* self);
} QVDomElementTable;

/* Attr: entries 18-21. */
typedef struct QVDomAttrTable {
  QVDomNodeTable node;
  const char* (*getName)(QVDomNode* self);
  int32_t (*getSpecified)(QVDomNode* self);
  const char* (*getValue)(QVDomNode* self);
  void (*setValue)(QVDomNode* self, const char* value);
} QVDomAttrTable;

/* CharacterData (comments): entries 18-25. */
typedef struct QVDomCharacterDataTable {
  QVDomNodeTable node;
  const char* (*getData)(QVDomNode* self);
  void (*setData)(QVDomNode* self, const char* data);
  int32_t (*getLength)(QVDomNode* self);
  const char* (*substringData)(QVDomNode* self, int32_t offset, int32_t count);
  void (*appendData)(QVDomNode* self, const char* arg);
  void (*insertData)(QVDomNode* self, int32_t offset, const char* arg);
  void (*deleteData)(QVDomNode* self, int32_t offset, int32_t count);
  void (*replaceData)(QVDomNode* self, int32_t offset, int32_t count, const char* arg);
} QVDomCharacterDataTable;

/* Text and CDATA sections: the CharacterData entries, then entry 26. */
typedef struct QVDomTextTable {
  QVDomCharacterDataTable characterData;
  QVDomNode* (*splitText)(QVDomNode* self, int32_t offset);
} QVDomTextTable;

/* Document: entries 18-29. */
typedef struct QVDomDocumentTable {
  QVDomNodeTable node;
  QVDomNode* (*getDoctype)(QVDomNode* self);
  QVDomImplementation* (*getImplementation)(QVDomNode* self);
  QVDomNode* (*getDocumentElement)(QVDomNode* self);
  QVDomNodeList* (*getElementsByTagName)(QVDomNode* self, const char* tagname);
  QVDomNode* (*createElement)(QVDomNode* self, const char* tagName);
  QVDomNode* (*createDocumentFragment)(QVDomNode* self);
  QVDomNode* (*createTextNode)(QVDomNode* self, const char* data);
  QVDomNode* (*createComment)(QVDomNode* self, const char* data);
  QVDomNode* (*createCDATASection)(QVDomNode* self, const char* data);
  QVDomNode* (*createProcessingInstruction)(QVDomNode* self, const char* target, const char* data);
  QVDomNode* (*createAttribute)(QVDomNode* self, const char* name);
  QVDomNode* (*createEntityReference)(QVDomNode* self, const char* name);
} QVDomDocumentTable;

/* DocumentType: entries 18-20. */
typedef struct QVDomDocumentTypeTable {
  QVDomNodeTable node;
  const char* (*getName)(QVDomNode* self);
  QVDomNamedNodeMap* (*getEntities)(QVDomNode* self);
  QVDomNamedNodeMap* (*getNotations)(QVDomNode* self);
} QVDomDocumentTypeTable;

/* Entity: entries 18-20. */
typedef struct QVDomEntityTable {
  QVDomNodeTable node;
  const char* (*getPublicId)(QVDomNode* self);
  const char* (*getSystemId)(QVDomNode* self);
  const char* (*getNotationName)(QVDomNode* self);
} QVDomEntityTable;

/* Notation: entries 18-19. */
typedef struct QVDomNotationTable {
  QVDomNodeTable node;
  const char* (*getPublicId)(QVDomNode* self);
  const char* (*getSystemId)(QVDomNode* self);
} QVDomNotationTable;

/* ProcessingInstruction: entries 18-20. */
typedef struct QVDomProcessingInstructionTable {
  QVDomNodeTable node;
  const char* (*getTarget)(QVDomNode* self);
  const char* (*getData)(QVDomNode* self);
  void (*setData)(QVDomNode* self, const char* data);
} QVDomProcessingInstructionTable;

/* EntityReference and DocumentFragment: the Node entries only. */
typedef struct QVDomEntityReferenceTable {
  QVDomNodeTable node;
} QVDomEntityReferenceTable;

/* NodeList. */
typedef struct QVDomNodeListTable {
  int32_t (*getLength)(QVDomNodeList* self);
  QVDomNode* (*item)(QVDomNodeList* self, int32_t index);
} QVDomNodeListTable;

struct QVDomNodeList {
  const QVDomNodeListTable* table;
};

/* NamedNodeMap. */
typedef struct QVDomNamedNodeMapTable {
  QVDomNode* (*getNamedItem)(QVDomNamedNodeMap* self, const char* name);
  QVDomNode* (*setNamedItem)(QVDomNamedNodeMap* self, QVDomNode* arg);
  int32_t (*getLength)(QVDomNamedNodeMap* self);
  QVDomNode* (*item)(QVDomNamedNodeMap* self, int32_t index);
  QVDomNode* (*removeNamedItem)(QVDomNamedNodeMap* self, const char* name);
} QVDomNamedNodeMapTable;

struct QVDomNamedNodeMap {
  const QVDomNamedNodeMapTable* table;
};

/* DOMImplementation. */
typedef struct QVDomImplementationTable {
  int32_t (*hasFeature)(QVDomImplementation* self, const char* feature, const char* version);
} QVDomImplementationTable;

struct QVDomImplementation {
  const QVDomImplementationTable* table;
};

/* The node type of a handle, read through entry 3 of its table. */
#define QV_DOM_NODE_TYPE(handle) ((handle)->table->getNodeType(handle))

/* The entry numbers are the interface: each member is pinned to its
 * position, counted in function pointers from 0, and each table to its
 * size, so a change of order or size fails to compile. */
#ifdef __cplusplus
#define QV_DOM_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define QV_DOM_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif
#define QV_DOM_ENTRY(Table, member, n) \
  QV_DOM_STATIC_ASSERT(offsetof(Table, member) == (n) * sizeof(void (*)(void)), #Table "." #member " is entry " #n)
#define QV_DOM_ENTRIES(Table, n) \
  QV_DOM_STATIC_ASSERT(sizeof(Table) == (n) * sizeof(void (*)(void)), #Table " has " #n " entries")

QV_DOM_STATIC_ASSERT(offsetof(QVDomNode, table) == 0, "a node handle begins with its table");
QV_DOM_STATIC_ASSERT(offsetof(QVDomNodeList, table) == 0, "a node list begins with its table");
QV_DOM_STATIC_ASSERT(offsetof(QVDomNamedNodeMap, table) == 0, "a named node map begins with its table");
QV_DOM_STATIC_ASSERT(offsetof(QVDomImplementation, table) == 0, "an implementation begins with its table");

QV_DOM_ENTRY(QVDomNodeTable, getNodeName, 0);
QV_DOM_ENTRY(QVDomNodeTable, getNodeValue, 1);
QV_DOM_ENTRY(QVDomNodeTable, setNodeValue, 2);
QV_DOM_ENTRY(QVDomNodeTable, getNodeType, 3);
QV_DOM_ENTRY(QVDomNodeTable, getParentNode, 4);
QV_DOM_ENTRY(QVDomNodeTable, getChildNodes, 5);
QV_DOM_ENTRY(QVDomNodeTable, getFirstChild, 6);
QV_DOM_ENTRY(QVDomNodeTable, getLastChild, 7);
QV_DOM_ENTRY(QVDomNodeTable, getPreviousSibling, 8);
QV_DOM_ENTRY(QVDomNodeTable, getNextSibling, 9);
QV_DOM_ENTRY(QVDomNodeTable, getAttributes, 10);
QV_DOM_ENTRY(QVDomNodeTable, getOwnerDocument, 11);
QV_DOM_ENTRY(QVDomNodeTable, insertBefore, 12);
QV_DOM_ENTRY(QVDomNodeTable, replaceChild, 13);
QV_DOM_ENTRY(QVDomNodeTable, removeChild, 14);
QV_DOM_ENTRY(QVDomNodeTable, appendChild, 15);
QV_DOM_ENTRY(QVDomNodeTable, hasChildNodes, 16);
QV_DOM_ENTRY(QVDomNodeTable, cloneNode, 17);
QV_DOM_ENTRIES(QVDomNodeTable, 18);

QV_DOM_ENTRY(QVDomElementTable, node, 0);
QV_DOM_ENTRY(QVDomElementTable, getTagName, 18);
QV_DOM_ENTRY(QVDomElementTable, getAttribute, 19);
QV_DOM_ENTRY(QVDomElementTable, setAttribute, 20);
QV_DOM_ENTRY(QVDomElementTable, removeAttribute, 21);
QV_DOM_ENTRY(QVDomElementTable, getAttributeNode, 22);
QV_DOM_ENTRY(QVDomElementTable, setAttributeNode, 23);
QV_DOM_ENTRY(QVDomElementTable, removeAttributeNode, 24);
QV_DOM_ENTRY(QVDomElementTable, getElementsByTagName, 25);
QV_DOM_ENTRY(QVDomElementTable, normalize, 26);
QV_DOM_ENTRIES(QVDomElementTable, 27);

QV_DOM_ENTRY(QVDomAttrTable, node, 0);
QV_DOM_ENTRY(QVDomAttrTable, getName, 18);
QV_DOM_ENTRY(QVDomAttrTable, getSpecified, 19);
QV_DOM_ENTRY(QVDomAttrTable, getValue, 20);
QV_DOM_ENTRY(QVDomAttrTable, setValue, 21);
QV_DOM_ENTRIES(QVDomAttrTable, 22);

QV_DOM_ENTRY(QVDomCharacterDataTable, node, 0);
QV_DOM_ENTRY(QVDomCharacterDataTable, getData, 18);
QV_DOM_ENTRY(QVDomCharacterDataTable, setData, 19);
QV_DOM_ENTRY(QVDomCharacterDataTable, getLength, 20);
QV_DOM_ENTRY(QVDomCharacterDataTable, substringData, 21);
QV_DOM_ENTRY(QVDomCharacterDataTable, appendData, 22);
QV_DOM_ENTRY(QVDomCharacterDataTable, insertData, 23);
QV_DOM_ENTRY(QVDomCharacterDataTable, deleteData, 24);
QV_DOM_ENTRY(QVDomCharacterDataTable, replaceData, 25);
QV_DOM_ENTRIES(QVDomCharacterDataTable, 26);

QV_DOM_ENTRY(QVDomTextTable, characterData, 0);
QV_DOM_ENTRY(QVDomTextTable, splitText, 26);
QV_DOM_ENTRIES(QVDomTextTable, 27);

QV_DOM_ENTRY(QVDomDocumentTable, node, 0);
QV_DOM_ENTRY(QVDomDocumentTable, getDoctype, 18);
QV_DOM_ENTRY(QVDomDocumentTable, getImplementation, 19);
QV_DOM_ENTRY(QVDomDocumentTable, getDocumentElement, 20);
QV_DOM_ENTRY(QVDomDocumentTable, getElementsByTagName, 21);
QV_DOM_ENTRY(QVDomDocumentTable, createElement, 22);
QV_DOM_ENTRY(QVDomDocumentTable, createDocumentFragment, 23);
QV_DOM_ENTRY(QVDomDocumentTable, createTextNode, 24);
QV_DOM_ENTRY(QVDomDocumentTable, createComment, 25);
QV_DOM_ENTRY(QVDomDocumentTable, createCDATASection, 26);
QV_DOM_ENTRY(QVDomDocumentTable, createProcessingInstruction, 27);
QV_DOM_ENTRY(QVDomDocumentTable, createAttribute, 28);
QV_DOM_ENTRY(QVDomDocumentTable, createEntityReference, 29);
QV_DOM_ENTRIES(QVDomDocumentTable, 30);

QV_DOM_ENTRY(QVDomDocumentTypeTable, node, 0);
QV_DOM_ENTRY(QVDomDocumentTypeTable, getName, 18);
QV_DOM_ENTRY(QVDomDocumentTypeTable, getEntities, 19);
QV_DOM_ENTRY(QVDomDocumentTypeTable, getNotations, 20);
QV_DOM_ENTRIES(QVDomDocumentTypeTable, 21);

QV_DOM_ENTRY(QVDomEntityTable, node, 0);
QV_DOM_ENTRY(QVDomEntityTable, getPublicId, 18);
QV_DOM_ENTRY(QVDomEntityTable, getSystemId, 19);
QV_DOM_ENTRY(QVDomEntityTable, getNotationName, 20);
QV_DOM_ENTRIES(QVDomEntityTable, 21);

QV_DOM_ENTRY(QVDomNotationTable, node, 0);
QV_DOM_ENTRY(QVDomNotationTable, getPublicId, 18);
QV_DOM_ENTRY(QVDomNotationTable, getSystemId, 19);
QV_DOM_ENTRIES(QVDomNotationTable, 20);

QV_DOM_ENTRY(QVDomProcessingInstructionTable, node, 0);
QV_DOM_ENTRY(QVDomProcessingInstructionTable, getTarget, 18);
QV_DOM_ENTRY(QVDomProcessingInstructionTable, getData, 19);
QV_DOM_ENTRY(QVDomProcessingInstructionTable, setData, 20);
QV_DOM_ENTRIES(QVDomProcessingInstructionTable, 21);

QV_DOM_ENTRY(QVDomEntityReferenceTable, node, 0);
QV_DOM_ENTRIES(QVDomEntityReferenceTable, 18);

QV_DOM_ENTRY(QVDomNodeListTable, getLength, 0);
QV_DOM_ENTRY(QVDomNodeListTable, item, 1);
QV_DOM_ENTRIES(QVDomNodeListTable, 2);

QV_DOM_ENTRY(QVDomNamedNodeMapTable, getNamedItem, 0);
QV_DOM_ENTRY(QVDomNamedNodeMapTable, setNamedItem, 1);
QV_DOM_ENTRY(QVDomNamedNodeMapTable, getLength, 2);
QV_DOM_ENTRY(QVDomNamedNodeMapTable, item, 3);
QV_DOM_ENTRY(QVDomNamedNodeMapTable, removeNamedItem, 4);
QV_DOM_ENTRIES(QVDomNamedNodeMapTable, 5);

QV_DOM_ENTRY(QVDomImplementationTable, hasFeature, 0);
QV_DOM_ENTRIES(QVDomImplementationTable, 1);

#ifdef __cplusplus
}
#endif

#endif /* QV_CORE_DOM_INTERFACE_H */
