/*
 * Drives the whole registration wizard through RunWizard with scripted dialog answers and checks
 * which pages appear, in what order and at what clock time. Each test sets the splash delay option
 * before the run, then queues one block of steps per dialog that needs an answer, nested
 * confirmation boxes included. The blocks must be in place before RunWizard, which returns only
 * once the wizard has ended. What happened is then read from values captured by the steps, from
 * the list of shown dialogs or from the transcript. Both of these list a dialog when it closes, so
 * a box opened over a page comes before that page.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/DialogDriver.h"
#include "platform/Icons.h"
#include "platform/Menu.h"
#include "platform/ProgramFolder.h"
#include "platform/WindowLayer.h"
#include "registrar/CountryProfile.h"
#include "registrar/LanguageProfile.h"
#include "registrar/RegApp.h"
#include "registrar/RegistrationData.h"
#include "registrar/RegistrySettings.h"
#include "registrar/SplashDlg.h"
#include "registrar/Wizard.h"
#include "tests/registrar/RegistrarTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

// What a complete first visit of the Contact Information page types.
const std::string kContactFields = std::string(regtest::kUsContactFields) + "text 1011 ann@example.com\n";

// Takes a snapshot of a dialog that is still open, so a script step can check which template it is
// running in.
int TemplateOf(HWND h) {
  for (const qv::ShownDialog& d : {qv::SnapshotDialog(h)}) return d.templateId;
  return 0;
}

// With a delay of 6 seconds, a close at 5000 ms that is answered No starts a new full delay, which
// ends at 5000 + 6000 = 11000 ms. The splash must therefore still be there at 10999 and the
// Contact page must come at 11000. Had the old timer gone on, the page would have come at 6000.
TEST(WizardFlowTest, ACloseAnsweredNoRestartsTheSplashDelayInFull) {
  qv::UseManualClock(0);
  CRegCommandLineInfo::SetOption(RegOption::SplashDelay, "6");
  CRegApp app;
  DWORD contactAt = 0;
  DWORD lastSplashTurn = 0;
  qvtest::ScriptedDialogs script;
  script.Next()
      .Advance(5000)
      .Do([](HWND h) { SendMessage(h, WM_CLOSE, 0, 0); })  // from outside: the splash has no close box
      .Advance(5999)
      .Do([&](HWND h) {
        EXPECT_EQ(TemplateOf(h), 1124);
        lastSplashTurn = GetTickCount();
      })
      .Advance(1);
  script.Next().Press(1159);  // the exit confirmation: No
  script.Next().Do([&](HWND h) {
    EXPECT_EQ(TemplateOf(h), 1125);
    contactAt = GetTickCount();
  }).Press(1048);
  script.Next().Press(1158);
  RunWizard(app);
  EXPECT_EQ(lastSplashTurn, 10999u);
  EXPECT_EQ(contactAt, 11000u);
}

// A click at 1000 ms ends a 6 second splash early, while "0", text that is no number and a
// negative number all count as no delay. In each case the splash still appears first and ends with
// IDOK.
TEST(WizardFlowTest, AClickOrADelayOfZeroStartsTheWizardAtOnce) {
  struct Row {
    const char* delay;
    bool click;
    DWORD contactAt;
  } rows[] = {{"6", true, 1000}, {"0", false, 0}, {"x", false, 0}, {"-5", false, 0}};
  for (const Row& r : rows) {
    qv::UseManualClock(0);
    qv::ClearShownDialogs();
    CRegCommandLineInfo::SetOption(RegOption::SplashDelay, r.delay);
    CRegApp app;
    // Starts at a value no row expects, because 0 is a valid result and could not show that the
    // Contact page was never reached.
    DWORD contactAt = 99999;
    qvtest::ScriptedDialogs script;
    // Only the row with a click queues a block for the splash. With a delay of zero the splash
    // closes without taking one, so the first block goes to the Contact page.
    if (r.click) {
      script.Next().Advance(1000).Do([](HWND h) { qv::PostClick(h, {20, 20}); });
    }
    script.Next().Do([&](HWND h) {
      EXPECT_EQ(TemplateOf(h), 1125) << r.delay;
      contactAt = GetTickCount();
    }).Press(1048);
    script.Next().Press(1158);
    RunWizard(app);
    EXPECT_EQ(contactAt, r.contactAt) << r.delay;
    ASSERT_FALSE(qv::ShownDialogs().empty());
    EXPECT_EQ(qv::ShownDialogs().front().templateId, 1124);
    EXPECT_EQ(qv::ShownDialogs().front().result, IDOK) << r.delay;
  }
  // The option still holds "-5" from the last row, which reads as 0 seconds. A number far too
  // large is held to one day, 86400 seconds.
  EXPECT_EQ(SplashDelaySeconds(), 0);
  CRegCommandLineInfo::SetOption(RegOption::SplashDelay, "99999999999999");
  EXPECT_EQ(SplashDelaySeconds(), 24 * 60 * 60);
}

// Next and Back between the two pages, 200 times: the flow runs from one
// loop, so only a page and its message boxes are ever open.
class BackAndForth : public qv::DialogDriver {
 public:
  // Installs itself for the object's lifetime and puts the former driver back at the end, so the
  // object must outlive the RunWizard call.
  BackAndForth() : previous_(qv::GetDialogDriver()) { qv::SetDialogDriver(this); }
  ~BackAndForth() override { qv::SetDialogDriver(previous_); }
  // Presses one button per window. A window that is offered again is left alone, so a page is
  // recorded once and its button is not clicked twice.
  bool Answer(HWND dialog, const qv::ShownDialog& shown) override {
    deepest = std::max(deepest, qv::ModalLoopDepth());
    if (shown.hwnd == last_) return false;
    last_ = shown.hwnd;
    pages.push_back(shown.templateId);
    int press = 0;
    switch (shown.templateId) {
      case 1124: return false;  // the splash: its timer
      case 1125:
        if (!filled_) Fill(dialog);
        press = 1026;
        break;
      // The first 199 visits go Back with 2103. Visit 200 presses 2105 instead, which leads to the
      // exit confirmation 1128 and ends the run.
      case 2100: press = ++rounds < 200 ? 2103 : 2105; break;
      case 1128: press = 1158; break;
      // An unexpected window is dismissed so that the run can go on, but it is already in pages,
      // where the test's count and order checks will find it.
      default: press = shown.messageBox ? IDOK : IDCANCEL;
    }
    SendMessage(GetDlgItem(dialog, press), BM_CLICK, 0, 0);
    return true;
  }
  // Runs on the first visit only. Later visits press Next at once and so depend on the page
  // showing the values it stored before.
  void Fill(HWND d) {
    filled_ = true;
    auto select = [&](int id, const char* text) {
      // CB_SELECTSTRING changes the selection without notifying the parent, so the next line sends
      // the selection change (code 1) by hand. The -1 makes the search start at the top of the
      // list.
      SendDlgItemMessage(d, id, 0x014D /* CB_SELECTSTRING */, WPARAM(-1), reinterpret_cast<LPARAM>(text));
      SendMessage(d, WM_COMMAND, MAKEWPARAM(id, 1), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
    };
    select(1042, "Mr.");
    // The country is chosen before the state, because it decides whether the page offers a list of
    // states.
    select(1043, "United States");
    select(1150, "Illinois");
    for (auto [id, text] : std::vector<std::pair<int, const char*>>{
             {1009, "Ann"}, {1010, "Lee"}, {1017, "1 Main Street"}, {1016, "Springfield"}, {1014, "62701"},
             {1011, "ann@example.com"}})
      SetDlgItemText(d, id, text);
  }
  int deepest = 0;
  int rounds = 0;
  std::vector<int> pages;

 private:
  HWND last_ = nullptr;
  bool filled_ = false;
  qv::DialogDriver* previous_;
};

