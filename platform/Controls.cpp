// The controls: push buttons, check boxes and radio buttons ("Button"),
// static text ("Static") and single- and multi-line edit controls
// ("Edit"), with the messages the system uses. Drawing is in
// ControlPaint.cpp.
#include <algorithm>
#include <cstring>

#include "platform/Clipboard.h"
#include "platform/ControlsInternal.h"
#include "platform/WindowInternal.h"

namespace qv::win {
namespace {

// The control's state, made on first use; null only when the window is not found. The cast is
// unchecked, so each window must be asked for one and the same T throughout its life: ButtonState
// for buttons, EditState for edits.
template <class T>
T* ExtraOf(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (!w->extra) w->extra = std::make_unique<T>();
  return static_cast<T*>(w->extra.get());
}

// The parent's handler runs before this returns and may change or destroy the control. Callers
// therefore notify as their last step and touch no state pointer afterwards.
void Notify(HWND hwnd, UINT code) {
  HWND parent = GetParent(hwnd);
  if (parent && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD))
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

// Read anew at each call, because BM_SETSTYLE and EM_SETREADONLY change the style of a living
// control.
DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// ---- Button ----

DWORD TypeOf(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }

bool IsCheckType(DWORD t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX; }
bool IsRadioType(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// An automatic radio button checks itself and clears the others of its
// group (from the WS_GROUP control before it to the next one).
void CheckInGroup(HWND button) {
  HWND parent = GetParent(button);
  Window* p = Find(parent);
  if (!p) return;
  const auto& kids = p->children;
  auto it = std::find(kids.begin(), kids.end(), button);
  if (it == kids.end()) return;
  size_t i = size_t(it - kids.begin());
  // Both ends start at the button and move outwards. With children A (WS_GROUP), B, C and D
  // (WS_GROUP), a click on B covers A to C: the walk back stops on A, the walk forward stops
  // before D.
  size_t first = i;
  while (first > 0 && !(StyleOf(kids[first]) & WS_GROUP)) --first;
  size_t last = i;
  while (last + 1 < kids.size() && !(StyleOf(kids[last + 1]) & WS_GROUP)) ++last;
  for (size_t k = first; k <= last; ++k) {
    HWND other = kids[k];
    // The class is checked before the type, since the low style bits mean something else in other
    // classes. A longer name cut to fit the buffer cannot equal "Button".
    char cls[16];
    GetClassName(other, cls, sizeof cls);
    if (strcasecmp(cls, "Button") == 0 && TypeOf(other) == BS_AUTORADIOBUTTON)
      SendMessage(other, BM_SETCHECK, other == button ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

void Clicked(HWND hwnd) {
  ButtonState* b = ExtraOf<ButtonState>(hwnd);
  DWORD type = TypeOf(hwnd);
  // The check changes before the parent hears of the click, so a BN_CLICKED handler reads the new
  // state. The types that are not automatic only notify and leave the check to the parent.
  if (type == BS_AUTOCHECKBOX) SendMessage(hwnd, BM_SETCHECK, b->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
  if (type == BS_AUTORADIOBUTTON) CheckInGroup(hwnd);
  Notify(hwnd, BN_CLICKED);
}

void SetPushed(HWND hwnd, bool pushed) {
  ButtonState* b = ExtraOf<ButtonState>(hwnd);
  // An unchanged flag asks for no repaint, so the repeated calls from key repeat or a lost capture
  // cost nothing.
  if (b->pushed == pushed) return;
  b->pushed = pushed;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// ---- Edit ----

bool IsMultiLine(HWND hwnd) { return StyleOf(hwnd) & ES_MULTILINE; }

// A reference to the window's own text, so it sees later edits. The window must exist: the lookup
// is not checked here.
std::string& TextOf(HWND hwnd) { return Find(hwnd)->text; }

// Line starts: lines break at "\r\n" only.
std::vector<size_t> LineStarts(const std::string& text, bool multi) {
  // There is always at least one line, starting at 0. "ab\r\ncd" gives 0 and 4; a text ending in
  // "\r\n" gives a last, empty line. PaintEdit breaks lines by the same rule.
  std::vector<size_t> starts{0};
  if (!multi) return starts;
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\r' && text[i + 1] == '\n') starts.push_back(i + 2);
  return starts;
}

size_t LineEnd(const std::string& text, const std::vector<size_t>& starts, size_t line) {
  return line + 1 < starts.size() ? starts[line + 1] - 2 : text.size();
}

size_t LineOf(const std::vector<size_t>& starts, size_t index) {
  return size_t(std::upper_bound(starts.begin(), starts.end(), index) - starts.begin()) - 1;
}

int VisibleLines(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  // Counts whole lines, so 50 pixels at 16 a line give 3. It is never below 1, which keeps paging
  // moving in a very low window.
  return std::max(1, int(r.bottom - r.top) / EditLineHeight(hwnd));
}

// A multi-line edit with a scroll bar keeps it showing its lines; the bar
// stays (disabled) when everything fits.
void UpdateScrollBar(HWND hwnd) {
  if (!IsMultiLine(hwnd) || !(StyleOf(hwnd) & WS_VSCROLL)) return;
  int count = int(LineStarts(TextOf(hwnd), true).size());
  SCROLLINFO si{sizeof si, SIF_ALL | SIF_DISABLENOSCROLL, 0,
                count - 1, UINT(VisibleLines(hwnd)),      ExtraOf<EditState>(hwnd)->firstLine,
                0};
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void ScrollTo(HWND hwnd, int line) {
  EditState* e = ExtraOf<EditState>(hwnd);
  int count = int(LineStarts(TextOf(hwnd), IsMultiLine(hwnd)).size());
  // Callers may pass a line out of range, as ScrollBy does. The last line may stand at the top,
  // with empty space below it.
  line = std::clamp(line, 0, std::max(0, count - 1));
  if (line == e->firstLine) return;
  e->firstLine = line;
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateScrollBar(hwnd);
}

void ScrollCaretIntoView(HWND hwnd) {
  EditState* e = ExtraOf<EditState>(hwnd);
  auto starts = LineStarts(TextOf(hwnd), IsMultiLine(hwnd));
  int caretLine = int(LineOf(starts, e->selEnd));
  int visible = VisibleLines(hwnd);
  if (caretLine < e->firstLine)
    ScrollTo(hwnd, caretLine);
  else if (caretLine >= e->firstLine + visible)
    ScrollTo(hwnd, caretLine - visible + 1);
  if (!(StyleOf(hwnd) & ES_AUTOHSCROLL)) return;
  // Out of view sideways, the text moves by a third of the width more
  // than needed, as the edit control does.
  const std::string& t = TextOf(hwnd);
  std::string line =
      t.substr(starts[size_t(caretLine)], LineEnd(t, starts, size_t(caretLine)) - starts[size_t(caretLine)]);
  // Measured from the line's start without margin or offset, so it compares directly with xOffset.
  int caretX = EditColumnX(hwnd, line, e->selEnd - starts[size_t(caretLine)]);
  RECT r{};
  GetClientRect(hwnd, &r);
  int width = std::max(1, int(r.right) - 2 * kEditMargin);
  int offset = e->xOffset;
  // With a width of 90 and no offset, a caret at 120 gives 120 - 90 + 30 = 60. Going back to 40
  // then gives 40 - 30 = 10. The extra third keeps the view from shifting at each further
  // character.
  if (caretX - offset > width) offset = caretX - width + width / 3;
  if (caretX < offset) offset = std::max(0, caretX - width / 3);
  if (offset == e->xOffset) return;
  e->xOffset = offset;
  InvalidateRect(hwnd, nullptr, TRUE);
}

void SetSelection(HWND hwnd, long start, long end) {
  EditState* e = ExtraOf<EditState>(hwnd);
  long size = long(TextOf(hwnd).size());
  // A start of -1 removes the selection and keeps the caret; an end of -1
  // (or any end past the text) means the end of the text.
  if (start < 0) {
    e->selStart = e->selEnd;
  } else {
    // In a text of 10, (0, -1) selects 0 to 10. Ends given in reverse, such as (7, 3), are swapped
    // to 3 and 7, so selStart never exceeds selEnd, which the subtractions elsewhere rely on.
    if (end < 0 || end > size) end = size;
    start = std::min(start, size);
    e->selStart = size_t(std::min(start, end));
    e->selEnd = size_t(std::max(start, end));
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Typing, pasting, cutting and deleting all end here. ES_READONLY is not looked at, so those
// callers check it first; EM_REPLACESEL does not, and changes a read-only edit too.
void ReplaceSelection(HWND hwnd, std::string_view with) {
  EditState* e = ExtraOf<EditState>(hwnd);
  std::string& text = TextOf(hwnd);
  // What may be inserted once the selection is gone: limit 10, text 8 and 3 selected leave 5 bytes
  // and room for 5. When the text left already reaches the limit the room is 0, and the selection
  // is still removed.
  size_t room =
      e->limit > text.size() - (e->selEnd - e->selStart) ? e->limit - (text.size() - (e->selEnd - e->selStart)) : 0;
  if (with.size() > room) with = with.substr(0, room);
  text.replace(e->selStart, e->selEnd - e->selStart, with);
  // Leaves the caret after the inserted text. This must follow the replacement and precede
  // ScrollCaretIntoView, which looks the caret up in the new text.
  e->selStart = e->selEnd = e->selStart + with.size();
  e->modified = true;
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateScrollBar(hwnd);
  ScrollCaretIntoView(hwnd);
  Notify(hwnd, EN_CHANGE);
}

// The selection goes on the clipboard as text; an empty selection leaves
// the clipboard as it is. False when the clipboard could not be had.
bool CopySelection(HWND hwnd) {
  EditState* e = ExtraOf<EditState>(hwnd);
  if (e->selStart == e->selEnd) return true;
  // A view into the control's text, not a copy; it is used up before anything here could change
  // that text.
  std::string_view chosen = std::string_view(TextOf(hwnd)).substr(e->selStart, e->selEnd - e->selStart);
  if (!OpenClipboard(hwnd)) return false;
  bool put = false;
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, chosen.size() + 1)) {
    if (auto* bytes = static_cast<char*>(GlobalLock(block))) {
      std::memcpy(bytes, chosen.data(), chosen.size());  // the block is zeroed: the text ends there
      GlobalUnlock(block);
      // The old content goes only once the new block is filled, so a failed allocation leaves the
      // clipboard as it was.
      EmptyClipboard();
      put = SetClipboardData(CF_TEXT, block) != nullptr;
    }
    // After a successful SetClipboardData the block belongs to the system and must not be freed;
    // only a refused one is still ours.
    if (!put) GlobalFree(block);
  }
  CloseClipboard();
  return put;
}

// The clipboard's text replaces the selection. The block is read within its
// size up to its first zero, whatever put it there; a single-line edit takes
// the first line only.
void PasteClipboard(HWND hwnd) {
  if (StyleOf(hwnd) & ES_READONLY) return;
  if (!OpenClipboard(hwnd)) return;
  std::string pasted;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    if (const auto* bytes = static_cast<const char*>(GlobalLock(block))) {
      SIZE_T size = GlobalSize(block);
      const void* zero = std::memchr(bytes, 0, size);
      // Copied out while the clipboard is open, since the block belongs to it. Without a zero in
      // the block its whole size is taken.
      pasted.assign(bytes, zero ? size_t(static_cast<const char*>(zero) - bytes) : size);
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  // With no line break the search gives npos and the minimum keeps the full length; "ab\r\ncd" is
  // cut to 2.
  if (!IsMultiLine(hwnd)) pasted.resize(std::min(pasted.size(), pasted.find_first_of("\r\n")));
  // The clipboard is closed by now, so a parent answering EN_CHANGE can open it. An empty paste
  // leaves the selection standing.
  if (!pasted.empty()) ReplaceSelection(hwnd, pasted);
}

void CutSelection(HWND hwnd) {
  EditState* e = ExtraOf<EditState>(hwnd);
  if ((StyleOf(hwnd) & ES_READONLY) || e->selStart == e->selEnd) return;
  // The text is removed only once it is on the clipboard; otherwise a busy clipboard would lose
  // it.
  if (CopySelection(hwnd)) ReplaceSelection(hwnd, "");
}

// The caret moves over "\r\n" as over one character.
size_t StepLeft(const std::string& t, size_t i) {
  if (i == 0) return 0;
  // In "a\r\nb" the caret goes from 3 straight to 1, and StepRight takes it from 1 to 3, so it
  // never stops inside the pair.
  return (i >= 2 && t[i - 2] == '\r' && t[i - 1] == '\n') ? i - 2 : i - 1;
}
size_t StepRight(const std::string& t, size_t i) {
  if (i >= t.size()) return t.size();
  return (i + 1 < t.size() && t[i] == '\r' && t[i + 1] == '\n') ? i + 2 : i + 1;
}

// The character is unsigned so that letters above 0x7F do not turn negative and fall to the
// control-character test below.
void TypeChar(HWND hwnd, unsigned char c) {
  EditState* e = ExtraOf<EditState>(hwnd);
  const std::string& t = TextOf(hwnd);
  // Ctrl+C, Ctrl+X and Ctrl+V arrive as the characters 3, 24 and 22; a
  // read-only edit still copies.
  if (c == 0x03 || c == 0x18 || c == 0x16) {
    SendMessage(hwnd, c == 0x03 ? WM_COPY : c == 0x18 ? WM_CUT : WM_PASTE, 0, 0);
    return;
  }
  if (StyleOf(hwnd) & ES_READONLY) {
    MessageBeep(0);
    return;
  }
  if (c == '\b') {
    // Without a selection, Backspace selects the step to the left and removes that; a line break
    // goes as a whole.
    if (e->selStart == e->selEnd) e->selStart = StepLeft(t, e->selStart);
    ReplaceSelection(hwnd, "");
    return;
  }
  if (c == '\r') {
    // Return inserts the pair, because a lone "\r" would not start a new line in LineStarts.
    if (IsMultiLine(hwnd)) ReplaceSelection(hwnd, "\r\n");
    return;
  }
  if (c < 0x20 && c != '\t') return;
  if (c == '\t' && !IsMultiLine(hwnd)) return;
  char one = char(c);
  ReplaceSelection(hwnd, std::string_view(&one, 1));
}

void KeyDown(HWND hwnd, UINT key) {
  EditState* e = ExtraOf<EditState>(hwnd);
  const std::string& t = TextOf(hwnd);
  auto starts = LineStarts(t, IsMultiLine(hwnd));
  size_t caret = e->selEnd;
  size_t line = LineOf(starts, caret);
  switch (key) {
    case VK_LEFT:
      // With a selection, Left and Right do not step: they drop it and put the caret at its start
      // or its end.
      caret = e->selStart != e->selEnd ? e->selStart : StepLeft(t, caret);
      break;
    case VK_RIGHT:
      caret = e->selStart != e->selEnd ? e->selEnd : StepRight(t, caret);
      break;
    case VK_HOME:
      caret = starts[line];
      break;
    case VK_END:
      caret = LineEnd(t, starts, line);
      break;
    case VK_UP:
    case VK_DOWN: {
      if (key == VK_UP && line == 0) return;
      if (key == VK_DOWN && line + 1 >= starts.size()) return;
      // The column is counted in bytes from the line's start. In "ab\r\nwxyz" a caret at 7 has
      // column 3; Up aims at 3 and is held at 2, the end of the shorter line. The old column is
      // not remembered for the next move.
      size_t column = caret - starts[line];
      size_t to = key == VK_UP ? line - 1 : line + 1;
      caret = std::min(starts[to] + column, LineEnd(t, starts, to));
      break;
    }
    case VK_DELETE:
      if (StyleOf(hwnd) & ES_READONLY) return;
      // Like Backspace, but the selection grows by one step to the right.
      if (e->selStart == e->selEnd) e->selEnd = StepRight(t, e->selEnd);
      ReplaceSelection(hwnd, "");
      return;
    default:
      return;
  }
  e->selStart = e->selEnd = caret;
  InvalidateRect(hwnd, nullptr, TRUE);
  ScrollCaretIntoView(hwnd);
}

LRESULT ScrollBy(HWND hwnd, UINT code, UINT thumb) {
  EditState* e = ExtraOf<EditState>(hwnd);
  if (!IsMultiLine(hwnd)) return FALSE;
  int page = VisibleLines(hwnd);
  int before = e->firstLine;
  switch (code) {
    case SB_LINEUP:
      ScrollTo(hwnd, before - 1);
      break;
    case SB_LINEDOWN:
      ScrollTo(hwnd, before + 1);
      break;
    case SB_PAGEUP:
      ScrollTo(hwnd, before - page);
      break;
    case SB_PAGEDOWN:
      ScrollTo(hwnd, before + page);
      break;
    case SB_TOP:
      ScrollTo(hwnd, 0);
      break;
    case SB_BOTTOM:
      // Far past any real line; ScrollTo holds it at the last one.
      ScrollTo(hwnd, 1 << 30);
      break;
    default:
      return FALSE;
  }
  return MAKELPARAM(WORD(ExtraOf<EditState>(hwnd)->firstLine - before), TRUE);
}

}  // namespace

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: {
      DWORD t = TypeOf(hwnd);
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (t == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadioType(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON;
    }
    case BM_GETCHECK:
      // Buttons that hold no check answer 0, whatever their state says.
      return IsCheckType(TypeOf(hwnd)) || IsRadioType(TypeOf(hwnd)) ? ExtraOf<ButtonState>(hwnd)->check : 0;
    case BM_SETCHECK: {
      ButtonState* b = ExtraOf<ButtonState>(hwnd);
      if (!IsCheckType(TypeOf(hwnd)) && !IsRadioType(TypeOf(hwnd))) return 0;
      if (b->check != UINT(wParam)) {
        b->check = UINT(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    case BM_GETSTATE: {
      ButtonState* b = ExtraOf<ButtonState>(hwnd);
      return b->check | (b->pushed ? UINT(BST_PUSHED) : 0u) | (GetFocus() == hwnd ? UINT(BST_FOCUS) : 0u);
    }
    case BM_SETSTATE:
      SetPushed(hwnd, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      // Replaces the type bits alone; WS_GROUP, WS_DISABLED and the rest of the style stay as they
      // are.
      LONG_PTR style = (GetWindowLongPtr(hwnd, GWL_STYLE) & ~LONG_PTR(BS_TYPEMASK)) | LONG_PTR(wParam & BS_TYPEMASK);
      SetWindowLongPtr(hwnd, GWL_STYLE, style);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      // A click as a person gives it: press, release inside, notify.
      if (!IsWindowEnabled(hwnd)) return 0;
      // The zero lParam is the client point (0, 0), which the release below finds inside any
      // button that is not empty.
      SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case WM_NCHITTEST:
      // A group box only frames the controls inside it: the pointer goes
      // through it to them.
      if (TypeOf(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_LBUTTONDOWN:
      if (TypeOf(hwnd) == BS_GROUPBOX) return 0;
      // The capture brings the release here even when the pointer has left the button, so the
      // pushed look cannot stay behind.
      SetCapture(hwnd);
      SetFocus(hwnd);
      SetPushed(hwnd, true);
      return 0;
    case WM_LBUTTONUP: {
      if (GetCapture() != hwnd) return 0;
      // Read before ReleaseCapture, because WM_CAPTURECHANGED clears the flag and the click would
      // be lost.
      bool wasPushed = ExtraOf<ButtonState>(hwnd)->pushed;
      ReleaseCapture();
      SetPushed(hwnd, false);
      RECT r{};
      GetClientRect(hwnd, &r);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      bool inside = p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
      // A release outside the button cancels the press. The click comes last, since the parent's
      // handler may destroy the button.
      if (wasPushed && inside) Clicked(hwnd);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // The window may already be gone when this arrives, and SetPushed needs its state.
      if (Find(hwnd)) SetPushed(hwnd, false);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) SetPushed(hwnd, true);
      return 0;
    case WM_KEYUP:
      // Space clicks on release, and only if it went down here: a key pressed in another control
      // before the focus moved does nothing.
      if (wParam == VK_SPACE && ExtraOf<ButtonState>(hwnd)->pushed) {
        SetPushed(hwnd, false);
        Clicked(hwnd);
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETTEXT:
      DefWindowProc(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_PAINT:
      PaintButton(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased: PaintButton fills what it needs, and a group box must not
      // wipe the controls inside it.
      return 1;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_SETTEXT:
      DefWindowProc(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_PAINT:
      PaintStatic(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // PaintStatic fills the whole client area, so erasing first would only flicker.
      return 1;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  EditState* e = ExtraOf<EditState>(hwnd);
  // Without a window there is no text either; the cases below use both unchecked.
  if (!e) return 0;
  switch (message) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Return belongs to a multi-line edit that asks for it; Escape and
      // the other keys stay with the dialog.
      auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (IsMultiLine(hwnd) && (StyleOf(hwnd) & ES_WANTRETURN) && msg && msg->message == WM_KEYDOWN &&
          msg->wParam == VK_RETURN)
        code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_CREATE:
    case WM_SIZE:
      UpdateScrollBar(hwnd);
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_SETTEXT:
      DefWindowProc(hwnd, message, wParam, lParam);
      // The state is fetched again after the default handling has stored the text. Old positions
      // could lie past the end of the new text, so caret and scrolling go back to 0 before
      // anything is measured.
      e = ExtraOf<EditState>(hwnd);
      e->selStart = e->selEnd = 0;
      e->firstLine = 0;
      e->xOffset = 0;
      e->modified = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      UpdateScrollBar(hwnd);
      Notify(hwnd, EN_CHANGE);
      return TRUE;
    case EM_GETSEL:
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(e->selStart);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(e->selEnd);
      // Each half of the answer holds at most 0xFFFF; positions beyond that come whole only
      // through the two pointers.
      return MAKELPARAM(std::min<size_t>(e->selStart, 0xFFFF), std::min<size_t>(e->selEnd, 0xFFFF));
    case EM_SETSEL:
      // The signed casts keep -1 negative, which SetSelection needs to tell its special cases
      // apart.
      SetSelection(hwnd, long(intptr_t(wParam)), long(lParam));
      return 0;
    case EM_REPLACESEL:
      ReplaceSelection(hwnd, lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
      return 0;
    case EM_GETLINECOUNT:
      return LRESULT(LineStarts(TextOf(hwnd), IsMultiLine(hwnd)).size());
    case EM_LINEINDEX: {
      auto starts = LineStarts(TextOf(hwnd), IsMultiLine(hwnd));
      long line = long(intptr_t(wParam));
      // A negative line stands for the caret's line; a line past the last answers -1.
      if (line < 0) line = long(LineOf(starts, e->selEnd));
      return size_t(line) < starts.size() ? LRESULT(starts[size_t(line)]) : -1;
    }
    case EM_LINEFROMCHAR: {
      auto starts = LineStarts(TextOf(hwnd), IsMultiLine(hwnd));
      long index = long(intptr_t(wParam));
      size_t at = index < 0 ? e->selEnd : std::min(size_t(index), TextOf(hwnd).size());
      return LRESULT(LineOf(starts, at));
    }
    case EM_LINELENGTH: {
      const std::string& t = TextOf(hwnd);
      auto starts = LineStarts(t, IsMultiLine(hwnd));
      long index = long(intptr_t(wParam));
      size_t at = index < 0 ? e->selEnd : std::min(size_t(index), t.size());
      size_t line = LineOf(starts, at);
      return LRESULT(LineEnd(t, starts, line) - starts[line]);
    }
    case EM_GETLINE: {
      const std::string& t = TextOf(hwnd);
      auto starts = LineStarts(t, IsMultiLine(hwnd));
      auto* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer || wParam >= starts.size()) return 0;
      // The buffer's first word holds its size; the line is not terminated.
      WORD room;
      // The size is copied out first, as the line is written over it; memcpy also copes with a
      // buffer not aligned for a WORD.
      std::memcpy(&room, buffer, sizeof room);
      size_t n = std::min<size_t>(room, LineEnd(t, starts, wParam) - starts[wParam]);
      std::memcpy(buffer, t.data() + starts[wParam], n);
      return LRESULT(n);
    }
    case EM_POSFROMCHAR: {
      // The client point of a character's top left; -1 past the text.
      const std::string& t = TextOf(hwnd);
      if (wParam >= t.size()) return -1;
      auto starts = LineStarts(t, IsMultiLine(hwnd));
      size_t line = LineOf(starts, wParam);
      std::string text = t.substr(starts[line], LineEnd(t, starts, line) - starts[line]);
      int x = kEditMargin - e->xOffset + EditColumnX(hwnd, text, wParam - starts[line]);
      int y = (int(line) - e->firstLine) * EditLineHeight(hwnd) + (IsMultiLine(hwnd) ? 0 : 1);
      return MAKELPARAM(WORD(short(x)), WORD(short(y)));
    }
    case EM_GETFIRSTVISIBLELINE:
      return e->firstLine;
    case EM_LINESCROLL:
      if (!IsMultiLine(hwnd)) return FALSE;
      ScrollTo(hwnd, e->firstLine + int(lParam));
      return TRUE;
    case EM_SCROLL:
    case WM_VSCROLL:
      return ScrollBy(hwnd, UINT(LOWORD(wParam)), UINT(HIWORD(wParam)));
    case EM_SCROLLCARET:
      ScrollCaretIntoView(hwnd);
      return TRUE;
    case EM_GETMODIFY:
      return e->modified;
    case EM_SETMODIFY:
      e->modified = wParam != 0;
      return 0;
    case EM_LIMITTEXT:
      // Zero lifts the limit to the largest value. Text already longer is kept; the limit acts on
      // what is inserted later.
      e->limit = wParam ? size_t(wParam) : 0x7FFFFFFE;
      return 0;
    case EM_SETREADONLY: {
      LONG_PTR style = GetWindowLongPtr(hwnd, GWL_STYLE);
      style = wParam ? style | ES_READONLY : style & ~LONG_PTR(ES_READONLY);
      SetWindowLongPtr(hwnd, GWL_STYLE, style);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case WM_COPY:
      CopySelection(hwnd);
      return 0;
    case WM_CUT:
      CutSelection(hwnd);
      return 0;
    case WM_PASTE:
      PasteClipboard(hwnd);
      return 0;
    case WM_CLEAR:
      if (!(StyleOf(hwnd) & ES_READONLY) && e->selStart != e->selEnd) ReplaceSelection(hwnd, "");
      return 0;
    case WM_CHAR:
      TypeChar(hwnd, static_cast<unsigned char>(wParam));
      return 0;
    case WM_KEYDOWN:
      KeyDown(hwnd, UINT(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_SETFOCUS:
      // The caret and the selection are drawn only with the focus, so gaining or losing it needs a
      // repaint.
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_PAINT:
      PaintEdit(hwnd);
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The window must be an edit control: the lookup treats its state as an EditState, and makes one
// if there is none.
int EditFirstVisibleLine(HWND hwnd) {
  EditState* e = ExtraOf<EditState>(hwnd);
  return e ? e->firstLine : 0;
}

void RegisterBuiltinClasses() {
  struct Builtin {
    const char* name;
    WNDPROC proc;
    // Bytes kept with each window for SetWindowLongPtr; the dialog class has three LONG_PTR slots,
    // among them DWLP_USER.
    int extra;
    LPCSTR cursor;
  };
  const Builtin builtins[] = {
      {"#32770", DialogClassProc, 3 * int(sizeof(LONG_PTR)), IDC_ARROW},
      {"Button", ButtonProc, 0, IDC_ARROW},
      {"Static", StaticProc, 0, IDC_ARROW},
      {"Edit", EditProc, 0, IDC_IBEAM},
      {"ComboBox", ComboBoxProc, 0, IDC_ARROW},
      {"ListBox", ListBoxProc, 0, IDC_ARROW},
      {"SysTreeView32", TreeViewProc, 0, IDC_ARROW},
      {"tooltips_class32", ToolTipProc, 0, IDC_ARROW},
      {"SysTabControl32", TabControlProc, 0, IDC_ARROW},
      {"msctls_updown32", UpDownProc, 0, IDC_ARROW},
      {"#32768", MenuPopupProc, 0, IDC_ARROW},
  };
  // Must run before the first window of these classes is made, since creation looks the class up
  // by name.
  for (const Builtin& b : builtins) {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = b.proc;
    wc.cbWndExtra = b.extra;
    wc.hCursor = LoadCursor(nullptr, b.cursor);
    // Dialogs show the face colour; controls paint all of themselves.
    if (b.proc == DialogClassProc) wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = b.name;
    RegisterClass(&wc);
  }
}

}  // namespace qv::win
