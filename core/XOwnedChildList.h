// Children kept by a DOM object that owns them itself (document fragments,
// and containers in tests). It holds the children's implementation objects
// in order and performs the child hooks of its owner: it links and unlinks
// them and makes the owner their parent. Deleting the list deletes the
// children still in it (through their outer objects).
#pragma once

#include <vector>

#include "core/XDomNode.h"

class XOwnedChildList {
 public:
  explicit XOwnedChildList(XDomNode& owner) : m_owner(owner) {}
  XOwnedChildList(const XOwnedChildList&) = delete;
  XOwnedChildList& operator=(const XOwnedChildList&) = delete;
  ~XOwnedChildList();

  // Each takes the hook's arguments and returns its result: null (and no
  // change) when a node it needs is missing or is not a child.
  XDomNode* InsertBefore(XDomNode* newChild, XDomNode* refChild);
  XDomNode* Replace(XDomNode* newChild, XDomNode* oldChild);
  XDomNode* Remove(XDomNode* oldChild);
  XDomNode* Append(XDomNode* newChild);

  // Appends a copy of every child of the source (a deep copy).
  void CopyFrom(const XOwnedChildList& source);
  // Puts the children's interfaces into the owner's child list.
  void Fill();

  int Count() const { return int(m_children.size()); }
  XDomNode* First() const { return m_children.empty() ? nullptr : m_children.front(); }
  XDomNode* Last() const { return m_children.empty() ? nullptr : m_children.back(); }

 private:
  int IndexOf(XDomNode* child) const;

  XDomNode& m_owner;
  std::vector<XDomNode*> m_children;
};
