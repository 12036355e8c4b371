/*
 * Gathers the start-up registration of mathematics and tables behind two functions: one passes the
 * node types' class records on in a single list, the other calls the registration function of each
 * group of commands in turn. No state is kept here.
 */
#include "math/MathRegistration.h"

#include "core/XType.h"
#include "format/FormulaWords.h"
#include "math/ArrayCommands.h"
#include "math/MathMLWriting.h"
#include "math/TFmtAlignNode.h"
#include "math/TFmtArrayNode.h"
#include "math/TFmtDisplayMathNode.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtOverNode.h"
#include "math/TFmtLeftRightNode.h"
#include "math/TFmtPictureNode.h"
#include "math/TFmtPointNode.h"
#include "math/TFmtRootNode.h"
#include "math/TFmtScriptedNode.h"
#include "math/TFmtSpreadSheetNode.h"
#include "math/TFmtTabbingNode.h"
#include "math/TFmtTabularNode.h"

void RegisterMathClasses() {
  InstallFormulaWordTest();
  // The records go in by address, and their place in this list is the registration order, so a new
  // class's position matters.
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
      &TFmtArrayNode::classType,
      &TFmtArrayRuleNode::classType,
      &TFmtArrayRowNode::classType,
      &TFmtEqnArrayNode::classType,
      &TFmtTabularNode::classType,
      &TFmtSpreadSheetNode::classType,
      &TFmtButtonCellNode::classType,
  });
}

void RegisterMathPrimitives() {
  RegisterAlignCommand();
  RegisterArrayCommands();
  RegisterEqnArray();
  RegisterDisplayMathPrimitives();
  RegisterLeftRightCommands();
  RegisterFractionCommands();
  RegisterPictureCommands();
  RegisterRootCommand();
  RegisterScriptCommands();
  RegisterSpreadSheetCommand();
  RegisterTabbingCommand();
  RegisterTabularCommands();
  // Hands WritePart to the format code's MathML output. It passes indent - 2 to
  // WriteMathMLArgument, which adds 2 back, so a part requested at indent 4 is written at 4.
  InstallMathMLPartWriter();
}
