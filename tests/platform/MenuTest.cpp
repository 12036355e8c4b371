// Menus: resources by number, items, submenus, the class library's menu
// object, tracking a pop-up menu headless, and the system menu.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/CMenu.h"
#include "platform/CWnd.h"
#include "platform/DialogDriver.h"
#include "platform/Menu.h"
#include "platform/MenuTemplate.h"
#include "platform/ProgramFolder.h"
#include "platform/ResourceModule.h"
#include "tests/platform/WindowTestSupport.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestEnvironment.h"

namespace qvtest {
namespace {

using Lines = std::vector<std::string>;

// In a raw string the \t stays a backslash and a letter; the parser turns it into the tab that the
// tests expect in the item's text.
const char kTestMenus[] = R"(# menus of the tests
MENU 61001
  POPUP "&File"
    MENUITEM "&Open\tCtrl+O" 100
    MENUITEM SEPARATOR
    POPUP "&Recent" GRAYED
      MENUITEM "one" 110
    END
    MENUITEM "&Save" 101 GRAYED
    MENUITEM "&Wrap" 102 CHECKED
    MENUITEM "&Off" 103 INACTIVE
  END
  POPUP "&Help"
    MENUITEM "&About" 200
  END
END
MENU 61002
  MENUITEM "Flat" 300
END
)";

// The buffer starts as "?", so a call that writes nothing cannot pass for an item with an empty
// text.
std::string Text(HMENU menu, UINT item, UINT flags) {
  char buffer[64] = "?";
  GetMenuString(menu, item, buffer, sizeof buffer, flags);
  return buffer;
}

// Logs the menu messages in the order they arrive. WM_COMMAND ends here, while the others go on to
// DefWindowProc, which opens the system menu and closes the window for WM_SYSCOMMAND. The high
// word of WM_INITMENUPOPUP's lParam is nonzero for a system menu, so an ordinary pop-up logs
// "initmenupopup 0".
LRESULT RecordMenus(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& log = WindowTest::Log();
  switch (message) {
    case WM_INITMENUPOPUP:
      log.push_back("initmenupopup " + std::to_string(HIWORD(lParam)));
      break;
    case WM_COMMAND:
      log.push_back("command " + std::to_string(LOWORD(wParam)));
      return 0;
    case WM_SYSCOMMAND:
      log.push_back("syscommand " + std::to_string(wParam));
      break;
    case WM_DESTROY:
      log.push_back("destroy");
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class MenuTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    std::string error;
    // The menus have to be known before Load can find them. Each test adds them again under the
    // same file name, which is accepted.
    ASSERT_TRUE(qv::AddMenuTemplates("tests/platform/test.menu", kTestMenus, &error)) << error;
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordMenus;
    wc.lpszClassName = "QvTestMenus";
    RegisterClass(&wc);
    owner_ = CreateWindowEx(0, "QvTestMenus", "owner", WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
    Settle();
  }
  // Gives a new menu that the caller destroys, or null when the program has no menu of that
  // number.
  HMENU Load(int id) { return LoadMenu(AfxGetInstanceHandle(), MAKEINTRESOURCE(id)); }

  HWND owner_ = nullptr;
};

TEST(MenuTemplates, MalformedFilesAreRefusedWithTheLine) {
  // Each row pairs a text with a part of the message it must give. Lines count from 1, and 70000
  // is refused because a number has to fit in 16 bits.
  struct Row {
    std::string text;
    const char* why;
  } rows[] = {
      {"", "no MENU line"},
      {"MENU 0\nEND\n", "line 1: MENU wants a number"},
      {"MENU 70000\nEND\n", "line 1: MENU wants a number"},
      {"MENU 5\n", "MENU 5 is not closed"},
      {"MENU 5\nPOPUP \"a\"\nEND\n", "MENU 5 is not closed"},
      {"END\n", "line 1: END outside a menu"},
      {"MENUITEM \"a\" 1\n", "line 1: MENUITEM outside a menu"},
      {"MENU 5\nMENU 6\n", "line 2: MENU inside a menu"},
      {"MENU 5\nMENUITEM a 1\nEND\n", "line 2: MENUITEM wants a quoted text"},
      {"MENU 5\nMENUITEM \"a\" 70000\nEND\n", "line 2: MENUITEM wants"},
      {"MENU 5\nMENUITEM \"a\" --5\nEND\n", "line 2: MENUITEM wants"},
      {"MENU 5\nMENUITEM \"a\" 1 BOLD\nEND\n", "line 2: unknown or repeated state BOLD"},
      {"MENU 5\nMENUITEM \"a\" 1 GRAYED GRAYED\nEND\n", "repeated state GRAYED"},
      {"MENU 5\nPOPUP \"a\" CHECKED\nEND\nEND\n", "line 2: unknown or repeated state CHECKED"},
      {"MENU 5\nMENUITEM \"a 1\nEND\n", "line 2: unterminated text"},
      {"MENU 5\n\"a\" 1\nEND\n", "line 2: a text where a keyword belongs"},
      {"MENU 5\nEND\nMENU 5\nEND\n", "menu 5 is given twice"},
      {"MENU 5\nEND 1\n", "line 2: END stands alone"},
  };
  for (const Row& row : rows) {
    std::vector<qv::MenuTemplate> menus;
    std::string error;
    EXPECT_FALSE(qv::ParseMenuTemplates(row.text, &menus, &error)) << row.text;
    // Only a part is compared, so a row may leave out the line number, as the one for the repeated
    // GRAYED does.
    EXPECT_NE(error.find(row.why), std::string::npos) << row.text << " gave " << error;
  }
  // Submenus nest as deep as the limit, not deeper.
  for (int depth : {kMaxMenuDepth, kMaxMenuDepth + 1}) {
    std::string text = "MENU 5\n";
    // Opens depth submenus inside one another; the next loop closes them, and one more END closes
    // the MENU itself.
    for (int i = 0; i < depth; ++i) text += "POPUP \"p\"\n";
    for (int i = 0; i < depth; ++i) text += "END\n";
    text += "END\n";
    std::vector<qv::MenuTemplate> menus;
    std::string error;
    // Parsing must succeed in the first round, at the limit, and fail in the second, one level
    // deeper.
    EXPECT_EQ(qv::ParseMenuTemplates(text, &menus, &error), depth == kMaxMenuDepth) << error;
  }
  // A number another file holds rejects the file whole.
  std::string error;
  ASSERT_TRUE(qv::AddMenuTemplates("tests/one.menu", "MENU 61500\nEND\n", &error)) << error;
  EXPECT_FALSE(qv::AddMenuTemplates("tests/two.menu", "MENU 61501\nEND\nMENU 61500\nEND\n", &error));
  // The message names both the refused file and the one that holds the number.
  EXPECT_EQ(error, "tests/two.menu: menu 61500 is already in tests/one.menu");
  EXPECT_TRUE(qv::AddMenuTemplates("tests/one.menu", "MENU 61500\nEND\n", &error));  // the same file again
}

// Texts cut, spliced and sprinkled with stray bytes, as a damaged bundle
// would hold them: each parses or is refused, and what parses loads.
TEST(MenuTemplates, DamagedTextsParseOrAreRefused) {
  // A fixed seed repeats the same damage on each run of a build, so a failing round can be found
  // again.
  std::mt19937 random(31);
  // The test menus under numbers of their own.
  std::string base = kTestMenus;
  // Turns 61001 and 61002 into 62001 and 62002, since a number that another file holds would be
  // refused. The search resumes at the replaced place, which no longer matches, so the loop ends.
  for (size_t at = base.find("6100"); at != std::string::npos; at = base.find("6100", at)) base.replace(at, 4, "6200");
  int parsed = 0;
  for (int round = 0; round < 400; ++round) {
    std::string text = base;
    for (int edits = 1 + int(random() % 4); edits > 0; --edits) {
      // The place may be the very end of the text, which both erase and insert accept. Adding 1
      // also keeps the divisor from being zero when the edits have emptied the text.
      size_t at = random() % (text.size() + 1);
      switch (random() % 4) {
        case 0:
          text.erase(at, random() % 12);
          break;
        case 1:
          text.insert(at, 1, char(random() % 256));
          break;
        case 2:
          // Splices in up to 39 characters of the undamaged text, so that whole keywords turn up
          // in wrong places. The base is never empty, so the remainder is defined.
          text.insert(at, base.substr(random() % base.size(), random() % 40));
          break;
        case 3:
          text.insert(at, std::string(random() % 3, '"'));
          break;
      }
    }
    std::vector<qv::MenuTemplate> menus;
    std::string error;
    if (!qv::ParseMenuTemplates(text, &menus, &error)) {
      // A backward search from 0 can match only at the start, so this asks for the prefix: a
      // refusal has to name its line.
      EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
      continue;
    }
    ++parsed;
    // A text that parses on its own must also be accepted as a file, or the loads below would find
    // nothing.
    ASSERT_TRUE(qv::AddMenuTemplates("tests/damaged.menu", text, &error)) << error;
    for (const qv::MenuTemplate& m : menus) {
      HMENU menu = LoadMenu(AfxGetInstanceHandle(), MAKEINTRESOURCE(m.id));
      // Counts the items of the outermost level only; a submenu counts as one item there.
      EXPECT_EQ(GetMenuItemCount(menu), int(m.items.size()));
      DestroyMenu(menu);
    }
    qv::AddMenuTemplates("tests/damaged.menu", "MENU 61999\nEND\n");
  }
  // Were each round refused, the loading above would never run and the test would prove nothing
  // about it.
  EXPECT_GT(parsed, 0);
}

TEST_F(MenuTest, AMenuResourceLoadsWithItsItemsAndSubmenus) {
  HMENU bar = Load(61001);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetMenuItemCount(file), 6);
  // A separator has command 0 and a submenu has UINT(-1). The state of a submenu also carries its
  // number of items from bit 8 up: "&Recent" holds one item, hence 1u << 8.
  struct Row {
    int position;
    UINT id;
    const char* text;
    UINT state;
  } rows[] = {
      {0, 100, "&Open\tCtrl+O", 0},
      {1, 0, "", MF_SEPARATOR},
      {2, UINT(-1), "&Recent", MF_POPUP | MF_GRAYED | (1u << 8)},
      {3, 101, "&Save", MF_GRAYED},
      {4, 102, "&Wrap", MF_CHECKED},
      {5, 103, "&Off", MF_DISABLED},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(GetMenuItemID(file, row.position), row.id) << row.position;
    EXPECT_EQ(Text(file, UINT(row.position), MF_BYPOSITION), row.text) << row.position;
    EXPECT_EQ(GetMenuState(file, UINT(row.position), MF_BYPOSITION), row.state) << row.position;
  }
  // By command, items are found in submenus too.
  EXPECT_EQ(Text(bar, 200, MF_BYCOMMAND), "&About");
  EXPECT_EQ(Text(bar, 110, MF_BYCOMMAND), "one");
  EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), UINT(-1));
  // Six items have positions 0 to 5, so 6 is the first one past the end.
  EXPECT_EQ(GetMenuItemID(file, 6), UINT(-1));
  // Item 0 is a plain command and has no submenu to give.
  EXPECT_EQ(GetSubMenu(file, 0), nullptr);
  char small[4];
  // Four bytes hold three characters and the terminator; the result counts only the characters
  // copied.
  EXPECT_EQ(GetMenuString(file, 100, small, sizeof small, MF_BYCOMMAND), 3);
  EXPECT_STREQ(small, "&Op");
  // Without a buffer the call gives the full length: 5 for "&Open", 1 for the tab and 6 for
  // "Ctrl+O" make 12.
  EXPECT_EQ(GetMenuString(file, 100, nullptr, 0, MF_BYCOMMAND), 12);

  EXPECT_EQ(Load(61003), nullptr);
  EXPECT_EQ(LoadMenu(AfxGetInstanceHandle(), "61001"), nullptr);  // only numbers
  // A handle that is no loaded module finds nothing, though the number exists in the program.
  EXPECT_EQ(LoadMenu(reinterpret_cast<HINSTANCE>(uintptr_t(99)), MAKEINTRESOURCE(61001)), nullptr);
  // A null module stands for the program itself.
  HMENU flat = LoadMenu(nullptr, MAKEINTRESOURCE(61002));
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(GetMenuItemID(flat, 0), 300u);
  EXPECT_TRUE(DestroyMenu(flat));
  EXPECT_TRUE(DestroyMenu(bar));
}

