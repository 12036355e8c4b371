// Drags from other X programs without a display: the receiver is driven
// with the source's messages as the display hands them over, and what it
// asks of the display is recorded. The drop targets are real ones on
// windows of the layer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/COleDropTarget.h"
#include "platform/XdndReceiver.h"
#include "tests/platform/WindowTestSupport.h"

namespace qvtest {
namespace {

using qv::win::xdnd::Receiver;
using qv::win::xdnd::XId;

constexpr XId kTarget = 7, kSource = 50, kOther = 51;
constexpr XId kUtf8Mime = 101, kUtf8String = 102, kPlain = 103, kLatin1 = 31, kImage = 104;
const qv::win::xdnd::TextTypes kTypes{kUtf8Mime, kUtf8String, kPlain, kLatin1};

std::vector<std::string>& Said() {
  static std::vector<std::string> said;
  return said;
}

class RecordingPeer : public qv::win::xdnd::Peer {
 public:
  void SendStatus(XId source, XId target, bool accept) override {
    Said().push_back("status " + std::to_string(source) + " " + std::to_string(target) + (accept ? " accept" : " refuse"));
  }
  void SendFinished(XId source, XId, int version, bool accepted) override {
    Said().push_back("finished " + std::to_string(source) + " v" + std::to_string(version) +
                     (accepted ? " accepted" : " refused"));
  }
  void RequestData(XId type, XId time) override {
    Said().push_back("request " + std::to_string(type) + " at " + std::to_string(time));
  }
  void StopData() override { Said().push_back("stop"); }
  void WatchSource(XId source, bool watch) override {
    Said().push_back((watch ? "watch " : "unwatch ") + std::to_string(source));
  }
};

// Takes text: logs what it is asked, with whether the text is there yet.
class RecordingTarget : public COleDropTarget {
 public:
  explicit RecordingTarget(const char* name) : name_(name) {}
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, POINT point) override {
    return Answer("enter", data, point);
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, POINT point) override {
    return Answer("over", data, point);
  }
  void OnDragLeave(CWnd*) override {
    Said().push_back(name_ + " leave");
    if (onLeave) onLeave();
  }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, POINT point) override {
    HGLOBAL block = data->GetGlobalData(CF_TEXT);
    if (!block) return FALSE;
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    dropped.assign(bytes, GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    Said().push_back(name_ + " drop at " + std::to_string(point.x) + "," + std::to_string(point.y));
    return TRUE;
  }

  std::string dropped;
  std::function<void()> onEnter, onLeave;

 private:
  DROPEFFECT Answer(const char* what, COleDataObject* data, POINT point) {
    // Until the drop the text is promised, not there.
    const bool text = data->IsDataAvailable(CF_TEXT);
    HGLOBAL early = data->GetGlobalData(CF_TEXT);
    EXPECT_EQ(early, nullptr);
    Said().push_back(name_ + " " + what + " " + std::to_string(point.x) + "," + std::to_string(point.y) +
                     (text ? " text" : ""));
    if (onEnter && std::strcmp(what, "enter") == 0) onEnter();
    return text ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  std::string name_;
};

class XdndReceiverTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Said().clear();
    top_ = Make("top", nullptr, WS_POPUP, RECT{0, 0, 300, 200});
    left_ = Make("left", top_, 0, RECT{0, 0, 100, 100});
    right_ = Make("right", top_, 0, RECT{150, 0, 250, 100});
    ASSERT_TRUE(leftTarget_.Register(CWnd::FromHandle(left_)));
    ASSERT_TRUE(rightTarget_.Register(CWnd::FromHandle(right_)));
  }

  // Enter and one position over the left window.
  void EnterLeft(std::vector<XId> offered = {kUtf8String}, int version = 5) {
    receiver_.Enter(kTarget, kSource, version, offered);
    receiver_.Position(kTarget, top_, kSource, POINT{10, 20});
  }
  std::vector<std::string> Take() {
    std::vector<std::string> said;
    said.swap(Said());
    return said;
  }

