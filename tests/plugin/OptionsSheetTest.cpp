// The Options sheet driven by dialog scripts as a person drives it: the
// page it opens on, colours chosen, applied and cancelled, two pages
// editing one colour, the switches and the pages' keys in the profile;
// the re-layout and repaint of every open document; the About and
// Document properties sheets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/ParseErrors.h"
#include "format/FmtColors.h"
#include "format/FormatterSettings.h"
#include "format/SymbolFontSets.h"
#include "format/TFontPreferences.h"
#include "interactive/ExecutionPermission.h"
#include "platform/DialogDriver.h"
#include "platform/DialogScript.h"
#include "platform/Profile.h"
#include "platform/CPropertySheet.h"
#include "platform/WindowLayer.h"
#include "platform/commctrl.h"
#include "plugin/dialogs/AboutSheet.h"
#include "plugin/AppStartUp.h"
#include "plugin/dialogs/OptionsSheet.h"
#include "plugin/document/PlugInApp.h"
#include "plugin/document/ProductVersion.h"
#include "tests/plugin/ViewTestSupport.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestEnvironment.h"

// The tests run the sheet's modal loop in-process: a script is parsed into blocks, a driver
// answers each dialog as it opens, and control returns once the sheet has closed. Results are then
// read from the live settings through their getters, from the profile keys and from the record of
// closed dialogs. Settings, profile and the current driver are shared by the whole process, so
// fixtures and tests save what they change and put it back. Some tests replace the script with a
// driver of their own, to look at windows while the sheet is still open. The last groups work on
// open documents and on the other sheets without a script.
bool QvAddStringTables_qvplugin();