TEST_F(MenuTest, ALanguageBundleAnswersWithItsOwnMenus) {
  std::string dir = MakeTempDir("qvtest-menu-");
  // Comes before the load, because the bundle is then asked for by its bare name and looked for in
  // the program's folder.
  qv::SetProgramPathForTest((dir + "/program").c_str());
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the load
  // below reads a complete file.
  std::ofstream(dir + "/PRZorDEU.res") << "QVRES 1\n[menus]\nMENU 61002\nMENUITEM \"Flach\" 300\nEND\n";
  HINSTANCE german = qv::LoadResourceBundle("PRZorDEU.res");
  ASSERT_NE(german, nullptr);
  // From here CMenu::LoadMenu reads the bundle. The plain LoadMenu below names the program's own
  // module and still gets "Flat".
  AfxSetResourceHandle(german);
  CMenu flat;
  ASSERT_TRUE(flat.LoadMenu(61002));
  CString text;
  flat.GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text.str(), "Flach");
  CMenu other;
  EXPECT_FALSE(other.LoadMenu(61001));  // the bundle has no such menu
  HMENU own = LoadMenu(AfxGetInstanceHandle(), MAKEINTRESOURCE(61002));
  EXPECT_EQ(Text(own, 0, MF_BYPOSITION), "Flat");
  DestroyMenu(own);
  qv::RunAllResets();
  RemoveTree(dir);
}

