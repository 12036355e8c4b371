#include "math/MathRegistration.h"

#include "core/XType.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtOverNode.h"
#include "math/TFmtPointNode.h"
#include "math/TFmtScriptedNode.h"

void RegisterMathClasses() {
  RegisterTypes({
      &TFmtGroupNode::classType,
      &TFmtMathNode::classType,
      &TFmtScriptedNode::classType,
      &TFmtOverNode::classType,
      &TFmtPointNode::classType,
  });
}

void RegisterMathPrimitives() { RegisterInfixFractionCommands(); }
