// On an X display (the session test runs these under Xvfb; without
// $DISPLAY they are skipped): text dragged from another X program onto a
// window with a drop target. The test's own connection plays the other
// program: it owns the drag's selection, sends the protocol's messages and
// answers the request for the data, whole or in parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/COleDropTarget.h"
#include "platform/WindowInternal.h"
#include "platform/WindowLayer.h"
#include "platform/XdndReceiver.h"
#include "tests/platform/DisplayTestSupport.h"
#include "tests/support/SelectionReply.h"

// Xlib last: its macros would clash with the layer's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace qvtest {
namespace {

class TextTarget : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, POINT) override { return Answer(data); }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, POINT) override { return Answer(data); }
  void OnDragLeave(CWnd*) override { ++leaves; }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, POINT) override {
    HGLOBAL block = data->GetGlobalData(CF_TEXT);
    if (!block) return FALSE;
    dropped.assign(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    ++drops;
    return TRUE;
  }
  DROPEFFECT Answer(COleDataObject* data) { return data->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE; }

  std::string dropped;
  int drops = 0;
  int leaves = 0;
};

class XdndDisplayTest : public DisplayTest {
 protected:
  enum class Answer { kWhole, kInParts, kNever, kHuge, kStall };

  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    qv::UseSystemClock();
    a_.aware = XInternAtom(probe_, "XdndAware", False);
    a_.enter = XInternAtom(probe_, "XdndEnter", False);
    a_.position = XInternAtom(probe_, "XdndPosition", False);
    a_.status = XInternAtom(probe_, "XdndStatus", False);
    a_.drop = XInternAtom(probe_, "XdndDrop", False);
    a_.finished = XInternAtom(probe_, "XdndFinished", False);
    a_.selection = XInternAtom(probe_, "XdndSelection", False);
    a_.typeList = XInternAtom(probe_, "XdndTypeList", False);
    a_.copy = XInternAtom(probe_, "XdndActionCopy", False);
    a_.incr = XInternAtom(probe_, "INCR", False);
    a_.utf8 = XInternAtom(probe_, "UTF8_STRING", False);
    a_.image = XInternAtom(probe_, "image/png", False);
    top_ = CreateWindowEx(0, "QvTestLogging", "drop here", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                          nullptr, nullptr, nullptr);
    box_ = Make("box", top_, 0, RECT{50, 50, 150, 100});
    ASSERT_TRUE(target_.Register(CWnd::FromHandle(box_)));
    qv::PumpMessages();
    xwin_ = qv::DisplayWindowOf(top_);
    ASSERT_NE(xwin_, 0u);
    SetTimer(top_, 1, 10, nullptr);
    ASSERT_TRUE(Spin([&] { return AwareVersion() == 5; })) << "no XdndAware on the window";
    NewSource();
  }
  void TearDown() override {
    if (top_) DestroyWindow(top_);
    DisplayTest::TearDown();
  }

  void NewSource() {
    source_ = XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 0, 0, 10, 10, 0, 0, 0);
    XSetSelectionOwner(probe_, a_.selection, source_, CurrentTime);
    XFlush(probe_);
  }

  long AwareVersion() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    long version = -1;
    if (XGetWindowProperty(probe_, xwin_, a_.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &value) ==
            Success &&
        value && count == 1 && format == 32)
      version = *reinterpret_cast<long*>(value);
    if (value) XFree(value);
    return version;
  }

  // Runs the layer's loop and the other program's side until the condition
  // holds; false after five seconds without it.
  bool Spin(const std::function<bool()>& done) {
    MSG msg;
    for (int turns = 0; turns < 500; ++turns) {
      Serve();
      if (done()) return true;
      if (GetMessage(&msg, nullptr, 0, 0) <= 0) return false;
      DispatchMessage(&msg);
    }
    return false;
  }

  void Send(Atom type, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xwin_;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(source_);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(probe_, xwin_, False, NoEventMask, &e);
    XFlush(probe_);
  }

  // The root position of a point of the window's client area, packed.
  long RootPosition(int x, int y) {
    int rx = 0, ry = 0;
    ::Window child = 0;
    XTranslateCoordinates(probe_, xwin_, DefaultRootWindow(probe_), x, y, &rx, &ry, &child);
    return (long(rx) << 16) | long(ry);
  }

  // Enter (with the type list when more than three types are offered), then
  // a position: answers whether the window accepted it.
  bool EnterAt(int x, int y, std::vector<Atom> types) {
    status_ = -1;
    long inline3[3] = {0, 0, 0};
    long flags = 5L << 24;
    if (types.size() > 3) {
      flags |= 1;
      XChangeProperty(probe_, source_, a_.typeList, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(types.data()), int(types.size()));
    } else {
      std::copy(types.begin(), types.end(), inline3);
    }
    Send(a_.enter, flags, inline3[0], inline3[1], inline3[2]);
    return MoveTo(x, y);
  }
  bool MoveTo(int x, int y) {
    status_ = -1;
    Send(a_.position, 0, RootPosition(x, y), CurrentTime, long(a_.copy));
    EXPECT_TRUE(Spin([&] { return status_ >= 0; })) << "no status";
    return status_ == 1;
  }
  void DropNow() {
    finished_ = -1;
    Send(a_.drop, 0, CurrentTime, 0, 0);
  }

  // The other program's side: the target's answers, the request for the
  // data, and the parts of a long text.
  void Serve() {
    while (XPending(probe_) > 0) {
      XEvent e;
      XNextEvent(probe_, &e);
      if (e.type == ClientMessage && Atom(e.xclient.message_type) == a_.status) {
        status_ = e.xclient.data.l[1] & 1;
        if (status_) {
          EXPECT_EQ(Atom(e.xclient.data.l[4]), a_.copy);
        }
      } else if (e.type == ClientMessage && Atom(e.xclient.message_type) == a_.finished) {
        finished_ = e.xclient.data.l[1] & 1;
        if (finished_) {
          EXPECT_EQ(Atom(e.xclient.data.l[2]), a_.copy);
        }
      } else if (e.type == SelectionRequest) {
        AnswerRequest(e.xselectionrequest);
      } else if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete && e.xproperty.window == requestor_ &&
                 e.xproperty.atom == property_) {
        // A stalling source is asked for its first part and never sends it.
        if (answer_ == Answer::kStall) {
          asked_ = true;
          continue;
        }
        const size_t n = std::min<size_t>(kPart, text_.size() - sent_);
        XChangeProperty(probe_, requestor_, property_, a_.utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text_.data() + sent_), int(n));
        sent_ += n;
        ++parts_;
        if (n == 0) requestor_ = 0;
        XFlush(probe_);
      }
    }
  }

  void AnswerRequest(const XSelectionRequestEvent& r) {
    if (answer_ == Answer::kNever) return;
    if (answer_ == Answer::kWhole) {
      XChangeProperty(probe_, r.requestor, r.property, r.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text_.data()), int(text_.size()));
    } else if (answer_ == Answer::kHuge) {
      // More than a drop may take, in one property built in two requests.
      const std::string half(9 << 20, 'h');
      for (int mode : {PropModeReplace, PropModeAppend})
        XChangeProperty(probe_, r.requestor, r.property, r.target, 8, mode,
                        reinterpret_cast<const unsigned char*>(half.data()), int(half.size()));
    } else {
      // In parts: the size first; each deletion of the property asks for the next.
      XSelectInput(probe_, r.requestor, PropertyChangeMask);
      requestor_ = r.requestor;
      property_ = r.property;
      sent_ = 0;
      const long size = long(text_.size());
      XChangeProperty(probe_, r.requestor, r.property, a_.incr, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&size), 1);
    }
    qvtest::AnswerSelectionRequest(probe_, r, r.property);
    XFlush(probe_);
  }

  static constexpr size_t kPart = 64 * 1024;
  struct {
    Atom aware, enter, position, status, drop, finished, selection, typeList, copy, incr, utf8, image;
  } a_{};
  HWND top_ = nullptr;
  HWND box_ = nullptr;
  TextTarget target_;
  unsigned long xwin_ = 0;
  ::Window source_ = 0;
  long status_ = -1;
  long finished_ = -1;
  Answer answer_ = Answer::kWhole;
  std::string text_;
  ::Window requestor_ = 0;
  Atom property_ = None;
  size_t sent_ = 0;
  int parts_ = 0;
  bool asked_ = false;
};

