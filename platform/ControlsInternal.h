// Private to the window layer: the state the controls keep and the
// drawing of each control.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

// An entry of a list of texts (combo box, list box) with its item data.
struct ListEntry {
  std::string text;
  LRESULT data = 0;
};
// The first entry after `after` (from the top for -1 or an index past the
// end), wrapping round, that begins with the text or, exact, equals it;
// case ignored. An empty text finds nothing (-1).
LRESULT FindListEntry(const std::vector<ListEntry>& entries, WPARAM after, const char* text, bool exact);
// Where a sorted list puts a new entry: after every entry that does not
// sort after it.
size_t SortedListPosition(const std::vector<ListEntry>& entries, const char* text);

// The answers about one entry both lists give: its text (copied with its
// terminating zero to the buffer in lParam, when there is one) or the
// text's length, its item data, or new item data (TRUE); -1 for an index
// that names no entry.
enum class EntryQuery { Text, TextLength, Data, SetData };
LRESULT AnswerEntryQuery(std::vector<ListEntry>& entries, EntryQuery query, WPARAM index, LPARAM lParam);

// The control's font (WM_GETFONT), the dialog font when it has none.
HFONT ControlFont(HWND hwnd);
// The height of a line of text in the control's font.
int ControlLineHeight(HWND hwnd);
// Sends WM_COMMAND with the code to the parent of a child control.
void NotifyParent(HWND hwnd, UINT code);

// Rows of one height shown from a first visible row under a vertical
// scroll bar (list box, tree view).
// Whole rows the client area shows, at least one.
int VisibleRows(HWND hwnd, int rowHeight);
// The first row brought within [0, count - visible].
int ClampTopRow(int top, int count, int visible);
// The scroll bar (WS_VSCROLL windows) set to the rows: shown while they
// do not all fit.
void SetRowScrollBar(HWND hwnd, int count, int visible, int top);
// The first row a WM_VSCROLL code asks for (not yet clamped); false for a
// code that moves nothing (SB_ENDSCROLL).
bool RowScrollTarget(UINT code, UINT thumb, int top, int visible, int count, int* target);
// The first row that shows `row` whole, moving as little as it can.
int TopShowingRow(int row, int top, int visible);

void PaintButton(HWND hwnd);
void PaintStatic(HWND hwnd);
void PaintEdit(HWND hwnd);

}  // namespace qv::win
