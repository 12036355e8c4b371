/*
 * Tests the message queue, timers and modal dialog loop on a clock the tests move themselves.
 * Plain windows and the dialogs run through LoggingDialogProc write to one shared log, so its
 * order shows what was delivered and when. A timer needs two steps to be seen: the clock must
 * reach its time, then a pump or a dialog's loop must deliver it.
 */
#include <gtest/gtest.h>

#include "platform/DialogDriver.h"
#include "platform/DialogTemplate.h"
#include "tests/platform/WindowTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace qvtest {
namespace {

using Lines = std::vector<std::string>;

TEST_F(WindowTest, PostedMessagesArriveInOrderAndSentOnesAtOnce) {
  HWND w = Make("w");
  Settle();
  PostMessage(w, WM_APP, 1, 0);
  PostMessage(w, WM_APP, 2, 0);
  SendMessage(w, WM_APP, 3, 0);
  // SendMessage calls the window procedure directly, so 3 is logged while 1 and 2 still wait for
  // the pump.
  EXPECT_EQ(Log(), (Lines{"app 3 w"}));
  EXPECT_EQ(qv::PumpMessages(), 2);
  EXPECT_EQ(Log(), (Lines{"app 3 w", "app 1 w", "app 2 w"}));
  // Messages posted to a window are dropped with it.
  PostMessage(w, WM_APP, 4, 0);
  DestroyWindow(w);
  EXPECT_EQ(qv::PumpMessages(), 0);
}

TEST_F(WindowTest, GetMessageNeverWaitsWhenNothingCanArrive) {
  HWND w = Make("w");
  PostMessage(w, WM_APP, 1, 0);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, UINT(WM_APP));
  // Delivers what making the window left queued, such as its first paint; otherwise the next
  // GetMessage would find that.
  qv::PumpMessages();
  // Nothing queued and no timer: a loop written for a display ends.
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  // The exit code travels in the wParam of WM_QUIT, for which GetMessage returns zero.
  PostQuitMessage(3);
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(WindowTest, TimerFiresWhenTheClockPassesItsTimeOnceHoweverLate) {
  HWND w = Make("w");
  EXPECT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
  qv::AdvanceClock(99);
  qv::PumpMessages();
  EXPECT_TRUE(LogOf("timer").empty());
  qv::AdvanceClock(1);
  qv::PumpMessages();
  EXPECT_EQ(LogOf("timer"), (Lines{"timer 7 w"}));
  // Three periods late: still one WM_TIMER; the next comes a period on.
  qv::AdvanceClock(350);
  qv::PumpMessages();
  EXPECT_EQ(LogOf("timer").size(), 2u);
  // The late tick came at 450 ms, so the next is due at 550, not at 500 as on the first schedule:
  // 549 must still show two ticks.
  qv::AdvanceClock(99);
  qv::PumpMessages();
  EXPECT_EQ(LogOf("timer").size(), 2u);
  qv::AdvanceClock(1);
  qv::PumpMessages();
  EXPECT_EQ(LogOf("timer").size(), 3u);
  EXPECT_TRUE(KillTimer(w, 7));
  EXPECT_FALSE(KillTimer(w, 7));
  qv::AdvanceClock(1000);
  qv::PumpMessages();
  EXPECT_EQ(LogOf("timer").size(), 3u);
}

int g_procTicks = 0;
// A timer procedure gets no user data, so the count is a global that the test resets.
void CountingTimerProc(HWND, UINT, UINT_PTR, DWORD) { ++g_procTicks; }

TEST_F(WindowTest, TimerWithProcedureCallsItAndTimersGoWithTheirWindow) {
  g_procTicks = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 5, CountingTimerProc);  // raised to 10 ms
  // Without a window the id passed in is not used; the returned one is needed to kill the timer.
  ASSERT_NE(id, 0u);
  qv::AdvanceClock(9);
  qv::PumpMessages();
  EXPECT_EQ(g_procTicks, 0);
  qv::AdvanceClock(1);
  qv::PumpMessages();
  EXPECT_EQ(g_procTicks, 1);
  KillTimer(nullptr, id);
  HWND w = Make("w");
  SetTimer(w, 1, 10, nullptr);
  DestroyWindow(w);
  qv::AdvanceClock(100);
  EXPECT_EQ(qv::PumpMessages(), 0);
}

// The ids 1 and 2 are IDOK and IDCANCEL, and OK is the default button, which decides the
// unanswered results below.
const char kDialogs[] = R"(
DIALOG 9001 0 0 100 50
STYLE DS_MODALFRAME WS_POPUP WS_CAPTION WS_SYSMENU
CAPTION "Loop"
CONTROL "OK" 1 BUTTON 10 30 40 14 BS_DEFPUSHBUTTON WS_TABSTOP
CONTROL "Cancel" 2 BUTTON 55 30 40 14 WS_TABSTOP
)";