  HWND top_ = nullptr, left_ = nullptr, right_ = nullptr;
  RecordingTarget leftTarget_{"left"}, rightTarget_{"right"};
  RecordingPeer peer_;
  Receiver receiver_{peer_, kTypes};
};

using Lines = std::vector<std::string>;

TEST_F(XdndReceiverTest, TextDroppedOnATargetArrivesInTheCodePage) {
  EnterLeft();
  receiver_.Position(kTarget, top_, kSource, POINT{12, 21});
  EXPECT_EQ(Take(), (Lines{"watch 50", "left enter 10,20 text", "status 50 7 accept", "left over 12,21 text",
                           "status 50 7 accept"}));
  // Over to the other window, then back where the drop happens.
  receiver_.Position(kTarget, top_, kSource, POINT{160, 5});
  receiver_.Position(kTarget, top_, kSource, POINT{200, 150});
  receiver_.Position(kTarget, top_, kSource, POINT{11, 22});
  EXPECT_EQ(Take(), (Lines{"left leave", "right enter 10,5 text", "status 50 7 accept", "right leave",
                           "status 50 7 refuse", "left enter 11,22 text", "status 50 7 accept"}));
  receiver_.Drop(kTarget, kSource, 4242, 1000);
  EXPECT_EQ(Take(), (Lines{"request 102 at 4242"}));
  EXPECT_TRUE(receiver_.Data("caf\xC3\xA9 ", 1001));
  EXPECT_TRUE(receiver_.Data("\xE2\x82\xAC\xE2\x88\x9A", 1002));
  receiver_.DataEnd();
  EXPECT_EQ(Take(), (Lines{"unwatch 50", "left drop at 11,22", "finished 50 v5 accepted"}));
  EXPECT_EQ(leftTarget_.dropped, std::string("caf\xE9 \x80?\0", 8));
  EXPECT_FALSE(receiver_.dragging() || receiver_.transferring());
}

// The best text type offered is asked for and read in its encoding; a drag
// without text is refused and its drop asks for nothing.
TEST_F(XdndReceiverTest, TheBestTextTypeIsTaken) {
  struct Row {
    std::vector<XId> offered;
    std::string request;
    std::string sent;
    std::string dropped;
  } rows[] = {
      {{kLatin1, kPlain, kUtf8String, kUtf8Mime}, "request 101 at 9", "\xC3\xA9", "\xE9"},
      {{kLatin1, kImage, kUtf8String}, "request 102 at 9", "\xC3\xA9", "\xE9"},
      {{kImage, kPlain, kLatin1}, "request 103 at 9", "\xC3\xA9", "\xE9"},
      {{kImage, kLatin1}, "request 31 at 9", "\xC3\xA9\x85", "\xC3\xA9?"},
      {{kImage}, "", "", ""},
      {{}, "", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.request);
    leftTarget_.dropped.clear();
    EnterLeft(row.offered);
    Take();
    receiver_.Drop(kTarget, kSource, 9, 1000);
    if (row.request.empty()) {
      EXPECT_EQ(Take(), (Lines{"unwatch 50", "finished 50 v5 refused", "left leave"}));
      continue;
    }
    EXPECT_EQ(Take(), Lines{row.request});
    receiver_.Data(row.sent, 1000);
    receiver_.DataEnd();
    EXPECT_EQ(leftTarget_.dropped, row.dropped + '\0');
    EXPECT_EQ(Take().back(), "finished 50 v5 accepted");
  }
}

