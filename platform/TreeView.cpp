// The "SysTreeView32" class: the item tree, the rows it shows, the mouse
// and keys, and its drawing.
#include "platform/TreeView.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ControlsInternal.h"
#include "platform/wingdi.h"

namespace qv::win {
namespace {

using ItemId = uintptr_t;

// One item and its place in the tree. The tree is held as ids rather than pointers: siblings form
// a doubly linked list, and a parent keeps the first and last of its children, so linking in or
// unlinking one item touches only its neighbours and its parent.
struct Item {
  std::string text;
  LPARAM data = 0;
  // An id of 0 means none. A parent of 0 marks an item at the root, whose list ends are then
  // TreeState's firstRoot and lastRoot.
  ItemId parent = 0, first = 0, last = 0, prev = 0, next = 0;
  // Kept even while the item has no children, so children inserted later under an unfolded item
  // show at once.
  bool expanded = false;
  // Where the item stands among the rows; valid while rowGeneration is the
  // tree's own.
  int row = 0;
  // Starts at 0 while the tree's generation starts at 1, so an item that has not been walked yet
  // does not pass for a shown one.
  unsigned rowGeneration = 0;
};

// A row shown: its item, its depth and, for the first 64 levels, whether
// the ancestor (or the item) at each level has a sibling after it (the
// vertical lines that pass the row).
struct Row {
  ItemId id;
  int depth;
  uint64_t lines;
};

// The state of one tree window, made by StateOf and owned by the window. The map is the tree
// itself; rows is a flat list derived from it, to be read only after EnsureRows.
struct TreeState : WindowExtra {
  std::unordered_map<ItemId, Item> items;
  ItemId firstRoot = 0, lastRoot = 0;
  // Counts up from 1, since 0 stands for no item, and is not reset when the tree is emptied.
  ItemId nextId = 1;
  ItemId caret = 0;
  // Index in rows of the row drawn at the top of the client area.
  int top = 0;
  // Set by a change that can alter which rows show or how many fit; EnsureRows clears it.
  bool rowsStale = true;
  unsigned rowGeneration = 1;
  std::vector<Row> rows;

  // Looks an id up without adding it. The map's [] would create an empty item for an unknown id,
  // so ids that come from outside pass through here first and [] is kept for ids known to exist.
  Item* Get(ItemId id) {
    auto it = items.find(id);
    return it == items.end() ? nullptr : &it->second;
  }
};

constexpr int kIndent = 19;

// Makes the state on first use, so it is there for whichever message comes first. The cast holds
// only because a tree window's extra is always a TreeState. Null when the window is not found.
TreeState* StateOf(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (!w->extra) w->extra = std::make_unique<TreeState>();
  return static_cast<TreeState*>(w->extra.get());
}

DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongPtr(hwnd, GWL_STYLE)); }
// A handle is the id itself in pointer form and points at nothing, so it must not be dereferenced.
// Id 0 and the null handle stand for each other.
ItemId IdOf(HTREEITEM h) { return reinterpret_cast<ItemId>(h); }
HTREEITEM HandleOf(ItemId id) { return reinterpret_cast<HTREEITEM>(id); }
// Three pixels more than the font's line, but at least 16: a line of 12 gives 16, a line of 20
// gives 23. Painting, hit testing and scrolling share this height and must agree on it.
int RowHeight(HWND hwnd) { return std::max(ControlLineHeight(hwnd) + 3, 16); }

// The rows, worked out again after a change: the items whose ancestors
// are all unfolded, in order.
void EnsureRows(HWND hwnd, TreeState* s) {
  if (!s->rowsStale) return;
  s->rowsStale = false;
  s->rows.clear();
  // A new generation disowns the row numbers of the previous walk at one stroke; items folded away
  // are not visited and keep an older number, which RowOf reads as not shown.
  unsigned generation = ++s->rowGeneration;
  ItemId id = s->firstRoot;
  int depth = 0;
  uint64_t lines = 0;
  while (id) {
    Item& item = s->items[id];
    if (depth < 64) {
      uint64_t bit = uint64_t(1) << depth;
      lines = (lines & (bit - 1)) | (item.next ? bit : 0);
    }
    item.row = int(s->rows.size());
    item.rowGeneration = generation;
    s->rows.push_back(Row{id, depth, lines});
    if (item.expanded && item.first) {
      id = item.first;
      ++depth;
      continue;
    }
    // With no child to enter, climbs until an item has a sibling after it, taking depth down in
    // step. Climbing past the last root gives id 0, which ends the walk.
    while (id && !s->items[id].next) {
      id = s->items[id].parent;
      --depth;
    }
    if (id) id = s->items[id].next;
  }
  int visible = VisibleRows(hwnd, RowHeight(hwnd));
  // Folding or deleting may leave fewer rows than the old top, so it is brought back into range
  // before anything draws from it.
  s->top = ClampTopRow(s->top, int(s->rows.size()), visible);
  SetRowScrollBar(hwnd, int(s->rows.size()), visible, s->top);
}

