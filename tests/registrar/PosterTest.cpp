// One registration attempt with its connecting dialog: the worker ends the
// dialog about a second after the answer, Cancel and Escape end it at once
// with the cancel message, a worker that is done before the dialog opens
// still ends it, and only an attempt that was not cancelled leaves its
// connection settings for the next one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/DialogDriver.h"
#include "platform/WindowLayer.h"
#include "platform/WorkInFlight.h"
#include "registrar/RegPoster.h"
#include "tests/registrar/NetworkTestSupport.h"
#include "tests/support/ScriptedDialogs.h"

namespace regtest {
namespace {

using qvtest::HttpAnswer;
using qvtest::PeerConnection;
using qvtest::ScriptedDialogs;
using qvtest::ScriptedPeer;
using Clock = std::chrono::steady_clock;

const std::string kCanceled = "Your registration has been canceled.  ";

long long Ms(Clock::time_point from, Clock::time_point to = Clock::now()) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// Runs one attempt; the failure's message, or empty when accepted.
std::string Attempt(const std::string& query = "a=1") {
  CRegPoster poster;
  poster.SetQuery(query.c_str());
  try {
    poster.RunPostThread();
  } catch (CRegException* e) {
    std::string text = e->GetText().str();
    EXPECT_EQ(e->GetMessageId(), 127);
    e->Delete();
    return text;
  }
  return "";
}

const qv::ShownDialog& OnlyDialog() {
  EXPECT_EQ(qv::ShownDialogs().size(), 1u);
  return qv::ShownDialogs().back();
}

// Counts the turns the dialog gives its driver: one per slice of 50 ms
// while the work runs, however loaded the machine; the default answers.
struct TurnCounter : qv::DialogDriver {
  TurnCounter() { qv::SetDialogDriver(this); }
  ~TurnCounter() override { qv::SetDialogDriver(nullptr); }
  bool Answer(HWND, const qv::ShownDialog&) override {
    ++turns;
    return false;
  }
  int turns = 0;
};

TEST(PosterTest, SuccessEndsTheDialogAboutASecondAfterTheAnswer) {
  TurnCounter counter;
  Clock::time_point answered;
  ScriptedPeer peer;
  peer.Then([&](PeerConnection& c) {
    c.ReadRequest();
    c.Send(HttpAnswer("RESULT1=SUCCESS"));
    answered = Clock::now();
  });
  UseEndpoint(Loopback(peer.Port()));
  EXPECT_EQ(Attempt(), "");
  long long after = Ms(answered);
  EXPECT_GE(after, 900);
  // Shown a second (some twenty slices), and ended by the worker's post at
  // once after that.
  EXPECT_LE(counter.turns, 50);
  const qv::ShownDialog& d = OnlyDialog();
  EXPECT_EQ(d.result, 1161);
  EXPECT_FALSE(d.answeredByDefault);
  EXPECT_EQ(d.caption, "Zorvik Product Registration");
  ASSERT_NE(d.Control(1146), nullptr);
  EXPECT_EQ(d.Control(1146)->text, "Making connection...please wait");
  ASSERT_NE(d.Control(1160), nullptr);
  EXPECT_EQ(d.Control(1160)->text, "Cancel");
  EXPECT_EQ(qv::WorkInFlightCount(), 0);
  EXPECT_EQ(qv::LiveWindowCount(), 0);
}

TEST(PosterTest, FailureIsReportedAfterTheDialogClosesByItself) {
  UseEndpoint("999.1.1.1/reg");
  auto start = Clock::now();
  EXPECT_EQ(Attempt(), "DNS resolution failed. ");
  EXPECT_GE(Ms(start), 900);
  EXPECT_EQ(OnlyDialog().result, 1161);
}

TEST(PosterTest, CancelOrEscapeDuringSilenceEndsTheAttemptAtOnce) {
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancel");
    qv::ClearShownDialogs();
    ScriptedPeer peer;
    peer.Then([](PeerConnection& c) { c.Stall(5000); });
    UseEndpoint(Loopback(peer.Port()), "30");
    ScriptedDialogs script;
    auto& steps = script.Next().Do([&](HWND) { EXPECT_TRUE(peer.WaitForBytes(0, 10)); });
    if (escape)
      steps.Key(VK_ESCAPE);
    else
      steps.Press(1160);
    EXPECT_EQ(Attempt(), kCanceled);
    // The cancel reached the worker's wait: it ended within the poster's
    // wait for it (else it would still wait for the silent peer).
    EXPECT_EQ(CRegPoster::LiveWorkers(), 0);
    EXPECT_EQ(OnlyDialog().result, 1160);
    // The worker saw the cancel and closed its socket.
    EXPECT_TRUE(CRegPoster::WaitForWorkers(2000));
    EXPECT_EQ(qv::WorkInFlightCount(), 0);
  }
}

TEST(PosterTest, WorkerDoneBeforeTheDialogOpensStillEndsIt) {
  UseEndpoint("999.1.1.1/reg");
  CRegPoster::SetBeforeDialogForTest([] { EXPECT_TRUE(CRegPoster::WaitForWorkers(3000)); });
  // Ended by the worker's end, not by a default answer.
  EXPECT_EQ(Attempt(), "DNS resolution failed. ");
  const qv::ShownDialog& d = OnlyDialog();
  EXPECT_EQ(d.result, 1161);
  EXPECT_FALSE(d.answeredByDefault);
  CRegPoster::SetBeforeDialogForTest(nullptr);
}

TEST(PosterTest, WorkerStuckWhereNoCancelReachesIsLeftToFinishAlone) {
  // A lookup cannot be cancelled: the poster waits 2 s for the worker, then
  // returns without it; the worker later ends touching only what it shares.
  std::atomic<bool> release{false}, asked{false};
  qv::SetHostResolver([&](const std::string&, uint32_t*) {
    asked = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return WSAHOST_NOT_FOUND;
  });
  UseEndpoint("slow.test/reg");
  ScriptedDialogs script;
  script.Next()
      .Do([&](HWND) {
        while (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      })
      .Press(1160);
  auto start = Clock::now();
  EXPECT_EQ(Attempt(), kCanceled);
  EXPECT_GE(Ms(start), 1900);
  EXPECT_EQ(CRegPoster::LiveWorkers(), 1);
  EXPECT_EQ(qv::WorkInFlightCount(), 0);
  release = true;
  EXPECT_TRUE(CRegPoster::WaitForWorkers(3000));
}

TEST(PosterTest, OnlyAnAttemptThatWasNotCancelledLeavesItsSettings) {
  ScriptedPeer proxy;
  proxy.Then([](PeerConnection& c) {
    c.ReadRequest();
    c.Send(HttpAnswer("RESULT1=SUCCESS"));
  });
  ::setenv("http_proxy", ("127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
  UseEndpoint("origin.test/reg");
  EXPECT_EQ(GetConnectionSettings().type, ConnectionType::Undetermined);
  EXPECT_EQ(Attempt(), "");
  CConnectionSettings after = GetConnectionSettings();
  EXPECT_EQ(after.type, ConnectionType::Proxy);
  EXPECT_EQ(after.proxyPort, CString(std::to_string(proxy.Port())));

  // Without the variable the browser has no proxy: the next attempt goes
  // directly, to a silent origin, and is cancelled.
  ScriptedPeer origin;
  origin.Then([](PeerConnection& c) { c.Stall(5000); });
  ::unsetenv("http_proxy");
  UseEndpoint(Loopback(origin.Port()), "30");
  ScriptedDialogs script;
  script.Next().Do([&](HWND) { EXPECT_TRUE(origin.WaitForBytes(0, 10)); }).Press(1160);
  EXPECT_EQ(Attempt(), kCanceled);
  EXPECT_TRUE(HasLine("Connection type: Direct"));
  EXPECT_EQ(GetConnectionSettings().type, ConnectionType::Proxy);
}

TEST(PosterTest, SecondAttemptAfterAFailureUsesANewPoster) {
  ScriptedPeer peer;
  peer.Then([](PeerConnection& c) { c.ReadRequest(); })
      .Then([](PeerConnection& c) {
        c.ReadRequest();
        c.Send(HttpAnswer("RESULT1=SUCCESS"));
      });
  UseEndpoint(Loopback(peer.Port()));
  EXPECT_EQ(Attempt("a=1"), "Posting the data was not successful. ");
  EXPECT_EQ(Attempt("a=2"), "");
  EXPECT_EQ(peer.Received(1), Request("/reg", "a=2"));
}

}  // namespace
}  // namespace regtest
