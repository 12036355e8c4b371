// The measures mathematics is placed by, all in logical units: the line
// thickness t, the small unit u, the script space, the clearances above and
// below a rule, and the math axis (the top of the minus sign at the current
// size). They come from the font preferences, never from the fonts' own
// mathematical parameters.
#pragma once

#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"

struct TMathMetrics {
  int t = 2;
  int u = 2;
  int scriptSpace = 2;
  int clearanceBelow = 2;
  int clearanceAbove = 2;
};

inline TMathMetrics GetMathMetrics() {
  TMathMetrics m;
  if (TFontPreferences* p = GetFontPreferences()) {
    m.t = p->GetLineThickness();
    m.u = p->GetSmallUnit();
    m.scriptSpace = p->GetScriptSpace();
    m.clearanceBelow = p->GetClearanceBelow();
    m.clearanceAbove = p->GetClearanceAbove();
  }
  return m;
}

inline int MathAxis(TFmtContext* context) {
  TFontFamily* table = GetFontTable();
  return table ? table->GetMinusHeight(context) : 0;
}
