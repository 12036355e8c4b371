#include "tex/doc/TexDocRegistration.h"

#include "core/XType.h"

void RegisterTexDocClasses() {
  RegisterTypes({
      // The document-structure node classes.
  });
}

void RegisterTexDocPrimitives() {}
