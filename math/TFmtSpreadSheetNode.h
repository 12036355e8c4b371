// The spreadsheet environment: a ruled table whose first row holds column
// labels (A, B, C, ... from the first label) and whose first column holds
// row labels (1, 2, 3, ...), each label a raised grey button. Nothing is
// computed: cells show what was written.
//
//   \begin{spreadsheet}[name]{cc}[first column label][first row label]
//     1 & 2 \\ 3 & 4
//   \end{spreadsheet}
#pragma once

#include "format/TFmtEltNode.h"
#include "math/TFmtArrayNode.h"

class TFmtSpreadSheetNode : public TFmtArrayNode {
  DECLARE_XTYPE(TFmtSpreadSheetNode)
 public:
  TFmtSpreadSheetNode();
  TFmtSpreadSheetNode(const TFmtSpreadSheetNode& source);
  ~TFmtSpreadSheetNode() override;

  XObject* Clone() const override;
  TFmtSpreadSheetNode* Duplicate() override;

  const CString& GetName() const { return m_name; }
  void SetName(const char* name) { m_name = name; }
  // The environment the sheet was read from and is written back as:
  // "spreadsheet" unless a reader of another spelling says so.
  void SetEnvironmentName(const char* name) { m_environment = name; }
  TFmtNode* GetRowLabel() const { return m_rowLabel; }
  TFmtNode* GetColumnLabel() const { return m_columnLabel; }
  // The node of the header's corner (taken over; null: an empty list),
  // replacing (deleting) the one before; the corner cell, when the header
  // column is there, shows a copy of it.
  void SetCorner(TFmtNode* node);
  TFmtNode* GetCorner() const { return m_corner; }

  CString& GetDescription(CString& text) override;
  void Draw(TFmtContext* context) override;
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;

  // Sizes the header buttons from the last layout: each covers its
  // column and the half gaps beside it, its row and a half gap above and
  // below.
  void LayoutHeaderCells(TFmtContext* context);

 private:
  void BuildSpreadsheetSpec();
  void MakeHeaderRow();
  void MakeHeaderColumn();
  bool HasHeaderRow();
  bool HasHeaderColumn();

  CString m_name;
  CString m_environment = "spreadsheet";
  TFmtNode* m_rowLabel = nullptr;
  TFmtNode* m_columnLabel = nullptr;
  TFmtNode* m_corner = nullptr;
};

// One raised header cell of a spreadsheet.
class TFmtButtonCellNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtButtonCellNode)
 public:
  TFmtButtonCellNode();
  explicit TFmtButtonCellNode(TFmtNode* content);
  TFmtButtonCellNode(const TFmtButtonCellNode& source);
  ~TFmtButtonCellNode() override;

  XObject* Clone() const override;
  TFmtButtonCellNode* Duplicate() override;

  TFmtNode* GetContent() const { return m_content; }
  // The node (null: an empty list) becomes the content; the one there is
  // deleted.
  void SetContent(TFmtNode* content);
  const TFmtExtent& GetBox() const { return m_box; }
  void SetBox(const TFmtExtent& box) { m_box = box; }
  int GetXOffset() const { return m_xOffset; }
  int GetYOffset() const { return m_yOffset; }
  void SetHeaderOffset(int x, int y) { m_xOffset = x, m_yOffset = y; }

  CString& GetDescription(CString& text) override;
  void Draw(TFmtContext* context) override;
  // The content is the one child, also when it is empty, so that the DOM
  // and the node agree; it can be replaced (or removed, which leaves an
  // empty list), nothing can be added ("mod-type" "replace-only").
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  XDomNode* InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) override;
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  XDomNode* RemoveChildImpl(XDomNode* oldChild) override;
  XDomNode* AppendChildImpl(XDomNode* newChild) override;
  const char* GetAttributeValue(const char* name) override;
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;

 private:
  int m_xOffset = 0;
  int m_yOffset = 0;
  TFmtNode* m_content = nullptr;
  TFmtExtent m_box;
};

// The label of header cell INDEX counted from LABEL's text: letters count
// round the alphabet, a leading number counts up, anything else is "?". A
// missing label counts as "A" (LETTERS) or "1".
TFmtNode* MakeHeaderLabel(TFmtNode* label, int index, bool letters);
TFmtButtonCellNode* MakeButtonCell(TFmtNode* node);

void RegisterSpreadSheetCommand();
