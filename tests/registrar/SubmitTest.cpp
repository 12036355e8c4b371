// Submit on the Additional Information page: the whole query written with
// "connect" set to "no", the connection-failed loop's follow-ups (submit
// now, print), the printed form read back with pdftotext, and printing
// stopped from its dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/DialogDriver.h"
#include "platform/WindowLayer.h"
#include "registrar/AdditionalInfoPage.h"
#include "registrar/CountryProfile.h"
#include "registrar/PrintForm.h"
#include "registrar/RegApp.h"
#include "registrar/RegCommandLineInfo.h"
#include "registrar/RegistrationData.h"
#include "registrar/RegistrySettings.h"
#include "registrar/SystemInfo.h"
#include "registrar/Wizard.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The opening that the wizard scripts share: it fills in the contact page, answers the question
// raised by the empty e-mail field with "no", and passes window 2100. What follows in a test
// starts at window 1126. The message box here counts when a test collects "window box" entries.
const char kContact[] = R"(window 1125
select 1042 Ms.
text 1009 Ann
text 1010 Lee
text 1017 1 Main St
text 1016 Boston
select 1043 United States
select 1150 Massachusetts
text 1014 02134
text 1013 6175551234
press 1026
window box
press no
window 2100
check 2102 1
press 2104
)";

// Searched for as one piece, so the order of the fields matters as well as their values. Empty
// fields are sent as "%20", and the choices from the script appear as codes: "United States" as
// US, "Massachusetts" as MA. The two lines after the query belong to the expected output.
const char kRegressionQuery[] =
    "prefix=Ms%2e&extension=%20&initial=%20&country=US&firstName=Ann&q1=en_US&lastName=Lee&q4=5&email=%20&"
    "phone=6175551234&q6=%20&stateProv=MA&q10=9&zip=02134&q11=2&city=Boston&company=%20&q13=18538Y966181R26&"
    "jobTitle=%20&q26=0&addr1=1%20Main%20St&suffix=%20&addr2=%20&q14=KLV Regression Test Version&numOfProds=1&"
    "q2=%20&q3=%20&prod1=ZorvikLexNone&prodName=Unknown&method=InsertReg&numOfQuestions=26&campaign=056&"
    "service=RegistrationServices%2eRegister&surveyId=1&q18=BUSI&q19=%20&q12=%20&q20=%20&q8=%20&q21=%20&q9=%20&"
    "q5=%20&q7=%20&q15=%20&q16=%20&q17=%20&q22=%20&q23=%20&q24=%20&q25=%20\n"
    "OS: Windows Regression OS\nVersion: Windows Regression Version\n";

// The options are global, so tests set them before they create the application object. With
// "connect" at "no" a submission ends in window 1129, which the scripts rely on.
void NoConnectRegression() {
  CRegCommandLineInfo::SetOption(RegOption::SplashDelay, "0");
  CRegCommandLineInfo::SetOption(RegOption::Connect, "no");
  CRegCommandLineInfo::SetOption(RegOption::RegressionTest, "yes");
}

int Count(const std::string& text, const std::string& sought) {
  int n = 0;
  // The search resumes one character further on, so overlapping matches count too: "aa" is found
  // twice in "aaa".
  for (size_t at = text.find(sought); at != std::string::npos; at = text.find(sought, at + 1)) ++n;
  return n;
}

std::string PdfText(const std::string& path) {
  // The quotes keep a path with spaces together, and "-" sends the text to the pipe. Error output
  // is dropped, so a missing pdftotext shows up as an empty result, which the caller has to check.
  std::string command = "pdftotext -layout '" + path + "' - 2>/dev/null";
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
  }
  return text;
}

// The transcript entries of the windows of a number, in order.
std::vector<std::string> EntriesOf(const regtest::ScriptRun& run, const std::string& head) {
  std::vector<std::string> entries;
  for (size_t i = 0;; ++i) {
    std::string e = run.Entry(i);
    // An index past the last entry gives an empty string, which ends the loop.
    if (e.empty()) return entries;
    // rfind from position 0 matches only at the start. Callers end the head with a space so that a
    // longer window number does not match.
    if (e.rfind(head, 0) == 0) entries.push_back(e);
  }
}

