// The generic container: an ordered list of formatted child nodes under a
// name. It is the element that the DOM's createElement makes for the
// formatted namespace ("column-info", "array-row", "left", "right" and
// any name given to it), the rows and column descriptions of arrays, the
// argument lists of generic control sequences, and the base of several
// node classes. It keeps its children's parent links right (optionally on
// behalf of its own parent), shows them as DOM children and allows DOM
// edits of them ("mod-type" "read-write").
#pragma once

#include <cstdint>

#include "core/ObLists.h"
#include "format/TFmtEltNode.h"

class TFmtElementNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtElementNode)
 public:
  enum : uint8_t {
    // The element adopts, detaches and deletes its items.
    kKeepsChildren = 0x01,
    // Items are adopted by and detached from the element's parent instead,
    // when it has one.
    kTransparent = 0x02,
  };

  TFmtElementNode();
  // An element of that name; the class record is registered under it.
  explicit TFmtElementNode(const char* name);
  // Copies the name and a duplicate of every item; keeps children and is
  // not transparent.
  TFmtElementNode(const TFmtElementNode& source);
  ~TFmtElementNode() override;

  XObject* Clone() const override;
  TFmtElementNode* Duplicate() override;
  TFmtElementNode* Copy() const { return new TFmtElementNode(*this); }

  const char* NodeNameImpl() override;
  // The DOM edits change the item list. A child without a formatted node
  // (a processing instruction, an entity reference) and a child that would
  // nest the tree deeper than kMaxFmtTreeDepth raise -3; a reference or old
  // child that no list of the element holds raises -8.
  XDomNode* InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) override;
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  XDomNode* RemoveChildImpl(XDomNode* oldChild) override;
  XDomNode* AppendChildImpl(XDomNode* newChild) override;
  void SetNodeName(const char* name) override;
  void CheckNewChildNode(XDomNode* child) override { CheckedChild(child); }
  // One entry per item; the list records the items it shows, and an
  // append through the DOM extends it in place.
  void FillChildList() override;
  BOOL ChildListIsCurrent() override;
  void StampChildList() override;
  BOOL ChildListNeedsFilling() override;
  BOOL IsEmpty() override { return m_items.IsEmpty(); }
  TFmtNode* NextChild(TFmtNode* after) override;
  TFmtNode* PreviousChild(TFmtNode* after) override;
  // "mod-type" is "read-write".
  const char* GetAttributeValue(const char* name) override;

  uint8_t GetContainerFlags() const { return m_containerFlags; }
  void SetContainerFlag(uint8_t flag, BOOL on) {
    m_containerFlags = on ? uint8_t(m_containerFlags | flag) : uint8_t(m_containerFlags & ~flag);
  }
  BOOL KeepsChildren() const { return (m_containerFlags & kKeepsChildren) != 0; }
  BOOL IsTransparent() const { return (m_containerFlags & kTransparent) != 0; }

  // ----- Items. -----
  int GetItemCount() const { return int(m_items.GetCount()); }
  TFmtNode* FirstItem() { return static_cast<TFmtNode*>(m_items.First()); }
  TFmtNode* NextItem() { return static_cast<TFmtNode*>(m_items.Next()); }
  TFmtNode* LastItem() { return static_cast<TFmtNode*>(m_items.Last()); }
  TFmtNode* PreviousItem() { return static_cast<TFmtNode*>(m_items.Previous()); }
  // Null when out of range.
  TFmtNode* ItemAt(int index) { return static_cast<TFmtNode*>(m_items.GetAt(index)); }
  // Stores the node at the index, adopts it, detaches the previous item and
  // returns it; out of range, nothing changes and nothing is adopted.
  TFmtNode* ReplaceItemAt(int index, TFmtNode* node);
  TFmtNode* PrependItem(TFmtNode* node);
  TFmtNode* AppendItem(TFmtNode* node);
  // Before the item at the index; appends when out of range.
  TFmtNode* InsertItemAt(int index, TFmtNode* node);
  // Before the first occurrence of ref; appends when it is absent.
  TFmtNode* InsertItemBefore(TFmtNode* ref, TFmtNode* node);
  // The list must not be empty (callers test IsEmpty).
  TFmtNode* RemoveFirstItem();
  TFmtNode* RemoveLastItem();
  // Unlinks the node when present, detaches it and returns it.
  TFmtNode* RemoveItem(TFmtNode* node);
  // Removes the items from the front, deleting each when the element keeps
  // children.
  void DeleteAllItems();
  // Appends empty horizontal lists until there are at least n items.
  void EnsureItemCount(int n);
  // Whether the node is an item of the element or of a transparent element
  // among its items (whose items are this element's DOM children).
  BOOL HoldsItem(TFmtNode* node) { return HolderOf(node) != nullptr; }

 protected:
  void AdoptItem(TFmtNode* item);
  void DetachItem(TFmtNode* item);
  void DeleteItem(TFmtNode* item);

 private:
  // The node adopting and detaching items: the element, or its parent when
  // it is transparent and has one.
  TFmtNode* AdoptingNode();
  // The formatted node of a DOM child handed to a hook; -3 when it has none
  // or would nest too deep below this element.
  TFmtNode* CheckedChild(XDomNode* child);
  TFmtNode* ChildNextTo(TFmtNode* after, bool forward);
  // The element whose item list holds the node: this one, or a transparent
  // element among its items (at any depth of transparent elements), whose
  // items have this element as their DOM parent. Null when none holds it.
  TFmtElementNode* HolderOf(TFmtNode* node);
  // Makes the items of a transparent element (and of transparent elements
  // among them) children of the element's adopting node again.
  static void ReadoptItemsOf(TFmtNode* item);

  const char* m_name = nullptr;
  uint8_t m_containerFlags = kKeepsChildren;
  XObList m_items;
};