// Messages out of turn are answered so that no source waits, and change
// nothing of a drag under way; old sources are not answered, newer ones in
// our version.
TEST_F(XdndReceiverTest, MessagesOutOfTurn) {
  receiver_.Position(kTarget, top_, kSource, POINT{10, 20});
  receiver_.Drop(kTarget, kSource, 0, 1000);
  receiver_.Leave(kSource);
  receiver_.DataEnd();
  EXPECT_FALSE(receiver_.Data("x", 1000));
  EXPECT_EQ(Take(), (Lines{"status 50 7 refuse", "finished 50 v5 refused"}));

  EnterLeft();
  Take();
  receiver_.Position(kTarget, top_, kOther, POINT{10, 20});
  receiver_.Leave(kOther);
  receiver_.Drop(kTarget, kOther, 0, 1000);
  EXPECT_EQ(Take(), (Lines{"status 51 7 refuse", "finished 51 v5 refused"}));
  EXPECT_TRUE(receiver_.dragging());
  // A new enter: the old drag's source went away without a word.
  receiver_.Enter(kTarget, kOther, 4, {kUtf8String});
  EXPECT_EQ(Take(), (Lines{"unwatch 50", "left leave", "watch 51"}));
  receiver_.Position(kTarget, top_, kOther, POINT{10, 20});
  receiver_.Drop(kTarget, kOther, 0, 1000);
  receiver_.Drop(kTarget, kOther, 0, 1000);
  receiver_.Position(kTarget, top_, kOther, POINT{160, 5});
  receiver_.Data("ok", 1000);
  receiver_.DataEnd();
  EXPECT_EQ(Take(), (Lines{"left enter 10,20 text", "status 51 7 accept", "request 102 at 0", "unwatch 51",
                           "left drop at 10,20", "finished 51 v4 accepted"}));

  // Too old a source is not answered at all; a newer one in our version.
  receiver_.Enter(kTarget, kSource, 2, {kUtf8String});
  EXPECT_FALSE(receiver_.dragging());
  receiver_.Enter(kTarget, kSource, 9, {kUtf8String});
  receiver_.Leave(kSource);
  EXPECT_EQ(Take(), (Lines{"watch 50", "unwatch 50"}));
}

