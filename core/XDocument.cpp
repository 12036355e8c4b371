/*
 * Implements the document node: it creates nodes, owns those not yet in a tree, and owns the node
 * lists it hands out. The create operations turn a qualified name into a namespace and a local
 * name, have the type registry build the object, and put the result on the detached list. Whatever
 * is still on that list when the document dies is deleted with it, so a node that gets another
 * owner must be taken off first. Tag name queries reuse one list for each root and name. The free
 * functions at the end answer questions of membership and ancestry.
 */
#include "core/XDocument.h"

#include <cstring>
#include <string>

#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XType.h"

IMPLEMENT_XTYPE(XDocument)

namespace {

XDocument* Doc(QVDomNode* self) { return xdom::SelfAs<XDocument>(self); }

QVDomNode* GetDoctype(QVDomNode* s) { return Doc(s)->getDoctype(); }
QVDomImplementation* GetImplementation(QVDomNode* s) { return Doc(s)->getImplementation(); }
QVDomNode* GetDocumentElement(QVDomNode* s) { return Doc(s)->getDocumentElement(); }
QVDomNodeList* GetElementsByTagName(QVDomNode* s, const char* name) { return Doc(s)->getElementsByTagName(name); }
QVDomNode* CreateElement(QVDomNode* s, const char* tagName) { return Doc(s)->createElement(tagName); }
QVDomNode* CreateDocumentFragment(QVDomNode* s) { return Doc(s)->createDocumentFragment(); }
QVDomNode* CreateTextNode(QVDomNode* s, const char* data) { return Doc(s)->createTextNode(data); }
QVDomNode* CreateComment(QVDomNode* s, const char* data) { return Doc(s)->createComment(data); }
QVDomNode* CreateCDATASection(QVDomNode* s, const char* data) { return Doc(s)->createCDATASection(data); }
QVDomNode* CreateProcessingInstruction(QVDomNode* s, const char* target, const char* data) {
  return Doc(s)->createProcessingInstruction(target, data);
}
QVDomNode* CreateAttribute(QVDomNode* s, const char* name) { return Doc(s)->createAttribute(name); }
QVDomNode* CreateEntityReference(QVDomNode* s, const char* name) { return Doc(s)->createEntityReference(name); }

// Matched by position, so the order must follow the table type. The table's address also
// identifies a document: FromInterface accepts only nodes that carry it.
constexpr QVDomDocumentTable kDocumentTable = {
    xdom::NodeEntries(), GetDoctype,    GetImplementation,           GetDocumentElement,
    GetElementsByTagName, CreateElement, CreateDocumentFragment,     CreateTextNode,
    CreateComment,        CreateCDATASection, CreateProcessingInstruction, CreateAttribute,
    CreateEntityReference};

int32_t HasFeature(QVDomImplementation*, const char* feature, const char* version) {
  return DOMImplementation::hasFeature(feature, version);
}

constexpr QVDomImplementationTable kImplementationTable = {HasFeature};

// Keeps null apart from an empty text, which is interned like any other.
const char* InternOrNull(const char* text) { return text ? InternSymbol(text) : nullptr; }

}  // namespace

DOMImplementation::DOMImplementation() : QVDomImplementation{&kImplementationTable} {}

// The feature must be exactly "XML" or "xml", and a null version accepts any. So ("xml", null) and
// ("XML", "1.0") give TRUE, while ("XML", "2.0") and ("Xml", null) give FALSE.
BOOL DOMImplementation::hasFeature(const char* feature, const char* version) {
  if (!feature) return FALSE;
  if (std::strcmp(feature, "XML") != 0 && std::strcmp(feature, "xml") != 0) return FALSE;
  return !version || std::strcmp(version, "1.0") == 0;
}

void XDocument::RegisterType(XType& t) {
  t.SetClassName("XDocument");
  t.SetFunctions(&XType::CreateObject<XDocument>, &xdom::ToOwnInterface<XDocument>, &xdom::FromOwnInterface);
  t.SetNamespace(g_atomXNode);
  t.SetNodeName("#document");
  t.SetNodeType(QV_DOM_DOCUMENT_NODE);
  t.RegisterOwnNames();
}

