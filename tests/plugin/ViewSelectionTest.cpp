// Selecting with the mouse in the plug-in's view, on the test tree's row of
// boxes: clicks, Ctrl+clicks, drags, double clicks, highlight mode, the
// area each mark invalidates, a click on a link, the event switches, and
// the view's nodes after the document is read again.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "format/ContextMenuInfo.h"
#include "format/NodePath.h"
#include "platform/DialogDriver.h"
#include "tests/plugin/ViewTestSupport.h"

namespace qvtest {

namespace {

using ViewSelection = PlugInViewTest;

TEST_F(ViewSelection, APlainClickWithASelectionOnlyClearsItAndTheNextClickSelects) {
  Load("abc");
  Click(At(0));
  EXPECT_EQ(Selected(), "a");
  EXPECT_EQ(Ranges(), "a");
  Click(At(1));
  EXPECT_EQ(Selected(), "");
  EXPECT_TRUE(Selection().IsEmpty());
  Click(At(1));
  EXPECT_EQ(Selected(), "b");
  // Outside every leaf the click lands on the body's box or nowhere: the
  // selection goes all the same.
  Click(POINT{300, 200});
  EXPECT_EQ(Selected(), "");
}

TEST_F(ViewSelection, CtrlClickOnASelectedNodeRemovesItsRangeElsewhereAddsOne) {
  Load("abcd");
  struct Step {
    int leaf;
    UINT modifiers;
    const char* selected;
    const char* ranges;
  } steps[] = {
      {0, 0, "a", "a"},           {2, MK_CONTROL, "ac", "a c"},  {3, MK_CONTROL, "acd", "a c d"},
      {0, MK_CONTROL, "cd", "c d"}, {2, MK_CONTROL, "d", "d"},     {3, MK_CONTROL, "", ""},
      {1, MK_CONTROL, "b", "b"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.leaf) + (step.modifiers ? " with Ctrl" : ""));
    Click(At(step.leaf), step.modifiers);
    EXPECT_EQ(Selected(), step.selected);
    EXPECT_EQ(Ranges(), step.ranges);
  }
}

TEST_F(ViewSelection, ADragAcrossThreeSiblingsSelectsThemAndDraggingBackDeselectsTheOnesLeft) {
  Load("abcde");
  Press(At(1));
  EXPECT_EQ(Selected(), "b");
  EXPECT_FALSE(view_->GetViewFlags() & CFmtScrollView::kSettled);
  struct Step {
    int leaf;
    const char* selected;
  } steps[] = {{2, "bc"}, {3, "bcd"}, {2, "bc"}, {1, "b"}, {0, "ab"}, {4, "bcde"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.leaf);
    MoveHeld(At(step.leaf));
    EXPECT_EQ(Selected(), step.selected);
    EXPECT_EQ(Ranges(), step.selected);
  }
  Release(At(4));
  EXPECT_TRUE(view_->GetViewFlags() & CFmtScrollView::kSettled);
  // Moving without the drag changes nothing.
  qv::PostMouse(WM_MOUSEMOVE, Screen(At(0)));
  Settle();
  EXPECT_EQ(Selected(), "bcde");
}

TEST_F(ViewSelection, ADragThatStartsByClearingTheSelectionSelectsNothing) {
  Load("abc");
  Click(At(0));
  Press(At(1));
  MoveHeld(At(2));
  Release(At(2));
  EXPECT_EQ(Selected(), "");
}

// A double click is a press, a release, the double click and a release:
// the press clicks as always, the double click clicks again at the point.
TEST_F(ViewSelection, ADoubleClickClicksAgainAtThePointer) {
  Load("abc");
  struct Row {
    int before;  // the leaf selected first, -1 for none
    const char* selected;
  } rows[] = {{0, "c"}, {-1, ""}, {2, "c"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.before);
    view_->ClearSelection();
    if (row.before >= 0) Click(At(row.before));
    DoubleClick(At(2));
    EXPECT_EQ(Selected(), row.selected);
  }
}

TEST_F(ViewSelection, InHighlightModeTheItemsAreHighlightedNotSelected) {
  Load("abc");
  Selection().SetMarkMode(1);
  Click(At(1));
  EXPECT_EQ(Highlighted(), "b");
  EXPECT_EQ(Selected(), "");
  Click(At(2));
  EXPECT_EQ(Highlighted(), "");
  EXPECT_TRUE(Selection().IsEmpty());
  view_->SelectAll();
  EXPECT_EQ(Highlighted(), "abc");
  EXPECT_EQ(Selected(), "");
}

TEST_F(ViewSelection, MarkingInvalidatesTheBoxWidenedOneUnitRightAndDownAndOnePixelRound) {
  Load("abc");
  TFmtNode* b = Tree().Body()->ItemAt(1);
  RECT box;
  b->GetBoundingRect(&box);
  // x 48 to 78, y -48 to -18: pixels 32 to 52 across, 12 to 32 down.
  EXPECT_EQ(box.left, 48);
  EXPECT_EQ(box.right, 78);
  EXPECT_EQ(box.top, -18);
  EXPECT_EQ(box.bottom, -48);
  struct Row {
    const char* what;
    void (*act)(CQuorvexPlugInView*, TFmtNode*);
  } rows[] = {
      {"marked", [](CQuorvexPlugInView* v, TFmtNode* n) { v->MarkItem(nullptr, n); }},
      {"unmarked", [](CQuorvexPlugInView* v, TFmtNode* n) { v->UnmarkItem(nullptr, n); }},
      {"invalidated", [](CQuorvexPlugInView* v, TFmtNode* n) { v->InvalidateNode(n); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ValidateRect(host_, nullptr);
    row.act(view_, b);
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(host_, &update, FALSE));
    // Right 79 units is 52.67 pixels, bottom -49 is 32.67: rounded to 53
    // and 33, then one pixel all round.
    EXPECT_EQ(update.left, 31);
    EXPECT_EQ(update.top, 11);
    EXPECT_EQ(update.right, 54);
    EXPECT_EQ(update.bottom, 34);
    // The context was the view's only for the invalidation.
    EXPECT_EQ(view_->GetFormatContext()->GetDC(), nullptr);
  }
  // Marking what is marked already invalidates nothing.
  view_->MarkItem(nullptr, b);
  ValidateRect(host_, nullptr);
  view_->MarkItem(nullptr, b);
  RECT update{};
  EXPECT_FALSE(GetUpdateRect(host_, &update, FALSE));
}

TEST_F(ViewSelection, DownOnALinkClearsTheSelectionAndSelectsNothing) {
  TTestLinkNode::classType.Register();
  Load("ab");
  auto* link = new TTestLinkNode;
  link->AppendItem(new TTestLeaf('l'));
  Tree().Body()->AppendItem(link);
  Tree().Place(18, -18);
  Click(At(0));
  EXPECT_EQ(Selected(), "a");
  Press(At(2));
  EXPECT_TRUE(Selection().IsEmpty());
  EXPECT_EQ(Selected(), "");
  Release(At(2));
  EXPECT_EQ(Selected(), "");
  // Off the link, clicks select again.
  Click(At(1));
  EXPECT_EQ(Selected(), "b");
}

TEST_F(ViewSelection, WithTheMouseButtonSwitchOffClicksChangeNoSelection) {
  Load("abc");
  Click(At(0));
  ASSERT_EQ(Selected(), "a");
  view_->SetEventSwitch(CQuorvexPlugInView::kMouseButtonEvents, 0);
  Click(At(1));
  Click(At(0), MK_CONTROL);
  DoubleClick(At(2));
  RightClick(At(2));
  EXPECT_EQ(Selected(), "a");
  EXPECT_TRUE(qv::ShownMenus().empty());
  view_->SetEventSwitch(CQuorvexPlugInView::kMouseButtonEvents, 1);
  Click(At(1));
  EXPECT_EQ(Selected(), "");
}

TEST_F(ViewSelection, WithTheMouseMoveSwitchOffADragExtendsNothing) {
  Load("abc");
  view_->SetEventSwitch(CQuorvexPlugInView::kMouseMoveEvents, 0);
  Press(At(0));
  MoveHeld(At(2));
  Release(At(2));
  EXPECT_EQ(Selected(), "a");
}

TEST_F(ViewSelection, WithTheKeySwitchOffKeysDoNotScroll) {
  Load("abc");
  // A window lower than the document (44 pixels with its margins).
  MoveWindow(host_, 0, 0, 400, 30, TRUE);
  view_->UpdateScrollSizes(nullptr);
  Settle();
  SetFocus(host_);
  for (int on : {0, 1}) {
    SCOPED_TRACE(on);
    view_->SetEventSwitch(CQuorvexPlugInView::kKeyEvents, on);
    qv::PostKey(VK_NEXT);
    Settle();
    EXPECT_EQ(view_->GetDeviceScrollPosition().y > 0, on == 1);
  }
}

TEST_F(ViewSelection, ReadingTheDocumentAgainForgetsEveryNodeTheViewKept) {
  Load("abcd");
  Press(At(0));
  MoveHeld(At(2));
  RightClick(At(1));
  ASSERT_NE(view_->GetContextNode(), nullptr);
  // New content while the button is still down: the old body is gone.
  Load("xyz");
  EXPECT_EQ(view_->GetContextNode(), nullptr);
  EXPECT_TRUE(Selection().IsEmpty());
  MoveHeld(At(1));
  Release(At(1));
  EXPECT_EQ(Selected(), "");
  Click(At(2));
  EXPECT_EQ(Selected(), "z");
}

TEST_F(ViewSelection, TheTopVisibleNodeIsTheBodyItemAtTheWindowsTopLeft) {
  Load("abc");
  EXPECT_EQ(NodeName(view_->GetTopVisibleNode()), "a");
  EXPECT_EQ(view_->GetFormatContext()->GetDC(), nullptr);
}

TEST_F(ViewSelection, WithoutADocumentNodeTheOperationsDoNothing) {
  CQuorvexPlugInView loose;
  CHitTestInfo info;
  loose.HitTestAt(POINT{0, 0}, info);
  EXPECT_EQ(info.GetLeaf(), nullptr);
  loose.ButtonDownAt(0, POINT{0, 0});
  loose.PointerMovedTo(MK_LBUTTON, POINT{0, 0});
  loose.SelectAtPoint(0, POINT{0, 0});
  loose.SelectAll();
  loose.CopySelection();
  std::unique_ptr<CContextMenuInfo> menu;
  EXPECT_EQ(loose.BuildContextMenu(menu, POINT{0, 0}), 0);
  EXPECT_EQ(menu, nullptr);
  EXPECT_EQ(loose.GetCaretPath(), nullptr);
  EXPECT_EQ(loose.GetTopVisibleNode(), nullptr);
}

TEST(IsWindowOrAncestor, WalksTheOtherWindowsParents) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "QvAncestorTest";
  RegisterClass(&wc);
  HWND top = CreateWindowEx(0, "QvAncestorTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(0, "QvAncestorTest", "", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
  HWND grandchild = CreateWindowEx(0, "QvAncestorTest", "", WS_CHILD, 0, 0, 2, 2, child, nullptr, nullptr, nullptr);
  HWND other = CreateWindowEx(0, "QvAncestorTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  struct Row {
    HWND window, other;
    BOOL expected;
  } rows[] = {{top, top, TRUE},         {top, grandchild, TRUE}, {child, grandchild, TRUE}, {grandchild, top, FALSE},
              {other, grandchild, FALSE}, {nullptr, top, FALSE},  {top, nullptr, FALSE}};
  for (const Row& row : rows) EXPECT_EQ(IsWindowOrAncestor(row.window, row.other), row.expected);
  DestroyWindow(top);
  DestroyWindow(other);
}

// Random presses, drags, Ctrl+clicks, double clicks, right-clicks, Select
// All and new content over random rows: every node the selection names is
// in the tree, and a cleared selection leaves no node selected.
TEST_F(ViewSelection, RandomMouseSequencesKeepTheSelectionInTheTree) {
  std::mt19937 random(20261214);
  auto text = [&] {
    std::string t;
    const int n = int(random() % 12);
    for (int i = 0; i < n; ++i) {
      const int kind = int(random() % 6);
      t += kind == 0 ? "{" : kind == 1 ? "}" : std::string(1, char('a' + random() % 26));
    }
    return t;
  };
  Load(text().c_str());
  for (int step = 0; step < 400; ++step) {
    const POINT p{int(random() % 420) - 10, int(random() % 60) - 10};
    switch (random() % 9) {
      case 0:
        Click(p);
        break;
      case 1:
        Click(p, MK_CONTROL);
        break;
      case 2:
        Press(p);
        break;
      case 3:
        MoveHeld(p);
        break;
      case 4:
        Release(p);
        break;
      case 5:
        DoubleClick(p);
        break;
      case 6:
        view_->SelectAll();
        break;
      case 7:
        RightClick(p);
        break;
      case 8:
        if (random() % 4 == 0) Load(text().c_str());
        break;
    }
    CSelection& selection = Selection();
    for (CNodeRange* range = selection.FirstRange(); range; range = selection.NextRange())
      for (TFmtNode* item = range->FirstItem(); item; item = range->NextItem())
        ASSERT_EQ(item->GetRoot(), Tree().Document());
    if (random() % 10 == 0) {
      view_->ClearSelection();
      EXPECT_EQ(Selected(), "");
      EXPECT_EQ(Highlighted(), "");
    }
  }
}

}  // namespace
}  // namespace qvtest
