/*
 * Implements three DOM nodes around document types: the document type with its entity and notation
 * maps, the entity with its ids, and the entity reference. Each class has a constant function
 * table whose entries lead back to the object, and all three register through one template. The
 * only real work is in the entity reference, which finds its entity by name through the owner
 * document's document type and answers that entity's children as its own.
 */
#include "core/XDocType.h"

#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XType.h"

IMPLEMENT_XTYPE(XDocType)
IMPLEMENT_XTYPE(XEntity)
IMPLEMENT_XTYPE(XEntityRef)

namespace {

const char* DocTypeName(QVDomNode* s) { return xdom::SelfAs<XDocType>(s)->getName(); }
QVDomNamedNodeMap* DocTypeEntities(QVDomNode* s) { return xdom::SelfAs<XDocType>(s)->getEntities(); }
QVDomNamedNodeMap* DocTypeNotations(QVDomNode* s) { return xdom::SelfAs<XDocType>(s)->getNotations(); }

// The entries are matched by position, so their order must follow the table type. The node entries
// come first, which lets a pointer to the node part be cast back to the whole table, as
// ResolveEntity does.
constexpr QVDomDocumentTypeTable kDocTypeTable = {xdom::NodeEntries(), DocTypeName, DocTypeEntities,
                                                  DocTypeNotations};

const char* EntityPublicId(QVDomNode* s) { return xdom::SelfAs<XEntity>(s)->getPublicId(); }
const char* EntitySystemId(QVDomNode* s) { return xdom::SelfAs<XEntity>(s)->getSystemId(); }
const char* EntityNotationName(QVDomNode* s) { return xdom::SelfAs<XEntity>(s)->getNotationName(); }

constexpr QVDomEntityTable kEntityTable = {xdom::NodeEntries(), EntityPublicId, EntitySystemId,
                                           EntityNotationName};

// An entity reference adds no operations to those of a node.
constexpr QVDomEntityReferenceTable kEntityRefTable = {xdom::NodeEntries()};

// The factory argument is untyped; reading it as a name is right only because RegisterNamed
// declares kTakesName for the same types.
template <class C>
XObject* CreateByName(const void* name) {
  return new C(static_cast<const char*>(name));
}

// The class must have a constructor from a name and a GetInterface, which the factory and the
// conversion functions use. The own names are registered last, when class name, namespace and node
// name are set.
template <class C>
void RegisterNamed(XType& t, const char* className, const char* nodeName, int nodeType) {
  t.SetClassName(className);
  t.SetFunctions(&CreateByName<C>, &xdom::ToOwnInterface<C>, &xdom::FromOwnInterface);
  t.SetNamedArgument(XType::kTakesName);
  t.SetNamespace(g_atomXNode);
  t.SetNodeName(nodeName);
  t.SetNodeType(nodeType);
  t.RegisterOwnNames();
}

}  // namespace

void XDocType::RegisterType(XType& t) {
  RegisterNamed<XDocType>(t, "XDocType", "#document-type", QV_DOM_DOCUMENT_TYPE_NODE);
}

XDocType::XDocType() : m_interface(&kDocTypeTable.node, this) {}

XDocType::XDocType(const char* name) : m_interface(&kDocTypeTable.node, this) { SetNodeName(name); }

// The interface must refer to the copy, so it is built here and not taken from the source.
XDocType::XDocType(const XDocType& source)
    : XNode(source), m_interface(&kDocTypeTable.node, this), m_name(source.m_name) {}

XObject* XDocType::Clone() const { return new XDocType(*this); }

void XDocType::SetNodeName(const char* name) { m_name = xdom::InternClassName(classType, name); }

void XEntity::RegisterType(XType& t) { RegisterNamed<XEntity>(t, "XEntity", "#entity", QV_DOM_ENTITY_NODE); }

XEntity::XEntity() : m_interface(&kEntityTable.node, this) {}

XEntity::XEntity(const char* name) : m_interface(&kEntityTable.node, this) { SetNodeName(name); }

// The name and the ids are copied as pointers, so source and copy share the same characters.
XEntity::XEntity(const XEntity& source)
    : XNode(source),
      m_interface(&kEntityTable.node, this),
      m_name(source.m_name),
      m_publicId(source.m_publicId),
      m_systemId(source.m_systemId),
      m_notationName(source.m_notationName) {}

XObject* XEntity::Clone() const { return new XEntity(*this); }

void XEntity::SetNodeName(const char* name) { m_name = xdom::InternClassName(classType, name); }

void XEntityRef::RegisterType(XType& t) {
  RegisterNamed<XEntityRef>(t, "XEntityRef", "#entity-reference", QV_DOM_ENTITY_REFERENCE_NODE);
}

XEntityRef::XEntityRef() : m_interface(&kEntityRefTable.node, this) {}

XEntityRef::XEntityRef(const char* name) : m_interface(&kEntityRefTable.node, this) { SetNodeName(name); }

// m_entity stays null in the copy, which therefore looks up its entity itself, through its own
// owner document, when its children are first asked for.
XEntityRef::XEntityRef(const XEntityRef& source)
    : XNode(source), m_interface(&kEntityRefTable.node, this), m_name(source.m_name) {}

XObject* XEntityRef::Clone() const { return new XEntityRef(*this); }

void XEntityRef::SetNodeName(const char* name) { m_name = xdom::InternClassName(classType, name); }

// Goes from the owner document to its document type, to the entity map and to the item named
// m_name; a gap anywhere gives null. Only a found entity is remembered, so a failed lookup is
// tried again at the next call.
QVDomNode* XEntityRef::ResolveEntity() {
  if (m_entity) return m_entity;
  XDocument* document = OwnerDocumentImpl();
  QVDomNode* doctype = document ? document->getDoctype() : nullptr;
  if (!doctype) return nullptr;
  // getEntities is not a node operation, so the table has to be seen as that of a document type.
  auto* table = reinterpret_cast<const QVDomDocumentTypeTable*>(doctype->table);
  QVDomNamedNodeMap* entities = table->getEntities(doctype);
  if (!entities) return nullptr;
  m_entity = entities->table->getNamedItem(entities, m_name);
  return m_entity;
}

// The children stay those of the entity and are not copied for the reference. An unresolved
// reference answers the shared empty list, never null.
XNodeList* XEntityRef::ChildNodesImpl() {
  QVDomNode* entity = ResolveEntity();
  if (!entity) return XNodeList::SharedEmpty();
  return XNodeList::FromInterface(entity->table->getChildNodes(entity));
}
