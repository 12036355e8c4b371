/*
 * Puts the DOM Element operations on a formatted node and leaves the bookkeeping to an XElement
 * companion, which is made at the first call that needs it. A public operation goes to the outer
 * object when the node has one; otherwise it interns any attribute name or value given as text and
 * runs the matching virtual hook, which derived node classes may override. The attribute
 * "is-selected" is the exception to this delegation: it is answered from the node's own selection
 * state, so reading or setting it makes no companion.
 */
#include "format/TFmtEltNode.h"

#include <cstring>

#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XEnumTable.h"
#include "core/XType.h"

IMPLEMENT_XTYPE(TFmtEltNode)

namespace {

// The child edits let the element refuse a new child before anything
// changes.
constexpr QVDomElementTable kElementTable = xdom::CheckedElementEntries<TFmtEltNode>();

// Null passes through as null, so a missing name or value reaches the hooks as such and is never
// handed to InternSymbol.
const char* InternOrNull(const char* text) { return text ? InternSymbol(text) : nullptr; }

// The node's table pointer is taken as the start of a whole element table, so this holds only for
// nodes that were given one, as SetUpElement does with kElementTable.node.
const QVDomElementTable* ElementTable(QVDomNode* node) {
  return reinterpret_cast<const QVDomElementTable*>(node->table);
}

// Compares the text, not the pointer, so a name that was never interned is recognized as well.
bool IsSelectedName(const char* name) { return name && std::strcmp(name, "is-selected") == 0; }

}  // namespace