TEST(SubmitTest, WithoutConnectingTheQueryGoesToStandardOutputAndSubmitNowRepeatsIt) {
  NoConnectRegression();
  CRegApp app;
  // Two presses of 1002 submit the form. The first failure is answered with nothing chosen, which
  // returns to the page; the second with "submit now", which sends the query again and fails a
  // third time. Then 1141 asks for the exit, and 1158 confirms it.
  regtest::ScriptRun run(std::string(kContact) + R"(window 1126
press 1002
window 1129
press 1155
window 1126
press 1002
window 1129
check 1163 1
press 1155
window 1129
press 1155
window 1126
press 1141
window 1128
press 1158
)");
  RunWizard(app);
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  // Nothing left over means that every window the script waited for did appear.
  EXPECT_EQ(run.RemainingBlocks(), 0u);
  // Two submissions from the page and one repeat from the failure dialog make three.
  EXPECT_EQ(Count(regtest::Output(), kRegressionQuery), 3) << regtest::Output();
  std::vector<std::string> failed = EntriesOf(run, "window 1129 ");
  ASSERT_EQ(failed.size(), 3u);
  for (const std::string& e : failed)
    EXPECT_NE(e.find("  1050 Static \"No connect parameter was specified. \"\n"), std::string::npos) << e;
  // Shown with no option checked; the second time the user chose one.
  for (const std::string& e : {failed[0], failed[2]}) {
    EXPECT_NE(e.find("  1163 Button \"Submit now (ensure that your Internet connection is active)\"\n"),
              std::string::npos)
        << e;
    EXPECT_NE(e.find("  1052 Button \"Print and register by mail\"\n"), std::string::npos) << e;
  }
  EXPECT_EQ(LoadSetting("General", "prefix"), "Ms.");
  // The settings keep the name as the user chose it, while the query carries MA.
  EXPECT_EQ(LoadSetting("General", "stateProv"), "Massachusetts");
  EXPECT_EQ(LoadSetting("General", "country"), "United States");
  EXPECT_EQ(LoadSetting("General", "q13"), "18538Y966181R26");
  EXPECT_EQ(LoadSetting("Zorvik", "q10"), "9");
  EXPECT_EQ(LoadSetting("Zorvik", "q11"), "2");
  EXPECT_EQ(LoadSetting("Zorvik", "q18"), "BUSI");
  EXPECT_EQ(qv::LiveWindowCount(), 0);
}

