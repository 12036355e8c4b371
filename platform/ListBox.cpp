// The "ListBox" class: entries with item data, one selection, rows under
// a vertical scroll bar, the mouse and keys, and its drawing.
#include "platform/ListBox.h"

#include <algorithm>

#include "platform/ComboBox.h"
#include "platform/ControlsInternal.h"
#include "platform/wingdi.h"

namespace qv::win {
namespace {

// Hangs on the window's extra slot. selected is an index into entries or -1 for none, so whatever
// inserts or erases entries must shift it to keep it on the same entry.
struct ListState : WindowExtra {
  std::vector<ListEntry> entries;
  int selected = -1;
  int top = 0;  // the first row shown
};

// Creates the state the first time any message asks for it, so no handler depends on WM_CREATE
// having come first. The cast is unchecked: extra must hold nothing but a ListState for windows of
// this class.
ListState* StateOf(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (!w->extra) w->extra = std::make_unique<ListState>();
  return static_cast<ListState*>(w->extra.get());
}

DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongPtr(hwnd, GWL_STYLE)); }
// WPARAM is unsigned, so an index of -1 arrives as a huge value and this single comparison refuses
// it too.
bool Valid(const ListState* s, WPARAM index) { return index < s->entries.size(); }
int Count(const ListState* s) { return int(s->entries.size()); }
int Visible(HWND hwnd) { return VisibleRows(hwnd, ControlLineHeight(hwnd)); }

