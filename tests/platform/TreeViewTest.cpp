/*
 * Drives the tree control as a program and its user would, through the CTreeCtrl wrapper and
 * through raw mouse, key and scroll messages, and checks what it answers, reports and draws. The
 * fixture builds a parent window of the logging class with the tree inside it and attaches the
 * wrapper to that tree. Tests fill the tree with Add, read its rows back with Rows, and catch what
 * it tells its parent by having Watch subclass the parent. Pixel and scroll checks call Settle
 * first, so that pending messages have been handled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TreeView.h"
#include "platform/WindowLayer.h"
#include "tests/platform/WindowTestSupport.h"

namespace qvtest {
namespace {

class TreeViewTest : public WindowTest {
 protected:
  // The base SetUp comes first: it resets the layer and registers the class that Make needs for
  // the parent.
  void SetUp() override {
    WindowTest::SetUp();
    parent_ = Make("parent", nullptr, 0, {100, 100, 500, 400});
    HWND h = CreateWindowEx(WS_EX_STATICEDGE, WC_TREEVIEW, "",
                            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | TVS_HASLINES | TVS_HASBUTTONS |
                                TVS_LINESATROOT,
                            10, 10, 200, 150, parent_, reinterpret_cast<HMENU>(uintptr_t(1000)), nullptr, nullptr);
    tree_.Attach(h);
  }
  void TearDown() override {
    // The wrapper lets go of the handle before the base class resets the layer, so it holds no
    // handle to a window that is gone.
    tree_.Detach();
    WindowTest::TearDown();
  }
  // The parent's notifications and context-menu requests, as words.
  std::vector<std::string>& Watch() {
    // Static, because a lambda turned into a plain WNDPROC can capture nothing; this also keeps
    // the returned reference valid after the call. Call Watch once per parent window: a second
    // call would store the lambda itself in old, and it would then call itself without end.
    static std::vector<std::string> seen;
    static WNDPROC old;
    seen.clear();
    old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        parent_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
          if (m == WM_NOTIFY) {
            auto* nm = reinterpret_cast<NMHDR*>(l);
            if (nm->code == TVN_SELCHANGED) {
              auto* tv = reinterpret_cast<NMTREEVIEW*>(l);
              // The row is named by its item data, the number given to Add, so "selchanged 11"
              // means the item added with data 11.
              seen.push_back("selchanged " + std::to_string(tv->itemNew.lParam));
            } else if (nm->code == NM_RCLICK) {
              seen.push_back("rclick");
            }
          }
          if (m == WM_CONTEXTMENU)
            seen.push_back("contextmenu " + std::to_string(GET_X_LPARAM(l)) + "," + std::to_string(GET_Y_LPARAM(l)));
          return CallWindowProc(old, h, m, w, l);
        })));
    return seen;
  }
  // A refused insertion comes back as null, which the tests check; SetItemData is called with that
  // null as well.
  HTREEITEM Add(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST, LPARAM data = 0) {
    HTREEITEM item = tree_.InsertItem(text, parent, after);
    tree_.SetItemData(item, DWORD_PTR(data));
    return item;
  }
  // The texts of the shown rows from the first shown, with their depth.
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    // The walk starts at the scroll position, so rows scrolled off the top are missing from the
    // result.
    for (HTREEITEM i = tree_.GetFirstVisibleItem(); i; i = tree_.GetNextItem(i, TVGN_NEXTVISIBLE)) {
      int depth = 0;
      // The depth is the number of ancestors, written as that many leading spaces: "x" under the
      // top-level "b" gives " x".
      for (HTREEITEM p = tree_.GetParentItem(i); p; p = tree_.GetParentItem(p)) ++depth;
      out.push_back(std::string(size_t(depth), ' ') + tree_.GetItemText(i).c_str());
    }
    return out;
  }
  // Needs at least one item, and the first one is measured for all. FALSE asks for the whole row,
  // not just the label.
  int RowHeight() {
    RECT r{};
    tree_.GetItemRect(tree_.GetRootItem(), &r, FALSE);
    return r.bottom - r.top;
  }
  HWND parent_ = nullptr;
  CTreeCtrl tree_;
};

TEST_F(TreeViewTest, ItemsGoWhereToldAndDeletedHandlesNameNothing) {
  HTREEITEM b = Add("b");
  HTREEITEM a = Add("a", TVI_ROOT, TVI_FIRST);
  HTREEITEM c = Add("c");
  // The top level is now a, b, b2, c: a was put first, c last, and b2 straight after b rather than
  // at the end.
  HTREEITEM b2 = Add("b2", TVI_ROOT, b);
  HTREEITEM x = Add("x", b);
  Add("y", b);
  EXPECT_EQ(Add("bad", x, a), nullptr);  // `after` is no child of the parent
  // Four top-level items plus x and y; the refused "bad" added nothing.
  EXPECT_EQ(tree_.GetCount(), 6u);
  EXPECT_EQ(tree_.GetRootItem(), a);
  EXPECT_EQ(tree_.GetNextSiblingItem(b), b2);
  EXPECT_EQ(tree_.GetPrevSiblingItem(c), b2);
  EXPECT_EQ(tree_.GetChildItem(b), x);
  EXPECT_EQ(tree_.GetParentItem(x), b);
  EXPECT_EQ(tree_.GetParentItem(a), nullptr);
  EXPECT_TRUE(tree_.ItemHasChildren(b));
  // Folded, b's children are not shown.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a", "b", "b2", "c"}));
  tree_.Expand(b, TVE_EXPAND);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a", "b", " x", " y", "b2", "c"}));
  EXPECT_TRUE(tree_.GetItemState(b, TVIS_EXPANDED) & TVIS_EXPANDED);

  EXPECT_TRUE(tree_.DeleteItem(b));
  // Deleting b took x and y along, 6 - 3 = 3.
  EXPECT_EQ(tree_.GetCount(), 3u);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a", "b2", "c"}));
  EXPECT_FALSE(tree_.DeleteItem(x));  // went with its parent
  EXPECT_EQ(tree_.GetItemText(x), "");
  EXPECT_EQ(tree_.GetNextSiblingItem(a), b2);
  // Made after three deletions, so a control that recycled handles could hand out an old one here.
  HTREEITEM d = Add("d");
  EXPECT_NE(d, b);
  EXPECT_NE(d, x);  // handles are never reused
  EXPECT_TRUE(tree_.DeleteAllItems());
  EXPECT_EQ(tree_.GetCount(), 0u);
  EXPECT_EQ(tree_.GetRootItem(), nullptr);
  EXPECT_EQ(tree_.GetSelectedItem(), nullptr);
}

TEST_F(TreeViewTest, ClicksKeysAndTheRightButtonSelectFoldAndAskForTheMenu) {
  HTREEITEM a = Add("alpha", TVI_ROOT, TVI_LAST, 1);
  HTREEITEM a1 = Add("one", a, TVI_LAST, 11);
  Add("two", a, TVI_LAST, 12);
  HTREEITEM b = Add("beta", TVI_ROOT, TVI_LAST, 2);
  std::vector<std::string>& seen = Watch();
  int h = RowHeight();
  RECT label{};
  ASSERT_TRUE(tree_.GetItemRect(a, &label, TRUE));
  // The label of the first row; the +/- box left of it toggles.
  UINT flags = 0;
  // Half a row height is the middle of the first row, so small changes in font size do not matter.
  EXPECT_EQ(tree_.HitTest({label.left + 2, h / 2}, &flags), a);
  EXPECT_EQ(flags, TVHT_ONITEMLABEL);
  EXPECT_EQ(tree_.HitTest({label.left - 9, h / 2}, &flags), a);
  EXPECT_EQ(flags, TVHT_ONITEMBUTTON);
  // Only the two folded top-level rows are shown, so five row heights down lies below the last of
  // them.
  EXPECT_EQ(tree_.HitTest({label.left + 2, 5 * h}, &flags), nullptr);
  EXPECT_EQ(flags, TVHT_NOWHERE);
  tree_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(label.left - 9, h / 2));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"alpha", " one", " two", "beta"}));
  EXPECT_EQ(tree_.GetSelectedItem(), nullptr);  // the box selects nothing
  // One and a half row heights down is the second row, which is "one" now that alpha is unfolded.
  tree_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(label.left + 30, h + h / 2));
  EXPECT_EQ(tree_.GetSelectedItem(), a1);

  for (UINT key : {VK_DOWN, VK_DOWN, VK_UP, VK_LEFT, VK_LEFT, VK_RIGHT, VK_RIGHT}) tree_.SendMessage(WM_KEYDOWN, key);
  // two, beta, two, alpha (parent), alpha folded, unfolded, one.
  EXPECT_EQ(tree_.GetSelectedItem(), a1);
  // The click gives the first line, and the seven keys only five more: the second VK_LEFT folds
  // alpha and the first VK_RIGHT unfolds it, and neither changes the selection.
  EXPECT_EQ(seen, (std::vector<std::string>{"selchanged 11", "selchanged 12", "selchanged 2", "selchanged 12",
                                            "selchanged 1", "selchanged 11"}));
  // Folding away the caret's row moves the caret to the folded item.
  seen.clear();
  tree_.Expand(a, TVE_COLLAPSE);
  EXPECT_EQ(tree_.GetSelectedItem(), a);

  // A right click asks the parent, then sends the menu request at the
  // screen point; the selection stays.
  seen.clear();
  RECT onScreen{};
  GetWindowRect(tree_.GetSafeHwnd(), &onScreen);
  // The client origin on the screen, to which the click's client coordinates are added to get the
  // expected menu point.
  POINT client{0, 0};
  ClientToScreen(tree_.GetSafeHwnd(), &client);
  // Alpha is folded again, so the second row is beta, which is not the selected item. That makes
  // the check of an unmoved selection mean something.
  tree_.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, h + 3));
  tree_.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(20, h + 3));
  EXPECT_EQ(seen, (std::vector<std::string>{"rclick", "contextmenu " + std::to_string(client.x + 20) + "," +
                                                          std::to_string(client.y + h + 3)}));
  EXPECT_EQ(tree_.GetSelectedItem(), a);
  EXPECT_EQ(tree_.HitTest({label.left + 2, h + 3}), b);
}

TEST_F(TreeViewTest, EnsureVisibleUnfoldsAndScrollsAndTheCaretIsDrawnHighlighted) {
  HTREEITEM top = Add("top");
  HTREEITEM last = nullptr;
  // With "top" this makes 41 items, but only one row while top is folded.
  for (int i = 0; i < 40; ++i) last = Add(("item " + std::to_string(i)).c_str(), top);
  Settle();
  // The tree was created with WS_VSCROLL, yet drops the style while all its rows fit.
  EXPECT_FALSE(GetWindowLongPtr(tree_.GetSafeHwnd(), GWL_STYLE) & WS_VSCROLL);
  RECT r{};
  EXPECT_FALSE(tree_.GetItemRect(last, &r, FALSE));  // folded away
  tree_.EnsureVisible(last);
  ASSERT_TRUE(tree_.GetItemRect(last, &r, FALSE));
  RECT client{};
  Settle();
  EXPECT_TRUE(GetWindowLongPtr(tree_.GetSafeHwnd(), GWL_STYLE) & WS_VSCROLL);
  GetClientRect(tree_.GetSafeHwnd(), &client);
  // The two bounds together say that the last row is wholly in view and less than one row from the
  // bottom edge, so the tree scrolled just as far as needed.
  EXPECT_LE(r.bottom, client.bottom);
  EXPECT_GT(r.bottom, client.bottom - RowHeight());
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(tree_.GetSafeHwnd(), SB_VERT, &si));
  // The range counts rows, not pixels: 41 rows are numbered 0 to 40.
  EXPECT_EQ(si.nMax, 40);
  EXPECT_GT(si.nPos, 0);
  tree_.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0));
  EXPECT_EQ(tree_.GetFirstVisibleItem(), top);

  tree_.SelectItem(tree_.GetChildItem(top));
  // The caret row is checked in the highlight colour with the tree holding the focus.
  tree_.SetFocus();
  Settle();
  RECT label{};
  ASSERT_TRUE(tree_.GetItemRect(tree_.GetChildItem(top), &label, TRUE));
  HDC dc = GetDC(tree_.GetSafeHwnd());
  // Just inside the label's right edge is highlighted and just outside is not, so the highlight
  // covers the label and not the whole row.
  EXPECT_EQ(GetPixel(dc, label.right - 2, (label.top + label.bottom) / 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(GetPixel(dc, label.right + 4, (label.top + label.bottom) / 2), RGB(255, 255, 255));
  // The +/- box of the top item: a minus, unfolded.
  RECT topLabel{};
  tree_.GetItemRect(top, &topLabel, TRUE);
  // Integer division makes 19 / 2 equal 9, so the middle of the box is 11 pixels left of the
  // label.
  int boxX = topLabel.left - 19 / 2 - 2, mid = (topLabel.top + topLabel.bottom) / 2;
  EXPECT_EQ(GetPixel(dc, boxX, mid), GetSysColor(COLOR_WINDOWTEXT));
  // Plus and minus share the horizontal stroke at mid; only a plus would also have ink two pixels
  // above it.
  EXPECT_EQ(GetPixel(dc, boxX, mid - 2), RGB(255, 255, 255));
  ReleaseDC(tree_.GetSafeHwnd(), dc);
}

// A chain 100,000 deep: shown, walked, unfolded and deleted without
// recursion (the sanitizers' stack would not hold it).
TEST_F(TreeViewTest, AChainAHundredThousandDeepIsShownAndDeleted) {
  HTREEITEM root = Add("0");
  HTREEITEM at = root;
  // Each item becomes the only child of the one before, so at ends up with 99,999 ancestors.
  for (int i = 1; i < 100000; ++i) at = Add("n", at);
  // All ancestors have to be unfolded to show the deepest item, which leaves 100,000 rows for the
  // Home and End keys below.
  tree_.EnsureVisible(at);
  tree_.SelectItem(at);
  EXPECT_EQ(tree_.GetSelectedItem(), at);
  Settle();
  tree_.SendMessage(WM_KEYDOWN, VK_HOME);
  EXPECT_EQ(tree_.GetSelectedItem(), root);
  EXPECT_EQ(tree_.GetFirstVisibleItem(), root);
  tree_.SendMessage(WM_KEYDOWN, VK_END);
  EXPECT_EQ(tree_.GetSelectedItem(), at);
  // The selected item goes with the root, so the selection has to be dropped too.
  EXPECT_TRUE(tree_.DeleteItem(root));
  EXPECT_EQ(tree_.GetCount(), 0u);
  EXPECT_EQ(tree_.GetSelectedItem(), nullptr);
}

}  // namespace
}  // namespace qvtest
