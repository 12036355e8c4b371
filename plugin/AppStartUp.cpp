#include "plugin/AppStartUp.h"

#include "core/ParseErrors.h"
#include "core/SymbolTable.h"
#include "format/Formatter.h"
#include "format/FormatterSettings.h"
#include "format/ControlSequenceTable.h"
#include "format/SymbolFontSets.h"
#include "format/TFmtImageNode.h"
#include "format/TFontFamily.h"
#include "interactive/CLiveSymbol.h"
#include "interactive/ExecutionPermission.h"
#include "interactive/MaplePrimitives.h"
#include "mathml/MathMLAttributes.h"
#include "mathml/MathMLNames.h"
#include "platform/CDC.h"
#include "platform/Debug.h"
#include "platform/Launcher.h"
#include "platform/ResetRegistry.h"
#include "plugin/view/CopySelection.h"
#include "plugin/dialogs/DialogLinkDialogs.h"
#include "plugin/dialogs/ParseErrorDialogs.h"
#include "plugin/document/PlugInApp.h"
#include "plugin/document/ProductVersion.h"
#include "plugin/Registration.h"
#include "tex/doc/BuiltinMacros.h"
#include "tex/doc/TemporaryDocuments.h"

bool QvAddStringTables_qvcore();
bool QvAddStringTables_qvtex();
bool QvAddStringTables_qvformat();
bool QvAddStringTables_qvmath();
bool QvAddStringTables_qvinteractive();
bool QvAddDialogTemplates_qvplugin();
bool QvAddMenuTemplates_qvplugin();
bool QvAddCursorResources_qvplugin();
bool QvAddBinaryResources_qvplugin();

namespace qv {
namespace {

bool g_started = false;

void AddStringTables() {
  bool ok = QvAddStringTables_qvcore();
  ok = QvAddStringTables_qvtex() && ok;
  ok = QvAddStringTables_qvformat() && ok;
  ok = QvAddStringTables_qvmath() && ok;
  ok = QvAddStringTables_qvinteractive() && ok;
  ASSERT(ok);
  (void)ok;
}

void AddDialogTemplates() {
  bool ok = QvAddDialogTemplates_qvplugin();
  ASSERT(ok);
  (void)ok;
}

void AddMenuTemplates() {
  bool ok = QvAddMenuTemplates_qvplugin();
  ASSERT(ok);
  (void)ok;
}

void AddCursorResources() {
  bool ok = QvAddCursorResources_qvplugin();
  ASSERT(ok);
  (void)ok;
}

void AddBinaryResources() {
  bool ok = QvAddBinaryResources_qvplugin();
  ASSERT(ok);
  (void)ok;
}

// What the library's load does before the application starts: the string
// tables, the dialog templates, the menus, the cursors and the parse-error
// dialogs, the global symbol table, and the class records in their order
// (plugin/Registration).
void LoadLibrary() {
  AddStringTables();
  AddDialogTemplates();
  AddMenuTemplates();
  AddCursorResources();
  AddBinaryResources();
  InstallParseErrorDialogs();
  InstallDialogLinkDialogs();
  CreateGlobalSymbolTable();
  RegisterAllClasses();
}

// The readers' start-up, each step once per global symbol table: the
// product version as the feature "quorvex", the reserved names
// (InitFormatter), the MathML vocabulary, every primitive, the MathML markup
// table of live mathematics, the built-in macros, the extent and draw table
// of control sequences and the maker of its symbol pictures.
// Nothing made before this may read a document.
void StartReaders() {
  CreateGlobalSymbolTable();
  RegisterProductVersion();
  InitFormatter();
  InitMathMLNames();
  InitMathMLAttributeTable();
  StartLiveMathTables();
  RegisterAllPrimitives();
  InstallBuiltinMacros();
  RegisterPrimitives();
  SetSymbolImageMaker(&NewSymbolImageNodeForResource);
}

void DetectSymbolFonts() {
  CDC display;
  display.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  DetectInstalledSymbolFonts(&display);
  RefreshSymbolFontIndex();
}

}  // namespace

void ReaderStartUp() {
  LoadLibrary();
  StartReaders();
}

bool IsStartedUp() { return g_started; }

// The order is the application object's. Steps whose subsystems have not
// landed yet are named where they belong:
//  1. the font table (TFontFamily), the current-font holder (TSizedFont),
//     the screen and the PostScript font preferences;
//  2. the per-user settings key, the branding library, the daily banner;
//  3. LoadAllSettings;
//  4. CreateGlobalSymbolTable, InitFormatter, InitMathMLNames,
//     InitMathMLAttributeTable, StartLiveMathTables, RegisterAllPrimitives, InstallBuiltinMacros, RegisterPrimitives, each
//     once (StartReaders);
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
  StartReaders();
  DetectSymbolFonts();
  CQuorvexPlugInApp& app = GetPlugInApp();
  app.GetAddInManager().ScanAddIns();
  InstallEvalLinkHost(true);
  SetWorksheetSupport(RegisterMaplePrimitives);
  app.GetExtensionManager().ScanExtensions();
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
  DeleteTemporaryDocuments();
  DestroyGlobalSymbolTable();
  // Add-ins, then extensions: each shut down, freed and its record deleted,
  // while the plug-in's state still stands.
  CQuorvexPlugInApp& app = GetPlugInApp();
  InstallEvalLinkHost(false);
  ReapLaunchedPrograms();
  app.GetAddInManager().UnloadAllModules();
  app.GetExtensionManager().UnloadAllModules();
  DeleteFontObjects();
  // Only the resets of this library's own code: a host's windows and state
  // stay, and nothing of the plug-in is left to run after it is unloaded.
  RunModuleResets(reinterpret_cast<const void*>(&AppExit));
  g_started = false;
}

// Order: LoadSettings (formatter), TFontFamily::LoadSymbolFontSetting,
// LoadTemporaryDocumentsSetting, LoadExecutionPermission (application
// links), LoadParseErrorSetting, the clipboard format.
void LoadAllSettings() {
  LoadSettings();
  LoadSymbolFontSetting();
  LoadTemporaryDocumentsSetting();
  LoadExecutionPermission();
  LoadParseErrorSetting();
  LoadClipboardFormatSetting();
}

// The same settings in the same order: SaveSettings,
// TFontFamily::SaveSymbolFontSetting, SaveTemporaryDocumentsSetting,
// SaveExecutionPermission, SaveParseErrorSetting, the clipboard format.
void SaveAllSettings() {
  SaveSettings();
  SaveSymbolFontSetting();
  SaveTemporaryDocumentsSetting();
  SaveExecutionPermission();
  SaveParseErrorSetting();
  SaveClipboardFormatSetting();
}

}  // namespace qv
