// Each wrapper operation: wrapper arguments become handles (after one
// getNodeType call each), the host entry is called with the wrapper's
// instance and handle, a negative result throws, and node, list, map and
// implementation results come back as their wrappers.
#include "addins/treevane/Wrappers.h"

namespace treevane {
namespace {

// Puts C++ objects in front of the host's C function table. A wrapper method passes its instance
// and handle to the matching entry, and the answer goes through ThrowIfDOMError, apart from a few
// document calls that return it raw. Handles that come back are turned into wrappers by the one
// cache, which owns them and gives the same handle the same wrapper until Clear. Both globals must
// be set, by SetHost and CreateCache, before a wrapper is used; without them the calls throw
// instead of following a null pointer.
QAHostFuncs* g_host = nullptr;
CNodeWrapperCache* g_cache = nullptr;

// For callers that need the cache to exist: a missing one becomes a DOMException. Code that can
// cope without it tests Cache() instead.
CNodeWrapperCache& TheCache() {
  if (!g_cache) throw new DOMException(QA_INTERNAL_ERROR);
  return *g_cache;
}

// The host returns a string as an address in an integer, with negative values kept for errors.
// Zero becomes a null pointer, so callers must expect null. The text is neither copied nor freed
// here.
const char* Str(intptr_t value) { return reinterpret_cast<const char*>(ThrowIfDOMError(value)); }
// Checked at full width and only then narrowed to int, so the sign test sees the host's own value.
int Num(intptr_t value) { return int(ThrowIfDOMError(value)); }
void Done(intptr_t value) { ThrowIfDOMError(value); }

// Declared without a general body: only the four result types specialised below can be used.
template <class T>
T* Wrap(QAInstance* instance, intptr_t value);
template <>
DOMNode* Wrap(QAInstance* instance, intptr_t value) {
  // The error check comes before the cache, so a negative code is never taken for a handle and
  // stored.
  return TheCache().WrapNode(instance, ThrowIfDOMError(value));
}
template <>
DOMNodeList* Wrap(QAInstance* instance, intptr_t value) {
  return TheCache().WrapList(instance, ThrowIfDOMError(value));
}
template <>
DOMNamedNodeMap* Wrap(QAInstance* instance, intptr_t value) {
  return TheCache().WrapMap(instance, ThrowIfDOMError(value));
}
template <>
DOMDOMImplementation* Wrap(QAInstance* instance, intptr_t value) {
  return TheCache().WrapImplementation(instance, ThrowIfDOMError(value));
}

// A wrapper argument's handle: its node type is asked first (a host call
// that throws for a handle the host no longer answers).
QVDomNode* Arg(DOMNode* node) {
  // A null wrapper becomes a null handle and is left to the host to judge; there is no node to ask
  // for its type.
  if (!node) return nullptr;
  node->getNodeType();
  return node->Node();
}

// Lists and maps keep their handle untyped in m_handle; these casts give it back the type the host
// entry expects.
QVDomNodeList* ListOf(void* h) { return static_cast<QVDomNodeList*>(h); }
QVDomNamedNodeMap* MapOf(void* h) { return static_cast<QVDomNamedNodeMap*>(h); }

}  // namespace

// Only negative values are errors: -3 throws, while 0 and 5 come back unchanged. The exception is
// allocated with new, so whoever catches it must call Delete, as Guarded and the node panel do.
intptr_t ThrowIfDOMError(intptr_t value) {
  if (value < 0) throw new DOMException(value);
  return value;
}

// Only the pointer is kept, so the table must stay valid until QA_Shutdown sets it to null.
void SetHost(QAHostFuncs* host) { g_host = host; }

// Looked up anew for each call, so a wrapper used after shutdown throws rather than calling
// through an old table.
QAHostFuncs& Host() {
  if (!g_host) throw new DOMException(QA_INTERNAL_ERROR);
  return *g_host;
}

// May be null, before CreateCache and after DeleteCache; Evaluate tests for that.
CNodeWrapperCache* Cache() { return g_cache; }
void CreateCache() {
  // A repeated initialisation starts with an empty cache, and wrappers from the earlier one are
  // destroyed. Deleting null does nothing, so the first call needs no special case.
  delete g_cache;
  g_cache = new CNodeWrapperCache;
}
void DeleteCache() {
  delete g_cache;
  // Reset to null because this runs twice in a normal end, from QA_Shutdown and again from
  // ExitInstance; the second call then has nothing to delete.
  g_cache = nullptr;
}

// Stands for the first two arguments of every node entry, so it works only inside members of
// DOMNode and its subclasses.
#define NODE m_instance, Node()

const char* DOMNode::getNodeName() { return Str(Host().DOMNode_getNodeName(NODE)); }
const char* DOMNode::getNodeValue() { return Str(Host().DOMNode_getNodeValue(NODE)); }
void DOMNode::setNodeValue(const char* value) { Done(Host().DOMNode_setNodeValue(NODE, value)); }
// Goes through the host and may throw, which is what Arg relies on. WrapNode asks the handle's own
// table instead.
int DOMNode::getNodeType() { return Num(Host().DOMNode_getNodeType(NODE)); }
// As with the other navigation calls, a zero handle comes back as null, here for a node without a
// parent.
DOMNode* DOMNode::getParentNode() { return Wrap<DOMNode>(m_instance, Host().DOMNode_getParentNode(NODE)); }
DOMNodeList* DOMNode::getChildNodes() { return Wrap<DOMNodeList>(m_instance, Host().DOMNode_getChildNodes(NODE)); }
DOMNode* DOMNode::getFirstChild() { return Wrap<DOMNode>(m_instance, Host().DOMNode_getFirstChild(NODE)); }
DOMNode* DOMNode::getLastChild() { return Wrap<DOMNode>(m_instance, Host().DOMNode_getLastChild(NODE)); }
DOMNode* DOMNode::getPreviousSibling() {
  return Wrap<DOMNode>(m_instance, Host().DOMNode_getPreviousSibling(NODE));
}
DOMNode* DOMNode::getNextSibling() { return Wrap<DOMNode>(m_instance, Host().DOMNode_getNextSibling(NODE)); }
DOMNamedNodeMap* DOMNode::getAttributes() {
  return Wrap<DOMNamedNodeMap>(m_instance, Host().DOMNode_getAttributes(NODE));
}
DOMNode* DOMNode::getOwnerDocument() { return Wrap<DOMNode>(m_instance, Host().DOMNode_getOwnerDocument(NODE)); }
DOMNode* DOMNode::insertBefore(DOMNode* newChild, DOMNode* refChild) {
  // Both arguments are checked in statements of their own, before the edit is called. If either
  // one throws, the host has not yet been asked to change anything.
  QVDomNode* n = Arg(newChild);
  QVDomNode* r = Arg(refChild);
  return Wrap<DOMNode>(m_instance, Host().DOMNode_insertBefore(NODE, n, r));
}
DOMNode* DOMNode::replaceChild(DOMNode* newChild, DOMNode* oldChild) {
  QVDomNode* n = Arg(newChild);
  QVDomNode* o = Arg(oldChild);
  // The explorer takes the result as the node that was replaced and puts it among its recycled
  // nodes.
  return Wrap<DOMNode>(m_instance, Host().DOMNode_replaceChild(NODE, n, o));
}
DOMNode* DOMNode::removeChild(DOMNode* oldChild) {
  QVDomNode* o = Arg(oldChild);
  return Wrap<DOMNode>(m_instance, Host().DOMNode_removeChild(NODE, o));
}
DOMNode* DOMNode::appendChild(DOMNode* newChild) {
  QVDomNode* n = Arg(newChild);
  return Wrap<DOMNode>(m_instance, Host().DOMNode_appendChild(NODE, n));
}
bool DOMNode::hasChildNodes() { return Num(Host().DOMNode_hasChildNodes(NODE)) != 0; }
DOMNode* DOMNode::cloneNode(bool deep) {
  // The host entry takes an integer flag: 1 copies the subtree too, 0 the node alone.
  return Wrap<DOMNode>(m_instance, Host().DOMNode_cloneNode(NODE, deep ? 1 : 0));
}

const char* DOMElement::getTagName() { return Str(Host().DOMElement_getTagName(NODE)); }
const char* DOMElement::getAttribute(const char* name) { return Str(Host().DOMElement_getAttribute(NODE, name)); }
void DOMElement::setAttribute(const char* name, const char* value) {
  Done(Host().DOMElement_setAttribute(NODE, name, value));
}
void DOMElement::removeAttribute(const char* name) { Done(Host().DOMElement_removeAttribute(NODE, name)); }
DOMNode* DOMElement::getAttributeNode(const char* name) {
  return Wrap<DOMNode>(m_instance, Host().DOMElement_getAttributeNode(NODE, name));
}
DOMNode* DOMElement::setAttributeNode(DOMNode* attr) {
  // Attribute nodes passed as arguments go through the same check as child nodes before the host
  // sees them.
  QVDomNode* a = Arg(attr);
  return Wrap<DOMNode>(m_instance, Host().DOMElement_setAttributeNode(NODE, a));
}
DOMNode* DOMElement::removeAttributeNode(DOMNode* attr) {
  QVDomNode* a = Arg(attr);
  return Wrap<DOMNode>(m_instance, Host().DOMElement_removeAttributeNode(NODE, a));
}
DOMNodeList* DOMElement::getElementsByTagName(const char* name) {
  return Wrap<DOMNodeList>(m_instance, Host().DOMElement_getElementsByTagName(NODE, name));
}
void DOMElement::normalize() { Done(Host().DOMElement_normalize(NODE)); }

const char* DOMAttribute::getName() { return Str(Host().DOMAttribute_getName(NODE)); }
bool DOMAttribute::getSpecified() { return Num(Host().DOMAttribute_getSpecified(NODE)) != 0; }
const char* DOMAttribute::getValue() { return Str(Host().DOMAttribute_getValue(NODE)); }
void DOMAttribute::setValue(const char* value) { Done(Host().DOMAttribute_setValue(NODE, value)); }

const char* DOMCharacterData::getData() { return Str(Host().DOMCharacterData_getData(NODE)); }
void DOMCharacterData::setData(const char* data) { Done(Host().DOMCharacterData_setData(NODE, data)); }
int DOMCharacterData::getLength() { return Num(Host().DOMCharacterData_getLength(NODE)); }
const char* DOMCharacterData::substringData(int offset, int count) {
  // Offset and count are passed on as given; range checking is left to the host, whose negative
  // answer would throw.
  return Str(Host().DOMCharacterData_substringData(NODE, offset, count));
}
void DOMCharacterData::appendData(const char* text) { Done(Host().DOMCharacterData_appendData(NODE, text)); }
void DOMCharacterData::insertData(int offset, const char* text) {
  Done(Host().DOMCharacterData_insertData(NODE, offset, text));
}
void DOMCharacterData::deleteData(int offset, int count) {
  Done(Host().DOMCharacterData_deleteData(NODE, offset, count));
}
void DOMCharacterData::replaceData(int offset, int count, const char* text) {
  Done(Host().DOMCharacterData_replaceData(NODE, offset, count, text));
}
DOMNode* DOMText::splitText(int offset) { return Wrap<DOMNode>(m_instance, Host().DOMText_splitText(NODE, offset)); }

const char* DOMEntity::getPublicId() { return Str(Host().DOMEntity_getPublicId(NODE)); }
const char* DOMEntity::getSystemId() { return Str(Host().DOMEntity_getSystemId(NODE)); }
const char* DOMEntity::getNotationName() { return Str(Host().DOMEntity_getNotationName(NODE)); }
const char* DOMProcessingInstruction::getTarget() { return Str(Host().DOMProcessingInstruction_getTarget(NODE)); }
const char* DOMProcessingInstruction::getData() { return Str(Host().DOMProcessingInstruction_getData(NODE)); }
void DOMProcessingInstruction::setData(const char* data) {
  Done(Host().DOMProcessingInstruction_setData(NODE, data));
}

// The static type is only DOMNode, though the object is a DOMDocumentType whenever the host
// reports that node type; callers need a cast to reach its own methods.
DOMNode* DOMDocument::getDoctype() { return Wrap<DOMNode>(m_instance, Host().DOMDocument_getDoctype(NODE)); }
DOMDOMImplementation* DOMDocument::getImplementation() {
  return Wrap<DOMDOMImplementation>(m_instance, Host().DOMDocument_getImplementation(NODE));
}
DOMNode* DOMDocument::getDocumentElement() {
  return Wrap<DOMNode>(m_instance, Host().DOMDocument_getDocumentElement(NODE));
}
DOMNodeList* DOMDocument::getElementsByTagName(const char* name) {
  return Wrap<DOMNodeList>(m_instance, Host().DOMDocument_getElementsByTagName(NODE, name));
}
DOMNode* DOMDocument::createElement(const char* tagName) {
  // Creating a node does not place it in the tree. That takes a separate insertBefore,
  // replaceChild or appendChild.
  return Wrap<DOMNode>(m_instance, Host().DOMDocument_createElement(NODE, tagName));
}
DOMNode* DOMDocument::createDocumentFragment() {
  return Wrap<DOMNode>(m_instance, Host().DOMDocument_createDocumentFragment(NODE));
}
DOMNode* DOMDocument::createTextNode(const char* data) {
  return Wrap<DOMNode>(m_instance, Host().DOMDocument_createTextNode(NODE, data));
}
DOMNode* DOMDocument::createComment(const char* data) {
  return Wrap<DOMNode>(m_instance, Host().DOMDocument_createComment(NODE, data));
}
DOMNode* DOMDocument::createCDATASection(const char* data) {
  return Wrap<DOMNode>(m_instance, Host().DOMDocument_createCDATASection(NODE, data));
}
DOMNode* DOMDocument::createProcessingInstruction(const char* target, const char* data) {
  return Wrap<DOMNode>(m_instance, Host().DOMDocument_createProcessingInstruction(NODE, target, data));
}
DOMNode* DOMDocument::createAttribute(const char* name) {
  return Wrap<DOMNode>(m_instance, Host().DOMDocument_createAttribute(NODE, name));
}
DOMNode* DOMDocument::createEntityReference(const char* name) {
  return Wrap<DOMNode>(m_instance, Host().DOMDocument_createEntityReference(NODE, name));
}
intptr_t DOMDocument::getTexString(DOMNode* node) {
  // Returned raw, without throwing: a negative value is the error code, and the caller must test
  // the sign before using it as text, as Run does. The node's handle is passed without the type
  // query of Arg, and a null node as a null handle.
  return Host().QVDocument_getTexString(NODE, node ? node->Node() : nullptr);
}
intptr_t DOMDocument::getMmlString(DOMNode* node) {
  return Host().QVDocument_getMmlString(NODE, node ? node->Node() : nullptr);
}
void DOMDocument::invalidate() { Done(Host().QVDocument_invalidate(NODE)); }
// The host's answer is returned unchecked, so a failed recomposition does not throw, unlike a
// failed invalidate, and Finish still goes on to rebuild the tree.
int DOMDocument::recomposeAndRedraw() { return Host().QVDocument_recomposeAndRedraw(NODE); }
void DOMDocument::setOwnershipCheck(bool on) { Done(Host().QVDocument_setOwnershipCheck(NODE, on ? 1 : 0)); }

const char* DOMDocumentType::getName() { return Str(Host().DOMDocumentType_getName(NODE)); }
DOMNamedNodeMap* DOMDocumentType::getEntities() {
  return Wrap<DOMNamedNodeMap>(m_instance, Host().DOMDocumentType_getEntities(NODE));
}
DOMNamedNodeMap* DOMDocumentType::getNotations() {
  return Wrap<DOMNamedNodeMap>(m_instance, Host().DOMDocumentType_getNotations(NODE));
}
const char* DOMNotation::getPublicId() { return Str(Host().DOMNotation_getPublicId(NODE)); }
const char* DOMNotation::getSystemId() { return Str(Host().DOMNotation_getSystemId(NODE)); }

#undef NODE

int DOMNodeList::getLength() { return Num(Host().DOMNodeList_getLength(m_instance, ListOf(m_handle))); }
// The index is not checked here. A zero handle gives null, which is why the loops over lists test
// each item before using it.
DOMNode* DOMNodeList::item(int index) {
  return Wrap<DOMNode>(m_instance, Host().DOMNodeList_item(m_instance, ListOf(m_handle), index));
}
DOMNode* DOMNamedNodeMap::getNamedItem(const char* name) {
  return Wrap<DOMNode>(m_instance, Host().DOMNamedNodeMap_getNamedItem(m_instance, MapOf(m_handle), name));
}
DOMNode* DOMNamedNodeMap::setNamedItem(DOMNode* node) {
  // The node is checked like any other argument; the map itself is not a node and has no such
  // query.
  QVDomNode* n = Arg(node);
  return Wrap<DOMNode>(m_instance, Host().DOMNamedNodeMap_setNamedItem(m_instance, MapOf(m_handle), n));
}
int DOMNamedNodeMap::getLength() { return Num(Host().DOMNamedNodeMap_getLength(m_instance, MapOf(m_handle))); }
DOMNode* DOMNamedNodeMap::item(int index) {
  return Wrap<DOMNode>(m_instance, Host().DOMNamedNodeMap_item(m_instance, MapOf(m_handle), index));
}
DOMNode* DOMNamedNodeMap::removeNamedItem(const char* name) {
  return Wrap<DOMNode>(m_instance, Host().DOMNamedNodeMap_removeNamedItem(m_instance, MapOf(m_handle), name));
}
bool DOMDOMImplementation::hasFeature(const char* feature, const char* version) {
  return Num(Host().DOMDOMImplementation_hasFeature(m_instance, static_cast<QVDomImplementation*>(m_handle), feature,
                                                    version)) != 0;
}

DOMDocument* CNodeWrapperCache::GetDocumentWrapper(QAInstance* instance) {
  // The document is asked for with a null implementation handle, so only the instance selects it.
  DOMNode* node = WrapNode(instance, ThrowIfDOMError(Host().DOMDOMImplementation_getDocumentNode(instance, nullptr)));
  // A document handle that answers another type is no document to show.
  auto* document = dynamic_cast<DOMDocument*>(node);
  // No document at all is answered with null; only a handle that turns out to be another kind of
  // node throws.
  if (node && !document) throw new DOMException(QA_DOM_WRONG_DOCUMENT);
  return document;
}

// Keeps one wrapper per handle, so a node reached twice, say as a first child and then as a list
// item, is the same pointer. The explorer depends on this when it uses DOMNode pointers as map
// keys. The wrapper belongs to the cache and callers must not delete it.
DOMNode* CNodeWrapperCache::WrapNode(QAInstance* instance, intptr_t handle) {
  if (handle == 0) return nullptr;
  auto found = nodes_.find(handle);
  // A hit is returned without asking the type again, so an entry must not outlive its handle: a
  // new node at the same address would get the old class.
  if (found != nodes_.end()) return found->second.get();
  // The type straight from the handle's own table (entry 3, which never
  // raises); the handle has just come from the host, so it is alive.
  auto* node = reinterpret_cast<QVDomNode*>(handle);
  int type = node->table->getNodeType(node);
  std::unique_ptr<DOMNode> made;
  // The class chosen here must match the type, since the explorer casts statically to DOMElement
  // after testing only the node type.
  switch (type) {
    case QV_DOM_ELEMENT_NODE: made = std::make_unique<DOMElement>(instance, node); break;
    case QV_DOM_ATTRIBUTE_NODE: made = std::make_unique<DOMAttribute>(instance, node); break;
    case QV_DOM_TEXT_NODE: made = std::make_unique<DOMText>(instance, node); break;
    case QV_DOM_CDATA_SECTION_NODE: made = std::make_unique<DOMCDATASection>(instance, node); break;
    case QV_DOM_ENTITY_REFERENCE_NODE: made = std::make_unique<DOMEntityReference>(instance, node); break;
    case QV_DOM_ENTITY_NODE: made = std::make_unique<DOMEntity>(instance, node); break;
    case QV_DOM_PROCESSING_INSTRUCTION_NODE: made = std::make_unique<DOMProcessingInstruction>(instance, node); break;
    case QV_DOM_COMMENT_NODE: made = std::make_unique<DOMComment>(instance, node); break;
    case QV_DOM_DOCUMENT_NODE: made = std::make_unique<DOMDocument>(instance, node); break;
    case QV_DOM_DOCUMENT_TYPE_NODE: made = std::make_unique<DOMDocumentType>(instance, node); break;
    case QV_DOM_DOCUMENT_FRAGMENT_NODE: made = std::make_unique<DOMDocumentFragment>(instance, node); break;
    case QV_DOM_NOTATION_NODE: made = std::make_unique<DOMNotation>(instance, node); break;
    // A type outside the list still gets the common node methods.
    default: made = std::make_unique<DOMNode>(instance, node); break;
  }
  // Taken before the move, after which made is empty. The map holds unique_ptrs, so the object
  // stays in place when the map grows, and earlier results remain valid.
  DOMNode* result = made.get();
  nodes_.emplace(handle, std::move(made));
  return result;
}

namespace {
// Does for lists, maps and implementations what WrapNode does for nodes, without a type query
// because each of these has a single class.
template <class T>
T* SearchOrCreate(std::unordered_map<intptr_t, std::unique_ptr<T>>& kept, QAInstance* instance, intptr_t handle) {
  if (handle == 0) return nullptr;
  // A new key creates an empty slot, which the next line fills; a known key finds its wrapper
  // already there. Should construction throw, the slot stays empty and the next call fills it.
  auto& slot = kept[handle];
  if (!slot) slot = std::make_unique<T>(instance, reinterpret_cast<void*>(handle));
  return slot.get();
}
}  // namespace

DOMNodeList* CNodeWrapperCache::WrapList(QAInstance* instance, intptr_t handle) {
  return SearchOrCreate(lists_, instance, handle);
}
DOMNamedNodeMap* CNodeWrapperCache::WrapMap(QAInstance* instance, intptr_t handle) {
  return SearchOrCreate(maps_, instance, handle);
}
DOMDOMImplementation* CNodeWrapperCache::WrapImplementation(QAInstance* instance, intptr_t handle) {
  return SearchOrCreate(implementations_, instance, handle);
}

// Destroys the wrappers but leaves the cache ready for use. Every wrapper pointer given out before
// is dead afterwards, including those in an explorer's maps, clipboard and recycled list, so
// Evaluate calls this only when no explorer is open.
void CNodeWrapperCache::Clear() {
  nodes_.clear();
  lists_.clear();
  maps_.clear();
  implementations_.clear();
}

}  // namespace treevane
