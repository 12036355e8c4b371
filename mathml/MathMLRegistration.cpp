#include "mathml/MathMLRegistration.h"

#include "core/XType.h"
#include "mathml/TMmlCharacterData.h"
#include "mathml/TMmlElementNode.h"
#include "mathml/TMmlLayoutNodes.h"
#include "mathml/TMmlScriptNodes.h"
#include "mathml/TMmlTableNodes.h"
#include "mathml/TMmlTokenNodes.h"

void RegisterMathMLClasses() {
  // The base classes, then the presentation elements family by family.
  RegisterTypes({&TMmlNode::classType, &TMmlPCDataNode::classType, &TMmlTextDataNode::classType,
                 &TMmlElementNode::classType, &TMmlTokenNode::classType});
  RegisterMathMLLayoutClasses();
  RegisterMathMLScriptClasses();
  RegisterMathMLTableClasses();
  RegisterMathMLTokenClasses();
}

void RegisterMathMLPrimitives() {}
