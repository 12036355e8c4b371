#include "interactive/InteractiveRegistration.h"

#include "interactive/TFmtDialogLinkNodes.h"

// Each group of the library adds its call here as it is built; the plug-in
// calls the three in its start-up tables, after MathML's classes and
// before its own.

void RegisterInteractiveClasses() {
  RegisterDialogLinkClasses();
}

void RegisterInteractivePrimitives() {
  RegisterDialogLinkPrimitives();
}

void RegisterInteractiveExtentAndDraw() {}