TEST_F(MenuTest, ItemsChangeStateByCommandOrPosition) {
  HMENU bar = Load(61001);
  HMENU file = GetSubMenu(bar, 0);
  // The result is the state before the change. Item 101 lies in the File submenu and is reached
  // from the bar, because a search by command goes down into submenus.
  EXPECT_EQ(EnableMenuItem(bar, 101, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(GetMenuState(file, 101, MF_BYCOMMAND), 0u);
  EXPECT_EQ(EnableMenuItem(file, 0, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(file, 100, MF_BYCOMMAND), MF_GRAYED);
  // Disabled and greyed are separate states, and the old one comes back as it was.
  EXPECT_EQ(EnableMenuItem(file, 103, MF_GRAYED), MF_DISABLED);
  EXPECT_EQ(EnableMenuItem(bar, 999, MF_GRAYED), UINT(-1));
  EXPECT_EQ(EnableMenuItem(file, 9, MF_BYPOSITION), UINT(-1));
  EXPECT_EQ(CheckMenuItem(bar, 102, MF_UNCHECKED), DWORD(MF_CHECKED));
  // Item 100 is greyed by now, but only the former check mark is returned. The two are kept apart,
  // so the state below shows both.
  EXPECT_EQ(CheckMenuItem(bar, 100, MF_CHECKED), DWORD(MF_UNCHECKED));
  EXPECT_EQ(GetMenuState(file, 100, MF_BYCOMMAND), MF_GRAYED | MF_CHECKED);
  DestroyMenu(bar);
  // Every call on a destroyed menu fails as for an unknown handle.
  EXPECT_FALSE(IsMenu(bar));
  // The File menu was a submenu of the bar and went with it.
  EXPECT_FALSE(IsMenu(file));
  EXPECT_EQ(GetMenuItemCount(file), -1);
  EXPECT_EQ(EnableMenuItem(file, 100, MF_GRAYED), UINT(-1));
  EXPECT_FALSE(AppendMenu(file, MF_STRING, 1, "x"));
  EXPECT_FALSE(DestroyMenu(file));
  EXPECT_EQ(GetSubMenu(bar, 0), nullptr);
}

TEST_F(MenuTest, AppendingBuildsMenusAndRefusesSharedOrCyclicSubmenus) {
  HMENU top = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  EXPECT_TRUE(AppendMenu(top, MF_STRING, 1, "&One"));
  EXPECT_TRUE(AppendMenu(top, MF_SEPARATOR, 0, nullptr));
  EXPECT_TRUE(AppendMenu(sub, MF_STRING | MF_GRAYED, 2, "Two"));
  // For a submenu the command parameter carries its handle. From then on it belongs to the top
  // menu, which destroys it at the end.
  EXPECT_TRUE(AppendMenu(top, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Sub"));
  EXPECT_TRUE(AppendMenu(top, MF_STRING, 3, nullptr));
  EXPECT_EQ(GetMenuItemCount(top), 4);
  EXPECT_EQ(GetSubMenu(top, 2), sub);
  EXPECT_EQ(Text(top, 3, MF_BYPOSITION), "");
  // By command, 2 means the greyed item "Two" inside the submenu; by position it would be the
  // submenu's own entry.
  EXPECT_EQ(GetMenuState(top, 2, MF_BYCOMMAND), MF_GRAYED);

  HMENU other = CreatePopupMenu();
  // A submenu has exactly one parent, and no menu may contain itself, directly or through others:
  // searches and destruction go down through submenus and would find no end in a circle.
  struct Row {
    const char* what;
    HMENU menu;
    HMENU popup;
  } rows[] = {
      {"a submenu that has a menu", other, sub},
      {"the menu itself", top, top},
      {"an ancestor", sub, top},
      {"no menu", other, reinterpret_cast<HMENU>(uintptr_t(0x1234))},
  };
  for (const Row& row : rows)
    EXPECT_FALSE(AppendMenu(row.menu, MF_POPUP, reinterpret_cast<UINT_PTR>(row.popup), "x")) << row.what;
  EXPECT_EQ(GetMenuItemCount(other), 0);

  // Destroying a menu destroys its submenus.
  EXPECT_TRUE(DestroyMenu(top));
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_TRUE(IsMenu(other));
  DestroyMenu(other);

  // Submenus nest as deep as the limit, not deeper, however they are built.
  HMENU root = CreatePopupMenu();
  HMENU chain = CreatePopupMenu();
  HMENU last = chain;
  // The chain's first menu is itself one level, so the loop adds one fewer than the limit.
  for (int i = 1; i < kMaxMenuDepth; ++i) {
    HMENU next = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(last, MF_POPUP, reinterpret_cast<UINT_PTR>(next), "p"));
    last = next;
  }
  // Attaching a finished chain counts its whole depth. Under the root it reaches exactly the
  // limit.
  EXPECT_TRUE(AppendMenu(root, MF_POPUP, reinterpret_cast<UINT_PTR>(chain), "p"));
  HMENU deeper = CreatePopupMenu();
  // Refused, so this menu has no parent and is destroyed by itself at the end.
  EXPECT_FALSE(AppendMenu(last, MF_POPUP, reinterpret_cast<UINT_PTR>(deeper), "p"));
  AppendMenu(last, MF_STRING, 77, "deep");
  EXPECT_EQ(Text(root, 77, MF_BYCOMMAND), "deep");
  DestroyMenu(root);
  EXPECT_FALSE(IsMenu(last));
  DestroyMenu(deeper);
}

TEST_F(MenuTest, TheMenuObjectOwnsItsMenuAndWrapsOthersForTheirLifetime) {
  HMENU sub = nullptr;
  {
    // The inner block ends this object's life, and its destructor destroys the menu that it
    // loaded.
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(61001));
    EXPECT_FALSE(menu.CreatePopupMenu());  // one menu per object
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(menu.GetSubMenu(0), file);  // the same temporary object
    // An attached handle leads back to the object that owns it, not to a temporary one.
    EXPECT_EQ(CMenu::FromHandle(menu.m_hMenu), &menu);
    // Kept as a plain handle, because the temporary object may not be used once the menu is gone.
    sub = file->m_hMenu;
    EXPECT_EQ(menu.GetSubMenu(1)->GetMenuItemID(0), 200u);
    CMenu other;
    EXPECT_FALSE(other.Attach(menu.m_hMenu));  // attached already
  }
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_EQ(CMenu::FromHandle(sub), nullptr);

  // A menu handed on by Detach lives on; destroying through a temporary
  // object is safe.
  CMenu built;
  ASSERT_TRUE(built.CreatePopupMenu());
  // After Detach the object owns nothing, so whoever holds the handle has to destroy the menu.
  HMENU handle = built.Detach();
  EXPECT_EQ(built.m_hMenu, nullptr);
  EXPECT_TRUE(IsMenu(handle));
  EXPECT_TRUE(CMenu::FromHandle(handle)->DestroyMenu());
  EXPECT_FALSE(IsMenu(handle));
  // An object whose menu went with its parent holds no handle any more.
  CMenu parent, child;
  parent.CreatePopupMenu();
  child.CreatePopupMenu();
  EXPECT_TRUE(parent.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(child.m_hMenu), "c"));
  // The child's menu went to the parent on appending. Clearing the child's handle keeps its
  // destructor from acting on a menu that no longer exists.
  parent.DestroyMenu();
  EXPECT_EQ(child.m_hMenu, nullptr);
}

TEST_F(MenuTest, TrackingAskTheDriverAndPostsTheCommandAfterwards) {
  HMENU bar = Load(61001);
  HMENU file = GetSubMenu(bar, 0);
  qv::ClearShownMenus();
  ScriptedDialogs script;
  // One answer is taken for each menu shown, in this order; 0 dismisses the menu.
  script.ChooseMenu(100).ChooseMenu(0).ChooseMenu(101).ChooseMenu(110).ChooseMenu(103).ChooseMenu(100).ChooseMenu(999);

  EXPECT_TRUE(TrackPopupMenu(file, TPM_LEFTALIGN | TPM_RIGHTBUTTON, 40, 30, 0, owner_, nullptr));
  EXPECT_EQ(Log(), (Lines{"initmenupopup 0"}));  // the command comes after the call
  qv::PumpMessages();
  EXPECT_EQ(Log(), (Lines{"initmenupopup 0", "command 100"}));
  Log().clear();
  // These take the answers 0, 101, 110 and 103. The result is TRUE all the same, because without
  // TPM_RETURNCMD it tells that the menu was shown, not that something was chosen.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(TrackPopupMenu(file, 0, 40, 30, 0, owner_, nullptr));
  qv::PumpMessages();
  EXPECT_EQ(LogOf("command"), Lines{});  // dismissed, greyed, in a greyed submenu, disabled
  // With TPM_RETURNCMD the command is the result and is not posted as well, as the empty log below
  // confirms.
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 40, 30, 0, owner_, nullptr), 100);
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 40, 30, 0, owner_, nullptr), 0);  // no such item
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 40, 30, 0, owner_, nullptr), 0);  // no answer left
  qv::PumpMessages();
  EXPECT_EQ(LogOf("command"), Lines{});

  const auto& shown = qv::ShownMenus();
  // One call, then four, then three.
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown[0].owner, owner_);
  EXPECT_EQ(shown[0].at.x, 40);
  // TPM_LEFTALIGN is zero and leaves no trace in the flags.
  EXPECT_EQ(shown[0].flags, TPM_RIGHTBUTTON);
  EXPECT_EQ(shown[0].chosen, 100u);
  // A path of positions: item 0 of the submenu at position 2.
  ASSERT_NE(shown[0].At({2, 0}), nullptr);
  EXPECT_EQ(shown[0].At({2, 0})->text, "one");
  EXPECT_FALSE(shown[0].At({3})->Enabled());
  EXPECT_EQ(shown[0].Find(102)->flags, MF_CHECKED);
  // The record keeps the scripted answer even where it could not be chosen: 101 is greyed, so it
  // is requested as 101 but chosen as 0. The last call found no answer left and has 0 in both.
  const UINT requested[] = {100, 0, 101, 110, 103, 100, 999, 0};
  const UINT chosen[] = {100, 0, 0, 0, 0, 100, 0, 0};
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].requested, requested[i]) << i;
    EXPECT_EQ(shown[i].chosen, chosen[i]) << i;
  }
  // No notification: nothing is posted either.
  script.ChooseMenu(100);
  EXPECT_TRUE(TrackPopupMenu(file, TPM_NONOTIFY, 0, 0, 0, owner_, nullptr));
  qv::PumpMessages();
  EXPECT_EQ(LogOf("command"), Lines{});
  // A bad menu or owner shows nothing.
  EXPECT_FALSE(TrackPopupMenu(file, 0, 0, 0, 0, nullptr, nullptr));
  EXPECT_FALSE(TrackPopupMenu(nullptr, 0, 0, 0, 0, owner_, nullptr));
  // Eight from before and the one without notification; the two refused calls left no record.
  EXPECT_EQ(qv::ShownMenus().size(), 9u);
  DestroyMenu(bar);
}

