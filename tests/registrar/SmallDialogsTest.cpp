/*
 * Runs the small dialogs from scripts and checks what they return, show and remember. A script
 * block names a window by its number and lists the keys, checks and presses for it; DoModal then
 * returns the number of the button that ended the dialog. The transcript of the run gives the
 * controls as text, and the list of shown dialogs gives their state on opening. Where a property
 * exists only while the window lives, a derived dialog reads it in OnInitDialog.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/WindowLayer.h"
#include "registrar/LanguageProfile.h"
#include "registrar/RegApp.h"
#include "registrar/RegException.h"
#include "registrar/RegistrationData.h"
#include "registrar/SmallDialogs.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace {

CString String(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// Empty parts are kept, and a text without the separator comes back as one part, so the number of
// parts is the number of separators plus one.
std::vector<std::string> Split(const std::string& text, const std::string& by) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (size_t next; (next = text.find(by, at)) != std::string::npos; at = next + by.size())
    parts.push_back(text.substr(at, next - at));
  parts.push_back(text.substr(at));
  return parts;
}

TEST(SmallDialogsTest, ConnectionFailedForGermanyOffersFaxAndStartsWithNothingChosen) {
  // The country has to be set before the dialog is made, because it decides whether the print
  // option mentions fax.
  GetRegistrationData()->GetAddressSection()->SetCountry("Germany", 56);
  regtest::ScriptRun run(R"(window 1129
key escape
check 1163 1
press 1155
window 1129
key escape
check 1052 1
press 1156
)");
  CRegException e(127, "The request timed out. ");
  // The dispatcher's loop: OK with "submit now" chosen ends it.
  EXPECT_EQ(ReportError(&e), 1155);
  // The choice is kept in the registration data, so it can be read after the dialog has gone.
  EXPECT_TRUE(GetRegistrationData()->IsConnectChoiceSubmit());
  CConnectFailedDlg again("Second");
  // Constructing the dialog already clears the earlier "submit now" choice, before any window is
  // shown.
  EXPECT_TRUE(GetRegistrationData()->IsConnectChoiceNone());
  EXPECT_EQ(again.DoModal(), 1156);
  EXPECT_TRUE(GetRegistrationData()->IsConnectChoicePrint());
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  // Escape did nothing: each window ended by its button; the second was
  // shown with no option checked.
  std::string first = run.Entry(0), second = run.Entry(1);
  EXPECT_NE(first.find("  1050 Static \"The request timed out.  \"\n"), std::string::npos) << first;
  EXPECT_NE(first.find("  1052 Button \"Print and register by mail or fax\"\n"), std::string::npos) << first;
  EXPECT_NE(first.find("  1163 Button \"Submit now (ensure that your Internet connection is active)\" checked\n"),
            std::string::npos);
  EXPECT_NE(second.find("result 1156"), std::string::npos);
  const qv::ShownDialog& shown = qv::ShownDialogs().back();
  // This record holds the state on opening: the script checked 1052 afterwards, and it still reads
  // 0 here.
  EXPECT_EQ(shown.Control(1163)->check, 0u);
  EXPECT_EQ(shown.Control(1052)->check, 0u);
  EXPECT_EQ(qv::ForegroundRequests(), 2);
  // A country that takes no faxes keeps the plain text.
  GetRegistrationData()->GetAddressSection()->SetCountry("United States", 158);
  regtest::ScriptRun plain("window 1129\npress 1156\n");
  CConnectFailedDlg("x").DoModal();
  EXPECT_NE(plain.Entry(0).find("  1052 Button \"Print and register by mail\"\n"), std::string::npos);
}

TEST(SmallDialogsTest, ThePrivacyStatementIsFiveParagraphs) {
  CPrivacyDlg privacy;
  std::vector<std::string> paragraphs = Split(privacy.GetText().c_str(), "\n\n");
  ASSERT_EQ(paragraphs.size(), 5u);
  EXPECT_EQ(paragraphs[0], String(875).c_str());
  // These two strings join with nothing between them, so six strings would not mean six
  // paragraphs.
  EXPECT_EQ(paragraphs[1], (String(877) + String(936)).c_str());
  EXPECT_EQ(paragraphs[2], String(879).c_str());
  EXPECT_EQ(paragraphs[3], String(937).c_str());
  EXPECT_EQ(paragraphs[4], String(938).c_str());
  regtest::ScriptRun run("window 1134\npress 1154\n");
  EXPECT_EQ(privacy.DoModal(), 1154);
  EXPECT_NE(run.Entry(0).find("  1111 Static \"We know that you are concerned"), std::string::npos);
}

TEST(SmallDialogsTest, TheOptionalStringsOfALanguageJoinTheStatement) {
  std::string bundle = regtest::BundleOfOwnResources(nullptr);
  // The strings are put in just ahead of the dialog section. Their own leading or trailing spaces
  // separate them from their neighbours: 880 goes before 875, 876 after it, and 878 between 877
  // and 936.
  bundle.insert(bundle.find("[dialogs]"), "876 \" A876\"\n878 \" B878\"\n880 \"C880 \"\n");
  regtest::WriteFile(regtest::ProgramDir() + "/PRZorDEU.res", bundle);
  // The bundle must be on disk before the switch. The expected strings are loaded after it too, so
  // both sides of the comparison use the same language.
  CLanguageProfile::MakeCurrent(FindLanguageProfile("deu"));
  std::vector<std::string> paragraphs = Split(CPrivacyDlg().GetText().c_str(), "\n\n");
  ASSERT_EQ(paragraphs.size(), 5u);
  EXPECT_EQ(paragraphs[0], ("C880 " + String(875) + " A876").c_str());
  EXPECT_EQ(paragraphs[1], (String(877) + " B878" + String(936)).c_str());
}

TEST(SmallDialogsTest, ExitConfirmationAndThankYouAnswerWithTheirButtons) {
  struct Row {
    const char* script;
    INT_PTR result;
  } rows[] = {{"window 1128\npress 1158\n", 1158}, {"window 1128\npress 1159\n", 1159},
              {"window 1128\nkey escape\n", IDCANCEL}};
  // It stays on top of every window and comes to the foreground.
  struct ExitProbe : CExitConfirmDlg {
    BOOL OnInitDialog() override {
      // The base class runs first, since the style and the foreground state are to be read after
      // its own setup. Once DoModal returns there is no window left to ask.
      CExitConfirmDlg::OnInitDialog();
      topmost = (GetExStyle() & WS_EX_TOPMOST) != 0;
      foreground = ::GetForegroundWindow() == m_hWnd;
      return TRUE;
    }
    bool topmost = false, foreground = false;
  };
  for (const Row& r : rows) {
    regtest::ScriptRun run(r.script);
    ExitProbe exit;
    EXPECT_EQ(exit.DoModal(), r.result) << r.script;
    EXPECT_EQ(run.failures, std::vector<std::string>{});
    EXPECT_TRUE(exit.topmost);
    EXPECT_TRUE(exit.foreground);
  }
  EXPECT_EQ(qv::ShownDialogs().back().caption, "Zorvik Product Registration");

  LOGFONTA lf{};
  regtest::ScriptRun run("window 1127\npress 1157\n");
  struct Probe : CThankYouDlg {
    BOOL OnInitDialog() override {
      CThankYouDlg::OnInitDialog();
      // The font is copied into a LOGFONT while the dialog is open, so the weight can be checked
      // later without relying on the handle.
      font = reinterpret_cast<HFONT>(::SendMessage(::GetDlgItem(m_hWnd, 1099), WM_GETFONT, 0, 0));
      ::GetObjectA(font, sizeof *lf, lf);
      icon = GetIcon(FALSE);
      return TRUE;
    }
    HFONT font = nullptr;
    LOGFONTA* lf = nullptr;
    HICON icon = nullptr;
  } thanks;
  // OnInitDialog writes through this pointer, so it must be set before DoModal.
  thanks.lf = &lf;
  EXPECT_EQ(thanks.DoModal(), 1157);
  EXPECT_NE(thanks.font, nullptr);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);  // English titles are bold
  EXPECT_NE(thanks.icon, nullptr);
}

}  // namespace
