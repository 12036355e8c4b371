#include "math/MathRegistration.h"

#include "core/XType.h"
#include "math/TFmtAlignNode.h"
#include "math/TFmtDisplayMathNode.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtOverNode.h"
#include "math/TFmtLeftRightNode.h"
#include "math/TFmtPictureNode.h"
#include "math/TFmtPointNode.h"
#include "math/TFmtRootNode.h"
#include "math/TFmtScriptedNode.h"
#include "math/TFmtTabbingNode.h"

void RegisterMathClasses() {
  RegisterTypes({
      &TFmtGroupNode::classType,
      &TFmtMathNode::classType,
      &TFmtDisplayMathNode::classType,
      &TFmtScriptedNode::classType,
      &TFmtOverNode::classType,
      &TFmtRootNode::classType,
      &TFmtLeftRightNode::classType,
      &TFmtBigDelimiterNode::classType,
      &TFmtPointNode::classType,
      &TFmtPictureNode::classType,
      &TFmtTabbingNode::classType,
      &TFmtAlignNode::classType,
  });
}

void RegisterMathPrimitives() {
  RegisterAlignCommand();
  RegisterDisplayMathPrimitives();
  RegisterLeftRightCommands();
  RegisterFractionCommands();
  RegisterPictureCommands();
  RegisterRootCommand();
  RegisterScriptCommands();
  RegisterTabbingCommand();
}
