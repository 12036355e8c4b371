/*
 * Holds the one process-wide layout mode, which a registered reset puts back to kLayoutStart, and
 * derives the style of scripts from the style around them.
 */
#include "format/LayoutMode.h"

#include "format/TFmtContext.h"
#include "platform/ResetRegistry.h"

namespace {

int& Mode() {
  static int mode = kLayoutStart;
  static bool registered = [] {
    qv::RegisterReset("layout mode", [] { Mode() = kLayoutStart; });
    return true;
  }();
  (void)registered;
  return mode;
}

}  // namespace

int GetLayoutMode() { return Mode(); }

// Answers the replaced mode so that a caller can restore it afterwards.
int SetLayoutMode(int mode) {
  const int previous = Mode();
  Mode() = mode;
  return previous;
}

bool IsMathLayout() { return Mode() == kLayoutInlineMath || Mode() == kLayoutDisplayMath; }

// Stops at the smallest style: text gives script, script gives scriptscript, and scriptscript
// stays. Other values come back unchanged.
int ScriptStyleOf(int style) {
  if (style == kStyleDisplay || style == kStyleText) return kStyleScript;
  if (style == kStyleScript || style == kStyleScriptScript) return kStyleScriptScript;
  return style;
}