// A source that leaves, goes away or stops sending during the transfer, or
// sends more than a drop may take, ends the drop without it: the target
// hears that the drag left, and the source (when it waits) that the drop
// was refused. Nothing is cut to fit.
TEST_F(XdndReceiverTest, TransfersThatFailRefuseTheWholeDrop) {
  const std::string half(qv::win::xdnd::kMaxBytes / 2, 'a');
  struct Row {
    const char* name;
    std::function<void(Receiver&)> fail;
    Lines said;
  } rows[] = {
      {"leave", [](Receiver& r) { r.Leave(kSource); }, {"stop", "unwatch 50", "left leave"}},
      {"gone", [](Receiver& r) { r.SourceGone(kSource); }, {"stop", "unwatch 50", "left leave"}},
      {"no data", [](Receiver& r) { r.DataFailed(); }, {"stop", "unwatch 50", "finished 50 v5 refused", "left leave"}},
      {"too large",
       [&](Receiver& r) {
         EXPECT_TRUE(r.Data(half, 2000));
         EXPECT_TRUE(r.Data(half, 2000));
         EXPECT_EQ(r.BytesAllowed(), 0u);
         EXPECT_FALSE(r.Data("!", 2000));
       },
       {"stop", "unwatch 50", "finished 50 v5 refused", "left leave"}},
      {"idle", [](Receiver& r) { r.Tick(1000 + qv::win::xdnd::kIdleTimeout); },
       {"stop", "unwatch 50", "finished 50 v5 refused", "left leave"}},
      // A source that never ends, however steadily it sends.
      {"endless",
       [](Receiver& r) {
         for (DWORD t = 1000; t < 1000 + qv::win::xdnd::kTransferTimeout; t += 1000) {
           EXPECT_TRUE(r.Data("more", t));
           r.Tick(t);
         }
         r.Tick(1000 + qv::win::xdnd::kTransferTimeout);
       },
       {"stop", "unwatch 50", "finished 50 v5 refused", "left leave"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EnterLeft();
    receiver_.Drop(kTarget, kSource, 0, 1000);
    Take();
    row.fail(receiver_);
    EXPECT_EQ(Take(), row.said);
    EXPECT_FALSE(receiver_.transferring());
    EXPECT_EQ(leftTarget_.dropped, "");
    receiver_.DataEnd();
    EXPECT_EQ(Take(), Lines{});
  }
}

// The loop waits no longer than the transfer's deadline, which each part
// moves on, up to the limit of the whole transfer.
TEST_F(XdndReceiverTest, DeadlinesFollowTheTransfer) {
  EXPECT_EQ(receiver_.MillisecondsToDeadline(0), -1);
  EnterLeft();
  EXPECT_EQ(receiver_.MillisecondsToDeadline(0), -1);
  receiver_.Drop(kTarget, kSource, 0, 1000);
  EXPECT_EQ(receiver_.MillisecondsToDeadline(1000), int(qv::win::xdnd::kIdleTimeout));
  receiver_.Data("x", 3000);
  EXPECT_EQ(receiver_.MillisecondsToDeadline(3500), int(qv::win::xdnd::kIdleTimeout) - 500);
  receiver_.Tick(3000 + qv::win::xdnd::kIdleTimeout - 1);
  EXPECT_TRUE(receiver_.transferring());
  receiver_.Data("x", 1000 + qv::win::xdnd::kTransferTimeout - 10);
  EXPECT_EQ(receiver_.MillisecondsToDeadline(1000 + qv::win::xdnd::kTransferTimeout - 10), 10);
  EXPECT_EQ(receiver_.MillisecondsToDeadline(1000 + qv::win::xdnd::kTransferTimeout + 10), 0);
}

// Windows and targets that go away mid-drag, and targets that let other
// messages of the source in while they are asked (a nested loop).
TEST_F(XdndReceiverTest, WindowsGoingAwayAndNestedMessages) {
  EnterLeft();
  DestroyWindow(left_);
  receiver_.Drop(kTarget, kSource, 0, 1000);
  EXPECT_EQ(Take(), (Lines{"watch 50", "left enter 10,20 text", "status 50 7 accept", "unwatch 50",
                           "finished 50 v5 refused"}));

  receiver_.Enter(kTarget, kSource, 5, {kUtf8String});
  receiver_.Position(kTarget, top_, kSource, POINT{160, 5});
  receiver_.Drop(kTarget, kSource, 0, 1000);
  rightTarget_.Revoke();
  receiver_.Data("lost", 1000);
  receiver_.DataEnd();
  EXPECT_EQ(Take(), (Lines{"watch 50", "right enter 10,5 text", "status 50 7 accept", "request 102 at 0",
                           "unwatch 50", "finished 50 v5 refused"}));

  // The target's window closes with the whole top-level window.
  ASSERT_TRUE(rightTarget_.Register(CWnd::FromHandle(right_)));
  receiver_.Enter(kTarget, kSource, 5, {kUtf8String});
  receiver_.Position(kTarget, top_, kSource, POINT{160, 5});
  DestroyWindow(top_);
  receiver_.Position(kTarget, nullptr, kSource, POINT{160, 5});
  receiver_.Drop(kTarget, kSource, 0, 1000);
  EXPECT_EQ(Take(), (Lines{"watch 50", "right enter 10,5 text", "status 50 7 accept", "status 50 7 refuse",
                           "unwatch 50", "finished 50 v5 refused"}));

  // While a target is asked, the source leaves and starts again.
  top_ = Make("top", nullptr, WS_POPUP, RECT{0, 0, 300, 200});
  left_ = Make("left", top_, 0, RECT{0, 0, 100, 100});
  RecordingTarget nested("nested");
  ASSERT_TRUE(nested.Register(CWnd::FromHandle(left_)));
  nested.onEnter = [&] {
    nested.onEnter = nullptr;
    receiver_.Leave(kSource);
    receiver_.Enter(kTarget, kOther, 5, {kUtf8String});
  };
  EnterLeft();
  EXPECT_EQ(Take(), (Lines{"watch 50", "nested enter 10,20 text", "unwatch 50", "nested leave", "watch 51"}));
  EXPECT_TRUE(receiver_.dragging());
  receiver_.Position(kTarget, top_, kOther, POINT{10, 20});
  EXPECT_EQ(Take(), (Lines{"nested enter 10,20 text", "status 51 7 accept"}));
  receiver_.Reset();
  EXPECT_EQ(Take(), (Lines{"unwatch 51", "nested leave"}));
}

// Counts how often each window's target was entered and not yet left (by
// a leave or a drop): never below zero, never above one.
class BalancedTarget : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD, POINT) override {
    EXPECT_EQ(++open[window->m_hWnd], 1) << "entered twice";
    return data->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD, POINT) override {
    EXPECT_EQ(open[window->m_hWnd], 1) << "over without enter";
    return data->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  void OnDragLeave(CWnd* window) override { EXPECT_EQ(--open[window->m_hWnd], 0) << "left without enter"; }
  BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT, POINT) override {
    EXPECT_EQ(--open[window->m_hWnd], 0) << "dropped without enter";
    HGLOBAL block = data->GetGlobalData(CF_TEXT);
    EXPECT_NE(block, nullptr);
    if (block) GlobalFree(block);
    ++drops;
    return TRUE;
  }
  static std::map<HWND, int> open;
  static int drops;
};
std::map<HWND, int> BalancedTarget::open;
int BalancedTarget::drops = 0;

