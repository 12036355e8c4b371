/*
 * Runs the registrar's whole start-up inside the test process, from command line to exit code,
 * with a callback in the wizard's place. Each test constructs a CRegApp before RunProgram, which
 * passes no app along. The tests then look at what the run leaves behind: the COM count, the
 * language profile, the runtime locale, the captured output and the recorded message boxes. Some
 * of this state outlives a run, so a test that runs the program repeatedly resets it first.
 */
#include <gtest/gtest.h>

#include "platform/RuntimeLocale.h"
#include "platform/objbase.h"
#include "registrar/LanguageProfile.h"
#include "registrar/RegApp.h"
#include "registrar/RegException.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace {

// Puts the program name in front, as argv[0], so an empty list still gives an argument count of 1.
// Returns the program's exit code.
int RunProgram(std::initializer_list<const char*> args) {
  std::vector<const char*> argv{"registrar"};
  argv.insert(argv.end(), args);
  return AfxWinMain(int(argv.size()), argv.data());
}

TEST(AppStartUpTest, TheProgramStartsParsesAndEnds) {
  CRegApp app;
  EXPECT_STREQ(app.m_pszAppName, "registrar");
  int wizardRuns = 0;
  SetWizardRunner([&](CRegApp& a) {
    ++wizardRuns;
    EXPECT_EQ(&a, &app);
    EXPECT_EQ(qv::CoInitializeCount(), 1);  // COM is up while the wizard runs
  });
  // One argument of each kind: a known option, whose value comes back in lower case; two unknown
  // ones, reported without their leading "-" or "/" yet not stopping the run; and a plain
  // argument, which is kept.
  EXPECT_EQ(RunProgram({"/Connect=NO", "-timeout", "/foo=bar", "prodA"}), 0);
  EXPECT_EQ(wizardRuns, 1);
  EXPECT_EQ(qv::CoInitializeCount(), 0);  // and down again after ExitInstance
  EXPECT_EQ(CRegCommandLineInfo::GetOption(RegOption::Connect), "no");
  EXPECT_EQ(app.m_cmdInfo.m_plainArgs, (std::vector<CString>{"prodA"}));
  // Without "lang" the user's default locale ("C" here) chooses English.
  EXPECT_EQ(regtest::Output(), "Unknown Parameter: timeout\nUnknown Parameter: foo=bar\nCPRZorENU.res 18\n");
  EXPECT_EQ(GetLanguageProfile()->GetLanguageId(), 18);
  EXPECT_EQ(GetRegApp(), &app);
}

TEST(AppStartUpTest, LanguageFromTheOptionOrFromTheUsersLocale) {
  struct Row {
    const char* lang;       // null: no option
    const char* userLocale; // LANG
    const char* locale;     // the C runtime's afterwards
    int languageId;
  };
  // Locale and language id are checked apart, because the locale can change while the id falls
  // back to 18. In the second row LANG names German but the option is present, so LANG is not
  // consulted. The last row shows that "de_DE" selects German as a LANG value but not as an
  // option.
  const Row rows[] = {
      {nullptr, "de_DE.UTF-8", "German_Germany.1252", 18},  // no German bundle: English answers
      {"/lang=NotSpecified", "de_DE.UTF-8", "C", 18},       // a language no row lists; locale unchanged
      {"/lang=deu", nullptr, "German_Germany.1252", 18},
      {"/lang=French-Canadian", nullptr, "French_Canada.1252", 18},
      {"/lang=de_DE", nullptr, "C", 18},
  };
  for (const Row& r : rows) {
    // Locale and profile survive the previous row: without this reset the last row, which expects
    // "C", would still find French_Canada.1252.
    qv::SetRuntimeLocale("C");
    CLanguageProfile::MakeCurrent(nullptr);
    r.userLocale ? ::setenv("LANG", r.userLocale, 1) : ::unsetenv("LANG");
    CRegApp app;
    // A null cannot go into the argument list, so a row without an option runs with an empty one.
    if (r.lang)
      RunProgram({r.lang});
    else
      RunProgram({});
    EXPECT_STREQ(qv::GetRuntimeLocale(), r.locale) << (r.lang ? r.lang : "(none)");
    EXPECT_EQ(GetLanguageProfile()->GetLanguageId(), r.languageId) << (r.lang ? r.lang : "(none)");
  }
}

TEST(AppStartUpTest, FrenchOptionWithItsBundleKeepsFrench) {
  // The bundle has to exist before the run. The French row of the table above ends in the same
  // locale but with id 18; with this file present the id is 9.
  regtest::WriteFile(regtest::ProgramDir() + "/PRZorFRA.res", "QVRES 1\n[strings]\n564 \"Enregistrement\"\n");
  CRegApp app;
  RunProgram({"/lang=frc"});
  EXPECT_STREQ(qv::GetRuntimeLocale(), "French_Canada.1252");
  EXPECT_EQ(GetLanguageProfile()->GetLanguageId(), 9);
  EXPECT_EQ(GetLanguageProfile()->GetLocaleCode(), "fr_CA");
  EXPECT_EQ(regtest::Output(), "PRZorFRA.res 9\n");
}

TEST(AppStartUpTest, ComFailureIsShownWithoutOwnerAndTheProgramEnds) {
  // Set before the run so that initialization fails: the wizard is then skipped, one box appears,
  // and the COM count stays 0. The exit code is 0 even so.
  qv::SetCoInitializeResultForTest(E_OUTOFMEMORY);
  regtest::WindowRecorder boxes;
  CRegApp app;
  bool wizardRan = false;
  SetWizardRunner([&](CRegApp&) { wizardRan = true; });
  EXPECT_EQ(RunProgram({}), 0);
  EXPECT_FALSE(wizardRan);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].caption, "Zorvik Product Registration");
  EXPECT_EQ(boxes.seen[0].text, "COM Initialization Failed.");
  EXPECT_EQ(boxes.seen[0].buttons, (std::vector<int>{IDOK}));
  EXPECT_EQ(boxes.seen[0].owner, nullptr);
  EXPECT_EQ(qv::CoInitializeCount(), 0);
}

TEST(AppStartUpTest, AnExceptionOfTheWizardIsShownAndStartUpEnds) {
  regtest::WindowRecorder boxes;
  CRegApp app;
  // Thrown as a pointer, in the MFC manner, so only a handler for a pointer type matches it. The
  // number 126 selects the text expected in the box.
  SetWizardRunner([](CRegApp&) { throw new CRegException(126); });
  EXPECT_EQ(RunProgram({}), 0);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].text, "A printer connection for your computer cannot be found. ");
  // The way out through the exception still balances the COM initialization made before the wizard
  // ran.
  EXPECT_EQ(qv::CoInitializeCount(), 0);
}

}  // namespace