// Chosen sites are added before the request goes; without a bookmark file
// one box tells it and Submit goes on.
TEST(SubmitTest, ChosenSitesBecomeBookmarksAndAFailureIsToldOnce) {
  NoConnectRegression();
  const std::string profile = regtest::ConfigDir() + "/Netscape/ann";
  fs::create_directories(profile);
  // The default value of ".htm" names the browser, and the two keys after it lead to the profile
  // folder where bookmark.htm is looked for.
  regtest::StoreText(HKEY_CLASSES_ROOT, ".htm", "", "NetscapeMarkup");
  regtest::StoreText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netscape Navigator\\Users", "CurrentUser", "ann");
  regtest::StoreText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Netscape\\Netscape Navigator\\Users\\ann", "DirRoot", profile);
  const std::string file = profile + "/bookmark.htm";
  const char kList[] = "<TITLE>Bookmarks</TITLE>\n<DL><p>\n</DL><p>\n</HTML>\n";
  regtest::WriteFile(file, kList);
  const std::string choose = R"(window 1126
check 1021 1
check 1005 1
check 1004 1
press 1002
)";
  {
    // The block ends the first application and its script before the second run creates its own.
    CRegApp app;
    regtest::ScriptRun run(std::string(kContact) + choose + R"(window 1129
press 1155
window 1126
press 1141
window 1128
press 1158
)");
    RunWizard(app);
    EXPECT_EQ(run.failures, std::vector<std::string>{});
    std::string entry = EntriesOf(run, "window 1126 ").at(0);
    EXPECT_NE(entry.find("  1021 Button \"Zorvik Online Shop\" checked\n"), std::string::npos) << entry;
  }
  std::string lines;
  // The strings come in pairs, the name at id and the address at id + 1: 117 with 118, 119 with
  // 120, 121 with 122.
  for (int id : {117, 119, 121}) {
    CString name, address;
    name.LoadString(UINT(id));
    address.LoadString(UINT(id + 1));
    lines += "<DT><A HREF=\"" + address.str() + "\" ADD_DATE=\"910212194\" LAST_VISIT=\"0\" LAST_MODIFIED=\"0\">" +
             name.str() + "</A>\r\n";
  }
  // The new entries go in just before the closing </DL>, and the rest of the file stays as it was.
  // They end in "\r\n" even though the list uses "\n".
  EXPECT_EQ(regtest::ReadFile(file), "<TITLE>Bookmarks</TITLE>\n<DL><p>\n" + lines + "</DL><p>\n</HTML>\n");
  // The output has to be taken, not just read, or the count after the second run would include
  // this query.
  EXPECT_EQ(Count(regtest::TakeOutput(), kRegressionQuery), 1);

  // Only the file goes. The keys still point to the profile, so this run tests a missing bookmark
  // file and not a missing browser.
  fs::remove(file);
  CRegApp app;
  regtest::ScriptRun run(std::string(kContact) + choose + R"(window box
press ok
window 1129
press 1155
window 1126
press 1141
window 1128
press 1158
)");
  RunWizard(app);
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  std::vector<std::string> boxes = EntriesOf(run, "window box ");
  ASSERT_EQ(boxes.size(), 2u);  // the e-mail question, then the bookmarks
  EXPECT_NE(boxes[1].find("The bookmarks you selected could not be added to your browser."), std::string::npos)
      << boxes[1];
  // A failed attempt must not leave a new bookmark file behind.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(Count(regtest::Output(), kRegressionQuery), 1);
}

class PrintFormTest : public ::testing::Test {
 protected:
  // Runs before the test body, so the options are in place when a test creates its CRegApp.
  void SetUp() override {
    NoConnectRegression();
    pdf_ = regtest::ConfigDir() + "/form.pdf";
  }
  std::string pdf_;
};

