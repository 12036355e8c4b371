// The token elements mi, mn, mo, mspace and ms, and the elements maction
// and math.
#pragma once

#include "mathml/TMmlElementNode.h"

class TMmlIdNode : public TMmlTokenNode {
  QV_MATHML_ELEMENT_CLASS(TMmlIdNode)
};

class TMmlNumberNode : public TMmlTokenNode {
  QV_MATHML_ELEMENT_CLASS(TMmlNumberNode)
};

class TMmlOpNode : public TMmlTokenNode {
  QV_MATHML_ELEMENT_CLASS(TMmlOpNode)
};

class TMmlSpaceNode : public TMmlTokenNode {
  QV_MATHML_ELEMENT_CLASS(TMmlSpaceNode)
};

class TMmlStringNode : public TMmlTokenNode {
  QV_MATHML_ELEMENT_CLASS(TMmlStringNode)
};

// maction and math normalise each child and change nothing else.
class TMmlActionNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlActionNode)
};

class TMmlMathNode : public TMmlElementNode {
  QV_MATHML_ELEMENT_CLASS(TMmlMathNode)
};

void RegisterMathMLTokenClasses();
