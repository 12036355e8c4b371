// Document fragment: a read-write holder of children. Inserting a fragment
// moves its children, one by one, and never the fragment itself.
#pragma once

#include "core/XNode.h"
#include "core/XOwnedChildList.h"

class XFragment : public XNode {
  DECLARE_XTYPE(XFragment)
 public:
  XFragment();
  // A copy holds copies of the source's children.
  XFragment(const XFragment& source);

  XObject* Clone() const override;
  XDomInterface* GetInterface() { return &m_interface; }

  XDomNode* InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) override {
    return m_children.InsertBefore(newChild, refChild);
  }
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override {
    return m_children.Replace(newChild, oldChild);
  }
  XDomNode* RemoveChildImpl(XDomNode* oldChild) override { return m_children.Remove(oldChild); }
  XDomNode* AppendChildImpl(XDomNode* newChild) override { return m_children.Append(newChild); }
  void FillChildList() override { m_children.Fill(); }
  int GetModificationType() override { return 2; }

 private:
  XDomInterface m_interface;
  XOwnedChildList m_children{*this};
};
