// On an X display (the session test runs these under Xvfb; without
// $DISPLAY they are skipped): a key pressed in a window types the
// characters the keyboard translation gives it. Return types a carriage
// return and Ctrl+Return a line feed; Alt with a letter is a dialog's
// mnemonic.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/DialogTemplate.h"
#include "platform/WindowLayer.h"
#include "tests/platform/DisplayTestSupport.h"

// Xlib last: its macros would clash with the layer's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace qvtest {
namespace {

std::vector<int>& Typed() {
  static std::vector<int> typed;
  return typed;
}

LRESULT RecordCharacters(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR) Typed().push_back(int(wParam));
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class KeyDisplayTest : public DisplayTest {
 protected:
  // Sends a key press to the X window and waits (at most five seconds)
  // for the character it types.
  int TypedBy(unsigned long xwin, KeySym key, unsigned state) {
    Typed().clear();
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = probe_;
    event.xkey.window = xwin;
    event.xkey.root = DefaultRootWindow(probe_);
    event.xkey.state = state;
    event.xkey.keycode = XKeysymToKeycode(probe_, key);
    event.xkey.same_screen = True;
    XSendEvent(probe_, xwin, True, KeyPressMask, &event);
    XFlush(probe_);
    // The loop waits on the display; a timer wakes it to give up.
    SetTimer(window_, 1, 20, nullptr);
    MSG msg;
    for (int ticks = 0; Typed().empty() && ticks < 250 && GetMessage(&msg, nullptr, 0, 0) > 0;) {
      if (msg.message == WM_TIMER) ++ticks;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    KillTimer(window_, 1);
    return Typed().empty() ? -1 : Typed().front();
  }

  HWND window_ = nullptr;
};

TEST_F(KeyDisplayTest, CtrlReturnTypesALineFeed) {
  WNDCLASS wc{};
  wc.lpfnWndProc = RecordCharacters;
  wc.lpszClassName = "QvCharacterRecorder";
  RegisterClass(&wc);
  HWND top = CreateWindowEx(0, "QvCharacterRecorder", "keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                            nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  window_ = top;
  SetFocus(top);
  qv::PumpMessages();
  const unsigned long xwin = qv::DisplayWindowOf(top);
  ASSERT_NE(xwin, 0u);
  EXPECT_EQ(TypedBy(xwin, XK_Return, 0), '\r');
  EXPECT_EQ(TypedBy(xwin, XK_Return, ControlMask), '\n');
  EXPECT_EQ(TypedBy(xwin, XK_a, 0), 'a');
  DestroyWindow(top);
}

INT_PTR PlainDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Alt+C from the keyboard of the display ticks the dialog's "Match &case"
// and types nothing into the edit that has the focus.
TEST_F(KeyDisplayTest, AltWithALetterPressesTheDialogsMnemonic) {
  ASSERT_TRUE(qv::AddDialogTemplates("key-display.dlg", R"(DIALOG 9360 0 0 160 60
STYLE WS_POPUP WS_CAPTION WS_VISIBLE
CAPTION "Find"
CONTROL "" 10 EDIT 5 5 100 12 WS_TABSTOP
CONTROL "Match &case" 11 BUTTON 5 25 98 10 BS_AUTOCHECKBOX WS_TABSTOP
)"));
  HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(9360), nullptr, PlainDialog, 0);
  ASSERT_NE(dialog, nullptr);
  SetFocus(GetDlgItem(dialog, 10));
  qv::PumpMessages();
  const unsigned long xwin = qv::DisplayWindowOf(dialog);
  ASSERT_NE(xwin, 0u);
  auto send = [&](int type, KeySym key, unsigned state) {
    XEvent event{};
    event.xkey.type = type;
    event.xkey.display = probe_;
    event.xkey.window = xwin;
    event.xkey.root = DefaultRootWindow(probe_);
    event.xkey.state = state;
    event.xkey.keycode = XKeysymToKeycode(probe_, key);
    event.xkey.same_screen = True;
    XSendEvent(probe_, xwin, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
  };
  send(KeyPress, XK_Alt_L, 0);
  send(KeyPress, XK_c, Mod1Mask);
  send(KeyRelease, XK_c, Mod1Mask);
  send(KeyRelease, XK_Alt_L, Mod1Mask);
  XFlush(probe_);
  // The loop waits on the display; a timer wakes it to give up.
  SetTimer(dialog, 1, 20, nullptr);
  MSG msg;
  for (int ticks = 0; IsDlgButtonChecked(dialog, 11) != BST_CHECKED && ticks < 250 && GetMessage(&msg, nullptr, 0, 0) > 0;) {
    if (msg.message == WM_TIMER) ++ticks;
    if (!IsDialogMessage(dialog, &msg)) DispatchMessage(&msg);
  }
  KillTimer(dialog, 1);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 11), UINT(BST_CHECKED));
  char text[16] = "?";
  GetDlgItemText(dialog, 10, text, sizeof text);
  EXPECT_STREQ(text, "");
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace qvtest
