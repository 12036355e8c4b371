#include "math/TFmtArrayNode.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/DOMException.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XEnumTable.h"
#include "core/XType.h"
#include "format/MathMLOutput.h"
#include "format/NodeBudget.h"
#include "format/TFmtNode.h"
#include "format/TFmtBreakNodes.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtParagraphNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtUnitNode.h"
#include "math/ArraySpec.h"
#include "math/TFmtGroupNode.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

IMPLEMENT_XTYPE(TFmtArrayNode)
IMPLEMENT_XTYPE(TFmtArrayRuleNode)
IMPLEMENT_XTYPE(TFmtArrayRowNode)

namespace {

void FillFormTable(XEnumTable& table) {
  static const char* const kNames[] = {"cases", "eqalign", "matrix", "shortstack", "tabular", "unknown", nullptr};
  table.Fill(kNames);
}

XEnumTable g_arrayFormTable(&FillFormTable);

bool IsName(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

TFmtElementNode* NewSpec() {
  auto* spec = new TFmtElementNode("column-info");
  return spec;
}

// N columns, or fewer: the most that keep ROWS rows within kMaxArrayCells.
int ColumnsWithinBound(int n, int rows) {
  rows = std::max(rows, 1);
  return int64_t(n) * rows > kMaxArrayCells ? kMaxArrayCells / rows : n;
}

// The cells of an element, in order, without disturbing a walk of its own.
void ItemsOf(TFmtElementNode* element, std::vector<TFmtNode*>& items) {
  items.clear();
  items.reserve(size_t(element->GetItemCount()));
  for (TFmtNode* item = element->FirstItem(); item; item = element->NextItem()) items.push_back(item);
}

}  // namespace

void TFmtArrayNode::RegisterType(XType& t) {
  t.Describe({"TFmtArrayNode", "array", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtArrayNode>, &xdom::ToOwnInterface<TFmtArrayNode>, &xdom::FromOwnInterface});
}

void TFmtArrayRuleNode::RegisterType(XType& t) {
  t.Describe({"TFmtArrayRuleNode", "hline", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtControlSequenceNode::classType,
              &XType::CreateObject<TFmtArrayRuleNode>, &xdom::ToOwnInterface<TFmtArrayRuleNode>,
              &xdom::FromOwnInterface});
}

TFmtArrayRuleNode::TFmtArrayRuleNode() : TFmtControlSequenceNode(InternSymbol("hline")) {}

XObject* TFmtArrayRuleNode::Clone() const { return new TFmtArrayRuleNode(*this); }

TFmtArrayRuleNode* TFmtArrayRuleNode::Duplicate() { return static_cast<TFmtArrayRuleNode*>(Clone()); }

void TFmtArrayRowNode::RegisterType(XType& t) {
  t.Describe({"TFmtArrayRowNode", "array-row", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtElementNode::classType,
              &XType::CreateObject<TFmtArrayRowNode>, &xdom::ToOwnInterface<TFmtArrayRowNode>,
              &xdom::FromOwnInterface});
}

XObject* TFmtArrayRowNode::Clone() const { return new TFmtArrayRowNode(*this); }

TFmtArrayRowNode* TFmtArrayRowNode::Duplicate() { return static_cast<TFmtArrayRowNode*>(Clone()); }

TFmtArrayNode* TFmtArrayRowNode::Array() {
  auto* array = CheckedCast<TFmtArrayNode>(GetParent());
  return array && array->RowIndexOf(this) < array->RowCount() ? array : nullptr;
}

// A cell more in a row of an array may not take it past its bound.
void TFmtArrayRowNode::CheckNewChildNode(XDomNode* child) {
  TFmtElementNode::CheckNewChildNode(child);
  TFmtArrayNode* array = Array();
  if (array && GetItemCount() + 1 > array->ColumnCount() &&
      int64_t(array->RowCount()) * (GetItemCount() + 1) > kMaxArrayCells)
    ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
}

XDomNode* TFmtArrayRowNode::InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) {
  XDomNode* result = TFmtElementNode::InsertBeforeImpl(newChild, refChild);
  if (TFmtArrayNode* array = Array()) array->RowCellsChanged();
  return result;
}

XDomNode* TFmtArrayRowNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  XDomNode* result = TFmtElementNode::ReplaceChildImpl(newChild, oldChild);
  if (TFmtArrayNode* array = Array()) array->RowCellsChanged();
  return result;
}

XDomNode* TFmtArrayRowNode::RemoveChildImpl(XDomNode* oldChild) {
  XDomNode* result = TFmtElementNode::RemoveChildImpl(oldChild);
  if (TFmtArrayNode* array = Array()) array->RowCellsChanged();
  return result;
}

XDomNode* TFmtArrayRowNode::AppendChildImpl(XDomNode* newChild) {
  XDomNode* result = TFmtElementNode::AppendChildImpl(newChild);
  if (TFmtArrayNode* array = Array()) array->RowCellsChanged();
  return result;
}

TFmtElementNode* CreateArrayRow() { return new TFmtArrayRowNode; }

void TFmtArrayNode::RowCellsChanged() {
  // The columns let go of every cell first: the cells are all alive now.
  for (TFmtElementNode* column : m_columns)
    while (!column->IsEmpty()) column->RemoveFirstItem();
  int widest = 0;
  for (TFmtElementNode* row : m_rows) widest = std::max(widest, row->GetItemCount());
  while (ColumnCount() < widest) m_columns.push_back(CreateArrayColumn());
  std::vector<TFmtNode*> cells;
  for (TFmtElementNode* row : m_rows) {
    if (row->GetItemCount() < ColumnCount()) {
      row->EnsureItemCount(ColumnCount());
      row->RefreshChildList();
    }
    ItemsOf(row, cells);
    for (size_t j = 0; j < cells.size(); ++j) m_columns[j]->AppendItem(cells[j]);
  }
  InvalidateChildOrder();
}

TFmtElementNode* CreateArrayColumn() {
  auto* column = new TFmtElementNode("array-col");
  column->SetContainerFlag(TFmtElementNode::kKeepsChildren, FALSE);
  return column;
}

// ----- Construction -----

TFmtArrayNode::TFmtArrayNode() { Init(); }

TFmtArrayNode::TFmtArrayNode(int form) : m_form(form) { Init(); }

