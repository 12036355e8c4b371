// Simple drawing of the controls in the classic look: raised push buttons
// (the default one framed in black), boxes and circles for check boxes and
// radio buttons, wrapped static text, and edit text with its selection and
// caret. Colours come from the parent's control-colour answer, so a dialog
// can paint a control in its own colours.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ControlsInternal.h"
#include "platform/Mnemonic.h"
#include "platform/wingdi.h"

namespace qv::win {
namespace {

// The font the control was given, or the dialog font when none was.
HFONT FontOf(HWND hwnd) {
  // The handle is checked with GetObjectType as well as for null, so an answer that is no font
  // falls back to the dialog font instead of being selected into a DC.
  if (auto f = reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0)); f && GetObjectType(f) == OBJ_FONT)
    return f;
  return DialogFont();
}

std::string TextOf(HWND hwnd) {
  // One byte more than the reported length leaves room for the terminating zero; the count
  // GetWindowText answers then cuts the string to the characters copied.
  std::string s(size_t(GetWindowTextLength(hwnd)) + 1, '\0');
  s.resize(size_t(GetWindowText(hwnd, s.data(), int(s.size()))));
  return s;
}

// The brush and colours the parent chooses for the control.
HBRUSH ControlColours(HWND hwnd, HDC dc, UINT message) {
  // The message carries the DC, so the parent can set text and background colours in it besides
  // answering a brush. Painting code must therefore call this before it reads or overrides those
  // colours. A zero answer, or a control without a parent, falls back to DefWindowProc.
  HWND parent = GetParent(hwnd);
  LRESULT brush = parent ? SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd))
                         : DefWindowProc(hwnd, message, reinterpret_cast<WPARAM>(dc), 0);
  if (!brush) brush = DefWindowProc(hwnd, message, reinterpret_cast<WPARAM>(dc), 0);
  return reinterpret_cast<HBRUSH>(brush);
}

int TextWidth(HDC dc, const char* text, int length) {
  // Zeroed first, so a failed measurement counts as width 0.
  SIZE size{};
  GetTextExtentPoint32A(dc, text, length, &size);
  return size.cx;
}

int LineHeight(HDC dc) {
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // At least 1, because EditLineHeight passes this on and the edit control divides by it.
  return std::max<int>(1, tm.tmHeight);
}

// A line of wrapped text and where it starts in the text.
struct WrappedLine {
  // Byte offset in the unwrapped text; PaintStatic subtracts it to find the mnemonic within the
  // line.
  size_t start;
  std::string text;
};

