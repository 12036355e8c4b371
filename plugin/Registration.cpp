#include "plugin/Registration.h"

#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/FormatRegistration.h"
#include "math/MathRegistration.h"
#include "mathml/MathMLRegistration.h"
#include "tex/doc/TexDocRegistration.h"

namespace {

using RegistrationFunction = void (*)();

constexpr RegistrationFunction kClassGroups[] = {
    RegisterMathMLClasses,
    RegisterFormatClasses,
    RegisterTexDocClasses,
    RegisterMathClasses,
    RegisterDomClasses,
    RegisterDefaultType,
};

constexpr RegistrationFunction kPrimitiveGroups[] = {
    RegisterTexDocPrimitives,
    RegisterFormatPrimitives,
    RegisterMathPrimitives,
    RegisterMathMLPrimitives,
};

bool g_primitivesRegistered = false;

void ResetPrimitives() { g_primitivesRegistered = false; }

}  // namespace

void RegisterAllClasses() {
  for (RegistrationFunction group : kClassGroups) group();
}

void RegisterAllPrimitives() {
  if (g_primitivesRegistered) return;
  g_primitivesRegistered = true;
  CreateGlobalSymbolTable();
  RegisterSymbolTableReset("primitives", ResetPrimitives);
  for (RegistrationFunction group : kPrimitiveGroups) group();
}