void TFmtArrayNode::Init() {
  m_spec = NewSpec();
  AdoptChildNode(m_spec);
  m_ruleSlots.emplace_back();
  m_barSlots.push_back(0);
}

TFmtArrayNode::TFmtArrayNode(const TFmtArrayNode& source) : TFmtEltNode(source), m_form(source.m_form) {
  m_spec = source.m_spec->Duplicate();
  AdoptChildNode(m_spec);
  for (TFmtElementNode* row : source.m_rows) {
    TFmtElementNode* copy = CreateArrayRow();
    for (TFmtNode* cell = row->FirstItem(); cell; cell = row->NextItem()) copy->AppendItem(cell->Duplicate());
    LinkRow(copy);
  }
  for (const auto& slot : source.m_ruleSlots) {
    m_ruleSlots.emplace_back();
    for (TFmtNode* rule : slot) {
      TFmtNode* copy = rule->Duplicate();
      AdoptChildNode(copy);
      m_ruleSlots.back().push_back(copy);
    }
  }
  if (m_ruleSlots.empty()) m_ruleSlots.emplace_back();
  m_barSlots = source.m_barSlots;
  if (m_barSlots.empty()) m_barSlots.push_back(0);
}

TFmtArrayNode::~TFmtArrayNode() {
  // Columns hold the cells without owning them; rows delete them.
  for (TFmtElementNode* column : m_columns) {
    column->DeleteAllItems();
    TFmtNode::DeleteNode(column);
  }
  for (TFmtElementNode* row : m_rows) DeleteChildNode(row);
  for (auto& slot : m_ruleSlots)
    for (TFmtNode* rule : slot) DeleteChildNode(rule);
  DeleteChildNode(m_spec);
  if (m_buildCell) TFmtNode::DeleteNode(m_buildCell);
  if (m_buildRow) TFmtNode::DeleteNode(m_buildRow);
}

XObject* TFmtArrayNode::Clone() const { return new TFmtArrayNode(*this); }

TFmtArrayNode* TFmtArrayNode::Duplicate() { return static_cast<TFmtArrayNode*>(Clone()); }

// ----- Column template -----

void TFmtArrayNode::ClearColumnSpec() {
  DeleteChildNode(m_spec);
  m_spec = NewSpec();
  AdoptChildNode(m_spec);
  InvalidateChildOrder();
}

bool TFmtArrayNode::AppendColumnSpecItem(TFmtNode* node) {
  if (!node) return false;
  if (m_spec->GetItemCount() >= kMaxColumnSpecItems) {
    TFmtNode::DeleteNode(node);
    return false;
  }
  m_spec->AppendItem(node);
  return true;
}

void TFmtArrayNode::AppendColumnSpecChar(char character) { AppendColumnSpecItem(new TFmtCharacterNode(character)); }

void TFmtArrayNode::FillColumnSpec(char character) {
  const int wanted = std::min(ColumnCount(), kMaxColumnSpecItems);
  while (m_spec->GetItemCount() < wanted) AppendColumnSpecChar(character);
}

void TFmtArrayNode::SetCenteredColumnSpec() {
  ClearColumnSpec();
  FillColumnSpec('c');
}

// ----- Counts and access -----

TFmtElementNode* TFmtArrayNode::RowAt(int i) const {
  return i >= 0 && i < RowCount() ? m_rows[size_t(i)] : nullptr;
}

TFmtElementNode* TFmtArrayNode::ColumnAt(int j) const {
  return j >= 0 && j < ColumnCount() ? m_columns[size_t(j)] : nullptr;
}

TFmtNode* TFmtArrayNode::CellAt(int i, int j) const {
  TFmtElementNode* row = RowAt(i);
  return row ? row->ItemAt(j) : nullptr;
}

TFmtNode* TFmtArrayNode::SetCell(int i, int j, TFmtNode* node) {
  TFmtElementNode* row = RowAt(i);
  TFmtElementNode* column = ColumnAt(j);
  if (!row || !column || !node) return nullptr;
  TFmtNode* old = row->ReplaceItemAt(j, node);
  column->ReplaceItemAt(i, node);
  row->RefreshChildList();
  InvalidateChildOrder();
  return old;
}

TFmtElementNode* TFmtArrayNode::FirstRow() {
  m_rowCursor = 0;
  return RowAt(0);
}

TFmtElementNode* TFmtArrayNode::NextRow() {
  if (m_rowCursor < 0 || m_rowCursor >= RowCount()) return nullptr;
  return RowAt(++m_rowCursor);
}

TFmtElementNode* TFmtArrayNode::LastRow() {
  m_rowCursor = RowCount() - 1;
  return RowAt(m_rowCursor);
}

TFmtElementNode* TFmtArrayNode::PreviousRow() {
  if (m_rowCursor < 0) return nullptr;
  return RowAt(--m_rowCursor);
}

TFmtElementNode* TFmtArrayNode::FirstColumn() {
  m_columnCursor = 0;
  return ColumnAt(0);
}

TFmtElementNode* TFmtArrayNode::NextColumn() {
  if (m_columnCursor < 0 || m_columnCursor >= ColumnCount()) return nullptr;
  return ColumnAt(++m_columnCursor);
}

TFmtElementNode* TFmtArrayNode::LastColumn() {
  m_columnCursor = ColumnCount() - 1;
  return ColumnAt(m_columnCursor);
}

TFmtElementNode* TFmtArrayNode::PreviousColumn() {
  if (m_columnCursor < 0) return nullptr;
  return ColumnAt(--m_columnCursor);
}

int TFmtArrayNode::RowIndexOf(TFmtNode* row) const {
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i] == row) return int(i);
  return RowCount();
}

bool TFmtArrayNode::CanHoldRows(int rows, int cellsInRow) const {
  const int64_t columns = std::max<int64_t>(ColumnCount(), cellsInRow);
  const int64_t total = (int64_t(RowCount()) + rows) * columns;
  return total <= kMaxArrayCells;
}

void TFmtArrayNode::CollectRowCells(int i, std::vector<TFmtNode*>& cells) const {
  cells.clear();
  if (TFmtElementNode* row = RowAt(i)) ItemsOf(row, cells);
}

// ----- Building rows and columns -----

void TFmtArrayNode::AdoptRow(TFmtElementNode* row) {
  row->SetContainerFlag(TFmtElementNode::kKeepsChildren, m_rowsOwnCells ? TRUE : FALSE);
  row->SetContainerFlag(TFmtElementNode::kTransparent, FALSE);
  AdoptChildNode(row);
}