// Breaks text into lines at "\n" (a "\r" before it is dropped) and, when a
// width is given, between words that would pass it.
std::vector<WrappedLine> WrapLines(HDC dc, const std::string& text, int width) {
  std::vector<WrappedLine> lines;
  size_t start = 0;
  // The test includes the end of the text, so an empty text gives one empty line and "a\n" gives
  // "a" and an empty line after it.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string para = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    size_t at = start;
    // Each round takes one line off the front. If seven characters of "one two three" fit, the cut
    // moves from 13 to the space at 7, "one two" is stored with offset 0, and "three" goes on from
    // offset 8.
    while (width > 0 && TextWidth(dc, para.c_str(), int(para.size())) > width) {
      size_t cut = para.size();
      while (cut > 0 && TextWidth(dc, para.c_str(), int(cut)) > width) {
        size_t space = para.rfind(' ', cut - 1);
        // A leading space is no place to break, since it would leave an empty line before the
        // word.
        if (space == std::string::npos || space == 0) break;
        cut = space;
      }
      // No usable space was found: the rest stays in one piece, wider than the width, and is
      // stored below. Cutting at its full size would add an empty line after it.
      if (cut == para.size() || cut == 0) break;
      lines.push_back({at, para.substr(0, cut)});
      para.erase(0, cut + 1);
      // The space dropped at the break is counted too, which keeps the offset true to the original
      // text.
      at += cut + 1;
    }
    lines.push_back({at, para});
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Shared by all buttons but the group box. The look follows the style passed in, not the window's
// own, so a push-like check box handed over as BS_PUSHBUTTON gets centred text.
void DrawButtonText(HWND hwnd, HDC dc, RECT r, DWORD style, bool pushed) {
  const MnemonicText label = ParseMnemonic(TextOf(hwnd));
  const std::string& shown = label.shown;
  SetBkMode(dc, TRANSPARENT);
  // Comes after the parent has chosen its colours, so grey wins for a disabled button.
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  int w = TextWidth(dc, shown.c_str(), int(shown.size()));
  int h = LineHeight(dc);
  DWORD type = style & BS_TYPEMASK;
  bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
  // A label 35 wide in a button from 0 to 75 starts at 20; while pressed it moves one pixel right
  // and down, to 21. Check boxes and radio buttons start at the left of the rectangle they are
  // given.
  int x = push ? (r.left + r.right - w) / 2 : r.left;
  int y = (r.top + r.bottom - h) / 2;
  if (pushed) ++x, ++y;
  DrawUnderlinedText(dc, x, y, shown, label.underline);
}

void PaintPushButton(HWND hwnd, HDC dc, RECT r, DWORD style, const ButtonState& b) {
  FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
  // The default button gives up one pixel on each side to the black frame; the rectangle then
  // shrinks, so that the edge drawn next does not cover it. Right and bottom are exclusive, hence
  // the "- 1" for the last column and row.
  if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
    FillSolid(dc, {r.left, r.top, r.right, r.top + 1}, RGB(0, 0, 0));
    FillSolid(dc, {r.left, r.bottom - 1, r.right, r.bottom}, RGB(0, 0, 0));
    FillSolid(dc, {r.left, r.top, r.left + 1, r.bottom}, RGB(0, 0, 0));
    FillSolid(dc, {r.right - 1, r.top, r.right, r.bottom}, RGB(0, 0, 0));
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  if (b.pushed) {
    FillSolid(dc, {r.left, r.top, r.right, r.top + 1}, GetSysColor(COLOR_BTNSHADOW));
    FillSolid(dc, {r.left, r.top, r.left + 1, r.bottom}, GetSysColor(COLOR_BTNSHADOW));
  } else {
    RaisedEdge(dc, r);
  }
  DrawButtonText(hwnd, dc, r, style, b.pushed);
}

void PaintCheckOrRadio(HWND hwnd, HDC dc, RECT r, DWORD style, const ButtonState& b, HBRUSH background) {
  // The whole client area is filled with the parent's brush, because WM_ERASEBKGND is answered
  // without erasing.
  FillRect(dc, &r, background);
  const int box = 13;
  // Centres the mark vertically: in a control 20 high it starts at 3 and ends before 16.
  int top = (r.top + r.bottom - box) / 2;
  RECT mark{r.left, top, r.left + box, top + box};
  bool radio = (style & BS_TYPEMASK) == BS_RADIOBUTTON || (style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
  COLORREF inside = b.pushed ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
  if (radio) {
    // The brush is made for this one drawing. It has to be out of the DC before DeleteObject, so
    // the old brush is selected back first.
    HBRUSH fill = CreateSolidBrush(inside);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Ellipse(dc, mark.left, mark.top, mark.right - 1, mark.bottom - 1);
    if (b.check == BST_CHECKED) {
      SelectObject(dc, GetStockObject(BLACK_BRUSH));
      // The outer circle spans 0 to 12 within the mark and the dot 4 to 8, so both have their
      // centre at 6.
      Ellipse(dc, mark.left + 4, mark.top + 4, mark.right - 5, mark.bottom - 5);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(fill);
  } else {
    FillSolid(dc, mark, inside);
    SunkenEdge(dc, mark);
    if (b.check == BST_CHECKED) {
      // A tick of three pixels' thickness.
      for (int k = 0; k < 3; ++k) {
        // The stroke goes down from (3, 5) to (5, 7) and up towards (10, 2) within the mark, and
        // is repeated one pixel lower twice. LineTo leaves out its end point, which the next
        // stroke then begins with.
        MoveToEx(dc, mark.left + 3, mark.top + 5 + k, nullptr);
        LineTo(dc, mark.left + 5, mark.top + 7 + k);
        LineTo(dc, mark.left + 10, mark.top + 2 + k);
      }
    }
  }
  // The caption starts 17 pixels in, the mark's 13 and a gap of 4. It is passed as not pushed, so
  // a press shows in the mark's inside colour and the text stays still.
  DrawButtonText(hwnd, dc, {r.left + box + 4, r.top, r.right, r.bottom}, style, false);
}

// Only the frame and the caption: the controls inside the box draw
// themselves, and repainting the box never covers them.
void PaintGroupBox(HWND hwnd, HDC dc, RECT r, HBRUSH background) {
  int h = LineHeight(dc);
  // The frame's top line runs at half the height of the caption, which is drawn over it
  // afterwards.
  RECT frame{r.left, r.top + h / 2, r.right, r.bottom};
  RECT inner{frame.left + 1, frame.top + 1, frame.right, frame.bottom};
  // Rectangle fills its inside with the current brush; the null brush keeps the controls within
  // the box from being painted over.
  HBRUSH none = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  for (auto [rect, colour] :
       {std::pair{frame, GetSysColor(COLOR_BTNSHADOW)}, {inner, GetSysColor(COLOR_BTNHIGHLIGHT)}}) {
    HPEN pen = CreatePen(PS_SOLID, 0, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, none);
    Rectangle(dc, rect.left, rect.top, rect.right - 1, rect.bottom - 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  const MnemonicText caption = ParseMnemonic(TextOf(hwnd));
  if (caption.shown.empty()) return;
  // Clears a gap in the frame's top line, two pixels wider than the text at either end: for a
  // caption 40 wide it runs from 6 to 50 and the text from 8 to 48.
  RECT behind{r.left + 6, r.top, r.left + 10 + TextWidth(dc, caption.shown.c_str(), int(caption.shown.size())),
              r.top + h};
  FillRect(dc, &behind, background);
  SetBkMode(dc, TRANSPARENT);
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawUnderlinedText(dc, r.left + 8, r.top, caption.shown, caption.underline);
}

// Tab stops every 32 dialog units, as the edit control sets them.
constexpr int kTabStop = 48;

// Draws one line of an edit control from x, the part [selFrom, selTo) in
// the selection's colours; answers the x at each byte boundary wanted.
void DrawEditLine(HDC dc, const std::string& line, int x, int y, size_t selFrom, size_t selTo, COLORREF text,
                  COLORREF back, int* caretX, size_t caretAt) {
  // Tab stops count from the line's own start. The caller passes an x already shifted by the
  // sideways scroll, and measuring from the window would make the tabs jump as the text scrolls.
  const int origin = x;
  size_t i = 0;
  // Goes one step past the last byte, so a caret at the end of the line, or in an empty line,
  // still gets its x.
  while (i <= line.size()) {
    if (caretX && i == caretAt) *caretX = x;
    if (i == line.size()) break;
    if (line[i] == '\t') {
      // The next stop strictly after x: 50 pixels in goes to 96, and so does exactly 48.
      // EditColumnX uses the same rule, and the two must agree or the caret and the scrolling
      // drift apart.
      int next = origin + ((x - origin) / kTabStop + 1) * kTabStop;
      if (i >= selFrom && i < selTo) FillSolid(dc, {x, y, next, y + LineHeight(dc)}, GetSysColor(COLOR_HIGHLIGHT));
      x = next;
      ++i;
      continue;
    }
    // A run up to the next tab or selection boundary.
    size_t end = line.find('\t', i);
    if (end == std::string::npos) end = line.size();
    bool selected = i >= selFrom && i < selTo;
    // Runs end where the selection starts or ends. In "abcdef" with 2 to 4 selected the runs are
    // "ab", "cd" and "ef". Each boundary lies after i, so every run moves the loop on.
    size_t boundary = selected ? selTo : (selFrom > i ? selFrom : end);
    end = std::min(end, boundary);
    // The run is cut at the caret too, since its x is noted only when a run begins there.
    if (caretX && caretAt > i && caretAt < end) end = caretAt;
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    SetBkColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHT) : back);
    // Selected text paints its own highlight behind it; other text lets the parent's brush show
    // through.
    SetBkMode(dc, selected ? OPAQUE : TRANSPARENT);
    TextOutA(dc, x, y, line.c_str() + i, int(end - i));
    x += TextWidth(dc, line.c_str() + i, int(end - i));
    i = end;
  }
}

}  // namespace

// Measures on the screen DC, so it can be called outside painting. It selects the same font as
// PaintEdit, which keeps line counts and positions in step with what is drawn.
int EditLineHeight(HWND hwnd) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
  int h = LineHeight(dc);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return h;
}

// The width of the line's first upTo bytes, from the line's start: margin and sideways scroll are
// left to the caller. An upTo past the end gives the whole line. For "ab\tc" and 3, "ab" is
// measured and the tab then moves x to 48, if "ab" is narrower than that.
int EditColumnX(HWND hwnd, const std::string& line, size_t upTo) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOf(hwnd));
  int x = 0;
  for (size_t i = 0; i < upTo && i < line.size();) {
    if (line[i] == '\t') {
      x = (x / kTabStop + 1) * kTabStop;
      ++i;
      continue;
    }
    size_t end = std::min(line.find('\t', i), upTo);
    end = std::min(end, line.size());
    x += TextWidth(dc, line.c_str() + i, int(end - i));
    i = end;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return x;
}

