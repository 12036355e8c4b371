// Document menus: \usemenu scopes show their content and the popup of the
// menu \newmenu defined, its entries numbered from 32000 depth first across
// submenus, at most 200; the chosen number leads back to its link. Menus
// that name themselves, directly or through others, and menus nested
// deeper than 64 add nothing where they recur.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "format/ContextMenuInfo.h"
#include "format/TFmtLinkNode.h"
#include "interactive/TFmtMenuNode.h"
#include "platform/CMenu.h"
#include "platform/Menu.h"
#include "tests/interactive/InteractiveTestSupport.h"

namespace qvtest {
namespace {

// The popup as lines: "ID \"TEXT\"" (with " grayed"), "-" for a separator,
// "> \"TEXT\"" for a submenu, whose items follow indented by two blanks.
void Describe(HMENU menu, const std::string& indent, std::string& out) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char text[256] = {};
    GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
    if (HMENU sub = GetSubMenu(menu, i)) {
      out += indent + "> \"" + text + "\"\n";
      Describe(sub, indent + "  ", out);
    } else if (state & MF_SEPARATOR) {
      out += indent + "-\n";
    } else {
      out += indent + std::to_string(GetMenuItemID(menu, i)) + " \"" + text + "\"" +
             ((state & MF_GRAYED) ? " grayed" : "") + "\n";
    }
  }
}

class Menus : public DocumentTest {
 protected:
  // The document's last \usemenu scope (those before it stand inside the
  // definitions).
  TFmtMenuNode* Scope() {
    auto scopes = All<TFmtMenuNode>(node_);
    return scopes.empty() ? nullptr : scopes.back();
  }
  // The popup the first scope shows, described; "none" without one.
  std::string Popup() {
    TFmtMenuNode* scope = Scope();
    if (!scope) return "no scope";
    CContextMenuInfo info;
    info.SetNode(node_);
    if (!scope->GetContextMenu(&info)) return "none";
    std::string out;
    Describe(info.GetPopup()->GetSafeHmenu(), "", out);
    return out;
  }
  // The display text of the link entry number item leads to.
  std::string Chosen(int item) {
    int counter = 0;
    TFmtLinkNode* link = Scope()->FindMenuLink(node_, item, counter);
    if (!link) return "none";
    CString text;
    link->GetDisplay()->GetText(text);
    return std::string(text);
  }
};

std::string Links(int count, const char* prefix) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\\docLink{u" + std::to_string(i) + "}{" + prefix + std::to_string(i) + "}";
  return text;
}

TEST_F(Menus, APopupShowsTheDefinitionsLinksRulesAndSubmenus) {
  const struct Row {
    std::string text;
    std::string popup;
  } rows[] = {
      {"\\newmenu{m}{\\docLink{a.html}{A}\\hrule\\docLink{}{B}}\\usemenu{m}{text}",
       "32000 \"A\"\n-\n32001 \"B\" grayed\n"},
      {"\\newmenu{m}{\\hrule}\\usemenu{m}{text}", "-\n"},
      // Items that are neither links, rules nor menus are left out.
      {"\\newmenu{m}{plain \\docLink{a}{A} words}\\usemenu{m}{text}", "32000 \"A\"\n"},
      // A submenu continues the numbering; one without definition is left out.
      {"\\newmenu{inner}{\\docLink{i}{I}\\docLink{j}{J}}"
       "\\newmenu{outer}{\\docLink{a}{A}\\usemenu{inner}{Sub}\\usemenu{nowhere}{None}\\docLink{b}{B}}"
       "\\usemenu{outer}{text}",
       "32000 \"A\"\n> \"Sub\"\n  32001 \"I\"\n  32002 \"J\"\n32003 \"B\"\n"},
      // The first definition stays.
      {"\\newmenu{m}{\\docLink{a}{First}}\\newmenu{m}{\\docLink{a}{Second}}\\usemenu{m}{text}", "32000 \"First\"\n"},
      {"\\usemenu{undefined}{text}", "none"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Load(row.text);
    Show();
    EXPECT_EQ(Popup(), row.popup);
    EXPECT_TRUE(errors_.empty());
  }
}

TEST_F(Menus, AChosenNumberLeadsBackToItsLink) {
  Load("\\newmenu{inner}{\\docLink{i}{I}\\hrule\\docLink{}{J}}"
       "\\newmenu{outer}{\\docLink{a}{A}\\usemenu{inner}{Sub}\\docLink{b}{B}}\\usemenu{outer}{text}");
  Show();
  EXPECT_EQ(Chosen(0), "A");
  EXPECT_EQ(Chosen(1), "I");
  EXPECT_EQ(Chosen(2), "J");  // greyed, yet numbered
  EXPECT_EQ(Chosen(3), "B");
  EXPECT_EQ(Chosen(4), "none");
  EXPECT_EQ(Chosen(-1), "none");
}

TEST_F(Menus, APopupHoldsAtMost200Links) {
  Load("\\newmenu{m}{" + Links(250, "L") + "}\\usemenu{m}{text}");
  Show();
  const std::string popup = Popup();
  EXPECT_EQ(std::count(popup.begin(), popup.end(), '\n'), 200);
  EXPECT_NE(popup.find("32199 \"L199\"\n"), std::string::npos);
  EXPECT_EQ(popup.find("L200"), std::string::npos);
  EXPECT_EQ(Chosen(199), "L199");
  EXPECT_EQ(Chosen(200), "none");
}

TEST_F(Menus, AMenuThatNamesItselfAddsNothingWhereItRecurs) {
  const struct Row {
    std::string text;
    std::string popup;
  } rows[] = {
      {"\\newmenu{m}{\\docLink{a}{A}\\usemenu{m}{Again}}\\usemenu{m}{text}", "32000 \"A\"\n"},
      {"\\newmenu{a}{\\docLink{x}{X}\\usemenu{b}{ToB}}\\newmenu{b}{\\docLink{y}{Y}\\usemenu{a}{ToA}}"
       "\\usemenu{a}{text}",
       "32000 \"X\"\n> \"ToB\"\n  32001 \"Y\"\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Load(row.text);
    Show();
    EXPECT_EQ(Popup(), row.popup);
    EXPECT_EQ(Chosen(2), "none");
  }
}

TEST_F(Menus, MenusNestedDeeperThan64AddNothing) {
  // m0 holds m1, which holds m2, ... each with one link.
  std::string text;
  for (int i = 0; i < 100; ++i)
    text += "\\newmenu{m" + std::to_string(i) + "}{\\docLink{u}{L" + std::to_string(i) + "}\\usemenu{m" +
            std::to_string(i + 1) + "}{S" + std::to_string(i + 1) + "}}";
  Load(text + "\\usemenu{m0}{text}");
  Show();
  const std::string popup = Popup();
  EXPECT_NE(popup.find("\"L63\""), std::string::npos);
  EXPECT_EQ(popup.find("\"L64\""), std::string::npos);
  EXPECT_EQ(Chosen(63), "L63");
  EXPECT_EQ(Chosen(64), "none");
}

// Each menu names the next twice: without a bound on the entries walked,
// 40 levels would be 2^40 submenus.
TEST_F(Menus, MenusThatMultiplyTheirSubmenusStopAtTheEntryBudget) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    const std::string next = "m" + std::to_string(i + 1);
    text += "\\newmenu{m" + std::to_string(i) + "}{\\usemenu{" + next + "}{A}\\usemenu{" + next + "}{B}}";
  }
  Load(text + "\\newmenu{m40}{\\hrule}\\usemenu{m0}{text}");
  Show();
  const std::string popup = Popup();
  EXPECT_NE(popup, "none");
  EXPECT_LE(std::count(popup.begin(), popup.end(), '\n'), kMenuEntryBudget);
  EXPECT_EQ(Chosen(0), "none");
}

