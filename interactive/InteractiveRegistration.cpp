/*
 * Gathers the interactive library's start-up work into three functions that forward to the
 * registration calls of its groups: node classes, TeX commands, and extent and draw routines.
 * Nothing is checked or returned here, and the calls run in the order written, so a new group
 * needs its call in the function for each kind of thing it registers.
 */
#include "interactive/InteractiveRegistration.h"

#include "core/XType.h"
#include "interactive/CLiveExpr.h"
#include "interactive/CodeBoxes.h"
#include "interactive/LinkCommands.h"
#include "interactive/TFmtEvalLinkNode.h"
#include "interactive/TFmtAltLinkNode.h"
#include "interactive/TFmtControlNode.h"
#include "interactive/TFmtApplicationLinkNode.h"
#include "interactive/TFmtAudioNode.h"
#include "interactive/TFmtDialogLinkNodes.h"
#include "interactive/TFmtEditNode.h"
#include "interactive/TFmtInputAreaLinkNode.h"
#include "interactive/TFmtMarkupNode.h"
#include "interactive/TFmtMediaLinkNodes.h"
#include "interactive/TFmtMenuNode.h"
#include "interactive/TFmtNotifyLinkNode.h"
#include "interactive/TFmtVideoNode.h"
#include "interactive/TMmlContentNodes.h"

// Each group of the library adds its call here as it is built; the plug-in
// calls the three in its start-up tables, after MathML's classes and
// before its own.

void RegisterInteractiveClasses() {
  RegisterTypes({&TFmtAltLinkNode::classType, &TFmtNotifyLinkNode::classType});
  RegisterTypes({&TFmtMenuNode::classType});
  RegisterTypes({&TFmtInputAreaLinkNode::classType});
  RegisterTypes({&TFmtEditNode::classType});
  RegisterControlClasses();
  RegisterDialogLinkClasses();
  RegisterEvalLinkClasses();
  RegisterApplicationLinkClasses();
  RegisterTypes({&TFmtMarkupNode::classType});
  // The comma operator runs these from left to right, so the media link classes are registered
  // before the audio and video ones.
  RegisterMediaLinkClasses(), RegisterAudioClasses(), RegisterVideoClasses();
  RegisterContentMathMLClasses();
}

void RegisterInteractivePrimitives() {
  RegisterLinkPrimitives();
  RegisterMenuPrimitives();
  RegisterCodeBoxPrimitives();
  RegisterDialogLinkPrimitives();
  RegisterEvalLinkPrimitive();
  RegisterApplyPrimitive();
  RegisterMarkupPrimitives();
  RegisterInputBoxPrimitive();
  // The \audioLink and \videoLink commands have registration functions of their own;
  // RegisterLinkPrimitives covers only \appLink, \docLink, \labelLink and \altLink.
  RegisterAudioLinkPrimitive(), RegisterVideoLinkPrimitive(), RegisterAudioPrimitives(), RegisterVideoPrimitives();
  InstallContentMathMLMarkup();
}

void RegisterInteractiveExtentAndDraw() { RegisterMarkupExtentAndDraw(); }
