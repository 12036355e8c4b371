// Private to the window layer: the "&" marks of control texts. A lone "&"
// is not drawn and underlines the character after it, the control's
// mnemonic; "&&" draws one "&".
#pragma once

#include <string>
#include <string_view>

#include "platform/wingdi.h"

namespace qv::win {

struct MnemonicText {
  std::string shown;                     // the text as drawn
  size_t underline = std::string::npos;  // the mnemonic's index in `shown`
};

// The text as drawn and its mnemonic (the first marked character; a mark
// at the very end marks nothing).
MnemonicText ParseMnemonic(std::string_view text);

// Draws a line of text at (x, y) in the DC's font and text colour, the
// character at `underline` (an index into the line, npos for none)
// underlined.
void DrawUnderlinedText(HDC dc, int x, int y, const std::string& line, size_t underline);

}  // namespace qv::win