TEST_F(Menus, TheScopeShowsAndWritesItsContent) {
  Load("\\usemenu{m}{some text}\\usemenu{}{x}");
  EXPECT_EQ(errors_, std::vector<std::string>{"error 1: Use of \\newmenu or \\usemenu contains an empty menu name."});
  EXPECT_NE(Text().find("some text"), std::string::npos) << Text();
  auto scopes = All<TFmtMenuNode>(node_);
  ASSERT_EQ(scopes.size(), 2u);
  EXPECT_STREQ(scopes[1]->GetMenuName(), "!!EmptyMenuName!!");
  EXPECT_STREQ(scopes[0]->GetAttributeValue("menu-name"), "m");
  EXPECT_STREQ(scopes[0]->GetAttributeValue("mod-type"), "replace-only");
  CString description;
  EXPECT_EQ(std::string(scopes[0]->GetDescription(description)), "context menu scope");
  EXPECT_NE(LaTeX().find("%\n\\usemenu{\\verb|m|}{%\nsome text}"), std::string::npos) << LaTeX();
  // Written back, it reads back the same.
  const std::string once = LaTeX();
  Load(once);
  EXPECT_EQ(LaTeX().substr(0, once.size() - 1), once.substr(0, once.size() - 1));
  scopes = All<TFmtMenuNode>(node_);
  ASSERT_EQ(scopes.size(), 2u);
  EXPECT_STREQ(scopes[0]->GetMenuName(), "m");
  // The body is the one child: removing it leaves an empty one.
  TFmtNode* body = scopes[0]->GetBody();
  EXPECT_EQ(scopes[0]->RemoveChildImpl(body), body);
  TFmtNode::DeleteNode(body);
  EXPECT_TRUE(scopes[0]->GetBody()->IsEmpty());
  scopes[0]->SetAttributeValue("menu-name", "other");
  EXPECT_STREQ(scopes[0]->GetMenuName(), "other");
  Load("\\newmenu{}{x}");
  EXPECT_EQ(errors_, std::vector<std::string>{"error 1: Use of \\newmenu or \\usemenu contains an empty menu name."});
}

// Menus of an empty name use "!!EmptyMenuName!!", so \newmenu{} defines
// what \usemenu{} shows; each reports the empty name.
TEST_F(Menus, MenusOfAnEmptyNamePair) {
  Load("\\newmenu{}{\\docLink{a.html}{b}}\\usemenu{}{x}");
  EXPECT_EQ(errors_.size(), 2u);
  Show();
  auto scopes = All<TFmtMenuNode>(node_);
  ASSERT_EQ(scopes.size(), 1u);
  EXPECT_STREQ(scopes[0]->GetMenuName(), "!!EmptyMenuName!!");
  int counter = 0;
  EXPECT_NE(scopes[0]->FindMenuLink(node_, 0, counter), nullptr);
}

}  // namespace
}  // namespace qvtest
