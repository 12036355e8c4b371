// The horizontal list of the formatter: an ordered list of formatted items
// laid out left to right on one baseline. Everything the TeX reader makes
// inside a group, an argument, a paragraph or a formula is collected in
// one; groups, formulas, paragraphs and vertical lists derive from it.
//
// It owns the loop that turns the tokens of a source into nodes
// (ParseTokens) and the rules that fold items into the list as they arrive
// (AppendItemMerging: nested lists flattened, infix fractions and scripts
// attached to their neighbours). A run of adjacent character-data items
// (characters, words, glue) shows in the DOM as one text node; the item
// operations keep that text in step at the two ends of the list.
#pragma once

#include <functional>
#include <unordered_set>

#include "core/ObLists.h"
#include "format/TFmtEltNode.h"

class TTexToken;
class TTexTokenSource;

// What the list's merging needs of a scripted node (a nucleus with a
// subscript and a superscript, each slot a list, never null). The class
// lives with the mathematics, above this library, and implements this.
class IFmtScriptedNode {
 public:
  virtual TFmtCompoundNode* GetNucleus() = 0;
  virtual TFmtCompoundNode* GetSubscript() = 0;
  virtual TFmtCompoundNode* GetSuperscript() = 0;
  // 0 automatic, 1 limits, 2 nolimits, 3 displaylimits.
  virtual int GetLimitsPlacement() = 0;
  virtual void SetLimitsPlacement(int placement) = 0;
  // Whether a script was read outside mathematics (the reader marked it
  // in red); a script moved into another node carries the mark there.
  virtual bool HasScriptReadOutsideMath() = 0;
  virtual void MarkScriptReadOutsideMath() = 0;
  // Each deletes the slot's present list and takes the node over: null
  // leaves an empty group, a node that is no list goes into a new group.
  virtual void SetNucleus(TFmtNode* node) = 0;
  virtual void SetSubscript(TFmtNode* node) = 0;
  virtual void SetSuperscript(TFmtNode* node) = 0;

 protected:
  ~IFmtScriptedNode() = default;
};

// What the merging needs of an infix fraction (\over, \atop, \choose):
// its numerator and denominator as lists (made lists when they are not).
class IFmtInfixFraction {
 public:
  virtual TFmtCompoundNode* GetNumeratorList() = 0;
  virtual TFmtCompoundNode* GetDenominatorList() = 0;

 protected:
  ~IFmtInfixFraction() = default;
};

// The token loop's handlers, one per token class; each answers 0 (the
// token ends the list and is consumed), 1 (it ends the list and goes back
// to the source), 2 (not handled: the token's default node is made) or
// any other value (the token is consumed and reading goes on).
struct TTokenHandlers {
  std::function<int(TTexToken*, TTexTokenSource*)> character;
  std::function<int(TTexToken*, TTexTokenSource*)> controlCharacter;
  std::function<int(TTexToken*, TTexTokenSource*)> controlSequence;
  std::function<int(TTexToken*, TTexTokenSource*)> sequence;
};

// The stop flag of the token loop: how the list ended.
enum {
  kListEndedWithInput = 0,   // the source gave no more tokens
  kListEndedByHandler = 1,   // a handler ended it
  kListEndedWaiting = 2,     // an \input document has not arrived yet
};

class TFmtCompoundNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtCompoundNode)
 public:
  TFmtCompoundNode();
  // A list with a DOM node name ("nucleus", "top", ...).
  explicit TFmtCompoundNode(const char* name);
  // The name and a duplicate of every item, appended in order.
  TFmtCompoundNode(const TFmtCompoundNode& source);
  // The name without the items: for a copy that makes its items anew.
  struct TWithoutItems {};
  TFmtCompoundNode(const TFmtCompoundNode& source, TWithoutItems);
  // Deletes every item.
  ~TFmtCompoundNode() override;

  XObject* Clone() const override;
  TFmtCompoundNode* Duplicate() override;
  // A plain horizontal list with copies of the items, whatever the class
  // of this one.
  TFmtCompoundNode* Copy() const { return new TFmtCompoundNode(*this); }

  // ----- DOM -----
  const char* NodeNameImpl() override;
  void SetNodeName(const char* name) override;
  // A DOM text that spans items stands for its parts: inserting it
  // inserts each part, removing it removes each part. A child without a
  // formatted node, or one that would nest the tree too deep, raises -3.
  XDomNode* InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) override;
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  XDomNode* RemoveChildImpl(XDomNode* oldChild) override;
  XDomNode* AppendChildImpl(XDomNode* newChild) override;
  void CheckNewChildNode(XDomNode* child) override;
  // One entry per item, except that a run of character-data items that
  // form one text contributes the text once.
  void FillChildList() override;
  // The list was filled from the items as they stand (an append through
  // the DOM extends it in place).
  BOOL ChildListIsCurrent() override;
  void StampChildList() override;
  BOOL ChildListNeedsFilling() override;
  BOOL IsEmpty() override { return m_items.IsEmpty(); }
  // "mod-type" is "read-write".
  const char* GetAttributeValue(const char* name) override;

  // ----- Node operations -----
  void Draw(TFmtContext* context) override;
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  TFmtCompoundNode* GetContentList() override { return this; }
  // Reads the whole source into the list.
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteMathML(CString& text, int indent) override;
  void WriteLaTeX(CString& text, int& column) override;
  TFmtNode* ChildAtPoint(POINT point) override;
  TFmtNode* CollectChildrenInRect(CNodeAreaCollector* collector) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void RequestRelayout() override;
  void ResetLayout() override;

  // ----- Items: each takes the item over. -----
  // First (last) in the list; a character-data item joins the text run of
  // the character data it stands next to.
  virtual void PrependItem(TFmtNode* item);
  virtual void AppendItem(TFmtNode* item);
  // The usual way to add material: merging.
  virtual void AddItem(TFmtNode* item);
  virtual void AppendItemMerging(TFmtNode* item);

  // Plain list edits plus adoption; no text runs are joined.
  void InsertFirstItem(TFmtNode* item);
  void InsertLastItem(TFmtNode* item);
  // Before (after) the reference; last (first) when the reference is null
  // or not in the list.
  void InsertItemBefore(TFmtNode* reference, TFmtNode* item);
  void InsertItemAfter(TFmtNode* reference, TFmtNode* item);
  // The new item takes the old one's place; the old one is detached and
  // belongs to the caller.
  void ReplaceItem(TFmtNode* oldItem, TFmtNode* newItem);
  // Take the end item out of its text run first; the caller owns the
  // result (null for an empty list).
  TFmtNode* DetachFirstItem();
  TFmtNode* DetachLastItem();
  // Remove and detach without touching text runs; null for an empty list
  // (RemoveItem: the item when it is not in the list).
  TFmtNode* RemoveFirstItem();
  TFmtNode* RemoveLastItem();
  TFmtNode* RemoveItem(TFmtNode* item);
  // Removes and detaches, in one walk of the list, every item that is in
  // the set; the caller owns them.
  void RemoveItemsIn(const std::unordered_set<TFmtNode*>& items);
  void DeleteItems();

  // Walks with the list's one cursor: one walk at a time.
  TFmtNode* FirstItem() { return static_cast<TFmtNode*>(m_items.First()); }
  TFmtNode* NextItem() { return static_cast<TFmtNode*>(m_items.Next()); }
  TFmtNode* LastItem() { return static_cast<TFmtNode*>(m_items.Last()); }
  TFmtNode* PreviousItem() { return static_cast<TFmtNode*>(m_items.Previous()); }
  // Without the cursor.
  template <class Visit>
  void ForEachItem(Visit visit) {
    for (POSITION pos = m_items.GetHeadPosition(); pos;) visit(static_cast<TFmtNode*>(m_items.GetNext(pos)));
  }
  TFmtNode* GetFirstItem() const;
  TFmtNode* GetLastItem() const;
  TFmtNode* ItemAt(int index) const { return static_cast<TFmtNode*>(m_items.GetAt(index)); }
  int GetItemCount() const { return int(m_items.GetCount()); }
  BOOL HasSingleItem() const { return m_items.GetCount() == 1; }
  // Drop the discardable spaces (blanks) at the front (end).
  void TrimLeadingSpace();
  void TrimTrailingSpace();

  // The token loop: reads tokens of the source (expanded; blanks skipped in
  // mathematics) until a handler ends the list or the source has no more,
  // making each token's node, parsing it and merging the result in. STOP
  // is set to how the list ended (kListEnded...). An \input document that
  // has not arrived yet ends the list and the source: every list being read
  // ends, and the outermost shows the waiting text. Returns this list.
  TFmtCompoundNode* ParseTokens(TTexTokenSource* source, int* stop, const TTokenHandlers* handlers);

 protected:
  // The item list itself, for subclasses that edit long lists by position
  // (a paragraph's line breaking) instead of searching for each reference.
  // An item linked in is adopted, an item unlinked is detached.
  XObList& ItemList() { return m_items; }
  virtual void AdoptItem(TFmtNode* item);
  void DetachItem(TFmtNode* item);

 private:
  void MergeOne(TFmtNode* item);
  void MergeScripted(TFmtNode* item, IFmtScriptedNode* scripted);
  TFmtNode* CheckedChild(XDomNode* child);
  TFmtNode* ChildNextTo(TFmtNode* after, bool forward);
  // Adds to the DOM child list the entries of the children after PREVIOUS
  // (all of them for null) and records the items the list now shows.
  void ListChildrenAfter(TFmtNode* previous);
  void AppendWaitingText();

  const char* m_name = nullptr;
  XObList m_items;
};

// The node itself when it is a horizontal list (of any class), else a new
// list holding it as its only item.
TFmtCompoundNode* MakeCompound(TFmtNode* node);

// The node's Parse, one level of nesting deeper in the source; past the
// nesting bound the node is not parsed and stands as it was made (its
// material is then read as plain items by the enclosing list).
TFmtNode* ParseNested(TFmtNode* node, TTexTokenSource* source);

// Parses a node a parse routine made in place of another (a group for "{",
// a formula for "$", a definition node for \def) and answers what stands
// in the tree: the node itself, or what its Parse answered instead, in
// which case the made node is deleted (also when an exception unwinds).
// The node is taken over.
TFmtNode* ParseMadeNode(TFmtNode* made, TTexTokenSource* source);
// The same for a new node of a class that may live in a library above this
// one, made by its class name; without the class the node that was to be
// replaced stays.
TFmtNode* ParseNodeOfClass(const char* className, TFmtNode* replaced, TTexTokenSource* source);

// The default node of a token: a character node, a control-character
// node, a control-sequence node or a sequence node; null for other tokens.
TFmtNode* MakeNodeFromToken(const TTexToken* token);
