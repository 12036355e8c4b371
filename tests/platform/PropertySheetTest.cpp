// Property sheets over the tab control, scripted as a person drives them:
// pages made when first shown, OK/Apply/Cancel reaching the pages that were
// made, a page that refuses to be left, the transcript of a sheet, Tab
// into a page's controls; the colour, file-open and font dialogs and the
// up-down control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <strings.h>

#include "platform/CPropertySheet.h"
#include "platform/DialogScript.h"
#include "platform/DialogTemplate.h"
#include "platform/WindowLayer.h"
#include "platform/commctrl.h"
#include "platform/commdlg.h"
#include "tests/platform/WindowTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace qvtest {
namespace {

const char kPages[] = R"(DIALOG 9330 0 0 120 60
STYLE WS_CHILD
CAPTION "First"
CONTROL "Bold" 10 BUTTON 5 5 80 12 BS_AUTOCHECKBOX WS_TABSTOP
CONTROL "Push" 11 BUTTON 5 20 80 12 BS_AUTOCHECKBOX BS_PUSHLIKE WS_TABSTOP
DIALOG 9331 0 0 160 80
STYLE WS_CHILD
CAPTION "Second"
CONTROL "" 20 EDIT 5 5 100 12 WS_TABSTOP
)";

struct Press {
  UINT key;
  UINT modifiers;
};

// Records what the sheet asked of it; an edit holding "stay" refuses to
// let the page go.
struct Page : CPropertyPage {
  Page(UINT id, std::vector<std::string>* log) : CPropertyPage(id), log_(log) {}
  BOOL OnInitDialog() override {
    log_->push_back("made " + std::string(GetTitle()));
    return CPropertyPage::OnInitDialog();
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == EN_CHANGE) SetModified(TRUE);
    return CPropertyPage::OnCommand(wParam, lParam);
  }
  BOOL OnKillActive() override {
    CString text;
    GetDlgItemText(20, text);
    return text != "stay";
  }
  void OnOK() override { log_->push_back("apply " + std::string(GetTitle())); }
  void OnCancel() override { log_->push_back("cancel " + std::string(GetTitle())); }
  std::vector<std::string>* log_;
};

class PropertySheetTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(qv::AddDialogTemplates("sheet-test.dlg", kPages));
    log_ = (std::filesystem::temp_directory_path() / ("qvtest-sheet-" + std::to_string(::getpid()))).string();
    qv::SetScriptFailureHandler([this](const std::string& m) { failures_.push_back(m); });
  }
  void TearDown() override {
    qv::StartDialogTranscript(nullptr);
    std::filesystem::remove(log_);
    WindowTest::TearDown();
  }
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
  INT_PTR Run(int firstPage = 0) {
    Page first(9330, &calls_), second(9331, &calls_);
    CPropertySheet sheet("Settings", nullptr, UINT(firstPage));
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    const INT_PTR result = sheet.DoModal();
    lastActive_ = sheet.GetActiveIndex();
    return result;
  }
  std::string log_;
  std::vector<std::string> failures_;
  std::vector<std::string> calls_;
  int lastActive_ = -1;
};

TEST_F(PropertySheetTest, PagesAreMadeWhenShownAndOnlyTheyApply) {
  ASSERT_TRUE(qv::StartDialogTranscript(log_.c_str()));
  auto script = Script(R"(window sheet
check 10 1
check 11 1
press 12321
page 1
text 20 "abc"
press ok
)");
  EXPECT_EQ(Run(), IDOK);
  EXPECT_EQ(failures_, std::vector<std::string>{});
  EXPECT_EQ(calls_, (std::vector<std::string>{"made First", "apply First", "made Second", "apply First",
                                              "apply Second"}));
  EXPECT_EQ(lastActive_, 1);
  EXPECT_EQ(Transcript(), R"(window sheet "Settings"
  20 Edit "abc"
  1 Button "OK"
  2 Button "Cancel"
  12321 Button "&Apply" disabled
  result 1
)");
}