void PaintButton(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  Window* w = Find(hwnd);
  if (dc && w) {
    // The state is made when the control's procedure first needs it, so a button may be painted
    // before it has any; a default one stands in.
    auto* b = static_cast<ButtonState*>(w->extra.get());
    ButtonState none;
    if (!b) b = &none;
    RECT r{};
    GetClientRect(hwnd, &r);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(hwnd));
    HBRUSH background = ControlColours(hwnd, dc, WM_CTLCOLORBTN);
    DWORD type = w->style & BS_TYPEMASK;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
      PaintPushButton(hwnd, dc, r, w->style, *b);
    } else if ((w->style & BS_PUSHLIKE) && type != BS_GROUPBOX) {
      // Drawn as a push button that stays pressed while checked.
      ButtonState shown = *b;
      // Only a copy is changed: the real pushed flag decides whether a release counts as a click.
      shown.pushed = b->pushed || b->check == BST_CHECKED;
      PaintPushButton(hwnd, dc, r, BS_PUSHBUTTON, shown);
    }
    else if (type == BS_GROUPBOX)
      PaintGroupBox(hwnd, dc, r, background);
    else
      PaintCheckOrRadio(hwnd, dc, r, w->style, *b, background);
    // The old font goes back before EndPaint gives up the DC. EndPaint itself runs in every case,
    // as BeginPaint needs its partner.
    SelectObject(dc, oldFont);
  }
  EndPaint(hwnd, &ps);
}

