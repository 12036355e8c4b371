// The MathML node classes are DOM nodes themselves. A MathML node keeps its
// DOM state in a separate implementation object of the DOM layer (an
// XNode, XCharacterData, XText or XElement), whose outer object is the
// node: parent links join implementation objects, the DOM child list and
// the attribute map live there, and the DOM layer's calls on the
// implementation come back to the node through its interface. Elements
// make their XElement when first asked for it; until then an element keeps
// its parent link itself and its children's links hold the element.
//
// This file holds the root class and the functions the element classes
// share; character data, text, elements and tokens have their own files.
#pragma once

#include "core/XDomNode.h"
#include "core/XNode.h"

class CLiveContent;
class TFmtNode;
class TMmlElementNode;

class TMmlNode : public XDomNode {
  DECLARE_XTYPE(TMmlNode)
 public:
  TMmlNode();
  // The copy has a copy of the source's implementation object.
  TMmlNode(const TMmlNode& source);
  ~TMmlNode() override;

  XObject* Clone() const override;
  TMmlNode* Duplicate() override;

  // The DOM interface other programs hold.
  QVDomNode* GetInterface() { return &m_interface; }

  // Repairs this node's subtree in place after reading: element classes
  // enforce their arity or infer their row, then normalise their children;
  // token elements and character data do nothing.
  virtual void Normalize() {}
  // A new formatted node (the caller owns it) that displays this node and
  // its subtree; it reads the tree and never changes it. The base shows an
  // empty list.
  virtual TFmtNode* MakeFmtNode();
  // A new live expression (the caller owns it) that describes this node.
  // Character data and presentation elements take part in live
  // mathematics as an opaque atom showing their own display; the content
  // elements build real expressions. Null while no expression maker is
  // installed (see SetDisplayMarkupRoutine).
  virtual CLiveContent* MakeMarkup();
  // Whether the node is an element of content MathML, which says what an
  // expression means and leaves its look to a markup table.
  virtual bool IsContentMathML() { return false; }

  // ----- The XDomNode hooks: served by the implementation object. -----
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
  BOOL EnsureChildList() override;
  void RefreshChildList() override;
  void FillChildList() override;
  void AddToChildList(QVDomNode* child) override;
  BOOL IsEmpty() override;

  XNode* Impl() const { return static_cast<XNode*>(GetImplementation()); }

  // The MathML element above this node; null when the parent is none.
  TMmlElementNode* GetMathMLParent();
  // From the parent upwards, the first ancestor that is no MathML node, as
  // a formatted node (the island that shows the tree), or null.
  TFmtNode* FindEnclosingFmtNode();
  // Levels of DOM parents above the node (0 for a root).
  int GetDepth();

  // Deletes a node that no parent holds any more, through the work list of
  // DeleteDeferred (core/XObject.h): deleting a tree of any depth uses
  // constant stack.
  static void DeleteNode(TMmlNode* node);

 protected:
  // For the classes below: the node starts with the implementation object
  // given (a copy brings a copy of the source's).
  explicit TMmlNode(XNode* implementation);
  // A node whose implementation object is made on first use
  // (MakeImplementation), and a copy whose one is too, a new one whatever
  // the source's state (XObject).
  explicit TMmlNode(MadeOnFirstUse late);
  TMmlNode(const TMmlNode& source, NewOnFirstUse fresh);
  void SetInterfaceTable(const QVDomNodeTable* table) { m_interface.table = table; }
  // Takes the node off its document's list of detached nodes when it is on
  // one (a node deleted while detached).
  void LeaveDetachedList();

 private:
  XDomInterface m_interface;
};

// MathML trees are bounded in depth: a DOM edit that would nest a node
// deeper than this below its root is refused.
constexpr int kMaxMathMLTreeDepth = 1000;

// The MathML node a DOM-side object stands for: a plain text node that
// wraps exactly one part stands for that part's node. Null when none.
TMmlNode* AsMathMLNode(XObject* object);

// The same for a DOM interface.
TMmlNode* MathMLNodeOfInterface(QVDomNode* node);

// Rebuilds the display of the island that encloses a changed MathML node.
// The island class installs the routine that does it; without one (and
// outside an island) nothing happens.
// Live expressions belong to the interactive library above, which installs
// at start-up the routine that makes the opaque expression of a display:
// an "internal" atom of NODE's document that shows DISPLAY (taken over).
// Without one, MakeDisplayMarkup deletes the display and answers null.
using TDisplayMarkupRoutine = CLiveContent* (*)(TFmtNode* display, TMmlNode* node);
void SetDisplayMarkupRoutine(TDisplayMarkupRoutine routine);
CLiveContent* MakeDisplayMarkup(TFmtNode* display, TMmlNode* node);

using TIslandRefreshRoutine = void (*)(TFmtNode* island);
void SetIslandRefreshRoutine(TIslandRefreshRoutine routine);
void RefreshEnclosingIsland(TMmlNode* node);
