// The "ComboBox" class: entries with item data, the selection, the
// notifications a dialog acts on, and its closed drawing.
#include "platform/ComboBox.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ControlsInternal.h"
#include "platform/wingdi.h"

namespace qv {
namespace {

// The lower-case form of a Windows-1252 letter; other bytes stay.
unsigned char FoldCase(unsigned char c) {
  // Lower case lies 32 above upper case in both ranges; 0xD7 is the multiplication sign and has no
  // case.
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  switch (c) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
  }
  return c;
}

// The base letters a Windows-1252 byte sorts as: accents are dropped and
// ligatures spelled out, as the system's sorting does at its first level.
const char* SortLetters(unsigned char c) {
  // Holds the answer for a byte without a spelling of its own. The next call overwrites it, so
  // callers must use the text at once, as SortKey does by appending it.
  static char one[2];
  c = FoldCase(c);
  switch (c) {
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE4: case 0xE5: return "a";
    case 0xE6: return "ae";
    case 0xE7: return "c";
    case 0xE8: case 0xE9: case 0xEA: case 0xEB: return "e";
    case 0xEC: case 0xED: case 0xEE: case 0xEF: return "i";
    case 0xF0: return "d";
    case 0xF1: return "n";
    case 0xF2: case 0xF3: case 0xF4: case 0xF5: case 0xF6: case 0xF8: return "o";
    case 0xF9: case 0xFA: case 0xFB: case 0xFC: return "u";
    case 0xFD: case 0xFF: return "y";
    case 0xFE: return "th";
    case 0xDF: return "ss";
    case 0x9A: return "s";
    case 0x9C: return "oe";
    case 0x9E: return "z";
  }
  one[0] = char(c);
  one[1] = 0;
  return one;
}

// The text reduced to plain lower-case letters: a word written with the 0x9C ligature gets the
// same key as one written with "oe".
std::string SortKey(const char* s) {
  std::string key;
  for (; *s; ++s) key += SortLetters(static_cast<unsigned char>(*s));
  return key;
}

// The text with only its case removed; accents stay, so the searches tell e from é while ordering
// puts them together.
std::string CaseKey(const char* s) {
  std::string key;
  for (; *s; ++s) key += char(FoldCase(static_cast<unsigned char>(*s)));
  return key;
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

int CompareComboTexts(const char* a, const char* b) {
  // Base letters decide first, accents only between equals: "cote" and "côte" share a sort key,
  // and the second key puts "cote" first because 'o' is below 0xF4. Texts that differ in case
  // alone compare as 0.
  if (int c = SortKey(a).compare(SortKey(b))) return Sign(c);
  return Sign(CaseKey(a).compare(CaseKey(b)));
}

namespace win {

// Searches from the entry behind "after" round to that entry itself, ignoring case, and answers
// its index or -1. With 3 entries and after = 1 the order is 2, 0, 1. An index past the end,
// WPARAM(-1) among them, starts at the first entry. An empty text matches nothing.
LRESULT FindListEntry(const std::vector<ListEntry>& entries, WPARAM after, const char* text, bool exact) {
  if (!text || !*text || entries.empty()) return -1;
  std::string wanted = CaseKey(text);
  size_t n = entries.size();
  size_t start = after < n ? after + 1 : 0;
  for (size_t k = 0; k < n; ++k) {
    size_t i = (start + k) % n;
    std::string entry = CaseKey(entries[i].text.c_str());
    if (exact ? entry == wanted : entry.compare(0, wanted.size(), wanted) == 0 && entry.size() >= wanted.size())
      return LRESULT(i);
  }
  return -1;
}

LRESULT AnswerEntryQuery(std::vector<ListEntry>& entries, EntryQuery query, WPARAM index, LPARAM lParam) {
  // The index is unsigned, so a negative one from a caller arrives as a huge number and fails here
  // too.
  if (index >= entries.size()) return -1;
  ListEntry& e = entries[index];
  switch (query) {
    case EntryQuery::Text:
      // Copies the closing zero as well and knows no buffer size: the caller must have room for
      // the TextLength answer plus one.
      if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), e.text.c_str(), e.text.size() + 1);
      return LRESULT(e.text.size());
    case EntryQuery::TextLength:
      return LRESULT(e.text.size());
    case EntryQuery::Data:
      return e.data;
    case EntryQuery::SetData:
      e.data = lParam;
      return TRUE;
  }
  return -1;
}

// The place where a text goes in a sorted list. Among equals it is the last: adding "B" to a, b,
// b, c answers 3. The binary search relies on the entries already being in CompareComboTexts
// order.
size_t SortedListPosition(const std::vector<ListEntry>& entries, const char* text) {
  const char* t = text ? text : "";
  auto it = std::upper_bound(entries.begin(), entries.end(), t, [](const char* a, const ListEntry& e) {
    return CompareComboTexts(a, e.text.c_str()) < 0;
  });
  return size_t(it - entries.begin());
}

namespace {

// What one combo box keeps beside its window. The selected index is -1 or names an entry, and
// whatever adds or removes entries has to keep it so, because Shown uses it without a range check.
struct ComboState : WindowExtra {
  std::vector<ListEntry> entries;
  int selected = -1;
  std::string text;  // an editable box's text (CBS_DROPDOWN)
};

ComboState* StateOf(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  // Made on the first message that asks for it. The cast below is right only for windows of this
  // class, whose extra data is created here; the window owns it.
  if (!w->extra) w->extra = std::make_unique<ComboState>();
  return static_cast<ComboState*>(w->extra.get());
}

DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// A drop-down combo box with an edit field of its own: its text is typed or
// set, and choosing an entry puts the entry's text there.
bool Editable(HWND hwnd) { return (StyleOf(hwnd) & CBS_DROPDOWNLIST) == CBS_DROPDOWN; }

// The text the box shows.
const std::string& Shown(HWND hwnd, const ComboState& s) {
  // Static, since the function returns a reference that must outlive the call.
  static const std::string none;
  if (Editable(hwnd)) return s.text;
  return s.selected >= 0 ? s.entries[size_t(s.selected)].text : none;
}

// Copies the chosen entry into the editable text. With no selection the text stays as it was.
void FollowSelection(HWND hwnd, ComboState* s) {
  if (Editable(hwnd) && s->selected >= 0) s->text = s->entries[size_t(s->selected)].text;
}

void Notify(HWND hwnd, UINT code) { NotifyParent(hwnd, code); }

bool Valid(const ComboState* s, WPARAM index) { return index < s->entries.size(); }

LRESULT Insert(HWND hwnd, ComboState* s, size_t at, const char* text) {
  s->entries.insert(s->entries.begin() + long(at), ListEntry{text ? text : "", 0});
  // Keeps the same entry selected when the new one lands at or before it: with 2 selected, an
  // insert at 1 moves the selection to 3. With nothing selected, -1 is below every position and
  // stays.
  if (s->selected >= int(at)) ++s->selected;
  InvalidateRect(hwnd, nullptr, TRUE);
  return LRESULT(at);
}

// A new selection as a person makes it: the box shows it and the parent
// hears of it.
void Choose(HWND hwnd, ComboState* s, int index) {
  // Has to come before the clamp, whose upper bound would be -1 for an empty list.
  if (s->entries.empty()) return;
  index = std::clamp(index, 0, int(s->entries.size()) - 1);
  // A move beyond either end is clamped back to the current entry, so it ends here and the parent
  // hears nothing.
  if (index == s->selected) return;
  s->selected = index;
  FollowSelection(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
  // Comes last, because the parent's handler may change the box or destroy it; nothing touches the
  // state after it.
  Notify(hwnd, CBN_SELCHANGE);
}

void KeyDown(HWND hwnd, ComboState* s, UINT key) {
  int last = int(s->entries.size()) - 1;
  switch (key) {
    case VK_DOWN:
    case VK_RIGHT:
      // With nothing selected, either direction starts at the first entry. Choose does the
      // clamping, so the step may run past the end.
      Choose(hwnd, s, s->selected < 0 ? 0 : s->selected + 1);
      break;
    case VK_UP:
    case VK_LEFT:
      Choose(hwnd, s, s->selected < 0 ? 0 : s->selected - 1);
      break;
    case VK_HOME:
      Choose(hwnd, s, 0);
      break;
    case VK_END:
      Choose(hwnd, s, last);
      break;
    case VK_NEXT:
      // Moves by 8 entries; from no selection that is index 7, or the last entry of a shorter
      // list.
      Choose(hwnd, s, s->selected + 8);
      break;
    case VK_PRIOR:
      Choose(hwnd, s, std::max(0, s->selected - 8));
      break;
  }
}

// A typed character moves to the next entry that begins with it; in an
// editable box it is typed into the text (Backspace takes the last off).
void TypeChar(HWND hwnd, ComboState* s, char c) {
  if (Editable(hwnd)) {
    // Backspace in an empty text falls through to the last branch and returns without a
    // notification, since nothing changed.
    if (c == '\b' && !s->text.empty()) {
      s->text.pop_back();
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      s->text += c;
    } else {
      return;
    }
    // Typed text no longer stands for an entry, even when it happens to spell one, so the next
    // arrow key starts from the first.
    s->selected = -1;
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, CBN_EDITCHANGE);
    return;
  }
  if (static_cast<unsigned char>(c) < 0x20) return;
  const char text[2] = {c, 0};
  // The search begins behind the selection and wraps, so pressing the same letter again steps
  // through all entries that start with it. If the selected one is the only match it is found last
  // and Choose does nothing.
  LRESULT found = FindListEntry(s->entries, s->selected < 0 ? WPARAM(-1) : WPARAM(s->selected), text, false);
  if (found != CB_ERR) Choose(hwnd, s, int(found));
}

// A drop-down list's window is as high as its closed box: the template's
// height is that of the list when it drops, which the layer never shows.
void FitClosedHeight(HWND hwnd, HFONT font) {
  HDC dc = GetDC(nullptr);
  // A missing font, or a handle that is no font, gives way to the dialog font; Paint chooses the
  // same way, so the measured height fits what is drawn.
  HGDIOBJ old = SelectObject(dc, font && GetObjectType(font) == OBJ_FONT ? font : DialogFont());
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  RECT r{};
  GetWindowRect(hwnd, &r);
  // Room for the line of text, the 2-pixel edges and 2 pixels above and below the text: a 13-pixel
  // font gives a box 21 high.
  int height = std::max<int>(tm.tmHeight, 1) + 8;
  // Resized only when the height differs, which spares needless size messages; the position and
  // width stay.
  if (r.bottom - r.top != height) SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  ComboState* s = StateOf(hwnd);
  if (dc && s) {
    RECT r{};
    GetClientRect(hwnd, &r);
    auto font = reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = SelectObject(dc, font && GetObjectType(font) == OBJ_FONT ? font : DialogFont());
    bool enabled = IsWindowEnabled(hwnd);
    FillSolid(dc, r, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    SunkenEdge(dc, r);
    // The drop button at the right, as wide as a scroll bar's arrow.
    int arrow = GetSystemMetrics(SM_CXVSCROLL);
    // The left side stops at the inner edge when the box is narrower than the arrow.
    RECT button{std::max<LONG>(r.left + 2, r.right - 2 - arrow), r.top + 2, r.right - 2, r.bottom - 2};
    FillSolid(dc, button, GetSysColor(COLOR_BTNFACE));
    RaisedEdge(dc, button);
    int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    COLORREF mark = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    // Four rows of 7, 5, 3 and 1 pixels form a triangle pointing down.
    for (int row = 0; row < 4; ++row) FillSolid(dc, {cx - 3 + row, cy - 1 + row, cx + 4 - row, cy + row}, mark);
    RECT field{r.left + 2, r.top + 2, button.left, r.bottom - 2};
    bool focused = GetFocus() == hwnd;
    // Filled before the text goes on top; a closed box shows its focus by this highlight alone.
    if (focused && enabled) FillSolid(dc, field, GetSysColor(COLOR_HIGHLIGHT));
    if (const std::string& text = Shown(hwnd, *s); !text.empty()) {
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      TEXTMETRICA tm{};
      GetTextMetricsA(dc, &tm);
      // Keeps a long text from running over the drop button and the edge.
      IntersectClipRect(dc, field.left, field.top, field.right, field.bottom);
      TextOutA(dc, field.left + 2, (field.top + field.bottom - tm.tmHeight) / 2, text.c_str(), int(text.size()));
    }
    SelectObject(dc, oldFont);
  }
  // Outside the check, so that every BeginPaint is matched and the window does not stay marked for
  // painting.
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ComboState* s = StateOf(hwnd);
  if (!s) return 0;
  const char* text = reinterpret_cast<const char*>(lParam);
  switch (message) {
    case WM_GETDLGCODE:
      // Asks the dialog for the arrow keys and characters, which would otherwise move the focus or
      // act as mnemonics.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_NCCREATE:
      // WS_VSCROLL and WS_HSCROLL are the drop-down list's: the closed box
      // has no scroll bars of its own beside its arrow.
      if (Window* w = Find(hwnd)) w->style &= ~(WS_VSCROLL | WS_HSCROLL);
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_CREATE:
      FitClosedHeight(hwnd, nullptr);
      return 0;
    case WM_SETFONT:
      // The default handling runs first to keep the font, which Paint later asks for with
      // WM_GETFONT; then the height follows it.
      DefWindowProc(hwnd, message, wParam, lParam);
      FitClosedHeight(hwnd, reinterpret_cast<HFONT>(wParam));
      return 0;
    case CB_ADDSTRING: {
      size_t at = (StyleOf(hwnd) & CBS_SORT) ? SortedListPosition(s->entries, text) : s->entries.size();
      return Insert(hwnd, s, at, text);
    }
    case CB_INSERTSTRING: {
      // A negative index, usually -1, means the end of the list. An index equal to the count is
      // allowed and does the same; CBS_SORT plays no part here.
      size_t at = intptr_t(wParam) < 0 ? s->entries.size() : size_t(wParam);
      if (at > s->entries.size()) return CB_ERR;
      return Insert(hwnd, s, at, text);
    }
    case CB_DELETESTRING:
      if (!Valid(s, wParam)) return CB_ERR;
      s->entries.erase(s->entries.begin() + long(wParam));
      // Deleting the selected entry leaves no selection; deleting one before it moves the index
      // down, so it still names the same entry. With 3 selected, deleting 1 gives 2.
      if (s->selected == int(wParam))
        s->selected = -1;
      else if (s->selected > int(wParam))
        --s->selected;
      InvalidateRect(hwnd, nullptr, TRUE);
      return LRESULT(s->entries.size());
    case CB_RESETCONTENT:
      s->entries.clear();
      s->selected = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case CB_GETCOUNT:
      return LRESULT(s->entries.size());
    case CB_GETCURSEL:
      return s->selected;
    case CB_SETCURSEL:
      // An index that names no entry clears the selection (and answers CB_ERR).
      s->selected = Valid(s, wParam) ? int(wParam) : -1;
      // Unlike Choose, a selection set by message sends the parent no CBN_SELCHANGE; that is kept
      // for what the user does.
      FollowSelection(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return s->selected < 0 ? CB_ERR : s->selected;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
      // wParam is the entry to search behind, with -1 for the whole list.
      return FindListEntry(s->entries, wParam, text, message == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
      LRESULT found = FindListEntry(s->entries, wParam, text, false);
      // When nothing matches, the old selection stays, unlike with CB_SETCURSEL.
      if (found == CB_ERR) return CB_ERR;
      s->selected = int(found);
      FollowSelection(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return found;
    }
    case CB_GETLBTEXT:
      return AnswerEntryQuery(s->entries, EntryQuery::Text, wParam, lParam);
    case CB_GETLBTEXTLEN:
      return AnswerEntryQuery(s->entries, EntryQuery::TextLength, wParam, lParam);
    case CB_GETITEMDATA:
      return AnswerEntryQuery(s->entries, EntryQuery::Data, wParam, lParam);
    case CB_SETITEMDATA:
      return AnswerEntryQuery(s->entries, EntryQuery::SetData, wParam, lParam);
    case CB_LIMITTEXT:
    case CB_SHOWDROPDOWN:
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return FALSE;
    case WM_SETTEXT:
      // A drop-down list shows only its entries.
      if (!Editable(hwnd)) return CB_ERR;
      s->text = text ? text : "";
      // A text set from outside names no entry, just as a typed one does not, but it sends no
      // CBN_EDITCHANGE.
      s->selected = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer || wParam == 0) return 0;
      const std::string& t = Shown(hwnd, *s);
      // wParam counts the closing zero: with 5, "Garamond" comes out as "Gara" and the answer is
      // 4.
      size_t n = std::min(t.size(), size_t(wParam) - 1);
      std::memcpy(buffer, t.data(), n);
      buffer[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(Shown(hwnd, *s).size());
    case WM_KEYDOWN:
      KeyDown(hwnd, s, UINT(wParam));
      return 0;
    case WM_CHAR:
      TypeChar(hwnd, s, char(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so erasing first would only flicker.
      return 1;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace win
}  // namespace qv

void CComboBox::GetLBText(int index, CString& text) const {
  int n = GetLBTextLen(index);
  // An index that names no entry answers a negative length and leaves the text empty.
  if (n < 0) {
    text.Empty();
    return;
  }
  // One byte more than the length, because CB_GETLBTEXT writes the closing zero too.
  char* buffer = text.GetBuffer(n + 1);
  SendMessage(CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer));
  text.ReleaseBuffer(n);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareCtrl(id);
  // Loading the dialog selects the first entry that begins with the value, ignoring case. If none
  // does, an editable box takes the text itself and a drop-down list keeps its selection. An empty
  // value matches no entry.
  if (!dx->m_bSaveAndValidate) {
    // An editable box shows a text that is no entry as it is.
    if (::SendMessage(control, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(value.c_str())) == CB_ERR &&
        (::GetWindowLongPtr(control, GWL_STYLE) & CBS_DROPDOWNLIST) == CBS_DROPDOWN)
      ::SetWindowText(control, value.c_str());
    return;
  }
  int n = ::GetWindowTextLength(control);
  char* buffer = value.GetBuffer(n + 1);
  ::GetWindowText(control, buffer, n + 1);
  // Without a length it measures the text up to its zero, so the string takes the size of what was
  // really copied.
  value.ReleaseBuffer();
}

// Moves the selected index between the control and the variable; -1 stands for no selection in
// both directions.
void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    index = int(::SendMessage(control, CB_GETCURSEL, 0, 0));
  else
    ::SendMessage(control, CB_SETCURSEL, WPARAM(index), 0);
}
