// The context-menu holder (loading the plug-in's menus, taking a built
// one, the document's version) and the collector of the nodes in a
// rectangle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "format/ContextMenuInfo.h"
#include "format/NodeAreaCollector.h"
#include "platform/CMenu.h"
#include "tests/support/FmtTestNodes.h"

namespace qvtest {
namespace {

// Reads the caption by position, since separators share ID 0 and a submenu has no ID to be found
// by. The ampersand of the access key stays in the text, and a separator gives an empty string.
std::string Text(CMenu* menu, int position) {
  CString text;
  menu->GetMenuString(UINT(position), text, MF_BYPOSITION);
  return text.str();
}

TEST(ContextMenuInfo, LoadsTheDocumentMenuAndShowsItsFirstSubmenu) {
  CContextMenuInfo info;
  ASSERT_EQ(info.LoadMenu(119), 1);
  CMenu* popup = info.GetPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(info.GetOwnedMenu(), nullptr);
  // Handles are compared, not CMenu pointers: the popup is the first submenu of the owned menu, so
  // it lives only as long as that menu does.
  EXPECT_EQ(popup->m_hMenu, ::GetSubMenu(info.GetOwnedMenu()->m_hMenu, 0));
  const char* texts[] = {"&Above topic",
                         "&Next topic",
                         "&Previous topic",
                         "",
                         "&Edit",
                         "",
                         "P&rint",
                         "Print Pre&view",
                         "&Find",
                         "",
                         "A&bout...",
                         "&Options...",
                         "",
                         "&Document properties..."};
  // Runs parallel to the captions: a separator has ID 0, and the entry that opens a submenu
  // reports UINT(-1), as at position 4.
  const UINT ids[] = {32775, 32777, 32779, 0, UINT(-1), 0, 32790, 57609, 42110, 0, 57664, 32778, 0, 32789};
  ASSERT_EQ(popup->GetMenuItemCount(), 14u);
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(Text(popup, i), texts[i]) << i;
    EXPECT_EQ(popup->GetMenuItemID(i), ids[i]) << i;
  }
  CMenu* edit = popup->GetSubMenu(4);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(Text(edit, 0), "&Copy");
  EXPECT_EQ(edit->GetMenuItemID(0), 42109u);
  EXPECT_EQ(Text(edit, 1), "&Select All");
  EXPECT_EQ(edit->GetMenuItemID(1), 42112u);
  // Copy is found by command from the top, inside its submenu.
  EXPECT_EQ(popup->EnableMenuItem(42109, MF_GRAYED), MF_ENABLED);
  // EnableMenuItem returned the state before the call, so the graying itself shows only when the
  // item is read back through its own submenu.
  EXPECT_EQ(edit->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);

