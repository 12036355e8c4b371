/*
 * Moves the formatter's settings between the user's profile and the places that hold them at run
 * time: the font preferences, the colour table and three switches kept here. Loading offers the
 * current value as the default for fonts and switches, so an absent key leaves them as they are,
 * whereas automatic colours fall back to fixed texts. Saving writes the same sections, with style
 * colours under their numbered keys. The switch accessors touch memory only; a change reaches the
 * profile when SaveSettings runs.
 */
#include "format/FormatterSettings.h"

#include <cctype>
#include <cstdio>

#include "format/FmtColors.h"
#include "format/TFontPreferences.h"
#include "platform/Profile.h"
#include "platform/ResetRegistry.h"

namespace {

constexpr const char* kFonts = "Fonts";
constexpr const char* kColors = "Colors";
constexpr const char* kSettings = "Settings";

// These initialisers are the only place the switch defaults are stated: the reset assigns a fresh
// Switches, and loading starts from whatever the state holds.
struct Switches {
  BOOL centerMathDisplays = TRUE;
  BOOL audioAutoPlay = TRUE;
  BOOL videoAutoPlay = TRUE;
};

Switches& State() {
  static Switches state;
  static bool registered = [] {
    qv::RegisterReset("formatter switches", [] { State() = Switches{}; });
    return true;
  }();
  (void)registered;
  return state;
}

// The profile's default texts of the automatic colours, by index.
constexpr const char* kAutoDefaults[kAutoColorCount] = {"0 0 255", "255 0 0", "0 0 255",   "0 0 0",
                                                        "0 0 0",   "255 0 0", "0 128 128", "0 128 0"};

// The current value doubles as the profile default, and a stored number other than 0 counts as on,
// so 5 reads as TRUE.
BOOL ReadSwitch(const char* section, const char* key, BOOL current) {
  return GetProfileInt(section, key, current ? 1 : 0) != 0 ? TRUE : FALSE;
}

// Reads one face and its size; sizes below 8 points are ignored by the
// preferences' setters.
void ReadFont(TFontPreferences* prefs, const char* nameKey, const char* sizeKey, const char* current, int size,
              void (TFontPreferences::*assign)(const CString&), void (TFontPreferences::*setSize)(int)) {
  (prefs->*assign)(GetProfileString(kFonts, nameKey, current));
  (prefs->*setSize)(int(GetProfileInt(kFonts, sizeKey, size)));
}

void WriteFont(const char* nameKey, const char* sizeKey, const char* name, int size) {
  WriteProfileString(kFonts, nameKey, name);
  WriteProfileInt(kFonts, sizeKey, size);
}

// Puts the style's name into the format: "%sBackground" with style 1 gives "SelectionBackground".
// The style must be in range, since GetColorStyleName answers null for others and %s needs a text.
CString StyleKey(const char* format, int style) {
  char key[64];
  std::snprintf(key, sizeof key, format, GetColorStyleName(style));
  return CString(key);
}

// Takes a format with one %d, where StyleKey takes one %s: "BackgroundColor%d" with style 1 gives
// "BackgroundColor1". The two formats must not be swapped, as the argument types differ.
CString IndexKey(const char* format, int style) {
  char key[64];
  std::snprintf(key, sizeof key, format, style);
  return CString(key);
}

// An empty or absent text keeps the colour of the table.
void ReadStyleColor(const CString& key, int style, void (*set)(int, COLORREF)) {
  CString text = GetProfileString(kColors, key, "");
  if (!text.IsEmpty()) set(style, ParseRgbTriple(text));
}

}  // namespace

COLORREF ParseRgbTriple(const char* text) {
  int parts[3] = {0, 0, 0};
  const char* p = text ? text : "";
  for (int i = 0; i < 3; ++i) {
    // Masking after each digit keeps the low 8 bits and stops a long run of digits from
    // overflowing: "300" goes 3, 30, then 300 & 255 = 44.
    unsigned value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) value = (value * 10 + unsigned(*p++ - '0')) & 0xFFu;
    parts[i] = int(value);
    // Leaves before the pointer can step over the terminator. The remaining parts stay 0, so "12"
    // gives 12, 0, 0.
    if (!*p) break;
    // Skips exactly one character, whatever it is. A second blank therefore ends an empty part:
    // "10", two blanks and "20" give 10, 0, 20.
    ++p;  // the one separator
  }
  return RGB(parts[0], parts[1], parts[2]);
}

