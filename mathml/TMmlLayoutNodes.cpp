#include "mathml/TMmlLayoutNodes.h"

#include "mathml/TMmlCharacterData.h"

IMPLEMENT_XTYPE(TMmlRowNode)
IMPLEMENT_XTYPE(TMmlFencedNode)
IMPLEMENT_XTYPE(TMmlFractionNode)
IMPLEMENT_XTYPE(TMmlRootNode)
IMPLEMENT_XTYPE(TMmlSqrtNode)
IMPLEMENT_XTYPE(TMmlStyleNode)
IMPLEMENT_XTYPE(TMmlErrorNode)
IMPLEMENT_XTYPE(TMmlPaddedNode)
IMPLEMENT_XTYPE(TMmlPhantomNode)
IMPLEMENT_XTYPE(TMmlTextNode)

void TMmlRowNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlRowNode>(t, "TMmlRowNode", "mrow", &TMmlElementNode::classType);
}
void TMmlFencedNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlFencedNode>(t, "TMmlFencedNode", "mfenced", &TMmlElementNode::classType);
}
void TMmlFractionNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlFractionNode>(t, "TMmlFractionNode", "mfrac", &TMmlElementNode::classType);
}
void TMmlRootNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlRootNode>(t, "TMmlRootNode", "mroot", &TMmlElementNode::classType);
}
void TMmlSqrtNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlSqrtNode>(t, "TMmlSqrtNode", "msqrt", &TMmlElementNode::classType);
}
void TMmlStyleNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlStyleNode>(t, "TMmlStyleNode", "mstyle", &TMmlElementNode::classType);
}
void TMmlErrorNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlErrorNode>(t, "TMmlErrorNode", "merror", &TMmlElementNode::classType);
}
void TMmlPaddedNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlPaddedNode>(t, "TMmlPaddedNode", "mpadded", &TMmlElementNode::classType);
}
void TMmlPhantomNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlPhantomNode>(t, "TMmlPhantomNode", "mphantom", &TMmlElementNode::classType);
}
void TMmlTextNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlTextNode>(t, "TMmlTextNode", "mtext", &TMmlTokenNode::classType);
}

void TMmlFractionNode::Normalize() {
  NormalizeChildren();
  ForceArity(2);
}

void TMmlRootNode::Normalize() {
  NormalizeChildren();
  ForceArity(2);
}

void TMmlSqrtNode::Normalize() {
  NormalizeChildren();
  InferRow();
}

void TMmlStyleNode::Normalize() {
  NormalizeChildren();
  InferRow();
}

void TMmlErrorNode::Normalize() {
  NormalizeChildren();
  InferRow();
}

void TMmlPaddedNode::Normalize() {
  NormalizeChildren();
  InferRow();
}

void TMmlPhantomNode::Normalize() {
  NormalizeChildren();
  InferRow();
}

TMmlErrorNode* MakeErrorElement(const char* text) {
  auto* error = new TMmlErrorNode;
  auto* mtext = new TMmlTextNode;
  mtext->AddChild(new TMmlPCDataNode(text));
  error->AddChild(mtext);
  return error;
}

void RegisterMathMLLayoutClasses() {
  RegisterTypes({&TMmlRowNode::classType, &TMmlFractionNode::classType, &TMmlSqrtNode::classType,
                 &TMmlRootNode::classType, &TMmlStyleNode::classType, &TMmlErrorNode::classType,
                 &TMmlPaddedNode::classType, &TMmlPhantomNode::classType, &TMmlFencedNode::classType,
                 &TMmlTextNode::classType});
}
