// Symbol-font sets and the symbol index.
//
// TeX symbols are single characters of symbol fonts. The system knows six
// sets of such fonts (0-5) and a seventh state without symbol fonts (6). At
// start-up it detects which sets are installed and corrects the user's choice;
// the index builder then gives every symbol name of the chosen set the
// property "_TEXFONTINDEX": the font slot (0-12) and character code of its
// glyph. Layout and drawing only read that property.
#pragma once

#include <functional>

#include "platform/wintypes.h"

class CDC;
struct LOGFONTA;

enum {
  kSymbolSetStandard = 0,   // "Symbol" and "Wingdings"
  kSymbolSetLucida = 1,
  kSymbolSetWordPerfect = 2,
  kSymbolSetMonotype = 3,
  kSymbolSetMathType = 4,
  kSymbolSetOwn = 5,        // the product's own symbol fonts
  kSymbolSetNone = 6,       // no symbol fonts
  kSymbolSetsWithFonts = 6,
};

// The font slots that the symbol families fill.
constexpr int kFirstSymbolSlot = 6;
constexpr int kSymbolSlotCount = 4;

// A glyph: font slot and character code; code 0 means "not in this set".
struct TSymbolFontCode {
  int slot;
  int code;
};

struct TSymbolTableARow {
  const char* name;  // null ends the table
  int greek;
  TSymbolFontCode sets[5];  // sets 0-4
};

constexpr int kSymbolTableARows = 359;
extern const TSymbolTableARow g_symbolTableA[kSymbolTableARows + 1];

// The face of one symbol slot of a set.
struct TSymbolSlotFace {
  const char* face;      // null: the slot shares the family of slot 6
  BYTE pitchAndFamily;   // 4 for the Windows-style symbol faces, else 80
};

// Faces of slots 6-9 of a set (0-5); set 6 has none (all null).
const TSymbolSlotFace* GetSymbolSetSlotFaces(int set);

// The faces whose presence makes a set available, in the order detection
// tests them; null-terminated.
const char* const* GetSymbolSetDetectionFaces(int set);

// Process-wide availability flags of sets 0-5 and the selected set (0-6).
// Initially set 0 counts as available and set 3 is selected.
int GetSymbolSetAvailable(int set);
void SetSymbolSetAvailable(int set, int flag);
int GetSelectedSymbolSet();
void SetSelectedSymbolSet(int set);

// Tests one face for detection: TRUE when it is installed as itself.
using TFaceInstalledTest = std::function<BOOL(const char* face)>;

// Sets the six availability flags by testing each set's faces in order (a
// set stops at its first missing face), then corrects the selected set.
void DetectSymbolFontSets(const TFaceInstalledTest& installed);

// The selected set stays when it is one of 0-5 and available; otherwise the
// first available of 5, 3, 1, 2, 4, 0; otherwise 6.
int ChooseSymbolFontSet(int selected);

// TRUE when a font made from the logical font is realised with the face it
// asks for (compared without regard to case); a face that the font mapper
// replaced by another counts as missing.
BOOL IsFontInstalled(CDC* dc, const LOGFONTA* lf);

// Detection at start-up on a display context: prepares it for formatting,
// sets the availability flags and the selected set (DetectSymbolFontSets,
// each face tested as a 12-point symbol-charset font), then replaces each
// of the four text faces of the screen preferences that is not installed
// (tested in the ANSI character set) by "Times New Roman" (text and math),
// "Courier New" (monospace) or "Arial" (sans serif).
void DetectInstalledSymbolFonts(CDC* dc);

// Tests decide which faces count as installed: detection asks this function
// in place of IsFontInstalled until it is set empty again or the process
// state is reset.
using TFontInstalledTest = std::function<BOOL(CDC* dc, const LOGFONTA& lf)>;
void SetFontInstalledTest(TFontInstalledTest test);

// (Re)builds the "_TEXFONTINDEX" property of every symbol name for the
// selected set: first the index of every row name of both tables is
// removed, then set 0-4 takes table A's codes of that set, set 5 table B,
// and set 6 only the rows of table A that are text characters (slot 0 or
// 11 in set 0). Rows go in table order, so a later row of a name wins.
// Greek rows set the flag "_GREEK", which is never removed.
void BuildSymbolFontIndex();
// The same; called after detection and after the user picks another set.
void RefreshSymbolFontIndex();

// TRUE when the name is a row name of table A or table B.
BOOL IsSymbolName(const char* name);

// The selected set in the profile, "Fonts"/"SymbolFontSet" (default 3).
void LoadSymbolFontSetting();
void SaveSymbolFontSetting();
