// Simple drawing of the controls.
#include "platform/ControlsInternal.h"

namespace qv::win {

// The dialog font (8 points at 96 dpi) has lines 13 pixels high.
int EditLineHeight(HWND) { return 13; }

namespace {
void PaintNothing(HWND hwnd) {
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
}
}  // namespace

void PaintButton(HWND hwnd) { PaintNothing(hwnd); }
void PaintStatic(HWND hwnd) { PaintNothing(hwnd); }
void PaintEdit(HWND hwnd) { PaintNothing(hwnd); }

}  // namespace qv::win
