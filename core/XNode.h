// The DOM base class. An XNode keeps a node's DOM state: its parent link,
// the owner document while the node is a detached node of a document, and
// a cache of its children's interfaces (the child list). It keeps no
// children itself: the class that knows the children fills the list.
#pragma once

#include <memory>

#include "core/XDomNode.h"

class XNode : public XDomNode {
  DECLARE_XTYPE(XNode)
 public:
  XNode();
  // A copy has no parent, no owner document and no child list.
  XNode(const XNode& source);
  ~XNode() override;

  XObject* Clone() const override;

  XDomNode* Duplicate() override;

  const char* NodeNameImpl() override;
  const char* NodeValueImpl() override;
  void SetNodeValueImpl(const char* value) override;
  int NodeTypeImpl() override;
  XDomNode* ParentNodeImpl() override;
  XNodeList* ChildNodesImpl() override;
  XDomNode* FirstChildImpl() override;
  XDomNode* LastChildImpl() override;
  XDomNode* PreviousSiblingImpl() override;
  XDomNode* NextSiblingImpl() override;
  XNamedNodeMap* AttributesImpl() override;
  XDocument* OwnerDocumentImpl() override;
  XDomNode* InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) override;
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  XDomNode* RemoveChildImpl(XDomNode* oldChild) override;
  XDomNode* AppendChildImpl(XDomNode* newChild) override;
  BOOL HasChildNodesImpl() override;
  XDomNode* CloneNodeImpl(BOOL deep) override;

  const char* GetNamespaceName() override;
  void SetNodeName(const char* name) override;
  BOOL HasNodeName(const char* name) override;
  void SetParent(XDomNode* parent) override;
  void AdoptChild(XDomNode* child) override;
  void DetachChild(XDomNode* child) override;
  void DeleteChild(XDomNode* child) override;
  // What DeleteChild deletes, for a parent of any class: the child's outer,
  // or the parts of a text that stands for its parts.
  static void DeleteChildObject(XDomNode* child);
  BOOL EnsureChildList() override;
  void RefreshChildList() override;
  void FillChildList() override;
  void AddToChildList(QVDomNode* child) override;
  BOOL IsEmpty() override;

  // Which child edits the node accepts: 0 read-only, 1 replace-only
  // (replaceChild and removeChild), 2 read-write.
  virtual int GetModificationType();
  // Appends to the list the interfaces of the elements at and below this
  // node whose name is the given one (every element for null), in
  // document order; returns the list.
  virtual XNodeList* CollectElementsByTagName(const char* name, XNodeList* list);
  virtual void Normalize();

  // The checks every child edit runs on the implementation of the node
  // being changed, before anything changes. Each returns 1 when it has
  // done the whole edit itself (a document fragment's children were moved
  // one by one), otherwise 0.
  int PrepareInsertBefore(QVDomNode* newChild, QVDomNode* refChild);
  int PrepareReplaceChild(QVDomNode* newChild, QVDomNode* oldChild);
  int PrepareRemoveChild(QVDomNode* oldChild);
  int PrepareAppendChild(QVDomNode* newChild);
  QVDomNode* CloneNodeChecked(BOOL deep);

  // The owner-document field: set only while the node is a detached node
  // of that document (XDocument::AddDetachedNode and RemoveDetachedNode).
  XDocument* GetOwnerDocumentField() const { return m_ownerDocument; }
  void SetOwnerDocumentField(XDocument* document) { m_ownerDocument = document; }
  // The raw parent link (attributes keep their element here although they
  // answer no parent).
  XDomNode* GetParentLink() const { return m_parent; }
  // The child list when it has been made, without making or filling it.
  XNodeList* GetChildListIfMade() const { return m_childList.get(); }

 private:
  // The child after (or before) the marker in this node's child list; the
  // first (or last) child without a marker.
  XDomNode* ChildNextTo(XDomNode* marker, bool forward);
  // The checks that hold for every new child: not the target or one of its
  // ancestors, not a document or an attribute (-3); not of another
  // document (-4); not a node that keeps its place (-7 from its place, -3
  // for one made alone).
  void CheckNewChild(QVDomNode* newChild);
  // -8 unless the node is a child of this node.
  void CheckIsChild(QVDomNode* child);
  // -7 for a child that keeps its place (XDomNode::IsPlaceFixed): it is
  // neither removed nor replaced.
  static void CheckMayLeave(QVDomNode* child);

  // Where in the child list the last ChildNextTo answered. First, so that
  // it takes the padding at the end of the base class: every node of a
  // document has a companion of this class.
  int m_childHint = 0;
  XDocument* m_ownerDocument = nullptr;
  XDomNode* m_parent = nullptr;
  std::unique_ptr<XNodeList> m_childList;
};

// The XNode of a DOM node object: null when it is none.
XNode* AsXNode(XDomNode* node);