TEST_F(XdndDisplayTest, TextDroppedFromAnotherProgram) {
  // Beside the box nothing takes the drop; over it the box does.
  text_ = "caf\xC3\xA9 \xE2\x82\xAC";
  EXPECT_FALSE(EnterAt(10, 10, {a_.image, XInternAtom(probe_, "text/plain;charset=utf-8", False), XA_STRING, a_.utf8}));
  EXPECT_TRUE(MoveTo(60, 60));
  DropNow();
  ASSERT_TRUE(Spin([&] { return finished_ >= 0; })) << "no finished message";
  EXPECT_EQ(finished_, 1);
  EXPECT_EQ(target_.drops, 1);
  EXPECT_EQ(target_.dropped, std::string("caf\xE9 \x80\0", 7));

  // The box goes: the window no longer announces that it takes drops.
  target_.Revoke();
  EXPECT_TRUE(Spin([&] { return AwareVersion() == -1; }));
}

TEST_F(XdndDisplayTest, LongTextComesInParts) {
  answer_ = Answer::kInParts;
  for (int i = 0; i < 100000; ++i) text_ += "\xC3\xA9\xE2\x82\xAC";
  EXPECT_TRUE(EnterAt(60, 60, {a_.utf8}));
  DropNow();
  ASSERT_TRUE(Spin([&] { return finished_ >= 0; })) << "no finished message";
  EXPECT_EQ(finished_, 1);
  EXPECT_GT(parts_, 8);
  std::string expected;
  for (int i = 0; i < 100000; ++i) expected += "\xE9\x80";
  expected += '\0';
  EXPECT_EQ(target_.dropped.size(), expected.size());
  EXPECT_TRUE(target_.dropped == expected);
}