bool TFmtArrayNode::LinkRowAt(int index, TFmtElementNode* row) {
  if (!row) return false;
  if (!CanHoldRows(1, row->GetItemCount())) {
    TFmtNode::DeleteNode(row);
    return false;
  }
  EnsureColumnCount(row->GetItemCount());
  if (row->GetItemCount() < ColumnCount()) {
    row->EnsureItemCount(ColumnCount());
    row->RefreshChildList();
  }
  const bool atEnd = index < 0 || index >= RowCount();
  const size_t position = atEnd ? m_rows.size() : size_t(index);
  m_rows.insert(m_rows.begin() + ptrdiff_t(position), row);
  AdoptRow(row);
  std::vector<TFmtNode*> cells;
  ItemsOf(row, cells);
  for (size_t j = 0; j < cells.size(); ++j) {
    if (atEnd)
      m_columns[j]->AppendItem(cells[j]);
    else
      m_columns[j]->InsertItemAt(int(position), cells[j]);
  }
  InvalidateChildOrder();
  return true;
}

bool TFmtArrayNode::LinkRow(TFmtElementNode* row) { return LinkRowAt(-1, row); }

bool TFmtArrayNode::AppendRow(TFmtElementNode* row) {
  if (!LinkRow(row)) return false;
  m_ruleSlots.emplace_back();
  InvalidateChildOrder();
  return true;
}

bool TFmtArrayNode::AppendSingleCellRow(TFmtNode* node) {
  TFmtElementNode* row = CreateArrayRow();
  if (node) row->AppendItem(node);
  return AppendRow(row);
}

bool TFmtArrayNode::InsertRowAt(int index, TFmtElementNode* row) { return LinkRowAt(index, row); }

bool TFmtArrayNode::InsertRowBefore(TFmtNode* reference, TFmtElementNode* row) {
  if (!reference) return LinkRow(row);
  return LinkRowAt(RowIndexOf(reference), row);
}

bool TFmtArrayNode::LinkColumnAt(bool front, TFmtElementNode* column) {
  if (!column) return false;
  const int64_t rows = std::max(RowCount(), column->GetItemCount());
  if (rows * (int64_t(ColumnCount()) + 1) > kMaxArrayCells) {
    column->DeleteAllItems();
    TFmtNode::DeleteNode(column);
    return false;
  }
  EnsureRowCount(column->GetItemCount());
  // The padding cells belong to the rows, which delete them.
  column->SetContainerFlag(TFmtElementNode::kKeepsChildren, FALSE);
  while (column->GetItemCount() < RowCount()) column->AppendItem(new TFmtCompoundNode);
  std::vector<TFmtNode*> cells;
  ItemsOf(column, cells);
  for (size_t i = 0; i < cells.size(); ++i) {
    if (front)
      m_rows[i]->PrependItem(cells[i]);
    else
      m_rows[i]->AppendItem(cells[i]);
    m_rows[i]->RefreshChildList();
  }
  if (front)
    m_columns.insert(m_columns.begin(), column);
  else
    m_columns.push_back(column);
  InvalidateChildOrder();
  return true;
}

bool TFmtArrayNode::LinkColumn(TFmtElementNode* column) { return LinkColumnAt(false, column); }

bool TFmtArrayNode::PrependColumn(TFmtElementNode* column) { return LinkColumnAt(true, column); }

void TFmtArrayNode::EnsureRowCount(int n) {
  while (RowCount() < n)
    if (!LinkRow(CreateArrayRow())) break;
}

void TFmtArrayNode::EnsureColumnCount(int n) {
  if (n <= ColumnCount()) return;
  n = ColumnsWithinBound(n, RowCount());
  // Grown in one step: each row is padded once instead of once per column.
  const int first = ColumnCount();
  for (int j = first; j < n; ++j) m_columns.push_back(CreateArrayColumn());
  for (size_t i = 0; i < m_rows.size(); ++i) {
    for (int j = first; j < n; ++j) {
      auto* cell = new TFmtCompoundNode;
      m_rows[i]->AppendItem(cell);
      m_columns[size_t(j)]->AppendItem(cell);
    }
    m_rows[i]->RefreshChildList();
  }
  InvalidateChildOrder();
}

TFmtElementNode* TFmtArrayNode::UnlinkRow(TFmtNode* node) {
  const int index = RowIndexOf(node);
  if (index >= RowCount()) return nullptr;
  TFmtElementNode* row = m_rows[size_t(index)];
  for (TFmtElementNode* column : m_columns) {
    if (TFmtNode* cell = column->ItemAt(index)) column->RemoveItem(cell);
  }
  m_rows.erase(m_rows.begin() + index);
  DetachChildNode(row);
  DropLeadingEmptyLines();
  InvalidateChildOrder();
  return row;
}

TFmtElementNode* TFmtArrayNode::UnlinkFirstColumn() {
  if (m_columns.empty()) return nullptr;
  for (TFmtElementNode* row : m_rows) {
    if (row->IsEmpty()) continue;
    row->RemoveFirstItem();
    row->RefreshChildList();
  }
  DropLeadingEmptyLines();
  if (m_columns.empty()) return nullptr;
  TFmtElementNode* column = m_columns.front();
  m_columns.erase(m_columns.begin());
  InvalidateChildOrder();
  return column;
}

void TFmtArrayNode::ClearLines() {
  for (TFmtElementNode* column : m_columns) {
    column->DeleteAllItems();
    TFmtNode::DeleteNode(column);
  }
  m_columns.clear();
  for (TFmtElementNode* row : m_rows) DeleteChildNode(row);
  m_rows.clear();
  m_rowCursor = m_columnCursor = -1;
  InvalidateChildOrder();
}

void TFmtArrayNode::DropLeadingEmptyLines() {
  while (!m_rows.empty() && m_rows.front()->IsEmpty()) {
    DeleteChildNode(m_rows.front());
    m_rows.erase(m_rows.begin());
  }
  while (!m_columns.empty() && m_columns.front()->IsEmpty()) {
    TFmtNode::DeleteNode(m_columns.front());
    m_columns.erase(m_columns.begin());
  }
  InvalidateChildOrder();
}

// ----- Rules and bars -----

