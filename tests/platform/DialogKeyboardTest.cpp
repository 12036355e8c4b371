// The dialog keyboard as a person uses it, through the layer's own key
// entry point: the arrows within a group (an automatic radio button is
// checked as they reach it), mnemonics with Alt and alone, on buttons,
// radios, check boxes and labels, Alt+Space, and the print dialog filled
// in by keys alone; the dialog scripts' modified keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/DialogDriver.h"
#include "platform/DialogScript.h"
#include "platform/DialogTemplate.h"
#include "platform/Menu.h"
#include "platform/commdlg.h"
#include "tests/platform/WindowTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace qvtest {
namespace {

// A search form: a label before its edit, check boxes in a group, a
// framed group of two radios, push buttons, a disabled button, a label
// that keeps its '&' and a button whose "&&" is no mnemonic.
const char kForm[] = R"(DIALOG 9340 0 0 240 100
STYLE WS_POPUP WS_CAPTION WS_SYSMENU
CAPTION "Search"
CONTROL "Fi&nd what:" 65535 STATIC 5 8 40 8
CONTROL "" 10 EDIT 47 6 130 12 WS_TABSTOP
CONTROL "Match &case" 11 BUTTON 5 26 98 10 BS_AUTOCHECKBOX WS_GROUP WS_TABSTOP
CONTROL "Match &whole word" 12 BUTTON 5 40 98 10 BS_AUTOCHECKBOX WS_TABSTOP
CONTROL "&Direction" 65535 BUTTON 107 24 70 30 BS_GROUPBOX WS_GROUP
CONTROL "&Up" 13 BUTTON 112 37 27 10 BS_AUTORADIOBUTTON WS_GROUP WS_TABSTOP
CONTROL "D&own" 14 BUTTON 141 37 33 10 BS_AUTORADIOBUTTON
CONTROL "&Go" 15 BUTTON 184 6 52 14 BS_PUSHBUTTON WS_GROUP WS_TABSTOP
CONTROL "&Later" 16 BUTTON 184 24 52 14 BS_PUSHBUTTON WS_TABSTOP WS_DISABLED
CONTROL "&Raw text" 65535 STATIC 5 70 40 8 SS_NOPREFIX
CONTROL "Salt && &pepper" 17 BUTTON 184 42 52 14 BS_PUSHBUTTON WS_TABSTOP
CONTROL "Cancel" 2 BUTTON 184 62 52 14 BS_PUSHBUTTON WS_TABSTOP
)";

// The buttons 11 to 14 that are checked.
std::vector<int> Checked(HWND dialog) {
  std::vector<int> checked;
  for (int id = 11; id <= 14; ++id)
    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) checked.push_back(id);
  return checked;
}

std::vector<int>& CheckedAtEnd() {
  static std::vector<int> checked;
  return checked;
}

// A push button ends the dialog with its id.
INT_PTR EndOnPushButtons(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  const int id = LOWORD(wParam);
  if (id == 15 || id == 16 || id == 17 || id == IDCANCEL) {
    CheckedAtEnd() = Checked(dialog);
    EndDialog(dialog, id);
  }
  return TRUE;
}

struct Press {
  UINT key;
  UINT modifiers;
};

class DialogKeyboardTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(qv::AddDialogTemplates("keyboard-test.dlg", kForm));
  }
};

