// What every test of the registration program starts from: a fresh
// settings folder, a program folder of its own (where a test may put
// language bundles), the C runtime locale "C" with no locale or proxy
// variables set, the program's start-up, and its standard output captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DialogDriver.h"

namespace regtest {

// The folders of the running test.
const std::string& ConfigDir();
const std::string& ProgramDir();

// What the program wrote to standard output during the test; TakeOutput
// also forgets it.
const std::string& Output();
std::string TakeOutput();

void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);
int FileMode(const std::string& path);

// Answers every modal window with the next button of its list (then with
// the default answer) and records each window once, as it was shown.
struct SeenWindow {
  std::string caption;
  std::string text;          // of a message box
  std::vector<int> buttons;  // ids, in order
  HWND owner = nullptr;
};

class WindowRecorder : public qv::DialogDriver {
 public:
  explicit WindowRecorder(std::vector<int> answers = {});
  ~WindowRecorder() override;
  WindowRecorder(const WindowRecorder&) = delete;
  WindowRecorder& operator=(const WindowRecorder&) = delete;
  bool Answer(HWND dialog, const qv::ShownDialog& shown) override;
  std::vector<SeenWindow> seen;

 private:
  std::vector<int> answers_;
  size_t next_ = 0;
  HWND last_ = nullptr;
  qv::DialogDriver* previous_;
};

}  // namespace regtest
