#include "mathml/TMmlScriptNodes.h"

#include "mathml/MathMLNames.h"
#include "mathml/TMmlLayoutNodes.h"

IMPLEMENT_XTYPE(TMmlSubNode)
IMPLEMENT_XTYPE(TMmlSupNode)
IMPLEMENT_XTYPE(TMmlSubSupNode)
IMPLEMENT_XTYPE(TMmlUnderNode)
IMPLEMENT_XTYPE(TMmlOverNode)
IMPLEMENT_XTYPE(TMmlUnderOverNode)
IMPLEMENT_XTYPE(TMmlMultiScriptsNode)

void TMmlSubNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlSubNode>(t, "TMmlSubNode", "msub", &TMmlElementNode::classType);
}
void TMmlSupNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlSupNode>(t, "TMmlSupNode", "msup", &TMmlElementNode::classType);
}
void TMmlSubSupNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlSubSupNode>(t, "TMmlSubSupNode", "msubsup", &TMmlElementNode::classType);
}
void TMmlUnderNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlUnderNode>(t, "TMmlUnderNode", "munder", &TMmlElementNode::classType);
}
void TMmlOverNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlOverNode>(t, "TMmlOverNode", "mover", &TMmlElementNode::classType);
}
void TMmlUnderOverNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlUnderOverNode>(t, "TMmlUnderOverNode", "munderover", &TMmlElementNode::classType);
}
void TMmlMultiScriptsNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlMultiScriptsNode>(t, "TMmlMultiScriptsNode", "mmultiscripts",
                                              &TMmlElementNode::classType);
}

void TMmlSubNode::Normalize() {
  NormalizeChildren();
  ForceArity(2);
}

void TMmlSupNode::Normalize() {
  NormalizeChildren();
  ForceArity(2);
}

void TMmlUnderNode::Normalize() {
  NormalizeChildren();
  ForceArity(2);
}

void TMmlOverNode::Normalize() {
  NormalizeChildren();
  ForceArity(2);
}

void TMmlSubSupNode::Normalize() {
  NormalizeChildren();
  ForceArity(3);
}

void TMmlUnderOverNode::Normalize() {
  NormalizeChildren();
  ForceArity(3);
}

void TMmlMultiScriptsNode::Normalize() {
  NormalizeChildren();
  if (ChildCount() == 0) AddChild(MakeErrorElement("<null/>"));
  if (ChildCount() < 2) return;
  bool prescripts = false;
  int postScripts = 0;
  int preScripts = 0;
  for (int i = 1; i < ChildCount(); ++i) {
    if (ChildAt(i)->NodeNameImpl() == g_mmlMprescripts)
      prescripts = true;
    else if (prescripts)
      ++preScripts;
    else
      ++postScripts;
  }
  if (preScripts % 2 == 1 || (postScripts % 2 == 1 && !prescripts)) AddChild(MakeErrorElement("<null/>"));
}

void RegisterMathMLScriptClasses() {
  RegisterTypes({&TMmlSubNode::classType, &TMmlSupNode::classType, &TMmlSubSupNode::classType,
                 &TMmlUnderNode::classType, &TMmlOverNode::classType, &TMmlUnderOverNode::classType,
                 &TMmlMultiScriptsNode::classType});
}