TEST_F(PropertySheetTest, ApplyIsEnabledByAChangeAndCancelReachesTheMadePages) {
  ASSERT_TRUE(qv::StartDialogTranscript(log_.c_str()));
  auto script = Script(R"(window sheet
check 10 1
press cancel
)");
  EXPECT_EQ(Run(), IDCANCEL);
  EXPECT_EQ(calls_, (std::vector<std::string>{"made First", "cancel First"}));
  EXPECT_EQ(Transcript(), R"(window sheet "Settings"
  10 Button "Bold" checked
  11 Button "Push"
  1 Button "OK"
  2 Button "Cancel"
  12321 Button "&Apply"
  result 2
)");
}

TEST_F(PropertySheetTest, APageThatRefusesToBeLeftStaysForTabsAndForOk) {
  auto script = Script(R"(window sheet
text 20 stay
page 0
press ok
text 20 go
page 0
press ok
)");
  EXPECT_EQ(Run(1), IDOK);
  EXPECT_EQ(failures_, std::vector<std::string>{});
  // OK while the page refused applied nothing; the tab click was refused too.
  EXPECT_EQ(calls_, (std::vector<std::string>{"made Second", "made First", "apply First", "apply Second"}));
  EXPECT_EQ(lastActive_, 0);
}

TEST_F(PropertySheetTest, AStartPageBeyondTheLastShowsTheFirstAndABadTabFails) {
  auto script = Script(R"(window sheet
page 5
press cancel
)");
  EXPECT_EQ(Run(9), IDCANCEL);
  EXPECT_EQ(calls_, (std::vector<std::string>{"made First", "cancel First"}));
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_[0].find("has no page 5"), std::string::npos) << failures_[0];
}

TEST_F(PropertySheetTest, TheColorDialogTakesNumbersOrABasicColorAndRefusesOthers) {
  struct Row {
    const char* script;
    INT_PTR result;
    COLORREF colour;
  } rows[] = {
      {"window 10\ntext 706 255\ntext 707 255\ntext 708 0\npress ok\n", IDOK, RGB(255, 255, 0)},
      {"window 10\ntext 706 300\npress ok\nwindow box\npress ok\nwindow 10\ntext 706 12\npress ok\n", IDOK,
       RGB(12, 2, 3)},
      {"window 10\ntext 706 200\npress cancel\n", IDCANCEL, RGB(1, 2, 3)},
  };
  for (const Row& row : rows) {
    auto script = Script(row.script);
    CColorDialog dialog(RGB(1, 2, 3));
    EXPECT_EQ(dialog.DoModal(), row.result) << row.script;
    EXPECT_EQ(dialog.GetColor(), row.colour) << row.script;
    EXPECT_EQ(script->RemainingBlocks(), 0u) << row.script;
  }
  EXPECT_EQ(failures_, std::vector<std::string>{});
  // Every basic colour is distinct, from white to black in the last column.
  EXPECT_EQ(BasicColor(7), RGB(255, 255, 255));
  EXPECT_EQ(BasicColor(kBasicColorCount - 1), RGB(0, 0, 0));
  for (int i = 0; i < kBasicColorCount; ++i)
    for (int j = i + 1; j < kBasicColorCount; ++j) EXPECT_NE(BasicColor(i), BasicColor(j)) << i << " " << j;
}

std::vector<std::pair<UINT, int>> g_scrolls;  // code and position of each WM_VSCROLL

INT_PTR RecordScrolls(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_VSCROLL) g_scrolls.emplace_back(LOWORD(wParam), short(HIWORD(wParam)));
  return message == WM_INITDIALOG;
}

