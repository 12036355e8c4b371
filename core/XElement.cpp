/*
 * Answers the DOM Element operations: a call goes to the outer if there is one, otherwise names
 * and values are interned and passed to a hook. The default hooks know two attributes, "serial"
 * and "mod-type", and refuse every write. Attribute nodes are made by the owner document when the
 * map is first asked for, and they point back to the element as their parent until its destructor
 * releases them. Tag searches and normalize also start here and use XNode's versions for the rest.
 */
#include "core/XElement.h"

#include <cstring>

#include "core/DOMException.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XEnumTable.h"
#include "core/XType.h"

IMPLEMENT_XTYPE(XElement)

namespace {

// The process-wide element counter: never reset, so serials stay unique.
int g_elementCounter = 0;

// Null stays null and is not interned: as a value it means removal, as a name it matches no
// attribute.
const char* InternOrNull(const char* text) { return text ? InternSymbol(text) : nullptr; }

// Nothing is checked: the caller must know that the node's table really has the Element entries
// after the Node ones.
const QVDomElementTable* ElementTable(QVDomNode* node) {
  return reinterpret_cast<const QVDomElementTable*>(node->table);
}

// The same holds here; Normalize uses it only on nodes that answered the text node type.
const QVDomCharacterDataTable* CharacterDataTable(QVDomNode* node) {
  return reinterpret_cast<const QVDomCharacterDataTable*>(node->table);
}

}  // namespace

