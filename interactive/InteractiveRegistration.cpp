#include "interactive/InteractiveRegistration.h"

#include "core/XType.h"
#include "interactive/CodeBoxes.h"
#include "interactive/LinkCommands.h"
#include "interactive/TFmtEvalLinkNode.h"
#include "interactive/TFmtAltLinkNode.h"
#include "interactive/TFmtApplicationLinkNode.h"
#include "interactive/TFmtDialogLinkNodes.h"
#include "interactive/TFmtMenuNode.h"
#include "interactive/TFmtNotifyLinkNode.h"

// Each group of the library adds its call here as it is built; the plug-in
// calls the three in its start-up tables, after MathML's classes and
// before its own.

void RegisterInteractiveClasses() {
  RegisterTypes({&TFmtAltLinkNode::classType, &TFmtNotifyLinkNode::classType});
  RegisterTypes({&TFmtMenuNode::classType});
  RegisterDialogLinkClasses();
  RegisterEvalLinkClasses();
  RegisterApplicationLinkClasses();
}

void RegisterInteractivePrimitives() {
  RegisterLinkPrimitives();
  RegisterMenuPrimitives();
  RegisterCodeBoxPrimitives();
  RegisterDialogLinkPrimitives();
  RegisterEvalLinkPrimitive();
}

void RegisterInteractiveExtentAndDraw() {}
