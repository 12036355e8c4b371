#include "math/MathRegistration.h"

#include "core/XType.h"

void RegisterMathClasses() {
  RegisterTypes({
      // The mathematics and table node classes.
  });
}

void RegisterMathPrimitives() {}
