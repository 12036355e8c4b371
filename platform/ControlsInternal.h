// Private to the window layer: the state the controls keep and the
// drawing of each control.
#pragma once

#include <cstddef>

#include "platform/WindowInternal.h"

namespace qv::win {

struct ButtonState : WindowExtra {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
};

struct EditState : WindowExtra {
  size_t selStart = 0;
  size_t selEnd = 0;  // the caret
  int firstLine = 0;  // the first line shown
  bool modified = false;
  size_t limit = 0x7FFFFFFE;
};

// The height of an edit control's line in pixels, from its font.
int EditLineHeight(HWND hwnd);
int EditFirstVisibleLine(HWND hwnd);

void PaintButton(HWND hwnd);
void PaintStatic(HWND hwnd);
void PaintEdit(HWND hwnd);

}  // namespace qv::win
