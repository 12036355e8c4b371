#include "math/MathRegistration.h"

#include "core/XType.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtOverNode.h"
#include "math/TFmtLeftRightNode.h"
#include "math/TFmtPointNode.h"
#include "math/TFmtRootNode.h"
#include "math/TFmtScriptedNode.h"

void RegisterMathClasses() {
  RegisterTypes({
      &TFmtGroupNode::classType,
      &TFmtMathNode::classType,
      &TFmtScriptedNode::classType,
      &TFmtOverNode::classType,
      &TFmtRootNode::classType,
      &TFmtLeftRightNode::classType,
      &TFmtBigDelimiterNode::classType,
      &TFmtPointNode::classType,
  });
}

void RegisterMathPrimitives() {
  RegisterLeftRightCommands();
  RegisterFractionCommands();
  RegisterRootCommand();
  RegisterScriptCommands();
}
