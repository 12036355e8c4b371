/*
 * Holds the faces of each symbol-font set, the availability flags and the selected set, and
 * decides which set is used. Detection asks a caller-supplied test about each face, stores one
 * flag per set, and only then corrects the selection from those flags. The tables are constant;
 * flags and selection share one process-wide state that a registered reset returns to its initial
 * values.
 */
#include "format/SymbolFontSets.h"

#include "platform/ResetRegistry.h"

namespace {

constexpr BYTE kWindowsSymbolPitch = 4;
constexpr BYTE kMathFontPitch = 80;

// Indexed by set number and then by slot minus 6, so the rows must keep the order of the set
// constants. The last row serves set 6 and every number out of range.
const TSymbolSlotFace kSlotFaces[kSymbolSetNone + 1][kSymbolSlotCount] = {
    {{"Symbol", kWindowsSymbolPitch}, {"Wingdings", kWindowsSymbolPitch}, {nullptr, 0}, {nullptr, 0}},
    {{"Lucida Bright Math Italic", kMathFontPitch},
     {"Lucida Bright Math Symbol", kMathFontPitch},
     {"Lucida Bright Math Extension", kMathFontPitch},
     {nullptr, 0}},
    {{"WP MathA", kMathFontPitch},
     {"WP MathB", kMathFontPitch},
     {"WP Greek Century", kMathFontPitch},
     {"WP IconicSymbolsA", kMathFontPitch}},
    {{"Symbol", kWindowsSymbolPitch}, {"Math A", kMathFontPitch}, {"Math B", kMathFontPitch}, {"Math C", kMathFontPitch}},
    {{"Symbol", kWindowsSymbolPitch}, {"MT Symbol", kMathFontPitch}, {"MT Extra", kMathFontPitch}, {nullptr, 0}},
    {{"Zorvik Quorvex Symbol A", kWindowsSymbolPitch},
     {"Zorvik Quorvex Symbol B", kMathFontPitch},
     {"Zorvik Quorvex Symbol C", kMathFontPitch},
     {"Zorvik Quorvex Symbol D", kMathFontPitch}},
    {{nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}},
};

// Detection tests "Symbol" last in sets 3 and 4: their own fonts decide first.
const char* const kDetectionFaces[kSymbolSetsWithFonts][5] = {
    {"Symbol", "Wingdings", nullptr},
    {"Lucida Bright Math Italic", "Lucida Bright Math Symbol", "Lucida Bright Math Extension", nullptr},
    {"WP MathA", "WP MathB", "WP Greek Century", "WP IconicSymbolsA", nullptr},
    {"Math A", "Math B", "Math C", "Symbol", nullptr},
    {"MT Symbol", "MT Extra", "Symbol", nullptr},
    {"Zorvik Quorvex Symbol A", "Zorvik Quorvex Symbol B", "Zorvik Quorvex Symbol C", "Zorvik Quorvex Symbol D",
     nullptr},
};

const int kFallbackOrder[kSymbolSetsWithFonts] = {5, 3, 1, 2, 4, 0};

struct SymbolSetState {
  int available[kSymbolSetsWithFonts] = {1, 0, 0, 0, 0, 0};
  int selected = kSymbolSetMonotype;
};

// Built on first use, when the reset is also registered, once. A reset assigns into the same
// object, so references to it stay valid.
SymbolSetState& State() {
  static SymbolSetState state;
  static const bool registered = [] {
    qv::RegisterReset("format.symbolFontSets", [] { state = SymbolSetState(); });
    return true;
  }();
  (void)registered;
  return state;
}

bool HasFonts(int set) { return set >= 0 && set < kSymbolSetsWithFonts; }

}  // namespace

const TSymbolSlotFace* GetSymbolSetSlotFaces(int set) {
  return kSlotFaces[HasFonts(set) ? set : kSymbolSetNone];
}

const char* const* GetSymbolSetDetectionFaces(int set) {
  static const char* const none[1] = {nullptr};
  return HasFonts(set) ? kDetectionFaces[set] : none;
}

int GetSymbolSetAvailable(int set) { return HasFonts(set) ? State().available[set] : 0; }

void SetSymbolSetAvailable(int set, int flag) {
  if (HasFonts(set)) State().available[set] = flag;
}

int GetSelectedSymbolSet() { return State().selected; }

// The number is stored unchecked; ChooseSymbolFontSet later replaces one that is out of range.
void SetSelectedSymbolSet(int set) { State().selected = set; }

// With set 4 selected but missing and sets 0 and 2 available, 5, 3 and 1 are passed over and 2 is
// returned. A selected 6 is not kept while any set is available.
int ChooseSymbolFontSet(int selected) {
  if (HasFonts(selected) && GetSymbolSetAvailable(selected)) return selected;
  for (int set : kFallbackOrder) {
    if (GetSymbolSetAvailable(set)) return set;
  }
  return kSymbolSetNone;
}

void DetectSymbolFontSets(const TFaceInstalledTest& installed) {
  for (int set = 0; set < kSymbolSetsWithFonts; ++set) {
    int flag = 1;
    for (const char* const* face = kDetectionFaces[set]; flag && *face; ++face) {
      if (!installed(*face)) flag = 0;
    }
    SetSymbolSetAvailable(set, flag);
  }
  // This must follow the loop, because the choice reads the flags just written.
  SetSelectedSymbolSet(ChooseSymbolFontSet(GetSelectedSymbolSet()));
}