TEST_F(PropertySheetTest, TheUpDownControlStepsWithinItsRangeAndTellsItsBuddyAndParent) {
  qv::DialogTemplate t;
  t.style = WS_POPUP;
  t.cx = 100;
  t.cy = 40;
  qv::DialogItemTemplate edit, spin;
  edit.className = "Edit";
  edit.id = 30;
  edit.style = WS_CHILD | WS_VISIBLE;
  edit.cx = 40, edit.cy = 12;
  spin.className = UPDOWN_CLASS;
  spin.id = 31;
  spin.style = WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_AUTOBUDDY;
  spin.x = 40, spin.cx = 10, spin.cy = 12;
  t.items = {edit, spin};
  HWND dialog = qv::CreateDialogFromTemplate(t, nullptr, RecordScrolls, 0);
  ASSERT_NE(dialog, nullptr);
  HWND up = GetDlgItem(dialog, 31);
  EXPECT_EQ(HWND(SendMessage(up, UDM_GETBUDDY, 0, 0)), GetDlgItem(dialog, 30));
  SendMessage(up, UDM_SETRANGE, 0, MAKELPARAM(105, 5));
  SendMessage(up, UDM_SETPOS, 0, 104);
  char text[16];
  GetDlgItemText(dialog, 30, text, sizeof text);
  EXPECT_STREQ(text, "104");
  RECT r{};
  GetClientRect(up, &r);
  const LPARAM upper = MAKELPARAM(r.right / 2, 1), lower = MAKELPARAM(r.right / 2, r.bottom - 1);
  g_scrolls.clear();
  SendMessage(up, WM_LBUTTONDOWN, MK_LBUTTON, upper);
  SendMessage(up, WM_LBUTTONDOWN, MK_LBUTTON, upper);  // at the top: nothing
  EXPECT_EQ(SendMessage(up, UDM_GETPOS, 0, 0), 105);
  SendMessage(up, WM_LBUTTONDOWN, MK_LBUTTON, lower);
  EXPECT_EQ(SendMessage(up, UDM_GETPOS, 0, 0), 104);
  GetDlgItemText(dialog, 30, text, sizeof text);
  EXPECT_STREQ(text, "104");
  EXPECT_EQ(g_scrolls, (std::vector<std::pair<UINT, int>>{
                           {SB_THUMBPOSITION, 105}, {SB_ENDSCROLL, 105}, {SB_THUMBPOSITION, 104}, {SB_ENDSCROLL, 104}}));
  // A position beyond the range is held at its end.
  SendMessage(up, UDM_SETPOS, 0, 500);
  EXPECT_EQ(SendMessage(up, UDM_GETPOS, 0, 0), 105);
  DestroyWindow(dialog);
}

INT_PTR PlainDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Tab walks from the dialog's own buttons into the controls of a child
// marked WS_EX_CONTROLPARENT (a sheet's page) and back; a hidden child is
// passed over. The sheet marks its pages so.
TEST_F(PropertySheetTest, TabMovesFromTheButtonsIntoAControlParentsControls) {
  auto item = [](const char* cls, int id, int y) {
    qv::DialogItemTemplate i;
    i.className = cls;
    i.id = id;
    i.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    i.y = y, i.cx = 40, i.cy = 12;
    return i;
  };
  qv::DialogTemplate outer, inner;
  outer.style = WS_POPUP;
  outer.cx = inner.cx = 100;
  outer.cy = inner.cy = 80;
  outer.items = {item("Button", 1, 0), item("Button", 2, 14)};
  inner.style = WS_CHILD | WS_VISIBLE;
  inner.exStyle = WS_EX_CONTROLPARENT;
  inner.items = {item("Edit", 20, 0), item("Edit", 21, 14)};
  HWND dialog = qv::CreateDialogFromTemplate(outer, nullptr, PlainDialog, 0);
  ASSERT_NE(dialog, nullptr);
  HWND page = qv::CreateDialogFromTemplate(inner, dialog, PlainDialog, 0);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(GetParent(page), dialog);
  auto next = [&](int from, BOOL back) {
    HWND at = from == 1 || from == 2 ? GetDlgItem(dialog, from) : GetDlgItem(page, from);
    return GetDlgCtrlID(GetNextDlgTabItem(dialog, at, back));
  };
  EXPECT_EQ(next(2, FALSE), 20);
  EXPECT_EQ(next(20, FALSE), 21);
  EXPECT_EQ(next(21, FALSE), 1);
  EXPECT_EQ(next(1, TRUE), 21);
  EXPECT_EQ(next(20, TRUE), 2);
  ShowWindow(page, SW_HIDE);
  EXPECT_EQ(next(2, FALSE), 1);
  DestroyWindow(dialog);

  // A sheet marks its pages so.
  auto script = Script("window sheet\npress cancel\n");
  struct Probe : Page {
    using Page::Page;
    BOOL OnInitDialog() override {
      const BOOL r = Page::OnInitDialog();
      marked = (::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0;
      return r;
    }
    bool marked = false;
  };
  Probe first(9330, &calls_);
  CPropertySheet sheet("Settings");
  sheet.AddPage(&first);
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_TRUE(first.marked);
}

TEST_F(PropertySheetTest, TheFileDialogTakesANameInItsFolderWithTheDefaultExtension) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("qvtest-open-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  std::FILE* f = std::fopen((dir + "/paper.ps").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  struct Row {
    std::string script;
    DWORD flags;
    INT_PTR result;
    std::string path;
  } rows[] = {
      {"window 1536\ntext 1152 paper\npress ok\n", OFN_FILEMUSTEXIST, IDOK, dir + "/paper.ps"},
      {"window 1536\ntext 1152 other.txt\npress ok\n", OFN_PATHMUSTEXIST, IDOK, dir + "/other.txt"},
      {"window 1536\ntext 1152 missing\npress ok\nwindow box\npress ok\nwindow 1536\ntext 1152 paper.ps\npress ok\n",
       OFN_FILEMUSTEXIST, IDOK, dir + "/paper.ps"},
      {"window 1536\ntext 1152 nowhere/x.ps\npress ok\nwindow box\npress ok\nwindow 1536\npress cancel\n",
       OFN_PATHMUSTEXIST, IDCANCEL, "start.ps"},
  };
  for (const Row& row : rows) {
    auto script = Script(row.script.c_str());
    CFileDialog dialog(TRUE, "ps", "start.ps", row.flags | OFN_HIDEREADONLY,
                       "PostScript Files (*.ps)|*.ps|All Files (*.*)|*.*||");
    dialog.m_ofn.lpstrInitialDir = dir.c_str();
    EXPECT_EQ(dialog.DoModal(), row.result) << row.script;
    EXPECT_EQ(std::string(dialog.GetPathName()), row.path) << row.script;
    EXPECT_EQ(script->RemainingBlocks(), 0u) << row.script;
  }
  EXPECT_EQ(failures_, std::vector<std::string>{});
  std::filesystem::remove_all(dir);
}

