#include "plugin/Registration.h"

#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/ControlSequenceTable.h"
#include "format/FormatRegistration.h"
#include "format/ListRoutines.h"
#include "format/StyleRoutines.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtImageNode.h"
#include "interactive/InteractiveRegistration.h"
#include "math/BoxRoutines.h"
#include "math/MathRegistration.h"
#include "mathml/MathMLRegistration.h"
#include "plugin/document/PlugInApp.h"
#include "tex/doc/DocumentCommandRoutines.h"
#include "tex/doc/DocumentPrimitives.h"
#include "tex/doc/GeneralPrimitives.h"
#include "tex/doc/TexDocRegistration.h"

namespace {

using RegistrationFunction = void (*)();

constexpr RegistrationFunction kClassGroups[] = {
    RegisterInteractiveClasses,
    RegisterMathMLClasses,
    RegisterFormatClasses,
    RegisterTexDocClasses,
    RegisterMathClasses,
    RegisterDomClasses,
    RegisterDefaultType,
};

constexpr RegistrationFunction kPrimitiveGroups[] = {
    // A command's argument count is registered in its row, with its
    // routines (format/CommandTable.h), so no group needs another's names.
    RegisterArgumentedCommands,
    RegisterTexDocPrimitives,
    RegisterFormatPrimitives,
    RegisterMathPrimitives,
    RegisterMathMLPrimitives,
    RegisterInteractivePrimitives,
    RegisterDocumentPrimitives,
    // Last, as the general primitives come last of all.
    RegisterGeneralPrimitives,
};

// The extent and draw routines of the control-sequence table, in order:
// the names of each library's routines, then the alignment commands, then
// the flag tables and the inert names (whose empty routines replace any
// earlier pair), then the lists and groups, the styles and the accents.
constexpr RegistrationFunction kExtentDrawGroups[] = {
    RegisterFormatExtentAndDraw,
    RegisterBoxExtentAndDraw,
    RegisterMathClassExtentAndDraw,
    RegisterDocumentCommandExtentAndDraw,
    RegisterDocumentExtentAndDraw,
    RegisterPrimitiveNameTables,
    RegisterListPrimitives,
    RegisterStylePrimitives,
    RegisterAccentExtentAndDraw,
    RegisterInteractiveExtentAndDraw,
};

bool g_primitivesRegistered = false;
bool g_extentDrawRegistered = false;

void ResetPrimitives() { g_primitivesRegistered = false; }
void ResetExtentDraw() { g_extentDrawRegistered = false; }

}  // namespace

void RegisterAllClasses() {
  for (RegistrationFunction group : kClassGroups) group();
  // Pictures by number come from the branding bundle first.
  SetImageBrandModuleSource([]() -> HINSTANCE { return GetPlugInApp().GetBrandLibrary(); });
}

void RegisterAllPrimitives() {
  if (g_primitivesRegistered) return;
  g_primitivesRegistered = true;
  CreateGlobalSymbolTable();
  RegisterSymbolTableReset("primitives", ResetPrimitives);
  for (RegistrationFunction group : kPrimitiveGroups) group();
}

void RegisterPrimitives() {
  if (g_extentDrawRegistered) return;
  g_extentDrawRegistered = true;
  CreateGlobalSymbolTable();
  RegisterSymbolTableReset("extent and draw table", ResetExtentDraw);
  for (RegistrationFunction group : kExtentDrawGroups) group();
}