// The owner may change the menu when it is told it opens; it may not open
// another meanwhile, nor is a menu it destroys then shown.
HMENU g_menuToDestroy = nullptr;
// Starts at a value that no call here returns, so the 0 expected later proves that the nested call
// was really made.
int g_nestedAnswer = -2;

// Runs inside TrackPopupMenu, before the menu is shown, with the menu's handle in wParam. It
// enables Save, tries to open a second menu and, if asked to, destroys the menu that is just
// opening.
LRESULT ChangeMenuOnInit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITMENUPOPUP) {
    auto* menu = reinterpret_cast<HMENU>(wParam);
    EnableMenuItem(menu, 101, MF_ENABLED);
    g_nestedAnswer = TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr);
    if (g_menuToDestroy) DestroyMenu(g_menuToDestroy);
    return 0;
  }
  return RecordMenus(hwnd, message, wParam, lParam);
}

TEST_F(MenuTest, TheOwnerPreparesTheMenuBeforeItShows) {
  SetWindowLongPtr(owner_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ChangeMenuOnInit));
  HMENU bar = Load(61001);
  HMENU file = GetSubMenu(bar, 0);
  ScriptedDialogs script;
  // A single answer: the nested call must not use it up, or the outer one would find none and
  // return 0.
  script.ChooseMenu(101);
  // Save is greyed in the resource, so 101 can only come back if the owner's change counts for
  // this showing.
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr), 101);
  EXPECT_EQ(g_nestedAnswer, 0);
  // Destroying the bar takes the File menu with it while that is being opened.
  g_menuToDestroy = bar;
  EXPECT_FALSE(TrackPopupMenu(file, 0, 0, 0, 0, owner_, nullptr));
  g_menuToDestroy = nullptr;
  EXPECT_FALSE(IsMenu(file));
}

