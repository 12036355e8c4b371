// The tooltip control: when a tip shows (after the delay, on the tool, while
// active), what text it shows (the need-text answer, bounded), when it goes,
// and what it does with tools and messages that are not what they should
// be. MessageBeep's record is here too.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/CToolTipCtrl.h"
#include "platform/WindowLayer.h"
#include "platform/commctrl.h"
#include "tests/platform/WindowTestSupport.h"

namespace qvtest {
namespace {

// What the tool's window answers to the need-text notification.
std::function<void(NMTTDISPINFOA*)> g_answer;
int g_asked = 0;
std::vector<POINT> g_moves;  // mouse moves the tool's window received

LRESULT ToolProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->code == TTN_NEEDTEXT) {
      ++g_asked;
      if (g_answer) g_answer(reinterpret_cast<NMTTDISPINFOA*>(lParam));
      return 1;
    }
  }
  if (message == WM_MOUSEMOVE) g_moves.push_back({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class ToolTipTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = ToolProc;
    wc.lpszClassName = "QvToolWindow";
    RegisterClass(&wc);
    g_answer = [](NMTTDISPINFOA* info) { std::strcpy(info->szText, "tip"); };
    g_asked = 0;
    g_moves.clear();
    qv::ClearShownToolTips();
    tool_ = CreateWindowEx(0, "QvToolWindow", "tool", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
    tip_ = CreateWindowEx(WS_EX_TRANSPARENT, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                          0, 0, tool_, nullptr, nullptr, nullptr);
    ASSERT_NE(tip_, nullptr);
    SendMessage(tip_, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 1500);
  }
  void TearDown() override {
    g_answer = nullptr;
    WindowTest::TearDown();
  }

  LRESULT AddTool(LPSTR text = LPSTR_TEXTCALLBACK, UINT size = sizeof(TOOLINFOA)) {
    TOOLINFOA ti{};
    ti.cbSize = size;
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = tool_;
    ti.uId = reinterpret_cast<UINT_PTR>(tool_);
    ti.lpszText = text;
    return SendMessage(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  }
  void Relay(UINT message, int x, int y) {
    MSG msg{tool_, message, 0, MAKELPARAM(x, y), 0, {}};
    SendMessage(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  }
  void Wait(DWORD milliseconds) {
    qv::AdvanceClock(milliseconds);
    qv::PumpMessages();
  }
  // The pointer comes onto the tool from outside and rests there.
  void EnterTool() {
    Relay(WM_MOUSEMOVE, 400, 10);
    Relay(WM_MOUSEMOVE, 10, 10);
    Wait(1500);
  }
  bool Shown() const { return IsWindowVisible(tip_) != 0; }
  std::string Text() const {
    char text[2048] = "";
    GetWindowText(tip_, text, sizeof text);
    return text;
  }

  HWND tool_ = nullptr;
  HWND tip_ = nullptr;
};

TEST_F(ToolTipTest, ATipShowsAfterTheDelayOnItsToolAndGoesWhenThePointerLeaves) {
  EXPECT_EQ(SendMessage(tip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 1500);
  EXPECT_EQ(SendMessage(tip_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 15000);
  EXPECT_EQ(SendMessage(tip_, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 300);
  ASSERT_TRUE(AddTool());
  EXPECT_EQ(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 1);
  Relay(WM_MOUSEMOVE, 40, 50);
  Wait(1499);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(g_asked, 0);
  Wait(1);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Text(), "tip");
  EXPECT_EQ(qv::ShownToolTips(), std::vector<std::string>{"tip"});
  // Below the pointer: the tool's client point (40, 50) is (140, 150) on the screen.
  RECT r{};
  GetWindowRect(tip_, &r);
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 150 + 20);
  // Moves on the same tool keep it; leaving the tool takes it away.
  Relay(WM_MOUSEMOVE, 45, 52);
  EXPECT_TRUE(Shown());
  Relay(WM_MOUSEMOVE, 400, 52);
  EXPECT_FALSE(Shown());
  // Back on the tool, the delay starts again.
  Relay(WM_MOUSEMOVE, 45, 52);
  Wait(1499);
  EXPECT_FALSE(Shown());
  Wait(1);
  EXPECT_TRUE(Shown());
  // The pop time ends it.
  Wait(15000);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(g_asked, 2);
}

// Moving straight from one tool's tip to the next tool, the shorter reshow
// delay applies; each tool's own text shows.
TEST_F(ToolTipTest, FromOneToolToTheNextTheReshowDelayApplies) {
  for (UINT_PTR id : {1, 2}) {
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = tool_;
    ti.uId = id;
    ti.rect = {int(id - 1) * 100, 0, int(id) * 100, 100};
    ti.lpszText = const_cast<LPSTR>(id == 1 ? "first" : "second");
    ASSERT_TRUE(SendMessage(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
  }
  Relay(WM_MOUSEMOVE, 50, 50);
  Wait(1500);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Text(), "first");
  Relay(WM_MOUSEMOVE, 150, 50);
  EXPECT_FALSE(Shown());
  Wait(299);
  EXPECT_FALSE(Shown());
  Wait(1);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Text(), "second");
  // Outside both tools nothing shows.
  Relay(WM_MOUSEMOVE, 250, 50);
  Wait(5000);
  EXPECT_FALSE(Shown());
}

TEST_F(ToolTipTest, APressDeactivationOrRemovalTakesTheTipAwayUntilItMayShowAgain) {
  ASSERT_TRUE(AddTool());
  Relay(WM_MOUSEMOVE, 10, 10);
  Wait(1500);
  ASSERT_TRUE(Shown());
  // A press hides it, and it stays away while the pointer stays on the tool.
  Relay(WM_LBUTTONDOWN, 10, 10);
  EXPECT_FALSE(Shown());
  Relay(WM_MOUSEMOVE, 12, 10);
  Wait(5000);
  EXPECT_FALSE(Shown());
  // Inactive, nothing shows; active again, the next arrival on the tool does.
  Relay(WM_MOUSEMOVE, 400, 10);
  SendMessage(tip_, TTM_ACTIVATE, FALSE, 0);
  Relay(WM_MOUSEMOVE, 10, 10);
  Wait(5000);
  EXPECT_FALSE(Shown());
  SendMessage(tip_, TTM_ACTIVATE, TRUE, 0);
  EnterTool();
  ASSERT_TRUE(Shown());
  SendMessage(tip_, TTM_ACTIVATE, FALSE, 0);
  EXPECT_FALSE(Shown());
  // Removing the tool ends its tip.
  SendMessage(tip_, TTM_ACTIVATE, TRUE, 0);
  EnterTool();
  ASSERT_TRUE(Shown());
  TOOLINFOA ti{sizeof ti, TTF_IDISHWND, tool_, reinterpret_cast<UINT_PTR>(tool_), {}, nullptr, nullptr, 0};
  SendMessage(tip_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_FALSE(Shown());
  EXPECT_EQ(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
}

// The need-text answer, however the tool's window gives it, is read within
// its bounds: the 80-byte buffer up to its end, another text up to 1024.
TEST_F(ToolTipTest, NeedTextAnswersAreReadWithinTheirBounds) {
  static std::string longText(5000, 'x');
  struct Row {
    const char* name;
    std::function<void(NMTTDISPINFOA*)> answer;
    std::string shown;  // empty: nothing shows
  } rows[] = {
      {"buffer", [](NMTTDISPINFOA* i) { std::strcpy(i->szText, "in the buffer"); }, "in the buffer"},
      {"full buffer", [](NMTTDISPINFOA* i) { std::memset(i->szText, 'y', sizeof i->szText); }, std::string(80, 'y')},
      {"own text", [](NMTTDISPINFOA* i) { i->lpszText = longText.data(); }, std::string(1024, 'x')},
      {"nothing", [](NMTTDISPINFOA*) {}, ""},
      {"null", [](NMTTDISPINFOA* i) { i->lpszText = nullptr; }, ""},
      {"callback again", [](NMTTDISPINFOA* i) { i->lpszText = LPSTR_TEXTCALLBACK; }, ""},
  };
  ASSERT_TRUE(AddTool());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_answer = row.answer;
    EnterTool();
    EXPECT_EQ(Shown(), !row.shown.empty());
    if (!row.shown.empty()) {
      EXPECT_EQ(Text(), row.shown);
    }
  }
}

TEST_F(ToolTipTest, AToolAddedAgainIsReplacedAndItsShowingTipTakesTheNewText) {
  ASSERT_TRUE(AddTool(const_cast<LPSTR>("one")));
  Relay(WM_MOUSEMOVE, 10, 10);
  Wait(1500);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Text(), "one");
  EXPECT_EQ(g_asked, 0);
  ASSERT_TRUE(AddTool(const_cast<LPSTR>("two")));
  EXPECT_EQ(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Text(), "two");
  // A callback tool asks at once; an empty answer takes the tip away.
  g_answer = [](NMTTDISPINFOA* i) { std::strcpy(i->szText, "three"); };
  ASSERT_TRUE(AddTool());
  EXPECT_EQ(Text(), "three");
  g_answer = nullptr;
  ASSERT_TRUE(AddTool());
  EXPECT_FALSE(Shown());
  EXPECT_EQ(qv::ShownToolTips(), (std::vector<std::string>{"one", "two", "three"}));
}

// Tools, messages and answers that are not what they should be: nothing
// is stored or read past its end, nothing crashes.
TEST_F(ToolTipTest, BrokenToolsMessagesAndAnswersAreRefusedOrSurvived) {
  EXPECT_EQ(SendMessage(tip_, TTM_ADDTOOLA, 0, 0), FALSE);
  EXPECT_EQ(AddTool(LPSTR_TEXTCALLBACK, 4), FALSE);
  TOOLINFOA forged{sizeof forged, 0, reinterpret_cast<HWND>(uintptr_t(0x5151)), 7, {0, 0, 10, 10}, nullptr,
                   const_cast<LPSTR>("x"), 0};
  EXPECT_EQ(SendMessage(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&forged)), FALSE);
  SendMessage(tip_, TTM_RELAYEVENT, 0, 0);
  MSG stale{reinterpret_cast<HWND>(uintptr_t(0x5151)), WM_MOUSEMOVE, 0, 0, 0, {}};
  SendMessage(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&stale));
  EXPECT_EQ(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
  // A default delay (-1) is the double-click time's.
  SendMessage(tip_, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 0xFFFF);
  EXPECT_EQ(SendMessage(tip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0), LRESULT(GetDoubleClickTime()));
  EXPECT_EQ(SendMessage(tip_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), LRESULT(10 * GetDoubleClickTime()));
  SendMessage(tip_, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 1500);
  // The tool's window destroys the tooltip while it answers.
  ASSERT_TRUE(AddTool());
  g_answer = [this](NMTTDISPINFOA*) { DestroyWindow(tip_); };
  Relay(WM_MOUSEMOVE, 10, 10);
  Wait(1500);
  EXPECT_FALSE(IsWindow(tip_));
  EXPECT_TRUE(qv::ShownToolTips().empty());
}

TEST_F(ToolTipTest, ToolsOfAWindowThatWentAreForgotten) {
  ASSERT_TRUE(AddTool());
  Relay(WM_MOUSEMOVE, 10, 10);
  DestroyWindow(tool_);
  // The tooltip was owned by the tool's window and went with it.
  EXPECT_FALSE(IsWindow(tip_));
  // A tooltip of another owner keeps no tool of the window gone.
  HWND owner = Make("owner");
  HWND tool = CreateWindowEx(0, "QvToolWindow", "t", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                             nullptr);
  tip_ = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, owner, nullptr, nullptr,
                        nullptr);
  tool_ = tool;
  ASSERT_TRUE(AddTool());
  Relay(WM_MOUSEMOVE, 10, 10);
  DestroyWindow(tool);
  Wait(1500);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
  EXPECT_EQ(g_asked, 0);
}

// Without TTS_ALWAYSTIP a tip shows only while its tool's window is the
// active one.
TEST_F(ToolTipTest, WithoutAlwaysTipOnlyTheActiveWindowsToolsShowTips) {
  HWND tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, tool_, nullptr, nullptr, nullptr);
  std::swap(tip, tip_);
  ASSERT_TRUE(AddTool());
  SetActiveWindow(nullptr);
  Relay(WM_MOUSEMOVE, 10, 10);
  Wait(1500);
  EXPECT_FALSE(Shown());
  SetActiveWindow(tool_);
  EnterTool();
  EXPECT_TRUE(Shown());
}

// A shown tip lets the pointer through to the window beneath it.
TEST_F(ToolTipTest, TheShownTipLetsThePointerThroughToTheWindowBeneath) {
  ASSERT_TRUE(AddTool());
  Relay(WM_MOUSEMOVE, 10, 10);
  Wait(1500);
  ASSERT_TRUE(Shown());
  RECT r{};
  GetWindowRect(tip_, &r);
  const POINT inTip{r.left + 2, r.top + 2};
  EXPECT_EQ(WindowFromPoint(inTip), tool_);
  g_moves.clear();
  qv::PostMouse(WM_MOUSEMOVE, inTip);
  qv::PumpMessages();
  ASSERT_EQ(g_moves.size(), 1u);
  EXPECT_EQ(g_moves[0].x, inTip.x - 100);
  EXPECT_EQ(g_moves[0].y, inTip.y - 100);
}

// The class library's wrapper: a tool of the whole window, the automatic
// delay, relaying and popping.
TEST_F(ToolTipTest, TheClassLibrarysControlAddsWholeWindowToolsAndRelays) {
  CWnd tool;
  ASSERT_TRUE(tool.Attach(tool_));
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&tool, TTS_ALWAYSTIP));
  EXPECT_EQ(::GetWindow(tip.m_hWnd, GW_OWNER), tool_);
  EXPECT_TRUE(tip.GetExStyle() & WS_EX_TRANSPARENT);
  tip.SetDelayTime(200);
  EXPECT_EQ(tip.GetDelayTime(TTDT_AUTOPOP), 2000);
  ASSERT_TRUE(tip.AddTool(&tool));
  tip.AddTool(&tool);
  EXPECT_EQ(tip.GetToolCount(), 1);
  MSG msg{tool_, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {}};
  tip.RelayEvent(&msg);
  Wait(200);
  EXPECT_TRUE(IsWindowVisible(tip.m_hWnd));
  tip.Pop();
  EXPECT_FALSE(IsWindowVisible(tip.m_hWnd));
  tip.DelTool(&tool);
  EXPECT_EQ(tip.GetToolCount(), 0);
  tip.DestroyWindow();
  tool.Detach();
}

