// A fixture for tests of the window layer: a fresh layer on a manual clock,
// and a window class whose procedure logs the messages it is sent.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ResetRegistry.h"
#include "platform/WindowLayer.h"
#include "platform/winuser.h"

namespace qvtest {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A top-level (or, with a parent, child) window of the logging class,
  // named in the log by its text.
  // Delivers what is pending (first paints) and clears the log.
  static void Settle();
  HWND Make(const char* name, HWND parent = nullptr, DWORD style = 0, RECT r = {0, 0, 100, 50});
 public:
  static std::vector<std::string>& Log();
  // The log's lines for messages of one kind ("paint", "timer", ...).
  static std::vector<std::string> LogOf(const std::string& kind);
};

}  // namespace qvtest