XDocument::XDocument() : m_interface(&kDocumentTable.node, this) { Init(); }

XDocument::XDocument(QVDomNode* documentElement) : m_interface(&kDocumentTable.node, this) {
  Init();
  m_documentElement = documentElement;
}

// Takes over neither the document element nor the detached nodes nor the lists of the source. Init
// gives the copy its own helpers and sets the namespace back to g_atomTex.
XDocument::XDocument(const XDocument& source) : XNode(source), m_interface(&kDocumentTable.node, this) { Init(); }

// Runs in the constructor bodies because the detached list needs the finished m_interface. The
// document is its own owner document.
void XDocument::Init() {
  SetOwnerDocumentField(this);
  m_implementation = std::make_unique<DOMImplementation>();
  m_detached = std::make_unique<XNodeList>(GetInterface());
  m_namespace = g_atomTex;
}

XDocument::~XDocument() {
  m_implementation.reset();
  // Deleting a node deletes its subtree; none of those nodes is on the list.
  // Attribute nodes go last: an element deleted here lets go of the nodes
  // of its attribute map, which must still be alive then.
  std::vector<XNode*> attributes;
  // Each node leaves the list before it is deleted, so the list never holds a deleted node, and
  // the loop also takes nodes that are added while it runs.
  while (QVDomNode* node = m_detached->RemoveHead()) {
    XNode* impl = AsXNode(DomNodeFromInterface(node));
    if (!impl) continue;
    // The node must not point to this half-destroyed document while it is deleted.
    impl->SetOwnerDocumentField(nullptr);
    if (node->table->getNodeType(node) == QV_DOM_ATTRIBUTE_NODE)
      attributes.push_back(impl);
    else
      DeleteChild(impl);
  }
  for (XNode* attribute : attributes) DeleteChild(attribute);
  m_detached.reset();
  // These entries are bare pointers to lists that m_nodeLists owns, so they go before the lists
  // do.
  m_elementLists.clear();
  m_nodeLists.clear();
  m_namedNodeMaps.clear();
}

XObject* XDocument::Clone() const { return new XDocument(*this); }

XDocument* XDocument::FromInterface(QVDomNode* node) {
  if (!node || node->table != &kDocumentTable.node) return nullptr;
  return Doc(node);
}

// The document element is the only child entered here; without one the child list stays empty.
void XDocument::FillChildList() {
  if (m_documentElement) AddToChildList(m_documentElement);
}

// Makes the document responsible for deleting the node. Removing it before appending keeps it on
// the list once even when it is added twice; a second entry would make the destructor delete it
// twice.
void XDocument::AddDetachedNode(QVDomNode* node) {
  if (!node) return;
  XNode* impl = AsXNode(DomNodeFromInterface(node));
  if (impl) impl->SetOwnerDocumentField(this);
  m_detached->Remove(node);
  m_detached->Append(node);
}

// Ends the document's responsibility for the node, which from here on must be deleted by its new
// owner. The owner field is cleared even if the node was not on the list.
void XDocument::RemoveDetachedNode(QVDomNode* node) {
  if (!node) return;
  XNode* impl = AsXNode(DomNodeFromInterface(node));
  if (impl) impl->SetOwnerDocumentField(nullptr);
  m_detached->Remove(node);
}

// Only "mml" is translated; any other prefix is itself the namespace, so "XNode" gives the
// interned "XNode". Interned texts are equal exactly when their pointers are, hence the plain
// comparison.
const char* XDocument::MapPrefixToNamespace(const char* prefix) {
  if (!prefix) return nullptr;
  const char* interned = InternSymbol(prefix);
  return interned == InternSymbol("mml") ? g_atomMathML : interned;
}

// "mml:mi" gives g_atomMathML, "XNode:#text" gives "XNode", and "section", having no colon, gives
// the document's current namespace.
const char* XDocument::NamespaceOfQualifiedName(const char* qualifiedName) {
  const char* colon = qualifiedName ? std::strchr(qualifiedName, ':') : nullptr;
  if (!colon) return m_namespace;
  // The temporary string may end with this statement, because the answer is an interned text or an
  // atom and never points into it.
  return MapPrefixToNamespace(std::string(qualifiedName, colon).c_str());
}

