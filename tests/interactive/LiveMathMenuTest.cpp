#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "format/ContextMenuInfo.h"
#include "format/TFmtDocumentScope.h"
#include "interactive/CLiveSymbol.h"
#include "interactive/LiveMathMenu.h"
#include "interactive/TLiveTerm.h"
#include "platform/Menu.h"

namespace qvtest {
namespace {

// The menu as text: one line per item, submenus indented, each item as
// "text command" (a separator "-", a greyed item with "[grey]").
void Describe(CMenu* menu, const std::string& indent, std::string& out) {
  const int count = int(menu->GetMenuItemCount());
  for (int i = 0; i < count; ++i) {
    const UINT state = menu->GetMenuState(UINT(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      out += indent + "-\n";
      continue;
    }
    out += indent + GetMenuItemTextWithoutMnemonics(menu, i).str();
    if (CMenu* submenu = menu->GetSubMenu(i)) {
      out += "\n";
      Describe(submenu, indent + "  ", out);
      continue;
    }
    out += " " + std::to_string(menu->GetMenuItemID(i));
    if (state & MF_GRAYED) out += " [grey]";
    out += "\n";
  }
}

class LiveMathMenus : public ::testing::Test {
 protected:
  void SetUp() override { SetCurrentMarkupTable("Menus", &document_); }
  // The tables under one root element.
  void Load(const std::string& tables) {
    const std::string text = "<tables>" + tables + "</tables>";
    LoadLiveSymbolTableText("menus", text.c_str(), int(text.size()), &document_);
  }
  std::string Menu(const char* type, const char* version) {
    std::unique_ptr<TLiveTerm> term;
    if (type) {
      std::string_view text(type);
      term = ParseLiveTerm(text, &document_);
    }
    std::unique_ptr<CMenu> menu = CreateLiveMathMenu(term.get(), version, &document_);
    std::string out;
    if (menu) Describe(menu.get(), "", out);
    return out;
  }
  static std::string Entry(const char* name, const char* type, const char* level, const char* path,
                           const char* protocol = "Calc") {
    std::string entry = std::string("<symbol name='") + name + "' type='" + type + "'><menu label='&amp;" + name + "'";
    if (level) entry += std::string(" level='") + level + "'";
    entry += std::string(">") + path + "</menu><protocol>" + protocol + "</protocol></symbol>";
    return entry;
  }

  TFmtDocumentScope document_;
};

TEST_F(LiveMathMenus, TypeAndVersionChooseTheEntries) {
  Load("<SymbolTable name='Menus'>" + Entry("A", "R", "2.0", "") + Entry("B", "R", "3.1", "") +
       Entry("C", "Z", nullptr, "") + "</SymbolTable><SymbolTable name='UseProtocol'><symbol name='Calc'/>"
       "</SymbolTable>");
  EXPECT_EQ(Menu("R", "3.0"), "R 0 [grey]\n-\nA 32000\n");
  // Without a version every entry of the type; without a single-atom type
  // every entry of the table.
  EXPECT_EQ(Menu("R", ""), "R 0 [grey]\n-\nA 32000\nB 32001\n");
  EXPECT_EQ(Menu("List R", "3.0"), "Live Math 0 [grey]\n-\nA 32000\nC 32001\n");
  // Reading the types made the symbols R and List in the table: they take
  // part in the filter and, without a protocol, show nothing.
  EXPECT_EQ(Menu(nullptr, nullptr), "Live Math 0 [grey]\n-\nA 32000\nB 32001\nC 32002\n");
  EXPECT_EQ(GetLiveMenuEntries().GetCount(), 5);
  EXPECT_STREQ(GetLiveMenuEntry(32002)->GetName(), "C");
  EXPECT_STREQ(GetLiveMenuEntry(32004)->GetName(), "List");
  EXPECT_EQ(GetLiveMenuEntry(32005), nullptr);
  EXPECT_EQ(GetLiveMenuEntry(31999), nullptr);
}

TEST_F(LiveMathMenus, EntriesWithoutAProtocolInUseKeepTheirNumber) {
  Load("<SymbolTable name='Menus'>" + Entry("A", "R", nullptr, "", "Off") + Entry("B", "R", nullptr, "") +
       "</SymbolTable><SymbolTable name='UseProtocol'><symbol name='Calc'/></SymbolTable>");
  EXPECT_EQ(Menu("R", nullptr), "R 0 [grey]\n-\nB 32001\n");
}

TEST_F(LiveMathMenus, PathsShareTheirSubmenus) {
  Load("<SymbolTable name='Menus'>" + Entry("A", "R", nullptr, "Calculus;Limits") +
       Entry("B", "R", nullptr, " Calculus ") + Entry("C", "R", nullptr, "Calculus;;") +
       "</SymbolTable><SymbolTable name='UseProtocol'><symbol name='Calc'/></SymbolTable>");
  EXPECT_EQ(Menu("R", nullptr),
            "R 0 [grey]\n-\nCalculus\n  Limits\n    A 32000\n  B 32001\n  \n    C 32002\n");
}

// The commands stop at the last of the view's 200 menu commands.
TEST_F(LiveMathMenus, AtMostTwoHundredEntries) {
  std::string table = "<SymbolTable name='Menus'>";
  for (int i = 0; i < 250; ++i) table += Entry(("E" + std::to_string(i)).c_str(), "R", nullptr, "");
  Load(table + "</SymbolTable><SymbolTable name='UseProtocol'><symbol name='Calc'/></SymbolTable>");
  std::unique_ptr<CMenu> menu = CreateLiveMathMenu(nullptr, nullptr, &document_);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetMenuItemCount(), 202u);
  EXPECT_EQ(menu->GetMenuItemID(201), 32199u);
  EXPECT_EQ(GetLiveMenuEntries().GetCount(), 200);
}

TEST_F(LiveMathMenus, VersionsAndPaths) {
  const struct {
    const char* version;
    const char* level;
    bool below;
  } versions[] = {{"2.9", "2.10", true}, {"2.10", "2.9", false}, {"2.1.5", "2.1", false}, {"2.1", "2.1.5", false},
                  {"3", "3.1", true},    {"", "3.1", false},      {"3.0", "", false},       {" 1.2", "+2", true},
                  {"x", "0.1", true}};
  for (const auto& v : versions) EXPECT_EQ(VersionIsBelow(v.version, v.level), v.below) << v.version << " " << v.level;
  CString first, rest;
  SplitMenuPath(" Calculus ; Limits;x", first, rest);
  EXPECT_EQ(first.str(), "Calculus");
  EXPECT_EQ(rest.str(), " Limits;x");
  SplitMenuPath("Alone", first, rest);
  EXPECT_EQ(first.str(), "Alone");
  EXPECT_TRUE(rest.IsEmpty());
}

// A path deeper than menus nest ends in the deepest submenu made; a long
// path is walked once.
TEST_F(LiveMathMenus, HostilePathsEndInTheDeepestSubmenu) {
  std::string deep(1500, ';');
  std::string wide;
  for (int i = 0; i < 3000; ++i) wide += "m;";
  Load("<SymbolTable name='Menus'>" + Entry("A", "R", nullptr, deep.c_str()) + Entry("B", "R", nullptr, wide.c_str()) +
       "</SymbolTable><SymbolTable name='UseProtocol'><symbol name='Calc'/></SymbolTable>");
  std::unique_ptr<CMenu> menu = CreateLiveMathMenu(nullptr, nullptr, &document_);
  ASSERT_NE(menu, nullptr);
  int depth = 0;
  for (CMenu* m = menu.get(); m; m = m->GetSubMenu(int(m->GetMenuItemCount()) - 1)) ++depth;
  EXPECT_GT(depth, 900);
}

// The entry list refers to the document's symbols: it lets go of them when
// the document's tables go, and the process's entries stay.
TEST(LiveMathMenuEntries, GoWithTheirDocument) {
  {
    TFmtDocumentScope document;
    const char* table = "<SymbolTable name='Gone'><symbol name='A'/></SymbolTable>";
    LoadLiveSymbolTableText("gone", table, int(std::strlen(table)), &document);
    SetCurrentMarkupTable("Gone", &document);
    ASSERT_NE(CreateLiveMathMenu(nullptr, nullptr, &document), nullptr);
    ASSERT_EQ(GetLiveMenuEntries().GetCount(), 1);
  }
  EXPECT_EQ(GetLiveMenuEntries().GetCount(), 0);
  EXPECT_EQ(GetLiveMenuEntry(kFirstLiveMenuCommand), nullptr);

  ASSERT_NE(CreateLiveMathMenu(nullptr, nullptr), nullptr);
  const int processEntries = GetLiveMenuEntries().GetCount();
  EXPECT_GT(processEntries, 0);
  { TFmtDocumentScope other; SetCurrentMarkupTable("Other", &other); }
  EXPECT_EQ(GetLiveMenuEntries().GetCount(), processEntries);
}

// The view's menu information: without a document node the process's
// table and no version; the menu is handed over.
TEST(LiveMathMenuEntries, FillTheViewsMenuInformation) {
  CContextMenuInfo info;
  std::string_view type("R");
  std::unique_ptr<TLiveTerm> term = ParseLiveTerm(type);
  ASSERT_TRUE(FillLiveMathMenu(&info, term.get()));
  ASSERT_NE(info.GetPopup(), nullptr);
  EXPECT_EQ(info.GetPopup(), info.GetOwnedMenu());
  EXPECT_EQ(GetMenuItemTextWithoutMnemonics(info.GetPopup(), 0).str(), "R");
  EXPECT_FALSE(FillLiveMathMenu(nullptr, term.get()));
}

}  // namespace
}  // namespace qvtest
