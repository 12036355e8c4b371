/*
 * Feeds exceptions with chosen message numbers to ReportError and checks the box or dialog that
 * follows and the answer that comes back. Plain messages are answered by a recorder that stands in
 * for the user, while 1049 and 127 go to objects the tests install through SetExitConfirmation and
 * SetConnectionFailedDialog. The connection-failed cases also involve the global registration
 * data, where the dialog leaves its choice, and the application's current page, which prints or
 * receives a posted message. These pointers and that choice outlive a single report, so a test
 * sets up what it needs before reporting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CWnd.h"
#include "platform/WindowLayer.h"
#include "registrar/RegApp.h"
#include "registrar/RegException.h"
#include "registrar/RegistrationData.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace {

// The exception lives on the stack and its address is passed, so ReportError must not delete it.
int Report(int id) {
  CRegException e(id);
  return ReportError(&e);
}

TEST(DispatcherTest, EachMessageNumberGetsItsBox) {
  struct Row {
    int id;
    bool shown;
    bool yesNo;
    const char* text;  // null: not checked
  };
  const Row rows[] = {
      {102, true, false, "First Name is a required field."},
      {109, true, false, "Phone is a required field."},
      {114, true, false, "COM Initialization Failed."},
      {115, true, true,
       "When you provide us with your e-mail address, we are able to make you aware of special offerings.  Would you "
       "like to enter your e-mail address?"},
      {124, true, true, nullptr},
      {125, true, false,
       "Pipe ( | ) and backslash ( \\ ) characters are not valid. Please remove them from your response."},
      {133, true, false, nullptr},
      {134, true, false, nullptr},
      {135, true, true, nullptr},
      {136, true, true,
       "Your zip code does not contain five digits before the hyphen ( - ).   Would you like to change it?"},
      {601, true, true, nullptr},
      {603, true, true, nullptr},
      {605, true, false, "Prefix is a required field."},
      {606, true, false, ""},  // a text only a language bundle has
      {935, true, false, "A character in this entry field is not valid. Please remove it from your response. "},
      {110, false, false, nullptr},
      {116, false, false, nullptr},
      {117, false, false, nullptr},
      {122, false, false, nullptr},
      {9999, false, false, nullptr},
      {-1, false, false, nullptr},
  };
  for (const Row& r : rows) {
    // Each row gets its own recorder, so seen holds that row's boxes and nothing older. A yes/no
    // box is answered with IDNO, which differs from IDYES, IDOK and the 0 of an unshown message,
    // so the value returned must come from the box.
    regtest::WindowRecorder boxes({r.yesNo ? IDNO : IDOK});
    int answer = Report(r.id);
    // Zero stands for "no box". It cannot be mistaken for a button, since IDOK is 1 and IDNO is 7;
    // numbers such as 110, 9999 and -1 end here.
    if (!r.shown) {
      EXPECT_TRUE(boxes.seen.empty()) << r.id;
      EXPECT_EQ(answer, 0) << r.id;
      continue;
    }
    // Must stop the test on a wrong count, because the checks below index seen[0].
    ASSERT_EQ(boxes.seen.size(), 1u) << r.id;
    EXPECT_EQ(boxes.seen[0].caption, "Zorvik Product Registration") << r.id;
    const std::vector<int> buttons = r.yesNo ? std::vector<int>{IDYES, IDNO} : std::vector<int>{IDOK};
    EXPECT_EQ(boxes.seen[0].buttons, buttons) << r.id;
    if (r.text) {
      EXPECT_EQ(boxes.seen[0].text, r.text) << r.id;
    }
    EXPECT_EQ(answer, r.yesNo ? IDNO : IDOK) << r.id;
  }
  EXPECT_EQ(ReportError(nullptr), 0);
}

TEST(DispatcherTest, ThePrefixComesBeforeTheText) {
  CRegException e(127, "The request timed out. ");
  // Message 127 carries the constructor's text followed by one more space, hence the two spaces at
  // the end here.
  EXPECT_EQ(e.GetText(), "The request timed out.  ");
  EXPECT_EQ(e.GetMessageId(), 127);
  EXPECT_EQ(e.GetFocusCtrl(), nullptr);
  char buffer[8];
  // The text is cut to fit: eight bytes hold the seven characters "The req" and the terminating
  // zero.
  EXPECT_TRUE(e.GetErrorMessage(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "The req");
  CWnd focus;
  CRegException f(102, &focus);
  EXPECT_EQ(f.GetFocusCtrl(), &focus);
  EXPECT_TRUE(f.IsKindOf(RUNTIME_CLASS(CException)));
}

TEST(DispatcherTest, BoxesAreOwnedByTheMainWindowOfTheMoment) {
  CRegApp app;
  CWnd main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, 0));
  app.m_pMainWnd = &main;
  regtest::WindowRecorder boxes({IDYES});
  // The main window was assigned after the application object was built, so the owner has to be
  // looked up when the error is reported.
  EXPECT_EQ(Report(115), IDYES);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].owner, main.m_hWnd);
  // app is declared before main and therefore outlives it; clearing the pointer first keeps it
  // from naming a destroyed window.
  app.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

class FakeExit : public IExitConfirmation {
 public:
  INT_PTR RunExitDialog() override {
    ++runs;
    return answer;
  }
  INT_PTR answer = 1158;
  int runs = 0;
};

TEST(DispatcherTest, ExitConfirmationAnswersTheExitDialog) {
  SetExitConfirmation(nullptr);  // start-up installs the wizard's
  EXPECT_EQ(Report(1049), 0);    // nothing installed: nothing shown
  FakeExit exit;
  SetExitConfirmation(&exit);
  EXPECT_EQ(Report(1049), 1158);
  exit.answer = 1159;
  // The dispatcher calls the installed object anew for each report and passes its answer through
  // unchanged, so altering the field is enough.
  EXPECT_EQ(Report(1049), 1159);
  exit.answer = IDCANCEL;
  EXPECT_EQ(Report(1049), IDCANCEL);
  EXPECT_EQ(exit.runs, 3);
  // The dispatcher keeps the bare pointer, so it has to be taken back before exit goes out of
  // scope.
  SetExitConfirmation(nullptr);
}

// The connection-failed dialog, answered from a list of (result, choice).
class FakeConnectionFailed : public IConnectionFailedDialog {
 public:
  struct Step {
    INT_PTR result;
    int choice;  // 0 none, -1 submit, -2 print
  };
  explicit FakeConnectionFailed(std::vector<Step> steps) : steps_(std::move(steps)) {}
  // Texts are recorded before the step is looked up, so the first call uses step 0. A dialog
  // opened more often than scripted makes at() throw. The choice is noted before the step changes
  // it, which shows the state the dispatcher left.
  INT_PTR RunConnectionFailedDialog(const CString& text) override {
    texts.push_back(text.str());
    choicesAtOpen.push_back(GetRegistrationData()->GetConnectChoice());
    Step s = steps_.at(texts.size() - 1);
    if (s.choice == -1) GetRegistrationData()->SetConnectChoiceSubmit();
    if (s.choice == -2) GetRegistrationData()->SetConnectChoicePrint();
    return s.result;
  }
  std::vector<std::string> texts;
  std::vector<int> choicesAtOpen;

 private:
  std::vector<Step> steps_;
};

// The running Additional Information page: a window with a Submit button
// that records what reaches it.
class FakePage : public CWnd, public IAdditionalInfoPage {
 public:
  FakePage() {
    CreateEx(0, nullptr, "Additional Information", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0);
    // The button carries id 1002 and its handle is kept, so that a WM_COMMAND can be matched
    // against both.
    submit = CreateWindowEx(0, "Button", "Submit", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, m_hWnd,
                            reinterpret_cast<HMENU>(uintptr_t(1002)), nullptr, nullptr);
  }
  ~FakePage() override { DestroyWindow(); }
  int PrintRegistration() override {
    ++prints;
    // The n-th print takes the n-th result; a print the row did not foresee makes at() throw.
    return printResults.at(size_t(prints - 1));
  }
  void SetClosing(BOOL c) override { closing = c; }
  HWND GetPageWindow() const override { return m_hWnd; }
  std::vector<int> printResults;
  int prints = 0;
  BOOL closing = FALSE;
  std::vector<std::string> events;
  HWND submit = nullptr;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // The flag is read when the message arrives, so "close (closing)" proves that SetClosing came
    // before the WM_CLOSE was delivered.
    if (message == WM_CLOSE) events.push_back(closing ? "close (closing)" : "close");
    if (message == WM_COMMAND)
      events.push_back("command " + std::to_string(LOWORD(wParam)) + (HWND(lParam) == submit ? " from Submit" : ""));
    // Both messages stop here. Passing WM_CLOSE on would let the default handling destroy the
    // window while the test still uses it.
    if (message == WM_CLOSE || message == WM_COMMAND) {
      *result = 0;
      return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
  }
};

struct LoopRow {
  const char* name;
  std::vector<FakeConnectionFailed::Step> steps;
  std::vector<int> printResults;
  int result;
  std::vector<std::string> texts;
  std::vector<std::string> events;  // after the posted messages are delivered
};

TEST(DispatcherTest, ConnectionFailedLoop) {
  const std::string reason = "No connect parameter was specified.  ";
  const std::string noPrinter = "A printer connection for your computer cannot be found. ";
  // A choice counts only together with result 1155: IDCANCEL with print chosen prints nothing. A
  // print result of 0 ends the loop and closes the page, while 1 or -2 reopens the dialog with the
  // printer text. With results -2, 1, 0 the dialog thus opens three times, first with the reason
  // and then twice with noPrinter.
  const LoopRow rows[] = {
      {"OK with nothing chosen", {{1155, 0}}, {}, 1155, {reason}, {}},
      {"closed otherwise", {{IDCANCEL, -2}}, {}, IDCANCEL, {reason}, {}},
      {"submit now", {{1155, -1}}, {}, 1155, {reason}, {"command 1002 from Submit"}},
      {"printed", {{1155, -2}}, {0}, 1155, {reason}, {"close (closing)"}},
      {"printing fails, then nothing", {{1155, -2}, {1155, 0}}, {1}, 1155, {reason, noPrinter}, {}},
      {"printing fails twice, then printed",
       {{1155, -2}, {1155, -2}, {1155, -2}},
       {-2, 1, 0},
       1155,
       {reason, noPrinter, noPrinter},
       {"close (closing)"}},
  };
  CRegApp app;
  for (const LoopRow& r : rows) {
    FakeConnectionFailed dialog(r.steps);
    SetConnectionFailedDialog(&dialog);
    FakePage page;
    page.printResults = r.printResults;
    app.m_pAdditionalInfoPage = &page;
    GetRegistrationData()->SetConnectChoicePrint();  // a choice left from before
    CRegException e(127, "No connect parameter was specified. ");
    EXPECT_EQ(ReportError(&e), r.result) << r.name;
    EXPECT_EQ(dialog.texts, r.texts) << r.name;
    for (int c : dialog.choicesAtOpen) EXPECT_EQ(c, 0) << r.name;  // every dialog opens with no choice
    EXPECT_TRUE(page.events.empty()) << r.name;  // follow-ups come after the dispatcher returned
    // Delivers what the dispatcher posted; until then the page has seen neither the command nor
    // the close.
    qv::PumpMessages();
    EXPECT_EQ(page.events, r.events) << r.name;
    // page ends with this pass of the loop, but app lives on and must not keep its address.
    app.m_pAdditionalInfoPage = nullptr;
  }
  SetConnectionFailedDialog(nullptr);
  // With no dialog installed, message 127 shows nothing and answers 0, as the exit question does.
  CRegException e(127, "x");
  EXPECT_EQ(ReportError(&e), 0);
}

// A missing page is treated like a failed print: the second dialog shows the printer text, and its
// IDCANCEL ends the loop.
TEST(DispatcherTest, PrintChosenWithoutARunningPageAsksAgain) {
  FakeConnectionFailed dialog({{1155, -2}, {IDCANCEL, 0}});
  SetConnectionFailedDialog(&dialog);
  CRegException e(127, "reason ");
  EXPECT_EQ(ReportError(&e), IDCANCEL);
  EXPECT_EQ(dialog.texts, (std::vector<std::string>{"reason  ", "A printer connection for your computer cannot be found. "}));
}

}  // namespace