// Splits at the first colon, like NamespaceOfQualifiedName: "mml:mi" gives "mi", and "a:b:c" gives
// "b:c".
const char* LocalNameOf(const char* qualifiedName) {
  if (!qualifiedName) return nullptr;
  const char* colon = std::strchr(qualifiedName, ':');
  return InternSymbol(colon ? colon + 1 : qualifiedName);
}

void XDocument::SetNamespace(const char* nameSpace) { m_namespace = InternOrNull(nameSpace); }

// The meaning of the argument depends on the node type: a tag or attribute name, a text, or a
// target. Null comes back when the name is null or no object could be made; otherwise the node
// starts out detached and belongs to the document.
QVDomNode* XDocument::CreateNode(int nodeType, const char* qualifiedName, const void* argument) {
  if (!qualifiedName) return nullptr;
  XObject* object =
      CreateNodeByElement(nodeType, NamespaceOfQualifiedName(qualifiedName), LocalNameOf(qualifiedName), argument);
  if (!object) return nullptr;
  QVDomNode* node = InterfaceFromNode(object);
  AddDetachedNode(node);
  return node;
}

// The vector holds pointers to the lists, so a list keeps its address when the vector grows. It
// lives until DeleteNodeList or the end of the document.
XNodeList* XDocument::CreateNodeList() {
  m_nodeLists.push_back(std::make_unique<XNodeList>(GetInterface(), XNodeList::kSnapshot));
  return m_nodeLists.back().get();
}

// Searches from the newest list back, and ignores a list that is not found. A list from
// ElementsByTagNameList must not be passed here, because m_elementLists would keep pointing to it.
void XDocument::DeleteNodeList(XNodeList* list) {
  for (auto it = m_nodeLists.end(); it != m_nodeLists.begin();) {
    --it;
    if (it->get() == list) {
      m_nodeLists.erase(it);
      return;
    }
  }
}

// The same root and name always get the same list object, emptied for refilling, so a new query
// also changes what an earlier caller holds. A null name is a key of its own and stands for all
// elements.
XNodeList* XDocument::ElementsByTagNameList(QVDomNode* root, const char* name) {
  XNodeList*& list = m_elementLists[{root, InternOrNull(name)}];
  if (!list) list = CreateNodeList();
  list->Clear();
  return list;
}

// Empties the lists but keeps them and their keys, so pointers already handed out stay valid and
// the next query fills them again.
void XDocument::ClearElementLists() {
  for (auto& [key, list] : m_elementLists) list->Clear();
}

// The namespace is compared by pointer, so it must be one of the two atoms themselves and not a
// text that merely reads the same. It is given directly here, so the name parsing of CreateNode is
// bypassed.
QVDomNode* XDocument::CreateTextInNamespace(const char* nameSpace, const char* text) {
  if (!nameSpace || (nameSpace != g_atomTex && nameSpace != g_atomMathML)) return nullptr;
  XObject* object = CreateNodeByElement(QV_DOM_TEXT_NODE, nameSpace, "#text", text);
  if (!object) return nullptr;
  QVDomNode* node = InterfaceFromNode(object);
  AddDetachedNode(node);
  return node;
}

// The placeholder is a detached node like any other: an edit may put it
// into the tree, where layout may delete it. It is known by its handle's
// id, which no other node ever gets, and made anew when it is gone or no
// longer detached.
QVDomNode* XDocument::GetPlaceholderNode() {
  // The address alone proves nothing, as a new node may have taken the place of a deleted one; the
  // id tells them apart. This has to be settled before the detached list is asked.
  const bool alive = m_placeholder && HandleIdOf(m_placeholder) == m_placeholderId;
  if (!alive || !IsDetachedNode(m_placeholder)) {
    m_placeholder = createComment("internal placeholder");
    m_placeholderId = RegisterHandle(m_placeholder, THandleKind::kNode);
  }
  return m_placeholder;
}

