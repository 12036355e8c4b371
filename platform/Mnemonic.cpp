/*
 * Splits a control's text into the characters to draw and the index of the one to underline, and
 * separately draws such a line with a one-pixel bar under that character.
 */
#include "platform/Mnemonic.h"

namespace qv::win {

MnemonicText ParseMnemonic(std::string_view text) {
  MnemonicText out;
  out.shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.shown += text[i];
      continue;
    }
    if (++i == text.size()) break;
    // Later marks are dropped without effect: "&Save && &Quit" gives "Save & Quit" with index 0.
    if (text[i] != '&' && out.underline == std::string::npos) out.underline = out.shown.size();
    out.shown += text[i];
  }
  return out;
}

void DrawUnderlinedText(HDC dc, int x, int y, const std::string& line, size_t underline) {
  TextOutA(dc, x, y, line.c_str(), int(line.size()));
  // npos is the largest size_t, so a line without a mnemonic also stops here.
  if (underline >= line.size()) return;
  SIZE before{}, letter{};
  GetTextExtentPoint32A(dc, line.c_str(), int(underline), &before);
  GetTextExtentPoint32A(dc, line.c_str() + underline, 1, &letter);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // One pixel below the baseline, as wide as the letter.
  const int left = x + before.cx, base = y + tm.tmAscent + 1;
  HBRUSH ink = CreateSolidBrush(GetTextColor(dc));
  RECT bar{left, base, left + letter.cx, base + 1};
  FillRect(dc, &bar, ink);
  DeleteObject(ink);
}

}  // namespace qv::win