std::vector<std::string> ChoosableFaces(BOOL trueTypeOnly) {
  std::vector<std::string> faces;
  qv::EnumChoosableFaces(
      trueTypeOnly, [](const char* face, void* list) { static_cast<std::vector<std::string>*>(list)->push_back(face); },
      &faces);
  return faces;
}

bool Holds(const std::vector<std::string>& list, const char* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The font dialog lists the system's face names whose substitute is
// installed and every installed scalable family; only TrueType and
// OpenType ones when asked.
TEST_F(PropertySheetTest, TheFontDialogListsInstalledScalableFacesAndTheSystemNamesTheyStandFor) {
  const char* only[] = {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/X11/Type1"};
  ASSERT_TRUE(qv::UseOnlyFontFolders(only, 2));
  const std::vector<std::string> trueType = ChoosableFaces(TRUE), all = ChoosableFaces(FALSE);
  qv::ResetFontConfiguration();
  for (const char* face : {"Times New Roman", "Arial", "Courier New", "Liberation Serif", "Liberation Mono"}) {
    EXPECT_TRUE(Holds(trueType, face)) << face;
    EXPECT_TRUE(Holds(all, face)) << face;
  }
  // Type 1 faces only without the TrueType choice; the symbol face's
  // substitute is not in these folders as a TrueType or OpenType file.
  EXPECT_FALSE(Holds(trueType, "Nimbus Roman"));
  EXPECT_TRUE(Holds(all, "Nimbus Roman"));
  EXPECT_FALSE(Holds(trueType, "Symbol"));
  // Sorted without regard to case, each face once.
  for (const auto* list : {&trueType, &all})
    for (size_t i = 1; i < list->size(); ++i) EXPECT_LT(strcasecmp((*list)[i - 1].c_str(), (*list)[i].c_str()), 0);
}

TEST_F(PropertySheetTest, TheFontDialogTakesAListedFaceAndASizeInItsRange) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  struct Row {
    const char* script;
    INT_PTR result;
    const char* face;
    int tenths;
  } rows[] = {
      // The face and size it was opened with.
      {"window 1543\npress ok\n", IDOK, "Courier New", 130},
      {"window 1543\nselect 1136 Times New Roman\ntext 1138 12\npress ok\n", IDOK, "Times New Roman", 120},
      {"window 1543\nselect 1138 72\npress ok\n", IDOK, "Courier New", 720},
      // A 7-point size is refused within 8 to 72; a tenth is kept.
      {"window 1543\ntext 1138 7\npress ok\nwindow box\npress ok\nwindow 1543\ntext 1138 10.5\npress ok\n", IDOK,
       "Courier New", 105},
      {"window 1543\ntext 1138 73\npress ok\nwindow box\npress ok\nwindow 1543\npress cancel\n", IDCANCEL,
       "Courier New", 0},
      {"window 1543\ntext 1138 1,5\npress ok\nwindow box\npress ok\nwindow 1543\npress cancel\n", IDCANCEL,
       "Courier New", 0},
  };
  for (const Row& row : rows) {
    auto script = Script(row.script);
    LOGFONTA initial{};
    std::snprintf(initial.lfFaceName, sizeof initial.lfFaceName, "Courier New");
    initial.lfHeight = -MulDiv(13, dpi, 72);
    CFontDialog dialog(&initial, CF_SCREENFONTS | CF_TTONLY | CF_LIMITSIZE | CF_ANSIONLY);
    dialog.m_cf.nSizeMin = 8;
    dialog.m_cf.nSizeMax = 72;
    EXPECT_EQ(dialog.DoModal(), row.result) << row.script;
    EXPECT_STREQ(dialog.GetFaceName(), row.face) << row.script;
    EXPECT_EQ(dialog.GetSize(), row.tenths) << row.script;
    LOGFONTA chosen{};
    dialog.GetCurrentFont(&chosen);
    EXPECT_EQ(chosen.lfHeight, row.tenths ? -MulDiv(row.tenths, dpi, 720) : initial.lfHeight) << row.script;
    EXPECT_EQ(script->RemainingBlocks(), 0u) << row.script;
  }
  EXPECT_EQ(failures_, std::vector<std::string>{});
  // The sizes listed are the usual ones within the range.
  auto script = Script("window 1543\nselect 1138 9\npress ok\n");
  CFontDialog narrow(nullptr, CF_LIMITSIZE);
  narrow.m_cf.nSizeMin = 10;
  narrow.m_cf.nSizeMax = 12;
  EXPECT_EQ(narrow.DoModal(), IDCANCEL);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_[0].find("has no entry 9"), std::string::npos) << failures_[0];
}