TEST_F(PrintFormTest, PrintingFromTheConnectionFailedLoopEndsTheProgram) {
  CRegApp app;
  // The first print dialog is cancelled with button 2, which leads back to the failure dialog with
  // a printer message. The second gets a file name and is confirmed with button 1. No block for
  // the exit question follows, because a finished print ends the program by itself.
  regtest::ScriptRun run(std::string(kContact) + R"(window 1126
press 1002
window 1129
check 1052 1
press 1155
window 1538
press 2
window 1129
press 1155
window 1126
press 1002
window 1129
check 1052 1
press 1155
window 1538
text 1202 )" + pdf_ + R"(
press 1
)");
  RunWizard(app);
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  EXPECT_EQ(run.RemainingBlocks(), 0u);
  std::vector<std::string> failed = EntriesOf(run, "window 1129 ");
  ASSERT_EQ(failed.size(), 3u);
  EXPECT_NE(failed[1].find("  1050 Static \"A printer connection for your computer cannot be found. \"\n"),
            std::string::npos)
      << failed[1];
  // Cancelling the print also clears the print option, so the dialog opens with nothing chosen.
  EXPECT_EQ(failed[1].find("checked"), std::string::npos) << failed[1];
  // The print dialog proposed the documents folder.
  std::string proposed = EntriesOf(run, "window 1538 ").at(0);
  EXPECT_NE(proposed.find("/Zorvik Registration.pdf\"\n"), std::string::npos) << proposed;

  std::string text = PdfText(pdf_);
  ASSERT_FALSE(text.empty()) << "./run test installs poppler-utils";
  // The first character that is not blank must be the start of this heading, so nothing is printed
  // above it.
  EXPECT_EQ(text.find_first_not_of(" \n"), text.find("Please mail your registration to:")) << text;
  std::vector<std::string> lines = {"31:Ms.", "32:Ann", "34:Lee", "53:Boston", "54:MA", "55:02134", "56:US",
                                    "61:6175551234", "7513:18538Y966181R26", "7518:2", "End of Registration Form"};
  size_t at = 0;
  for (const std::string& line : lines) {
    // Each search starts where the last line was found, which checks the order as well. A line
    // that is missing leaves the position alone, so the later ones are still tested.
    size_t found = text.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << text;
    if (found != std::string::npos) at = found;
  }
  // The closing text has 24 characters, so its last one lies 23 after its start. Form feeds are
  // skipped because pdftotext writes one at the end of a page.
  EXPECT_EQ(text.find_last_not_of(" \n\f"), text.rfind("End of Registration Form") + 23) << text;
  for (const char* absent : {"7505:", "7522:", "7502:", "7503:", "7515:", "7516:", "7517:", "33:", "7512:"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  EXPECT_EQ(app.m_pAdditionalInfoPage, nullptr);
  EXPECT_EQ(qv::LiveWindowCount(), 0);
}

// A country with a fax number says so first; a suite of sixty products
// goes on to a second page at the top edge.
TEST_F(PrintFormTest, FaxFirstAndALongFormOnTwoPages) {
  CRegistrationData* record = GetRegistrationData();
  // SetCountry takes the index along with the name, so the index is looked up by the string number
  // of the name. The search stops at 300 if nothing matches.
  int germany = 0;
  while (germany < 300 && GetCountryNameId(germany) != 3056) ++germany;  // "Germany"
  record->GetAddressSection()->SetCountry("Germany", germany);
  CSystemInfo* info = GetSystemInfo();
  info->SetProdName("Zorvik Suite");
  info->SetNumOfProds("60");
  // The count set above and the items prod1 to prod60 have to agree. Together with the other lines
  // they need more than one page.
  for (int i = 1; i <= 60; ++i) info->SetItem(("prod" + std::to_string(i)).c_str(), ("Product" + std::to_string(i)).c_str());
  // The list is built once by itself to check the heading and the line under it before any
  // printing is involved.
  CPrintLineList lines;
  BuildRegistrationForm(lines);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].value, "You may fax your registration to:");
  EXPECT_FALSE(lines[1].value.IsEmpty());
  regtest::ScriptRun run("window 1538\ntext 1202 " + pdf_ + "\npress 1\n");
  EXPECT_EQ(PrintRegistration(nullptr), 0);
  std::string text = PdfText(pdf_);
  size_t pageBreak = text.find('\f');
  ASSERT_NE(pageBreak, std::string::npos) << text;
  EXPECT_NE(text.find('\f', pageBreak + 1), std::string::npos);  // two pages
  EXPECT_LT(text.find("You may fax your registration to:"), text.find("Otherwise, please mail your registration to:"));
  // The line break keeps "Product1" from matching "Product10". A missing line fails too, because
  // npos is greater than any position.
  EXPECT_LT(text.find("21:Product1\n"), pageBreak);
  EXPECT_GT(text.find("21:Product60"), pageBreak);
  EXPECT_GT(text.find("End of Registration Form"), pageBreak);
}

