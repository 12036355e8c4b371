/*
 * Brings MathML tables into a regular shape of rows and cells and builds an array display from
 * them. Normalising runs from the top down: the table wraps and normalises its rows, each row its
 * cells, and each cell reads its spans, which the row needs at once to see whether it ends there.
 * For the display, a row first makes a plain list with its cells as items; the table takes that
 * list apart and hands the items to AppendDisplayRow, which moves what exceeds the array's bound
 * into its last cell.
 */
#include "mathml/TMmlTableNodes.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "format/TFmtCompoundNode.h"
#include "math/TFmtArrayNode.h"
#include "mathml/MathMLDisplay.h"
#include "mathml/MathMLNames.h"

IMPLEMENT_XTYPE(TMmlTableNode)
IMPLEMENT_XTYPE(TMmlTableRowNode)
IMPLEMENT_XTYPE(TMmlTableDataNode)
IMPLEMENT_XTYPE(TMmlAlignGroupNode)
IMPLEMENT_XTYPE(TMmlAlignMarkNode)

void TMmlTableNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlTableNode>(t, "TMmlTableNode", "mtable", &TMmlElementNode::classType);
}
void TMmlTableRowNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlTableRowNode>(t, "TMmlTableRowNode", "mtr", &TMmlElementNode::classType);
}
void TMmlTableDataNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlTableDataNode>(t, "TMmlTableDataNode", "mtd", &TMmlElementNode::classType);
}
void TMmlAlignGroupNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlAlignGroupNode>(t, "TMmlAlignGroupNode", "maligngroup", &TMmlElementNode::classType);
}
void TMmlAlignMarkNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlAlignMarkNode>(t, "TMmlAlignMarkNode", "malignmark", &TMmlElementNode::classType);
}

namespace {

// The child at the index, wrapped into a new element of class Wrapper in
// its place unless it is one already.
template <class Wrapper>
Wrapper* WrapChildAt(TMmlElementNode* parent, int index) {
  TMmlNode* child = parent->ChildAt(index);
  if (auto* ready = CheckedCast<Wrapper>(child)) return ready;
  auto* wrapper = new Wrapper;
  // The child leaves the parent's slot before the wrapper takes it, so it is never held in two
  // places. It is used again after the replacement, so SetChildAt must leave it alive.
  parent->SetChildAt(index, wrapper);
  wrapper->AddChild(child);
  return wrapper;
}

}  // namespace

void TMmlTableNode::Normalize() {
  for (int i = 0; i < ChildCount(); ++i) WrapChildAt<TMmlTableRowNode>(this, i)->Normalize();
}

void TMmlTableRowNode::Normalize() {
  // The count can be fixed beforehand: wrapping keeps every index, and the one step that removes
  // cells leaves the method.
  const int count = ChildCount();
  for (int i = 0; i < count; ++i) {
    TMmlTableDataNode* cell = WrapChildAt<TMmlTableDataNode>(this, i);
    cell->Normalize();
    // The span is valid only after the cell's Normalize has read it. Of three cells where the
    // second has columnspan "0", the first two stay and the third is deleted.
    if (cell->GetColumnSpan() != 0) continue;
    while (ChildCount() > i + 1) DeleteNode(TakeLastChild());
    return;
  }
}

void TMmlTableDataNode::Normalize() {
  NormalizeChildren();
  // An empty cell stays empty: a row inferred of nothing would write back
  // as an mrow the empty cell never had, while a cell the table adds to
  // fill a short row writes nothing, and the two would read back apart.
  if (ChildCount() > 0) InferRow();
  m_rowSpan = ReadTableSpan(GetAttributeValue(g_mmlRowspan));
  m_columnSpan = ReadTableSpan(GetAttributeValue(g_mmlColumnspan));
}

void TMmlAlignGroupNode::Normalize() {
  NormalizeChildren();
  ForceArity(0);
}

void TMmlAlignMarkNode::Normalize() {
  NormalizeChildren();
  ForceArity(0);
}

int ReadTableSpan(const char* value) {
  if (!value) return 1;
  const char* p = value;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // One sign at most is accepted, so "+-3" reads as 1, as does a lone "-".
  if (*p < '0' || *p > '9') return 1;
  int64_t number = 0;
  // Digits past the limit are still passed over but no longer added, which keeps the 64-bit number
  // from overflowing: "99999999999" stops growing at 9999999999 and is then cut to INT_MAX. The
  // sign is kept, so "-2" gives -2.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (number <= INT_MAX) number = number * 10 + (*p - '0');
  if (negative) number = -number;
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return int(number);
}

