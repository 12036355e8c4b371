// The script elements msub, msup, msubsup, munder, mover, munderover and
// mmultiscripts: a base and its scripts.
#pragma once

#include "mathml/TMmlElementNode.h"

// Two children (base, script) after normalisation. Each shows as a scripted
// node: the sub and sup forms place their scripts as the scripted node
// decides for the base, the under and over forms always below and above.
class TMmlSubNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlSubNode)
  void Normalize() override;
  TFmtNode* MakeFmtNode() override;
};

class TMmlSupNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlSupNode)
  void Normalize() override;
  TFmtNode* MakeFmtNode() override;
};

class TMmlUnderNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlUnderNode)
  void Normalize() override;
  TFmtNode* MakeFmtNode() override;
};

class TMmlOverNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlOverNode)
  void Normalize() override;
  TFmtNode* MakeFmtNode() override;
};

// Three children (base, under or sub, over or sup).
class TMmlSubSupNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlSubSupNode)
  void Normalize() override;
  TFmtNode* MakeFmtNode() override;
};

class TMmlUnderOverNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlUnderOverNode)
  void Normalize() override;
  TFmtNode* MakeFmtNode() override;
};

// A base, then scripts in (subscript, superscript) pairs; after an
// mprescripts element the pairs stand before the base. Normalisation
// completes an odd count of pre-scripts, or of post-scripts without
// mprescripts, with a "<null/>" error element (an odd count of post-scripts
// before an mprescripts is completed at display time). The display is a
// list: the pre-script pairs, the base, the post-script pairs, each pair a
// scripted node with an empty nucleus. A second mprescripts is ignored.
class TMmlMultiScriptsNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlMultiScriptsNode)
  void Normalize() override;
  TFmtNode* MakeFmtNode() override;
};

void RegisterMathMLScriptClasses();
