#include "core/XNode.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/ClassAnswers.h"
#include "core/DOMException.h"
#include "core/XDocument.h"
#include "core/XNodeList.h"
#include "core/XTextData.h"
#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XType.h"

namespace {

struct IsXNodeClass {
  static bool Ask(const XDomNode& node) { return dynamic_cast<const XNode*>(&node) != nullptr; }
};

}  // namespace

// Asked of every child a node adopts. XNode derives from XDomNode alone, so
// once the class is known to be one the pointer converts as it stands.
XNode* AsXNode(XDomNode* node) {
  return node && TClassAnswers<IsXNodeClass>::For(*node) ? static_cast<XNode*>(node) : nullptr;
}

XNode::XNode() = default;

XNode::XNode(const XNode& source) : XDomNode(source) {}

XNode::~XNode() = default;

XObject* XNode::Clone() const { return new XNode(*this); }

XDomNode* XNode::Duplicate() {
  XObject* copy = GetOuter()->Clone();
  return static_cast<XDomNode*>(GetImplementationOf(copy));
}

const char* XNode::NodeNameImpl() { return GetOuter()->GetType()->GetNodeName(); }

const char* XNode::NodeValueImpl() { return nullptr; }

void XNode::SetNodeValueImpl(const char*) { ThrowDOMException(DOM_NO_MODIFICATION_ALLOWED_ERR); }

int XNode::NodeTypeImpl() { return GetOuter()->GetType()->GetNodeType(); }

XDomNode* XNode::ParentNodeImpl() { return m_parent; }

XNodeList* XNode::ChildNodesImpl() {
  bool made = EnsureChildList();
  // A node can move into a document after its list was made; the list
  // answers the document the node belongs to now.
  XDocument* document = OwnerDocumentImpl();
  m_childList->SetOwnerDocument(document ? document->GetInterface() : nullptr);
  if (made) FillChildList();
  return m_childList.get();
}

// The list remembers where it answered last, so that a walk of n siblings
// takes n steps.
XDomNode* XNode::ChildNextTo(XDomNode* marker, bool forward) {
  XNodeList* list = getChildNodes();
  QVDomNode* from = InterfaceFromNode(marker);
  const int count = list->getLength();
  int k;
  if (!from) {
    k = forward ? 0 : count - 1;
  } else {
    const int at = list->IndexOfNear(from, m_childHint);
    if (at < 0) return nullptr;
    k = forward ? at + 1 : at - 1;
  }
  if (k < 0 || k >= count) return nullptr;
  m_childHint = k;
  return DomNodeFromInterface(list->item(k));
}

XDomNode* XNode::FirstChildImpl() { return ChildNextTo(nullptr, true); }

XDomNode* XNode::LastChildImpl() { return ChildNextTo(nullptr, false); }

XDomNode* XNode::PreviousSiblingImpl() {
  XNode* parent = AsXNode(DomNodeFromInterface(getParentNode()));
  return parent ? parent->ChildNextTo(this, false) : nullptr;
}

XDomNode* XNode::NextSiblingImpl() {
  XNode* parent = AsXNode(DomNodeFromInterface(getParentNode()));
  return parent ? parent->ChildNextTo(this, true) : nullptr;
}

XNamedNodeMap* XNode::AttributesImpl() { return nullptr; }

XDocument* XNode::OwnerDocumentImpl() {
  XDomNode* node = this;
  while (node) {
    // A parent link may hold an outer (a parent whose companion was still
    // to be made when it adopted the child): its companion, when made,
    // keeps the field. One still to be made never had a document.
    XNode* x = AsXNode(node);
    if (!x && node->IsImplementationMade()) x = AsXNode(static_cast<XDomNode*>(node->GetImplementation()));
    if (x && x->m_ownerDocument) return x->m_ownerDocument;
    XDomNode* parent = node->ParentNodeImpl();
    // Attributes answer no parent but keep their element in the link.
    if (!parent && x) parent = x->m_parent;
    node = parent;
  }
  return nullptr;
}

XDomNode* XNode::InsertBeforeImpl(XDomNode* newChild, XDomNode*) {
  AdoptChild(newChild);
  return newChild;
}

XDomNode* XNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  AdoptChild(newChild);
  DetachChild(oldChild);
  return oldChild;
}

XDomNode* XNode::RemoveChildImpl(XDomNode* oldChild) {
  DetachChild(oldChild);
  return oldChild;
}

XDomNode* XNode::AppendChildImpl(XDomNode* newChild) {
  AdoptChild(newChild);
  return newChild;
}

BOOL XNode::HasChildNodesImpl() { return getFirstChild() != nullptr; }

XDomNode* XNode::CloneNodeImpl(BOOL) { return Duplicate(); }

