#include "format/TFmtElementNode.h"

#include <cstring>
#include <vector>

#include "core/DOMException.h"
#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XNodeList.h"
#include "core/XType.h"
#include "format/TFmtCompoundNode.h"

IMPLEMENT_XTYPE(TFmtElementNode)

namespace {

XObject* CreateElementNode(const void* name) { return new TFmtElementNode(static_cast<const char*>(name)); }

}  // namespace

void TFmtElementNode::RegisterType(XType& t) {
  t.Describe({"TFmtElementNode", "element", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &CreateElementNode, &xdom::ToOwnInterface<TFmtElementNode>, &xdom::FromOwnInterface,
              XType::kTakesName});
  // The names the system gives to such containers.
  for (const char* name : {"column-info", "array-row", "left", "right"}) t.RegisterName(name);
}

TFmtElementNode::TFmtElementNode() = default;

TFmtElementNode::TFmtElementNode(const char* name) { SetNodeName(name); }

TFmtElementNode::TFmtElementNode(const TFmtElementNode& source) : TFmtEltNode(source), m_name(source.m_name) {
  for (POSITION pos = source.m_items.GetHeadPosition(); pos;) {
    auto* item = static_cast<TFmtNode*>(source.m_items.GetNext(pos));
    AppendItem(item ? item->Duplicate() : nullptr);
  }
}

TFmtElementNode::~TFmtElementNode() {
  m_name = nullptr;
  DeleteAllItems();
}

XObject* TFmtElementNode::Clone() const { return new TFmtElementNode(*this); }

TFmtElementNode* TFmtElementNode::Duplicate() { return static_cast<TFmtElementNode*>(Clone()); }

const char* TFmtElementNode::NodeNameImpl() { return m_name ? m_name : GetType()->GetNodeName(); }

void TFmtElementNode::SetNodeName(const char* name) { m_name = xdom::InternClassName(*GetType(), name); }

const char* TFmtElementNode::GetAttributeValue(const char* name) {
  if (name && std::strcmp(name, "mod-type") == 0) return InternSymbol("read-write");
  return TFmtEltNode::GetAttributeValue(name);
}

// ----- DOM edits -----

TFmtNode* TFmtElementNode::CheckedChild(XDomNode* child) {
  TFmtNode* node = ToFmtNode(GetOuterOf(child));
  if (!node) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  CheckRoomFor(node);
  return node;
}

// A DOM child of this element may sit in the list of a transparent item;
// the edit goes to the list that holds it, so the node is never left in
// one list while the document or another parent takes it.
TFmtElementNode* TFmtElementNode::HolderOf(TFmtNode* node) {
  if (!node) return nullptr;
  // A child of this list is found near the ends or the last place visited
  // without a walk of the whole tree of lists.
  if (m_items.Locate(node)) return this;
  std::vector<TFmtElementNode*> pending{this};
  while (!pending.empty()) {
    TFmtElementNode* element = pending.back();
    pending.pop_back();
    for (POSITION pos = element->m_items.GetHeadPosition(); pos;) {
      auto* item = static_cast<TFmtNode*>(element->m_items.GetNext(pos));
      if (item == node) return element;
      auto* inner = CheckedCast<TFmtElementNode>(item);
      if (inner && inner->IsTransparent() && inner->KeepsChildren()) pending.push_back(inner);
    }
  }
  return nullptr;
}

// A reference that no list here holds is refused rather than taken as the
// end of the list: a caller that names a node held elsewhere (or by no
// one) must not put the new node into this list as well.
XDomNode* TFmtElementNode::InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) {
  TFmtNode* node = CheckedChild(newChild);
  if (!refChild) {
    AppendItem(node);
    return newChild;
  }
  TFmtElementNode* holder = HolderOf(ToFmtNode(GetOuterOf(refChild)));
  if (!holder) ThrowDOMException(DOM_NOT_FOUND_ERR);
  holder->InsertItemBefore(ToFmtNode(GetOuterOf(refChild)), node);
  return newChild;
}

XDomNode* TFmtElementNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  InsertBeforeImpl(newChild, oldChild);
  return RemoveChildImpl(oldChild);
}

// A child that no list here holds is not this element's to give away: the
// document would take it over while its real owner still holds it.
XDomNode* TFmtElementNode::RemoveChildImpl(XDomNode* oldChild) {
  TFmtNode* node = ToFmtNode(GetOuterOf(oldChild));
  TFmtElementNode* holder = HolderOf(node);
  if (!holder) ThrowDOMException(DOM_NOT_FOUND_ERR);
  holder->RemoveItem(node);
  return oldChild;
}

XDomNode* TFmtElementNode::AppendChildImpl(XDomNode* newChild) {
  TFmtNode* node = CheckedChild(newChild);
  const bool listed = ChildListIsCurrent() != FALSE;
  AppendItem(node);
  if (listed) {
    AddToChildList(InterfaceFromNode(node));
    CompanionChildList()->SetSourceStamp(m_items.GetChangeCount());
  }
  return newChild;
}

