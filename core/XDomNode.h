// The DOM node protocol shared by the DOM classes and the formatted nodes:
// the W3C DOM Level 1 Node operations (the facade, the same code for every
// node class) and the hooks behind them that each class answers.
//
// The facade passes nodes in and out as DOM interface pointers; the hooks
// pass them as objects (implementations). An object that is the
// implementation of an outer object forwards every facade operation to the
// outer's interface, so whichever of the two is reached the answer is the
// same.
#pragma once

#include "core/DomInterface.h"
#include "core/HandleRegistry.h"
#include "core/XObject.h"

class XDocument;
class XDomNode;
class XNamedNodeMap;
class XNodeList;

// Called as a node's interface ends (core/XNodeList.cpp): the snapshot
// lists that hold it drop it before they answer again.
void NoteNodeInterfaceGone(const QVDomNode* node);

// The interface object of a node: the table pointer that other programs
// see, followed by the object that answers for it (always an outer object).
struct XDomInterface : QVDomNode {
  XDomInterface(const QVDomNodeTable* nodeTable, XObject* owner) : QVDomNode{nodeTable}, object(owner) {}
  XDomInterface(const XDomInterface&) = delete;
  XDomInterface& operator=(const XDomInterface&) = delete;
  // A handle the bridge gave out for this interface ends with it, and so
  // does its place in the lists that hold it.
  ~XDomInterface() {
    ForgetHandle(this);
    NoteNodeInterfaceGone(this);
  }

  XObject* object;
};

class XDomNode : public XObject {
 public:
  XDomNode() = default;
  XDomNode(const XDomNode& source) : XObject(source) {}

 protected:
  // With the implementation given (XObject's constructors of that kind).
  explicit XDomNode(XObject* implementation) : XObject(implementation) {}
  XDomNode(const XDomNode& source, XObject* implementation) : XObject(source, implementation) {}
  // With the implementation made on first use (XObject::MadeOnFirstUse).
  explicit XDomNode(MadeOnFirstUse late) : XObject(late) {}
  XDomNode(const XDomNode& source, MadeOnFirstUse late) : XObject(source, late) {}
  XDomNode(const XDomNode& source, NewOnFirstUse fresh) : XObject(source, fresh) {}
  // The parent link of an outer whose implementation may be made on first
  // use: the implementation keeps it once made, the late link until then.
  XDomNode* ParentLinkOfOuter();
  void SetParentLinkOfOuter(XDomNode* parent);

 public:

  // A new copy of the node; cloneNode reaches it through CloneNodeImpl.
  virtual XDomNode* Duplicate() = 0;

  // The W3C Node operations, in IDL order. They raise DOMException.
  const char* getNodeName();
  const char* getNodeValue();
  void setNodeValue(const char* value);
  int getNodeType();
  QVDomNode* getParentNode();
  XNodeList* getChildNodes();
  QVDomNode* getFirstChild();
  QVDomNode* getLastChild();
  QVDomNode* getPreviousSibling();
  QVDomNode* getNextSibling();
  XNamedNodeMap* getAttributes();
  QVDomNode* getOwnerDocument();
  QVDomNode* insertBefore(QVDomNode* newChild, QVDomNode* refChild);
  QVDomNode* replaceChild(QVDomNode* newChild, QVDomNode* oldChild);
  QVDomNode* removeChild(QVDomNode* oldChild);
  QVDomNode* appendChild(QVDomNode* newChild);
  BOOL hasChildNodes();
  QVDomNode* cloneNode(BOOL deep);

