// The token elements mi, mn, mo, mspace and ms, and the elements maction
// and math.
#pragma once

#include "mathml/TMmlElementNode.h"

// mi and mn show their character data.
class TMmlIdNode : public TMmlTokenNode {
  QV_MATHML_ELEMENT_CLASS(TMmlIdNode)
  TFmtNode* MakeFmtNode() override;
};

class TMmlNumberNode : public TMmlTokenNode {
  QV_MATHML_ELEMENT_CLASS(TMmlNumberNode)
  TFmtNode* MakeFmtNode() override;
};

// mo: one character shows as the TeX reader makes it in mathematics ("+",
// "-" and "=" spaced as operators and a relation); anything else as its
// character data.
class TMmlOpNode : public TMmlTokenNode {
  QV_MATHML_ELEMENT_CLASS(TMmlOpNode)
  TFmtNode* MakeFmtNode() override;
};

// One blank, whatever its attributes say.
class TMmlSpaceNode : public TMmlTokenNode {
  QV_MATHML_ELEMENT_CLASS(TMmlSpaceNode)
  TFmtNode* MakeFmtNode() override;
};

// The text between its quotes ("lquote", "rquote", default '"') in
// typewriter type inside a box.
class TMmlStringNode : public TMmlTokenNode {
  QV_MATHML_ELEMENT_CLASS(TMmlStringNode)
  TFmtNode* MakeFmtNode() override;
};

// maction and math normalise each child and change nothing else.
//
// maction "statusline" shows child 0 with child 1 as the status-line
// message; every other action (also "toggle", until activation can switch
// the display) shows child 0; no children show nothing.
class TMmlActionNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlActionNode)
  TFmtNode* MakeFmtNode() override;
};

// math stacks its children as the centred lines of a one-column array; a
// sole mtable child is that array itself.
class TMmlMathNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlMathNode)
  TFmtNode* MakeFmtNode() override;
};

void RegisterMathMLTokenClasses();