class SystemMenuWindow : public CWnd {
 public:
  UINT lastCommand = 0;

 protected:
  void OnSysCommand(UINT id, LPARAM lParam) override {
    // The low four bits of a system command are reserved for the system, so they are masked off
    // before comparing. An entry of one's own therefore needs a number with those bits clear, as
    // 16 has.
    if ((id & 0xFFF0) == 16) {
      lastCommand = id;
      return;
    }
    // Opening the menu and closing the window are done by the base class, so other commands must
    // reach it.
    CWnd::OnSysCommand(id, lParam);
  }
};

TEST_F(MenuTest, TheSystemMenuOpensOnAltSpaceAndSendsItsCommands) {
  SystemMenuWindow window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "sys", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                              RECT{20, 30, 220, 130}, nullptr, 0));
  CMenu* menu = window.GetSystemMenu(FALSE);
  ASSERT_NE(menu, nullptr);
  // Asking again gives the same object, so entries added through it stay in the menu the window
  // shows.
  EXPECT_EQ(window.GetSystemMenu(FALSE), menu);
  // Kept as plain handles here and below, to ask after the menu and the window once both are gone.
  const HMENU handle = menu->m_hMenu;
  ASSERT_EQ(menu->GetMenuItemCount(), 3u);
  EXPECT_EQ(menu->GetMenuItemID(0), SC_MOVE);
  EXPECT_EQ(menu->GetMenuItemID(2), SC_CLOSE);
  // As a dialog adds its About entry.
  menu->AppendMenu(MF_SEPARATOR);
  menu->AppendMenu(MF_STRING, 16, "&About reg...");
  qv::ClearShownMenus();
  ScriptedDialogs script;
  // The first answer is for the space key and the second for the mouse; the key between them opens
  // nothing and so takes none.
  script.ChooseMenu(16).ChooseMenu(SC_CLOSE);
  window.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, ' ');
  ASSERT_EQ(qv::ShownMenus().size(), 1u);
  EXPECT_TRUE(qv::ShownMenus()[0].systemMenu);
  // Opened by key, the menu appears at the window's left edge, which is 20.
  EXPECT_EQ(qv::ShownMenus()[0].at.x, 20);
  EXPECT_EQ(qv::ShownMenus()[0].Find(16)->text, "&About reg...");
  // The choice is posted, not sent, so it arrives only when messages are pumped.
  EXPECT_EQ(window.lastCommand, 0u);
  qv::PumpMessages();
  EXPECT_EQ(window.lastCommand, 16u);
  // Other keys than the space open nothing; the mouse opens it at the point.
  window.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 'f');
  EXPECT_EQ(qv::ShownMenus().size(), 1u);
  HWND hwnd = window.m_hWnd;
  window.SendMessage(WM_SYSCOMMAND, SC_MOUSEMENU, MAKELPARAM(25, 35));
  EXPECT_EQ(qv::ShownMenus().back().at.y, 35);
  qv::PumpMessages();  // Close
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(IsMenu(handle));  // went with the window
}