// A source that goes away after its drop, without an answer: the drop ends
// without the text, and the next drag is taken as usual.
TEST_F(XdndDisplayTest, SourceGoneAfterItsDrop) {
  answer_ = Answer::kNever;
  text_ = "never";
  EXPECT_TRUE(EnterAt(60, 60, {a_.utf8}));
  DropNow();
  XSync(probe_, False);
  XDestroyWindow(probe_, source_);
  XFlush(probe_);
  ASSERT_TRUE(Spin([&] { return target_.leaves == 1; })) << "the drop was never given up";
  EXPECT_EQ(target_.drops, 0);

  answer_ = Answer::kWhole;
  text_ = "again";
  NewSource();
  EXPECT_TRUE(EnterAt(60, 60, {a_.utf8}));
  DropNow();
  ASSERT_TRUE(Spin([&] { return finished_ >= 0; }));
  EXPECT_EQ(finished_, 1);
  EXPECT_EQ(target_.dropped, std::string("again\0", 6));
}

// A drop without an enter, and an answer larger than a drop may take: both
// are refused whole, and the source hears so.
TEST_F(XdndDisplayTest, HostileSourcesAreRefused) {
  DropNow();
  ASSERT_TRUE(Spin([&] { return finished_ >= 0; }));
  EXPECT_EQ(finished_, 0);

  answer_ = Answer::kHuge;
  EXPECT_TRUE(EnterAt(60, 60, {a_.utf8}));
  DropNow();
  ASSERT_TRUE(Spin([&] { return finished_ >= 0; }));
  EXPECT_EQ(finished_, 0);
  EXPECT_EQ(target_.drops, 0);
  EXPECT_EQ(target_.leaves, 1);
}

// A source that starts sending in parts and stops: once the transfer has
// been idle too long on the layer's clock, the loop gives the drop up by
// itself, with nothing else arriving to wake it.
TEST_F(XdndDisplayTest, AStalledTransferIsGivenUpByTheLoop) {
  answer_ = Answer::kStall;
  text_ = "stalled";
  EXPECT_TRUE(EnterAt(60, 60, {a_.utf8}));
  DropNow();
  ASSERT_TRUE(Spin([&] { return asked_; })) << "the first part was never asked for";
  qv::win::x11::WaitForEvents(0);
  EXPECT_EQ(target_.leaves, 0);
  qv::UseManualClock(GetTickCount() + qv::win::xdnd::kIdleTimeout);
  for (int turns = 0; turns < 500 && finished_ < 0; ++turns) {
    qv::win::x11::WaitForEvents(10);
    Serve();
  }
  EXPECT_EQ(finished_, 0);
  EXPECT_EQ(target_.leaves, 1);
  EXPECT_EQ(target_.drops, 0);
}

}  // namespace
}  // namespace qvtest