// Stop in the printing dialog while the form prints: -2 and no file. The
// click is a message posted as the print dialog is answered; nothing reads
// the queue after that until the printing loop asks its abort procedure
// whether to go on, before the first page, so the click arrives from that
// check, whatever the machine's speed.
TEST_F(PrintFormTest, StoppingThePrintingLeavesNoFile) {
  // A window procedure must be a lambda without captures, so what it needs is static. Statics
  // outlive the test, which is why they are set again below for a repeated run.
  static CRegApp* app = nullptr;
  static bool stoppedWhilePrinting = false;
  constexpr UINT kClickStop = WM_APP + 7;
  CRegApp own;
  app = &own;
  stoppedWhilePrinting = false;
  WNDCLASSA wc{};
  wc.lpszClassName = "PrintFormStopper";
  wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message != kClickStop) return DefWindowProc(hwnd, message, wParam, lParam);
    // Notes whether the printing dialog was open when the message arrived. Without this, a click
    // that came too early could not be told from one that had no effect.
    stoppedWhilePrinting = app->m_hPrintingDlg != nullptr;
    if (app->m_hPrintingDlg) ::SendMessage(::GetDlgItem(app->m_hPrintingDlg, 1153), BM_CLICK, 0, 0);
    return 0;
  };
  ::RegisterClass(&wc);  // the class stays registered after an earlier run
  HWND stopper = ::CreateWindow(wc.lpszClassName, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(stopper, nullptr);
  struct AnswerAndStop : qv::DialogDriver {
    bool Answer(HWND dialog, const qv::ShownDialog& shown) override {
      // Only the print dialog is answered here; for other dialogs the driver reports that it did
      // nothing.
      if (shown.templateId != 1538) return false;
      ::SetDlgItemText(dialog, 1202, output.c_str());
      ::PostMessage(stopper, kClickStop, 0, 0);
      ::SendMessage(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
      return true;
    }
    HWND stopper = nullptr;
    std::string output;
  } driver;
  driver.stopper = stopper;
  driver.output = pdf_;
  // A file left from before would make the later check on its absence meaningless.
  fs::remove(pdf_);
  // The driver is a local object, so the earlier one is put back right after printing, before any
  // assertion.
  qv::DialogDriver* previous = qv::GetDialogDriver();
  qv::SetDialogDriver(&driver);
  const int result = PrintRegistration(nullptr);
  qv::SetDialogDriver(previous);
  ::DestroyWindow(stopper);
  EXPECT_EQ(result, -2);
  EXPECT_TRUE(stoppedWhilePrinting);
  EXPECT_FALSE(fs::exists(pdf_));
  EXPECT_TRUE(own.m_bPrintAbort);
  EXPECT_EQ(own.m_hPrintingDlg, nullptr);
  // The stopper window counts as well, so it has to be destroyed before this check.
  EXPECT_EQ(qv::LiveWindowCount(), 0);
  // "own" ends with the test, and the static pointer must not outlive it.
  app = nullptr;
}

}  // namespace

namespace {

// Sizes the layout divides by, or a page that holds no line, fail.
TEST(PrintFormGeometryTest, MarginsLinesAndSizesThatCannotBeLaidOut) {
  struct Case {
    PrinterMetrics printer;
    bool ok;
    int left, top, linesPerPage;
  };
  // The top margin is taken off twice before dividing by the line height: (6600 - 2 * 591) / 100
  // gives 54 lines, and with 700 it gives 52. At 3300 nothing is left of the page, so the layout
  // is refused. The second row shows that larger offsets replace the computed margins of 442 and
  // 591.
  const Case cases[] = {
      // Letter at 600 dpi, 12-point lines of 100 pixels.
      {{5100, 6600, 216, 279, 0, 0, 100}, true, 442, 591, 54},
      {{5100, 6600, 216, 279, 500, 700, 100}, true, 500, 700, 52},
      {{5100, 6600, 0, 279, 0, 0, 100}, false, 0, 0, 0},
      {{5100, 6600, 216, 0, 0, 0, 100}, false, 0, 0, 0},
      {{5100, 6600, 216, 279, 0, 0, 0}, false, 0, 0, 0},
      {{5100, 6600, 216, 279, 0, 3300, 100}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PageGeometry page;
    EXPECT_EQ(ComputePageGeometry(c.printer, &page), c.ok);
    // For a refused layout only the return value counts; the zeros in those rows are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(page.left, c.left);
    EXPECT_EQ(page.top, c.top);
    EXPECT_EQ(page.linesPerPage, c.linesPerPage);
  }
}

}  // namespace
