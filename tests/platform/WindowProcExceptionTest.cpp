/*
 * Throws from a window's own handlers and checks that the exception stops at the window procedure:
 * the sender gets a result, a message box tells the user, and the window stays usable. Thrower
 * picks what to throw by command id or message, and Counted shows through its destructor count
 * that caught CException objects are deleted. BoxTexts reads back the boxes shown since a given
 * point, so the count of dialogs must be taken before the first throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/CException.h"
#include "platform/CWnd.h"
#include "platform/DialogDriver.h"
#include "platform/WindowLayer.h"
#include "tests/support/ScriptedDialogs.h"

namespace qvtest {
namespace {

// An exception object that counts its deletions.
struct Counted : CException {
  // Keeps the pointer and not a copy, so the text must outlive the object; the string literals
  // used here do.
  explicit Counted(const char* text) : text_(text) {}
  ~Counted() override { ++deleted; }
  BOOL GetErrorMessage(char* buffer, UINT maxLength, UINT*) const override {
    // FALSE means there is no text to tell, and the caller must find its own words. Otherwise
    // snprintf cuts the text to fit and ends it with a null.
    if (!*text_ || maxLength == 0) return FALSE;
    std::snprintf(buffer, maxLength, "%s", text_);
    return TRUE;
  }
  const char* text_;
  static int deleted;
};
int Counted::deleted = 0;

class Thrower : public CWnd {
 public:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    // The low word of wParam is the command id. Ids 1 to 3 throw, the third something that is no
    // CException; other ids are counted as handled.
    if (LOWORD(wParam) == 1) throw new Counted("");
    if (LOWORD(wParam) == 2) throw new Counted("The disk is full.");
    if (LOWORD(wParam) == 3) throw std::runtime_error("not ours");
    ++commands;
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Thrown before CWnd dispatches anything, so no command is involved.
    if (message == WM_APP) throw new Counted("");
    if (message == WM_CREATE && failCreate) throw new Counted("");
    return CWnd::WindowProc(message, wParam, lParam);
  }
  int commands = 0;
  bool failCreate = false;
};

std::vector<std::string> BoxTexts(size_t from) {
  std::vector<std::string> out;
  const auto& shown = qv::ShownDialogs();
  // Starts at from, to leave out earlier dialogs, and passes over those that are no message box or
  // lack the control 0xFFFF.
  for (size_t i = from; i < shown.size(); ++i)
    if (shown[i].messageBox && shown[i].Control(0xFFFF)) out.push_back(shown[i].Control(0xFFFF)->text);
  return out;
}

TEST(WindowProcException, IsToldInAStopBoxAndTheWindowGoesOn) {
  ScriptedDialogs answers;
  Thrower w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "thrower", WS_POPUP, RECT{0, 0, 40, 30}, nullptr, 0));
  size_t before = qv::ShownDialogs().size();
  Counted::deleted = 0;
  // The sender gets 0 in place of the result the handler never returned.
  EXPECT_EQ(w.SendMessage(WM_COMMAND, 1), 0);
  w.SendMessage(WM_COMMAND, 2);
  w.SendMessage(WM_COMMAND, 3);
  w.SendMessage(WM_APP);
  EXPECT_EQ(BoxTexts(before), (std::vector<std::string>{"Command failed.", "The disk is full.", "Command failed.",
                                                        "Internal application error."}));
  // Commands 1 and 2 and WM_APP threw a Counted; command 3 threw a runtime_error, which is not
  // counted.
  EXPECT_EQ(Counted::deleted, 3);
  // The window is still there and handles what comes next.
  ASSERT_TRUE(IsWindow(w.GetSafeHwnd()));
  w.SendMessage(WM_COMMAND, 9);
  EXPECT_EQ(w.commands, 1);
  w.DestroyWindow();

  // A window whose creation throws is not made.
  Thrower failing;
  failing.failCreate = true;
  EXPECT_FALSE(failing.CreateEx(0, nullptr, "failing", WS_POPUP, RECT{0, 0, 40, 30}, nullptr, 0));
  EXPECT_EQ(failing.GetSafeHwnd(), nullptr);
  // The count was not reset in between: three from before and one from the failed creation.
  EXPECT_EQ(Counted::deleted, 4);
}

}  // namespace
}  // namespace qvtest
