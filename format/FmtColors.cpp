/*
 * Keeps the process-wide colours in one state object, built on first use and reached through a
 * single accessor that also registers its reset. Style and automatic colours are arrays behind
 * index checks. The current text colour and the colouring state live in two places: the innermost
 * open frame, or the base values while the frame stack is empty. Their getters and setters choose
 * between the two in the same way, so what is set inside a frame goes when it is popped.
 */
#include "format/FmtColors.h"

#include <vector>

#include "format/TFmtContext.h"
#include "platform/ResetRegistry.h"

namespace {

// Indexed by the style constants, so the order must match the enum. The settings code also builds
// profile keys from these names, such as "SelectionBackground"; a renamed entry would no longer
// find its stored colour.
constexpr const char* kStyleNames[kColorStyleCount] = {"Standard",  "Selection", "StandardMath",
                                                       "EditBox",   "Highlight", "ActiveMath"};
constexpr COLORREF kDefaultBackgrounds[kColorStyleCount] = {
    RGB(255, 255, 255), RGB(0, 0, 128), RGB(255, 255, 255), RGB(192, 192, 192), RGB(255, 255, 0), RGB(255, 255, 255)};
constexpr COLORREF kDefaultForegrounds[kColorStyleCount] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0),
                                                            RGB(0, 0, 0), RGB(0, 0, 128),     RGB(0, 64, 0)};

constexpr const char* kAutoNames[kAutoColorCount] = {"Links", "LiveLink", "BinaryOps",        "Delimiters",
                                                     "Lines", "LoglikeFunctions", "Numbers", "Relations"};
// The settings code repeats these values as profile default texts ("0 128 128" for Numbers), and a
// load without stored colours applies those texts, so both lists must change together.
constexpr COLORREF kDefaultAutoColors[kAutoColorCount] = {RGB(0, 0, 255), RGB(255, 0, 0),   RGB(0, 0, 255),
                                                          RGB(0, 0, 0),   RGB(0, 0, 0),     RGB(255, 0, 0),
                                                          RGB(0, 128, 128), RGB(0, 128, 0)};

struct ColorFrame {
  int state;
  COLORREF colour;
};

struct ColorState {
  COLORREF backgrounds[kColorStyleCount];
  COLORREF foregrounds[kColorStyleCount];
  COLORREF autoColors[kAutoColorCount];
  BOOL colorSwitch = TRUE;
  BOOL colorize = FALSE;
  COLORREF currentText = RGB(0, 0, 0);
  std::vector<ColorFrame> frames;  // innermost last

  ColorState() { SetDefaults(); }
  // Serves construction and the registered reset alike. A reset therefore also drops open frames,
  // and a pop that comes after it answers FALSE.
  void SetDefaults() {
    for (int i = 0; i < kColorStyleCount; ++i) {
      backgrounds[i] = kDefaultBackgrounds[i];
      foregrounds[i] = kDefaultForegrounds[i];
    }
    for (int i = 0; i < kAutoColorCount; ++i) autoColors[i] = kDefaultAutoColors[i];
    colorSwitch = TRUE;
    colorize = FALSE;
    currentText = RGB(0, 0, 0);
    frames.clear();
  }
};

ColorState& Colors() {
  static ColorState state;
  // The initialiser of this static runs on the first call only, so the reset is registered once,
  // and not before something uses the colours.
  static bool registered = [] {
    qv::RegisterReset("colour table", [] { Colors().SetDefaults(); });
    return true;
  }();
  (void)registered;
  return state;
}

bool IsStyle(int style) { return style >= 0 && style < kColorStyleCount; }
bool IsAuto(int index) { return index >= 0 && index < kAutoColorCount; }

}  // namespace

const char* GetColorStyleName(int style) { return IsStyle(style) ? kStyleNames[style] : nullptr; }
COLORREF GetStyleBackground(int style) { return IsStyle(style) ? Colors().backgrounds[style] : 0; }
void SetStyleBackground(int style, COLORREF colour) {
  if (IsStyle(style)) Colors().backgrounds[style] = colour;
}
COLORREF GetStyleForeground(int style) { return IsStyle(style) ? Colors().foregrounds[style] : 0; }
void SetStyleForeground(int style, COLORREF colour) {
  if (IsStyle(style)) Colors().foregrounds[style] = colour;
}

const char* GetAutoColorName(int index) { return IsAuto(index) ? kAutoNames[index] : nullptr; }
COLORREF GetAutoColor(int index) { return IsAuto(index) ? Colors().autoColors[index] : 0; }
void SetAutoColor(int index, COLORREF colour) {
  if (IsAuto(index)) Colors().autoColors[index] = colour;
}

BOOL GetColorSwitch() { return Colors().colorSwitch; }
void SetColorSwitch(BOOL on) { Colors().colorSwitch = on ? TRUE : FALSE; }
BOOL GetColorizeExpressions() { return Colors().colorize; }
// Writes the base value even while a frame is open; GetAutoColorState shows the change only once
// the frames are closed.
void SetColorizeExpressions(BOOL on) { Colors().colorize = on ? TRUE : FALSE; }

COLORREF GetCurrentTextColor(TFmtContext*) {
  ColorState& c = Colors();
  return c.frames.empty() ? c.currentText : c.frames.back().colour;
}

void SetCurrentTextColor(TFmtContext* ctx, COLORREF colour) {
  ColorState& c = Colors();
  if (!c.frames.empty()) {
    // The early return leaves currentText and the context alone, so the logical colour is current
    // again after the pop.
    c.frames.back().colour = colour;
    return;
  }
  c.currentText = colour;
  if (ctx) ctx->SetTextColor(colour);
}

int GetAutoColorState(TFmtContext*) {
  ColorState& c = Colors();
  return c.frames.empty() ? c.colorize : c.frames.back().state;
}

// A frame keeps the number as given, while the base value is reduced to TRUE or FALSE: 2 set
// outside a frame reads back as 1.
void SetAutoColorState(TFmtContext*, int state) {
  ColorState& c = Colors();
  if (!c.frames.empty())
    c.frames.back().state = state;
  else
    c.colorize = state ? TRUE : FALSE;
}

BOOL IsAutoColoring(TFmtContext* ctx) { return GetColorSwitch() && GetAutoColorState(ctx) ? TRUE : FALSE; }

void PushColorFrame(int state, COLORREF colour) { Colors().frames.push_back({state, colour}); }

// Either pointer may be null if that value is not wanted. With no frame open neither is written,
// so the result must be checked before the values are used.
BOOL PopColorFrame(int* state, COLORREF* colour) {
  ColorState& c = Colors();
  if (c.frames.empty()) return FALSE;
  // Copied first, because pop_back destroys the element that back() refers to.
  ColorFrame f = c.frames.back();
  c.frames.pop_back();
  if (state) *state = f.state;
  if (colour) *colour = f.colour;
  return TRUE;
}

int GetColorFrameDepth() { return int(Colors().frames.size()); }