// The rows shown changed: the first row stays in range, the scroll bar
// follows and the window is drawn again.
void Refresh(HWND hwnd, ListState* s) {
  int visible = Visible(hwnd);
  s->top = ClampTopRow(s->top, Count(s), visible);
  SetRowScrollBar(hwnd, Count(s), visible, s->top);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// A negative row leaves the scroll position alone but still refreshes, which is how a cleared
// selection gets redrawn.
void ShowRow(HWND hwnd, ListState* s, int row) {
  if (row >= 0) s->top = TopShowingRow(row, s->top, Visible(hwnd));
  Refresh(hwnd, s);
}

// The caller must have checked that at is no greater than the entry count. A selection at or after
// the new entry moves down with its text: with entry 2 selected, inserting at 2 makes it 3, while
// inserting at 3 leaves it 2. A selection of -1 is below every position and stays.
LRESULT Insert(HWND hwnd, ListState* s, size_t at, const char* text) {
  s->entries.insert(s->entries.begin() + long(at), ListEntry{text ? text : "", 0});
  if (s->selected >= int(at)) ++s->selected;
  Refresh(hwnd, s);
  return LRESULT(at);
}

void Notify(HWND hwnd, UINT code) {
  if (StyleOf(hwnd) & LBS_NOTIFY) NotifyParent(hwnd, code);
}

// A selection as a person makes it: shown, and the parent hears of it.
void Choose(HWND hwnd, ListState* s, int index) {
  // With no entries the upper bound below would be -1, under the lower bound 0, which std::clamp
  // does not permit.
  if (s->entries.empty()) return;
  // Callers may pass an index past either end: with 10 entries, a page of 5 from entry 8 asks for
  // 13 and gets 9.
  index = std::clamp(index, 0, Count(s) - 1);
  // Scrolling comes before the test for a change, so choosing the entry already selected brings it
  // back into view without telling the parent.
  ShowRow(hwnd, s, index);
  if (index == s->selected) return;
  // Stored before the notification, so a parent that asks for LB_GETCURSEL while handling it reads
  // the new entry.
  s->selected = index;
  Notify(hwnd, LBN_SELCHANGE);
}

// The entry under a client point, or -1 below the last.
int RowAt(HWND hwnd, const ListState* s, int y) {
  // Integer division rounds toward zero, so without this test a point just above the window would
  // count as the top row. Otherwise, with top 3 and rows 16 high, y = 40 gives 3 + 2 = row 5.
  if (y < 0) return -1;
  int row = s->top + y / ControlLineHeight(hwnd);
  return row < Count(s) ? row : -1;
}

void KeyDown(HWND hwnd, ListState* s, UINT key) {
  // A page is one row less than fits, so one row of the old view remains as context, yet at least
  // 1 so that the key still moves in a tiny window.
  int page = std::max(1, Visible(hwnd) - 1);
  int at = s->selected;
  switch (key) {
    case VK_DOWN:
    case VK_RIGHT:
      Choose(hwnd, s, at < 0 ? 0 : at + 1);
      break;
    case VK_UP:
    case VK_LEFT:
      Choose(hwnd, s, at < 0 ? 0 : at - 1);
      break;
    case VK_HOME:
      Choose(hwnd, s, 0);
      break;
    case VK_END:
      Choose(hwnd, s, Count(s) - 1);
      break;
    case VK_NEXT:
      Choose(hwnd, s, at < 0 ? 0 : at + page);
      break;
    case VK_PRIOR:
      Choose(hwnd, s, at < 0 ? 0 : at - page);
      break;
  }
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  ListState* s = StateOf(hwnd);
  if (dc && s) {
    RECT r{};
    GetClientRect(hwnd, &r);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
    bool enabled = IsWindowEnabled(hwnd);
    // The whole client area is filled here because WM_ERASEBKGND paints nothing.
    FillSolid(dc, r, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    int height = ControlLineHeight(hwnd);
    SetBkMode(dc, TRANSPARENT);
    // The test is on the row's upper edge, so a row cut off by the bottom is still drawn: with a
    // height of 16 and a bottom of 50, the fourth row starts at 48.
    for (int row = s->top, y = 0; row < Count(s) && y < r.bottom; ++row, y += height) {
      RECT line{r.left, y, r.right, y + height};
      bool selected = row == s->selected;
      if (selected) FillSolid(dc, line, GetSysColor(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      const std::string& text = s->entries[size_t(row)].text;
      TextOutA(dc, line.left + 2, y, text.c_str(), int(text.size()));
    }
    // The control's font must not stay selected in the device context when painting ends.
    SelectObject(dc, oldFont);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ListState* s = StateOf(hwnd);
  if (!s) return 0;
  const char* text = reinterpret_cast<const char*>(lParam);
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_CREATE:
    case WM_SIZE:
      Refresh(hwnd, s);
      return 0;
    case WM_SETFONT:
      // The default handling goes first, so that Refresh counts the visible rows after the font
      // message has been processed.
      DefWindowProc(hwnd, message, wParam, lParam);
      Refresh(hwnd, s);
      return 0;
    case LB_ADDSTRING: {
      size_t at = (StyleOf(hwnd) & LBS_SORT) ? SortedListPosition(s->entries, text) : s->entries.size();
      return Insert(hwnd, s, at, text);
    }
    case LB_INSERTSTRING: {
      // Any negative index appends, and an index equal to the count does the same; only larger
      // ones are refused.
      size_t at = intptr_t(wParam) < 0 ? s->entries.size() : size_t(wParam);
      if (at > s->entries.size()) return LB_ERR;
      return Insert(hwnd, s, at, text);
    }
    case LB_DELETESTRING:
      if (!Valid(s, wParam)) return LB_ERR;
      s->entries.erase(s->entries.begin() + long(wParam));
      // With entry 5 selected, deleting 5 clears the selection, deleting 2 makes it 4 and deleting
      // 7 leaves it alone.
      if (s->selected == int(wParam))
        s->selected = -1;
      else if (s->selected > int(wParam))
        --s->selected;
      Refresh(hwnd, s);
      return LRESULT(s->entries.size());
    case LB_RESETCONTENT:
      s->entries.clear();
      s->selected = -1;
      s->top = 0;
      Refresh(hwnd, s);
      return 0;
    case LB_GETCOUNT:
      return Count(s);
    case LB_GETCURSEL:
      return s->selected;
    case LB_GETSEL:
      return Valid(s, wParam) ? LRESULT(s->selected == int(wParam)) : LB_ERR;
    case LB_SETCURSEL:
      // An index that names no entry clears the selection (and answers LB_ERR).
      s->selected = Valid(s, wParam) ? int(wParam) : -1;
      ShowRow(hwnd, s, s->selected);
      return s->selected < 0 ? LB_ERR : s->selected;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return FindListEntry(s->entries, wParam, text, message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      LRESULT found = FindListEntry(s->entries, wParam, text, false);
      if (found == LB_ERR) return LB_ERR;
      // Set directly instead of through Choose, so the parent is not notified. A failed search has
      // already returned with the old selection intact.
      s->selected = int(found);
      ShowRow(hwnd, s, s->selected);
      return found;
    }
    case LB_GETTEXT:
      return AnswerEntryQuery(s->entries, EntryQuery::Text, wParam, lParam);
    case LB_GETTEXTLEN:
      return AnswerEntryQuery(s->entries, EntryQuery::TextLength, wParam, lParam);
    case LB_GETITEMDATA:
      return AnswerEntryQuery(s->entries, EntryQuery::Data, wParam, lParam);
    case LB_SETITEMDATA:
      return AnswerEntryQuery(s->entries, EntryQuery::SetData, wParam, lParam);
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETTOPINDEX:
      if (!Valid(s, wParam)) return LB_ERR;
      s->top = int(wParam);
      Refresh(hwnd, s);
      return 0;
    case LB_GETITEMHEIGHT:
      return ControlLineHeight(hwnd);
    case LB_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      // Index 0 is accepted for an empty list, so a caller can learn where the first row would be.
      if (!r || (!Valid(s, wParam) && !(wParam == 0 && s->entries.empty()))) return LB_ERR;
      RECT client{};
      GetClientRect(hwnd, &client);
      int height = ControlLineHeight(hwnd);
      // Relative to the first row shown, so entries scrolled off the top get negative coordinates:
      // index 1 with top 3 and height 16 gives -32.
      int y = (int(wParam) - s->top) * height;
      *r = RECT{client.left, y, client.right, y + height};
      return 1;
    }
    case LB_ITEMFROMPOINT: {
      // The nearest entry, and in the high word whether the point lies
      // outside every entry's row.
      int row = RowAt(hwnd, s, short(HIWORD(lParam)));
      if (row >= 0) return MAKELPARAM(WORD(row), 0);
      return MAKELPARAM(WORD(std::max(0, Count(s) - 1)), 1);
    }
    case WM_VSCROLL: {
      int target = 0;
      if (RowScrollTarget(UINT(LOWORD(wParam)), UINT(HIWORD(wParam)), s->top, Visible(hwnd), Count(s), &target)) {
        s->top = target;
        Refresh(hwnd, s);
      }
      return 0;
    }
    case WM_KEYDOWN:
      KeyDown(hwnd, s, UINT(wParam));
      return 0;
    case WM_CHAR: {
      // A typed character moves to the next entry that begins with it.
      if (static_cast<unsigned char>(wParam) < 0x20) return 0;
      const char typed[2] = {char(wParam), 0};
      LRESULT found = FindListEntry(s->entries, s->selected < 0 ? WPARAM(-1) : WPARAM(s->selected), typed, false);
      if (found != LB_ERR) Choose(hwnd, s, int(found));
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      int row = RowAt(hwnd, s, short(HIWORD(lParam)));
      if (row >= 0) Choose(hwnd, s, row);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      // This only reports; the selection was made by the button press before it.
      if (RowAt(hwnd, s, short(HIWORD(lParam))) >= 0) Notify(hwnd, LBN_DBLCLK);
      return 0;
    case WM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, which avoids a flash before Paint fills it.
      return 1;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace qv::win

void CListBox::GetText(int index, CString& text) const {
  // Asks for the length first to size the buffer, and a negative answer means the index names no
  // entry. The extra byte below is for the terminating zero, and ReleaseBuffer then sets the
  // length to n.
  int n = GetTextLen(index);
  if (n < 0) {
    text.Empty();
    return;
  }
  char* buffer = text.GetBuffer(n + 1);
  SendMessage(LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer));
  text.ReleaseBuffer(n);
}
