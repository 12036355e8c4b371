#include "mathml/MathMLRegistration.h"

#include "core/XType.h"

void RegisterMathMLClasses() {
  RegisterTypes({
      // The MathML node classes.
  });
}

void RegisterMathMLPrimitives() {}