// A null name acts like "*". The answer is filled at the call and does not follow later edits; the
// next query for the same name refills the same list.
XNodeList* XDocument::getElementsByTagName(const char* name) {
  if (!m_documentElement) return XNodeList::SharedEmpty();
  // "*" matches every element.
  const char* match = name && std::strcmp(name, "*") != 0 ? InternSymbol(name) : nullptr;
  XNodeList* list = ElementsByTagNameList(m_documentElement, match);
  if (XNode* root = AsXNode(DomNodeFromInterface(m_documentElement))) root->CollectElementsByTagName(match, list);
  return list;
}

// The local name serves twice, to find the class and as its argument: "mml:mi" looks up "mi" in
// g_atomMathML and passes "mi".
QVDomNode* XDocument::createElement(const char* tagName) {
  if (!tagName) return nullptr;
  return CreateNode(QV_DOM_ELEMENT_NODE, tagName, LocalNameOf(tagName));
}

// The "XNode:" prefix fixes the namespace of the lookup, whatever the document's current one is.
QVDomNode* XDocument::createDocumentFragment() {
  return CreateNode(QV_DOM_DOCUMENT_FRAGMENT_NODE, "XNode:#document-fragment", nullptr);
}

QVDomNode* XDocument::createTextNode(const char* data) {
  return CreateNode(QV_DOM_TEXT_NODE, "XNode:#text", InternOrNull(data));
}

// Having no prefix, the name is looked up in the document's current namespace, so SetNamespace
// affects which class is made; the same goes for CDATA sections.
QVDomNode* XDocument::createComment(const char* data) {
  return CreateNode(QV_DOM_COMMENT_NODE, "#comment", InternOrNull(data));
}

QVDomNode* XDocument::createCDATASection(const char* data) {
  return CreateNode(QV_DOM_CDATA_SECTION_NODE, "#cdata-section", InternOrNull(data));
}

QVDomNode* XDocument::createProcessingInstruction(const char* target, const char* data) {
  if (!target) return nullptr;
  QVDomNode* node = CreateNode(QV_DOM_PROCESSING_INSTRUCTION_NODE, "XNode:#processing-instruction", InternSymbol(target));
  // A null data leaves the data empty: through setData it would arm the
  // namespace query instead.
  if (node && data) {
    auto* table = reinterpret_cast<const QVDomProcessingInstructionTable*>(node->table);
    table->setData(node, data);
  }
  return node;
}

QVDomNode* XDocument::createAttribute(const char* name) {
  if (!name) return nullptr;
  return CreateNode(QV_DOM_ATTRIBUTE_NODE, "XNode:#attribute", InternSymbol(name));
}

QVDomNode* XDocument::createEntityReference(const char* name) {
  if (!name) return nullptr;
  return CreateNode(QV_DOM_ENTITY_REFERENCE_NODE, "XNode:#entity-reference", InternSymbol(name));
}

BOOL IsNodeOfDocument(QVDomNode* document, QVDomNode* node) {
  return document && node && node->table->getOwnerDocument(node) == document;
}

BOOL IsAttributeOfDocument(QVDomNode* document, QVDomNode* node) {
  return IsNodeOfDocument(document, node) && node->table->getNodeType(node) == QV_DOM_ATTRIBUTE_NODE;
}

// The shared empty list has no document of its own and is answered for any of them, so it passes
// first, even with a null document.
BOOL IsNodeListOfDocument(QVDomNode* document, QVDomNodeList* list) {
  if (list == XNodeList::SharedEmpty()) return TRUE;
  return document && list && XNodeList::FromInterface(list)->GetOwnerDocument() == document;
}

BOOL IsNamedNodeMapOfDocument(QVDomNode* document, QVDomNamedNodeMap* map) {
  return document && map && XNamedNodeMap::FromInterface(map)->GetOwnerDocument() == document;
}

// Climbs from b through the parents, so a node counts as its own ancestor. A null a or b gives
// FALSE. An attribute has no parent node, so it is not found below its element.
BOOL IsAncestorOrSelf(QVDomNode* a, QVDomNode* b) {
  if (!a) return FALSE;
  for (QVDomNode* node = b; node; node = node->table->getParentNode(node))
    if (node == a) return TRUE;
  return FALSE;
}

// The condition for putting a below b without closing a cycle in the tree; a null a passes.
BOOL IsNotAncestorOrSelf(QVDomNode* a, QVDomNode* b) { return !a || !IsAncestorOrSelf(a, b); }