void TFmtArrayNode::AppendHorizontalRule() {
  if (m_ruleSlots.empty()) m_ruleSlots.emplace_back();
  auto* rule = new TFmtArrayRuleNode;
  AdoptChildNode(rule);
  m_ruleSlots.back().push_back(rule);
  InvalidateChildOrder();
}

void TFmtArrayNode::AppendVerticalBar() {
  if (m_barSlots.empty()) m_barSlots.push_back(0);
  ++m_barSlots.back();
}

int TFmtArrayNode::RuleCount(int k) const {
  return k >= 0 && k < RuleSlotCount() ? int(m_ruleSlots[size_t(k)].size()) : 0;
}

// A boundary without a slot (more columns than the column template has
// entries) holds no bars.
int TFmtArrayNode::BarCount(int k) const { return k >= 0 && k < BarSlotCount() ? m_barSlots[size_t(k)] : 0; }

TFmtNode* TFmtArrayNode::RuleAt(int k, int index) const {
  if (k < 0 || k >= RuleSlotCount()) return nullptr;
  const auto& slot = m_ruleSlots[size_t(k)];
  return index >= 0 && index < int(slot.size()) ? slot[size_t(index)] : nullptr;
}

void TFmtArrayNode::EnsureRuleSlots() {
  while (RuleSlotCount() < RowCount() + 1) m_ruleSlots.emplace_back();
}

void TFmtArrayNode::RebuildBarSlots() {
  m_barSlots.assign(1, 0);
  std::vector<TArraySpecItem> entries;
  CollectSpecItems(m_spec, entries);
  for (const TArraySpecItem& entry : entries) {
    if (entry.IsColumnEntry())
      m_barSlots.push_back(0);
    else if (entry.kind == TArraySpecItem::kBar)
      ++m_barSlots.back();
  }
  // The columns the template has past those of the rows get a column and
  // an empty cell in each row: nodes that the budget of the work at hand
  // (the layout of a repeat's copies) may refuse, and then the array shows
  // the columns its rows have.
  const int wanted = ColumnsWithinBound(BarSlotCount() - 1, RowCount());
  const int64_t added = std::max(0, wanted - ColumnCount());
  if (added > 0 && !MayMakeFmtNodes(added * (int64_t(RowCount()) + 1))) return;
  EnsureColumnCount(wanted);
}

int TFmtArrayNode::RuleSlotIndexOf(TFmtNode* rule) const {
  for (size_t k = 0; k < m_ruleSlots.size(); ++k)
    for (TFmtNode* node : m_ruleSlots[k])
      if (node == rule) return int(k);
  return -1;
}

void TFmtArrayNode::InsertRuleSlotAt(int k) {
  if (k < 0 || k >= RuleSlotCount())
    m_ruleSlots.emplace_back();
  else
    m_ruleSlots.insert(m_ruleSlots.begin() + k, std::vector<TFmtNode*>());
  InvalidateChildOrder();
}

void TFmtArrayNode::AddRuleToSlot(int k, TFmtNode* rule) {
  if (!rule) return;
  EnsureRuleSlots();
  if (k < 0) k = 0;
  while (k >= RuleSlotCount()) m_ruleSlots.emplace_back();
  AdoptChildNode(rule);
  m_ruleSlots[size_t(k)].push_back(rule);
  InvalidateChildOrder();
}

void TFmtArrayNode::InsertRuleBefore(TFmtNode* reference, TFmtNode* rule) {
  const int k = RuleSlotIndexOf(reference);
  if (k < 0) return AddRuleToSlot(RuleSlotCount() - 1, rule);
  auto& slot = m_ruleSlots[size_t(k)];
  AdoptChildNode(rule);
  slot.insert(std::find(slot.begin(), slot.end(), reference), rule);
  InvalidateChildOrder();
}

void TFmtArrayNode::RemoveRule(TFmtNode* rule) {
  const int k = RuleSlotIndexOf(rule);
  if (k < 0) return;
  auto& slot = m_ruleSlots[size_t(k)];
  slot.erase(std::find(slot.begin(), slot.end(), rule));
  DetachChildNode(rule);
  InvalidateChildOrder();
}

void TFmtArrayNode::MergeRuleSlots(int k) {
  if (k < 0 || k + 1 >= RuleSlotCount()) return;
  auto& target = m_ruleSlots[size_t(k)];
  auto& source = m_ruleSlots[size_t(k) + 1];
  target.insert(target.end(), source.begin(), source.end());
  m_ruleSlots.erase(m_ruleSlots.begin() + k + 1);
  InvalidateChildOrder();
}

void TFmtArrayNode::SplitRuleSlot(TFmtNode* rule) {
  const int k = RuleSlotIndexOf(rule);
  if (k < 0) return;
  auto& slot = m_ruleSlots[size_t(k)];
  auto at = std::find(slot.begin(), slot.end(), rule);
  std::vector<TFmtNode*> before(slot.begin(), at);
  slot.erase(slot.begin(), at);
  m_ruleSlots.insert(m_ruleSlots.begin() + k, std::move(before));
  InvalidateChildOrder();
}

// ----- Line metrics -----

int TFmtArrayNode::RowHeight(int i) const { return RowAt(i) ? RowAt(i)->GetExtent().height : 0; }
int TFmtArrayNode::RowDepth(int i) const { return RowAt(i) ? RowAt(i)->GetExtent().depth : 0; }
int TFmtArrayNode::ColumnWidth(int j) const { return ColumnAt(j) ? ColumnAt(j)->GetExtent().width : 0; }

void TFmtArrayNode::SetRowHeight(int i, int value) {
  if (TFmtElementNode* row = RowAt(i)) row->GetExtent().height = value;
}
void TFmtArrayNode::SetRowDepth(int i, int value) {
  if (TFmtElementNode* row = RowAt(i)) row->GetExtent().depth = value;
}
void TFmtArrayNode::SetColumnWidth(int j, int value) {
  if (TFmtElementNode* column = ColumnAt(j)) column->GetExtent().width = value;
}
void TFmtArrayNode::GrowRowHeight(int i, int value) {
  if (value > RowHeight(i)) SetRowHeight(i, value);
}
void TFmtArrayNode::GrowRowDepth(int i, int value) {
  if (value > RowDepth(i)) SetRowDepth(i, value);
}
void TFmtArrayNode::GrowColumnWidth(int j, int value) {
  if (value > ColumnWidth(j)) SetColumnWidth(j, value);
}
void TFmtArrayNode::AddColumnWidth(int j, int amount) {
  const int64_t sum = int64_t(ColumnWidth(j)) + amount;
  SetColumnWidth(j, int(std::clamp<int64_t>(sum, INT_MIN, INT_MAX)));
}

