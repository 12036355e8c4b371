#include "mathml/TMmlTokenNodes.h"

IMPLEMENT_XTYPE(TMmlIdNode)
IMPLEMENT_XTYPE(TMmlNumberNode)
IMPLEMENT_XTYPE(TMmlOpNode)
IMPLEMENT_XTYPE(TMmlSpaceNode)
IMPLEMENT_XTYPE(TMmlStringNode)
IMPLEMENT_XTYPE(TMmlActionNode)
IMPLEMENT_XTYPE(TMmlMathNode)

void TMmlIdNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlIdNode>(t, "TMmlIdNode", "mi", &TMmlTokenNode::classType);
}
void TMmlNumberNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlNumberNode>(t, "TMmlNumberNode", "mn", &TMmlTokenNode::classType);
}
void TMmlOpNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlOpNode>(t, "TMmlOpNode", "mo", &TMmlTokenNode::classType);
}
void TMmlSpaceNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlSpaceNode>(t, "TMmlSpaceNode", "mspace", &TMmlTokenNode::classType);
}
void TMmlStringNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlStringNode>(t, "TMmlStringNode", "ms", &TMmlTokenNode::classType);
}
void TMmlActionNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlActionNode>(t, "TMmlActionNode", "maction", &TMmlElementNode::classType);
}
void TMmlMathNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlMathNode>(t, "TMmlMathNode", "math", &TMmlElementNode::classType);
}

void RegisterMathMLTokenClasses() {
  RegisterTypes({&TMmlActionNode::classType, &TMmlMathNode::classType, &TMmlIdNode::classType,
                 &TMmlNumberNode::classType, &TMmlOpNode::classType, &TMmlSpaceNode::classType,
                 &TMmlStringNode::classType});
}
