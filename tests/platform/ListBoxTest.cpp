/*
 * Drives real list box windows by message, through the CListBox wrapper and from a dialog script,
 * and checks the answers, the parent's notifications, the scroll position and the drawn pixels.
 * The fixture makes one parent on demand and puts the lists in it; most steps use SendMessage, so
 * their effect can be checked at once without pumping. Drawing is the exception and needs Settle
 * before pixels are read. The last test sends random messages from a fixed seed and checks the
 * state after each one.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/CDialog.h"
#include "platform/ComboBox.h"
#include "platform/DialogScript.h"
#include "platform/DialogTemplate.h"
#include "platform/ListBox.h"
#include "platform/WindowLayer.h"
#include "tests/platform/WindowTestSupport.h"

namespace qvtest {
namespace {

class ListBoxTest : public WindowTest {
 protected:
  // The parent is made by the first call and shared by later ones. Lists in one test lie on top of
  // each other, which does not matter because messages are sent straight to their handles; the ids
  // tell them apart in notifications.
  HWND List(DWORD style, int id = 40, int height = 100) {
    if (!parent_) parent_ = Make("parent", nullptr, 0, {0, 0, 400, 300});
    return CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10, 150, height, parent_,
                          reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
  }
  // Reads the whole list back and also checks that LB_GETTEXT answers the length of the text it
  // copied. Texts must fit in 63 characters and the terminator.
  static std::vector<std::string> Entries(HWND list) {
    std::vector<std::string> out;
    int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buffer[64] = {};
      LRESULT len = SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buffer));
      EXPECT_EQ(len, LRESULT(strlen(buffer)));
      out.push_back(buffer);
    }
    return out;
  }
  static LRESULT Add(HWND list, const char* text) {
    return SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  // The parent's WM_COMMAND notifications, as "id:code".
  std::vector<std::string>& WatchNotifications() {
    // Both are static because a lambda can become a plain WNDPROC only if it captures nothing.
    // Call this after List has made the parent, and once per parent: a second call would store the
    // lambda itself as the old procedure, and it would then call itself without end.
    static std::vector<std::string> seen;
    static WNDPROC old;
    seen.clear();
    old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        parent_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
          if (m == WM_COMMAND) seen.push_back(std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)));
          return CallWindowProc(old, h, m, w, l);
        })));
    return seen;
  }
  // The WORD casts keep a negative coordinate within its own half; without them its sign bits
  // would spill into the other one.
  static LPARAM At(int x, int y) { return MAKELPARAM(WORD(x), WORD(y)); }
  HWND parent_ = nullptr;
};

TEST_F(ListBoxTest, EntriesAddInsertDeleteAndTheSelectionFollowsItsEntry) {
  HWND sorted = List(LBS_SORT);
  // The literal is split because a hex escape takes every hex digit that follows, and the "c" of
  // "clair" is one.
  for (const char* t : {"banana", "Apple", "\xC9" "clair", "cherry"}) Add(sorted, t);
  EXPECT_EQ(Entries(sorted), (std::vector<std::string>{"Apple", "banana", "cherry", "\xC9" "clair"}));
  HWND list = List(0, 41);
  for (const char* t : {"b", "A", "c"}) Add(list, t);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"b", "A", "c"}));

  // An index of 0 puts the text first and -1 appends it, here as entry 4. With five entries, 9 is
  // past the end and must leave the list as it was.
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("z")), 0);
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("end")), 4);
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("q")), LB_ERR);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"z", "b", "A", "c", "end"}));

  struct Row {
    UINT message;
    WPARAM index;
    LPARAM arg;
    LRESULT answer;
  } checks[] = {
      {LB_SETITEMDATA, 1, 77, TRUE}, {LB_GETITEMDATA, 1, 0, 77},        {LB_GETITEMDATA, 2, 0, 0},
      {LB_GETITEMDATA, 5, 0, LB_ERR}, {LB_SETITEMDATA, 5, 1, LB_ERR},   {LB_GETTEXT, 5, 0, LB_ERR},
      {LB_GETTEXTLEN, WPARAM(-1), 0, LB_ERR}, {LB_GETTEXTLEN, 4, 0, 3}, {LB_DELETESTRING, 5, 0, LB_ERR},
      {LB_GETCURSEL, 0, 0, LB_ERR},  {LB_SETCURSEL, 7, 0, LB_ERR},      {LB_GETSEL, 7, 0, LB_ERR},
  };
  // The rows run in order on one list: 77 is stored at entry 1 before it is read back, and entry 2
  // still has the default 0. Index 5 is the first one past the end.
  for (const Row& r : checks)
    EXPECT_EQ(SendMessage(list, r.message, r.index, r.arg), r.answer) << std::hex << r.message << " " << r.index;

  CListBox box;
  box.Attach(list);
  // Entry 3 is "c". Deleting "z" in front of it leaves four entries and moves "c" to 2.
  EXPECT_EQ(box.SetCurSel(3), 3);
  EXPECT_EQ(box.DeleteString(0), 4);
  EXPECT_EQ(box.GetCurSel(), 2);  // the selection follows its entry
  CString text;
  box.GetText(box.GetCurSel(), text);
  EXPECT_EQ(text, "c");
  EXPECT_EQ(box.GetItemData(0), 77u);  // the data went with "b"
  EXPECT_EQ(SendMessage(list, LB_GETSEL, 2, 0), 1);
  EXPECT_EQ(SendMessage(list, LB_GETSEL, 1, 0), 0);
  // Deleting the selected entry itself leaves no selection, not a neighbour. The list is now "b",
  // "A", "end".
  EXPECT_EQ(box.DeleteString(2), 3);
  EXPECT_EQ(box.GetCurSel(), LB_ERR);
  box.GetText(9, text);
  EXPECT_EQ(text, "");
  // A prefix is enough and case is ignored, so "EN" finds "end"; the exact search below needs the
  // whole entry and fails on "en".
  EXPECT_EQ(box.SelectString(-1, "EN"), 2);
  EXPECT_EQ(box.FindStringExact(-1, "en"), LB_ERR);
  EXPECT_EQ(box.FindString(0, "b"), 0);  // wraps round
  // LB_ERR is also the answer when -1 clears the selection as asked, so it does not mean failure
  // here.
  EXPECT_EQ(box.SetCurSel(-1), LB_ERR);
  EXPECT_EQ(box.GetCurSel(), LB_ERR);
  box.ResetContent();
  EXPECT_EQ(box.GetCount(), 0);
  box.Detach();
}

TEST_F(ListBoxTest, ClicksAndKeysSelectAndTellTheParentOnlyWithNotify) {
  HWND list = List(LBS_NOTIFY, 42);
  HWND quiet = List(0, 43);
  for (HWND h : {list, quiet})
    for (const char* t : {"one", "two", "three", "four"}) Add(h, t);
  // Watching starts after the entries are added, so the log holds only what the clicks and keys
  // below cause.
  std::vector<std::string>& seen = WatchNotifications();
  int row = int(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(row, 8);
  SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, At(5, row + row / 2));  // the second row
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, At(5, row + 1));  // the same: no change
  SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 6 * row));  // below the last: nothing
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  SendMessage(list, WM_LBUTTONDBLCLK, MK_LBUTTON, At(5, row + 1));
  // Down, down, down at the end (no change), home, up at the top (no change).
  for (UINT key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_HOME, VK_UP}) SendMessage(list, WM_KEYDOWN, key, 0);
  SendMessage(list, WM_CHAR, 't', 0);  // the next entry that begins with t
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  // The codes compared below are 4 for gaining the focus, 1 for a changed selection and 2 for a
  // double click.
  SendMessage(list, LB_SETCURSEL, 3, 0);  // by message: nobody hears
  // Focus, the click, the double click, three keys that moved, the letter.
  EXPECT_EQ(seen, (std::vector<std::string>{"42:4", "42:1", "42:2", "42:1", "42:1", "42:1", "42:1"}));

  seen.clear();
  // Clicking the second list takes the focus from the first, whose 42:5 is the only notice; the
  // list without LBS_NOTIFY changes its selection and reports nothing.
  SendMessage(quiet, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 1));
  SendMessage(quiet, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(SendMessage(quiet, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(seen, std::vector<std::string>{"42:5"});  // only the other list losing the focus
  EXPECT_EQ(SendMessage(list, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, LRESULT(DLGC_WANTARROWS));
}

TEST_F(ListBoxTest, RowsScrollUnderTheBarAndTheSelectionIsKeptInView) {
  HWND list = List(WS_VSCROLL | LBS_NOTIFY);
  int row = int(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  RECT client{};
  GetClientRect(list, &client);
  int visible = int(client.bottom) / row;
  ASSERT_GE(visible, 3);
  // A few entries need no bar: it is hidden.
  Add(list, "first");
  EXPECT_FALSE(GetWindowLongPtr(list, GWL_STYLE) & WS_VSCROLL);
  for (int i = 1; i < 50; ++i) Add(list, ("entry " + std::to_string(i)).c_str());
  EXPECT_TRUE(GetWindowLongPtr(list, GWL_STYLE) & WS_VSCROLL);
  // The client area is measured again because the bar has come back since the first measurement.
  GetClientRect(list, &client);
  visible = int(client.bottom) / row;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 49);
  EXPECT_EQ(si.nPage, UINT(visible));

  SendMessage(list, LB_SETCURSEL, 30, 0);
  // The list scrolls just far enough to show entry 30 as the last full row: with 6 visible rows
  // the top would be 25, and the bottom edge of the entry lies at 6 rows.
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 30 - visible + 1);
  RECT item{};
  SendMessage(list, LB_GETITEMRECT, 30, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.bottom, visible * row);
  SendMessage(list, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
  SendMessage(list, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
  SendMessage(list, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  // A page is one row less than what is visible, so the last row shown becomes the first.
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), visible - 1);
  SendMessage(list, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  // The top stops where the last page is full, not at the last entry.
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 50 - visible);
  // The high word carries the thumb position, which becomes the top row directly.
  SendMessage(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 10), 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 10);
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
  EXPECT_EQ(si.nPos, 10);
  // A click at the top row of the scrolled list picks the entry shown there.
  SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 1));
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 10);
  EXPECT_EQ(SendMessage(list, LB_ITEMFROMPOINT, 0, At(5, row + 1)), 11);
  SendMessage(list, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 50 - visible);
  // Emptied, the bar goes and the top is the first row again.
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
  EXPECT_FALSE(GetWindowLongPtr(list, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ListBoxTest, TheSelectedRowIsDrawnHighlighted) {
  HWND list = List(0);
  for (const char* t : {"alpha", "beta"}) Add(list, t);
  int row = int(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  Settle();
  // Samples the middle of a row; at x = 140 it is to the right of the short texts, so it sees the
  // row's background.
  auto pixelOfRow = [&](int r, int x) {
    HDC dc = GetDC(list);
    COLORREF c = GetPixel(dc, x, r * row + row / 2);
    ReleaseDC(list, dc);
    return c;
  };
  EXPECT_EQ(pixelOfRow(1, 140), RGB(255, 255, 255));
  // Only a repaint shows the new selection, hence the second Settle before the pixels are read.
  SendMessage(list, LB_SETCURSEL, 1, 0);
  Settle();
  EXPECT_EQ(pixelOfRow(1, 140), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(pixelOfRow(0, 140), RGB(255, 255, 255));
  // Row 0 is not selected and has a white background, so dark pixels in its first 60 columns can
  // only come from the text.
  int dark = 0;
  HDC dc = GetDC(list);
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < row; ++y) dark += GetRValue(GetPixel(dc, x, y)) < 128;
  ReleaseDC(list, dc);
  EXPECT_GT(dark, 10);  // the text of "alpha"
}

// A list box from a template, answered by a dialog script's select step.
TEST_F(ListBoxTest, ATemplateListAnswersTheScriptsSelect) {
  ASSERT_TRUE(qv::AddDialogTemplates("list-test.dlg", R"(DIALOG 9374 0 0 200 100
STYLE WS_POPUP WS_CAPTION DS_MODALFRAME
CAPTION "List"
CONTROL "" 10 LISTBOX 5 5 100 60 LBS_STANDARD WS_TABSTOP
CONTROL "OK" 1 BUTTON 5 75 40 14 BS_DEFPUSHBUTTON WS_TABSTOP
)"));
  // Attaches the wrapper once the dialog's controls exist and detaches it in OnOK, before the base
  // class ends the dialog. The chosen text is copied when the change is reported, so it can still
  // be checked after the window is gone.
  struct Dialog : CDialog {
    Dialog() : CDialog(9374) {}
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      list.Attach(::GetDlgItem(GetSafeHwnd(), 10));
      for (const char* t : {"Times", "Arial", "Courier"}) list.AddString(t);
      return TRUE;
    }
    BOOL OnCommand(WPARAM w, LPARAM l) override {
      if (LOWORD(w) == 10 && HIWORD(w) == LBN_SELCHANGE) {
        list.GetText(list.GetCurSel(), chosen);
        ++changes;
      }
      return CDialog::OnCommand(w, l);
    }
    void OnOK() override {
      list.Detach();
      CDialog::OnOK();
    }
    CListBox list;
    CString chosen;
    int changes = 0;
  };
  std::vector<qv::ScriptBlock> blocks;
  std::string error;
  ASSERT_TRUE(qv::ParseDialogScript("window 9374\nselect 10 cour\npress 1\n", &blocks, &error)) << error;
  // The script must exist before DoModal, which returns only once the dialog is closed; "cour"
  // picks "Courier" by its prefix, and press 1 is IDOK. No remaining block means that the script's
  // one window block was used.
  qv::DialogScript script(std::move(blocks));
  Dialog d;
  EXPECT_EQ(d.DoModal(), IDOK);
  EXPECT_EQ(d.chosen, "Courier");
  EXPECT_EQ(d.changes, 1);
  EXPECT_EQ(script.RemainingBlocks(), 0u);
}

// Random messages with random indexes: the selection always names an
// entry or none and the first row shown stays in range.
TEST_F(ListBoxTest, RandomMessagesKeepTheSelectionAndTheTopInRange) {
  HWND list = List(WS_VSCROLL | LBS_SORT | LBS_NOTIFY);
  std::mt19937 random(47);
  // Includes an empty text, pairs that differ only in case, and bytes above 0x7F, which are
  // negative where char is signed.
  const char* texts[] = {"a", "B", "\xE9", "", "ab", "AB", "z", "\x9F"};
  for (int i = 0; i < 3000; ++i) {
    // Gives -2 to 11, so indexes below the range and past the end both occur. The remainder
    // becomes an int before 2 is taken away, since the generator's values are unsigned.
    WPARAM index = WPARAM(intptr_t(int(random() % 14) - 2));
    const char* t = texts[random() % std::size(texts)];
    switch (random() % 10) {
      case 0: Add(list, t); break;
      case 1: SendMessage(list, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(t)); break;
      case 2: SendMessage(list, LB_DELETESTRING, index, 0); break;
      case 3: SendMessage(list, LB_SETCURSEL, index, 0); break;
      case 4: SendMessage(list, LB_SELECTSTRING, index, reinterpret_cast<LPARAM>(t)); break;
      case 5: SendMessage(list, LB_SETTOPINDEX, index, 0); break;
      case 6: SendMessage(list, WM_KEYDOWN, random() % 2 ? VK_DOWN : VK_PRIOR, 0); break;
      // The y runs from -10 to 109, above and below the window of height 100 as well as inside it.
      case 7: SendMessage(list, WM_LBUTTONDOWN, 0, At(5, int(random() % 120) - 10)); break;
      case 8: SendMessage(list, WM_VSCROLL, MAKEWPARAM(random() % 9, random() % 40), 0); break;
      // About one message in 500 empties the list, seldom enough for it to grow past one page in
      // between.
      case 9: if (random() % 50 == 0) SendMessage(list, LB_RESETCONTENT, 0, 0); break;
    }
    LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
    LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
    ASSERT_TRUE(sel == LB_ERR || (sel >= 0 && sel < n)) << i;
    // An empty list has no valid row, yet its top must still be 0.
    ASSERT_TRUE(top >= 0 && (top < n || top == 0)) << i;
  }
}

}  // namespace
}  // namespace qvtest