  // The hooks behind them, one per facade operation and in the same order.
  virtual const char* NodeNameImpl() = 0;
  virtual const char* NodeValueImpl() = 0;
  virtual void SetNodeValueImpl(const char* value) = 0;
  virtual int NodeTypeImpl() = 0;
  virtual XDomNode* ParentNodeImpl() = 0;
  virtual XNodeList* ChildNodesImpl() = 0;
  virtual XDomNode* FirstChildImpl() = 0;
  virtual XDomNode* LastChildImpl() = 0;
  virtual XDomNode* PreviousSiblingImpl() = 0;
  virtual XDomNode* NextSiblingImpl() = 0;
  virtual XNamedNodeMap* AttributesImpl() = 0;
  virtual XDocument* OwnerDocumentImpl() = 0;
  virtual XDomNode* InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) = 0;
  virtual XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) = 0;
  virtual XDomNode* RemoveChildImpl(XDomNode* oldChild) = 0;
  virtual XDomNode* AppendChildImpl(XDomNode* newChild) = 0;
  virtual BOOL HasChildNodesImpl() = 0;
  virtual XDomNode* CloneNodeImpl(BOOL deep) = 0;

  // Helpers of the tree and of the child list.
  virtual const char* GetNamespaceName() = 0;
  virtual void SetNodeName(const char* name) = 0;
  virtual BOOL HasNodeName(const char* name) = 0;
  virtual void SetParent(XDomNode* parent) = 0;
  virtual void AdoptChild(XDomNode* child) = 0;
  virtual void DetachChild(XDomNode* child) = 0;
  virtual void DeleteChild(XDomNode* child) = 0;
  virtual BOOL EnsureChildList() = 0;
  virtual void RefreshChildList() = 0;
  virtual void FillChildList() = 0;
  virtual void AddToChildList(QVDomNode* child) = 0;
  // After a DOM edit of the children (insertBefore, replaceChild,
  // removeChild; appendChild): the child list follows it. Both refresh the
  // list at once here; a class that can answer the list later, or extend
  // it in place, does so instead.
  virtual void ChildListChanged() { RefreshChildList(); }
  virtual void ChildListAppended() { RefreshChildList(); }
  // insertBefore, replaceChild and removeChild keep the child list in step
  // through these two. Before the edit the facade asks where it falls:
  // the index of ENTRY in the list (the list's length for null), or -1
  // when the list is not made, is not known to show the children as they
  // stand, or does not hold the entry. After the edit it says what
  // changed there: REMOVED entries (0 or 1) left PLACE and INSERTED, when
  // not null, went in at PLACE. Here, and for a place of -1, the list
  // follows through ChildListChanged.
  virtual int ChildListPlace(QVDomNode* entry) { return -1; }
  virtual void ChildListEdited(int place, int removed, QVDomNode* inserted) { ChildListChanged(); }
  virtual BOOL IsEmpty() = 0;
  // TRUE for a character-data node whose text is its own (MathML character
  // data), not material a text rebuilds from its data: a text node made
  // of one such part changes that part's text in place.
  virtual BOOL KeepsOwnText() { return FALSE; }
  // TRUE for a node whose place the rest of its list relies on: an opening
  // or closing marker of a group, whose partner stays in the list. The DOM
  // neither removes, replaces nor moves such a node (no modification
  // allowed), and one made alone goes into no tree (hierarchy request).
  virtual BOOL IsPlaceFixed() { return FALSE; }

  // The namespace query. DOM Level 1 has no namespace operation, so callers
  // that hold only an interface ask with setNodeValue(null) followed by
  // getNodeValue on the same node. The armed state belongs to the object
  // that was asked, so a call on another node in between neither consumes
  // nor sees it.
  void RequestNamespaceQuery() { m_namespaceQuery = true; }
  BOOL TakeNamespaceQuery();

 protected:
  // The interface of this object's outer (the interface other programs hold).
  QVDomNode* OuterInterface() { return InterfaceFromNode(this); }

 private:
  bool m_namespaceQuery = false;
};

// The object behind a DOM interface pointer, returned as that object's
// implementation; null when the interface's node type, namespace and name
// match no registered class.
XObject* NodeFromInterface(QVDomNode* node);
// The same, as a DOM node (the implementations of all nodes are DOM nodes).
XDomNode* DomNodeFromInterface(QVDomNode* node);

// The interned namespace of the node behind an interface ("XNode", "tex",
// the MathML namespace name), asked directly; null for null.
const char* GetNamespaceOfInterface(QVDomNode* node);

// Whether the object behind a DOM interface keeps its place (IsPlaceFixed);
// FALSE for null.
BOOL IsPlaceFixedNode(QVDomNode* node);

// Takes a node out of its parent: TRUE for null and for a node without a
// parent, otherwise the parent's removeChild taken as a truth value.
BOOL DetachFromParent(QVDomNode* node);