const char* XNode::GetNamespaceName() { return GetOuter()->GetType()->GetNamespace(); }

void XNode::SetNodeName(const char*) {}

// Through the facade, which asks the outer when there is one.
BOOL XNode::HasNodeName(const char* name) { return getNodeName() == name; }

void XNode::SetParent(XDomNode* parent) { m_parent = parent; }

// Every change of the children goes through these three: a child list
// made before it no longer shows them, and is filled again before it is
// read (a class that keeps its list in step with an edit stamps it anew).
void XNode::AdoptChild(XDomNode* child) {
  if (!child) return;
  child->SetParent(this);
  if (m_childList) m_childList->MarkSourceChanged();
}

void XNode::DetachChild(XDomNode* child) {
  if (!child) return;
  child->SetParent(nullptr);
  if (m_childList) m_childList->MarkSourceChanged();
}

// A text that spans parts and has no outer of its own stands for its parts
// (a rebuilt text, a run of words): deleting it deletes them, and the text
// goes with them. The parts are taken out first, so that no part's
// destructor touches the text being deleted.
void XNode::DeleteChild(XDomNode* child) {
  if (child && m_childList) m_childList->MarkSourceChanged();
  DeleteChildObject(child);
}

void XNode::DeleteChildObject(XDomNode* child) {
  if (!child) return;
  auto* text = CheckedCast<XTextData>(child);
  if (!text || GetOuterOf(text) != text || text->GetPartCount() == 0) {
    delete GetOuterOf(child);
    return;
  }
  std::vector<XCharacterData*> parts;
  while (XCharacterData* part = text->RemoveFirstPart()) parts.push_back(part);
  delete text;
  for (XCharacterData* part : parts) delete GetOuterOf(part);
}

BOOL XNode::EnsureChildList() {
  if (m_childList) return FALSE;
  XDocument* document = OwnerDocumentImpl();
  m_childList = std::make_unique<XNodeList>(document ? document->GetInterface() : nullptr);
  m_childList->SetSource(this);
  return TRUE;
}

void XNode::RefreshChildList() {
  if (!m_childList) return;
  m_childList->Clear();
  FillChildList();
}

void XNode::FillChildList() {}

void XNode::AddToChildList(QVDomNode* child) {
  EnsureChildList();
  m_childList->Append(child);
}

BOOL XNode::IsEmpty() { return getFirstChild() == nullptr; }

int XNode::GetModificationType() { return 0; }

XNodeList* XNode::CollectElementsByTagName(const char* name, XNodeList* list) {
  for (XDomNode* child = FirstChildImpl(); child; child = child->NextSiblingImpl())
    if (XNode* x = AsXNode(child)) x->CollectElementsByTagName(name, list);
  return list;
}

void XNode::Normalize() {
  for (XDomNode* child = FirstChildImpl(); child; child = child->NextSiblingImpl())
    if (XNode* x = AsXNode(child)) x->Normalize();
}

void XNode::CheckNewChild(QVDomNode* newChild) {
  QVDomNode* target = InterfaceFromNode(this);
  int type = newChild->table->getNodeType(newChild);
  // A document or an attribute is never anybody's child; a node never goes
  // below itself.
  if (type == QV_DOM_DOCUMENT_NODE || type == QV_DOM_ATTRIBUTE_NODE || IsAncestorOrSelf(newChild, target))
    ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  // A node of another document stays on that document's list of detached
  // nodes, which would free it while it sits in this tree.
  QVDomNode* newDocument = newChild->table->getOwnerDocument(newChild);
  QVDomNode* targetDocument = target->table->getOwnerDocument(target);
  if (newDocument && targetDocument && newDocument != targetDocument) ThrowDOMException(DOM_WRONG_DOCUMENT_ERR);
  // A node that keeps its place does not leave it; one made alone (by
  // cloneNode or createElement) would stand without its partner.
  if (IsPlaceFixedNode(newChild))
    ThrowDOMException(newChild->table->getParentNode(newChild) ? DOM_NO_MODIFICATION_ALLOWED_ERR
                                                               : DOM_HIERARCHY_REQUEST_ERR);
}

void XNode::CheckMayLeave(QVDomNode* child) {
  if (IsPlaceFixedNode(child)) ThrowDOMException(DOM_NO_MODIFICATION_ALLOWED_ERR);
}

void XNode::CheckIsChild(QVDomNode* child) {
  if (!child || child->table->getParentNode(child) != InterfaceFromNode(this)) ThrowDOMException(DOM_NOT_FOUND_ERR);
}