TEST_F(DialogKeyboardTest, ArrowsAndMnemonicsMoveTheFocusCheckAndPress) {
  constexpr UINT kAlt = MK_ALT;
  struct Row {
    const char* name;
    std::vector<Press> keys;
    const char* typed;     // the edit's text after the keys
    int focus;             // the control with the focus after them (0: none checked)
    std::vector<int> checked;  // the buttons checked, in id order
    INT_PTR result;        // the button that ended the dialog; 0 when none did
  } rows[] = {
      {"Alt+C checks the box and types nothing", {{'C', kAlt}}, "", 11, {11}, 0},
      {"C alone in the edit types it", {{'C', 0}}, "c", 10, {}, 0},
      {"C alone on a radio is the box's mnemonic", {{'U', kAlt}, {'C', 0}}, "", 11, {11, 13}, 0},
      {"Alt+N on the label focuses the edit after it", {{'C', kAlt}, {'N', kAlt}, {'X', 0}}, "x", 10, {11}, 0},
      {"Alt+D on the group box's label goes into the group", {{'D', kAlt}}, "", 13, {}, 0},
      {"Alt+O checks its radio", {{'U', kAlt}, {'O', kAlt}}, "", 14, {14}, 0},
      {"Right checks the next radio", {{'U', kAlt}, {VK_RIGHT, 0}}, "", 14, {14}, 0},
      {"Down goes round the group", {{'U', kAlt}, {VK_DOWN, 0}, {VK_DOWN, 0}}, "", 13, {13}, 0},
      {"Left goes back round", {{'U', kAlt}, {VK_LEFT, 0}}, "", 14, {14}, 0},
      {"Down moves among check boxes without checking", {{'C', kAlt}, {VK_DOWN, 0}}, "", 12, {11}, 0},
      {"the arrows stay within their group", {{'W', kAlt}, {VK_DOWN, 0}, {VK_DOWN, 0}}, "", 12, {12}, 0},
      {"Alt+G presses the push button", {{'G', kAlt}}, "", 0, {}, 15},
      {"G alone on a check box presses it", {{'C', kAlt}, {'G', 0}}, "", 0, {11}, 15},
      {"a disabled button's mnemonic does nothing", {{'L', kAlt}}, "", 10, {}, 0},
      {"a label with SS_NOPREFIX has none", {{'R', kAlt}}, "", 10, {}, 0},
      {"&& is an ampersand: &p is the mnemonic", {{'S', kAlt}, {'P', kAlt}}, "", 0, {}, 17},
  };
  for (const Row& row : rows) {
    int focus = -1;
    std::string typed;
    std::vector<int> checked;
    ScriptedDialogs script;
    script.Next();
    for (const Press& p : row.keys) script.Key(p.key, p.modifiers);
    script.Do([&](HWND d) {
      char text[64] = "";
      GetDlgItemText(d, 10, text, sizeof text);
      typed = text;
      focus = GetFocus() ? GetDlgCtrlID(GetFocus()) : -1;
      checked = Checked(d);
      EndDialog(d, 0);
    });
    CheckedAtEnd().clear();
    const INT_PTR result = DialogBoxParam(nullptr, MAKEINTRESOURCE(9340), nullptr, EndOnPushButtons, 0);
    EXPECT_EQ(result, row.result) << row.name;
    if (row.result) {
      // The press ended the dialog before the last look.
      EXPECT_EQ(CheckedAtEnd(), row.checked) << row.name;
      continue;
    }
    EXPECT_EQ(typed, row.typed) << row.name;
    EXPECT_EQ(focus, row.focus) << row.name;
    EXPECT_EQ(checked, row.checked) << row.name;
  }
}

TEST_F(DialogKeyboardTest, AltSpaceOpensTheSystemMenuAndAltTypesNoCharacter) {
  std::vector<UINT> seen;
  ScriptedDialogs script;
  script.ChooseMenu(0);
  script.Next().Key(VK_SPACE, MK_ALT).Do([&](HWND d) {
    seen.push_back(GetKeyState(VK_MENU) < 0 ? 1u : 0u);  // Alt was let go
    EndDialog(d, 0);
  });
  qv::ClearShownMenus();
  DialogBoxParam(nullptr, MAKEINTRESOURCE(9340), nullptr, EndOnPushButtons, 0);
  ASSERT_EQ(qv::ShownMenus().size(), 1u);
  EXPECT_TRUE(qv::ShownMenus()[0].systemMenu);
  EXPECT_NE(qv::ShownMenus()[0].Find(SC_CLOSE), nullptr);
  EXPECT_EQ(seen, std::vector<UINT>{0u});
}

