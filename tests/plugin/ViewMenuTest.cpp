// The plug-in view's context menu and its commands on the test tree: the
// document's menu 119 with what cannot run greyed, the node that gives the
// menu (the selection's single node first, nested nodes with one box
// outermost first), Copy in each copy format and Select All.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/ContextMenuInfo.h"
#include "platform/CMenu.h"
#include "platform/Clipboard.h"
#include "platform/DialogDriver.h"
#include "platform/Profile.h"
#include "plugin/view/CopySelection.h"
#include "tests/plugin/ViewTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace qvtest {
namespace {

// A group with a context menu of its own: one item whose command is the
// group's number. It records that it was asked.
class TMenuGroup : public TFmtElementNode {
 public:
  // The list belongs to the test and must outlive the group. Nested groups share one list, so it
  // records the order in which they were asked.
  TMenuGroup(UINT command, std::vector<UINT>* asked) : TFmtElementNode("menugroup"), command_(command), asked_(asked) {}
  // The popup is handed over through the menu info and is not deleted here. TRUE says that this
  // node supplied a menu.
  BOOL GetContextMenu(CContextMenuInfo* menu) override {
    asked_->push_back(command_);
    auto* popup = new CMenu;
    popup->CreatePopupMenu();
    popup->AppendMenu(MF_STRING, command_, "Group");
    menu->SetMenu(popup);
    return TRUE;
  }

 private:
  UINT command_;
  std::vector<UINT>* asked_;
};

// The two bracketed results keep a clipboard that would not open and one without text apart from
// an empty text. The bytes are copied into the string before the block is unlocked and the
// clipboard closed.
std::string ClipboardText() {
  if (!OpenClipboard(nullptr)) return "(not open)";
  std::string text = "(none)";
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    text = bytes ? bytes : "";
    GlobalUnlock(block);
  }
  CloseClipboard();
  return text;
}

void SetClipboardText(const char* text) { ASSERT_TRUE(PutTextOnClipboard(nullptr, text)); }

class ViewMenu : public PlugInViewTest {
 protected:
  // With no menu shown this fails the test but returns an empty menu, so callers can go on without
  // reading the back of an empty list.
  const qv::ShownMenu& LastMenu() {
    EXPECT_FALSE(qv::ShownMenus().empty());
    static const qv::ShownMenu none;
    return qv::ShownMenus().empty() ? none : qv::ShownMenus().back();
  }
  // A command the menu lacks is a failure of its own and counts as not greyed, so a missing item
  // cannot pass for a greyed one.
  static bool Greyed(const qv::ShownMenu& menu, UINT command) {
    const qv::ShownMenuItem* item = menu.Find(command);
    EXPECT_NE(item, nullptr) << command;
    return item && (item->flags & MF_GRAYED);
  }
  ScriptedDialogs dialogs_;
};

