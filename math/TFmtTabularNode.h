// Text-mode arrays: the tabular environment and \shortstack (a tabular of
// the shortstack form, written back as a tabular). Cells are groups of text
// set in text roman even inside a formula; displayed formulas in cells are
// set inline.
#pragma once

#include <vector>

#include "math/TFmtArrayNode.h"

class TFmtTabularNode : public TFmtArrayNode {
  DECLARE_XTYPE(TFmtTabularNode)
 public:
  TFmtTabularNode() : TFmtArrayNode(kFormTabular) {}
  explicit TFmtTabularNode(int form) : TFmtArrayNode(form) {}
  TFmtTabularNode(const TFmtTabularNode& source) = default;

  XObject* Clone() const override;
  TFmtTabularNode* Duplicate() override;

  CString& GetDescription(CString& text) override;
  void Draw(TFmtContext* context) override;
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
};

// The array's layout and drawing in text mode: a group of the context,
// the roman family inside mathematics, the layout mode "text in a box".
TFmtExtent* ComputeTextArrayExtent(TFmtArrayNode* array, TFmtContext* context);
void DrawTextArray(TFmtArrayNode* array, TFmtContext* context);
// Lays the nodes out as a text-mode array lays out its cells and answers
// the greatest width; the array unit in that state goes to UNIT.
int LayOutTextCells(const std::vector<TFmtNode*>& cells, TFmtContext* context, int* unit);

void RegisterTabularCommands();