  CContextMenuInfo video;
  ASSERT_EQ(video.LoadMenu(2200), 1);
  ASSERT_EQ(video.GetPopup()->GetMenuItemCount(), 3u);
  EXPECT_EQ(Text(video.GetPopup(), 0), "Play");
  EXPECT_EQ(video.GetPopup()->GetMenuItemID(2), 42104u);
}

TEST(ContextMenuInfo, AMissingMenuLeavesTheHolderAsItWas) {
  CContextMenuInfo info;
  TFmtNode node;
  info.SetNode(&node);
  ASSERT_EQ(info.LoadMenu(2200), 1);
  CMenu* popup = info.GetPopup();
  CMenu* owned = info.GetOwnedMenu();
  // Both failing loads return 0 and must not drop the current menu first, or the holder would be
  // left without one.
  EXPECT_EQ(info.LoadMenu(65000), 0);
  EXPECT_EQ(info.LoadMenu(0), 0);
  EXPECT_EQ(info.GetNode(), &node);
  EXPECT_EQ(info.GetPopup(), popup);
  EXPECT_EQ(info.GetOwnedMenu(), owned);
  // Equal pointers alone would not show that the menu behind the wrapper was left undestroyed.
  EXPECT_TRUE(IsMenu(owned->m_hMenu));
}

TEST(ContextMenuInfo, ANewMenuReplacesTheOneOwnedAndTheHolderDeletesItsMenu) {
  // Kept outside the block so the handles can still be tested after the holder is gone.
  HMENU first = nullptr, second = nullptr;
  {
    CContextMenuInfo info;
    ASSERT_EQ(info.LoadMenu(119), 1);
    first = info.GetOwnedMenu()->m_hMenu;
    // Allocated with new because the holder takes it over and deletes it.
    auto* built = new CMenu;
    ASSERT_TRUE(built->CreatePopupMenu());
    built->AppendMenu(MF_STRING, 32000, "Link");
    second = built->m_hMenu;
    info.SetMenu(built);
    EXPECT_FALSE(IsMenu(first));
    // A menu handed over is itself the popup; no submenu is taken from it as with a loaded one.
    EXPECT_EQ(info.GetPopup(), built);
    EXPECT_EQ(info.GetOwnedMenu(), built);
    info.SetMenu(built);  // the same menu again stays
    EXPECT_TRUE(IsMenu(second));
  }
  EXPECT_FALSE(IsMenu(second));
  // Clear forgets without deleting: the caller owns the menu then.
  CContextMenuInfo info;
  ASSERT_EQ(info.LoadMenu(2200), 1);
  // Fetched before Clear, which drops the holder's only pointer to it; the test must then delete
  // the menu itself.
  CMenu* owned = info.GetOwnedMenu();
  info.Clear();
  EXPECT_EQ(info.GetPopup(), nullptr);
  EXPECT_EQ(info.GetOwnedMenu(), nullptr);
  EXPECT_TRUE(IsMenu(owned->m_hMenu));
  delete owned;
}

TEST(ContextMenuInfo, TheDocumentVersionIsItsLeadingDigitsAndPeriods) {
  TTestDocumentNode::classType.Register();
  // The scan stops at the first character that is neither digit nor period, so "3.1b2" gives
  // "3.1", while the leading space of " 3.1" ends it at once with an empty result.
  struct Row {
    const char* version;
    const char* expected;
  } rows[] = {{"3.1b2", "3.1"}, {"beta", ""}, {"", ""}, {"10.2.3", "10.2.3"}, {".5x", ".5"}, {" 3.1", ""}};
  for (const Row& row : rows) {
    TTestDocumentNode document;
    document.version = row.version;
    CContextMenuInfo info;
    info.SetNode(&document);
    EXPECT_EQ(info.GetDocumentVersion().str(), row.expected) << row.version;
  }
  CContextMenuInfo info;
  EXPECT_EQ(info.GetDocumentVersion().str(), "");
  // An element merely named "document" yields no version.
  TFmtElementNode notADocument("document");
  info.SetNode(&notADocument);
  EXPECT_EQ(info.GetDocumentVersion().str(), "");
}

// ----- The collector -----

class TLiveLeaf : public TTestLeaf {
 public:
  BOOL IsLiveContent() override { return TRUE; }
};

// Boxes in a clip rectangle from (0, 0) to (100, 100): a node given as
// (x, y, width, height) stands on its baseline at y.
struct Placed {
  char letter;
  int x, y, width, height;
};

// Writes letter and area in the collector's order, as in "p30 r25 q20". The cast relies on the
// tests adding nothing but TTestLeaf nodes.
std::string Collected(const CNodeAreaCollector& c) {
  std::string out;
  for (int i = 0; i < c.GetCount(); ++i) {
    if (!out.empty()) out += ' ';
    out += static_cast<TTestLeaf*>(c.GetNode(i))->Letter() + std::to_string(c.GetArea(i));
  }
  return out;
}

TEST(NodeAreaCollector, AWhollyInsideNodeEvictsNoLargerTailEntriesAPartlyInsideOneEvictsNone) {
  struct Row {
    // Added in this order. An area counts only the part inside the clip: p at x -10, 20 wide and 3
    // high, has 10 * 3 = 30. A wholly inside w of 5 * 5 = 25 removes q (20) from the tail and
    // stops at p (30); at 8 * 5 = 40 it removes both, and at 5 * 4 = 20 it still removes the equal
    // q.
    std::vector<Placed> nodes;
    const char* collected;
  } rows[] = {
      // Partly inside, in order of area; equal areas put the newer first.
      {{{'p', -10, 0, 20, 3}, {'q', 90, 0, 20, 2}, {'r', -5, 50, 10, 5}}, "p30 r25 q20"},
      {{{'p', -10, 0, 20, 2}, {'q', 90, 0, 20, 2}}, "q20 p20"},
      // Wholly inside: the tail entries no larger go.
      {{{'p', -10, 0, 20, 3}, {'q', 90, 0, 20, 2}, {'w', 10, 10, 5, 5}}, "p30 w25"},
      {{{'p', -10, 0, 20, 3}, {'q', 90, 0, 20, 2}, {'w', 10, 10, 8, 5}}, "w40"},
      {{{'p', -10, 0, 20, 3}, {'q', 90, 0, 20, 2}, {'w', 10, 10, 5, 4}}, "p30 w20"},
      {{{'w', 10, 10, 5, 4}, {'v', 20, 20, 2, 2}}, "w20 v4"},
      // Nothing of it inside, or no area at all: nothing.
      {{{'p', 200, 0, 20, 3}, {'q', 10, 10, 0, 5}, {'r', 10, 10, 5, 0}}, ""},
  };
  for (const Row& row : rows) {
    // The corners are given in reverse here and in ascending order further down; the collector
    // takes either.
    CNodeAreaCollector collector(RECT{100, 100, 0, 0});
    // Keeps the leaves alive until the results are read, as the collector is handed plain
    // pointers.
    std::vector<std::unique_ptr<TTestLeaf>> leaves;
    for (const Placed& p : row.nodes) {
      leaves.push_back(std::make_unique<TTestLeaf>(p.letter));
      leaves.back()->SetPosition(p.x, p.y);
      // The order is height, depth, width; with depth 0 the box lies wholly on one side of the
      // baseline.
      leaves.back()->GetExtent().Set(p.height, 0, p.width);
      collector.Add(leaves.back().get());
    }
    EXPECT_EQ(Collected(collector), row.collected) << row.collected;
    EXPECT_FALSE(collector.HasLiveContent());
  }
  CNodeAreaCollector collector(RECT{0, 0, 100, 100});
  collector.Add(nullptr);
  TLiveLeaf flat;
  // With height 0 the leaf has no area, so it is not collected and its live content does not
  // count.
  flat.GetExtent().Set(0, 0, 10);
  collector.Add(&flat);
  EXPECT_FALSE(collector.HasLiveContent());
  TLiveLeaf live;
  live.SetPosition(1, 1);
  // One unit of height is enough to give it an area, 1 * 10, and so to set the flag.
  live.GetExtent().Set(1, 0, 10);
  collector.Add(&live);
  EXPECT_TRUE(collector.HasLiveContent());
}

}  // namespace
}  // namespace qvtest