// Random sequences of the source's messages, data, failures and time, from
// three sources: every target hears of a drag in order, every transfer
// ends, and nothing is answered twice.
TEST_F(XdndReceiverTest, RandomMessageSequencesKeepTargetsInOrder) {
  leftTarget_.Revoke();
  rightTarget_.Revoke();
  BalancedTarget left, right;
  ASSERT_TRUE(left.Register(CWnd::FromHandle(left_)));
  ASSERT_TRUE(right.Register(CWnd::FromHandle(right_)));
  std::mt19937 random(20261216);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  const XId sources[] = {kSource, kOther, 52};
  const XId types[] = {kUtf8String, kLatin1, kImage, kPlain};
  DWORD now = 1000;
  int drops = 0, requests = 0;
  for (int i = 0; i < 100000; ++i) {
    const XId source = pick(6) ? kSource : sources[pick(3)];
    switch (pick(10)) {
      case 0: {
        std::vector<XId> offered;
        for (int n = pick(4); n > 0; --n) offered.push_back(types[pick(4)]);
        receiver_.Enter(kTarget, source, 2 + pick(6), offered);
        break;
      }
      case 1:
      case 2:
      case 3:
        receiver_.Position(kTarget, pick(8) ? top_ : nullptr, source, POINT{pick(320) - 10, pick(220) - 10});
        break;
      case 4:
        receiver_.Leave(source);
        break;
      case 5:
        ++drops;
        receiver_.Drop(kTarget, source, XId(i), now);
        break;
      case 6:
        receiver_.Data(std::string(size_t(pick(100)), char('a' + pick(26))), now);
        break;
      case 7:
        if (pick(2))
          receiver_.DataEnd();
        else
          receiver_.DataFailed();
        break;
      case 8:
        now += DWORD(pick(8000));
        receiver_.Tick(now);
        break;
      case 9:
        if (pick(4) == 0) receiver_.SourceGone(source);
        if (pick(50) == 0) receiver_.Reset();
        break;
    }
  }
  receiver_.Reset();
  EXPECT_FALSE(receiver_.dragging() || receiver_.transferring());
  for (const auto& [hwnd, count] : BalancedTarget::open) EXPECT_EQ(count, 0);
  int finished = 0;
  for (const std::string& line : Said()) {
    finished += line.rfind("finished", 0) == 0;
    requests += line.rfind("request", 0) == 0;
  }
  EXPECT_LE(finished, drops);
  EXPECT_GT(requests, 10);
  EXPECT_GT(BalancedTarget::drops, 10);
}

}  // namespace
}  // namespace qvtest