TEST_F(ViewMenu, TheDocumentsMenuGreysTopicsItDoesNotNameAndCopyWithoutASelection) {
  Load("abc");
  struct Row {
    const char* above;
    const char* next;
    const char* previous;
    bool selection;
  } rows[] = {{"", "", "", false},
              {"up.tex", "", "back.tex", true},
              {"", "next.tex", "", false},
              {"up.tex", "next.tex", "back.tex", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.above) + "|" + row.next + "|" + row.previous + (row.selection ? " selection" : ""));
    Tree().SetTopicUrl(IDocumentTree::Topic::kAbove, row.above);
    Tree().SetTopicUrl(IDocumentTree::Topic::kNext, row.next);
    Tree().SetTopicUrl(IDocumentTree::Topic::kPrevious, row.previous);
    // The tree and view stay the same from row to row, so the selection of the row before has to
    // go first.
    view_->ClearSelection();
    if (row.selection) Click(At(0));
    // Off the leaves: only the document has a menu there.
    RightClick(POINT{300, 200});
    const qv::ShownMenu& menu = LastMenu();
    EXPECT_EQ(menu.owner, host_);
    EXPECT_EQ(menu.at.x, Screen(POINT{300, 200}).x);
    EXPECT_EQ(menu.at.y, Screen(POINT{300, 200}).y);
    // Left alignment has no bit of its own (TPM_LEFTALIGN is 0), so it shows only in the absence
    // of the other two.
    EXPECT_EQ(menu.flags & (TPM_CENTERALIGN | TPM_RIGHTALIGN), 0u);
    // An empty name begins with the terminating zero, so !*name is true just when the item should
    // be greyed. In the second row, "up.tex", "" and "back.tex" grey only 32777.
    EXPECT_EQ(Greyed(menu, 32775), !*row.above);
    EXPECT_EQ(Greyed(menu, 32777), !*row.next);
    EXPECT_EQ(Greyed(menu, 32779), !*row.previous);
    // Print, Find, About, Options and Document properties always run.
    EXPECT_FALSE(Greyed(menu, 32790));
    EXPECT_FALSE(Greyed(menu, 42110));
    for (UINT command : {57664u, 32778u, 32789u}) EXPECT_FALSE(Greyed(menu, command)) << command;
    // Copy, in the fifth entry: the Edit popup.
    const qv::ShownMenuItem* edit = menu.At({4});
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text, "&Edit");
    ASSERT_EQ(edit->items.size(), 2u);
    EXPECT_EQ(edit->items[0].text, "&Copy");
    EXPECT_EQ((edit->items[0].flags & MF_GRAYED) != 0, !row.selection);
    EXPECT_EQ(edit->items[1].flags & MF_GRAYED, 0u);
    EXPECT_EQ(view_->GetContextNode(), Tree().Document());
  }
  // The names of the items are the menu's own.
  const qv::ShownMenuItem* next = LastMenu().Find(32777);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->text, "&Next topic");
}

TEST_F(ViewMenu, AmongNestedNodesWithOneBoxTheOutermostIsAskedFirst) {
  Load("a");
  std::vector<UINT> asked;
  auto* outer = new TMenuGroup(1001, &asked);
  auto* inner = new TMenuGroup(1002, &asked);
  inner->AppendItem(new TTestLeaf('x'));
  outer->AppendItem(inner);
  Tree().Body()->AppendItem(outer);
  // The groups were added after Load, so the tree is placed again before a point is taken from it.
  // Leaf 0 is the loaded a and leaf 1 the x inside both groups.
  Tree().Place(18, -18);
  RightClick(At(1));
  EXPECT_EQ(asked, std::vector<UINT>({1001}));
  EXPECT_EQ(view_->GetContextNode(), outer);
  ASSERT_EQ(LastMenu().items.size(), 1u);
  EXPECT_EQ(LastMenu().items[0].id, 1001u);
}

TEST_F(ViewMenu, TheSelectionsSingleNodeComesFirstWhenItHoldsThePoint) {
  Load("a");
  std::vector<UINT> asked;
  auto* outer = new TMenuGroup(1001, &asked);
  auto* inner = new TMenuGroup(1002, &asked);
  inner->AppendItem(new TTestLeaf('x'));
  inner->AppendItem(new TTestLeaf('y'));
  outer->AppendItem(inner);
  outer->AppendItem(new TTestLeaf('z'));
  Tree().Body()->AppendItem(outer);
  Tree().Place(18, -18);
  view_->SelectNode(inner);
  ASSERT_EQ(Ranges(), "menugroup");
  struct Row {
    int leaf;
    UINT command;
    TFmtNode* node;
  } rows[] = {{1, 1002, inner}, {2, 1002, inner}, {3, 1001, outer}, {0, 0, Tree().Document()}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.leaf);
    asked.clear();
    RightClick(At(row.leaf));
    EXPECT_EQ(view_->GetContextNode(), row.node);
    if (row.command) {
      ASSERT_EQ(LastMenu().items.size(), 1u);
      EXPECT_EQ(LastMenu().items[0].id, row.command);
      // Only the first entry matters: the group whose menu is shown must also be the one asked
      // first.
      EXPECT_EQ(asked.front(), row.command);
    } else {
      EXPECT_NE(LastMenu().Find(42109), nullptr);
    }
  }
}

