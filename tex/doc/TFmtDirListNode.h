// The dirlist environment: items separated by "&", shown as a table of as
// many equal columns as fit in the line. Every layout distributes the
// items again, across the rows ('h') or down the columns ('v'), so the
// table follows the window's width.
//
// The node keeps its items itself, in reading order: they are its DOM
// children and what it writes back. The rows and columns of the table refer
// to them without owning them; the empty cells that complete the last line
// are the node's own fillers, made for one distribution and dropped before
// the next, never shown in the DOM nor written.
#pragma once

#include <vector>

#include "math/TFmtTabularNode.h"

// A directory list holds at most this many items: the cells of any
// distribution, fillers included, then stay within the array's bound. A
// document that gives more keeps the text of the rest in the last item.
constexpr int kMaxDirListItems = kMaxArrayCells / 2;

class TFmtDirListNode : public TFmtTabularNode {
  DECLARE_XTYPE(TFmtDirListNode)
 public:
  // No items, alignment 'l', direction 'h'.
  TFmtDirListNode();
  // The options, a copy of every item, laid out as one line.
  TFmtDirListNode(const TFmtDirListNode& source);
  ~TFmtDirListNode() override;
  TFmtDirListNode& operator=(const TFmtDirListNode&) = delete;

  XObject* Clone() const override;
  TFmtDirListNode* Duplicate() override;

  char GetAlignment() const { return m_alignment; }
  char GetDirection() const { return m_direction; }
  int GetDirItemCount() const { return int(m_items.size()); }
  TFmtNode* GetDirItem(int index) const;
  int GetFillerCount() const { return int(m_fillers.size()); }
  bool IsFiller(TFmtNode* cell) const;

  // The number of columns for a line of the width: as many cells of the
  // widest item's width and one unit of spacing as fit, at least 1 for any
  // width, at most one per item and no more than a column template holds.
  static int ColumnCountFor(int lineWidth, int widest, int unit, int items);
  // Builds the table again from the items: that many columns (within the
  // bounds above), the last line completed with fillers.
  void Distribute(int columns);

  CString& GetDescription(CString& text) override;
  void GetText(CString& text) override;
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;

  // DOM edits change the items; the table is distributed again at once.
  // A child without a formatted node, one that would nest the tree too
  // deep, or one past kMaxDirListItems raises -3; a reference or old child
  // that is no item raises -8.
  XDomNode* InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) override;
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  XDomNode* RemoveChildImpl(XDomNode* oldChild) override;
  XDomNode* AppendChildImpl(XDomNode* newChild) override;
  void CheckNewChildNode(XDomNode* child) override;

 private:
  int IndexOf(TFmtNode* item) const;
  void InsertItemAt(size_t index, TFmtNode* item);
  void AppendCell(TFmtNodePtr<> cell, TTexTokenSource* source, bool& overBound);
  TFmtNode* TakeItemAt(size_t index);
  void DropFillers();
  void ReadOptions(TTexTokenSource* source);

  std::vector<TFmtNode*> m_items;    // owned, adopted; reading order
  std::vector<TFmtNode*> m_fillers;  // owned, adopted; not DOM children
  char m_alignment = 'l';
  char m_direction = 'h';
  // Where the last NextChild or PreviousChild answer stands.
  size_t m_walkIndex = 0;
};

// \begin{dirlist}.
void RegisterDirListPrimitive();