void TFmtArrayNode::AllocateSeparations() {
  m_separations.assign(size_t(ColumnCount()) + 1, 0);
  m_hasSeparations = true;
  for (TFmtElementNode* row : m_rows) row->GetExtent() = TFmtExtent();
  for (TFmtElementNode* column : m_columns) column->GetExtent() = TFmtExtent();
}

void TFmtArrayNode::FreeSeparations() {
  m_separations.clear();
  m_hasSeparations = false;
}

int TFmtArrayNode::Separation(int k) const {
  return k >= 0 && k < int(m_separations.size()) ? m_separations[size_t(k)] : 0;
}

// ----- The builder of the readers -----

TFmtCompoundNode* TFmtArrayNode::NewCell() const {
  if (m_form == kFormShortstack || m_form == kFormTabular) return new TFmtGroupNode;
  return new TFmtMathNode;
}

void TFmtArrayNode::StartArrayRow() {
  if (!m_buildRow) m_buildRow = CreateArrayRow();
  if (!m_buildCell) m_buildCell = NewCell();
}

bool TFmtArrayNode::CellFits() const {
  const int cellsInRow = (m_buildRow ? m_buildRow->GetItemCount() : 0) + 1;
  return !m_overBound && CanHoldRows(1, cellsInRow);
}

void TFmtArrayNode::ReportOverBound(TTexTokenSource* source) {
  if (m_overBound) return;
  m_overBound = true;
  if (source) source->ReportErrorId(kMsgArrayTooLarge);
}

// The cell that takes the material past the bound: the last cell of the
// row being read, else the array's last cell.
TFmtCompoundNode* TFmtArrayNode::OverflowSink() {
  TFmtNode* sink = m_buildRow && !m_buildRow->IsEmpty() ? m_buildRow->LastItem() : nullptr;
  if (!sink && RowCount() > 0) sink = m_rows.back()->LastItem();
  return CheckedCast<TFmtCompoundNode>(sink);
}

// The cell being read joins the sink behind the separator that stood
// before it, so the text keeps every cell and line end. The '&' of empty
// cells are counted and join together, when other material follows or the
// array ends: a document of millions of '&' keeps them all without a node
// for each.
void TFmtArrayNode::JoinOverflow(TTexTokenSource* source) {
  ReportOverBound(source);
  if (!OverflowSink()) return;
  if (m_afterRowEnd) {
    PlaceOverflowSeparators();
    OverflowSink()->AppendItem(new TFmtLineBreakNode);
  } else {
    ++m_overflowSeparators;
  }
  if (m_buildCell->IsEmpty()) return;
  PlaceOverflowSeparators();
  TFmtCompoundNode* sink = OverflowSink();
  while (!m_buildCell->IsEmpty()) sink->AppendItem(m_buildCell->DetachFirstItem());
}

// One '&' joins as its character; a run joins as words of up to 1,024 '&'
// (one interned text serves every full word), which read back as the same
// separators.
void TFmtArrayNode::PlaceOverflowSeparators() {
  constexpr int64_t kRun = 1024;
  TFmtCompoundNode* sink = OverflowSink();
  for (int64_t left = m_overflowSeparators; sink && left > 0; left -= kRun) {
    const int64_t count = std::min(left, kRun);
    if (count == 1)
      sink->AppendItem(new TFmtCharacterNode('&'));
    else
      sink->AppendItem(new TFmtSequenceNode(InternSymbol(std::string(size_t(count), '&').c_str())));
  }
  m_overflowSeparators = 0;
}

void TFmtArrayNode::FinishArrayCell(TTexTokenSource* source) {
  StartArrayRow();
  if (!CellFits()) {
    JoinOverflow(source);
    m_afterRowEnd = false;
    return;
  }
  if (m_form == kFormCases && !m_buildRow->IsEmpty()) {
    // Every column of \cases after the first is set as text.
    auto* group = new TFmtGroupNode;
    while (!m_buildCell->IsEmpty()) group->AppendItem(m_buildCell->DetachFirstItem());
    auto* mbox = new TFmtGenericArgumentedNode(InternSymbol("mbox"));
    mbox->AddArgument(group);
    m_buildCell->AppendItem(mbox);
  }
  m_buildRow->AppendItem(m_buildCell);
  m_buildCell = NewCell();
  m_afterRowEnd = false;
}

void TFmtArrayNode::FinishArrayRow(TTexTokenSource* source) {
  StartArrayRow();
  const bool emptyRow = m_buildCell->IsEmpty() && m_buildRow->IsEmpty();
  // An empty cell after an '&' ends the row as a cell of its own: its '&'
  // is the document's, and the column count it gives is kept. Past the
  // bound that '&' is text of the last cell, kept like any other.
  if (!emptyRow) FinishArrayCell(source);
  if (!m_buildRow->IsEmpty()) {
    TFmtElementNode* row = m_buildRow;
    m_buildRow = nullptr;
    AppendRow(row);
  } else if (emptyRow) {
    if (m_overBound || !CanHoldRows(1, 0)) {
      // An empty row past the bound: the line end before it joins the
      // last cell.
      JoinOverflow(source);
    } else {
      TFmtElementNode* row = m_buildRow;
      m_buildRow = nullptr;
      AppendRow(row);
    }
  }
  m_afterRowEnd = true;
  StartArrayRow();
}

void TFmtArrayNode::FinishArray(TTexTokenSource* source) {
  StartArrayRow();
  if (!m_buildCell->IsEmpty() || !m_buildRow->IsEmpty())
    FinishArrayCell(source);
  else if (m_overBound && !m_afterRowEnd)
    JoinOverflow(source);
  PlaceOverflowSeparators();
  TFmtElementNode* row = m_buildRow;
  m_buildRow = nullptr;
  if (!row->IsEmpty())
    AppendRow(row);
  else
    TFmtNode::DeleteNode(row);
  TFmtNode::DeleteNode(m_buildCell);
  m_buildCell = nullptr;
  m_afterRowEnd = false;
}