TEST(WizardFlowTest, NextAndBackTwoHundredTimesKeepOnePageOpen) {
  CRegCommandLineInfo::SetOption(RegOption::SplashDelay, "0");
  CRegApp app;
  BackAndForth driver;
  RunWizard(app);
  EXPECT_EQ(driver.rounds, 200);
  // The two levels are a page and the confirmation box over it. Pages that opened each other would
  // go deeper with every round.
  EXPECT_LE(driver.deepest, 2);
  // 200 rounds of two pages make 400 entries, and the exit confirmation is the last one. The
  // zero-delay splash is not offered to the driver, or the first entry would be 1124.
  ASSERT_EQ(driver.pages.size(), 401u);
  for (size_t i = 0; i < 400; ++i) EXPECT_EQ(driver.pages[i], i % 2 ? 2100 : 1125) << i;
  EXPECT_EQ(driver.pages.back(), 1128);
  EXPECT_EQ(qv::LiveWindowCount(), 0);
}

TEST(WizardFlowTest, BackOnTheContactPageShowsTheSplashAgainWhichReloadsTheRecord) {
  // Stored before the run under a name that differs from the typed ones, so that the last page
  // shows which source it was filled from.
  SaveSetting("General", "firstName", "Saved");
  CRegCommandLineInfo::SetOption(RegOption::SplashDelay, "0");
  CRegApp app;
  regtest::ScriptRun run(std::string("window 1125\n") + kContactFields + R"(press 1026
window 2100
press 2103
window 1125
text 1009 Typed but not stored
press 1007
window 1125
press 1048
window 1128
press 1158
)");
  RunWizard(app);
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  // The splash came again between the two Contact pages, and the page
  // after it shows the first name the registry holds: neither what was
  // typed nor what Next stored in the record (saved only by Submit).
  std::vector<std::string> windows;
  // Seven windows are expected. The eighth entry is read on purpose: it must be empty, which
  // proves that nothing else was shown.
  for (size_t i = 0; i < 8; ++i) {
    std::string e = run.Entry(i);
    // The search starts behind "window ", which is 7 characters long, so the cut falls after the
    // id and leaves, for example, "window 1124".
    windows.push_back(e.substr(0, e.find(' ', 7)));
  }
  EXPECT_EQ(windows, (std::vector<std::string>{"window 1124", "window 1125", "window 2100", "window 1125",
                                               "window 1124", "window 1128", "window 1125", ""}));
  EXPECT_NE(run.Entry(1).find("1009 Edit \"Ann\""), std::string::npos);
  EXPECT_NE(run.Entry(6).find("1009 Edit \"Saved\""), std::string::npos);
}