namespace {

QVDomNode* FirstChildOf(QVDomNode* node) { return node->table->getFirstChild(node); }

bool IsFragment(QVDomNode* node) { return node->table->getNodeType(node) == QV_DOM_DOCUMENT_FRAGMENT_NODE; }

// A text node put under a parent becomes material of the parent's namespace.
void MoveTextToNamespace(QVDomNode* node, const char* nameSpace) {
  if (node->table->getNodeType(node) != QV_DOM_TEXT_NODE) return;
  if (auto* text = dynamic_cast<XTextData*>(DomNodeFromInterface(node))) text->MoveToNamespace(nameSpace);
}

}  // namespace

int XNode::PrepareInsertBefore(QVDomNode* newChild, QVDomNode* refChild) {
  if (GetModificationType() != 2) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  if (!newChild) return 0;
  if (refChild) CheckIsChild(refChild);
  CheckNewChild(newChild);
  if (!IsFragment(newChild)) {
    MoveTextToNamespace(newChild, GetNamespaceName());
    return 0;
  }
  // A fragment is never inserted itself: its children move one by one. A
  // child that does not move ends the loop.
  QVDomNode* target = InterfaceFromNode(this);
  while (QVDomNode* child = FirstChildOf(newChild)) {
    if (!target->table->insertBefore(target, child, refChild) || FirstChildOf(newChild) == child) break;
  }
  return 1;
}

int XNode::PrepareAppendChild(QVDomNode* newChild) {
  if (GetModificationType() != 2) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  if (!newChild) return 0;
  CheckNewChild(newChild);
  if (!IsFragment(newChild)) {
    MoveTextToNamespace(newChild, GetNamespaceName());
    return 0;
  }
  QVDomNode* target = InterfaceFromNode(this);
  while (QVDomNode* child = FirstChildOf(newChild)) {
    if (!target->table->appendChild(target, child) || FirstChildOf(newChild) == child) break;
  }
  return 1;
}

int XNode::PrepareReplaceChild(QVDomNode* newChild, QVDomNode* oldChild) {
  if (GetModificationType() == 0) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  CheckIsChild(oldChild);
  CheckMayLeave(oldChild);
  if (!newChild || newChild == oldChild) return 0;
  CheckNewChild(newChild);
  if (!IsFragment(newChild)) {
    MoveTextToNamespace(newChild, GetNamespaceName());
    return 0;
  }
  QVDomNode* target = InterfaceFromNode(this);
  while (QVDomNode* child = FirstChildOf(newChild)) {
    if (!target->table->insertBefore(target, child, oldChild) || FirstChildOf(newChild) == child) break;
  }
  target->table->removeChild(target, oldChild);
  return 1;
}

int XNode::PrepareRemoveChild(QVDomNode* oldChild) {
  if (GetModificationType() == 0) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  if (oldChild) CheckIsChild(oldChild);
  CheckMayLeave(oldChild);
  return 0;
}

QVDomNode* XNode::CloneNodeChecked(BOOL deep) {
  if (!deep) ThrowDOMException(DOM_NOT_SUPPORTED_ERR);
  QVDomNode* copy = InterfaceFromNode(CloneNodeImpl(deep));
  if (XDocument* document = OwnerDocumentImpl()) document->AddDetachedNode(copy);
  return copy;
}

IMPLEMENT_XTYPE(XNode)

void XNode::RegisterType(XType& t) {
  t.SetClassName("XNode");
  t.SetFunctions(&XType::CreateObject<XNode>);
  t.SetNamespace(g_atomXNode);
  t.SetNodeName("#node");
  t.SetNodeType(0);
  t.AddBaseType(&XObject::classType);
  t.RegisterOwnNames();
}

namespace {

// A name interned and registered for a class, remembered by the text the
// caller gave. Nodes take their names from a few fixed texts (the slot
// names of a formula's parts), set on every node made; the name's
// registration lasts as long as the global table's generation.
struct TRegisteredName {
  const XType* type;
  const char* given;
  const char* interned;
  unsigned generation;
};

TRegisteredName& RegisteredNameSlot(const XType* type, const char* given) {
  static TRegisteredName slots[32];
  const auto key = reinterpret_cast<uintptr_t>(type) ^ reinterpret_cast<uintptr_t>(given);
  return slots[(key >> 3) % std::size(slots)];
}

}  // namespace

const char* xdom::InternClassName(XType& type, const char* name) {
  if (!name) return nullptr;
  TRegisteredName& known = RegisteredNameSlot(&type, name);
  // The caller's text may have changed since: the texts are compared.
  if (known.type == &type && known.given == name && known.generation == GlobalSymbolTableGeneration() &&
      GetGlobalSymbolTable() && std::strcmp(known.interned, name) == 0)
    return known.interned;
  const char* interned = InternSymbol(name);
  type.RegisterName(interned);
  known = {&type, name, interned, GlobalSymbolTableGeneration()};
  return interned;
}