// ----- DOM -----

bool TFmtArrayNode::IsSpecNode(TFmtNode* node) const { return node && node->HasNodeName(InternSymbol("column-info")); }

// Rows of the row class only: a row tells its array when the DOM edits its
// cells, so the columns never keep a cell the row has let go (a text edit
// that remakes a cell's material deletes the old cell). An element of any
// other class, the plain one included, would not tell it.
bool TFmtArrayNode::IsRowNode(TFmtNode* node) { return node && node->GetType() == &TFmtArrayRowNode::classType; }

bool TFmtArrayNode::IsRuleNode(TFmtNode* node) {
  auto* sequence = CheckedCast<TFmtControlSequenceNode>(node);
  return sequence && sequence->GetName() == InternSymbol("hline");
}

TFmtNode* TFmtArrayNode::FormattedChild(XDomNode* child) const {
  return child ? ToFmtNode(GetOuterOf(child)) : nullptr;
}

// Refusals are raised before the DOM facade takes the new child from its
// old parent, so a refused edit changes nothing anywhere.
void TFmtArrayNode::CheckNewChildNode(XDomNode* child) {
  TFmtNode* node = FormattedChild(child);
  if (!node || IsSpecNode(node)) return;
  if (!IsRowNode(node) && !IsRuleNode(node)) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  CheckRoomFor(node);
  if (IsRowNode(node)) {
    auto* row = static_cast<TFmtElementNode*>(node);
    if (RowIndexOf(row) >= RowCount() && !CanHoldRows(1, row->GetItemCount()))
      ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  }
}

XDomNode* TFmtArrayNode::AppendChildImpl(XDomNode* newChild) {
  TFmtNode* node = FormattedChild(newChild);
  if (!node || IsSpecNode(node)) return nullptr;
  if (IsRowNode(node)) {
    if (!CanHoldRows(1, static_cast<TFmtElementNode*>(node)->GetItemCount())) return nullptr;
    AppendRow(static_cast<TFmtElementNode*>(node));
    return newChild;
  }
  if (IsRuleNode(node)) {
    AddRuleToSlot(RowCount(), node);
    return newChild;
  }
  return nullptr;
}

XDomNode* TFmtArrayNode::InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) {
  TFmtNode* node = FormattedChild(newChild);
  TFmtNode* ref = FormattedChild(refChild);
  if (!node || IsSpecNode(node) || IsSpecNode(ref)) return nullptr;
  const bool newRow = IsRowNode(node);
  if (!newRow && !IsRuleNode(node)) return nullptr;
  const bool refRow = ref && RowIndexOf(ref) < RowCount();
  const bool refRule = ref && RuleSlotIndexOf(ref) >= 0;
  if (!refRow && !refRule) return AppendChildImpl(newChild);
  if (newRow) {
    auto* row = static_cast<TFmtElementNode*>(node);
    if (!CanHoldRows(1, row->GetItemCount())) return nullptr;
    if (refRow) {
      InsertRuleSlotAt(RowIndexOf(ref) + 1);
      InsertRowBefore(ref, row);
    } else {
      InsertRowAt(RuleSlotIndexOf(ref), row);
      SplitRuleSlot(ref);
    }
    return newChild;
  }
  if (refRow)
    AddRuleToSlot(RowIndexOf(ref), node);
  else
    InsertRuleBefore(ref, node);
  return newChild;
}

XDomNode* TFmtArrayNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  TFmtNode* node = FormattedChild(newChild);
  TFmtNode* old = FormattedChild(oldChild);
  if (IsSpecNode(node) && old == m_spec) {
    DetachChildNode(m_spec);
    m_spec = static_cast<TFmtElementNode*>(node);
    AdoptChildNode(m_spec);
    InvalidateChildOrder();
    return oldChild;
  }
  if (IsSpecNode(node) || IsSpecNode(old)) return nullptr;
  if (!InsertBeforeImpl(newChild, oldChild)) return nullptr;
  return RemoveChildImpl(oldChild);
}

XDomNode* TFmtArrayNode::RemoveChildImpl(XDomNode* oldChild) {
  TFmtNode* old = FormattedChild(oldChild);
  if (!old || IsSpecNode(old)) return nullptr;
  const int row = RowIndexOf(old);
  if (row < RowCount()) {
    MergeRuleSlots(row);
    UnlinkRow(old);
    return oldChild;
  }
  if (RuleSlotIndexOf(old) >= 0) {
    RemoveRule(old);
    return oldChild;
  }
  return nullptr;
}

void TFmtArrayNode::RefreshChildOrder() {
  m_childOrder.clear();
  m_childOrder.push_back(m_spec);
  for (size_t k = 0; k <= m_rows.size(); ++k) {
    if (k < m_ruleSlots.size()) m_childOrder.insert(m_childOrder.end(), m_ruleSlots[k].begin(), m_ruleSlots[k].end());
    if (k < m_rows.size()) m_childOrder.push_back(m_rows[k]);
  }
  // Slots past the row count (left by edits) still show their rules.
  for (size_t k = m_rows.size() + 1; k < m_ruleSlots.size(); ++k)
    m_childOrder.insert(m_childOrder.end(), m_ruleSlots[k].begin(), m_ruleSlots[k].end());
  m_childOrderValid = true;
  m_lastChildIndex = 0;
}

TFmtNode* TFmtArrayNode::NextChild(TFmtNode* child) {
  if (!m_childOrderValid) RefreshChildOrder();
  if (!child) {
    m_lastChildIndex = 0;
    return m_childOrder.empty() ? nullptr : m_childOrder.front();
  }
  size_t index = m_lastChildIndex;
  if (index >= m_childOrder.size() || m_childOrder[index] != child) {
    auto found = std::find(m_childOrder.begin(), m_childOrder.end(), child);
    if (found == m_childOrder.end()) return nullptr;
    index = size_t(found - m_childOrder.begin());
  }
  if (index + 1 >= m_childOrder.size()) return nullptr;
  m_lastChildIndex = index + 1;
  return m_childOrder[index + 1];
}