// An element wrapped by an outer object answers through the outer's
// interface, as the DOM classes do.
#define FORWARD_TO_OUTER_ELEMENT(entry, ...)                 \
  if (HasOuter()) {                                          \
    QVDomNode* outer = OuterInterface();                     \
    return ElementTable(outer)->entry(outer, ##__VA_ARGS__); \
  }

void TFmtEltNode::RegisterType(XType& t) {
  t.Describe({"TFmtEltNode", "#element", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtNode::classType,
              &XType::CreateObject<TFmtEltNode>, &xdom::ToOwnInterface<TFmtEltNode>, &xdom::FromOwnInterface});
}

// The serial is taken now, so serials follow the order the elements were
// made in; a copy takes a new one, and its XElement is never a clone of
// the source's.
TFmtEltNode::TFmtEltNode() : TFmtNode(MadeOnFirstUse{}), m_serial(XElement::TakeSerial()) { SetUpElement(); }

TFmtEltNode::TFmtEltNode(const TFmtEltNode& source)
    : TFmtNode(source, NewOnFirstUse{}), m_serial(XElement::TakeSerial()) {
  SetUpElement();
}

// Runs at the first request for the companion. It takes the serial reserved in the constructor, so
// late creation does not disturb the order of serials, and the parent link the node has kept
// itself until now.
XObject* TFmtEltNode::MakeImplementation() {
  auto* element = new XElement(m_serial);
  element->SetParent(static_cast<XDomNode*>(GetLateLink()));
  ++s_companionsMadeLate;
  return element;
}

// Both constructors come through here, so a copy answers the Element interface just as a new node
// does.
void TFmtEltNode::SetUpElement() { SetInterfaceTable(&kElementTable.node); }

XObject* TFmtEltNode::Clone() const { return new TFmtEltNode(*this); }

TFmtEltNode* TFmtEltNode::Duplicate() { return static_cast<TFmtEltNode*>(Clone()); }

void TFmtEltNode::CheckNewChild(QVDomNode* newChild) {
  if (!newChild) return;
  // A fragment is never inserted itself: its children are, one by one. A
  // text node is rebuilt in this node's namespace before it is inserted,
  // and only then has formatted parts: the insertion hook judges it.
  const int type = QV_DOM_NODE_TYPE(newChild);
  if (type == QV_DOM_DOCUMENT_FRAGMENT_NODE || type == QV_DOM_TEXT_NODE || type == QV_DOM_CDATA_SECTION_NODE) return;
  // The hook does nothing in this class; TFmtElementNode raises from it when the child has no
  // formatted node or would nest too deep.
  CheckNewChildNode(DomNodeFromInterface(newChild));
}

const char* TFmtEltNode::getTagName() {
  if (HasOuter()) {
    QVDomNode* outer = OuterInterface();
    return outer->table->getNodeName(outer);
  }
  return TagNameImpl();
}

// The outer object gets the name as the caller gave it; interning happens only on the path that
// stays in this node.
const char* TFmtEltNode::getAttribute(const char* name) {
  FORWARD_TO_OUTER_ELEMENT(getAttribute, name);
  return GetAttributeImpl(InternOrNull(name));
}

void TFmtEltNode::setAttribute(const char* name, const char* value) {
  FORWARD_TO_OUTER_ELEMENT(setAttribute, name, value);
  SetAttributeImpl(InternOrNull(name), InternOrNull(value));
}

void TFmtEltNode::removeAttribute(const char* name) {
  FORWARD_TO_OUTER_ELEMENT(removeAttribute, name);
  RemoveAttributeImpl(InternOrNull(name));
}

QVDomNode* TFmtEltNode::getAttributeNode(const char* name) {
  FORWARD_TO_OUTER_ELEMENT(getAttributeNode, name);
  return GetAttributeNodeImpl(InternOrNull(name));
}

QVDomNode* TFmtEltNode::setAttributeNode(QVDomNode* attribute) {
  FORWARD_TO_OUTER_ELEMENT(setAttributeNode, attribute);
  return SetAttributeNodeImpl(attribute);
}

QVDomNode* TFmtEltNode::removeAttributeNode(QVDomNode* attribute) {
  FORWARD_TO_OUTER_ELEMENT(removeAttributeNode, attribute);
  return RemoveAttributeNodeImpl(attribute);
}

XNodeList* TFmtEltNode::getElementsByTagName(const char* name) {
  if (HasOuter()) {
    QVDomNode* outer = OuterInterface();
    // The outer's table answers with an interface pointer, which is turned back into the list
    // object this method returns.
    return XNodeList::FromInterface(ElementTable(outer)->getElementsByTagName(outer, name));
  }
  return GetElementsByTagNameImpl(name, nullptr);
}

void TFmtEltNode::normalize() {
  if (HasOuter()) {
    QVDomNode* outer = OuterInterface();
    ElementTable(outer)->normalize(outer);
    return;
  }
  NormalizeImpl();
}

const char* TFmtEltNode::TagNameImpl() { return GetElementImplementation()->TagNameImpl(); }

// Goes through the virtual GetAttributeValue, so an attribute that a derived class adds, such as
// the "mod-type" of TFmtElementNode, is found by getAttribute too.
const char* TFmtEltNode::GetAttributeImpl(const char* name) { return GetAttributeValue(name); }

void TFmtEltNode::SetAttributeImpl(const char* name, const char* value) { SetAttributeValue(name, value); }

void TFmtEltNode::RemoveAttributeImpl(const char* name) { GetElementImplementation()->RemoveAttributeImpl(name); }

QVDomNode* TFmtEltNode::GetAttributeNodeImpl(const char* name) {
  return GetElementImplementation()->GetAttributeNodeImpl(name);
}

QVDomNode* TFmtEltNode::SetAttributeNodeImpl(QVDomNode* attribute) {
  return GetElementImplementation()->SetAttributeNodeImpl(attribute);
}

QVDomNode* TFmtEltNode::RemoveAttributeNodeImpl(QVDomNode* attribute) {
  return GetElementImplementation()->RemoveAttributeNodeImpl(attribute);
}

// Without a list, the document's list for this root and name is used (or
// the node's own when it has no document); "*" matches every element.
XNodeList* TFmtEltNode::GetElementsByTagNameImpl(const char* name, XNodeList* list) {
  // Only a call without a list prepares the name: "left" becomes its interned pointer, while "*"
  // and null both become null. A caller that passes a list must pass the name already in that
  // form.
  if (!list) {
    name = name && std::strcmp(name, "*") != 0 ? InternSymbol(name) : nullptr;
    if (XDocument* document = OwnerDocumentImpl()) {
      list = document->ElementsByTagNameList(GetInterface(), name);
    } else {
      list = GetElementImplementation()->ClearedOwnElementList();
    }
  }
  return GetElementImplementation()->CollectElementsByTagName(name, list);
}

void TFmtEltNode::NormalizeImpl() { GetElementImplementation()->Normalize(); }

const char* TFmtEltNode::GetAttributeValue(const char* name) {
  // The qualified call runs XElement's own version, without virtual dispatch on the companion.
  if (!IsSelectedName(name)) return GetElementImplementation()->XElement::GetAttributeValue(name);
  if (!IsSelectable()) return InternSymbol("not-selectable");
  return GetBooleanAtom(IsSelected());
}

void TFmtEltNode::SetAttributeValue(const char* name, const char* value) {
  if (!IsSelectedName(name)) return GetElementImplementation()->XElement::SetAttributeValue(name, value);
  // Setting the attribute on a node that cannot be selected is ignored without an error.
  if (!IsSelectable()) return;
  // Interned here as well, since this hook can be called without going through setAttribute.
  SetSelected(IsTrueAtom(InternOrNull(value)));
}

BOOL TFmtEltNode::EnsureAttributeList() { return GetElementImplementation()->EnsureAttributeList(); }

// The companion's attributes come first and "is-selected" after them. Attribute nodes are created
// by the document, so a node without one gets a map that lacks "is-selected", though getAttribute
// still answers it.
void TFmtEltNode::FillAttributeList() {
  GetElementImplementation()->XElement::FillAttributeList();
  XDocument* document = OwnerDocumentImpl();
  if (!document) return;
  AddAttributeNode(document->createAttribute("is-selected"));
}

void TFmtEltNode::AddAttributeNode(QVDomNode* attribute) { GetElementImplementation()->AddAttributeNode(attribute); }

XNamedNodeMap* TFmtEltNode::AttributesImpl() {
  // The fill is the node's virtual method, not the companion's, so the map is completed with the
  // node's own attributes before it is handed out.
  if (EnsureAttributeList()) FillAttributeList();
  return GetElementImplementation()->AttributesImpl();
}
