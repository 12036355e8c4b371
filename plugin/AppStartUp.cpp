#include "plugin/AppStartUp.h"

#include "platform/ResetRegistry.h"

namespace qv {
namespace {
bool g_started = false;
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
  LoadAllSettings();
}

// In order: SaveAllSettings; TFontFamily::ReleaseFontTable;
// DeleteTemporaryDocuments and DeleteDiscardedDocumentBodies;
// DestroyGlobalSymbolTable, after all documents are gone; add-ins and
// extensions unloaded; the font table, the current-font holder and both font
// preferences deleted and their process-wide pointers cleared.
void AppExit() {
  if (!g_started) return;
  SaveAllSettings();
  RunAllResets();
  g_started = false;
}

// Order: LoadSettings (formatter), TFontFamily::LoadSymbolFontSetting,
// LoadTemporaryDocumentsSetting, the execution permission of interactive
// content, LoadParseErrorSetting, the clipboard format.
void LoadAllSettings() {}

// The same settings in the same order: SaveSettings,
// TFontFamily::SaveSymbolFontSetting, SaveTemporaryDocumentsSetting, the
// execution permission, SaveParseErrorSetting, the clipboard format.
void SaveAllSettings() {}

}  // namespace qv