// Only marks the rows and asks for a repaint; the walk waits for the next EnsureRows, in Paint or
// in a query, so a run of changes shares one walk.
void Changed(HWND hwnd, TreeState* s) {
  s->rowsStale = true;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The row of a shown item, -1 for one folded away.
int RowOf(HWND hwnd, TreeState* s, ItemId id) {
  EnsureRows(hwnd, s);
  const Item* item = s->Get(id);
  return item && item->rowGeneration == s->rowGeneration ? item->row : -1;
}

// Takes a wanted top row, which may be out of range, and clamps it. Nothing is redrawn when the
// top stays as it was.
void ScrollToRow(HWND hwnd, TreeState* s, int top) {
  EnsureRows(hwnd, s);
  int visible = VisibleRows(hwnd, RowHeight(hwnd));
  top = ClampTopRow(top, int(s->rows.size()), visible);
  if (top == s->top) return;
  s->top = top;
  SetRowScrollBar(hwnd, int(s->rows.size()), visible, s->top);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Links a new item in among its siblings and returns its handle, or 0 when the parent is unknown
// or the item to follow is not a child of that parent. These checks come before the first change,
// so a refused insertion leaves the tree as it was.
LRESULT Insert(HWND hwnd, TreeState* s, const TVINSERTSTRUCTA* in) {
  if (!in) return 0;
  ItemId parent = in->hParent == TVI_ROOT || !in->hParent ? 0 : IdOf(in->hParent);
  if (parent && !s->Get(parent)) return 0;
  ItemId& first = parent ? s->items[parent].first : s->firstRoot;
  ItemId& last = parent ? s->items[parent].last : s->lastRoot;
  ItemId after = 0;  // the sibling it follows; 0: first
  if (in->hInsertAfter == TVI_LAST || !in->hInsertAfter)
    after = last;
  else if (in->hInsertAfter != TVI_FIRST) {
    const Item* a = s->Get(IdOf(in->hInsertAfter));
    if (!a || a->parent != parent) return 0;
    after = IdOf(in->hInsertAfter);
  }
  ItemId id = s->nextId++;
  Item item;
  if ((in->item.mask & TVIF_TEXT) && in->item.pszText) item.text = in->item.pszText;
  if (in->item.mask & TVIF_PARAM) item.data = in->item.lParam;
  // The state counts only where stateMask selects it, so an expanded bit outside the mask leaves
  // the item folded.
  if (in->item.mask & TVIF_STATE) item.expanded = (in->item.state & in->item.stateMask & TVIS_EXPANDED) != 0;
  item.parent = parent;
  item.prev = after;
  // Placed first, the new item precedes the old first one. With siblings A and C, inserting after
  // A gives prev A and next C.
  item.next = after ? s->items[after].next : first;
  // References into the map are taken again after the insertion.
  s->items.emplace(id, std::move(item));
  Item& placed = s->items[id];
  if (placed.prev) s->items[placed.prev].next = id;
  if (placed.next) s->items[placed.next].prev = id;
  ItemId& firstAgain = parent ? s->items[parent].first : s->firstRoot;
  ItemId& lastAgain = parent ? s->items[parent].last : s->lastRoot;
  // An item without a neighbour on one side is the end of the list on that side; in an empty list
  // it becomes both first and last.
  if (!placed.prev) firstAgain = id;
  if (!placed.next) lastAgain = id;
  Changed(hwnd, s);
  return reinterpret_cast<LRESULT>(HandleOf(id));
}

// Fills in the header and sends WM_NOTIFY to the parent, returning its answer, or 0 without a
// parent. The header may be the first member of a larger structure, which the receiver reaches by
// casting the pointer back.
LRESULT Notify(HWND hwnd, NMHDR* header, UINT code) {
  header->hwndFrom = hwnd;
  header->idFrom = UINT_PTR(GetDlgCtrlID(hwnd));
  header->code = code;
  HWND parent = GetParent(hwnd);
  return parent ? SendMessage(parent, WM_NOTIFY, WPARAM(header->idFrom), reinterpret_cast<LPARAM>(header)) : 0;
}

// Moves the caret, with id 0 for none, and tells the parent. Choosing the current caret again
// sends nothing. The parent's answer is ignored, so it cannot refuse the change.
void Select(HWND hwnd, TreeState* s, ItemId id) {
  if (id == s->caret) return;
  NMTREEVIEWA nm{};
  nm.itemOld.hItem = HandleOf(s->caret);
  nm.itemNew.hItem = HandleOf(id);
  nm.itemOld.mask = nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM;
  // An item no longer in the map leaves lParam at 0, as when Delete clears the caret; the handle
  // is still passed.
  if (const Item* old = s->Get(s->caret)) nm.itemOld.lParam = old->data;
  if (const Item* now = s->Get(id)) nm.itemNew.lParam = now->data;
  // The caret is set before the notification, so a parent that asks for the selection while
  // handling it gets the new item.
  s->caret = id;
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(hwnd, &nm.hdr, TVN_SELCHANGED);
}

// Removes an item with everything below it, or the whole tree for id 0. A caret among the removed
// items is cleared, not moved to a neighbour. False only for an unknown id.
bool Delete(HWND hwnd, TreeState* s, ItemId id) {
  if (!id) {
    bool hadCaret = s->caret != 0;
    s->items.clear();
    s->firstRoot = s->lastRoot = 0;
    s->top = 0;
    if (hadCaret) Select(hwnd, s, 0);
    Changed(hwnd, s);
    return true;
  }
  Item* item = s->Get(id);
  if (!item) return false;
  // Takes the item out of its sibling list before erasing it; the items below need no such care,
  // as they all go.
  if (item->prev) s->items[item->prev].next = item->next;
  if (item->next) s->items[item->next].prev = item->prev;
  ItemId& first = item->parent ? s->items[item->parent].first : s->firstRoot;
  ItemId& last = item->parent ? s->items[item->parent].last : s->lastRoot;
  if (first == id) first = item->next;
  if (last == id) last = item->prev;
  bool caretGone = false;
  // A list of items still to erase stands in for recursion, so a very deep tree cannot exhaust the
  // call stack. Each item's children are listed before it is erased, because its links go with it.
  std::vector<ItemId> pending{id};
  while (!pending.empty()) {
    ItemId gone = pending.back();
    pending.pop_back();
    for (ItemId c = s->items[gone].first; c; c = s->items[c].next) pending.push_back(c);
    caretGone |= gone == s->caret;
    s->items.erase(gone);
  }
  if (caretGone) Select(hwnd, s, 0);
  Changed(hwnd, s);
  return true;
}

// Folds, unfolds or toggles an item. True means the item exists, even if it was already in the
// state asked for.
bool Expand(HWND hwnd, TreeState* s, ItemId id, UINT code) {
  Item* item = s->Get(id);
  if (!item) return false;
  // TVE_TOGGLE is 3, both TVE_COLLAPSE (1) and TVE_EXPAND (2), so both bits must be tested before
  // the expand bit alone.
  bool to = (code & TVE_TOGGLE) == TVE_TOGGLE ? !item->expanded : (code & TVE_EXPAND) != 0;
  if (to == item->expanded) return true;
  item->expanded = to;
  // Folding away the caret's row moves the caret to the folded item.
  if (!to && s->caret) {
    // Climbs from the caret's parent, so a caret on the folded item itself stays, while one at any
    // depth below it is caught.
    for (ItemId a = s->Get(s->caret) ? s->items[s->caret].parent : 0; a; a = s->items[a].parent)
      if (a == id) {
        Select(hwnd, s, id);
        break;
      }
  }
  Changed(hwnd, s);
  return true;
}

// Unfolds the ancestors, then scrolls no further than TopShowingRow asks. The item itself is not
// unfolded, and an unknown id does nothing.
void EnsureVisible(HWND hwnd, TreeState* s, ItemId id) {
  if (!s->Get(id)) return;
  for (ItemId a = s->items[id].parent; a; a = s->items[a].parent)
    if (!s->items[a].expanded) {
      s->items[a].expanded = true;
      s->rowsStale = true;
    }
  // With each ancestor unfolded, the rebuilt list must contain the item, so the row is not -1
  // here.
  int row = RowOf(hwnd, s, id);
  ScrollToRow(hwnd, s, TopShowingRow(row, s->top, VisibleRows(hwnd, RowHeight(hwnd))));
  // Needed besides ScrollToRow, which does not repaint when the top row stays the same although
  // ancestors may just have unfolded.
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Where a row's parts begin: its +/- box column and its label.
int LabelLeft(HWND hwnd, int depth) {
  // Lines at the root give root items a column of their own, which shifts every label by one
  // level. At depth 0 the label begins at 3 without the style and at 22 with it; at depth 2 with
  // it, at 3 * 19 + 3 = 60.
  int level = depth + ((StyleOf(hwnd) & TVS_LINESATROOT) ? 1 : 0);
  return level * kIndent + 3;
}

// Measures in the control's font on a screen DC, so it also works outside painting. The old font
// is put back before the DC is released.
int TextWidth(HWND hwnd, const std::string& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return int(size.cx);
}

// The rectangle is relative to the current top row, so a row scrolled out of view gets coordinates
// outside the client area. For textOnly the row must be a valid index into up-to-date rows.
RECT RowRect(HWND hwnd, TreeState* s, int row, bool textOnly) {
  RECT client{};
  GetClientRect(hwnd, &client);
  int h = RowHeight(hwnd);
  int y = (row - s->top) * h;
  if (!textOnly) return RECT{client.left, y, client.right, y + h};
  const Row& r = s->rows[size_t(row)];
  int left = LabelLeft(hwnd, r.depth);
  // The 4 extra pixels leave a margin of 2 on either side of the text, which Paint draws 2 pixels
  // in from the label's left.
  return RECT{left, y, left + TextWidth(hwnd, s->items[r.id].text) + 4, y + h};
}

// Finds the row from the height alone, then the part of it from x. A point outside the client area
// or below the last row gives 0 and TVHT_NOWHERE.
ItemId HitTest(HWND hwnd, TreeState* s, POINT p, UINT* flags) {
  EnsureRows(hwnd, s);
  RECT client{};
  GetClientRect(hwnd, &client);
  *flags = TVHT_NOWHERE;
  if (p.x < client.left || p.x >= client.right || p.y < client.top || p.y >= client.bottom) return 0;
  // With top 10 and rows 16 high, y = 40 falls in row 10 + 2 = 12.
  int row = s->top + p.y / RowHeight(hwnd);
  if (row >= int(s->rows.size())) return 0;
  const Row& r = s->rows[size_t(row)];
  RECT label = RowRect(hwnd, s, row, true);
  const Item& item = s->items[r.id];
  if (p.x >= label.left && p.x < label.right)
    *flags = TVHT_ONITEMLABEL;
  else if (p.x >= label.right)
    *flags = TVHT_ONITEMRIGHT;
  else if (p.x >= label.left - kIndent && item.first && (StyleOf(hwnd) & TVS_HASBUTTONS) &&
           (r.depth > 0 || (StyleOf(hwnd) & TVS_LINESATROOT)))
    *flags = TVHT_ONITEMBUTTON;
  else
    *flags = TVHT_ONITEMINDENT;
  return r.id;
}

// Selects the item at a row and scrolls it into view. Callers may pass a row out of range: it is
// clamped, so -1 means the first row and a huge number the last.
void MoveCaret(HWND hwnd, TreeState* s, int row) {
  EnsureRows(hwnd, s);
  if (s->rows.empty()) return;
  row = std::clamp(row, 0, int(s->rows.size()) - 1);
  // The id is copied out because the parent, told of the selection, may change the tree and have
  // the rows rebuilt.
  ItemId id = s->rows[size_t(row)].id;
  Select(hwnd, s, id);
  EnsureVisible(hwnd, s, id);
}

void KeyDown(HWND hwnd, TreeState* s, UINT key) {
  int row = s->caret ? RowOf(hwnd, s, s->caret) : -1;
  // A page is one row less than fits, so one row stays in sight as a reference: 10 visible rows
  // move the caret by 9. It is at least 1, so the key still moves in a tiny window.
  int page = std::max(1, VisibleRows(hwnd, RowHeight(hwnd)) - 1);
  Item* item = s->Get(s->caret);
  switch (key) {
    case VK_DOWN: MoveCaret(hwnd, s, row + 1); break;
    case VK_UP: MoveCaret(hwnd, s, row < 0 ? 0 : row - 1); break;
    case VK_HOME: MoveCaret(hwnd, s, 0); break;
    // Far above any real row count, this is clamped to the last row, while adding to it would not
    // overflow an int.
    case VK_END: MoveCaret(hwnd, s, 1 << 30); break;
    case VK_NEXT: MoveCaret(hwnd, s, row + page); break;
    case VK_PRIOR: MoveCaret(hwnd, s, row < 0 ? 0 : row - page); break;
    case VK_LEFT:
      // Folds an unfolded item, else goes to its parent.
      if (!item) break;
      // An unfolded item without children has nothing to fold, so Left goes on to its parent.
      if (item->expanded && item->first)
        Expand(hwnd, s, s->caret, TVE_COLLAPSE);
      else if (item->parent)
        MoveCaret(hwnd, s, RowOf(hwnd, s, item->parent));
      break;
    case VK_RIGHT:
      // Unfolds a folded item, else goes to its first child.
      if (!item || !item->first) break;
      if (!item->expanded)
        Expand(hwnd, s, s->caret, TVE_EXPAND);
      else
        MoveCaret(hwnd, s, RowOf(hwnd, s, item->first));
      break;
  }
}

// Draws a vertical line when both x are equal, else a horizontal one; the end coordinate is left
// out.
void DottedLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  // Every other pixel, as the control draws its lines.
  if (x0 == x1) {
    // Starts on a pixel where x + y is even, so lines drawn row by row join without a break in the
    // pattern. For x 12 and y0 5 the parities differ, so the first dot is at y 6.
    for (int y = y0 + ((y0 ^ x0) & 1); y < y1; y += 2) SetPixel(dc, x0, y, colour);
  } else {
    for (int x = x0 + ((x0 ^ y0) & 1); x < x1; x += 2) SetPixel(dc, x, y0, colour);
  }
}

// Draws the rows from the top one down to the client area's lower edge, each in the order lines,
// box, label, since the later parts cover the earlier. BeginPaint and EndPaint must stay paired,
// also when there is nothing to draw.
void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  TreeState* s = StateOf(hwnd);
  if (dc && s) {
    EnsureRows(hwnd, s);
    RECT client{};
    GetClientRect(hwnd, &client);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
    bool enabled = IsWindowEnabled(hwnd);
    // Fills the whole client area, which is why WM_ERASEBKGND can report the background as done.
    FillSolid(dc, client, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    DWORD style = StyleOf(hwnd);
    const bool atRoot = style & TVS_LINESATROOT;
    const COLORREF lineColour = GetSysColor(COLOR_GRAYTEXT);
    int h = RowHeight(hwnd);
    TEXTMETRICA tm{};
    // Must follow the selection of the control's font, as the text's height is used to centre it
    // in the row.
    GetTextMetricsA(dc, &tm);
    for (int row = s->top, y = 0; row < int(s->rows.size()) && y < client.bottom; ++row, y += h) {
      const Row& r = s->rows[size_t(row)];
      const Item& item = s->items[r.id];
      int label = LabelLeft(hwnd, r.depth);
      int mid = y + h / 2;
      int boxX = label - kIndent / 2 - 2;  // the centre of the +/- column
      bool hasColumn = r.depth > 0 || atRoot;
      if ((style & TVS_HASLINES) && hasColumn) {
        // The lines of the ancestors that go on below this row.
        for (int level = atRoot ? 0 : 1; level < r.depth && level < 64; ++level) {
          if (!(r.lines & (uint64_t(1) << level))) continue;
          int x = LabelLeft(hwnd, level) - kIndent / 2 - 2;
          // x grows with the level, so further levels would lie outside too.
          if (x > client.right) break;
          DottedLine(dc, x, y, x, y + h, lineColour);
        }
        // Levels from 64 on have no bit in lines, so the item's own link answers for them.
        bool more = r.depth < 64 ? (r.lines & (uint64_t(1) << r.depth)) != 0 : item.next != 0;
        bool above = item.prev || item.parent;
        // The first root has nothing above it and starts at the middle; a last sibling stops
        // there, which forms the corner with the horizontal line.
        DottedLine(dc, boxX, above ? y : mid, boxX, more ? y + h : mid + 1, lineColour);
        DottedLine(dc, boxX, mid, label - 1, mid, lineColour);
      }
      if ((style & TVS_HASBUTTONS) && hasColumn && item.first) {
        // A box 9 pixels square centred on the lines; filling it first hides the lines that cross
        // it.
        RECT box{boxX - 4, mid - 4, boxX + 5, mid + 5};
        FillSolid(dc, box, GetSysColor(COLOR_WINDOW));
        FillSolid(dc, {box.left, box.top, box.right, box.top + 1}, lineColour);
        FillSolid(dc, {box.left, box.bottom - 1, box.right, box.bottom}, lineColour);
        FillSolid(dc, {box.left, box.top, box.left + 1, box.bottom}, lineColour);
        FillSolid(dc, {box.right - 1, box.top, box.right, box.bottom}, lineColour);
        COLORREF mark = GetSysColor(COLOR_WINDOWTEXT);
        FillSolid(dc, {boxX - 2, mid, boxX + 3, mid + 1}, mark);
        // The upright stroke turns the minus into a plus, the sign of a folded item.
        if (!item.expanded) FillSolid(dc, {boxX, mid - 2, boxX + 1, mid + 3}, mark);
      }
      // The label lies right of the client area, so measuring and drawing its text is skipped; the
      // lines and box to its left may still show.
      if (label > client.right) continue;
      bool caret = r.id == s->caret;
      RECT text{label, y + 1, label + TextWidth(hwnd, item.text) + 4, y + h - 1};
      // The caret stays highlighted without the focus only under TVS_SHOWSELALWAYS; otherwise it
      // turns to the button face colour, and the text colour below follows the same choice.
      if (caret) FillSolid(dc, text, GetSysColor(GetFocus() == hwnd || (style & TVS_SHOWSELALWAYS) ? COLOR_HIGHLIGHT
                                                                                                 : COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(!enabled                             ? COLOR_GRAYTEXT
                                   : caret && GetFocus() == hwnd        ? COLOR_HIGHLIGHTTEXT
                                   : caret && (style & TVS_SHOWSELALWAYS) ? COLOR_HIGHLIGHTTEXT
                                                                        : COLOR_WINDOWTEXT));
      TextOutA(dc, label + 2, y + (h - tm.tmHeight) / 2, item.text.c_str(), int(item.text.size()));
    }
    SelectObject(dc, oldFont);
  }
  EndPaint(hwnd, &ps);
}

// Answers the TVGN_ queries with a handle, null when there is no such item or the id is unknown.
LRESULT GetNext(HWND hwnd, TreeState* s, UINT code, ItemId id) {
  const Item* item = s->Get(id);
  ItemId found = 0;
  switch (code) {
    case TVGN_ROOT: found = s->firstRoot; break;
    case TVGN_CARET: found = s->caret; break;
    case TVGN_NEXT: found = item ? item->next : 0; break;
    case TVGN_PREVIOUS: found = item ? item->prev : 0; break;
    case TVGN_PARENT: found = item ? item->parent : 0; break;
    // Id 0 stands for the invisible root, whose first child is the first root item.
    case TVGN_CHILD: found = item ? item->first : id == 0 ? s->firstRoot : 0; break;
    case TVGN_FIRSTVISIBLE:
      EnsureRows(hwnd, s);
      found = s->top < int(s->rows.size()) ? s->rows[size_t(s->top)].id : 0;
      break;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      // Visible here means not folded away: the neighbour is taken from the whole row list,
      // whether or not it is scrolled into view. A folded-away item has no such neighbour.
      int row = item ? RowOf(hwnd, s, id) : -1;
      if (row < 0) break;
      row += code == TVGN_NEXTVISIBLE ? 1 : -1;
      if (row >= 0 && row < int(s->rows.size())) found = s->rows[size_t(row)].id;
      break;
    }
  }
  return reinterpret_cast<LRESULT>(HandleOf(found));
}

// Fills in the fields the mask asks for, and returns FALSE for a null structure or unknown handle.
// The text goes into the caller's buffer.
LRESULT GetItem(TreeState* s, TVITEMA* tv) {
  Item* item = tv ? s->Get(IdOf(tv->hItem)) : nullptr;
  if (!item) return FALSE;
  if ((tv->mask & TVIF_TEXT) && tv->pszText && tv->cchTextMax > 0) {
    // Room is kept for the closing zero, so a longer text is cut: with cchTextMax 5, "folder"
    // comes back as "fold". The call still returns TRUE.
    size_t n = std::min(item->text.size(), size_t(tv->cchTextMax) - 1);
    std::memcpy(tv->pszText, item->text.data(), n);
    tv->pszText[n] = 0;
  }
  if (tv->mask & TVIF_PARAM) tv->lParam = item->data;
  // The selected bit is not stored but worked out from the caret. A stateMask of 0 is taken as
  // asking for every bit.
  if (tv->mask & TVIF_STATE)
    tv->state = ((item->expanded ? TVIS_EXPANDED : 0) | (IdOf(tv->hItem) == s->caret ? TVIS_SELECTED : 0)) &
                (tv->stateMask ? tv->stateMask : ~0u);
  if (tv->mask & TVIF_CHILDREN) tv->cChildren = item->first ? 1 : 0;
  return TRUE;
}

LRESULT SetItem(HWND hwnd, TreeState* s, const TVITEMA* tv) {
  Item* item = tv ? s->Get(IdOf(tv->hItem)) : nullptr;
  if (!item) return FALSE;
  if ((tv->mask & TVIF_TEXT) && tv->pszText) item->text = tv->pszText;
  if (tv->mask & TVIF_PARAM) item->data = tv->lParam;
  // Of the state, only the expanded bit can be set here. It alone makes the rows stale, since text
  // and data do not alter which rows show.
  if ((tv->mask & TVIF_STATE) && (tv->stateMask & TVIS_EXPANDED)) {
    item->expanded = (tv->state & TVIS_EXPANDED) != 0;
    s->rowsStale = true;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

}  // namespace

// Entry point for the window's messages: each handler gets the same TreeState, and messages
// without a case go to DefWindowProc.
LRESULT TreeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TreeState* s = StateOf(hwnd);
  if (!s) return 0;
  switch (message) {
    case WM_GETDLGCODE:
      // Tells a dialog to leave the arrow keys and characters to this control instead of using
      // them to move between controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_CREATE:
    case WM_SIZE:
    case WM_SETFONT:
      // The default handling runs first so that the new font is in place before the rows are laid
      // out again; the row height, and so the number of rows that fit, depends on it.
      if (message == WM_SETFONT) DefWindowProc(hwnd, message, wParam, lParam);
      Changed(hwnd, s);
      return 0;
    case TVM_INSERTITEM:
      return Insert(hwnd, s, reinterpret_cast<const TVINSERTSTRUCTA*>(lParam));
    case TVM_DELETEITEM: {
      auto item = reinterpret_cast<HTREEITEM>(lParam);
      return Delete(hwnd, s, item == TVI_ROOT || !item ? 0 : IdOf(item));
    }
    case TVM_EXPAND:
      return Expand(hwnd, s, IdOf(reinterpret_cast<HTREEITEM>(lParam)), UINT(wParam));
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return FALSE;
      HTREEITEM h;
      // The caller passes the item's handle in the first bytes of the rectangle that receives the
      // answer, so it is read before the rectangle is written. The copy also avoids reading a
      // pointer through a RECT, whose alignment may be smaller.
      std::memcpy(&h, r, sizeof h);
      int row = RowOf(hwnd, s, IdOf(h));
      if (row < 0) return FALSE;
      *r = RowRect(hwnd, s, row, wParam != 0);
      return TRUE;
    }
    case TVM_GETCOUNT:
      return LRESULT(s->items.size());
    case TVM_GETINDENT:
      return kIndent;
    case TVM_GETNEXTITEM:
      return GetNext(hwnd, s, UINT(wParam), IdOf(reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
      if (wParam != TVGN_CARET) return FALSE;
      ItemId id = IdOf(reinterpret_cast<HTREEITEM>(lParam));
      // A null handle is allowed and clears the selection; an unknown one is refused.
      if (id && !s->Get(id)) return FALSE;
      Select(hwnd, s, id);
      if (id) EnsureVisible(hwnd, s, id);
      return TRUE;
    }
    case TVM_GETITEM:
      return GetItem(s, reinterpret_cast<TVITEMA*>(lParam));
    case TVM_SETITEM:
      return SetItem(hwnd, s, reinterpret_cast<const TVITEMA*>(lParam));
    case TVM_GETVISIBLECOUNT:
      return VisibleRows(hwnd, RowHeight(hwnd));
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!info) return 0;
      info->hItem = HandleOf(HitTest(hwnd, s, info->pt, &info->flags));
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_ENSUREVISIBLE:
      EnsureVisible(hwnd, s, IdOf(reinterpret_cast<HTREEITEM>(lParam)));
      return TRUE;
    case WM_VSCROLL: {
      // Brings the top row and the row count up to date before the target is worked out from them.
      EnsureRows(hwnd, s);
      int target = 0;
      if (RowScrollTarget(UINT(LOWORD(wParam)), UINT(HIWORD(wParam)), s->top, VisibleRows(hwnd, RowHeight(hwnd)),
                          int(s->rows.size()), &target))
        ScrollToRow(hwnd, s, target);
      return 0;
    }
    case WM_KEYDOWN:
      KeyDown(hwnd, s, UINT(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(hwnd);
      UINT flags = 0;
      ItemId id = HitTest(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &flags);
      if (!id) return 0;
      // A press on the box folds without selecting the item. A double click there comes as a press
      // and then a double click, so it toggles twice.
      if (flags & TVHT_ONITEMBUTTON)
        Expand(hwnd, s, id, TVE_TOGGLE);
      else {
        Select(hwnd, s, id);
        // Expand looks the id up again, so it does nothing if the parent deleted the item on being
        // told of the selection.
        if (message == WM_LBUTTONDBLCLK) Expand(hwnd, s, id, TVE_TOGGLE);
      }
      return 0;
    }
    case WM_RBUTTONDOWN: {
      SetFocus(hwnd);
      // A parent that answers NM_RCLICK with non-zero has handled it.
      NMHDR nm{};
      if (Notify(hwnd, &nm, NM_RCLICK)) return 0;
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_CONTEXTMENU carries a screen point, while the mouse message gives a client one.
      ClientToScreen(hwnd, &at);
      SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(at.x, at.y));
      return 0;
    }
    case WM_RBUTTONUP:
      return 0;  // the press asked for the menu already
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      // The colours of the caret, text and background depend on the focus and the enabled state,
      // so the window is drawn again.
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace qv::win

// Sends only the text, so the new item starts folded with data 0. The const_cast is sound because
// Insert only reads the text and copies it into the item.
HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTA in{};
  in.hParent = parent;
  in.hInsertAfter = after;
  in.item.mask = TVIF_TEXT;
  in.item.pszText = const_cast<LPSTR>(text);
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&in)));
}

HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* flags) const {
  TVHITTESTINFO info{point, 0, nullptr};
  SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
  if (flags) *flags = info.flags;
  return info.hItem;
}

// Writes the handle into the rectangle, where TVM_GETITEMRECT expects it. After FALSE for an item
// not shown, the rectangle therefore holds no usable coordinates.
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const {
  if (!rect) return FALSE;
  std::memcpy(rect, &item, sizeof item);
  return BOOL(SendMessage(TVM_GETITEMRECT, WPARAM(textOnly), reinterpret_cast<LPARAM>(rect)));
}

namespace {
BOOL ItemQuery(const CTreeCtrl& tree, TVITEMA* tv) {
  return BOOL(tree.SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(tv)));
}
}  // namespace

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  // The text's length is not asked for: the buffer grows until it holds it.
  for (int room = 256;; room *= 4) {
    std::string buffer(size_t(room), '\0');
    TVITEMA tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = buffer.data();
    tv.cchTextMax = room;
    if (!ItemQuery(*this, &tv)) return CString();
    size_t n = std::strlen(buffer.c_str());
    // A text that fills the buffer may have been cut, so it is read again with four times the
    // room. In 256, 254 characters are accepted; 255 cannot be told from a cut text and lead to a
    // buffer of 1024.
    if (n + 1 < size_t(room)) return CString(buffer.c_str());
  }
}

// A null text leaves the old one in place, as SetItem skips it.
BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCSTR text) {
  TVITEMA tv{};
  tv.mask = TVIF_TEXT | TVIF_HANDLE;
  tv.hItem = item;
  tv.pszText = const_cast<LPSTR>(text);
  return BOOL(SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv)));
}

// Gives 0 for an unknown item, which cannot be told from an item whose data is 0.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEMA tv{};
  tv.mask = TVIF_PARAM | TVIF_HANDLE;
  tv.hItem = item;
  return ItemQuery(*this, &tv) ? DWORD_PTR(tv.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  TVITEMA tv{};
  tv.mask = TVIF_PARAM | TVIF_HANDLE;
  tv.hItem = item;
  tv.lParam = LPARAM(data);
  return BOOL(SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv)));
}

// Returns the state bits within the mask; a mask of 0 gives them all, as GetItem reads it. An
// unknown item gives 0.
UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  TVITEMA tv{};
  tv.mask = TVIF_STATE | TVIF_HANDLE;
  tv.hItem = item;
  tv.stateMask = mask;
  return ItemQuery(*this, &tv) ? tv.state : 0;
}
