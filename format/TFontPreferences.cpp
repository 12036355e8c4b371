/*
 * Holds the font choices for screen and PostScript output, and derives the layout spacing from the
 * screen set's text size. The name and size setters go through SetName and SetSize, which deal
 * with null text and sizes outside the limits. One process-wide state keeps a pointer to each set
 * and a stale flag. The size setters leave that flag alone, so code that changes the text size has
 * to call InvalidateDerivedSizes; the next DeriveSizesFromTextSize with a device context then
 * recomputes the spacing.
 */
#include "format/TFontPreferences.h"

#include <algorithm>

#include "format/TFontFamily.h"
#include "platform/CDC.h"
#include "platform/PluginFolder.h"
#include "platform/ResetRegistry.h"

namespace {

// The returned text belongs to the string object, so the pointer is good only until that name is
// set again or the preferences are deleted.
const char* TextOf(const std::unique_ptr<CString>& s) { return s ? s->c_str() : nullptr; }

// A name can be replaced here but not created: without a string object the call does nothing. Null
// text is swapped out before the assignment.
void SetName(std::unique_ptr<CString>& s, const char* text) {
  if (s) *s = text ? text : "";
}

// With the screen limits 8 and 72, a request for 5 leaves the size as it was, 12 is stored as 12
// and 100 becomes 72.
void SetSize(int& size, int points, int least, int greatest) {
  if (points >= least) size = std::min(points, greatest);
}

}  // namespace

// The comparison is strict, so four sizes of exactly 8 answer 0 although 8 is a size the screen
// preferences accept.
int TFontPreferences::HasUsableSizes() {
  return m_mathSize > 8 || m_textSize > 8 || m_sansSerifSize > 8 || m_monospaceSize > 8;
}

const char* TFontPreferences::GetMathFontName() { return TextOf(m_mathFontName); }
void TFontPreferences::SetMathFontName(const char* name) { SetName(m_mathFontName, name); }
// The string object converts to plain text here, so both ways of setting a name share SetName's
// rules.
void TFontPreferences::AssignMathFontName(const CString& name) { SetName(m_mathFontName, name); }
int TFontPreferences::GetMathSize() { return m_mathSize; }
void TFontPreferences::SetMathSize(int points) { SetSize(m_mathSize, points, m_leastSize, m_greatestSize); }
const char* TFontPreferences::GetTextFontName() { return TextOf(m_textFontName); }
void TFontPreferences::SetTextFontName(const char* name) { SetName(m_textFontName, name); }
void TFontPreferences::AssignTextFontName(const CString& name) { SetName(m_textFontName, name); }
int TFontPreferences::GetTextSize() { return m_textSize; }
void TFontPreferences::SetTextSize(int points) { SetSize(m_textSize, points, m_leastSize, m_greatestSize); }
const char* TFontPreferences::GetSansSerifFontName() { return TextOf(m_sansSerifFontName); }
void TFontPreferences::SetSansSerifFontName(const char* name) { SetName(m_sansSerifFontName, name); }
void TFontPreferences::AssignSansSerifFontName(const CString& name) { SetName(m_sansSerifFontName, name); }
int TFontPreferences::GetSansSerifSize() { return m_sansSerifSize; }
void TFontPreferences::SetSansSerifSize(int points) { SetSize(m_sansSerifSize, points, m_leastSize, m_greatestSize); }
const char* TFontPreferences::GetMonospaceFontName() { return TextOf(m_monospaceFontName); }
void TFontPreferences::SetMonospaceFontName(const char* name) { SetName(m_monospaceFontName, name); }
void TFontPreferences::AssignMonospaceFontName(const CString& name) { SetName(m_monospaceFontName, name); }
int TFontPreferences::GetMonospaceSize() { return m_monospaceSize; }
void TFontPreferences::SetMonospaceSize(int points) { SetSize(m_monospaceSize, points, m_leastSize, m_greatestSize); }