void TFmtElementNode::FillChildList() {
  TFmtNode::FillChildList();
  if (XNodeList* list = CompanionChildList()) list->SetSourceStamp(m_items.GetChangeCount());
}

void TFmtElementNode::StampChildList() {
  if (XNodeList* list = CompanionChildList()) list->SetSourceStamp(m_items.GetChangeCount());
}

// The item list counts its own changes: a list filled before the last
// of them is filled again.
BOOL TFmtElementNode::ChildListNeedsFilling() { return CompanionChildList() && !ChildListIsCurrent(); }

BOOL TFmtElementNode::ChildListIsCurrent() {
  XNodeList* list = CompanionChildList();
  return list && list->HasSourceStamp() && list->GetSourceStamp() == m_items.GetChangeCount();
}

// ----- Children -----

// The list remembers the walk's last answer, so a walk of n children by
// NextChild (or PreviousChild) from the previous child takes n steps, not
// n squared.
TFmtNode* TFmtElementNode::ChildNextTo(TFmtNode* after, bool forward) {
  return static_cast<TFmtNode*>(m_items.Step(after, forward));
}

TFmtNode* TFmtElementNode::NextChild(TFmtNode* after) { return ChildNextTo(after, true); }

TFmtNode* TFmtElementNode::PreviousChild(TFmtNode* after) { return ChildNextTo(after, false); }

// ----- Items -----

TFmtNode* TFmtElementNode::AdoptingNode() {
  if (IsTransparent())
    if (TFmtNode* parent = GetParent()) return parent;
  return this;
}

void TFmtElementNode::AdoptItem(TFmtNode* item) {
  if (!KeepsChildren()) return;
  AdoptingNode()->AdoptChildNode(item);
  ReadoptItemsOf(item);
}

void TFmtElementNode::DetachItem(TFmtNode* item) {
  if (!KeepsChildren()) return;
  AdoptingNode()->DetachChildNode(item);
  ReadoptItemsOf(item);
}

// The items of a transparent element are adopted by its parent: when the
// element gets or loses its parent, they follow it (and so do those of
// transparent elements among them), so no item keeps a parent link to a
// node it has left.
void TFmtElementNode::ReadoptItemsOf(TFmtNode* item) {
  std::vector<TFmtElementNode*> pending;
  auto push = [&pending](TFmtNode* node) {
    auto* element = CheckedCast<TFmtElementNode>(node);
    if (element && element->IsTransparent() && element->KeepsChildren()) pending.push_back(element);
  };
  push(item);
  while (!pending.empty()) {
    TFmtElementNode* element = pending.back();
    pending.pop_back();
    TFmtNode* adopting = element->AdoptingNode();
    for (POSITION pos = element->m_items.GetHeadPosition(); pos;) {
      auto* inner = static_cast<TFmtNode*>(element->m_items.GetNext(pos));
      adopting->AdoptChildNode(inner);
      push(inner);
    }
  }
}

void TFmtElementNode::DeleteItem(TFmtNode* item) {
  if (KeepsChildren()) TFmtNode::DeleteNode(item);
}

TFmtNode* TFmtElementNode::ReplaceItemAt(int index, TFmtNode* node) {
  if (!m_items.FindIndex(index)) return nullptr;
  auto* old = static_cast<TFmtNode*>(m_items.SetAt(index, node));
  AdoptItem(node);
  DetachItem(old);
  return old;
}

TFmtNode* TFmtElementNode::PrependItem(TFmtNode* node) {
  m_items.AddHead(node);
  AdoptItem(node);
  return node;
}

TFmtNode* TFmtElementNode::AppendItem(TFmtNode* node) {
  m_items.AddTail(node);
  AdoptItem(node);
  return node;
}

TFmtNode* TFmtElementNode::InsertItemAt(int index, TFmtNode* node) {
  m_items.InsertAt(index, node);
  AdoptItem(node);
  return node;
}

TFmtNode* TFmtElementNode::InsertItemBefore(TFmtNode* ref, TFmtNode* node) {
  if (POSITION pos = ref ? m_items.Locate(ref) : nullptr)
    m_items.InsertBeforePosition(pos, node);
  else
    m_items.InsertBefore(ref, node);
  AdoptItem(node);
  return node;
}

TFmtNode* TFmtElementNode::RemoveFirstItem() {
  auto* item = static_cast<TFmtNode*>(m_items.RemoveHead());
  DetachItem(item);
  return item;
}

TFmtNode* TFmtElementNode::RemoveLastItem() {
  auto* item = static_cast<TFmtNode*>(m_items.RemoveTail());
  DetachItem(item);
  return item;
}

TFmtNode* TFmtElementNode::RemoveItem(TFmtNode* node) {
  POSITION pos = node ? m_items.Locate(node) : m_items.Find(node);
  if (!pos) return node;
  m_items.RemoveAt(pos);
  DetachItem(node);
  return node;
}

void TFmtElementNode::DeleteAllItems() {
  while (!m_items.IsEmpty()) DeleteItem(RemoveFirstItem());
}

void TFmtElementNode::EnsureItemCount(int n) {
  while (GetItemCount() < n) AppendItem(new TFmtCompoundNode);
}
