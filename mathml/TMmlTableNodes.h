// The table elements mtable, mtr and mtd, and maligngroup and malignmark.
// Normalisation gives a table rows and its rows cells, wrapping stray
// children (never dropping them), so that the display can take rows and
// cells by position.
#pragma once

#include <vector>

#include "mathml/TMmlElementNode.h"

class TFmtArrayNode;

class TMmlTableNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlTableNode)
  // An array of the rows, every column centred. A row's cells are the
  // items of its display; a child that is no mtr (after a DOM edit) is a
  // row of one cell, and so is a row whose display is no plain list.
  TFmtNode* MakeFmtNode() override;
  // Every child that is no mtr goes into a new mtr in its place; every
  // row is normalised.
  void Normalize() override;
};

class TMmlTableRowNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlTableRowNode)
  // A plain list of the children's displays, one item a cell (a child
  // that is no mtd is a cell as well).
  TFmtNode* MakeFmtNode() override;
  // Every child that is no mtd goes into a new mtd in its place; every
  // cell is normalised; a cell with column span 0 ends the row: the cells
  // after it are deleted.
  void Normalize() override;
};

class TMmlTableDataNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlTableDataNode)
  TFmtNode* MakeFmtNode() override;
  // Children normalised, one inferred row, the spans read.
  void Normalize() override;

  int GetRowSpan() const { return m_rowSpan; }
  int GetColumnSpan() const { return m_columnSpan; }

 private:
  int m_rowSpan = 1;
  int m_columnSpan = 1;
};

// Accepted and shown as nothing: their children are deleted.
class TMmlAlignGroupNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlAlignGroupNode)
  TFmtNode* MakeFmtNode() override;
  void Normalize() override;
};

class TMmlAlignMarkNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlAlignMarkNode)
  TFmtNode* MakeFmtNode() override;
  void Normalize() override;
};

// A span attribute: white space and a sign, then decimal digits up to the
// first other character (saturating at the int limits); 1 when the
// attribute is missing or has no digits ("all"), so only an explicit 0
// reads as 0.
int ReadTableSpan(const char* value);

// Appends the cells as a new row of the array (which takes them over).
// Cells the array cannot hold within its bound join its last cell, so the
// display keeps all the material.
void AppendDisplayRow(TFmtArrayNode* array, const std::vector<TFmtNode*>& cells);

void RegisterMathMLTableClasses();
