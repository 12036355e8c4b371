/*
 * Works the contact page as a user would: a script fills its controls and presses its buttons
 * while DoModal runs, then the test reads the page's transition and the stored registration
 * fields. ScriptRun takes the steps as text and gives back failures and a transcript;
 * ScriptedDialogs runs callbacks with the window handle, for tests that must look at live
 * controls. A message box opens inside the press that causes it, so a script has to answer it
 * before the page can go on.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/ComboBox.h"
#include "platform/WindowLayer.h"
#include "registrar/ContactPage.h"
#include "registrar/LanguageProfile.h"
#include "registrar/RegistrationData.h"
#include "tests/registrar/RegistrarTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using regtest::kUsContactFields;

// The four backslashes of the literal are two in the string. BoxTexts leaves the transcript's
// escapes as they are, so the expected text must be in the escaped form too.
const char kInvalidCharText[] =
    "Pipe ( | ) and backslash ( \\\\ ) characters are not valid. Please remove them from your response.";

// "<absent>" tells a key that was never stored from one stored empty: an address declined with
// "no" gives "", while leaving by the exit button gives "<absent>".
std::string Field(const char* key) {
  CString value;
  if (!GetRegistrationData()->GetFields().Lookup(key, value)) return "<absent>";
  return value.c_str();
}

// The boxes of a transcript, by their texts.
std::vector<std::string> BoxTexts(const std::string& transcript) {
  std::vector<std::string> texts;
  // 65535 is the id of the box's text control. The group takes either a plain character or a
  // backslash with the character after it, so an escaped quote inside the text does not end the
  // match.
  std::regex box("window box \"[^\"]*\"\n  65535 Static \"((?:[^\"\\\\]|\\\\.)*)\"");
  for (auto it = std::sregex_iterator(transcript.begin(), transcript.end(), box); it != std::sregex_iterator(); ++it)
    texts.push_back((*it)[1]);
  return texts;
}

// Returns the entries in the list's own order, which the callers compare. It must run while the
// dialog is open, that is from a script step.
std::vector<std::string> Entries(HWND dialog, int id) {
  std::vector<std::string> out;
  HWND list = GetDlgItem(dialog, id);
  int n = int(SendMessage(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // CB_GETLBTEXT is not told the size of the buffer, so an entry has to fit in 64 bytes with its
    // terminating zero.
    char text[64] = {};
    SendMessage(list, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
    out.push_back(text);
  }
  return out;
}

TEST(ContactPageTest, AnEmptyAddressAnsweredNoMovesOnWithoutOne) {
  // The shared fields leave the address empty, so pressing 1026 brings up the question, and "no"
  // lets the page move on.
  regtest::ScriptRun run(std::string("window 1125\n") + kUsContactFields + "press 1026\nwindow box\npress no\n");
  CContactPage page;
  page.DoModal();
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(page.GetTransition().next, WizardStep::SystemInformation);
  EXPECT_EQ(page.GetTransition().instead, WizardStep::AdditionalInformation);
  EXPECT_EQ(Field("email"), "");
  EXPECT_EQ(Field("firstName"), "Ann");
  EXPECT_EQ(Field("prefix"), "Mr.");
  // State and country are stored as codes, not as the names the lists show.
  EXPECT_EQ(Field("stateProv"), "IL");
  EXPECT_EQ(Field("country"), "US");
  // The permission box is left as it comes up here, which gives 0; clearing it gives 2.
  EXPECT_EQ(Field("q26"), "0");
  EXPECT_EQ(Field("q10"), "9");
  EXPECT_EQ(Field("q11"), "2");
  EXPECT_EQ(Field("q4"), "5");
  EXPECT_EQ(Field("q1"), "en_US");
  ASSERT_EQ(BoxTexts(run.Transcript()).size(), 1u);
  EXPECT_EQ(BoxTexts(run.Transcript())[0].substr(0, 40), "When you provide us with your e-mail add");
}

TEST(ContactPageTest, AnAddressWithoutADomainAnsweredYesStaysOnTheAddress) {
  HWND focus = nullptr, email = nullptr;
  qvtest::ScriptedDialogs script;
  script.Next().Do([](HWND d) {
    for (auto [id, text] : std::vector<std::pair<int, const char*>>{
             {1009, "Ann"}, {1010, "Lee"}, {1017, "1 Main Street"}, {1016, "Springfield"}, {1014, "62701"},
             {1011, "a@b"}})
      SetDlgItemText(d, id, text);
    // WPARAM(-1) makes the search start at the top of the list. Selecting by message sends no
    // CBN_SELCHANGE, so the page is not told of the choice.
    for (auto [id, text] : std::vector<std::pair<int, const char*>>{{1042, "Mr."}, {1150, "Illinois"}})
      SendDlgItemMessage(d, id, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(text));
  });
  script.Press(1026);
  // The box's steps are written further down, but it opens during Press(1026). This step therefore
  // runs after the box is answered and sees the focus that "yes" left behind.
  script.Do([&](HWND d) {
    focus = GetFocus();
    email = GetDlgItem(d, 1011);
  });
  script.Press(1048);
  script.Next().Press(IDYES);  // 124: change it
  script.Next().Press(1158);   // the exit confirmation
  CContactPage page;
  page.DoModal();
  // Only the handle values are compared, since the windows are gone by now.
  EXPECT_EQ(focus, email);
  EXPECT_EQ(page.GetTransition().next, WizardStep::End);
  EXPECT_EQ(Field("email"), "<absent>");  // nothing was stored
  ASSERT_GE(qv::ShownDialogs().size(), 1u);
  // The box is entry 0 although the page opened before it, so the entries do not follow the order
  // of opening.
  const qv::ShownDialog& box = qv::ShownDialogs()[0];
  ASSERT_TRUE(box.messageBox);
  EXPECT_NE(box.Control(0xFFFF)->text.find("Would you like to change it?"), std::string::npos);
}

TEST(ContactPageTest, ABarOrBackslashIsShownAtOnceAndAgainAtNext) {
  // The first box comes from typing the backslash, the second from pressing 1026 with the text
  // unchanged: the warning does not remove the character. Only the retyped company lets the page
  // go on.
  regtest::ScriptRun run(std::string("window 1125\n") + kUsContactFields + R"(text 1011 ann@example.com
text 1019 Lee\Partners
window box
press ok
window 1125
press 1026
window box
press ok
window 1125
text 1019 Lee Partners
press 1026
)");
  CContactPage page;
  page.DoModal();
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(BoxTexts(run.Transcript()), (std::vector<std::string>{kInvalidCharText, kInvalidCharText}));
  EXPECT_EQ(Field("company"), "Lee Partners");
}

TEST(ContactPageTest, ThePermissionBoxClearedSendsTwo) {
  regtest::ScriptRun run(std::string("window 1125\n") + kUsContactFields + "text 1011 ann@example.com\ncheck 1164 0\npress 1026\n");
  CContactPage page;
  page.DoModal();
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  // The stored answer and the permission flag use different numbers: a cleared box is "2" in the
  // fields and 0 in GetContactPermission.
  EXPECT_EQ(Field("q26"), "2");
  EXPECT_EQ(GetRegistrationData()->GetContactPermission(), 0);
}

TEST(ContactPageTest, TheFrenchBoxBelongsToCanadaOnly) {
  {
    // The country is selected before the state, because the state list is that of the chosen
    // country, and before the French box, which is shown for Canada.
    regtest::ScriptRun run(R"(window 1125
select 1042 Ms.
text 1009 Claire
text 1010 Roy
text 1017 1 Rue Principale
text 1016 Ottawa
select 1043 Canada
select 1150 Ontario
text 1014 K1A 0B1
text 1011 claire@example.com
check 1045 1
press 1026
)");
    CContactPage page;
    page.DoModal();
    EXPECT_EQ(run.failures, std::vector<std::string>{});
    EXPECT_EQ(Field("q6"), "fr_CA");
    EXPECT_EQ(Field("stateProv"), "ON");
    EXPECT_NE(run.Entry(0).find("1045 Button \"I would prefer future correspondence in French (Canadian residents "
                                "only). \" checked\n"),
              std::string::npos);
  }
  {
    // The French box is checked while Canada is selected, then the country changes to France. The
    // check must not survive in the stored answer once the box is hidden.
    regtest::ScriptRun run(R"(window 1125
select 1042 Ms.
text 1009 Claire
text 1010 Roy
text 1017 1 Rue Principale
text 1016 Paris
select 1043 Canada
check 1045 1
select 1043 France
text 1014 75001
text 1011 claire@example.com
press 1026
)");
    CContactPage page;
    page.DoModal();
    EXPECT_EQ(run.failures, std::vector<std::string>{});
    EXPECT_EQ(Field("q6"), "");
    EXPECT_EQ(Field("country"), "FR");
    // France gets no state list: its placeholder code is sent.
    EXPECT_EQ(Field("stateProv"), "XX");
    EXPECT_NE(run.Entry(0).find("(Canadian residents only). \" hidden\n"), std::string::npos);
    EXPECT_NE(run.Entry(0).find("1150 ComboBox \"\" hidden\n"), std::string::npos);
  }
}

TEST(ContactPageTest, AZipCodeKeptAfterItsQuestionPasses) {
  std::string fields = kUsContactFields;
  // The replaced 5 characters are the length of "62701", which the shared fields must contain:
  // without it find gives npos and replace throws. The new code has four digits before the hyphen,
  // one too few.
  fields.replace(fields.find("62701"), 5, "1234-5678");
  // Answering "no" keeps the code as typed, and the same press of 1026 then completes without
  // asking again.
  regtest::ScriptRun run("window 1125\n" + fields + "text 1011 ann@example.com\npress 1026\nwindow box\npress no\n");
  CContactPage page;
  page.DoModal();
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(BoxTexts(run.Transcript()),
            (std::vector<std::string>{
                "Your zip code does not contain five digits before the hyphen ( - ).   Would you like to change it?"}));
  EXPECT_EQ(Field("zip"), "1234-5678");
  EXPECT_EQ(page.GetTransition().next, WizardStep::SystemInformation);
}

TEST(ContactPageTest, TheListsHoldTheSalutationsAndSuffixesInTheirOrder) {
  std::vector<std::string> prefixes, suffixes, states;
  std::string prefixClass;
  qvtest::ScriptedDialogs script;
  script.Next().Do([&](HWND d) {
    prefixes = Entries(d, 1042);
    suffixes = Entries(d, 1041);
    states = Entries(d, 1150);
    char cls[32];
    GetClassName(GetDlgItem(d, 1042), cls, sizeof cls);
    prefixClass = cls;
  });
  // The page is left by the exit button and its confirmation, so no field has to be valid in a
  // test that only reads lists.
  script.Press(1048);
  script.Next().Press(1158);
  CContactPage page;
  page.DoModal();
  EXPECT_EQ(prefixClass, "ComboBox");
  EXPECT_EQ(prefixes, (std::vector<std::string>{"Mr.", "Ms.", "Mrs.", "Miss", "Dr."}));
  ASSERT_EQ(suffixes.size(), 10u);
  // The first suffix is a single space, so a user can pick a blank one.
  EXPECT_EQ(suffixes[0], " ");
  EXPECT_EQ(suffixes[1], "CPA");
  // The states of the locale's country (the United States for "C"), sorted.
  ASSERT_EQ(states.size(), 51u);
  EXPECT_EQ(states[0], "Alabama");
  EXPECT_TRUE(std::is_sorted(states.begin(), states.end()));
}

TEST(ContactPageTest, AJapaneseBundleHasFreeTextSalutationsAndPrefecturesInTheirOrder) {
  // The salutation and suffix are edits in the Japanese dialogs.
  regtest::WriteFile(regtest::ProgramDir() + "/PRZorJPN.res", regtest::BundleOfOwnResources([](std::string& d) {
                       // The id and the first three numbers are captured and put back, so only the
                       // kind of control and the fourth number change. The page still finds 1042
                       // and 1041 under their ids.
                       std::regex list("CONTROL \"\" (1042|1041) COMBOBOX (\\d+ \\d+ \\d+) \\d+ [^\n]*");
                       d = std::regex_replace(d, list, "CONTROL \"\" $1 EDIT $2 12 ES_AUTOHSCROLL WS_TABSTOP");
                     }));
  CLanguageProfile::MakeCurrent(FindLanguageProfile("jpn"));
  // Stops here if the Japanese profile is not the current one, as the checks below would then say
  // nothing about it.
  ASSERT_EQ(GetLanguageProfile()->GetLanguageId(), 4);
  std::vector<std::string> states;
  std::string prefixClass;
  qvtest::ScriptedDialogs script;
  script.Next().Do([&](HWND d) {
    SendDlgItemMessage(d, 1043, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("Japan"));
    // CB_SELECTSTRING does not notify the dialog, so the change message is sent by hand. Without
    // it the page would not know that Japan was chosen, and the states read next would not be the
    // prefectures.
    SendMessage(d, WM_COMMAND, MAKEWPARAM(1043, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1043)));
    states = Entries(d, 1150);
    char cls[32];
    GetClassName(GetDlgItem(d, 1042), cls, sizeof cls);
    prefixClass = cls;
    SetDlgItemText(d, 1042, "Yamada-sama free text");
    SetDlgItemText(d, 1041, "any");
    SetDlgItemText(d, 1009, "Hana");
    SetDlgItemText(d, 1010, "Yamada");
    SetDlgItemText(d, 1017, "1-1 Chiyoda");
    SetDlgItemText(d, 1016, "Tokyo");
    SetDlgItemText(d, 1014, "100-0001");
    SetDlgItemText(d, 1011, "hana@example.com");
    // Has to come after the change of country, since "Tokyo" is found only in the refilled list.
    SendDlgItemMessage(d, 1150, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("Tokyo"));
  });
  script.Press(1026);
  CContactPage page;
  page.DoModal();
  EXPECT_EQ(prefixClass, "Edit");
  ASSERT_EQ(states.size(), 47u);
  // Sorting would put Aomori first; the prefectures keep the order of their table.
  EXPECT_EQ((std::vector<std::string>(states.begin(), states.begin() + 3)),
            (std::vector<std::string>{"Hokkaido", "Aomori", "Iwate"}));
  EXPECT_EQ(page.GetTransition().next, WizardStep::SystemInformation);
  // Whatever is typed is stored (index 0 is always valid).
  EXPECT_EQ(Field("prefix"), "Yamada-sama free text");
  EXPECT_EQ(Field("suffix"), "any");
  EXPECT_EQ(Field("country"), "JP");
}

}  // namespace

namespace {

// A list's entry is chosen, not typed: Back with a country whose name is
// longer than the list text's old limit of 20 goes back without a word.
TEST(ContactPageTest, BackWithALongCountryNameIsNotRefused) {
  // "Central Africa Republic" has 23 characters, three over that limit.
  regtest::ScriptRun run("window 1125\nselect 1043 Central Africa Republic\npress 1007\n");
  CContactPage page;
  // Going back also ends with IDOK; the direction is told by the transition alone.
  EXPECT_EQ(page.DoModal(), IDOK);
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(page.GetTransition().next, WizardStep::Splash);
  EXPECT_EQ(BoxTexts(run.Transcript()), std::vector<std::string>{});
  // A typed field still keeps its limit.
  regtest::ScriptRun typed("window 1125\ntext 1009 " + std::string(31, 'a') +
                          "\npress 1007\nwindow box\npress ok\nwindow 1125\npress 1048\nwindow 1128\npress 1158\n");
  CContactPage again;
  again.DoModal();
  EXPECT_EQ(typed.failures, std::vector<std::string>{});
  EXPECT_EQ(again.GetTransition().next, WizardStep::End);
  EXPECT_EQ(BoxTexts(typed.Transcript()), std::vector<std::string>{"Please enter no more than 30 characters."});
}

}  // namespace