// Random clicks on tabs, buttons and boxes in any order end in a sheet that
// closes, applies only pages that were made, and leaves nothing behind.
RECT ScreenRect(HWND hwnd, RECT r) {
  ClientToScreen(hwnd, reinterpret_cast<POINT*>(&r.left));
  ClientToScreen(hwnd, reinterpret_cast<POINT*>(&r.right));
  return r;
}

// Eight pages whose titles take more than one row of tabs: the fourth
// page is the tallest.
std::string ManyPages() {
  std::string text;
  for (int i = 0; i < 8; ++i) {
    text += "DIALOG " + std::to_string(9350 + i) + " 0 0 150 " + std::to_string(i == 3 ? 90 : 60) + "\n";
    text += "STYLE WS_CHILD\nCAPTION \"Settings page number " + std::to_string(i + 1) + "\"\n";
    text += "CONTROL \"Option\" " + std::to_string(100 + i) + " BUTTON 5 5 80 12 BS_AUTOCHECKBOX WS_TABSTOP\n";
  }
  return text;
}

TEST_F(PropertySheetTest, PageKeysGoRoundThePagesAndTheFocusedTabRowTakesTheArrows) {
  ASSERT_TRUE(qv::AddDialogTemplates("sheet-many.dlg", ManyPages().c_str()));
  Page first(9330, &calls_), second(9331, &calls_), third(9350, &calls_);
  CPropertySheet sheet("Settings");
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  sheet.AddPage(&third);
  struct Row {
    const char* name;
    Press press;
    int page;       // the page shown after the key
    bool focusOnTabs;  // where the focus is after it: the tab row, or a control of the page
  } rows[] = {
      {"Ctrl+PgDn", {VK_NEXT, MK_CONTROL}, 1, false},
      {"Ctrl+Tab", {VK_TAB, MK_CONTROL}, 2, false},
      {"Ctrl+Tab goes round to the first", {VK_TAB, MK_CONTROL}, 0, false},
      {"Ctrl+Shift+Tab goes round to the last", {VK_TAB, MK_CONTROL | MK_SHIFT}, 2, false},
      {"Ctrl+PgUp", {VK_PRIOR, MK_CONTROL}, 1, false},
      {"a click on the selected tab", {0, 0}, 1, true},
      {"Right on the tab row", {VK_RIGHT, 0}, 2, true},
      {"Right at the last tab stays", {VK_RIGHT, 0}, 2, true},
      {"Left on the tab row", {VK_LEFT, 0}, 1, true},
      {"Ctrl+PgUp keeps the focus on the tab row", {VK_PRIOR, MK_CONTROL}, 0, true},
  };
  std::vector<std::string> seen, wanted;
  ScriptedDialogs dialogs;
  dialogs.Next().Do([](HWND d) {
    // The focus starts on a control of the first page.
    HWND page = reinterpret_cast<HWND>(SendMessage(d, PSM_GETCURRENTPAGEHWND, 0, 0));
    SetFocus(GetNextDlgTabItem(page, nullptr, FALSE));
  });
  for (const Row& row : rows) {
    if (row.press.key) {
      dialogs.Key(row.press.key, row.press.modifiers);
    } else {
      dialogs.Do([](HWND d) {
        HWND tabs = GetDlgItem(d, int(AFX_IDC_TAB_CONTROL));
        RECT r{};
        SendMessage(tabs, TCM_GETITEMRECT, SendMessage(tabs, TCM_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(&r));
        qv::PostClick(tabs, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      });
    }
    dialogs.Do([&, row](HWND d) {
      HWND tabs = GetDlgItem(d, int(AFX_IDC_TAB_CONTROL));
      HWND page = reinterpret_cast<HWND>(SendMessage(d, PSM_GETCURRENTPAGEHWND, 0, 0));
      const bool onTabs = GetFocus() == tabs;
      const bool onPage = GetFocus() && IsChild(page, GetFocus());
      seen.push_back(std::string(row.name) + ": page " + std::to_string(sheet.GetActiveIndex()) + " tab " +
                     std::to_string(SendMessage(tabs, TCM_GETCURSEL, 0, 0)) +
                     (onTabs ? " focus on tabs" : onPage ? " focus on page" : " focus lost"));
      wanted.push_back(std::string(row.name) + ": page " + std::to_string(row.page) + " tab " +
                       std::to_string(row.page) + (row.focusOnTabs ? " focus on tabs" : " focus on page"));
    });
  }
  // A page that refuses to be left keeps the keys out too.
  dialogs.Key(VK_NEXT, MK_CONTROL).Do([](HWND d) {
    HWND page = reinterpret_cast<HWND>(SendMessage(d, PSM_GETCURRENTPAGEHWND, 0, 0));
    SetDlgItemText(page, 20, "stay");
  });
  dialogs.Key(VK_TAB, MK_CONTROL).Do([&](HWND) {
    seen.push_back("stayed on " + std::to_string(sheet.GetActiveIndex()));
    wanted.push_back("stayed on 1");
  });
  dialogs.Do([](HWND d) {
    HWND page = reinterpret_cast<HWND>(SendMessage(d, PSM_GETCURRENTPAGEHWND, 0, 0));
    SetDlgItemText(page, 20, "go");
  }).Press(IDCANCEL);
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(seen, wanted);
}

TEST_F(PropertySheetTest, TabsThatDoNotFitWrapIntoRowsAndEachIsShownAndClicked) {
  ASSERT_TRUE(qv::AddDialogTemplates("sheet-many.dlg", ManyPages().c_str()));
  std::vector<std::unique_ptr<Page>> pages;
  CPropertySheet sheet("Settings", nullptr, 1);
  for (int i = 0; i < 8; ++i) {
    pages.push_back(std::make_unique<Page>(UINT(9350 + i), &calls_));
    sheet.AddPage(pages.back().get());
  }
  int rows = 0;
  ScriptedDialogs dialogs;
  dialogs.Next().Do([&](HWND d) {
    HWND tabs = GetDlgItem(d, int(AFX_IDC_TAB_CONTROL));
    RECT area{}, client{};
    GetClientRect(tabs, &area);
    GetClientRect(d, &client);
    std::vector<int> tops;
    int tabsBottom = 0;
    for (int i = 0; i < 8; ++i) {
      RECT r{};
      ASSERT_TRUE(SendMessage(tabs, TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)));
      // Every tab lies within the tab row and the sheet.
      EXPECT_TRUE(r.left >= 0 && r.right <= area.right && r.top >= 0 && r.bottom <= area.bottom) << i;
      RECT inSheet = ScreenRect(tabs, r);
      ScreenToClient(d, reinterpret_cast<POINT*>(&inSheet.left));
      ScreenToClient(d, reinterpret_cast<POINT*>(&inSheet.right));
      EXPECT_TRUE(inSheet.left >= 0 && inSheet.right <= client.right && inSheet.bottom <= client.bottom) << i;
      if (std::find(tops.begin(), tops.end(), r.top) == tops.end()) tops.push_back(r.top);
      tabsBottom = std::max<int>(tabsBottom, r.bottom);
    }
    rows = int(tops.size());
    // The selected tab's row lies next to the display area.
    RECT selected{};
    SendMessage(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&selected));
    EXPECT_EQ(selected.bottom, tabsBottom);
    // A click on the raised selected tab's edge, over its neighbour,
    // stays on it.
    qv::PostClick(tabs, POINT{selected.left - 1, selected.top + 4});
  });
  std::vector<std::string> clicked;
  for (int i = 7; i >= 0; --i) {
    dialogs.Do([&, i](HWND d) {
      HWND tabs = GetDlgItem(d, int(AFX_IDC_TAB_CONTROL));
      RECT r{};
      SendMessage(tabs, TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
      qv::PostClick(tabs, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    });
    dialogs.Do([&, i](HWND d) {
      HWND tabs = GetDlgItem(d, int(AFX_IDC_TAB_CONTROL));
      HWND page = reinterpret_cast<HWND>(SendMessage(d, PSM_GETCURRENTPAGEHWND, 0, 0));
      RECT pageRect{}, tabRect{};
      GetWindowRect(page, &pageRect);
      SendMessage(tabs, TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&tabRect));
      tabRect = ScreenRect(tabs, tabRect);
      // The page lies below the rows of tabs and leaves the focus on the
      // tab row that was clicked.
      clicked.push_back(std::to_string(sheet.GetActiveIndex()) + (pageRect.top >= tabRect.bottom ? " below" : " over") +
                        (GetFocus() == tabs ? " tabs focused" : " focus moved"));
    });
  }
  dialogs.Press(IDCANCEL);
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_GT(rows, 1);
  EXPECT_EQ(clicked, (std::vector<std::string>{"7 below tabs focused", "6 below tabs focused", "5 below tabs focused",
                                               "4 below tabs focused", "3 below tabs focused", "2 below tabs focused",
                                               "1 below tabs focused", "0 below tabs focused"}));
  // The tallest page fits in the display area below the rows.
  const qv::ShownDialog& shown = qv::ShownDialogs().back();
  EXPECT_GE(shown.client.bottom, qv::DialogUnitsToPixelsY(90) + rows * 18);
}

TEST_F(PropertySheetTest, RandomStepsOnASheetRunHarmlessly) {
  std::mt19937 random(20261215);
  const char* steps[] = {"page 0", "page 1", "page 2", "check 10 1", "check 10 0", "check 11 1",
                         "text 20 stay",  "text 20 go", "press 12321", "key tab", "key escape", "key return",
                         "key ctrl+tab", "key ctrl+shift+tab", "key ctrl+pagedown", "key left", "key right",
                         "key alt+b", "key p"};
  for (int round = 0; round < 40; ++round) {
    std::string script = "window sheet\n";
    const int n = int(random() % 8);
    for (int i = 0; i < n; ++i) script += std::string(steps[random() % std::size(steps)]) + "\n";
    script += "text 20 go\npress cancel\n";
    failures_.clear();
    calls_.clear();
    auto driver = Script(script.c_str());
    const INT_PTR result = Run(int(random() % 3));
    EXPECT_TRUE(result == IDOK || result == IDCANCEL) << script;
    for (const std::string& call : calls_)
      EXPECT_TRUE(call.rfind("made ", 0) == 0 || call.rfind("apply ", 0) == 0 || call.rfind("cancel ", 0) == 0)
          << call;
  }
}

}  // namespace
}  // namespace qvtest
