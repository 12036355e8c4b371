// The table elements mtable, mtr and mtd, and maligngroup and malignmark.
// Normalisation gives a table rows and its rows cells, wrapping stray
// children (never dropping them), so that the display can take rows and
// cells by position.
#pragma once

#include "mathml/TMmlElementNode.h"

class TMmlTableNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlTableNode)
  TFmtNode* MakeFmtNode() override;
  // Every child that is no mtr goes into a new mtr in its place; every
  // row is normalised.
  void Normalize() override;
};

class TMmlTableRowNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlTableRowNode)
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

void RegisterMathMLTableClasses();