// ----- Displays -----

namespace {

// The node joins the array's last cell (a first row when there is none).
void JoinLastCell(TFmtArrayNode* array, TFmtNode* node) {
  if (array->RowCount() == 0 || array->ColumnCount() == 0) {
    array->AppendSingleCellRow(node);
    return;
  }
  const int i = array->RowCount() - 1;
  const int j = array->ColumnCount() - 1;
  TFmtNode* cell = array->CellAt(i, j);
  // Only a cell that is exactly a plain list is extended; one of another class goes whole into a
  // new list, ahead of the node.
  if (auto* list = static_cast<TFmtCompoundNode*>(CastToExactType(&TFmtCompoundNode::classType, cell))) {
    list->AppendItem(node);
    return;
  }
  auto* list = new TFmtCompoundNode;
  TFmtNode* old = array->SetCell(i, j, list);
  if (old) list->AppendItem(old);
  list->AppendItem(node);
}

}  // namespace

void AppendDisplayRow(TFmtArrayNode* array, const std::vector<TFmtNode*>& cells) {
  const int count = int(cells.size());
  int fit = count;
  // When the full row does not fit but one more row does, the row gets the width at which all rows
  // together stay within the bound. Were the bound 1000 with 9 rows present, 130 cells would give
  // a row of 100 and 30 left over. With no room for a row, fit is 0.
  if (!array->CanHoldRows(1, count))
    fit = array->CanHoldRows(1, 0) ? std::min(count, kMaxArrayCells / (array->RowCount() + 1)) : 0;
  // A row without cells still becomes a row if there is room, but no empty row is made when all
  // its cells are left over.
  if (fit > 0 || (count == 0 && array->CanHoldRows(1, 0))) {
    TFmtElementNode* row = CreateArrayRow();
    for (int k = 0; k < fit; ++k) row->AppendItem(cells[size_t(k)]);
    array->AppendRow(row);
  }
  // This follows AppendRow so that the leftovers, in their order, join the new row when one was
  // made.
  for (int k = fit; k < count; ++k) JoinLastCell(array, cells[size_t(k)]);
}

TFmtNode* TMmlTableNode::MakeFmtNode() {
  auto* array = new TFmtArrayNode;
  std::vector<TFmtNode*> cells;
  const int count = ChildCount();
  for (int i = 0; i < count; ++i) {
    TMmlNode* child = ChildAt(i);
    TFmtNode* shown = MakeChildFmt(child);
    cells.clear();
    // The child's class is tested as well as its display, because a stray mtd also shows as a
    // plain list, whose items are contents and not cells.
    auto* list = CheckedCast<TMmlTableRowNode>(child)
                     ? static_cast<TFmtCompoundNode*>(CastToExactType(&TFmtCompoundNode::classType, shown))
                     : nullptr;
    if (list) {
      while (!list->IsEmpty()) cells.push_back(list->DetachFirstItem());
      // Its items now belong to the cells vector, so just the emptied list is freed.
      TFmtNode::DeleteNode(list);
    } else {
      cells.push_back(shown);
    }
    AppendDisplayRow(array, cells);
  }
  // Done after the last row, when the number of columns is final.
  array->FillColumnSpec('c');
  return array;
}
// The table splits a row into cells only if its display is exactly this list class; with another
// class the whole row would become one cell.
TFmtNode* TMmlTableRowNode::MakeFmtNode() { return AppendChildrenFmt(this, new TFmtCompoundNode); }
TFmtNode* TMmlTableDataNode::MakeFmtNode() { return AppendChildrenFmt(this, new TFmtCompoundNode); }
TFmtNode* TMmlAlignGroupNode::MakeFmtNode() { return new TFmtCompoundNode; }
TFmtNode* TMmlAlignMarkNode::MakeFmtNode() { return new TFmtCompoundNode; }

void RegisterMathMLTableClasses() {
  RegisterTypes({&TMmlTableNode::classType, &TMmlTableRowNode::classType, &TMmlTableDataNode::classType,
                 &TMmlAlignGroupNode::classType, &TMmlAlignMarkNode::classType});
}