// Returns from the calling function, so it has to stand before any work of the element's own.
#define FORWARD_TO_OUTER_ELEMENT(entry, ...)                    \
  if (HasOuter()) {                                             \
    QVDomNode* outer = OuterInterface();                        \
    return ElementTable(outer)->entry(outer, ##__VA_ARGS__);    \
  }

XElement* AsXElement(XDomNode* node) { return dynamic_cast<XElement*>(node); }

void XElement::RegisterType(XType& t) {
  t.SetClassName("XElement");
  t.SetFunctions(&XType::CreateObject<XElement>);
  t.SetNamespace(g_atomXNode);
  t.SetNodeName("#element");
  t.SetNodeType(0);
  t.RegisterOwnNames();
}

XElement::XElement() : m_serial(g_elementCounter++) {}

// Leaves the counter alone; a number from TakeSerial keeps the serial unique.
XElement::XElement(int serial) : m_serial(serial) {}

int XElement::TakeSerial() { return g_elementCounter++; }

// A copy is a new element with its own serial, and it does not share the source's lists.
XElement::XElement(const XElement& source) : XNode(source), m_serial(g_elementCounter++) {}

XElement::~XElement() {
  // The attribute nodes this element adopted belong to the document and
  // outlive the element: they let go of it, so that they read no value
  // rather than a freed element's.
  if (!m_lists) return;
  for (XDomNode* node : m_lists->adoptedAttributes) {
    XNode* x = AsXNode(node);
    // An attribute that has since been given another parent keeps it.
    if (x && x->GetParentLink() == this) x->SetParent(nullptr);
  }
}

XObject* XElement::Clone() const { return new XElement(*this); }

// Made on first demand, so an element that is never asked for attributes or searches carries no
// lists.
XElement::Lists& XElement::GetLists() {
  if (!m_lists) m_lists = std::make_unique<Lists>();
  return *m_lists;
}

const char* XElement::getTagName() {
  if (HasOuter()) {
    QVDomNode* outer = OuterInterface();
    // The Node entry is enough here, so the outer's table needs no Element entries for this call.
    return outer->table->getNodeName(outer);
  }
  return TagNameImpl();
}

const char* XElement::getAttribute(const char* name) {
  FORWARD_TO_OUTER_ELEMENT(getAttribute, name);
  return GetAttributeImpl(InternOrNull(name));
}

void XElement::setAttribute(const char* name, const char* value) {
  FORWARD_TO_OUTER_ELEMENT(setAttribute, name, value);
  SetAttributeImpl(InternOrNull(name), InternOrNull(value));
}

void XElement::removeAttribute(const char* name) {
  FORWARD_TO_OUTER_ELEMENT(removeAttribute, name);
  RemoveAttributeImpl(InternOrNull(name));
}

QVDomNode* XElement::getAttributeNode(const char* name) {
  FORWARD_TO_OUTER_ELEMENT(getAttributeNode, name);
  return GetAttributeNodeImpl(InternOrNull(name));
}

QVDomNode* XElement::setAttributeNode(QVDomNode* attribute) {
  FORWARD_TO_OUTER_ELEMENT(setAttributeNode, attribute);
  return SetAttributeNodeImpl(attribute);
}

QVDomNode* XElement::removeAttributeNode(QVDomNode* attribute) {
  FORWARD_TO_OUTER_ELEMENT(removeAttributeNode, attribute);
  return RemoveAttributeNodeImpl(attribute);
}

XNodeList* XElement::getElementsByTagName(const char* name) {
  if (HasOuter()) {
    QVDomNode* outer = OuterInterface();
    return XNodeList::FromInterface(ElementTable(outer)->getElementsByTagName(outer, name));
  }
  // "*" matches every element.
  const char* match = name && std::strcmp(name, "*") != 0 ? InternSymbol(name) : nullptr;
  XNodeList* list;
  // A null name gives the same null match as "*". The interned pointer is part of the document's
  // key, so a repeated search empties and refills the list that an earlier caller may still hold.
  if (XDocument* document = OwnerDocumentImpl()) {
    list = document->ElementsByTagNameList(InterfaceFromNode(this), match);
  } else {
    list = ClearedOwnElementList();
  }
  return CollectElementsByTagName(match, list);
}

// There is one list for all names: without a document, a search for "b" refills the list handed
// out for "a".
XNodeList* XElement::ClearedOwnElementList() {
  std::unique_ptr<XNodeList>& own = GetLists().ownElementList;
  if (!own) own = std::make_unique<XNodeList>();
  own->Clear();
  return own.get();
}

void XElement::normalize() {
  if (HasOuter()) {
    QVDomNode* outer = OuterInterface();
    ElementTable(outer)->normalize(outer);
    return;
  }
  Normalize();
}

const char* XElement::TagNameImpl() {
  QVDomNode* self = InterfaceFromNode(this);
  return self->table->getNodeName(self);
}

const char* XElement::GetAttributeImpl(const char* name) { return GetAttributeValue(name); }

void XElement::SetAttributeImpl(const char* name, const char* value) { SetAttributeValue(name, value); }

// Removal is a set to null through the facade, so whichever class answers setAttribute also
// decides on removal; here it raises.
void XElement::RemoveAttributeImpl(const char* name) { setAttribute(name, nullptr); }

QVDomNode* XElement::GetAttributeNodeImpl(const char* name) {
  XNamedNodeMap* map = getAttributes();
  return map ? map->getNamedItem(name) : nullptr;
}

QVDomNode* XElement::SetAttributeNodeImpl(QVDomNode* attribute) {
  if (!attribute) return nullptr;
  // The node must be an attribute, because its table is read as an Attr table without a check.
  auto* table = reinterpret_cast<const QVDomAttrTable*>(attribute->table);
  // The value is set first, so a refused write raises before the map is touched.
  setAttribute(table->getName(attribute), table->getValue(attribute));
  XNamedNodeMap* map = getAttributes();
  return map ? map->setNamedItem(attribute) : nullptr;
}

// Only the name counts: the node given is returned even if the map holds another node of that
// name.
QVDomNode* XElement::RemoveAttributeNodeImpl(QVDomNode* attribute) {
  if (!attribute) return nullptr;
  removeAttribute(attribute->table->getNodeName(attribute));
  return attribute;
}

// An element with serial 12 answers "12" for "serial". Any name but the two gives null.
const char* XElement::GetAttributeValue(const char* name) {
  if (!name) return nullptr;
  if (std::strcmp(name, "serial") == 0) return FormatIntegerAtom(m_serial);
  if (std::strcmp(name, "mod-type") == 0) return InternSymbol("read-only");
  return nullptr;
}

void XElement::SetAttributeValue(const char*, const char*) { ThrowDOMException(DOM_NO_MODIFICATION_ALLOWED_ERR); }

// TRUE only when the map was made by this call, which tells AttributesImpl to fill it just once.
BOOL XElement::EnsureAttributeList() {
  if (HasAttributeList()) return FALSE;
  XDocument* document = OwnerDocumentImpl();
  GetLists().attributes = std::make_unique<XNamedNodeMap>(document ? document->GetInterface() : nullptr);
  return TRUE;
}

void XElement::FillAttributeList() {
  XDocument* document = OwnerDocumentImpl();
  // The document makes and owns the attribute nodes, so without one there is nothing to add.
  if (!document) return;
  AddAttributeNode(document->createAttribute("serial"));
  AddAttributeNode(document->createAttribute("mod-type"));
}

void XElement::AddAttributeNode(QVDomNode* attribute) {
  if (!attribute) return;
  EnsureAttributeList();
  m_lists->attributes->Append(attribute);
  if (XDomNode* node = DomNodeFromInterface(attribute)) {
    // The parent link is how the attribute finds the element to read from; the node is also
    // remembered so that the destructor can undo the link.
    node->SetParent(this);
    // As the map: room for the two defaults and what was read.
    if (m_lists->adoptedAttributes.empty()) m_lists->adoptedAttributes.reserve(4);
    m_lists->adoptedAttributes.push_back(node);
  }
}

// Gives 2 for "read-write", 1 for "replace-only" and 0 for anything else, so a plain element,
// which answers "read-only", gets 0.
int XElement::GetModificationType() {
  // Through the facade, so that every class above the element can answer.
  const char* type = getAttribute("mod-type");
  if (!type) return 0;
  if (std::strcmp(type, "read-write") == 0) return 2;
  if (std::strcmp(type, "replace-only") == 0) return 1;
  return 0;
}

XNamedNodeMap* XElement::AttributesImpl() {
  if (EnsureAttributeList()) FillAttributeList();
  return m_lists->attributes.get();
}

// The element itself is tested first and so comes before its descendants in the list. The name
// compared is the facade's, so an outer's name counts.
XNodeList* XElement::CollectElementsByTagName(const char* name, XNodeList* list) {
  const char* own = getNodeName();
  if (!name || (own && std::strcmp(name, own) == 0)) list->Append(InterfaceFromNode(this));
  return XNode::CollectElementsByTagName(name, list);
}

// Merges each run of neighbouring text children into its first node: "a", "b", "c" become "ab",
// then "abc". Any other node between two texts ends the run, so they stay apart.
void XElement::Normalize() {
  XNode::Normalize();
  QVDomNode* previousText = nullptr;
  QVDomNode* child = getFirstChild();
  while (child) {
    // Read before the merge, since a removed child no longer has a next sibling.
    QVDomNode* next = child->table->getNextSibling(child);
    if (child->table->getNodeType(child) != QV_DOM_TEXT_NODE) {
      previousText = nullptr;
    } else if (!previousText) {
      previousText = child;
    } else {
      // The merge removes a child: refused before any text changes.
      if (GetModificationType() == 0) ThrowDOMException(DOM_NO_MODIFICATION_ALLOWED_ERR);
      const char* data = CharacterDataTable(child)->getData(child);
      // The facade's removeChild hands the emptied place to the child list and the node to the
      // owner document. previousText stays as it is, so a third text joins the same node.
      removeChild(child);
      CharacterDataTable(previousText)->appendData(previousText, data);
    }
    child = next;
  }
}
