// Private to the window layer: the state the controls keep and the
// drawing of each control.
#pragma once

#include <cstddef>
#include <string>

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
  int xOffset = 0;    // pixels scrolled to the left (ES_AUTOHSCROLL)
  bool modified = false;
  size_t limit = 0x7FFFFFFE;
};

// The height of an edit control's line in pixels, from its font.
int EditLineHeight(HWND hwnd);
int EditFirstVisibleLine(HWND hwnd);
// Where text starts in an edit's client area, and the width of the first
// bytes of one of its lines with tabs expanded, in its font.
constexpr int kEditMargin = 2;
int EditColumnX(HWND hwnd, const std::string& line, size_t upTo);

void PaintButton(HWND hwnd);
void PaintStatic(HWND hwnd);
void PaintEdit(HWND hwnd);

}  // namespace qv::win