int TFontPreferences::GetUnitsPerPoint() { return m_unitsPerPoint; }
int TFontPreferences::GetLineThickness() { return m_lineThickness; }
// The spacing setters store the value unchecked. In the screen preferences the next derivation
// overwrites line thickness, small unit, paragraph indent, script space and double em; the page
// margin is not derived, so a value set for it stays.
void TFontPreferences::SetLineThickness(int units) { m_lineThickness = units; }
int TFontPreferences::GetSmallUnit() { return m_smallUnit; }
void TFontPreferences::SetSmallUnit(int units) { m_smallUnit = units; }
int TFontPreferences::GetParagraphIndent() { return m_paragraphIndent; }
void TFontPreferences::SetParagraphIndent(int units) { m_paragraphIndent = units; }
int TFontPreferences::GetClearanceBelow() { return m_clearanceBelow; }
int TFontPreferences::GetClearanceAbove() { return m_clearanceAbove; }
int TFontPreferences::GetPageMargin() { return m_pageMargin; }
void TFontPreferences::SetPageMargin(int units) { m_pageMargin = units; }
int TFontPreferences::GetScriptSpace() { return m_scriptSpace; }
void TFontPreferences::SetDoubleEm(int units) { m_doubleEm = units; }
void TFontPreferences::SetScriptSpace(int units) { m_scriptSpace = units; }

const char* TFontPreferences::GetPostScriptString(int) { return nullptr; }
void TFontPreferences::SetPostScriptString(int, const char*) {}
void TFontPreferences::AssignPostScriptString(int, const CString&) {}

// Makes the four name objects, without which the name setters would have no effect. Sizes and
// limits stay at the base defaults.
TScreenFontPreferences::TScreenFontPreferences() {
  m_mathFontName = std::make_unique<CString>("Times New Roman");
  m_textFontName = std::make_unique<CString>("Times New Roman");
  m_sansSerifFontName = std::make_unique<CString>("Arial");
  m_monospaceFontName = std::make_unique<CString>("Courier New");
}

namespace {

// PostScript strings 0-7 are names; 8-31 are files in the fonts folder:
// outline files of math, text, sans serif, monospace, math italic, bold,
// italic and extra, of symbol fonts A-D, then the metric files in the same
// order.
const char* const kPostScriptNames[8] = {
    "ZorvikQuorvexCMMI-Normal",    "ZorvikQuorvexCMBX-Normal",    "ZorvikQuorvexCMTI12-Normal",
    "ZorvikQuorvexCMR12-Normal",   "ZorvikQuorvexSymbolA-Normal", "ZorvikQuorvexSymbolB-Normal",
    "ZorvikQuorvexSymbolC-Normal", "ZorvikQuorvexSymbolD-Normal"};
// Math, text and extra share one stem, so strings 8, 9 and 15 start out as the same outline path,
// and 20, 21 and 27 as the same metric path.
const char* const kPostScriptFileStems[12] = {"zorvikqvcmr",  "zorvikqvcmr",  "zorvikqvcmss", "zorvikqvcmtt",
                                              "zorvikqvcmmi", "zorvikqvcmbx", "zorvikqvcmti", "zorvikqvcmr",
                                              "zorvikqvsya",  "zorvikqvsyb",  "zorvikqvsyc",  "zorvikqvsyd"};

}  // namespace

TPostScriptFontPreferences::TPostScriptFontPreferences() {
  // Replaces the base limits of 8 and 72, which SetSize would otherwise apply to this set too.
  m_leastSize = kLeastPostScriptSize;
  m_greatestSize = kGreatestPostScriptSize;
  m_mathFontName = std::make_unique<CString>("ZorvikQuorvexCMR12-Normal");
  m_textFontName = std::make_unique<CString>("ZorvikQuorvexCMR12-Normal");
  m_sansSerifFontName = std::make_unique<CString>("ZorvikQuorvexCMSS12-Normal");
  m_monospaceFontName = std::make_unique<CString>("ZorvikQuorvexCMTT12-Normal");
  // The plug-in's fonts folder, found from the loaded library itself.
  CString folder = qv::GetPluginFontsFolder();
  for (int i = 0; i < 8; ++i) m_strings[i] = std::make_unique<CString>(kPostScriptNames[i]);
  // Each stem fills two slots: i = 4 gives string 12, the math italic outline, and string 24, its
  // metric file. With the eight names above, 8 + 12 + 12 makes all 32 strings, which is why the
  // accessors check the index but not the pointer.
  for (int i = 0; i < 12; ++i) {
    m_strings[8 + i] = std::make_unique<CString>(folder + kPostScriptFileStems[i] + ".pfa");
    m_strings[20 + i] = std::make_unique<CString>(folder + kPostScriptFileStems[i] + ".afm");
  }
}