void PaintStatic(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) {
    RECT r{};
    GetClientRect(hwnd, &r);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(hwnd));
    HBRUSH background = ControlColours(hwnd, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &r, background);
    DWORD style = DWORD(GetWindowLongPtr(hwnd, GWL_STYLE));
    if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    // Without SS_NOPREFIX "&" marks the mnemonic, as on a button.
    MnemonicText label;
    if (style & SS_NOPREFIX)
      label.shown = TextOf(hwnd);
    else
      label = ParseMnemonic(TextOf(hwnd));
    int y = 0, h = LineHeight(dc);
    for (const WrappedLine& line : WrapLines(dc, label.shown, r.right)) {
      int w = TextWidth(dc, line.text.c_str(), int(line.text.size()));
      // The client area starts at 0, so its right edge is its width. With 100 of width and a line
      // of 40, centred text starts at 30 and right-aligned text at 60.
      int x = (style & 0x3) == SS_CENTER ? (r.right - w) / 2 : (style & 0x3) == SS_RIGHT ? r.right - w : 0;
      // Turns the mnemonic's place in the whole text into one in this line: 10 in a line starting
      // at 8 becomes 2. Lines starting after it get npos.
      size_t underline = label.underline >= line.start ? label.underline - line.start : std::string::npos;
      DrawUnderlinedText(dc, x, y, line.text, underline);
      y += h;
    }
    SelectObject(dc, oldFont);
  }
  EndPaint(hwnd, &ps);
}

void PaintEdit(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  Window* w = Find(hwnd);
  if (dc && w) {
    auto* e = static_cast<EditState*>(w->extra.get());
    EditState none;
    if (!e) e = &none;
    RECT r{};
    GetClientRect(hwnd, &r);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(hwnd));
    // Read-only and disabled edits ask for the static colours.
    bool plain = (w->style & ES_READONLY) || (w->style & WS_DISABLED);
    HBRUSH background = ControlColours(hwnd, dc, plain ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(dc, &r, background);
    // The colours are read back from the DC because the parent may have set them while answering
    // ControlColours.
    COLORREF text = (w->style & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
    COLORREF back = GetBkColor(dc);
    bool focused = GetFocus() == hwnd;
    const std::string& all = w->text;
    bool multi = w->style & ES_MULTILINE;
    int h = LineHeight(dc);
    int line = 0, y = multi ? 0 : 1;
    size_t start = 0;
    // Lines above the first visible one are walked but not drawn. An empty text still takes one
    // pass, which is what draws the caret in an empty edit.
    while (start <= all.size()) {
      size_t end = multi ? all.find("\r\n", start) : std::string::npos;
      if (end == std::string::npos) end = all.size();
      if (line >= e->firstLine) {
        std::string one = all.substr(start, end - start);
        // Selection ends are made relative to the line and held at 0 from below. In a line
        // starting at 10, a selection from 12 to 15 becomes 2 to 5; one that ended earlier becomes
        // 0 to 0, which selects nothing.
        size_t from = e->selStart > start ? e->selStart - start : 0;
        size_t to = e->selEnd > start ? e->selEnd - start : 0;
        if (!focused) from = to = 0;
        int caretX = -1;
        // The caret shows only with the focus and an empty selection. The line's end counts as
        // part of the line, so the caret can stand after its last character.
        bool caretHere = focused && e->selStart == e->selEnd && e->selEnd >= start && e->selEnd <= end;
        // For a line after the caret the last argument wraps round to a huge number; that does no
        // harm, as caretX is then null and the number is not looked at.
        DrawEditLine(dc, one, kEditMargin - e->xOffset, y, from, to, text, back, caretHere ? &caretX : nullptr,
                     e->selEnd - start);
        if (caretX >= 0) FillSolid(dc, {caretX, y, caretX + 1, y + h}, text);
        y += h;
        if (y >= r.bottom) break;
      }
      ++line;
      if (end == all.size()) break;
      start = end + 2;
    }
    SelectObject(dc, oldFont);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace qv::win