TEST_F(MenuTest, OnlyWindowsWithASystemMenuHaveOneAndRevertingDropsTheCopy) {
  HWND plain = Make("plain");
  EXPECT_EQ(GetSystemMenu(plain, FALSE), nullptr);
  EXPECT_EQ(GetSystemMenu(nullptr, FALSE), nullptr);
  HMENU menu = GetSystemMenu(owner_, FALSE);
  ASSERT_NE(menu, nullptr);
  AppendMenu(menu, MF_STRING, 16, "About");
  // TRUE drops the window's changed copy and returns null. The old handle is dead, and the next
  // call with FALSE makes a new menu with the three standard items and no About.
  EXPECT_EQ(GetSystemMenu(owner_, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(menu));
  HMENU fresh = GetSystemMenu(owner_, FALSE);
  EXPECT_EQ(GetMenuItemCount(fresh), 3);
  // A system menu belongs to its window: it is no submenu of another.
  HMENU other = CreatePopupMenu();
  EXPECT_FALSE(AppendMenu(other, MF_POPUP, reinterpret_cast<UINT_PTR>(fresh), "s"));
  DestroyMenu(other);
  // Closing by the system menu.
  ScriptedDialogs script;
  // Only one answer is given, so the window without a system menu must not take it.
  script.ChooseMenu(SC_CLOSE);
  SendMessage(plain, WM_SYSCOMMAND, SC_KEYMENU, ' ');  // a window without one: nothing
  EXPECT_TRUE(IsWindow(plain));
  SendMessage(owner_, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  qv::PumpMessages();
  EXPECT_FALSE(IsWindow(owner_));
  EXPECT_FALSE(IsMenu(fresh));
}

// Random calls with live, destroyed and forged handles: every call either
// works or fails; the sanitizers watch for anything else.
TEST_F(MenuTest, RandomCallsOnLiveStaleAndForgedHandles) {
  std::mt19937 random(77);
  // Null and two made-up handles come first; they also keep the list from being empty, so pick can
  // always divide by its size.
  std::vector<HMENU> handles{nullptr, reinterpret_cast<HMENU>(uintptr_t(0x6D004)),
                             reinterpret_cast<HMENU>(uintptr_t(12345))};
  ScriptedDialogs script;
  for (int step = 0; step < 4000; ++step) {
    auto pick = [&] { return handles[random() % handles.size()]; };
    // Small numbers serve both as positions and as the commands that case 4 gives its items, so
    // lookups of either kind often hit.
    const UINT item = UINT(random() % 8);
    const UINT flags = random() % 2 ? MF_BYPOSITION : MF_BYCOMMAND;
    switch (random() % 12) {
      case 0:
        handles.push_back(CreatePopupMenu());
        break;
      case 1:
        handles.push_back(Load(random() % 2 ? 61001 : 61002));
        break;
      case 2:
        DestroyMenu(pick());
        break;
      case 3:
        // Both handles are drawn freely, so a menu may be offered to itself, to a descendant or to
        // a second parent.
        AppendMenu(pick(), MF_POPUP, reinterpret_cast<UINT_PTR>(pick()), "p");
        break;
      case 4:
        AppendMenu(pick(), random() % 2 ? MF_SEPARATOR : MF_STRING, item, "s");
        break;
      case 5:
        EnableMenuItem(pick(), item, flags | (random() % 2 ? MF_GRAYED : MF_ENABLED));
        CheckMenuItem(pick(), item, flags | MF_CHECKED);
        break;
      case 6:
        handles.push_back(GetSubMenu(pick(), int(item)));
        break;
      case 7: {
        char buffer[8];
        // The size runs from 0 to 8 and never exceeds the buffer.
        GetMenuString(pick(), item, buffer, int(random() % 9), flags);
        GetMenuState(pick(), item, flags);
        // Positions from -1 to 6, so a negative one is tried too.
        GetMenuItemID(pick(), int(item) - 1);
        break;
      }
      case 8:
        script.ChooseMenu(item);
        TrackPopupMenu(pick(), TPM_RETURNCMD, 0, 0, 0, owner_, nullptr);
        break;
      case 9:
        CMenu::FromHandle(pick());
        break;
      case 10:
        // About one call in five reverts the system menu. That leaves the handle collected earlier
        // stale and adds a null to the list.
        handles.push_back(GetSystemMenu(owner_, random() % 5 == 0));
        break;
      case 11:
        if (CMenu* m = CMenu::FromHandle(pick()); m && random() % 4 == 0) m->DestroyMenu();
        break;
    }
  }
  // Every menu left answers for its items, and its submenus are menus.
  for (HMENU h : handles) {
    // The list also holds destroyed and made-up handles, which have no items to ask for.
    if (!IsMenu(h)) continue;
    const int n = GetMenuItemCount(h);
    ASSERT_GE(n, 0);
    for (int i = 0; i < n; ++i) {
      EXPECT_NE(GetMenuState(h, UINT(i), MF_BYPOSITION), UINT(-1));
      if (HMENU sub = GetSubMenu(h, i)) {
        EXPECT_TRUE(IsMenu(sub));
      }
    }
  }
  // The list has repeats, and submenus that went with their parents. Destroying a dead handle
  // merely returns FALSE, so the order does not matter.
  for (HMENU h : handles) DestroyMenu(h);
}

}  // namespace
}  // namespace qvtest