// Writes the form ParseRgbTriple reads back. Three parts of at most 255 and two blanks take 11
// characters, so the buffer is ample.
void WriteColorSetting(const char* key, COLORREF colour) {
  char text[32];
  std::snprintf(text, sizeof text, "%d %d %d", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  WriteProfileString(kColors, key, text);
}

void LoadSettings() {
  // Without font preferences only the fonts are skipped; colours and switches are still loaded.
  if (TFontPreferences* p = GetFontPreferences()) {
    using P = TFontPreferences;
    ReadFont(p, "Math Name", "Math Size", p->GetMathFontName(), p->GetMathSize(), &P::AssignMathFontName,
             &P::SetMathSize);
    ReadFont(p, "Text Name", "Text Size", p->GetTextFontName(), p->GetTextSize(), &P::AssignTextFontName,
             &P::SetTextSize);
    ReadFont(p, "Sans Serif Name", "Sans Serif Size", p->GetSansSerifFontName(), p->GetSansSerifSize(),
             &P::AssignSansSerifFontName, &P::SetSansSerifSize);
    ReadFont(p, "Monospace Name", "Monospace Size", p->GetMonospaceFontName(), p->GetMonospaceSize(),
             &P::AssignMonospaceFontName, &P::SetMonospaceSize);
  }
  SetColorizeExpressions(ReadSwitch(kColors, "ColorizeExpressions", GetColorizeExpressions()));
  // The numbered key is read after the named one, so it wins.
  for (int i = 0; i < kColorStyleCount; ++i) {
    ReadStyleColor(StyleKey("%sBackground", i), i, SetStyleBackground);
    ReadStyleColor(IndexKey("BackgroundColor%d", i), i, SetStyleBackground);
    ReadStyleColor(StyleKey("%sForeground", i), i, SetStyleForeground);
    ReadStyleColor(IndexKey("ForegroundColor%d", i), i, SetStyleForeground);
  }
  // Unlike a style colour, an automatic colour without a stored key is set to its default text, so
  // loading discards an unsaved SetAutoColor.
  for (int i = 0; i < kAutoColorCount; ++i)
    SetAutoColor(i, ParseRgbTriple(GetProfileString(kColors, GetAutoColorName(i), kAutoDefaults[i])));
  Switches& s = State();
  s.centerMathDisplays = ReadSwitch(kSettings, "CenterMathDisplays", s.centerMathDisplays);
  s.audioAutoPlay = ReadSwitch(kSettings, "EnableAudioAutoPlay", s.audioAutoPlay);
  s.videoAutoPlay = ReadSwitch(kSettings, "EnableVideoAutoPlay", s.videoAutoPlay);
}

void SaveSettings() {
  if (TFontPreferences* p = GetFontPreferences()) {
    WriteFont("Math Name", "Math Size", p->GetMathFontName(), p->GetMathSize());
    WriteFont("Text Name", "Text Size", p->GetTextFontName(), p->GetTextSize());
    WriteFont("Sans Serif Name", "Sans Serif Size", p->GetSansSerifFontName(), p->GetSansSerifSize());
    WriteFont("Monospace Name", "Monospace Size", p->GetMonospaceFontName(), p->GetMonospaceSize());
  }
  WriteProfileInt(kColors, "ColorizeExpressions", GetColorizeExpressions() ? 1 : 0);
  WriteColorSetting(GetAutoColorName(kAutoLinks), GetAutoColor(kAutoLinks));
  WriteColorSetting(GetAutoColorName(kAutoLiveLink), GetAutoColor(kAutoLiveLink));
  // Only numbered keys are written. Because loading reads them after the named ones, a named key
  // left in the profile has no effect once a save has been made.
  for (int i = 0; i < kColorStyleCount; ++i) {
    WriteColorSetting(IndexKey("BackgroundColor%d", i), GetStyleBackground(i));
    WriteColorSetting(IndexKey("ForegroundColor%d", i), GetStyleForeground(i));
  }
  // Starts at index 2, because the two link colours, 0 and 1, are already written before the
  // styles.
  for (int i = kAutoBinaryOps; i < kAutoColorCount; ++i) WriteColorSetting(GetAutoColorName(i), GetAutoColor(i));
  const Switches& s = State();
  WriteProfileInt(kSettings, "CenterMathDisplays", s.centerMathDisplays ? 1 : 0);
  WriteProfileInt(kSettings, "EnableAudioAutoPlay", s.audioAutoPlay ? 1 : 0);
  WriteProfileInt(kSettings, "EnableVideoAutoPlay", s.videoAutoPlay ? 1 : 0);
}

BOOL GetCenterMathDisplays() { return State().centerMathDisplays; }
void SetCenterMathDisplays(BOOL on) { State().centerMathDisplays = on ? TRUE : FALSE; }
BOOL GetEnableAudioAutoPlay() { return State().audioAutoPlay; }
void SetEnableAudioAutoPlay(BOOL on) { State().audioAutoPlay = on ? TRUE : FALSE; }
BOOL GetEnableVideoAutoPlay() { return State().videoAutoPlay; }
void SetEnableVideoAutoPlay(BOOL on) { State().videoAutoPlay = on ? TRUE : FALSE; }