TFmtNode* TFmtArrayNode::PreviousChild(TFmtNode* child) {
  if (!m_childOrderValid) RefreshChildOrder();
  if (m_childOrder.empty()) return nullptr;
  if (!child) {
    m_lastChildIndex = m_childOrder.size() - 1;
    return m_childOrder.back();
  }
  size_t index = m_lastChildIndex;
  if (index >= m_childOrder.size() || m_childOrder[index] != child) {
    auto found = std::find(m_childOrder.begin(), m_childOrder.end(), child);
    if (found == m_childOrder.end()) return nullptr;
    index = size_t(found - m_childOrder.begin());
  }
  if (index == 0) return nullptr;
  m_lastChildIndex = index - 1;
  return m_childOrder[index - 1];
}

const char* TFmtArrayNode::GetAttributeValue(const char* name) {
  if (IsName(name, "columns")) return FormatIntegerAtom(ColumnCount());
  if (IsName(name, "rows")) return FormatIntegerAtom(RowCount());
  if (IsName(name, "array-form")) return m_form >= 0 && m_form <= kFormUnknown ? g_arrayFormTable.GetName(m_form) : nullptr;
  if (IsName(name, "mod-type")) return InternSymbol("read-write");
  return TFmtEltNode::GetAttributeValue(name);
}

void TFmtArrayNode::SetAttributeValue(const char* name, const char* value) {
  if (IsName(name, "array-form")) {
    m_form = value ? g_arrayFormTable.IndexOf(InternSymbol(value)) : kFormUnknown + 1;
    return;
  }
  TFmtEltNode::SetAttributeValue(name, value);
}

void TFmtArrayNode::FillAttributeList() {
  TFmtEltNode::FillAttributeList();
  if (XDocument* document = OwnerDocumentImpl()) {
    for (const char* attribute : {"columns", "rows", "array-form"})
      AddAttributeNode(document->createAttribute(attribute));
  }
}

// ----- Output -----

CString& TFmtArrayNode::GetDescription(CString& text) {
  text.Format("array expression: %d rows by %d columns", RowCount(), ColumnCount());
  return text;
}

void TFmtArrayNode::GetText(CString& text) {
  std::vector<TFmtNode*> cells;
  for (int i = 0; i < RowCount(); ++i) {
    if (i > 0) text += ", ";
    text += '[';
    CollectRowCells(i, cells);
    for (size_t j = 0; j < cells.size(); ++j) {
      if (j > 0) text += ", ";
      cells[j]->GetText(text);
    }
    text += ']';
  }
}

void TFmtArrayNode::WriteLaTeX(CString& text, int& column) { WriteArrayLaTeX("array", text, column, true); }

namespace {

void AppendCounted(CString& text, int& column, const char* part) {
  text += part;
  column += int(std::strlen(part));
}

// The items of a list without its own delimiters.
void WriteItems(TFmtNode* list, CString& text, int& column) {
  static_cast<TFmtCompoundNode*>(list)->TFmtCompoundNode::WriteLaTeX(text, column);
}

bool IsGroupMarker(TFmtNode* node, const char* name) { return node && node->IsControlSequence(InternSymbol(name)); }

// The items of a template, or of a repeat after its count: a repeat as
// *{n}{...}, as it was read.
void WriteSpecItems(TFmtElementNode* list, CString& text, int& column) {
  TFmtNode* item = list->NextChild(nullptr);
  if (item && AsColumnRepeat(list)) item = list->NextChild(item);  // the count
  for (; item; item = list->NextChild(item)) {
    if (TFmtElementNode* repeat = AsColumnRepeat(item)) {
      AppendCounted(text, column, "*{");
      AppendCounted(text, column, std::to_string(ColumnRepeatCount(repeat)).c_str());
      AppendCounted(text, column, "}{");
      WriteSpecItems(repeat, text, column);
      AppendCounted(text, column, "}");
      continue;
    }
    const TArraySpecItem entry = ClassifySpecItem(item);
    if (entry.kind == TArraySpecItem::kPEntry) {
      AppendCounted(text, column, "p{");
      item->WriteLaTeX(text, column);
      AppendCounted(text, column, "}");
    } else if (entry.kind == TArraySpecItem::kAt) {
      // The expression with its "@" and braces, so that it reads back as
      // one.
      AppendCounted(text, column, "@{");
      WriteItems(item, text, column);
      AppendCounted(text, column, "}");
    } else if (entry.kind != TArraySpecItem::kOther) {
      item->WriteLaTeX(text, column);
    }
    // Any other item (a \shortstack's position other than c, l or r) is
    // neither laid out nor kept by the reader of a template: not written.
  }
}

}  // namespace

void TFmtArrayNode::WriteSpec(CString& text, int& column) { WriteSpecItems(m_spec, text, column); }

namespace {

// The items of a cell as the body reader reads them back. An item it would
// stop at, kept in a cell all the same (a stray \end{array} in the
// argument of an \eqalign or a \matrix, which is no body, or in the body
// of \begin{matrix}), would end the body or the row read back: it is
// written in braces, a group's item, which ends neither. A plain list
// writes its items in the cell's own run.
void WriteCellItem(TFmtNode* item, const char* endName, CString& text, int& column) {
  if (item->GetType() == &TFmtCompoundNode::classType) {
    static_cast<TFmtCompoundNode*>(item)->ForEachItem(
        [&](TFmtNode* inner) { WriteCellItem(inner, endName, text, column); });
    return;
  }
  // Unexpanded too: the reader stops at the name however it was read.
  const auto* command = CheckedCast<TFmtControlSequenceNode>(item);
  const char* name = command ? command->GetName() : nullptr;
  const bool stops = name && (name == endName || name == g_sym_cr || name == g_sym_newline);
  if (stops) AppendCounted(text, column, "{");
  item->WriteLaTeX(text, column);
  if (stops) AppendCounted(text, column, "}");
}

}  // namespace

