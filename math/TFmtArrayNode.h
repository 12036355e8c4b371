// Arrays: every two-dimensional arrangement of cells (TeX array and
// matrices, \cases, \eqalign, eqnarray, tabular, \shortstack, the
// spreadsheet).
//
// The cells are held twice: each row ("array-row") owns its cells, and each
// column ("array-col") refers to the same cells without owning them, so
// cell (i, j) is the j-th item of row i and the i-th item of column j.
// Every row has as many cells as there are columns, and the other way
// round; adding a longer row pads the others with empty lists.
//
// Beside the cells the array keeps its column template ("column-info":
// the letters c l r, '|' bars, p{width} entries and @{...} expressions),
// the \hline rules of each row boundary (slot k above row k, the last slot
// below the last row) and the bars of each column boundary, rebuilt from the
// column template before each layout.
//
// In the DOM the array's children are the column template, then for each
// boundary its rules followed by the row below it; a row's children are its
// cells.
#pragma once

#include <cstdint>
#include <vector>

#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtEltNode.h"

class TFmtCompoundNode;
class TFmtParagraphNode;

// An array holds at most this many cells, padding included; a document
// that asks for more keeps the rest of its text in the last cell.
constexpr int kMaxArrayCells = 100000;
// Layout reads at most this many items of a column template, its \*
// repeats counted as often as they repeat (the template keeps every item).
constexpr int kMaxColumnSpecItems = 1000;

class TFmtArrayNode;

class TFmtArrayNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtArrayNode)
 public:
  enum : int {
    kFormCases = 0,
    kFormEqalign = 1,
    kFormMatrix = 2,
    kFormShortstack = 3,
    kFormTabular = 4,
    kFormUnknown = 5,
  };

  TFmtArrayNode();
  explicit TFmtArrayNode(int form);
  // Form, a duplicate of the column template, of every row (cells
  // duplicated) and of the rules; fresh separations; nothing under
  // construction.
  TFmtArrayNode(const TFmtArrayNode& source);
  ~TFmtArrayNode() override;

  XObject* Clone() const override;
  TFmtArrayNode* Duplicate() override;

  int GetForm() const { return m_form; }
  void SetForm(int form) { m_form = form; }

  // ----- Column template -----
  TFmtElementNode* GetColumnSpec() const { return m_spec; }
  void ClearColumnSpec();
  // The column template adopts the node. Past kMaxColumnSpecItems the node
  // is deleted and false answered.
  bool AppendColumnSpecItem(TFmtNode* node);
  void AppendColumnSpecChar(char character);
  // Appends the character while the column template holds fewer items than
  // the array has columns (bars and @-expressions count as items).
  void FillColumnSpec(char character);
  void SetCenteredColumnSpec();

  // ----- Counts and access -----
  int RowCount() const { return int(m_rows.size()); }
  int ColumnCount() const { return int(m_columns.size()); }
  BOOL IsEmpty() override { return m_rows.empty() || m_columns.empty(); }
  TFmtElementNode* RowAt(int i) const;
  TFmtElementNode* ColumnAt(int j) const;
  TFmtNode* CellAt(int i, int j) const;
  // The node replaces cell (i, j) in its row and column; the old cell is
  // detached and answered (the caller owns it). Null and no change when
  // the row or column does not exist.
  TFmtNode* SetCell(int i, int j, TFmtNode* node);
  // Cursors over the rows and over the columns; null past either end.
  TFmtElementNode* FirstRow();
  TFmtElementNode* NextRow();
  TFmtElementNode* LastRow();
  TFmtElementNode* PreviousRow();
  TFmtElementNode* FirstColumn();
  TFmtElementNode* NextColumn();
  TFmtElementNode* LastColumn();
  TFmtElementNode* PreviousColumn();
  // RowCount() when the node is no row of the array.
  int RowIndexOf(TFmtNode* row) const;
  // Whether adding a row of that many cells (or columns up to that count)
  // keeps the array within kMaxArrayCells.
  bool CanHoldRows(int rows, int cellsInRow) const;

  // ----- Building rows and columns -----
  // Each takes the element over; nothing for null. The row or column is
  // padded with empty lists and the array grown to match. A row or column
  // that would take the array past kMaxArrayCells is not linked: it is
  // deleted with its cells and false answered (callers check CanHoldRows
  // first when they must keep the material).
  bool LinkRow(TFmtElementNode* row);
  // LinkRow, then an empty rule slot below the new row.
  bool AppendRow(TFmtElementNode* row);
  bool AppendSingleCellRow(TFmtNode* node);
  bool InsertRowAt(int index, TFmtElementNode* row);
  bool InsertRowBefore(TFmtNode* reference, TFmtElementNode* row);
  bool LinkColumn(TFmtElementNode* column);
  bool PrependColumn(TFmtElementNode* column);
  void EnsureRowCount(int n);
  void EnsureColumnCount(int n);
  // Takes the row out (its cells leave their columns, the row keeps them)
  // and answers it; rule slots stay. Null when it is no row of the array.
  TFmtElementNode* UnlinkRow(TFmtNode* row);
  // Takes the first cell out of every row (not deleted: the caller holds
  // them) and answers the first column. Null without columns.
  TFmtElementNode* UnlinkFirstColumn();
  // Takes every row and column out and deletes them; the cells go with
  // rows that own them. Rule slots stay.
  void ClearLines();

  // ----- Rules and bars -----
  void AppendHorizontalRule();
  void AppendVerticalBar();
  int RuleCount(int k) const;
  int BarCount(int k) const;
  int RuleSlotCount() const { return int(m_ruleSlots.size()); }
  int BarSlotCount() const { return int(m_barSlots.size()); }
  void EnsureRuleSlots();
  void RebuildBarSlots();
  int RuleSlotIndexOf(TFmtNode* rule) const;
  void InsertRuleSlotAt(int k);
  void AddRuleToSlot(int k, TFmtNode* rule);
  void InsertRuleBefore(TFmtNode* reference, TFmtNode* rule);
  void RemoveRule(TFmtNode* rule);
  void MergeRuleSlots(int k);
  void SplitRuleSlot(TFmtNode* rule);
  TFmtNode* RuleAt(int k, int index) const;

  // ----- Line metrics -----
  int RowHeight(int i) const;
  int RowDepth(int i) const;
  int ColumnWidth(int j) const;
  void SetRowHeight(int i, int value);
  void SetRowDepth(int i, int value);
  void SetColumnWidth(int j, int value);
  void GrowRowHeight(int i, int value);
  void GrowRowDepth(int i, int value);
  void GrowColumnWidth(int j, int value);
  void AddColumnWidth(int j, int amount);
  void AllocateSeparations();
  void FreeSeparations();
  bool HasSeparations() const { return m_hasSeparations; }
  int Separation(int k) const;

  // ----- Reading (used by the readers of the array commands) -----
  TFmtElementNode* GetRowUnderConstruction() const { return m_buildRow; }
  TFmtCompoundNode* GetCellUnderConstruction() const { return m_buildCell; }
  // A new empty cell of the form's class: a group for shortstack and
  // tabular, a formula for every other form.
  TFmtCompoundNode* NewCell() const;
  // The builder steps of the readers. Past kMaxArrayCells the material
  // of further cells and rows joins the last cell, with its '&' and line
  // breaks, and the source (when given) reports it once.
  void StartArrayRow();
  void FinishArrayCell(TTexTokenSource* source);
  void FinishArrayRow(TTexTokenSource* source);
  void FinishArray(TTexTokenSource* source);
  bool IsOverBound() const { return m_overBound; }

  // After a DOM edit of a row's cells: rows padded to the widest, columns
  // rebuilt from the rows.
  void RowCellsChanged();

  // ----- DOM -----
  XDomNode* InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) override;
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  XDomNode* RemoveChildImpl(XDomNode* oldChild) override;
  XDomNode* AppendChildImpl(XDomNode* newChild) override;
  void CheckNewChildNode(XDomNode* child) override;
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  const char* GetAttributeValue(const char* name) override;
  void SetAttributeValue(const char* name, const char* value) override;
  void FillAttributeList() override;

  // ----- Output -----
  CString& GetDescription(CString& text) override;
  void GetText(CString& text) override;
  void WriteLaTeX(CString& text, int& column) override;
  // mtable, an mtr for each row and an mtd for each of its cells; rules,
  // bars and the column template are not written.
  void WriteMathML(CString& text, int indent) override;
  TFmtNode* Parse(TTexTokenSource* source) override;

  // ----- Layout (ArrayLayout.cpp) -----
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void Draw(TFmtContext* context) override;
  void DrawArrayFrameRules(TFmtContext* context);

  // The shared writer of arrays, tabulars, spreadsheets and equation
  // arrays.
  // AFTER_END follows the \end{name} (its brace and the line end).
  void WriteArrayLaTeX(const char* name, CString& text, int& column, bool withSpec);
  // The rows from FIRST_ROW on and their cells from FIRST_COLUMN on, with
  // the rules above each row (less SKIP_RULES of the first row's slot) and
  // below the last, as the body of the environment NAME.
  void WriteRows(const char* name, CString& text, int& column, int firstRow, int firstColumn, int skipRules);

 protected:
  // The first item of the walk order that holds the column template, the
  // rules and the rows; rebuilt after every change.
  void InvalidateChildOrder() { m_childOrderValid = false; }
  // Rows linked from now on own their cells (the default) or only refer
  // to them, for a subclass that keeps its cells itself.
  void SetRowsOwnCells(bool own) { m_rowsOwnCells = own; }
  // While set, the layout takes every cell's extent from the cell's last
  // layout instead of laying it out again: for a subclass that has just
  // laid its cells out in the same state, so that nested arrays are not
  // laid out twice per level (which doubles the work at every depth).
  void SetCellsLaidOut(bool laidOut) { m_cellsLaidOut = laidOut; }

 private:
  friend class TArrayLayout;

  void Init();
  void AdoptRow(TFmtElementNode* row);
  void CollectRowCells(int i, std::vector<TFmtNode*>& cells) const;
  bool LinkRowAt(int index, TFmtElementNode* row);
  bool LinkColumnAt(bool front, TFmtElementNode* column);
  void DropLeadingEmptyLines();
  void RefreshChildOrder();
  TFmtNode* FormattedChild(XDomNode* child) const;
  bool IsSpecNode(TFmtNode* node) const;
  static bool IsRowNode(TFmtNode* node);
  static bool IsRuleNode(TFmtNode* node);
  void WriteCell(TFmtNode* cell, bool paragraphColumn, const char* endName, CString& text, int& column);
  const XType* ReaderCellClass() const;
  bool IsEmptyCell(TFmtNode* cell) const;
  void WriteSpec(CString& text, int& column);
  void WriteRules(int k, int skip, CString& text, int& column);
  bool CellFits() const;
  TFmtCompoundNode* OverflowSink();
  void JoinOverflow(TTexTokenSource* source);
  void PlaceOverflowSeparators();
  void ReportOverBound(TTexTokenSource* source);

  int m_form = kFormUnknown;
  TFmtElementNode* m_spec = nullptr;
  std::vector<TFmtElementNode*> m_rows;
  std::vector<TFmtElementNode*> m_columns;
  std::vector<std::vector<TFmtNode*>> m_ruleSlots;
  std::vector<int> m_barSlots;
  std::vector<int> m_separations;
  bool m_hasSeparations = false;
  int m_rowCursor = -1;
  int m_columnCursor = -1;
  TFmtElementNode* m_buildRow = nullptr;
  TFmtCompoundNode* m_buildCell = nullptr;
  bool m_overBound = false;
  bool m_rowsOwnCells = true;
  bool m_cellsLaidOut = false;
  // What stood before the cell being read: true after a line end.
  bool m_afterRowEnd = false;
  // The '&' read past the bound that have not joined the last cell yet: a
  // run of them joins as words of '&' (see PlaceOverflowSeparators).
  int64_t m_overflowSeparators = 0;
  // The DOM child order, cached for walks.
  std::vector<TFmtNode*> m_childOrder;
  bool m_childOrderValid = false;
  size_t m_lastChildIndex = 0;
};

