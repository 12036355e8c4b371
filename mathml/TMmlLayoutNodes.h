// The presentation layout elements mrow, mfrac, msqrt, mroot, mstyle,
// merror, mpadded, mphantom and mfenced, the text element mtext, and the
// repair function that makes error elements.
#pragma once

#include "mathml/TMmlElementNode.h"

// mrow and mfenced: their children are normalised, nothing else.
class TMmlRowNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlRowNode)
};

class TMmlFencedNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlFencedNode)
};

// mfrac and mroot: exactly two children (padded with "<null/>" errors,
// surplus deleted from the end).
class TMmlFractionNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlFractionNode)
  void Normalize() override;
};

class TMmlRootNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlRootNode)
  void Normalize() override;
};

// msqrt, mstyle, merror, mpadded and mphantom: one child, an inferred row
// when they have none or several.
class TMmlSqrtNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlSqrtNode)
  void Normalize() override;
};

class TMmlStyleNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlStyleNode)
  void Normalize() override;
};

class TMmlErrorNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlErrorNode)
  void Normalize() override;
};

class TMmlPaddedNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlPaddedNode)
  void Normalize() override;
};

class TMmlPhantomNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlPhantomNode)
  void Normalize() override;
};

// mtext: a token element that accepts any children.
class TMmlTextNode : public TMmlTokenNode {
  QV_MATHML_ELEMENT_CLASS(TMmlTextNode)
};

// A new merror holding an mtext holding the text as character data: how a
// missing argument ("<null/>"), a missing root or stray text shows.
TMmlErrorNode* MakeErrorElement(const char* text);

// The class records of this family, in registration order.
void RegisterMathMLLayoutClasses();