// A dialog procedure that logs what reaches the dialog.
INT_PTR LoggingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The value given to Run arrives as lParam of WM_INITDIALOG: 1 posts a message, 2 starts a
  // timer, 0 does neither.
  auto& log = WindowTest::Log();
  switch (message) {
    case WM_INITDIALOG:
      log.push_back("init");
      if (lParam == 1) PostMessage(dialog, WM_APP, 5, 0);
      if (lParam == 2) SetTimer(dialog, 9, 200, nullptr);
      return TRUE;
    case WM_APP:
      log.push_back("app " + std::to_string(wParam) + " depth " + std::to_string(qv::ModalLoopDepth()));
      return TRUE;
    case WM_TIMER:
      log.push_back("timer");
      // 77 is no button's id, so this result proves that the timer ended the dialog.
      EndDialog(dialog, 77);
      return TRUE;
    case WM_COMMAND:
      log.push_back("command " + std::to_string(LOWORD(wParam)));
      EndDialog(dialog, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

class ModalLoopTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running without its template.
    ASSERT_TRUE(qv::AddDialogTemplates("loop.dlg", kDialogs));
  }
  INT_PTR Run(LPARAM param, HWND owner = nullptr) {
    return DialogBoxParam(nullptr, MAKEINTRESOURCE(9001), owner, LoggingDialogProc, param);
  }
};

TEST_F(ModalLoopTest, MessagePostedInsideTheLoopIsDeliveredBeforeItEnds) {
  EXPECT_EQ(Run(1), IDOK);
  // The default answer waits until the queue is empty.
  EXPECT_EQ(Log(), (Lines{"init", "app 5 depth 1", "command 1"}));
  ASSERT_EQ(qv::ShownDialogs().size(), 1u);
  EXPECT_TRUE(qv::ShownDialogs()[0].answeredByDefault);
  EXPECT_EQ(qv::ShownDialogs()[0].defaultPressed, IDOK);
  EXPECT_EQ(qv::ShownDialogs()[0].caption, "Loop");
  EXPECT_EQ(qv::LiveWindowCount(), 0);
}

TEST_F(ModalLoopTest, TimerFiresInsideTheLoopWhenTheScriptAdvancesTheClock) {
  ScriptedDialogs script;
  script.Next().Advance(199).Advance(1);
  EXPECT_EQ(Run(2), 77);
  EXPECT_EQ(Log(), (Lines{"init", "timer"}));
  EXPECT_FALSE(qv::ShownDialogs()[0].answeredByDefault);
}

TEST_F(ModalLoopTest, NestedLoopsRunOuterMessagesAndDisableOwners) {
  HWND owner = Make("owner");
  Settle();
  // Scripts are taken in the order dialogs open, so the inner one's must be queued before Run
  // opens the outer one.
  ScriptedDialogs script;
  script.Next().Do([&](HWND outer) {
    EXPECT_FALSE(IsWindowEnabled(owner));
    PostMessage(outer, WM_APP, 1, 0);
    // The inner dialog's loop delivers the message posted to the outer one.
    EXPECT_EQ(Run(0, outer), IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(outer));
  });
  script.Next()
      .Do([](HWND inner) {
        EXPECT_FALSE(IsWindowEnabled(GetWindow(inner, GW_OWNER)));
        PostMessage(inner, WM_APP, 2, 0);
      })
      .Key(VK_ESCAPE);
  EXPECT_EQ(Run(0, owner), IDOK);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // The owner window logs its paints too; they are not part of the order checked here.
  std::erase_if(Log(), [](const std::string& line) { return line.starts_with("paint"); });
  // Escape ends the inner dialog with command 2; the outer one, its script used up, then gets the
  // default command 1.
  EXPECT_EQ(Log(), (Lines{"init", "init", "app 1 depth 2", "app 2 depth 2", "command 2", "command 1"}));
}

TEST_F(ModalLoopTest, DialogEndedDuringInitialisationNeverWaits) {
  auto endAtInit = [](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
    if (m == WM_INITDIALOG) EndDialog(d, 5);
    return m == WM_INITDIALOG;
  };
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(9001), nullptr, endAtInit, 0), 5);
  ASSERT_EQ(qv::ShownDialogs().size(), 1u);
  EXPECT_FALSE(qv::ShownDialogs()[0].answeredByDefault);
}

TEST_F(ModalLoopTest, DialogThatNeverLetsTheQueueEmptyIsStillAnswered) {
  auto repainting = [](HWND d, UINT m, WPARAM w, LPARAM) -> INT_PTR {
    if (m == WM_COMMAND) EndDialog(d, LOWORD(w));
    if (m != WM_PAINT) return m == WM_COMMAND;
    PAINTSTRUCT ps;
    BeginPaint(d, &ps);
    EndPaint(d, &ps);
    // Must follow BeginPaint, which validates the window and would cancel this request. Each paint
    // thus asks for another, and the answer cannot wait for an empty queue.
    InvalidateRect(d, nullptr, FALSE);
    return TRUE;
  };
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(9001), nullptr, repainting, 0), IDOK);
}

TEST_F(ModalLoopTest, DialogThatRefusesEveryAnswerStillEnds) {
  // Claims every WM_COMMAND but never calls EndDialog, so no button can close it and the loop
  // itself must give up with IDCANCEL.
  auto stubborn = [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_COMMAND; };
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(9001), nullptr, stubborn, 0), IDCANCEL);
  EXPECT_EQ(qv::LiveWindowCount(), 0);
}

}  // namespace
}  // namespace qvtest
