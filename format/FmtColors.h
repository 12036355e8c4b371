// The formatter's colour table: six colour styles with a background and a
// foreground colour each, and eight colours for the automatic colouring of
// mathematics and links; the colour switch and the expression-colouring
// state; the current text colour and the stack of colour frames that lets
// a selected, highlighted or live node draw in its state colour without
// losing the logical current colour. All process-wide.
#pragma once

#include "platform/wintypes.h"

class TFmtContext;

enum {
  kColorStandard = 0,
  kColorSelection = 1,
  kColorStandardMath = 2,
  kColorEditBox = 3,
  kColorHighlight = 4,
  kColorActiveMath = 5,
  kColorStyleCount = 6,
};

enum {
  kAutoLinks = 0,
  kAutoLiveLink = 1,
  kAutoBinaryOps = 2,
  kAutoDelimiters = 3,
  kAutoLines = 4,
  kAutoLoglikeFunctions = 5,
  kAutoNumbers = 6,
  kAutoRelations = 7,
  kAutoColorCount = 8,
};

// Styles 0 to kColorStyleCount - 1; others answer null or black and are
// not stored.
const char* GetColorStyleName(int style);
COLORREF GetStyleBackground(int style);
void SetStyleBackground(int style, COLORREF colour);
COLORREF GetStyleForeground(int style);
void SetStyleForeground(int style, COLORREF colour);

// The automatic colours by index; their names are the profile keys.
const char* GetAutoColorName(int index);
COLORREF GetAutoColor(int index);
void SetAutoColor(int index, COLORREF colour);

// The colour switch of the options (initially on; not stored): while off,
// colour boxes, math backgrounds and automatic colouring are not drawn.
BOOL GetColorSwitch();
void SetColorSwitch(BOOL on);

// The expression-colouring state ("ColorizeExpressions", initially off),
// outside any colour frame.
BOOL GetColorizeExpressions();
void SetColorizeExpressions(BOOL on);

// The current text colour and expression-colouring state: the innermost
// colour frame's while one is open, else the globals. Setting the colour
// outside a frame also passes it to the context's SetTextColor.
COLORREF GetCurrentTextColor(TFmtContext* ctx);
void SetCurrentTextColor(TFmtContext* ctx, COLORREF colour);
int GetAutoColorState(TFmtContext* ctx);
void SetAutoColorState(TFmtContext* ctx, int state);
// Whether mathematics is coloured automatically now: the colour switch and
// the expression-colouring state are both on.
BOOL IsAutoColoring(TFmtContext* ctx);

// The colour-frame stack. A push opens a frame holding a state and a
// colour; a pop closes the innermost and answers what it held (FALSE and
// nothing when none is open).
void PushColorFrame(int state, COLORREF colour);
BOOL PopColorFrame(int* state, COLORREF* colour);
int GetColorFrameDepth();