// Users of every locale get past the Contact Information page: a state is
// asked for only where the page offers a list of states, whatever language
// bundles ship (none here, so every language shows the English pages).
TEST(WizardFlowTest, EachLocaleAndCountryReachesTheSystemInformationPage) {
  // The last three rows show that the country decides and not the locale: the United States
  // without a state is stopped under "C" and under "de_DE.UTF-8" alike.
  struct Row {
    const char* locale;
    const char* country;
    const char* state;  // chosen on the page; empty for none
    const char* zip;
    bool stateRequired;
  };
  const Row rows[] = {
      {"de_DE.UTF-8", "Germany", "", "10115", false},   {"de_DE.UTF-8", "Austria", "", "1010", false},
      {"es_ES.UTF-8", "Spain", "", "28001", false},     {"it_IT.UTF-8", "Italy", "", "00184", false},
      {"fr_FR.UTF-8", "France", "", "75001", false},    {"en_GB.UTF-8", "United Kingdom", "", "SW1A 1AA", false},
      {"C", "United States", "Illinois", "62701", false}, {"C", "United States", "", "62701", true},
      {"de_DE.UTF-8", "United States", "", "62701", true},
  };
  for (const Row& r : rows) {
    // Language and country profiles are dropped before the locale changes, so that no row runs on
    // those of the row before it.
    CLanguageProfile::MakeCurrent(nullptr);
    ReleaseCountryProfiles();
    ::setenv("LC_ALL", r.locale, 1);
    CRegCommandLineInfo::SetOption(RegOption::SplashDelay, "0");
    std::string fields = std::string("select 1042 Mr.\ntext 1009 Ann\ntext 1010 Lee\ntext 1017 1 Main Street\n") +
                         "text 1016 Springfield\ntext 1011 ann@example.com\nselect 1043 " + r.country + "\n" +
                         "text 1014 " + r.zip + "\n";
    if (*r.state) fields += std::string("select 1150 ") + r.state + "\n";
    // Where the state is required, Next first says so, and the page goes on
    // once one is chosen.
    std::string required = r.stateRequired ? "window box\npress ok\nwindow 1125\nselect 1150 Illinois\npress 1026\n" : "";
    CRegApp app;
    regtest::ScriptRun run("window 1125\n" + fields + "press 1026\n" + required +
                           "window 2100\npress 2105\nwindow 1128\npress 1158\n");
    RunWizard(app);
    std::string row = std::string(r.locale) + " " + r.country + " " + r.state;
    EXPECT_EQ(run.failures, std::vector<std::string>{}) << row;
    EXPECT_EQ(run.RemainingBlocks(), 0u) << row;
    // Entry 0 is the splash. The message box closes before the page beneath it, so it is entry 1.
    if (r.stateRequired)
      EXPECT_NE(run.Entry(1).find("State/Province is a required field."), std::string::npos) << run.Entry(1);
    else
      EXPECT_EQ(run.Transcript().find("window box"), std::string::npos) << row << "\n" << run.Transcript();
  }
}

