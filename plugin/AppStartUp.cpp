#include "plugin/AppStartUp.h"

#include "core/SymbolTable.h"
#include "core/TFmtEltNode.h"
#include "core/XType.h"
#include "format/FormatterSettings.h"
#include "format/ReservedNames.h"
#include "format/SymbolFontSets.h"
#include "format/TFmtCharacterDataNode.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontFamily.h"
#include "platform/CDC.h"
#include "platform/Debug.h"
#include "platform/ResetRegistry.h"
#include "tex/ParseErrorDialogs.h"
#include "tex/ParseErrors.h"

bool QvAddStringTables_qvtex();
bool QvAddStringTables_qvformat();
bool QvAddDialogTemplates_qvtex();

namespace qv {
namespace {

bool g_started = false;

void AddStringTables() {
  bool ok = QvAddStringTables_qvtex();
  ok = QvAddStringTables_qvformat() && ok;
  ASSERT(ok);
  (void)ok;
}

void AddDialogTemplates() {
  bool ok = QvAddDialogTemplates_qvtex();
  ASSERT(ok);
  (void)ok;
}

// A name's record list keeps registration order, so where two classes
// register the same name with the same node type and namespace, the class
// of the earlier group is found.
void RegisterMathMLClasses() {
  RegisterTypes({
      // The MathML node classes.
  });
}

void RegisterFormattedNodeClasses() {
  RegisterTypes({
      // The formatted-node classes.
      &TFmtNode::classType,
      &TFmtCharacterDataNode::classType,
      &TFmtTextDataNode::classType,
      &TFmtTextNode::classType,
      &TFmtCommentNode::classType,
      &TFmtCDataSectionNode::classType,
      &TFmtEltNode::classType,
      &TFmtElementNode::classType,
      &TFmtUnitNode::classType,
  });
}

// What the library's load does before the application starts: the string
// tables, the dialog templates and the parse-error dialogs, the global
// symbol table, and the class records in their order (MathML classes,
// formatted nodes, DOM classes, the default record last).
void LoadLibrary() {
  AddStringTables();
  AddDialogTemplates();
  InstallParseErrorDialogs();
  CreateGlobalSymbolTable();
  RegisterMathMLClasses();
  RegisterFormattedNodeClasses();
  RegisterDomClasses();
  RegisterDefaultType();
}

void DetectSymbolFonts() {
  CDC display;
  display.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  DetectInstalledSymbolFonts(&display);
  RefreshSymbolFontIndex();
}

}  // namespace

bool IsStartedUp() { return g_started; }

// The order is the application object's. Steps whose subsystems have not
// landed yet are named where they belong:
//  1. the font table (TFontFamily), the current-font holder (TSizedFont),
//     the screen and the PostScript font preferences;
//  2. the per-user settings key, the branding library, the daily banner;
//  3. LoadAllSettings;
//  4. CreateGlobalSymbolTable, InitFormatter, RegisterAllPrimitives,
//     InstallBuiltinMacros, RegisterPrimitives, each once;
//  5. DetectInstalledSymbolFonts on a "DISPLAY" device context, then
//     RefreshSymbolFontIndex;
//  6. the add-in folder is scanned and the extensions loaded.
void AppStartUp() {
  if (g_started) return;
  g_started = true;
  RegisterReset("app start-up", [] { g_started = false; });
  LoadLibrary();
  CreateFontObjects();
  LoadAllSettings();
  CreateGlobalSymbolTable();
  InitFormatter();
  DetectSymbolFonts();
}

// In order: SaveAllSettings; TFontFamily::ReleaseFontTable;
// DeleteTemporaryDocuments and DeleteDiscardedDocumentBodies;
// DestroyGlobalSymbolTable, after all documents are gone (it resets every
// registry that holds interned names); add-ins and extensions unloaded; the
// font table, the current-font holder and both font preferences deleted and
// their process-wide pointers cleared.
void AppExit() {
  if (!g_started) return;
  SaveAllSettings();
  GetFontTable()->ReleaseFontTable();
  DestroyGlobalSymbolTable();
  DeleteFontObjects();
  // Only the resets of this library's own code: a host's windows and state
  // stay, and nothing of the plug-in is left to run after it is unloaded.
  RunModuleResets(reinterpret_cast<const void*>(&AppExit));
  g_started = false;
}

// Order: LoadSettings (formatter), TFontFamily::LoadSymbolFontSetting,
// LoadTemporaryDocumentsSetting, the execution permission of interactive
// content, LoadParseErrorSetting, the clipboard format.
void LoadAllSettings() {
  LoadSettings();
  LoadSymbolFontSetting();
  LoadParseErrorSetting();
}

// The same settings in the same order: SaveSettings,
// TFontFamily::SaveSymbolFontSetting, SaveTemporaryDocumentsSetting, the
// execution permission, SaveParseErrorSetting, the clipboard format.
void SaveAllSettings() {
  SaveSettings();
  SaveSymbolFontSetting();
  SaveParseErrorSetting();
}

}  // namespace qv
