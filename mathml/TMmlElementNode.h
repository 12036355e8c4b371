// MathML elements: the base of every element class, and of the token
// elements (TMmlTokenNode).
//
// An element owns its children (an ordered list of MathML nodes) and the
// attribute nodes it made. Its implementation object is an XElement, which
// keeps the serial number and the attribute map. When the map is made (when
// first needed) the element adds its two default attributes, "serial" and
// "mod-type" ("read-write"); attributes are appended, never replaced, and a
// lookup finds the first node of a name, so those two shadow any later
// attribute of the same names. getAttribute reads through the attribute
// table (MathMLAttributes.h): an absent or unaccepted value gives the
// row's default.
//
// The child-list operations below never touch the DOM child list (a cache
// that the next DOM edit refreshes) and never refresh an island; the DOM
// child edits (the Impl hooks) do both.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/XAttribute.h"
#include "core/XDomTables.h"
#include "core/XElement.h"
#include "core/XType.h"
#include "mathml/TMmlNode.h"

class TMmlElementNode : public TMmlNode {
  DECLARE_XTYPE(TMmlElementNode)
 public:
  // An element whose node name is the class's, or the given name.
  TMmlElementNode();
  explicit TMmlElementNode(const char* name);
  // Copies the own name, a duplicate of every child and every attribute
  // (after the copy's own two default attributes).
  TMmlElementNode(const TMmlElementNode& source);
  // Deletes the children and the attribute nodes the element made.
  ~TMmlElementNode() override;

  XObject* Clone() const override;
  TMmlElementNode* Duplicate() override;

  // The W3C Element operations (interface entries 18 to 26).
  const char* getTagName();
  const char* getAttribute(const char* name);
  void setAttribute(const char* name, const char* value);
  void removeAttribute(const char* name);
  QVDomNode* getAttributeNode(const char* name);
  QVDomNode* setAttributeNode(QVDomNode* attribute);
  QVDomNode* removeAttributeNode(QVDomNode* attribute);
  XNodeList* getElementsByTagName(const char* name);
  void normalize();

  XElement* GetElementImplementation() const { return static_cast<XElement*>(GetImplementation()); }
  const char* GetAttributeValue(const char* name) { return getAttribute(name); }
  // Appends a new attribute node (name interned, value copied).
  void SetAttributeValue(const char* name, const char* value);
  // The implementation element's own setter: raises -7.
  void SetImplementationAttribute(const char* name, const char* value);
  BOOL EnsureAttributeList();
  void SetDefaultAttributes();
  // Makes the map with the two default nodes when it is missing.
  void EnsureDefaultAttributes();
  // Appends the attribute node to the map and makes the element its parent.
  void SetAttributeNodeImpl(XAttribute* attribute);

