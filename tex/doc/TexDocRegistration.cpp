#include "tex/doc/TexDocRegistration.h"

#include "core/XType.h"
#include "tex/doc/TFmtDocumentNode.h"
#include "tex/doc/TFmtEnvironmentNode.h"
#include "tex/doc/TFmtMacroNode.h"

void RegisterTexDocClasses() {
  RegisterTypes({
      &TFmtMacroNode::classType,
      &TFmtEnvironmentNode::classType,
      &TFmtDocumentNode::classType,
  });
}

void RegisterTexDocPrimitives() {
  RegisterMacroPrimitives();
  RegisterEnvironmentPrimitives();
  RegisterMathOperatorPrimitive();
}
