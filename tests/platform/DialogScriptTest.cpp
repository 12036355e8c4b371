/*
 * Checks that a text script can stand in for a person at modal dialogs, message boxes, context
 * menus and tree views. A script is parsed into blocks, one for each turn of a window, and a
 * DialogScript built from them plays the steps while DoModal runs, so it has to exist before the
 * dialog opens and outlive it. Results are read back from the dialog's return value, the collected
 * failure messages, the transcript file and the layer's records of shown dialogs and menus. Other
 * tests cover malformed and random scripts, work on another thread, a driver placed in front of
 * the script, and a script installed from the environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/CDialog.h"
#include "platform/ComboBox.h"
#include "platform/DialogScript.h"
#include "platform/DialogTemplate.h"
#include "platform/Menu.h"
#include "platform/TreeView.h"
#include "platform/WindowLayer.h"
#include "platform/WorkInFlight.h"
#include "tests/platform/WindowTestSupport.h"

namespace qvtest {
namespace {

// The default buttons decide what an unscripted window returns: OK (1) in 9320 and 9322, but Close
// with id 2, which is IDCANCEL, in 9321. The combo box is sorted, so its entries do not stand in
// the order they are added.
const char kTemplates[] = R"(DIALOG 9320 0 0 200 100
STYLE WS_POPUP WS_CAPTION WS_SYSMENU DS_MODALFRAME
CAPTION "Form"
CONTROL "" 10 EDIT 5 5 100 12 WS_TABSTOP
CONTROL "" 11 COMBOBOX 5 20 100 60 CBS_DROPDOWNLIST CBS_SORT WS_TABSTOP
CONTROL "Agree" 12 BUTTON 5 35 80 12 BS_AUTOCHECKBOX WS_TABSTOP
CONTROL "Hidden" 13 STATIC 5 50 80 12
CONTROL "Ask" 14 BUTTON 100 80 40 14 WS_TABSTOP
CONTROL "OK" 1 BUTTON 150 80 40 14 BS_DEFPUSHBUTTON WS_TABSTOP
DIALOG 9321 0 0 100 40
STYLE WS_POPUP WS_CAPTION DS_MODALFRAME
CAPTION "Second"
CONTROL "Close" 2 BUTTON 5 20 40 14 BS_DEFPUSHBUTTON
DIALOG 9322 0 0 200 120
STYLE WS_POPUP WS_CAPTION DS_MODALFRAME
CAPTION "Outline"
CONTROL "" 20 SysTreeView32 5 5 190 90 TVS_HASLINES TVS_HASBUTTONS TVS_LINESATROOT WS_BORDER
CONTROL "OK" 1 BUTTON 150 100 40 14 BS_DEFPUSHBUTTON
)";

// The form: "Ask" asks a question in a box and shows the answer in the
// edit; a change of the combo's selection is counted; a timer ends it.
struct Form : CDialog {
  Form() : CDialog(9320) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (const char* t : {"France", "Canada", "Chile"})
      SendDlgItemMessage(11, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    ::ShowWindow(::GetDlgItem(m_hWnd, 13), SW_HIDE);
    return TRUE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == 11 && HIWORD(wParam) == CBN_SELCHANGE) ++selChanges;
    // The box is modal, so this call does not return until the box has been answered. The edit is
    // written only afterwards, which is why a script needs a second block for the form to go on
    // once the box is closed.
    if (LOWORD(wParam) == 14 && HIWORD(wParam) == BN_CLICKED) {
      int answer = ::MessageBox(m_hWnd, "Really?", "Question", MB_YESNO);
      SetDlgItemText(10, answer == IDYES ? "yes" : "no");
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }
  // The timer is stopped before the dialog ends so that it cannot fire again. The result 77
  // belongs to no button, so a test can tell this ending from a press or a default answer.
  void OnTimer(UINT_PTR id) override {
    KillTimer(id);
    EndDialog(77);
  }
  int selChanges = 0;
};

// An outline: a tree view whose items' context menu offers "First" and a
// grayed "Second"; it keeps the item each menu was asked on and the
// commands chosen.
struct Outline : CDialog {
  Outline() : CDialog(9322) {}
  // Appends the item after its siblings, so the child indices in a script follow the order of the
  // calls. The returned handle serves as the parent of a deeper item.
  HTREEITEM Insert(const char* text, HTREEITEM parent) {
    TVINSERTSTRUCTA in{};
    in.hParent = parent;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT;
    in.item.pszText = const_cast<char*>(text);
    return reinterpret_cast<HTREEITEM>(SendDlgItemMessage(20, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&in)));
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Scripts address these items by child index from the root: "a" is 0, "a1" is 0 0, "a2" is 0
    // 1, "a2x" is 0 1 0 and the long item is 1.
    HTREEITEM a = Insert("a", TVI_ROOT);
    Insert("a1", a);
    Insert("a2x", Insert("a2", a));
    Insert(longText.c_str(), TVI_ROOT);
    return TRUE;
  }
  // The point comes in screen coordinates, while the hit test wants those of the tree, hence the
  // conversion. The menu itself keeps the screen point.
  void OnContextMenu(CWnd*, POINT point) override {
    HWND tree = ::GetDlgItem(m_hWnd, 20);
    TVHITTESTINFO hit{};
    hit.pt = point;
    ::ScreenToClient(tree, &hit.pt);
    HTREEITEM item = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    // Room for 15 characters and the terminator: a longer item is recorded by its first 15
    // characters, which the test of the long item relies on.
    char text[16] = {};
    TVITEMA tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
    asked.push_back(text);
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 101, "First");
    AppendMenu(menu, MF_STRING | MF_GRAYED, 102, "Second");
    // Without TPM_RETURNCMD the choice is not returned here but reaches OnCommand as a WM_COMMAND
    // carrying 101; a dismissed menu sends none.
    TrackPopupMenu(menu, TPM_LEFTALIGN, point.x, point.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The controls' ids are 1 and 20, so anything above 100 is a menu command. The base class
    // still sees every command, since OK has to end the dialog.
    if (LOWORD(wParam) > 100) chosen.push_back(LOWORD(wParam));
    return CDialog::OnCommand(wParam, lParam);
  }
  // 304 characters with quotes inside, to show that the transcript neither shortens an item's text
  // nor leaves its quotes unescaped.
  std::string longText = "b \"" + std::string(300, 'q') + "\"";
  std::vector<std::string> asked;
  std::vector<int> chosen;
};

class DialogScriptTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(qv::AddDialogTemplates("script-test.dlg", kTemplates));
    log_ = (std::filesystem::temp_directory_path() / ("qvtest-transcript-" + std::to_string(::getpid()))).string();
    // With a handler set, a mismatch or a failed step is collected here and the test goes on to
    // compare the messages. In a program run from the environment it ends the process instead.
    qv::SetScriptFailureHandler([this](const std::string& m) { failures_.push_back(m); });
  }
  void TearDown() override {
    // Tests that start no transcript have no such file; remove then returns false and does not
    // throw.
    std::filesystem::remove(log_);
    WindowTest::TearDown();
  }
  // The dialogs follow the script once it is built, with no further call, so the caller must hold
  // the result for as long as they run. The parse is checked with EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  std::unique_ptr<qv::DialogScript> Script(const char* text) {
    std::vector<qv::ScriptBlock> blocks;
    std::string error;
    EXPECT_TRUE(qv::ParseDialogScript(text, &blocks, &error)) << error;
    return std::make_unique<qv::DialogScript>(std::move(blocks));
  }
  std::string Transcript() {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string log_;
  std::vector<std::string> failures_;
};

TEST(DialogScriptParse, ReadsBlocksAndNamesTheLineOfAMistake) {
  std::vector<qv::ScriptBlock> blocks;
  std::string error;
  ASSERT_TRUE(qv::ParseDialogScript(R"(# a comment
window 1125          # template number
text 1009 Ann        # the rest of the line
text 1011
text 1017 Apt \#5
text 1016 "  two  # blanks "
select 1043 United States
check 1164 0
press 1026
window box
press yes
key escape
close
syscommand 16
wait
)",
                                    &blocks, &error))
      << error;
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].templateId, 1125);
  EXPECT_FALSE(blocks[0].box);
  ASSERT_EQ(blocks[0].steps.size(), 7u);
  EXPECT_EQ(blocks[0].steps[0].text, "Ann");
  EXPECT_EQ(blocks[0].steps[1].text, "");
  EXPECT_EQ(blocks[0].steps[2].text, "Apt #5");
  EXPECT_EQ(blocks[0].steps[3].text, "  two  # blanks ");
  EXPECT_EQ(blocks[0].steps[4].text, "United States");
  // The wanted state of a check step is kept in key, not in text, so "check 1164 0" gives 0 here.
  // In the same way the number of a syscommand is kept in id.
  EXPECT_EQ(blocks[0].steps[5].key, 0u);
  EXPECT_EQ(blocks[0].steps[6].id, 1026);
  EXPECT_TRUE(blocks[1].box);
  EXPECT_EQ(blocks[1].steps[0].id, IDYES);
  EXPECT_EQ(blocks[1].steps[1].key, UINT(VK_ESCAPE));
  EXPECT_EQ(blocks[1].steps[3].id, 16);
  EXPECT_EQ(blocks[1].steps[4].kind, qv::ScriptStep::Wait);

  // The vector still holds the two blocks of the first script. Parsing replaces them, so block 0
  // is now "window 1" with its two pictures; id 0 in a png step means the window itself.
  ASSERT_TRUE(qv::ParseDialogScript("window 1\npng 0 \"a picture.png\"\npng 1576 page.png\n", &blocks, &error));
  ASSERT_EQ(blocks[0].steps.size(), 2u);
  EXPECT_EQ(blocks[0].steps[0].kind, qv::ScriptStep::Picture);
  EXPECT_EQ(blocks[0].steps[0].text, "a picture.png");
  EXPECT_EQ(blocks[0].steps[1].id, 1576);

  struct Bad {
    const char* text;
    const char* error;
  } bad[] = {
      {"press 1", "line 1: press before the first window"},
      {"window", "line 1: window wants a template number, box, sheet or menu"},
      {"window 1\ntree 5", "line 2: tree wants a control id and child indices"},
      {"window 1\ntree 5 0 -1", "line 2: tree wants a control id and child indices"},
      {"window 1\nrclick", "line 2: rclick wants a control id"},
      {"window 1\nrclick 5 6", "line 2: too much on the line"},
      {"window 1\npng", "line 2: png wants a control id (0: the window) and a file"},
      {"window 1\npng 5", "line 2: png wants a control id (0: the window) and a file"},
      {"window 1\npng -1 a.png", "line 2: png wants a control id (0: the window) and a file"},
      {"window menu\ntext 5 x", "line 2: a menu takes one press"},
      {"window menu\npress 5\npress 6", "line 3: a menu takes one press"},
      {"window sheet\npage -1", "line 2: page wants a tab's index"},
      {"window sheet\npage 1 2", "line 2: too much on the line"},
      {"window 1 2", "line 1: window wants one name"},
      {"window 1\ntext x", "line 2: text wants a control id"},
      {"window 1\ntext 1 \"open", "line 2: unterminated text"},
      {"window 1\nselect 5", "line 2: select wants the entry's text"},
      {"window 1\ncheck 5 2", "line 2: check wants a control id and 0 or 1"},
      {"window 1\npress maybe", "line 2: press wants a button id or ok, yes, no, cancel"},
      {"window 1\nkey f25", "line 2: unknown key f25"},
      {"window 1\nwait 5", "line 2: too much on the line"},
      {"window 1\nsyscommand -1", "line 2: syscommand wants a number"},
      {"window 1\ntype x", "line 2: unknown step type"},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(qv::ParseDialogScript(b.text, &blocks, &error)) << b.text;
    EXPECT_EQ(error, b.error) << b.text;
  }
}

TEST_F(DialogScriptTest, StepsFillTheWindowAndTheTranscriptShowsItAsItCloses) {
  ASSERT_TRUE(qv::StartDialogTranscript(log_.c_str()));
  // Pressing 14 opens the box while the form's first block is being played, and the third block
  // takes the form up again afterwards. "ch" finds Chile by its beginning, whatever the case, and
  // the last check leaves the box checked.
  auto script = Script(R"(window 9320
text 10 Ann "Lee"
select 11 ch
check 12 1
press 14
window box
press yes
window 9320
check 12 0
check 12 1
press 1
)");
  Form form;
  EXPECT_EQ(form.DoModal(), IDOK);
  EXPECT_EQ(form.selChanges, 1);
  EXPECT_EQ(failures_, std::vector<std::string>{});
  EXPECT_EQ(script->RemainingBlocks(), 0u);
  // A window is written when it closes, so the box comes before the form that opened it. The edit
  // shows "yes" because the answer has overwritten the text typed in the first block.
  EXPECT_EQ(Transcript(), R"(window box "Question"
  65535 Static "Really?"
  6 Button "&Yes"
  7 Button "&No"
  result 6
window 9320 "Form"
  10 Edit "yes"
  11 ComboBox "Chile"
  12 Button "Agree" checked
  13 Static "Hidden" hidden
  14 Button "Ask"
  1 Button "OK"
  result 1
)");
  // The record of shown windows keeps the template's number.
  const auto& shown = qv::ShownDialogs();
  // The record has the same order as the transcript: the box closed first and is entry 0, although
  // the form was opened before it.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].messageBox);
  EXPECT_EQ(shown[1].templateId, 9320);
  EXPECT_FALSE(shown[1].messageBox);
}

TEST_F(DialogScriptTest, AWindowMeetingAnotherWindowsBlockIsCancelled) {
  ASSERT_TRUE(qv::StartDialogTranscript(log_.c_str()));
  // After its one text step the form is still open while the next block names 9321. That is a
  // mismatch, so the form is cancelled; the transcript shows that "x" had already been typed.
  auto script = Script("window 9320\ntext 10 x\nwindow 9321\npress 2\n");
  Form form;
  EXPECT_EQ(form.DoModal(), IDCANCEL);
  EXPECT_EQ(failures_, (std::vector<std::string>{"expected 9321, got 9320"}));
  EXPECT_NE(Transcript().find("window 9320 \"Form\"\n  10 Edit \"x\"\n"), std::string::npos);
  EXPECT_NE(Transcript().find("  result 2\n"), std::string::npos);
}

TEST_F(DialogScriptTest, AStepTheWindowCannotCarryOutFails) {
  auto script = Script("window 9320\ntext 99 x\nselect 11 Peru\npress 1\n");
  Form form;
  EXPECT_EQ(form.DoModal(), IDOK);
  EXPECT_EQ(failures_, (std::vector<std::string>{"line 2: window 9320 has no control 99",
                                                 "line 3: window 9320 has no entry Peru in 11"}));
}

TEST_F(DialogScriptTest, WaitMovesTheTestClockToTheNextTimerAndLaterWindowsGetTheDefault) {
  auto script = Script("window 9320\nwait\n");
  struct Timed : Form {
    BOOL OnInitDialog() override {
      Form::OnInitDialog();
      SetTimer(5, 6000, nullptr);
      return TRUE;
    }
  } form;
  DWORD before = GetTickCount();
  EXPECT_EQ(form.DoModal(), 77);
  // The difference is exact because the test clock moves only when told to: the wait step jumps
  // straight to the timer due after 6000 ms, without sleeping.
  EXPECT_EQ(GetTickCount() - before, 6000u);
  // No block is left: the default answer presses the default button.
  Form again;
  EXPECT_EQ(again.DoModal(), IDOK);
  EXPECT_TRUE(failures_.empty());
}

TEST_F(DialogScriptTest, KeysCloseBoxAndSystemCommandsReachTheWindow) {
  struct Row {
    const char* script;
    INT_PTR result;
  } rows[] = {
      {"window 9320\nkey escape\n", IDCANCEL},
      {"window 9320\nclose\n", IDCANCEL},
      {"window 9320\nkey return\n", IDOK},
      {"window 9320\nsyscommand 61536\n", IDCANCEL},  // SC_CLOSE
  };
  for (const Row& r : rows) {
    auto script = Script(r.script);
    Form form;
    EXPECT_EQ(form.DoModal(), r.result) << r.script;
    // The result alone would not do for the return key, since the default answer gives IDOK as
    // well; the flag shows that the script's key ended the dialog.
    EXPECT_EQ(qv::ShownDialogs().back().answeredByDefault, false) << r.script;
  }
  EXPECT_TRUE(failures_.empty());
}

TEST(DialogScriptEnvironment, AMismatchEndsTheProgramWithStatusThree) {
  std::string dir = (std::filesystem::temp_directory_path() / ("qvtest-script-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before a child process reads them.
  std::ofstream(dir + "/script") << "window 9321\npress 2\n";
  std::ofstream(dir + "/bad") << "window 9321\njump\n";
  // EXPECT_EXIT runs this in a child process, so the environment and the installed script do not
  // reach the other tests. The final exit with 0 is reached only if nothing stopped the program,
  // which keeps that case apart from the expected status 3.
  auto run = [&](const char* script) {
    qv::RunAllResets();
    qv::UseManualClock();
    ASSERT_TRUE(qv::AddDialogTemplates("script-test.dlg", kTemplates));
    ::setenv("QUORVEX_DIALOG_SCRIPT", (dir + "/" + script).c_str(), 1);
    ::setenv("QUORVEX_DIALOG_LOG", (dir + "/log").c_str(), 1);
    qv::InstallDialogScriptFromEnvironment();
    Form form;
    form.DoModal();
    std::exit(0);
  };
  EXPECT_EXIT(run("script"), ::testing::ExitedWithCode(3), "script: expected 9321, got 9320");
  EXPECT_EXIT(run("bad"), ::testing::ExitedWithCode(3), "script: .*/bad: line 2: unknown step jump");
  EXPECT_EXIT(run("missing"), ::testing::ExitedWithCode(3), "script: cannot read .*/missing");
  std::filesystem::remove_all(dir);
  ::unsetenv("QUORVEX_DIALOG_SCRIPT");
  ::unsetenv("QUORVEX_DIALOG_LOG");
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// While another thread works for the window, a waiting window takes no
// block that names another window: it waits for the work's post instead.
TEST_F(DialogScriptTest, WhileWorkIsInFlightAWindowTakesOnlyItsOwnBlock) {
  auto script = Script("window 9320\nwait\nwindow 9321\npress 2\n");
  struct Waiting : Form {
    BOOL OnInitDialog() override {
      Form::OnInitDialog();
      // The work is counted before OnInitDialog returns, so the modal loop knows of it from its
      // first turn. Otherwise the form could be cancelled for meeting the block of 9321, as in the
      // mismatch test above.
      work = std::make_unique<qv::WorkInFlight>();
      HWND self = m_hWnd;
      qv::WorkInFlight* w = work.get();
      worker = std::thread([self, w] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::PostMessage(self, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // The post has to come before the end of the work. In the other order the window could
        // find no work in flight and no message yet, and be answered before the post arrived.
        w->End();
      });
      return TRUE;
    }
    std::unique_ptr<qv::WorkInFlight> work;
    std::thread worker;
  } form;
  EXPECT_EQ(form.DoModal(), IDOK);
  // The post may end the dialog before the worker has called End, so the join keeps the work
  // object alive until then. Destroying a thread that is still joinable would also terminate the
  // program.
  form.worker.join();
  EXPECT_EQ(failures_, std::vector<std::string>{});
  // The block of 9321 is still there for the window it names.
  EXPECT_EQ(script->RemainingBlocks(), 1u);
  struct Second : CDialog {
    Second() : CDialog(9321) {}
  } second;
  EXPECT_EQ(second.DoModal(), IDCANCEL);
  EXPECT_EQ(script->RemainingBlocks(), 0u);
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// A tree view's item is picked by child indices and right-clicked; the
// menu blocks answer the menus in turn (0 dismisses, a grayed command is
// not chosen), and the transcript lists the tree's items with their depth.
TEST_F(DialogScriptTest, TreeItemsArePickedRightClickedAndTheirMenusAnswered) {
  ASSERT_TRUE(qv::StartDialogTranscript(log_.c_str()));
  auto script = Script(R"(window 9322
tree 20 0 1 0
rclick 20
window menu
press 101
window 9322
tree 20 1
rclick 20
window menu
press 0
window 9322
rclick 20
window menu
press 102
window 9322
tree 20 0 0
tree 20 0 2
press 1
)");
  Outline outline;
  EXPECT_EQ(outline.DoModal(), IDOK);
  EXPECT_EQ(outline.asked, (std::vector<std::string>{"a2x", outline.longText.substr(0, 15), outline.longText.substr(0, 15)}));
  // Three menus were shown but only one command arrived: 0 dismissed the second menu, and 102 was
  // refused because it is grayed.
  EXPECT_EQ(outline.chosen, std::vector<int>{101});
  EXPECT_EQ(failures_, (std::vector<std::string>{"line 17: window 9322 has no item 2 at depth 1 in 20"}));
  EXPECT_EQ(script->RemainingBlocks(), 0u);
  const std::string quotedLong = "\"b \\\"" + std::string(300, 'q') + "\\\"\"";
  EXPECT_EQ(Transcript(), "window 9322 \"Outline\"\n"
                          "  20 SysTreeView32 \"\"\n"
                          "  20 item 0 \"a\"\n"
                          "  20 item 1 \"a1\"\n"
                          "  20 item 1 \"a2\"\n"
                          "  20 item 2 \"a2x\"\n"
                          "  20 item 0 " + quotedLong + "\n"
                          "  1 Button \"OK\"\n"
                          "  result 1\n");
  // A menu meeting a window's block, or no block at all, is dismissed.
  auto noMenu = Script("window 9322\ntree 20 1\nrclick 20\n");
  Outline again;
  again.DoModal();
  EXPECT_EQ(again.asked.size(), 1u);
  EXPECT_TRUE(again.chosen.empty());
  const auto& menus = qv::ShownMenus();
  ASSERT_GE(menus.size(), 4u);
  // Counted from the end, the four menus are 101, the dismissal, the grayed 102 and the one of the
  // second run. For the grayed command the record keeps what the script requested apart from what
  // was chosen.
  EXPECT_EQ(menus[menus.size() - 4].chosen, 101u);
  EXPECT_EQ(menus[menus.size() - 2].requested, 102u);
  EXPECT_EQ(menus[menus.size() - 2].chosen, 0u);
}

// Random bytes and random lines of steps: every script is read or refused
// with the line of its mistake, and what is read runs against a window.
TEST_F(DialogScriptTest, RandomScriptsAreReadOrRefusedAndRunHarmlessly) {
  // The fixed seed gives the same scripts on every run, so a failure can be repeated.
  std::mt19937 random(320);
  const std::vector<std::string> words = {"window", "9320", "box", "text", "select", "check", "press", "key",
                                          "escape", "close", "syscommand", "wait", "11", "10", "1", "0", "\"",
                                          "#", "\\#", "yes", "-1", "99999999999", "\t", "\r", "Ch",
                                          "tree", "rclick", "menu"};
  int read = 0;
  for (int round = 0; round < 300; ++round) {
    std::string text;
    if (round % 3 == 0) {
      for (int i = int(random() % 200); i > 0; --i) text += char(random());
    } else {
      // Opening with a valid window line lets the random steps get past the check for a missing
      // window and reach the form itself.
      text = "window 9320\n";
      for (int line = int(random() % 8); line > 0; --line) {
        for (int w = int(random() % 4); w >= 0; --w) text += words[random() % words.size()] + " ";
        text += "\n";
      }
    }
    std::vector<qv::ScriptBlock> blocks;
    std::string error;
    if (!qv::ParseDialogScript(text, &blocks, &error)) {
      EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
      continue;
    }
    ++read;
    // Of the rounds made of words only every other one is run against a form; the rest, like the
    // random bytes, test the parser alone.
    if (round % 3 != 1) continue;
    qv::DialogScript script(std::move(blocks));
    Form form;
    form.DoModal();
  }
  // Guards against a parser that refuses nearly everything, with which the checks above would pass
  // without running a script.
  EXPECT_GT(read, 10);
  EXPECT_EQ(qv::LiveWindowCount(), 0);
}

// A program with answers of its own gives the script first the windows it
// claims: the window whose block still has steps, and the one the next
// block names; any other window is the program's to answer.
TEST_F(DialogScriptTest, AProgramInFrontGivesTheScriptTheWindowsItClaims) {
  auto script = Script("window 9320\npress 14\nwindow box\npress no\n");
  struct Front : qv::DialogDriver {
    qv::DialogScript* script = nullptr;
    std::vector<std::string> seen;
    bool Answer(HWND dialog, const qv::ShownDialog& shown) override {
      const bool claimed = script->Claims(dialog, shown);
      // Noted before the script answers, because pressing 14 opens the box, whose own turn may
      // come before that call returns. Noting it afterwards could put the box ahead of the form.
      seen.push_back((shown.messageBox ? "box" : std::to_string(shown.templateId)) + (claimed ? " script" : " own"));
      if (claimed) return script->Answer(dialog, shown);
      EndDialog(dialog, 55);
      return true;
    }
  } front;
  front.script = script.get();
  // Set after the script was built, so that this driver is the one asked. It is taken out again
  // below, before the local object goes out of scope.
  qv::SetDialogDriver(&front);
  Form form;
  EXPECT_EQ(form.DoModal(), 55);
  qv::SetDialogDriver(nullptr);
  // The form is claimed for its press and the box for the next block. When the form comes round
  // again no block is left, so the program ends it with 55.
  EXPECT_EQ(front.seen, (std::vector<std::string>{"9320 script", "box script", "9320 own"}));
  EXPECT_TRUE(failures_.empty());
  EXPECT_EQ(script->RemainingBlocks(), 0u);
  const auto& shown = qv::ShownDialogs();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_TRUE(shown[shown.size() - 2].messageBox);
  EXPECT_EQ(shown[shown.size() - 2].result, IDNO);
}

}  // namespace
}  // namespace qvtest
