/*
 * Gathers the registration of the document-structure node types and primitives into two calls. The
 * first passes the class records as one ordered list; the second runs each group's own
 * registration function in turn.
 */
#include "tex/doc/TexDocRegistration.h"

#include "core/XType.h"
#include "tex/doc/TFmtDirListNode.h"
#include "tex/doc/TFmtDocumentNode.h"
#include "tex/doc/TFmtEnvironmentNode.h"
#include "tex/doc/TFmtFigureNode.h"
#include "tex/doc/TFmtFootnoteNode.h"
#include "tex/doc/TFmtHeadingNode.h"
#include "tex/doc/TFmtIndexlistNode.h"
#include "tex/doc/TFmtLineNode.h"
#include "tex/doc/TFmtMacroNode.h"

void RegisterTexDocClasses() {
  RegisterTypes({
      &TFmtMacroNode::classType,
      &TFmtEnvironmentNode::classType,
      &TFmtDocumentNode::classType,
      &TFmtHeadingNode::classType,
      &TFmtFootnoteNode::classType,
      &TFmtLineNode::classType,
      &TFmtFigureNode::classType,
      &TFmtIndexlistNode::classType,
      &TFmtDirListNode::classType,
  });
}

// The math operator primitive comes last, apart from the macro primitives, although the same
// header declares both.
void RegisterTexDocPrimitives() {
  RegisterMacroPrimitives();
  RegisterEnvironmentPrimitives();
  RegisterHeadingPrimitives();
  RegisterFootnotePrimitives();
  RegisterLinePrimitives();
  RegisterFigurePrimitives();
  RegisterIndexListPrimitives();
  RegisterDirListPrimitive();
  RegisterMathOperatorPrimitive();
}
