/*
 * Keeps an ordered vector of child pointers and passes every change on to the owner. Each edit
 * settles its position first, then changes the vector, and calls the owner's hook last, so a
 * refused edit leaves both untouched and a hook already sees the new order.
 */
#include "core/XOwnedChildList.h"

#include <algorithm>

XOwnedChildList::~XOwnedChildList() {
  // Emptying the list first means a deletion that calls back into Remove finds no child and leaves
  // the loop's vector alone.
  std::vector<XDomNode*> children;
  children.swap(m_children);
  for (XDomNode* child : children) m_owner.DeleteChild(child);
}

int XOwnedChildList::IndexOf(XDomNode* child) const {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  return it == m_children.end() ? -1 : int(it - m_children.begin());
}

XDomNode* XOwnedChildList::InsertBefore(XDomNode* newChild, XDomNode* refChild) {
  if (!newChild) return nullptr;
  if (!refChild) return Append(newChild);
  int at = IndexOf(refChild);
  if (at < 0) return nullptr;
  m_children.insert(m_children.begin() + at, newChild);
  m_owner.AdoptChild(newChild);
  return newChild;
}

XDomNode* XOwnedChildList::Replace(XDomNode* newChild, XDomNode* oldChild) {
  // Null is never stored, so a null oldChild gives -1 here.
  int at = IndexOf(oldChild);
  if (!newChild || at < 0) return nullptr;
  m_children[size_t(at)] = newChild;
  m_owner.DetachChild(oldChild);
  m_owner.AdoptChild(newChild);
  return oldChild;
}

XDomNode* XOwnedChildList::Remove(XDomNode* oldChild) {
  int at = IndexOf(oldChild);
  if (at < 0) return nullptr;
  m_children.erase(m_children.begin() + at);
  m_owner.DetachChild(oldChild);
  return oldChild;
}

XDomNode* XOwnedChildList::Append(XDomNode* newChild) {
  if (!newChild) return nullptr;
  m_children.push_back(newChild);
  m_owner.AdoptChild(newChild);
  return newChild;
}

void XOwnedChildList::CopyFrom(const XOwnedChildList& source) {
  // Append skips a null duplicate.
  for (XDomNode* child : source.m_children) Append(child->Duplicate());
}

void XOwnedChildList::Fill() {
  for (XDomNode* child : m_children) m_owner.AddToChildList(InterfaceFromNode(child));
}