// Next on the Contact page leads straight to 1126 and Back from there straight to 1125, so the
// missing page is passed over in both directions.
TEST(WizardFlowTest, ABundleWithoutTheSystemInformationPageSkipsIt) {
  regtest::WriteFile(regtest::ProgramDir() + "/PRZorDEU.res",
                     regtest::BundleOfOwnResources([](std::string& d) {
                       regtest::RemoveDialog(d, 2100);
                     }));
  CLanguageProfile::MakeCurrent(FindLanguageProfile("deu"));
  ASSERT_EQ(GetLanguageProfile()->GetLanguageId(), 11);
  CRegCommandLineInfo::SetOption(RegOption::SplashDelay, "0");
  CRegApp app;
  std::string fields = kContactFields;
  // Takes out the state line, 20 characters and its newline. Under this language the page goes on
  // without a state.
  fields.erase(fields.find("select 1150 Illinois\n"), 21);
  regtest::ScriptRun run("window 1125\n" + fields + R"(press 1026
window 1126
press 1006
window 1125
press 1026
window 1126
press 1141
window 1128
press 1158
)");
  RunWizard(app);
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(run.RemainingBlocks(), 0u);
  EXPECT_EQ(app.m_pAdditionalInfoPage, nullptr);
}

// Leaves 1126 once by Back and once by a close that is answered No, after which 1126 needs a
// further block of its own. The slot must be null again once the wizard has ended.
TEST(WizardFlowTest, TheAdditionalInformationSlotIsTheRunningPageAndBackReturns) {
  CRegCommandLineInfo::SetOption(RegOption::SplashDelay, "0");
  CRegApp app;
  regtest::ScriptRun run(std::string("window 1125\n") + kContactFields + R"(press 1026
window 2100
press 2104
window 1126
press 1006
window 2100
press 2104
window 1126
close
window 1128
press 1159
window 1126
press 1141
window 1128
press 1158
)");
  RunWizard(app);
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(run.RemainingBlocks(), 0u);
  EXPECT_EQ(app.m_pAdditionalInfoPage, nullptr);
  EXPECT_EQ(qv::LiveWindowCount(), 0);
}

}  // namespace

