// The layout mode: one process-wide value telling the nodes being laid out
// or drawn where they stand: 0 at start (ordinary text), 3 text inside a
// box, 4 inline mathematics, 5 displayed mathematics. It is not the math
// style of the format context. Whoever changes it saves the previous value
// and restores it when its children are done (TLayoutModeScope), so it
// always describes the innermost enclosing node.
#pragma once

enum {
  kLayoutStart = 0,
  kLayoutBoxText = 3,
  kLayoutInlineMath = 4,
  kLayoutDisplayMath = 5,
};

int GetLayoutMode();
// Answers the previous mode.
int SetLayoutMode(int mode);
// Inline or displayed mathematics.
bool IsMathLayout();

// Sets the mode for as long as it lives.
class TLayoutModeScope {
 public:
  explicit TLayoutModeScope(int mode) : m_previous(SetLayoutMode(mode)) {}
  ~TLayoutModeScope() { SetLayoutMode(m_previous); }
  TLayoutModeScope(const TLayoutModeScope&) = delete;
  TLayoutModeScope& operator=(const TLayoutModeScope&) = delete;

 private:
  int m_previous;
};

// The math style of material set above, below or beside an item in the
// given style: display and text give script, script and scriptscript give
// scriptscript; any other value stays.
int ScriptStyleOf(int style);
