// PostMessage from other threads and modal loops that wait for work in
// flight: posts arrive in order and wake the loop, a post to a window that
// is gone is dropped, and a dialog waiting for work is never given the
// default answer while the driver still gets its turns.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/DialogDriver.h"
#include "platform/DialogTemplate.h"
#include "platform/WorkInFlight.h"
#include "tests/platform/WindowTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace qvtest {
namespace {

using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

const char kDialogs[] = R"(
DIALOG 9011 0 0 150 50
STYLE DS_MODALFRAME WS_POPUP WS_CAPTION
CAPTION "Work"
FONT 8 "MS Sans Serif"
CONTROL "Cancel" 2 BUTTON 55 30 40 14 BS_DEFPUSHBUTTON WS_TABSTOP
)";

INT_PTR WorkDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_APP:
      WindowTest::Log().push_back("done " + std::to_string(wParam));
      EndDialog(dialog, 100 + INT_PTR(wParam));
      return TRUE;
    case WM_COMMAND:
      EndDialog(dialog, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

class CrossThreadPostTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(qv::AddDialogTemplates("work.dlg", kDialogs));
  }
  void TearDown() override {
    if (worker_.joinable()) worker_.join();
    WindowTest::TearDown();
  }
  INT_PTR Run() { return DialogBoxParam(nullptr, MAKEINTRESOURCE(9011), nullptr, WorkDialogProc, 0); }
  // Work on another thread that posts its end to the dialog after a delay.
  void StartWork(int delayMs, bool post = true) {
    work_ = std::make_unique<qv::WorkInFlight>();
    worker_ = std::thread([this, delayMs, post] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      if (post) PostMessage(dialog_.load(), WM_APP, 7, 0);
      work_->End();
    });
  }
  std::unique_ptr<qv::WorkInFlight> work_;
  std::thread worker_;
  std::atomic<HWND> dialog_{nullptr};
};

TEST_F(CrossThreadPostTest, PostsFromAnotherThreadArriveInOrder) {
  HWND w = Make("w");
  Settle();
  EXPECT_TRUE(qv::IsWindowThread());
  std::thread other([w] {
    EXPECT_FALSE(qv::IsWindowThread());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(PostMessage(w, WM_APP, WPARAM(i), 0));
  });
  other.join();
  qv::PumpMessages();
  EXPECT_EQ(LogOf("app"), (Lines{"app 0 w", "app 1 w", "app 2 w"}));
}

TEST_F(CrossThreadPostTest, PostToAWindowThatIsGoneIsDropped) {
  HWND w = Make("w");
  HWND kept = Make("kept");
  Settle();
  std::thread other([w, kept] {
    PostMessage(w, WM_APP, 1, 0);
    PostMessage(kept, WM_APP, 2, 0);
  });
  other.join();
  DestroyWindow(w);
  Log().clear();
  qv::PumpMessages();
  EXPECT_EQ(LogOf("app"), (Lines{"app 2 kept"}));
}

TEST_F(CrossThreadPostTest, DialogWaitsForTheWorksPostNotForTheDefaultAnswer) {
  // The real clock: the loop sleeps in slices until the post wakes it.
  qv::UseSystemClock();
  int turns = 0;
  ScriptedDialogs script;
  script.Next().Do([&](HWND d) {
    dialog_ = d;
    StartWork(150);
  });
  // Further turns of the driver while the work runs, which do nothing.
  struct CountingDriver : qv::DialogDriver {
    qv::DialogDriver* inner;
    int* turns;
    bool Answer(HWND d, const qv::ShownDialog& s) override {
      ++*turns;
      return inner->Answer(d, s);
    }
  } counting;
  counting.inner = &script;
  counting.turns = &turns;
  qv::SetDialogDriver(&counting);
  auto start = Clock::now();
  EXPECT_EQ(Run(), 107);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  qv::SetDialogDriver(nullptr);
  EXPECT_GE(ms, 100);
  // The loop waits in slices of 50 ms while the work runs (150 ms): a few
  // turns, however loaded the machine (the work and the slices stretch
  // alike); a loop that spun, or missed the post, would take many more.
  EXPECT_GE(turns, 2);
  EXPECT_LE(turns, 40);
  ASSERT_EQ(qv::ShownDialogs().size(), 1u);
  EXPECT_FALSE(qv::ShownDialogs()[0].answeredByDefault);
  // The work ends just after its post, which may already have ended the dialog.
  worker_.join();
  EXPECT_EQ(qv::WorkInFlightCount(), 0);
}

TEST_F(CrossThreadPostTest, DriverMayEndTheDialogWhileWorkIsInFlight) {
  qv::UseSystemClock();
  ScriptedDialogs script;
  script.Next()
      .Do([&](HWND d) {
        dialog_ = d;
        StartWork(300);
      })
      .Press(IDCANCEL);
  EXPECT_EQ(Run(), IDCANCEL);
  worker_.join();
  // The late post found no window and was dropped.
  qv::PumpMessages();
  EXPECT_EQ(LogOf("done"), Lines{});
}

TEST_F(CrossThreadPostTest, WorkThatEndsWithoutPostingLeavesTheDefaultAnswer) {
  qv::UseSystemClock();
  ScriptedDialogs script;
  script.Next().Do([&](HWND d) {
    dialog_ = d;
    StartWork(100, false);
  });
  EXPECT_EQ(Run(), IDCANCEL);
  ASSERT_EQ(qv::ShownDialogs().size(), 1u);
  EXPECT_TRUE(qv::ShownDialogs()[0].answeredByDefault);
}

TEST_F(CrossThreadPostTest, ManyThreadsPostingAtOnceLoseNothing) {
  HWND w = Make("w");
  Settle();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([w] {
      for (int i = 0; i < 250; ++i) PostMessage(w, WM_APP, 1, 0);
    });
  int delivered = 0;
  while (delivered < 1000) {
    Log().clear();
    qv::PumpMessages();
    delivered += int(LogOf("app").size());
    if (LogOf("app").empty()) std::this_thread::yield();
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(delivered, 1000);
}

}  // namespace
}  // namespace qvtest