TEST_F(DialogKeyboardTest, GetKeyStateAnswersForAltWhileItIsHeld) {
  HWND top = Make("keys");
  SetFocus(top);
  Settle();
  // The keys are taken one at a time, as a loop takes them.
  qv::PostKey('X', MK_ALT);
  std::vector<std::string> states;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message < WM_KEYDOWN || msg.message > WM_SYSCHAR) continue;
    char line[64];
    std::snprintf(line, sizeof line, "%04x %02x alt=%d", msg.message, unsigned(msg.wParam),
                  GetKeyState(VK_MENU) < 0 ? 1 : 0);
    states.push_back(line);
  }
  EXPECT_EQ(states, (std::vector<std::string>{"0104 12 alt=1", "0104 58 alt=1", "0106 78 alt=1", "0105 58 alt=1",
                                              "0105 12 alt=0"}));
  DestroyWindow(top);
}

TEST_F(DialogKeyboardTest, ThePrintDialogIsFilledInByKeysAlone) {
  const std::string output =
      (std::filesystem::temp_directory_path() / ("qvtest-keys-" + std::to_string(::getpid()) + ".ps")).string();
  ScriptedDialogs dialogs;
  dialogs.Next()
      .Key('S', MK_ALT)  // Post&Script
      .Key('O', MK_ALT)  // &Output file:
      .Do([&](HWND) { qv::PostChars(output.c_str()); })
      .Key('G', MK_ALT)  // Pa&ges
      .Key('F', MK_ALT)  // &from:
      .Do([](HWND) { qv::PostChars("2"); })
      .Key('T', MK_ALT)  // &to:
      .Do([](HWND) { qv::PostChars("3"); })
      .Key(VK_RETURN);
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.nMinPage = 1;
  pd.nMaxPage = 5;
  ASSERT_TRUE(PrintDlg(&pd));
  EXPECT_STREQ(pd.szDevice, "PostScript");
  EXPECT_EQ(pd.szOutput, output);
  EXPECT_TRUE(pd.Flags & PD_PAGENUMS);
  EXPECT_EQ(pd.nFromPage, 2);
  EXPECT_EQ(pd.nToPage, 3);
  std::filesystem::remove(output);
}

TEST(DialogScriptKeys, ModifiersPrefixTheKeyInAnyOrderAndCase) {
  struct Row {
    const char* text;
    bool known;
    UINT key;
    UINT modifiers;
  } rows[] = {
      {"pagedown", true, VK_NEXT, 0},
      {"ctrl+pagedown", true, VK_NEXT, MK_CONTROL},
      {"Ctrl+Shift+Tab", true, VK_TAB, MK_CONTROL | MK_SHIFT},
      {"shift+ctrl+tab", true, VK_TAB, MK_CONTROL | MK_SHIFT},
      {"alt+c", true, 'C', MK_ALT},
      {"alt+space", true, VK_SPACE, MK_ALT},
      {"F4", true, VK_F4, 0},
      {"alt+f4", true, VK_F4, MK_ALT},
      {"Next", true, VK_NEXT, 0},
      {"7", true, '7', 0},
      {"alt+", false, 0, 0},
      {"ctrl+alt", false, 0, 0},
      {"meta+c", false, 0, 0},
      {"f0", false, 0, 0},
      {"f25", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Row& r : rows) {
    UINT key = 99, modifiers = 99;
    EXPECT_EQ(qv::ParseKeyName(r.text, &key, &modifiers), r.known) << r.text;
    if (!r.known) continue;
    EXPECT_EQ(key, r.key) << r.text;
    EXPECT_EQ(modifiers, r.modifiers) << r.text;
  }
  std::vector<qv::ScriptBlock> blocks;
  std::string error;
  ASSERT_TRUE(qv::ParseDialogScript("window sheet\nkey ctrl+shift+tab\nkey alt+c\n", &blocks, &error)) << error;
  ASSERT_EQ(blocks[0].steps.size(), 2u);
  EXPECT_EQ(blocks[0].steps[0].modifiers, UINT(MK_CONTROL | MK_SHIFT));
  EXPECT_EQ(blocks[0].steps[1].key, UINT('C'));
  EXPECT_EQ(blocks[0].steps[1].modifiers, UINT(MK_ALT));
}

}  // namespace
}  // namespace qvtest