TEST_F(ViewMenu, CopyPutsTheItemsInTheCopyFormatOnTheClipboard) {
  Load("ab{cd}e");
  struct Row {
    int format;
    std::vector<std::pair<int, UINT>> clicks;  // leaf, modifiers
    const char* text;
  } rows[] = {
      {1, {{0, 0}}, "a"},
      {1, {{4, 0}, {0, MK_CONTROL}}, "ea"},
      {1, {{2, 0}}, "c"},
      {3, {{1, 0}, {0, MK_CONTROL}},
       "<!-- Generated by the Zorvik quorvex Quillora Browser -->\n<math>\n<mi>b</mi>\n</math>"
       "<!-- Generated by the Zorvik quorvex Quillora Browser -->\n<math>\n<mi>a</mi>\n</math>"},
      {2, {{0, 0}}, "before"},
      {0, {{0, 0}}, "before"},
      {1, {}, "before"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.format) + " " + row.text);
    // A known text goes in before each row, so "before" at the end proves that nothing was
    // written, and no row can pass on the result of the last one.
    SetClipboardText("before");
    SetClipboardCopyFormat(row.format);
    view_->ClearSelection();
    for (auto [leaf, modifiers] : row.clicks) Click(At(leaf), modifiers);
    // The choice is queued before the click because the menu is answered while it is being shown.
    // In the row without a selection the queued command is greyed and the menu reports 0 as
    // chosen.
    dialogs_.ChooseMenu(42109);
    RightClick(At(0));
    EXPECT_EQ(LastMenu().chosen, row.clicks.empty() ? 0u : 42109u);
    Settle();
    EXPECT_EQ(ClipboardText(), row.text);
  }
}

TEST_F(ViewMenu, SelectAllThenCopyGivesTheWholeBody) {
  Load("ab{cd}e");
  SetClipboardCopyFormat(1);
  // The two choices answer the two right clicks in turn: Select All first, then Copy.
  dialogs_.ChooseMenu(42112).ChooseMenu(42109);
  RightClick(At(1));
  // Ranges names the four top-level items a, b, group and e, while Selected also goes into the
  // group and adds c and d after its name.
  EXPECT_EQ(Ranges(), "abgroupe");
  EXPECT_EQ(Selected(), "abgroupcde");
  // This click falls inside the selection and must keep it, or Copy would not yield the whole
  // body.
  RightClick(At(1));
  Settle();
  // The group writes no LaTeX of its own.
  EXPECT_EQ(ClipboardText(), "abe");
}

TEST_F(ViewMenu, SelectAllOnAnEmptyDocumentLeavesTheSelectionEmpty) {
  Load("\\relax");
  // Makes sure the body really has no items, since the rest of the test depends on it.
  ASSERT_EQ(Tree().Body()->GetItemCount(), 0);
  view_->SelectAll();
  EXPECT_TRUE(Selection().IsEmpty());
  // The document's menu still shows, with Copy greyed.
  RightClick(At(0));
  const qv::ShownMenuItem* copy = LastMenu().Find(42109);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->flags & MF_GRAYED);
}

TEST_F(ViewMenu, SelectAllReplacesTheSelection) {
  Load("abc");
  Click(At(1));
  view_->SelectAll();
  // The b clicked before appears once and in its place; had Select All added to the selection, it
  // would be there twice.
  EXPECT_EQ(Ranges(), "abc");
  EXPECT_EQ(Selected(), "abc");
}

TEST_F(ViewMenu, TheCopyFormatIsASetting) {
  WriteProfileInt("Settings", "ClipboardCopyCutFormat", 3);
  LoadClipboardFormatSetting();
  EXPECT_EQ(GetClipboardCopyFormat(), 3);
  // 7 differs from the 3 loaded above, so reading it back shows that the save wrote the current
  // value. It also passes through unchanged, though no copy test here uses it as a format.
  SetClipboardCopyFormat(7);
  SaveClipboardFormatSetting();
  EXPECT_EQ(GetProfileInt("Settings", "ClipboardCopyCutFormat", 0), 7u);
  // Writing a null string removes the key. The load must then fall back to 1 and not keep the 7
  // still in memory.
  WriteProfileString("Settings", "ClipboardCopyCutFormat", nullptr);
  LoadClipboardFormatSetting();
  EXPECT_EQ(GetClipboardCopyFormat(), 1);
}

}  // namespace
}  // namespace qvtest