// A horizontal rule of an array (\hline between rows): the control
// sequence "hline", shown in the DOM under that name.
class TFmtArrayRuleNode : public TFmtControlSequenceNode {
  DECLARE_XTYPE(TFmtArrayRuleNode)
 public:
  TFmtArrayRuleNode();
  TFmtArrayRuleNode(const TFmtArrayRuleNode& source) = default;

  XObject* Clone() const override;
  TFmtArrayRuleNode* Duplicate() override;
};

// A row of an array ("array-row"): it owns its cells. DOM edits of its
// cells tell the array, which pads its rows again and rebuilds its columns
// at once, so no column ever refers to a cell that has left its row.
class TFmtArrayRowNode : public TFmtElementNode {
  DECLARE_XTYPE(TFmtArrayRowNode)
 public:
  TFmtArrayRowNode() : TFmtElementNode("array-row") {}
  TFmtArrayRowNode(const TFmtArrayRowNode& source) = default;

  XObject* Clone() const override;
  TFmtArrayRowNode* Duplicate() override;

  XDomNode* InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) override;
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  XDomNode* RemoveChildImpl(XDomNode* oldChild) override;
  XDomNode* AppendChildImpl(XDomNode* newChild) override;
  void CheckNewChildNode(XDomNode* child) override;

 private:
  TFmtArrayNode* Array();
};

TFmtElementNode* CreateArrayRow();
TFmtElementNode* CreateArrayColumn();

// The array unit u: two thirds of the current font's text-metric height.
int ArrayUnit(TFmtContext* context);

// The \multicolumn node of a cell (the cell itself, or the one item of a
// group), or null.
TFmtNode* FindMulticolumn(TFmtNode* cell);
// The span: a single digit first argument, else 1.
int MulticolumnSpan(TFmtNode* node);
// 0 left, 1 centre, 2 right.
int MulticolumnAlignment(TFmtNode* node);