// A cell of the class the readers make writes its items only: the reader
// makes the cell again when the text is read back. A paragraph the layout
// made for a p{} column writes the cell it holds.
void TFmtArrayNode::WriteCell(TFmtNode* cell, bool paragraphColumn, const char* endName, CString& text, int& column) {
  const XType* readerClass = ReaderCellClass();
  if (paragraphColumn && cell->GetType() == &TFmtParagraphNode::classType) {
    auto* paragraph = static_cast<TFmtCompoundNode*>(cell);
    const int count = paragraph->GetItemCount();
    if (count == 1) return WriteCell(paragraph->ItemAt(0), false, endName, text, column);
    const bool grouped =
        count >= 2 && IsGroupMarker(paragraph->ItemAt(0), "_BEGINGROUP") && IsGroupMarker(paragraph->ItemAt(count - 1), "_ENDGROUP");
    if (!grouped) return paragraph->ForEachItem([&](TFmtNode* item) { WriteCellItem(item, endName, text, column); });
    TFmtNode* last = paragraph->GetLastItem();
    for (TFmtNode* item = paragraph->TFmtCompoundNode::NextChild(paragraph->GetFirstItem()); item && item != last;
         item = paragraph->TFmtCompoundNode::NextChild(item))
      WriteCellItem(item, endName, text, column);
    return;
  }
  if (cell->GetType() == readerClass) {
    static_cast<TFmtCompoundNode*>(cell)->ForEachItem(
        [&](TFmtNode* item) { WriteCellItem(item, endName, text, column); });
    return;
  }
  if (cell->GetType() == &TFmtCompoundNode::classType) return WriteCellItem(cell, endName, text, column);
  cell->WriteLaTeX(text, column);
}

// The class of the cells the readers make: groups in text, formulas in
// mathematics.
const XType* TFmtArrayNode::ReaderCellClass() const {
  return (m_form == kFormShortstack || m_form == kFormTabular) ? &TFmtGroupNode::classType : &TFmtMathNode::classType;
}

// A cell that writes nothing: an empty list of the readers' cell class or
// of the layout's padding, or a p{} column's paragraph holding one.
bool TFmtArrayNode::IsEmptyCell(TFmtNode* cell) const {
  const XType* readerClass = ReaderCellClass();
  const XType* type = cell->GetType();
  if (type == &TFmtParagraphNode::classType) {
    auto* paragraph = static_cast<TFmtCompoundNode*>(cell);
    return paragraph->GetItemCount() == 0 || (paragraph->GetItemCount() == 1 && IsEmptyCell(paragraph->ItemAt(0)));
  }
  return (type == readerClass || type == &TFmtCompoundNode::classType) &&
         static_cast<TFmtCompoundNode*>(cell)->GetItemCount() == 0;
}

void TFmtArrayNode::WriteRules(int k, int skip, CString& text, int& column) {
  for (int r = skip; r < RuleCount(k); ++r) AppendCounted(text, column, "\\hline ");
}

// In text the array is a box in its line: the line ends written beside it
// are hidden, as they would read as blanks (in a formula they are nothing
// either way).
void TFmtArrayNode::WriteArrayLaTeX(const char* name, CString& text, int& column, bool withSpec) {
  EnsureLineStartUnread(text, column);
  AppendCounted(text, column, "\\begin{");
  AppendCounted(text, column, name);
  if (withSpec) {
    AppendCounted(text, column, "}{");
    WriteSpec(text, column);
  }
  text += "}\n";
  column = 0;
  WriteRows(name, text, column, 0, 0, 0);
  EnsureLineStart(text, column);
  AppendCounted(text, column, "\\end{");
  AppendCounted(text, column, name);
  AppendCounted(text, column, "}");
  EnsureLineStartUnread(text, column);
}

void TFmtArrayNode::WriteRows(const char* name, CString& text, int& column, int firstRow, int firstColumn,
                              int skipRules) {
  const char* endName = InternSymbol((std::string("end") + name).c_str());
  std::vector<TFmtNode*> cells;
  std::vector<TArraySpecItem> entries;
  CollectColumnEntries(m_spec, entries);
  // Layout pads each row with empty cells up to the template's columns:
  // those of a row's end are left out, as layout makes them again. Where a
  // row is wider than the template, its width is written in full.
  const size_t padded = firstColumn <= 0 && ColumnCount() <= BarSlotCount() - 1
                            ? std::min(entries.size(), size_t(std::max(BarSlotCount() - 1, 0)))
                            : 0;
  for (int i = firstRow; i < RowCount(); ++i) {
    if (i > firstRow) {
      text += " \\\\\n";
      column = 0;
    }
    WriteRules(i, i == firstRow ? skipRules : 0, text, column);
    CollectRowCells(i, cells);
    size_t end = cells.size();
    while (end > 0 && end <= padded && IsEmptyCell(cells[end - 1])) --end;
    // A row of empty cells only keeps two, so that it reads back as a row.
    cells.resize(end > 0 ? end : std::min(cells.size(), size_t(2)));
    for (size_t j = size_t(std::max(firstColumn, 0)); j < cells.size(); ++j) {
      if (j > size_t(firstColumn)) {
        if (column > 64) {
          text += " &\n";
          column = 0;
        } else {
          AppendCounted(text, column, " & ");
        }
      }
      const bool paragraphColumn = j < entries.size() && entries[j].kind == TArraySpecItem::kPEntry;
      WriteCell(cells[j], paragraphColumn, endName, text, column);
    }
  }
  // Rules below the last row: a line end first, which reads back as no row.
  const int last = RowCount();
  if (last > firstRow && RuleCount(last) > 0) {
    text += " \\\\\n";
    column = 0;
    WriteRules(last, 0, text, column);
  } else if (last <= firstRow) {
    WriteRules(last, last == firstRow ? skipRules : 0, text, column);
  }
}

void TFmtArrayNode::WriteMathML(CString& text, int indent) {
  // A cell of the reader's own cell class, or a plain list, only holds the
  // cell's material: its items are the content of the mtd (whose content
  // is one row by itself).
  const XType* readerClass = ReaderCellClass();
  WriteMathMLStartTag(text, "mtable", indent);
  std::vector<TFmtNode*> cells;
  for (int i = 0; i < RowCount(); ++i) {
    WriteMathMLStartTag(text, "mtr", indent + 2);
    CollectRowCells(i, cells);
    for (TFmtNode* cell : cells) {
      WriteMathMLStartTag(text, "mtd", indent + 4);
      MathMLVariantScope group(CurrentMathMLVariant());  // a switch ends with its cell
      if (cell->GetType() == readerClass || cell->GetType() == &TFmtCompoundNode::classType)
        static_cast<TFmtCompoundNode*>(cell)->TFmtCompoundNode::WriteMathML(text, indent + 4);
      else
        cell->WriteMathML(text, indent + 4);
      WriteMathMLEndTag(text, "mtd", indent + 4);
    }
    WriteMathMLEndTag(text, "mtr", indent + 2);
  }
  WriteMathMLEndTag(text, "mtable", indent);
}