namespace qvtest {
namespace {

// A missing key reads as "(none)", which lets a test tell "nothing was written" from a written
// value.
std::string Stored(const char* section, const char* key) {
  return std::string(static_cast<const char*>(GetProfileString(section, key, "(none)")));
}

// Runs the Options sheet answered by the script; the windows shown, in the
// order they closed.
class OptionsSheet : public ::testing::Test {
 protected:
  // A null key deletes the whole section, so each test starts with no stored colours or settings.
  // Only the profile is cleared: the colours in memory stay as they were and are remembered for
  // TearDown. The failure handler captures this fixture and must be removed before it dies.
  void SetUp() override {
    qv::ClearShownDialogs();
    qv::SetScriptFailureHandler([this](const std::string& m) { failures_.push_back(m); });
    for (const char* s : {"Colors", "Settings"}) WriteProfileString(s, nullptr, nullptr);
    savedColors_ = {GetStyleForeground(kColorStandardMath), GetStyleBackground(kColorStandard)};
  }
  void TearDown() override {
    qv::SetScriptFailureHandler(nullptr);
    // Index 0 is the math foreground and index 1 the standard background, in the order SetUp
    // stored them. The setters act on memory; the profile is cleared separately below.
    SetStyleForeground(kColorStandardMath, savedColors_[0]);
    SetStyleBackground(kColorStandard, savedColors_[1]);
    for (const char* s : {"Colors", "Settings"}) WriteProfileString(s, nullptr, nullptr);
  }
  // A failed parse ends only this helper, since ASSERT returns from the function it stands in; the
  // calling test goes on. Blocks left over mean that an expected dialog did not open. Failures add
  // up over the test, so one from an earlier Run is reported again by later ones.
  void Run(const char* script) {
    std::vector<qv::ScriptBlock> blocks;
    std::string error;
    ASSERT_TRUE(qv::ParseDialogScript(script, &blocks, &error)) << error;
    qv::DialogScript driver(std::move(blocks));
    ShowOptionsSheet();
    EXPECT_EQ(driver.RemainingBlocks(), 0u) << script;
    EXPECT_EQ(failures_, std::vector<std::string>{}) << script;
  }
  // The last sheet shown.
  const qv::ShownDialog& Sheet() {
    // An empty record to refer to when no sheet was shown, so that the function can return a
    // reference in that case too.
    static const qv::ShownDialog none;
    // Searched from the end because the newest dialog is last. Colour and font dialogs are
    // recorded in the same list and are passed over.
    for (auto it = qv::ShownDialogs().rbegin(); it != qv::ShownDialogs().rend(); ++it)
      if (it->propertySheet) return *it;
    ADD_FAILURE() << "no sheet was shown";
    return none;
  }
  // Filled by the handler set in SetUp and compared with an empty list after each Run, which
  // prints the messages when they differ.
  std::vector<std::string> failures_;
  std::vector<COLORREF> savedColors_;
};

// Every page by the keyboard, round the ends both ways, and every tab
// within the sheet, where a click on it shows its page.
TEST_F(OptionsSheet, EveryPageIsReachedByKeysAndEveryTabIsShownAndClicked) {
  // The name comes from the selected tab and the visibility from the page window the sheet calls
  // current. A tab that moved without its page coming up would give " hidden" and fail the
  // comparison.
  auto title = [](HWND sheet) {
    HWND tabs = GetDlgItem(sheet, int(AFX_IDC_TAB_CONTROL));
    char text[64] = "";
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessage(tabs, TCM_GETITEMA, SendMessage(tabs, TCM_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(&item));
    // The page shown is the tab's.
    HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    return std::string(text) + (IsWindowVisible(page) ? " shown" : " hidden");
  };
  std::vector<std::string> seen;
  ScriptedDialogs dialogs;
  dialogs.Next();
  // The cleared profile makes the sheet open on page 0, so seven steps forward visit pages 1 to 6
  // and wrap round to 0. Ctrl+Page Up then wraps back to 6, Ctrl+Shift+Tab goes to 5 and Ctrl+Page
  // Down returns to 6.
  for (int i = 0; i < 7; ++i) dialogs.Key(VK_TAB, MK_CONTROL).Do([&](HWND d) { seen.push_back(title(d)); });
  dialogs.Key(VK_PRIOR, MK_CONTROL).Do([&](HWND d) { seen.push_back(title(d)); });
  dialogs.Key(VK_TAB, MK_CONTROL | MK_SHIFT).Do([&](HWND d) { seen.push_back(title(d)); });
  dialogs.Key(VK_NEXT, MK_CONTROL).Do([&](HWND d) { seen.push_back(title(d)); });
  // The tab row, focused by a click on its selected tab, takes the arrows.
  dialogs.Do([](HWND d) {
    HWND tabs = GetDlgItem(d, int(AFX_IDC_TAB_CONTROL));
    RECT r{};
    // The centre of the selected tab is clicked, which moves the focus without changing the page:
    // the arrows below start from page 6.
    SendMessage(tabs, TCM_GETITEMRECT, SendMessage(tabs, TCM_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(&r));
    qv::PostClick(tabs, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  });
  // Left goes from page 6 to 5 and right back to 6, the last two entries of the expected list.
  dialogs.Key(VK_LEFT).Do([&](HWND d) { seen.push_back(title(d)); });
  dialogs.Key(VK_RIGHT).Do([&](HWND d) { seen.push_back(title(d)); });
  std::vector<std::string> clicked, outside;
  // Counting down from 6 begins on the page already shown; each later click has to change the
  // page.
  for (int i = 6; i >= 0; --i) {
    // The index is captured by value because the steps run inside ShowOptionsSheet, after this
    // loop has ended. The vectors are captured by reference and outlive that call.
    dialogs.Do([&, i](HWND d) {
      HWND tabs = GetDlgItem(d, int(AFX_IDC_TAB_CONTROL));
      RECT r{}, client{};
      SendMessage(tabs, TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
      GetClientRect(d, &client);
      // TCM_GETITEMRECT answers in the tab control's coordinates, so both corners go through the
      // screen into the sheet's client area before they are compared with it.
      POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
      for (POINT& p : corners) {
        ClientToScreen(tabs, &p);
        ScreenToClient(d, &p);
      }
      // A rectangle's right and bottom lie one past its last pixel, so a corner equal to the
      // client size is still inside.
      if (corners[0].x < 0 || corners[0].y < 0 || corners[1].x > client.right || corners[1].y > client.bottom)
        outside.push_back(std::to_string(i));
      qv::PostClick(tabs, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    });
    // The click is only posted, so its effect is read in a step of its own, once the sheet has had
    // the chance to handle it.
    dialogs.Do([&](HWND d) { clicked.push_back(title(d)); });
  }
  dialogs.Press(IDCANCEL);
  ShowOptionsSheet();
  const std::vector<std::string> pages = {"Colors shown",      "Fonts shown",       "Math and Symbols shown",
                                          "Math AutoColor shown", "Errors shown",   "Permissions shown",
                                          "PostScript shown"};
  // Twelve entries: seven steps forward, three more with Control, then the two arrows.
  EXPECT_EQ(seen, (std::vector<std::string>{pages[1], pages[2], pages[3], pages[4], pages[5], pages[6], pages[0],
                                            pages[6], pages[5], pages[6], pages[5], pages[6]}));
  EXPECT_EQ(outside, std::vector<std::string>{});
  EXPECT_EQ(clicked, (std::vector<std::string>{pages[6], pages[5], pages[4], pages[3], pages[2], pages[1], pages[0]}));
}

// Standard Background as yellow, through the colour dialog.
const char kYellowBackground[] = "press 24646\nwindow 10\ntext 706 255\ntext 707 255\ntext 708 0\npress ok\n";

TEST_F(OptionsSheet, ItOpensOnThePageItWasClosedOnAndOtherwiseOnColors) {
  // The pages run from 0 to 6, so "-1" and "7" are just outside and fall back to Colors, as a
  // missing key does. A page is recognised by a control that belongs to it.
  struct Row {
    const char* stored;
    int control;  // a control of the page expected first
  } rows[] = {{nullptr, 24556}, {"0", 24556}, {"-1", 24556}, {"7", 24556}, {"4", 24528}, {"3", 24600}, {"1", 24730}, {"6", 24511}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored ? row.stored : "(none)");
    // A null value deletes the key, so the first row tests a profile without one.
    WriteProfileString("Settings", "OptionsPageIndex", row.stored);
    Run("window sheet\npress cancel\n");
    EXPECT_NE(Sheet().Control(row.control), nullptr);
    EXPECT_EQ(Sheet().caption, "Options");
  }
  // The page shown when the sheet closes is the next run's first.
  Run("window sheet\npage 4\npress cancel\n");
  EXPECT_EQ(Stored("Settings", "OptionsPageIndex"), "4");
  // This script names no page: the parse error control can be in the record only because the
  // stored 4 chose the page.
  Run("window sheet\npress ok\n");
  EXPECT_NE(Sheet().Control(24528), nullptr);
  EXPECT_EQ(Sheet().Control(24528)->text, "Do not display parsing errors.");
}

// The PostScript page's Size box offers the paper the printer prints on:
// the script's select step fails when the box has no such entry.
TEST_F(OptionsSheet, ThePaperSizeBoxOffersThePrintersPaper) {
  WriteProfileString("Settings", "OptionsPageIndex", "6");
  Run("window sheet\nselect 24538 Letter\npress cancel\n");
  EXPECT_NE(Sheet().Control(24538), nullptr);
}

// The colour is accepted in the colour dialog but not applied, so neither the live colour nor the
// profile may change.
TEST_F(OptionsSheet, AColourThenCancelChangesAndSavesNothing) {
  const COLORREF before = GetStyleBackground(kColorStandard);
  // The sheet needs two blocks, one up to the press that opens the colour dialog and one for after
  // it closes; the colour dialog has its own block between them.
  Run((std::string("window sheet\n") + kYellowBackground + "window sheet\npress cancel\n").c_str());
  EXPECT_EQ(GetStyleBackground(kColorStandard), before);
  EXPECT_EQ(Stored("Colors", "BackgroundColor0"), "(none)");
}

TEST_F(OptionsSheet, OkPutsTheColourIntoEffectAndSavesItsIndexedKey) {
  Run((std::string("window sheet\n") + kYellowBackground + "window sheet\npress ok\n").c_str());
  EXPECT_EQ(GetStyleBackground(kColorStandard), RGB(255, 255, 0));
  EXPECT_EQ(Stored("Colors", "BackgroundColor0"), "255 255 0");
  // Only the indexed key is written; a profile with only the named key is
  // still read.
  EXPECT_EQ(Stored("Colors", "StandardBackground"), "(none)");
  // BackgroundColor0 was just written, so the section is cleared first and the named key is the
  // only one left to read.
  WriteProfileString("Colors", nullptr, nullptr);
  WriteProfileString("Colors", "StandardBackground", "1 2 3");
  LoadSettings();
  EXPECT_EQ(GetStyleBackground(kColorStandard), RGB(1, 2, 3));
}

// Yellow is put into effect by Apply (12321), then a second colour is chosen but not applied.
// Cancel drops the second and undoes the first. Unlike a plain Cancel, it leaves a key in the
// profile, because Apply had already written yellow there.
TEST_F(OptionsSheet, CancelAfterApplyBringsBackTheColoursFromBeforeTheSheetAndSavesThem) {
  const COLORREF before = GetStyleBackground(kColorStandard);
  Run((std::string("window sheet\n") + kYellowBackground +
       "window sheet\npress 12321\npress 24646\nwindow 10\ntext 706 0\npress ok\nwindow sheet\npress cancel\n")
          .c_str());
  EXPECT_EQ(GetStyleBackground(kColorStandard), before);
  char text[32];
  // Builds the stored form, three decimal numbers parted by blanks, from the colour remembered
  // before the sheet.
  std::snprintf(text, sizeof text, "%d %d %d", GetRValue(before), GetGValue(before), GetBValue(before));
  EXPECT_EQ(Stored("Colors", "BackgroundColor0"), text);
}

// Each page holds its own copy of the colour until it applies. In the first row Colors makes it
// (200, 0, 0), yet Math AutoColor ends with (0, 0, 200) and not (200, 0, 200): it started from its
// own black, not from the other page's choice.
TEST_F(OptionsSheet, MathForegroundChangedOnTwoPagesTakesThePageAppliedLast) {
  struct Row {
    const char* script;
    COLORREF expected;
  } rows[] = {
      // Both pages apply at OK, Math AutoColor after Colors.
      {"window sheet\npress 24596\nwindow 10\ntext 706 200\npress ok\n"
       "window sheet\npage 3\npress 24598\nwindow 10\ntext 708 200\npress ok\nwindow sheet\npress ok\n",
       RGB(0, 0, 200)},
      // Math AutoColor applied first with Apply; Colors applies last at OK
      // (Math AutoColor has nothing left to apply).
      {"window sheet\npage 3\npress 24598\nwindow 10\ntext 708 200\npress ok\nwindow sheet\npress 12321\n"
       "page 0\npress 24596\nwindow 10\ntext 706 200\npress ok\nwindow sheet\npress ok\n",
       RGB(200, 0, 0)},
  };
  for (const Row& row : rows) {
    // Starts each row from black, so that one typed component gives the exact colour expected and
    // nothing carries over from the row before.
    SetStyleForeground(kColorStandardMath, RGB(0, 0, 0));
    Run(row.script);
    EXPECT_EQ(GetStyleForeground(kColorStandardMath), row.expected) << row.script;
  }
}

// The switch is deliberately checked on both sides of a restart: OK turns it off for the running
// program, but the start-up turns it on again instead of reading back the choice.
TEST_F(OptionsSheet, TheColourTextSwitchIsOnAgainAfterARestart) {
  ASSERT_TRUE(GetColorSwitch());
  Run("window sheet\ncheck 24556 0\npress ok\n");
  EXPECT_FALSE(GetColorSwitch());
  // Exit followed by start-up stands for a restart without leaving the test process.
  qv::AppExit();
  qv::AppStartUp();
  EXPECT_TRUE(GetColorSwitch());
}

TEST_F(OptionsSheet, TheNewColourShowsInItsOwnBoxAtOnce) {
  // While the sheet waits after the colour dialog, the Relations box
  // answers its colour request with the colour just chosen.
  struct Probe : qv::DialogDriver {
    // Takes whichever driver is current when the probe is built, so the script has to be
    // constructed before the probe.
    qv::DialogDriver* next = qv::GetDialogDriver();
    COLORREF seen = CLR_INVALID;
    // Looks at the sheet before the script acts on it, then passes the question on. The value is
    // overwritten on each visit to the page, so what remains is from the last one, after the
    // colour dialog closed.
    bool Answer(HWND dialog, const qv::ShownDialog& shown) override {
      // Only a property sheet understands PSM_GETCURRENTPAGEHWND; the colour dialog goes straight
      // to the script.
      if (shown.propertySheet) {
        HWND page = reinterpret_cast<HWND>(SendMessage(dialog, PSM_GETCURRENTPAGEHWND, 0, 0));
        HWND box = GetDlgItem(page, 24614);
        // The box exists on the Math AutoColor page alone among the pages the script shows, so the
        // first call, made before the page changes, leaves the colour as it was.
        if (box) {
          HDC dc = GetDC(box);
          // Sends the request a static control makes before it paints; the page answers by setting
          // the background colour in the device context. The colour must be read before the
          // context is released.
          SendMessage(page, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(box));
          seen = GetBkColor(dc);
          ReleaseDC(box, dc);
        }
      }
      return next->Answer(dialog, shown);
    }
  };
  std::vector<qv::ScriptBlock> blocks;
  std::string error;
  ASSERT_TRUE(qv::ParseDialogScript("window sheet\npage 3\npress 24616\nwindow 10\ntext 706 10\ntext 707 20\n"
                                    "text 708 30\npress ok\nwindow sheet\npress cancel\n",
                                    &blocks, &error));
  const COLORREF before = GetAutoColor(kAutoRelations);
  qv::DialogScript script(std::move(blocks));
  Probe probe;
  qv::SetDialogDriver(&probe);
  ShowOptionsSheet();
  // Makes the script the driver again, because the probe is destroyed first and must not stay
  // registered.
  qv::SetDialogDriver(&script);
  EXPECT_EQ(probe.seen, RGB(10, 20, 30));
  // The colour showed in the box while the sheet was open, but without Apply or OK it did not
  // reach the setting.
  EXPECT_EQ(GetAutoColor(kAutoRelations), before);
}

TEST_F(OptionsSheet, UnavailableSymbolSetsAreDisabledAndTheSetInUseOnlySaves) {
  const int selected = GetSelectedSymbolSet();
  std::vector<int> available;
  for (int set = 0; set < 6; ++set) available.push_back(GetSymbolSetAvailable(set));
  // Starts at 1 and leaves sets 1, 2 and 4 unavailable and 3 and 5 available. Set 0 is left alone,
  // and its button is expected to be enabled.
  for (int set = 1; set < 6; ++set) SetSymbolSetAvailable(set, set == 3 || set == 5);
  // Set 3 is made the one in use, so that pressing its button, 24531, chooses what is already
  // chosen.
  SetSelectedSymbolSet(3);
  // Opened on the page, so that the record of the sheet shows it.
  WriteProfileString("Settings", "OptionsPageIndex", "2");
  Run("window sheet\ncheck 24531 1\ncheck 24559 0\ncheck 24559 1\npress ok\n");
  // Refers to an entry in the record of shown dialogs, so it is used up before the next Run adds
  // to that record.
  const qv::ShownDialog& sheet = Sheet();
  // Indexed by symbol set: set 3 is button 24531 and set 5 is 24533.
  const int buttons[6] = {24562, 24529, 24530, 24531, 24532, 24533};
  for (int set = 0; set < 6; ++set) {
    ASSERT_NE(sheet.Control(buttons[set]), nullptr);
    EXPECT_EQ(sheet.Control(buttons[set])->enabled, set == 0 || set == 3 || set == 5) << set;
  }
  EXPECT_EQ(GetSelectedSymbolSet(), 3);
  // Nothing differed, and the settings were saved all the same.
  EXPECT_EQ(Stored("Settings", "CenterMathDisplays"), GetCenterMathDisplays() ? "1" : "0");
  Run("window sheet\npage 2\ncheck 24533 1\npress ok\n");
  EXPECT_EQ(GetSelectedSymbolSet(), 5);
  EXPECT_EQ(Stored("Fonts", "SymbolFontSet"), "5");
  // Availability goes back before the selection, and the index is refreshed after both. The
  // fixture clears only the Colors and Settings sections, so the save is what can replace the 5
  // written under Fonts.
  for (int set = 0; set < 6; ++set) SetSymbolSetAvailable(set, available[size_t(set)]);
  SetSelectedSymbolSet(selected);
  RefreshSymbolFontIndex();
  qv::SaveAllSettings();
}

// Control numbers are unique only within a page: 24530 is a symbol set on page 2 and an error mode
// on page 4, and 24529 is a permission on page 5. The script therefore names the page before using
// them.
TEST_F(OptionsSheet, ErrorsAndPermissionsWriteTheirKeys) {
  const int mode = GetParseErrorMode(), permission = GetExecutionPermission();
  const BOOL audio = GetEnableAudioAutoPlay(), video = GetEnableVideoAutoPlay();
  Run("window sheet\npage 4\ncheck 24530 1\npage 5\ncheck 24529 1\ncheck 24505 0\ncheck 24506 1\npress ok\n");
  EXPECT_EQ(GetParseErrorMode(), 2);
  EXPECT_EQ(GetExecutionPermission(), 1);
  EXPECT_EQ(Stored("Settings", "ReportParseErrors"), "2");
  EXPECT_EQ(Stored("Settings", "ExecutionPermission"), "1");
  EXPECT_EQ(Stored("Settings", "EnableAudioAutoPlay"), "0");
  EXPECT_EQ(Stored("Settings", "EnableVideoAutoPlay"), "1");
  // Apply, then Cancel: the values of before the sheet come back.
  Run("window sheet\npage 4\ncheck 24528 1\npress 12321\npress cancel\n");
  // Cancel returns to 2, the mode in force when this second sheet opened, not to the mode the test
  // began with.
  EXPECT_EQ(GetParseErrorMode(), 2);
  SetParseErrorMode(mode);
  SetExecutionPermission(permission);
  SetEnableAudioAutoPlay(audio);
  SetEnableVideoAutoPlay(video);
  qv::SaveAllSettings();
}

// The PostScript page: a margin box left with a value out of its range
// shows the nearest end; the up-down controls count tenths of an inch.
qv::ShownDialog g_closedSheet;  // the last sheet as it closed
// The observer in FontsPage::Run captures nothing and reaches the running script through this
// pointer, which is null outside a run.
qv::DialogScript* g_script = nullptr;

// The Fonts page over preferences of its own, with their keys cleared.
class FontsPage : public OptionsSheet {
 protected:
  // The original objects are kept by pointer and fresh ones put in their place, so the tests start
  // from the default sizes and cannot alter the originals. The fixture owns the fresh ones.
  void SetUp() override {
    OptionsSheet::SetUp();
    screen_ = GetFontPreferences();
    postScript_ = GetPostScriptFontPreferences();
    SetFontPreferences(new TScreenFontPreferences);
    SetPostScriptFontPreferences(new TPostScriptFontPreferences);
    WriteProfileString("Fonts", nullptr, nullptr);
  }
  void TearDown() override {
    // The test's own objects are deleted while they are still the current ones; putting the
    // originals back first would delete those instead. The base TearDown comes last, mirroring
    // SetUp.
    delete GetFontPreferences();
    delete GetPostScriptFontPreferences();
    SetFontPreferences(screen_);
    SetPostScriptFontPreferences(postScript_);
    WriteProfileString("Fonts", nullptr, nullptr);
    OptionsSheet::TearDown();
  }
  // As OptionsSheet::Run, keeping the sheet as it closed.
  void Run(const char* script) {
    // Hides the base Run, which is not virtual, for tests written on this fixture.
    std::vector<qv::ScriptBlock> blocks;
    std::string error;
    ASSERT_TRUE(qv::ParseDialogScript(script, &blocks, &error)) << error;
    qv::DialogScript driver(std::move(blocks));
    g_script = &driver;
    // Passes each closing dialog on to the script, and copies property sheets only, so a font
    // dialog closed on the way does not replace the sheet's record.
    qv::SetModalClosedObserver([](const qv::ShownDialog& closing) {
      if (g_script) g_script->Closed(closing);
      if (closing.propertySheet) g_closedSheet = closing;
    });
    ShowOptionsSheet();
    // The observer and the pointer are cleared before the script goes out of scope.
    qv::SetModalClosedObserver(nullptr);
    g_script = nullptr;
    EXPECT_EQ(driver.RemainingBlocks(), 0u) << script;
    EXPECT_EQ(failures_, std::vector<std::string>{}) << script;
  }
  // The order is text, sans serif, monospace, math, the same as in SetScreenSizes and the test
  // tables.
  static std::vector<int> ScreenSizes() {
    TFontPreferences* p = GetFontPreferences();
    return {p->GetTextSize(), p->GetSansSerifSize(), p->GetMonospaceSize(), p->GetMathSize()};
  }
  static void SetScreenSizes(const std::vector<int>& sizes) {
    TFontPreferences* p = GetFontPreferences();
    p->SetTextSize(sizes[0]);
    p->SetSansSerifSize(sizes[1]);
    p->SetMonospaceSize(sizes[2]);
    p->SetMathSize(sizes[3]);
  }
  bool DecreaseEnabled() {
    const qv::ShownControl* button = g_closedSheet.Control(24563);
    // A missing button is reported as a failure and then counts as disabled, rather than being
    // dereferenced.
    EXPECT_NE(button, nullptr);
    return button && button->enabled;
  }
  TFontPreferences* screen_ = nullptr;
  TFontPreferences* postScript_ = nullptr;
};

// Each size stops at its own limit while the others go on: {8, 9, 12, 8} goes down to {8, 8, 11,
// 8}. Decrease stays enabled while one size is above 8, as the 11 is here, and Increase while one
// is below 72, as in {72, 72, 72, 71}.
TEST_F(FontsPage, AllSizesGoUpAndDownTogetherBetweenEightAndSeventyTwo) {
  struct Row {
    std::vector<int> before;
    const char* steps;
    std::vector<int> after;
    bool decrease;  // Decrease All Sizes offered as the sheet closes
    bool increase;  // and Increase All Sizes
  } rows[] = {
      {{8, 8, 8, 8}, "", {8, 8, 8, 8}, false, true},
      {{8, 8, 8, 8}, "press 24564\n", {9, 9, 9, 9}, true, true},
      {{8, 9, 12, 8}, "press 24563\n", {8, 8, 11, 8}, true, true},
      {{8, 9, 8, 8}, "press 24563\n", {8, 8, 8, 8}, false, true},
      {{13, 12, 13, 13}, "press 24563\npress 24564\npress 24564\n", {14, 13, 14, 14}, true, true},
      {{72, 71, 72, 70}, "press 24564\n", {72, 72, 72, 71}, true, true},
      {{72, 71, 72, 70}, "press 24564\npress 24564\npress 24564\n", {72, 72, 72, 72}, true, false},
      {{72, 72, 72, 72}, "press 24563\n", {71, 71, 71, 71}, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.steps);
    SetScreenSizes(row.before);
    Run((std::string("window sheet\npage 1\n") + row.steps + "press ok\n").c_str());
    EXPECT_EQ(ScreenSizes(), row.after);
    EXPECT_EQ(DecreaseEnabled(), row.decrease);
    EXPECT_EQ(g_closedSheet.Control(24564)->enabled, row.increase);
    EXPECT_EQ(g_closedSheet.Control(24620)->text, std::to_string(row.after[0]));
    // The keys are cleared once in SetUp and not between rows, so the row that changes nothing has
    // to come first to find "(none)". A change to one size saves the others too: in the third row
    // math stays at 8, yet 8 replaces the 9 stored by the second row.
    EXPECT_EQ(Stored("Fonts", "Math Size"), row.after == row.before ? "(none)" : std::to_string(row.after[3]));
  }
}

// PostScript sizes go down to 5 on the page and in its font dialog; what
// the page shows as it closes is what the preferences keep.
TEST_F(FontsPage, PostScriptSizesDownToFiveAreKept) {
  TFontPreferences* ps = GetPostScriptFontPreferences();
  ps->SetTextSize(8), ps->SetSansSerifSize(9), ps->SetMonospaceSize(8), ps->SetMathSize(12);
  // Control 24730 switches to the PostScript view, so the size buttons act on its sizes. Four
  // steps down take 8, 9, 8, 12 to 5, 5, 5, 8, with the first three stopped at 5; the font dialog
  // then sets the monospace size to 7.
  Run("window sheet\npage 1\ncheck 24730 1\npress 24563\npress 24563\npress 24563\npress 24563\n"
      "press 24708\nwindow 24552\ntext 24511 7\npress ok\nwindow sheet\npress ok\n");
  EXPECT_EQ(std::vector<int>({ps->GetTextSize(), ps->GetSansSerifSize(), ps->GetMonospaceSize(), ps->GetMathSize()}),
            std::vector<int>({5, 5, 7, 8}));
  // The boxes are in the same order as the sizes in kept: text, sans serif, monospace, math.
  const int boxes[] = {24704, 24706, 24703, 24701};
  const int kept[] = {ps->GetTextSize(), ps->GetSansSerifSize(), ps->GetMonospaceSize(), ps->GetMathSize()};
  for (size_t i = 0; i < std::size(boxes); ++i)
    EXPECT_EQ(g_closedSheet.Control(boxes[i])->text, std::to_string(kept[i])) << boxes[i];
}

TEST_F(FontsPage, TheFontDialogRefusesASevenPointFontAndTheFaceChosenIsSaved) {
  // Size 7 brings up a message box, and the font dialog stays open after it, hence the second
  // block for window 1543. That block types only a size, so the face chosen before the refusal has
  // to survive it.
  Run("window sheet\npage 1\npress 24640\nwindow 1543\nselect 1136 Courier New\ntext 1138 7\npress ok\n"
      "window box\npress ok\nwindow 1543\ntext 1138 8\npress ok\nwindow sheet\npress ok\n");
  EXPECT_STREQ(GetFontPreferences()->GetTextFontName(), "Courier New");
  EXPECT_EQ(GetFontPreferences()->GetTextSize(), 8);
  EXPECT_EQ(Stored("Fonts", "Text Name"), "Courier New");
  EXPECT_EQ(Stored("Fonts", "Text Size"), "8");
}

TEST_F(FontsPage, TheSameFontChosenAgainSavesNothing) {
  // Copied into a string, so that the later comparison is by text and does not depend on the
  // pointer staying valid.
  const std::string textName = GetFontPreferences()->GetTextFontName();
  Run("window sheet\npage 1\npress 24640\nwindow 1543\npress ok\nwindow sheet\npress ok\n");
  EXPECT_EQ(GetFontPreferences()->GetTextFontName(), textName);
  EXPECT_EQ(GetFontPreferences()->GetTextSize(), 13);
  EXPECT_EQ(Stored("Fonts", "Text Name"), "(none)");
  // A real change is saved; Cancel after its Apply puts back and saves the
  // sizes from before the sheet.
  Run("window sheet\npage 1\npress 24564\npress 12321\npress cancel\n");
  EXPECT_EQ(ScreenSizes(), std::vector<int>({13, 12, 13, 13}));
  // Apply raised this size from 12 to 13, so finding 12 shows that Cancel wrote the old value back
  // to the profile and did not just reset it in memory.
  EXPECT_EQ(Stored("Fonts", "Sans Serif Size"), "12");
}

TEST_F(FontsPage, APostScriptBoldFontSetsTheSizeOfNormalAndItalicText) {
  TFontPreferences* ps = GetPostScriptFontPreferences();
  const int sans = ps->GetSansSerifSize();
  Run("window sheet\npage 1\ncheck 24730 1\npress 24712\nwindow 24552\nselect 24537 Helvetica Bold\n"
      "text 24511 14\npress ok\nwindow sheet\npress ok\n");
  // Entry 1 is the name set through the bold button. The size is not kept per style: 14 typed for
  // bold becomes the text size, and the boxes of all three text styles show it.
  EXPECT_STREQ(ps->GetPostScriptString(1), "Helvetica Bold");
  EXPECT_EQ(ps->GetTextSize(), 14);
  EXPECT_EQ(ps->GetSansSerifSize(), sans);
  for (int box : {24704, 24714, 24717}) EXPECT_EQ(g_closedSheet.Control(box)->text, "14") << box;
  // The PostScript view shows its rows and hides the screen rows.
  EXPECT_TRUE(g_closedSheet.Control(24711)->style & WS_VISIBLE);
  EXPECT_FALSE(g_closedSheet.Control(24618)->style & WS_VISIBLE);
}

// Random presses of the view switch, the size buttons and Apply, then
// Cancel: the preferences are those from before the sheet, and no screen
// size went below 8 nor a PostScript size below 5 on the way.
TEST_F(FontsPage, RandomStepsThenCancelLeaveThePreferencesAsTheyWere) {
  // A fixed seed gives the same sequence on each run, so a failing script comes up again.
  std::mt19937 random(20261215);
  // The decrease button is listed twice, which makes steps down more likely than steps up and
  // brings the sizes to their lower limits more often.
  const char* steps[] = {"press 24564", "press 24563", "press 24563", "check 24730 1", "check 24730 0", "press 12321"};
  TFontPreferences* ps = GetPostScriptFontPreferences();
  for (int round = 0; round < 12; ++round) {
    // The screen sizes start at or near their limit of 8. The PostScript sizes are not reset but
    // read at the start of the round, since Cancel has to leave them alone.
    SetScreenSizes({8, 9, 12, 8});
    const std::vector<int> postScript = {ps->GetTextSize(), ps->GetSansSerifSize(), ps->GetMonospaceSize(),
                                         ps->GetMathSize()};
    std::string script = "window sheet\npage 1\n";
    // Draws 0 to 11 steps, so a round may consist of Cancel alone.
    for (int i = int(random() % 12); i > 0; --i) script += std::string(steps[random() % std::size(steps)]) + "\n";
    Run((script + "press cancel\n").c_str());
    EXPECT_EQ(ScreenSizes(), std::vector<int>({8, 9, 12, 8})) << script;
    EXPECT_EQ(std::vector<int>({ps->GetTextSize(), ps->GetSansSerifSize(), ps->GetMonospaceSize(), ps->GetMathSize()}),
              postScript)
        << script;
    // These boxes are read as the sheet closes, before Cancel's restored values could hide a size
    // that went too low.
    for (int box : {24620, 24624, 24608, 24604}) EXPECT_GE(std::stoi(g_closedSheet.Control(box)->text), 8) << script;
    for (int box : {24704, 24706, 24703, 24701}) EXPECT_GE(std::stoi(g_closedSheet.Control(box)->text), 5) << script;
  }
}

TEST_F(OptionsSheet, PostScriptMarginsAreKeptInTheirRangesAndStepInTenths) {
  // Runs one function for each time the sheet asks for an answer, which lets a step reach the page
  // object itself. It registers itself when built and puts the previous driver back when
  // destroyed.
  struct Steps : qv::DialogDriver {
    qv::DialogDriver* previous = qv::GetDialogDriver();
    std::vector<std::function<void(HWND)>> steps;
    size_t next = 0;
    Steps() { qv::SetDialogDriver(this); }
    ~Steps() override { qv::SetDialogDriver(previous); }
    bool Answer(HWND dialog, const qv::ShownDialog&) override {
      // Out of steps, it declines to answer instead of reading past the end.
      if (next >= steps.size()) return false;
      // The index moves on before the step runs, so a dialog opened from within a step would get
      // the next step and not the same one again.
      steps[next++](dialog);
      return true;
    }
  } driver;
  // The sheet is built here rather than through ShowOptionsSheet, because the steps need its
  // PostScript page.
  CQuorvexPlugInPropertySheet sheet("Options");
  CPostScriptParametersPropertyPage& page = sheet.m_postScript;
  std::string text;
  auto read = [&](int id) {
    char buffer[64];
    GetDlgItemText(page.m_hWnd, id, buffer, sizeof buffer);
    return std::string(buffer);
  };
  // Out-of-range values move to the nearest end: 12 becomes 10.5 and 0.2 becomes 0.5. A value in
  // range keeps its text, while the spin control counts whole tenths: 3.25 is 32.5 tenths and
  // gives position 32.
  struct Row {
    int box, spin;
    const char* typed;
    const char* shown;
    int position;
  } rows[] = {{24516, 24524, "12", "10.5", 105},
              {24516, 24524, "0.2", "0.5", 5},
              {24512, 24522, "9", "8.0", 80},
              {24517, 24527, "10.5", "10.5", 105},
              {24515, 24523, "3.25", "3.25", 32}};
  std::vector<std::string> shown;
  std::vector<LRESULT> positions;
  // Must come first: the later steps use the page's window, which needs the page to have been
  // shown.
  driver.steps.push_back([&](HWND) { sheet.SetActivePage(&page); });
  for (const Row& row : rows)
    driver.steps.push_back([&, row](HWND) {
      SetDlgItemText(page.m_hWnd, row.box, row.typed);
      // Setting the text from code moves no focus, so the notification an edit box sends on losing
      // it is sent by hand.
      SendMessage(page.m_hWnd, WM_COMMAND, MAKEWPARAM(row.box, EN_KILLFOCUS),
                  reinterpret_cast<LPARAM>(GetDlgItem(page.m_hWnd, row.box)));
      shown.push_back(read(row.box));
      // The whole result is kept; UDM_GETPOS reports an error in its high word, which would make
      // the comparison fail.
      positions.push_back(SendDlgItemMessage(page.m_hWnd, row.spin, UDM_GETPOS, 0, 0));
    });
  // The up arrow of the left margin (at 8.0, its most) does nothing; the
  // down arrow shows 7.9.
  driver.steps.push_back([&](HWND) {
    HWND spin = GetDlgItem(page.m_hWnd, 24522);
    RECT r{};
    GetClientRect(spin, &r);
    // The upper half of the control is the up arrow and the lower half the down arrow, so one
    // point near the top and one near the bottom reach both.
    SendMessage(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    shown.push_back(read(24512));
    SendMessage(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, r.bottom - 1));
    shown.push_back(read(24512));
  });
  driver.steps.push_back([&](HWND) { sheet.PressButton(IDCANCEL); });
  sheet.DoModal();
  // One reading for each row and two for the arrows. Checked with ASSERT because the indexing
  // below would otherwise run past the end.
  ASSERT_EQ(shown.size(), std::size(rows) + 2);
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(shown[i], rows[i].shown) << rows[i].typed;
    EXPECT_EQ(positions[i], rows[i].position) << rows[i].typed;
  }
  EXPECT_EQ(shown[std::size(rows)], "8.0");
  EXPECT_EQ(shown[std::size(rows) + 1], "7.9");
  // The defaults: the output file in the current directory.
  CPostScriptParametersPropertyPage fresh;
  EXPECT_EQ(fresh.m_path, CString((std::filesystem::current_path() / "untitled.ps").string().c_str()));
  EXPECT_EQ(fresh.m_level, 1);
}

// Two open documents, each with its view on a window of its own.
class TwoInstances : public ::testing::Test {
 protected:
  // Each document has its own host window and its own instance record. The closing paint and
  // message pump let the first layouts finish before the test starts counting.
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "QvOptionsTestHost";
    RegisterClass(&wc);
    for (int i = 0; i < 2; ++i) {
      hosts_[i] = CreateWindowEx(0, "QvOptionsTestHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                 nullptr, nullptr);
      documents_[i] = std::make_unique<CQuorvexPlugInDocument>(&npp_[i], NP_FULL);
      auto* view = new CQuorvexPlugInView;
      ASSERT_EQ(view->SubclassBrowserWindow(hosts_[i]), 1);
      documents_[i]->AttachView(view);
      documents_[i]->SetInlineTeX("abc");
      view->UpdateWindow();
    }
    qv::PumpMessages();
  }
  void TearDown() override {
    for (int i = 0; i < 2; ++i) {
      // The document goes before its window, while the window its view is attached to still
      // exists.
      documents_[i].reset();
      DestroyWindow(hosts_[i]);
    }
    qv::PumpMessages();
  }
  // Declared before the documents, so it is built before them and outlives them. The test needs
  // trees of type TTestDocumentTree, which count their layouts.
  TestDocumentTreeFactory factory_;
  NPP_t npp_[2]{};
  HWND hosts_[2]{};
  std::unique_ptr<CQuorvexPlugInDocument> documents_[2];
};

TEST_F(TwoInstances, RelayoutAndRedrawReachEveryOpenDocument) {
  int layouts[2];
  for (int i = 0; i < 2; ++i) {
    auto* tree = dynamic_cast<TTestDocumentTree*>(documents_[i]->GetTree());
    ASSERT_NE(tree, nullptr);
    // Starts from 0, so that the 3 seen after the call can only have come from it.
    tree->SetRecomposeMode(0);
    layouts[i] = tree->Layouts();
  }
  qv::RelayoutAllInstances();
  // The call only marks the trees; the layout count rises once the queued messages are handled.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(documents_[i]->GetTree()->GetRecomposeMode(), 3) << i;
  qv::PumpMessages();
  for (int i = 0; i < 2; ++i) {
    auto* tree = dynamic_cast<TTestDocumentTree*>(documents_[i]->GetTree());
    EXPECT_GT(tree->Layouts(), layouts[i]) << i;
    layouts[i] = tree->Layouts();
  }
  // A redraw paints at once, without waiting for the queue: the paint
  // lays out a document that asks for it.
  for (auto& document : documents_) document->GetTree()->SetRecomposeMode(3);
  qv::RedrawAllInstances();
  for (int i = 0; i < 2; ++i) {
    auto* tree = dynamic_cast<TTestDocumentTree*>(documents_[i]->GetTree());
    EXPECT_GT(tree->Layouts(), layouts[i]) << i;
    // GetUpdateRect returns zero when nothing is left to paint. No messages are pumped before
    // this, so the paint happened inside the call.
    EXPECT_FALSE(GetUpdateRect(hosts_[i], nullptr, FALSE)) << i;
  }
}

using DocumentProperties = PlugInViewTest;

TEST_F(DocumentProperties, TheWindowSizeIsTheClientAreasAndTheDocumentSizeIsInPixels) {
  Load("abc");
  document_->SetUrl("https://example.org/a.tex");
  RECT client{};
  GetClientRect(host_, &client);
  ASSERT_EQ(client.right, 400);
  ASSERT_EQ(client.bottom, 300);
  CDocumentPropertyPage page(view_);
  EXPECT_EQ(page.m_windowWidth, "400");
  EXPECT_EQ(page.m_windowHeight, "300");
  EXPECT_EQ(page.m_url, "https://example.org/a.tex");
  const TFmtExtent& extent = Tree().GetRootNode()->GetExtent();
  // The document's full height is its height above the baseline plus its depth below, added before
  // the conversion to pixels.
  const SIZE size = view_->LogicalToDeviceSize(SIZE{extent.width, extent.height + extent.depth});
  // Without this, an empty document would pass the comparisons below with zeros.
  ASSERT_GT(size.cx, 0);
  EXPECT_EQ(page.m_documentWidth, CString(std::to_string(size.cx).c_str()));
  EXPECT_EQ(page.m_documentHeight, CString(std::to_string(size.cy).c_str()));
  // A page without a view must still be constructible, and leaves its texts empty.
  CDocumentPropertyPage empty(nullptr);
  EXPECT_TRUE(empty.m_windowWidth.IsEmpty());
  EXPECT_TRUE(empty.m_url.IsEmpty());
}

TEST(AboutSheet, TheVersionLineComesFromTheVersionSection) {
  const std::string dir = QV_TEST_ADDINS_DIR;
  EXPECT_EQ(qv::ProductVersionText((dir + "/qarecord.so").c_str()), "Version 3.1.4 Build 7");
  // An empty special build still adds its blank.
  EXPECT_EQ(qv::ProductVersionText((dir + "/qazlater.so").c_str()), "Version 3.1.4 Build 7 ");
  // A file without the section, a path that does not exist and a null path give the same text, so
  // a caller needs no error check.
  EXPECT_EQ(qv::ProductVersionText((dir + "/qanosection.so").c_str()), "Version <unknown>");
  EXPECT_EQ(qv::ProductVersionText("/nonexistent/file.so"), "Version <unknown>");
  EXPECT_EQ(qv::ProductVersionText(nullptr), "Version <unknown>");
}

TEST(AboutSheet, ThePlainProductHasTheMailingListPageARenamedOneHasNot) {
  // The string tables have to be in place before the sheets are built; without them the test stops
  // here.
  ASSERT_TRUE(QvAddStringTables_qvplugin());
  {
    CAboutPropertySheet sheet("About");
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.m_about.m_version, CString(qv::ProductVersionText().c_str()));
    // The blank after the escape also ends it; a hexadecimal digit there would be taken as part of
    // the character.
    EXPECT_EQ(sheet.m_about.m_copyright, "Copyright \xa9 Zorvik. All rights reserved.");
  }
  // The slash is added because the path is joined by plain concatenation below.
  const std::string folder = MakeTempDir("brand") + "/";
  std::filesystem::create_directories(folder + "quorvex/Bin");
  // The stream is a temporary, closed at the end of this statement, so the file is complete when
  // it is loaded. Its directory has to exist already, since a stream does not create one.
  std::ofstream(folder + kBrandBundlePath, std::ios::binary) << "QVRES 1\n[strings]\n33001 \"brandview\"\n";
  GetPlugInApp().LoadBrandLibrary(kBrandBundlePath, CString(folder.c_str()));
  {
    CAboutPropertySheet sheet("About");
    EXPECT_EQ(sheet.GetPageCount(), 1);
  }
  // Unloaded after the sheet is gone and before its folder is removed, so that later tests see the
  // plain product again.
  GetPlugInApp().UnloadBrandLibrary();
  RemoveTree(folder);
}

}  // namespace
}  // namespace qvtest