// Random sequences of everything a caller can send a tooltip, tools of
// windows that come and go among them, never crash it or let its tools
// grow past the distinct ones given.
TEST_F(ToolTipTest, RandomMessageSequencesLeaveATooltipSound) {
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  std::vector<HWND> windows{tool_};
  g_answer = [&](NMTTDISPINFOA* info) {
    switch (next(4)) {
      case 0:
        std::memset(info->szText, 'r', sizeof info->szText);
        break;
      case 1:
        info->lpszText = nullptr;
        break;
      case 2:
        if (windows.size() > 1) DestroyWindow(windows[1 + next(uint32_t(windows.size() - 1))]);
        break;
      default:
        std::strcpy(info->szText, "random");
    }
  };
  for (int step = 0; step < 3000 && IsWindow(tip_); ++step) {
    HWND window = windows[next(uint32_t(windows.size()))];
    switch (next(9)) {
      case 0:
      case 1: {
        TOOLINFOA ti{};
        ti.cbSize = next(2) ? sizeof ti : UINT(next(64));
        ti.uFlags = next(2) ? TTF_IDISHWND : 0;
        ti.hwnd = window;
        ti.uId = ti.uFlags ? reinterpret_cast<UINT_PTR>(window) : next(4);
        ti.rect = {int(next(400)) - 50, int(next(400)) - 50, int(next(400)), int(next(400))};
        ti.lpszText = next(3) ? LPSTR_TEXTCALLBACK : const_cast<LPSTR>("own");
        SendMessage(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
        break;
      }
      case 2: {
        TOOLINFOA ti{sizeof ti, 0, window, next(4), {}, nullptr, nullptr, 0};
        SendMessage(tip_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
        break;
      }
      case 3:
      case 4: {
        const UINT messages[] = {WM_MOUSEMOVE, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONUP, WM_KEYDOWN};
        MSG msg{window, messages[next(5)], 0, MAKELPARAM(next(500) - 100, next(500) - 100), 0, {}};
        SendMessage(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
        break;
      }
      case 5:
        SendMessage(tip_, TTM_ACTIVATE, next(2), 0);
        break;
      case 6:
        SendMessage(tip_, TTM_SETDELAYTIME, next(5), LPARAM(next(2) ? next(70000) : 0xFFFFFFFFu));
        break;
      case 7:
        if (windows.size() < 6)
          windows.push_back(CreateWindowEx(0, "QvToolWindow", "w", WS_POPUP | WS_VISIBLE, int(next(300)),
                                           int(next(300)), 200, 200, nullptr, nullptr, nullptr, nullptr));
        else if (next(2))
          DestroyWindow(windows.back());
        break;
      default:
        Wait(next(3000));
    }
    std::erase_if(windows, [&](HWND h) { return h != tool_ && !IsWindow(h); });
    if (IsWindow(tip_)) {
      EXPECT_LE(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 6 * 5);
    }
  }
}

TEST_F(ToolTipTest, MessageBeepIsRecorded) {
  qv::ClearBeeps();
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBeep(0xFFFFFFFF);
  EXPECT_EQ(qv::Beeps(), (std::vector<UINT>{MB_ICONEXCLAMATION, 0xFFFFFFFF}));
  qv::ClearBeeps();
  EXPECT_TRUE(qv::Beeps().empty());
}

}  // namespace
}  // namespace qvtest
