/*
 * Runs the DOM Node operations: a call on an object with an outer is handed to the outer's
 * interface, otherwise it reaches the hooks, whose object results go back out as interfaces. The
 * edits that take a new child share an order: a Prepare step may settle the call, the child leaves
 * its old parent, the hook changes the tree, and then the document's detached nodes and the child
 * list are brought in step. The free functions at the end lead from an interface back to the
 * object behind it.
 */
#include "core/XDomNode.h"

#include "core/XDocument.h"
#include "core/XNode.h"
#include "core/XNodeList.h"
#include "core/XType.h"

// Every facade operation of an implementation that has an outer goes to the
// same entry of the outer's interface: the outer's overrides answer.
#define FORWARD_TO_OUTER(entry, ...)                      \
  if (HasOuter()) {                                       \
    QVDomNode* outer = OuterInterface();                  \
    return outer->table->entry(outer, ##__VA_ARGS__);     \
  }

namespace {

// The Prepare steps and CloneNodeChecked belong to XNode, so the facade reaches them through the
// implementation, which has to be an XNode.
XNode* ImplementationNode(XDomNode* node) {
  XNode* impl = AsXNode(static_cast<XDomNode*>(GetImplementationOf(node)));
  ASSERT(impl);
  return impl;
}

// The document a node is registered with as a detached node, if any.
XDocument* RegisteredDocument(XDomNode* node) {
  // A node that is no XNode gives null, and the callers then skip the detached list.
  XNode* x = AsXNode(node);
  return x ? x->GetOwnerDocumentField() : nullptr;
}

}  // namespace

// Works once per request: reading the flag clears it, so the next getNodeValue answers the value
// again.
BOOL XDomNode::TakeNamespaceQuery() {
  bool armed = m_namespaceQuery;
  m_namespaceQuery = false;
  return armed;
}

const char* XDomNode::getNodeName() {
  FORWARD_TO_OUTER(getNodeName);
  return NodeNameImpl();
}

const char* XDomNode::getNodeValue() {
  FORWARD_TO_OUTER(getNodeValue);
  // Taken only after the forwarding, as in setNodeValue, so the same object is armed and asked.
  if (TakeNamespaceQuery()) return GetNamespaceName();
  return NodeValueImpl();
}

void XDomNode::setNodeValue(const char* value) {
  FORWARD_TO_OUTER(setNodeValue, value);
  // A null value never clears a node's value: it arms the namespace query.
  if (!value) {
    RequestNamespaceQuery();
    return;
  }
  SetNodeValueImpl(value);
}

int XDomNode::getNodeType() {
  FORWARD_TO_OUTER(getNodeType);
  return NodeTypeImpl();
}

QVDomNode* XDomNode::getParentNode() {
  FORWARD_TO_OUTER(getParentNode);
  return InterfaceFromNode(ParentNodeImpl());
}

XNodeList* XDomNode::getChildNodes() {
  if (HasOuter()) {
    // Written out instead of using the macro because the table entry returns the interface type,
    // which has to be converted back to XNodeList.
    QVDomNode* outer = OuterInterface();
    return XNodeList::FromInterface(outer->table->getChildNodes(outer));
  }
  return ChildNodesImpl();
}

QVDomNode* XDomNode::getFirstChild() {
  FORWARD_TO_OUTER(getFirstChild);
  return InterfaceFromNode(FirstChildImpl());
}

QVDomNode* XDomNode::getLastChild() {
  FORWARD_TO_OUTER(getLastChild);
  return InterfaceFromNode(LastChildImpl());
}

QVDomNode* XDomNode::getPreviousSibling() {
  FORWARD_TO_OUTER(getPreviousSibling);
  return InterfaceFromNode(PreviousSiblingImpl());
}

QVDomNode* XDomNode::getNextSibling() {
  FORWARD_TO_OUTER(getNextSibling);
  return InterfaceFromNode(NextSiblingImpl());
}

XNamedNodeMap* XDomNode::getAttributes() {
  if (HasOuter()) {
    QVDomNode* outer = OuterInterface();
    return XNamedNodeMap::FromInterface(outer->table->getAttributes(outer));
  }
  return AttributesImpl();
}

QVDomNode* XDomNode::getOwnerDocument() {
  FORWARD_TO_OUTER(getOwnerDocument);
  XDocument* document = OwnerDocumentImpl();
  return document ? document->GetInterface() : nullptr;
}

QVDomNode* XDomNode::insertBefore(QVDomNode* newChild, QVDomNode* refChild) {
  FORWARD_TO_OUTER(insertBefore, newChild, refChild);
  // A true answer ends the call: no detach, hook or list update below runs.
  if (ImplementationNode(this)->PrepareInsertBefore(newChild, refChild)) return newChild;
  // Inserting a node before itself changes nothing. This has to be caught before the detach, which
  // would take the reference child out of this parent.
  if (!newChild || newChild == refChild) return newChild;
  if (!DetachFromParent(newChild)) return nullptr;
  XDomNode* node = DomNodeFromInterface(newChild);
  // Asked after the new child has left its old place, which may have been
  // in this very list.
  const int place = ChildListPlace(refChild);
  if (!InsertBeforeImpl(node, DomNodeFromInterface(refChild))) return nullptr;
  // The old parent's removeChild may have listed the child as detached, and a new node is listed
  // from the start. It leaves the list only after the hook succeeds, so a failed insert keeps it
  // owned by its document.
  if (XDocument* document = RegisteredDocument(node)) document->RemoveDetachedNode(newChild);
  ChildListEdited(place, 0, newChild);
  return newChild;
}

QVDomNode* XDomNode::replaceChild(QVDomNode* newChild, QVDomNode* oldChild) {
  FORWARD_TO_OUTER(replaceChild, newChild, oldChild);
  if (ImplementationNode(this)->PrepareReplaceChild(newChild, oldChild)) return oldChild;
  if (!newChild) return nullptr;
  if (newChild == oldChild) return oldChild;
  if (!DetachFromParent(newChild)) return nullptr;
  XDomNode* node = DomNodeFromInterface(newChild);
  // Must follow the detach: with children A, B, C and A replacing C, A is already gone and C
  // stands at 1, not 2.
  const int place = ChildListPlace(oldChild);
  if (!ReplaceChildImpl(node, DomNodeFromInterface(oldChild))) return nullptr;
  if (XDocument* document = RegisteredDocument(node)) document->RemoveDetachedNode(newChild);
  // The replaced child is now outside the tree, so this node's document takes over owning it.
  if (XDocument* document = OwnerDocumentImpl()) document->AddDetachedNode(oldChild);
  ChildListEdited(place, 1, newChild);
  return oldChild;
}

QVDomNode* XDomNode::removeChild(QVDomNode* oldChild) {
  FORWARD_TO_OUTER(removeChild, oldChild);
  // Runs before the null check, so it is also called with a null child.
  ImplementationNode(this)->PrepareRemoveChild(oldChild);
  if (!oldChild) return nullptr;
  // Asked while the child is still in place: removing B from A, B, C reports place 1, one entry
  // removed and none inserted.
  const int place = ChildListPlace(oldChild);
  if (!RemoveChildImpl(DomNodeFromInterface(oldChild))) return nullptr;
  if (XDocument* document = OwnerDocumentImpl()) document->AddDetachedNode(oldChild);
  ChildListEdited(place, 1, nullptr);
  return oldChild;
}

QVDomNode* XDomNode::appendChild(QVDomNode* newChild) {
  FORWARD_TO_OUTER(appendChild, newChild);
  if (ImplementationNode(this)->PrepareAppendChild(newChild)) return newChild;
  if (!newChild) return nullptr;
  if (!DetachFromParent(newChild)) return nullptr;
  XDomNode* node = DomNodeFromInterface(newChild);
  if (!AppendChildImpl(node)) return nullptr;
  if (XDocument* document = RegisteredDocument(node)) document->RemoveDetachedNode(newChild);
  // No place is needed, as the new entry can only be the last one.
  ChildListAppended();
  return newChild;
}

BOOL XDomNode::hasChildNodes() {
  FORWARD_TO_OUTER(hasChildNodes);
  return HasChildNodesImpl();
}

QVDomNode* XDomNode::cloneNode(BOOL deep) {
  FORWARD_TO_OUTER(cloneNode, deep);
  return ImplementationNode(this)->CloneNodeChecked(deep);
}

// The implementation's hook is called, not its getParentNode: that facade would forward to the
// outer again and never end if the outer's own hook uses this helper.
XDomNode* XDomNode::ParentLinkOfOuter() {
  if (!IsImplementationMade()) return static_cast<XDomNode*>(GetLateLink());
  return static_cast<XDomNode*>(GetImplementation())->ParentNodeImpl();
}

void XDomNode::SetParentLinkOfOuter(XDomNode* parent) {
  if (IsImplementationMade())
    static_cast<XDomNode*>(GetImplementation())->SetParent(parent);
  else
    SetLateLink(parent);
}

// Node type and name are asked through the table, so the outer answers them; the type record found
// with them converts the interface to its object. The result is that object's implementation, not
// the outer itself.
XObject* NodeFromInterface(QVDomNode* node) {
  if (!node) return nullptr;
  int type = node->table->getNodeType(node);
  const char* name = node->table->getNodeName(node);
  XType* record = FindTypeByElement(type, GetNamespaceOfInterface(node), name);
  XObject* object = record->ToObject(record->FromInterface(node));
  return GetImplementationOf(object);
}

XDomNode* DomNodeFromInterface(QVDomNode* node) {
  return dynamic_cast<XDomNode*>(NodeFromInterface(node));
}

const char* GetNamespaceOfInterface(QVDomNode* node) {
  if (!node) return nullptr;
  XObject* outer = GetOuterOf(static_cast<XDomInterface*>(node)->object);
  return outer->GetType()->GetNamespace();
}

// Asks the outer, unlike DomNodeFromInterface, because IsPlaceFixed is a plain virtual that an
// implementation does not forward.
BOOL IsPlaceFixedNode(QVDomNode* node) {
  if (!node) return FALSE;
  auto* outer = dynamic_cast<XDomNode*>(GetOuterOf(static_cast<XDomInterface*>(node)->object));
  return outer && outer->IsPlaceFixed();
}

// Goes through the parent's table entry, so the parent's own removal rules apply and the node ends
// up on the detached list of the parent's document, if it has one.
BOOL DetachFromParent(QVDomNode* node) {
  if (!node) return TRUE;
  QVDomNode* parent = node->table->getParentNode(node);
  if (!parent) return TRUE;
  return parent->table->removeChild(parent, node) != nullptr;
}
