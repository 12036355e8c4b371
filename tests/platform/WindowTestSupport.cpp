/*
 * Gives window tests a clean layer and a record of what their windows were sent. LoggingProc turns
 * the messages it knows into lines of the form "kind details name" in one shared log, which tests
 * compare as a whole or filter with LogOf. SetUp and TearDown both reset the layer, so no test
 * sees windows of another.
 */
#include "tests/platform/WindowTestSupport.h"

namespace qvtest {
namespace {

std::string NameOf(HWND hwnd) {
  // Starts empty, and longer names are cut to 63 characters.
  char text[64] = "";
  // The text is read straight from the default processing, so reading it
  // leaves no trace in the log.
  DefWindowProc(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

LRESULT LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::string name = NameOf(hwnd);
  auto log = [&](const std::string& what) { WindowTest::Log().push_back(what + " " + name); };
  switch (message) {
    case WM_CREATE:
      log("create");
      break;
    case WM_DESTROY:
      log("destroy");
      break;
    case WM_NCDESTROY:
      log("ncdestroy");
      break;
    case WM_SETFOCUS:
      log("setfocus");
      break;
    case WM_KILLFOCUS:
      log("killfocus");
      break;
    case WM_CAPTURECHANGED:
      log("capturechanged");
      break;
    case WM_TIMER:
      log("timer " + std::to_string(wParam));
      // Timer, app and key messages end here; the create, destroy, focus and capture ones go on to
      // the default processing.
      return 0;
    case WM_APP:
      log("app " + std::to_string(wParam));
      return 0;
    case WM_KEYDOWN:
      log("key " + std::to_string(wParam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint marks the area as painted; without it WM_PAINT would keep coming.
      BeginPaint(hwnd, &ps);
      const RECT& r = ps.rcPaint;
      log("paint " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
          std::to_string(r.bottom));
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void WindowTest::SetUp() {
  qv::RunAllResets();
  qv::UseManualClock(1000);
  Log().clear();
  WNDCLASS wc{};
  wc.lpfnWndProc = LoggingProc;
  wc.lpszClassName = "QvTestLogging";
  RegisterClass(&wc);
}

void WindowTest::TearDown() {
  qv::RunAllResets();
  // Checked after the reset, which must have removed windows the test left open.
  EXPECT_EQ(qv::LiveWindowCount(), 0);
}

HWND WindowTest::Make(const char* name, HWND parent, DWORD style, RECT r) {
  if (parent) style |= WS_CHILD;
  // The rectangle holds edges, the call wants sizes: {10, 20, 60, 50} becomes 50 by 30.
  return CreateWindowEx(0, "QvTestLogging", name, style | WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        parent, nullptr, nullptr, nullptr);
}

void WindowTest::Settle() {
  // Pumping first matters, as it adds lines of its own to the log.
  qv::PumpMessages();
  Log().clear();
}

std::vector<std::string>& WindowTest::Log() {
  static std::vector<std::string> log;
  return log;
}

std::vector<std::string> WindowTest::LogOf(const std::string& kind) {
  std::vector<std::string> out;
  for (const std::string& line : Log())
    if (line.compare(0, kind.size() + 1, kind + " ") == 0) out.push_back(line);
  return out;
}

}  // namespace qvtest
