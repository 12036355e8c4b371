// Tests on an X display: the session test runs them under Xvfb with
// QV_REQUIRE_DISPLAY set (a missing display fails them there); without
// $DISPLAY they are skipped. The layer's display is open for each test,
// with a second connection of the test's own to look and act from outside.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/WindowLayer.h"
#include "tests/platform/WindowTestSupport.h"

// Xlib last: its macros would clash with the layer's names.
#include <X11/Xlib.h>

namespace qvtest {

class DisplayTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (!std::getenv("DISPLAY") || !qv::OpenDisplay()) {
      if (std::getenv("QV_REQUIRE_DISPLAY")) FAIL() << "cannot open the X display";
      GTEST_SKIP() << "no X display";
    }
    probe_ = XOpenDisplay(nullptr);
    ASSERT_NE(probe_, nullptr);
  }
  void TearDown() override {
    if (probe_) XCloseDisplay(probe_);
    qv::CloseDisplay();
    WindowTest::TearDown();
  }

  Display* probe_ = nullptr;
};

}  // namespace qvtest