const char* TPostScriptFontPreferences::GetPostScriptString(int i) {
  return i >= 0 && i < kStringCount ? m_strings[i]->c_str() : nullptr;
}

void TPostScriptFontPreferences::SetPostScriptString(int i, const char* text) {
  if (i >= 0 && i < kStringCount) *m_strings[i] = text ? text : "";
}

void TPostScriptFontPreferences::AssignPostScriptString(int i, const CString& text) {
  SetPostScriptString(i, text);
}

namespace {

// Both pointers are borrowed, so whoever deletes a set of preferences must replace or clear its
// pointer here. The flag starts true so that the first derivation does its work.
struct PreferenceState {
  TFontPreferences* screen = nullptr;
  TFontPreferences* postScript = nullptr;
  bool stale = true;
};

PreferenceState& Prefs() {
  static PreferenceState state;
  // The initialiser of a function-local static runs once, so the reset is registered on the first
  // call of Prefs() and not again.
  static bool registered = [] {
    // The preferences belong to the application, which deletes them; a reset
    // only forgets the derived values.
    qv::RegisterReset("font preferences", [] { Prefs().stale = true; });
    return true;
  }();
  (void)registered;
  return state;
}

}  // namespace

TFontPreferences* GetFontPreferences() { return Prefs().screen; }
// The stale flag is not touched here: if values were already derived for an earlier object,
// InvalidateDerivedSizes must follow for the new one to get its own.
void SetFontPreferences(TFontPreferences* prefs) { Prefs().screen = prefs; }
TFontPreferences* GetPostScriptFontPreferences() { return Prefs().postScript; }
void SetPostScriptFontPreferences(TFontPreferences* prefs) { Prefs().postScript = prefs; }
// The fallback equals the default of m_unitsPerPoint and has to change together with it.
int UnitsPerPoint() { return Prefs().screen ? Prefs().screen->GetUnitsPerPoint() : 2; }

void InvalidateDerivedSizes() { Prefs().stale = true; }

// With t the text size and k the units per point (integer division
// truncates): paragraph indent max(1, t/2)k, double em 2kt, small unit and
// script space max(1, t/12)k, line thickness k on paper, else the minus
// sign's glyph box on the device.
void DeriveSizesFromTextSize(CDC* dc) {
  PreferenceState& s = Prefs();
  // Leaving before the flag is cleared keeps the work pending when the preferences or the device
  // context are missing.
  if (!s.stale || !s.screen || !dc) return;
  s.stale = false;
  TFontPreferences* p = s.screen;
  // With t = 13 and k = 2 the indent is 6 * 2 = 12, the double em 52, and small unit and script
  // space 1 * 2 = 2. At t = 8 the division 8 / 12 gives 0, which max raises to 1 so that the
  // spacing does not vanish.
  int t = p->GetTextSize(), k = p->GetUnitsPerPoint();
  p->SetParagraphIndent(std::max(1, t / 2) * k);
  p->SetDoubleEm(2 * k * t);
  p->SetSmallUnit(std::max(1, t / 12) * k);
  p->SetScriptSpace(std::max(1, t / 12) * k);
  // This value depends on the device, but the flag does not record which device was used. Going
  // from screen to printer needs InvalidateDerivedSizes first, or the earlier thickness stays.
  p->SetLineThickness(dc->IsPrinting() ? k : GetMinusGlyphThickness(dc));
}