  // The hooks this class answers itself.
  const char* NodeNameImpl() override;
  XNamedNodeMap* AttributesImpl() override;
  XDomNode* InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) override;
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  XDomNode* RemoveChildImpl(XDomNode* oldChild) override;
  XDomNode* AppendChildImpl(XDomNode* newChild) override;
  // Stores the name (interned) as the node's own name, and registers the
  // class under it so that an interface answering that name maps back.
  void SetNodeName(const char* name) override;
  void FillChildList() override;
  // Every change of the children is made in the DOM child list too, once
  // the list is made: a DOM edit has nothing left to refresh.
  void ChildListChanged() override {}
  void ChildListAppended() override {}
  BOOL IsEmpty() override { return m_children.empty(); }
  void Normalize() override;
  // Normalize of every child, first to last.
  void NormalizeChildren();

  // Run by the interface's insertBefore, replaceChild and appendChild
  // before anything changes: -3 for a node that cannot become a MathML
  // child (no MathML node stands for it, or a text of another tree) and
  // for a child that would nest the tree deeper than the bound.
  void CheckNewChild(QVDomNode* newChild);

  // ----- The child list. -----
  int ChildCount() const { return int(m_children.size()); }
  TMmlNode* FirstChild();
  TMmlNode* NextChild();
  TMmlNode* LastChild();
  TMmlNode* ChildAt(int index) const;
  int IndexOfChild(const TMmlNode* node) const;
  // Puts the node at the index, adopts it and returns the node released
  // from there (null, and nothing stored, out of range).
  TMmlNode* SetChildAt(int index, TMmlNode* node);
  TMmlNode* PrependChild(TMmlNode* node);
  TMmlNode* AddChild(TMmlNode* node);
  // Before ref, or last when ref is no child.
  TMmlNode* InsertChild(TMmlNode* ref, TMmlNode* node);
  TMmlNode* TakeFirstChild();
  TMmlNode* TakeLastChild();
  // Null when the node is no child.
  TMmlNode* TakeChild(TMmlNode* node);
  void DeleteChildren();

  // ----- Repairs (the presentation classes use them in Normalize). -----
  // Pads with "<null/>" error elements, or deletes children from the end,
  // until there are n; returns the count.
  int ForceArity(int n);
  // Unless there is exactly one child, moves all children, in order, into
  // a new mrow that becomes the only child.
  void InferRow();

  // Levels of MathML elements below this one (0 without element children).
  int GetSubtreeHeight();

 protected:
  void AdoptMathMLChild(TMmlNode* child);
  void ReleaseMathMLChild(TMmlNode* child);

 private:
  void SetUpElement();
  // The node behind an implementation object given to a DOM hook; -3 when
  // it is no MathML node.
  TMmlNode* MathMLNodeOfImplementation(XDomNode* implementation);
  XObject* MakeImplementation() override;
  // The DOM child list when it has been made, kept in step with the
  // children by every function that changes them.
  XNodeList* MadeChildList() const;
  // A DOM edit of a long child list makes the list, whose map then finds
  // the reference without a search of the children.
  void ListLongChildren();

  // What most elements never need, made on first use: a formula of a
  // million elements asks few of them for attributes or elements.
  struct Lists {
    // The attribute nodes this element made: deleted with it, also those a
    // DOM client took out of the map.
    std::vector<XAttribute*> ownAttributes;
    // The copied serials after the first (m_copiedSerial).
    std::vector<int> copiedSerials;
    // The element list of an element without a document, refilled per call.
    std::unique_ptr<XNodeList> ownElementList;
  };
  Lists& GetLists();

  const char* m_name = nullptr;
  std::vector<TMmlNode*> m_children;
  uint32_t m_cursor = 0;
  // A copy of an element whose map was never made lists the source's
  // defaults after its own when its map is made: the source's serial and
  // those the source itself would have listed, oldest copy last. The first
  // is kept here (-1 for none), the others in the lists.
  int m_copiedSerial = -1;
  // The serial taken when the element was made, which its XElement takes
  // when it is made.
  int m_serial;
  std::unique_ptr<Lists> m_lists;
};

// Token elements (mi, mn, mo, mtext, mspace, ms) hold character data; they
// repair nothing of their own. An element a token holds against the rules
// (a table in an mi) is shown and written as itself, so it is repaired as
// it would be anywhere else: unrepaired, it would be written in a form
// that reads back repaired, and so another tree.
class TMmlTokenNode : public TMmlElementNode {
  DECLARE_XTYPE(TMmlTokenNode)
 public:
  TMmlTokenNode() = default;
  TMmlTokenNode(const TMmlTokenNode& source) = default;

  XObject* Clone() const override;
  TMmlTokenNode* Duplicate() override;
  void Normalize() override { NormalizeChildren(); }
};

// The class record of a presentation element class: its class name and
// element name in the MathML namespace, the base record, its factory and
// its own interface.
template <class T>
void DescribeMathMLElement(XType& t, const char* className, const char* elementName, XType* base) {
  t.Describe({className, elementName, QV_DOM_ELEMENT_NODE, &g_atomMathML, base, &XType::CreateObject<T>,
              &xdom::ToOwnInterface<T>, &xdom::FromOwnInterface});
}

// The members every element class of the MathML vocabulary repeats: its
// class record, default and copy constructors, and both copies.
#define QV_MATHML_ELEMENT_CLASS(Class)                            \
  DECLARE_XTYPE(Class)                                            \
 public:                                                          \
  Class() = default;                                              \
  Class(const Class& source) = default;                           \
  XObject* Clone() const override { return new Class(*this); }    \
  Class* Duplicate() override { return new Class(*this); }