namespace {

// A language whose splash has a system menu gets the About item on it;
// its command runs the About dialog, which only a bundle supplies.
TEST(WizardFlowTest, TheSplashsSystemMenuOffersAbout) {
  regtest::WriteFile(regtest::ProgramDir() + "/PRZorDEU.res", regtest::BundleOfOwnResources([](std::string& d) {
                       // Adds a system menu to the first dialog with this style, which has to be
                       // the splash. The 24 is the length of the text searched for; if the text
                       // were not found, replace would throw.
                       d.replace(d.find("STYLE WS_POPUP DS_CENTER"), 24, "STYLE WS_POPUP DS_CENTER WS_SYSMENU");
                       d += "DIALOG 1122 0 0 100 40\nSTYLE WS_POPUP WS_CAPTION DS_MODALFRAME\nCAPTION \"About\"\n"
                            "CONTROL \"OK\" 1 BUTTON 5 20 40 14 BS_DEFPUSHBUTTON\n";
                     }));
  CLanguageProfile::MakeCurrent(FindLanguageProfile("deu"));
  qv::UseManualClock(0);
  CRegCommandLineInfo::SetOption(RegOption::SplashDelay, "6");
  CRegApp app;
  CString item;
  HICON dragIcon = nullptr, icon = nullptr;
  qvtest::ScriptedDialogs script;
  script.Next()
      .Do([&](HWND h) {
        HMENU menu = GetSystemMenu(h, FALSE);
        ASSERT_NE(menu, nullptr);
        char text[64] = {};
        GetMenuString(menu, 16, text, sizeof text, MF_BYCOMMAND);
        item = text;
        dragIcon = reinterpret_cast<HICON>(SendMessage(h, WM_QUERYDRAGICON, 0, 0));
        icon = reinterpret_cast<HICON>(SendMessage(h, WM_GETICON, ICON_BIG, 0));
      })
      .Do([](HWND h) { SendMessage(h, WM_SYSCOMMAND, 16, 0); })
      .Advance(6000);
  script.Next().Press(IDOK);  // the About dialog
  script.Next().Press(1048);  // the Contact Information page
  script.Next().Press(1158);
  RunWizard(app);
  EXPECT_EQ(item, "&About reg...");
  EXPECT_NE(dragIcon, nullptr);
  EXPECT_EQ(dragIcon, icon);
  std::vector<int> shown;
  for (const qv::ShownDialog& d : qv::ShownDialogs()) shown.push_back(d.templateId);
  // In order of closing: About closes before the splash that opened it, and the exit confirmation
  // before the Contact page.
  EXPECT_EQ(shown, (std::vector<int>{1122, 1124, 1128, 1125}));
}

TEST(WizardFlowTest, TheProgramsOwnSplashHasNoSystemMenu) {
  CRegCommandLineInfo::SetOption(RegOption::SplashDelay, "6");
  qv::UseManualClock(0);
  CRegApp app;
  // Starts as true so that the test fails if the step never runs.
  bool hasMenu = true;
  qvtest::ScriptedDialogs script;
  // The clock is never advanced, so only the confirmed close can end the splash. It closes after
  // its confirmation box and is therefore last in the list, with IDCANCEL.
  script.Next().Do([&](HWND h) { hasMenu = GetSystemMenu(h, FALSE) != nullptr; }).Do([](HWND h) {
    SendMessage(h, WM_CLOSE, 0, 0);
  });
  script.Next().Press(1158);
  RunWizard(app);
  EXPECT_FALSE(hasMenu);
  EXPECT_EQ(qv::ShownDialogs().back().templateId, 1124);
  EXPECT_EQ(qv::ShownDialogs().back().result, IDCANCEL);
}

}  // namespace
