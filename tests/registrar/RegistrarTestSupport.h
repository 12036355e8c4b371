// What every test of the registration program starts from: a fresh
// settings folder, a program folder of its own (where a test may put
// language bundles), the C runtime locale "C" with no locale or proxy
// variables set, the program's start-up, and its standard output captured.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DialogDriver.h"
#include "platform/DialogScript.h"
#include "platform/winreg.h"

namespace regtest {

// The folders of the running test.
const std::string& ConfigDir();
const std::string& ProgramDir();

// What the program wrote to standard output during the test; TakeOutput
// also forgets it.
const std::string& Output();
std::string TakeOutput();

void WriteFile(const std::string& path, const std::string& text);
// Stores a text value in the registry store, creating the key.
void StoreText(HKEY root, const std::string& key, const char* name, const std::string& text);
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

// Answers modal windows from a script in the form of the scripted runs
// (platform/DialogScript.h) while it lives: a failure is recorded instead
// of ending the program, and every window's transcript entry is kept.
class ScriptRun {
 public:
  explicit ScriptRun(const std::string& script);
  ~ScriptRun();
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;
  std::string Transcript() const;
  // The transcript's entry of the n-th window (from 0) that closed.
  std::string Entry(size_t n) const;
  size_t RemainingBlocks() const { return script_->RemainingBlocks(); }
  std::vector<std::string> failures;

 private:
  std::unique_ptr<qv::DialogScript> script_;
  std::string log_;
};

// The script lines that fill the Contact Information page with everything
// the default brand requires, for an address in the United States (no
// e-mail address).
extern const char kUsContactFields[];

// The bytes of a product file of the lines: each scrambled, then 0x0A and
// a filler byte; the last one without its 0x0A when asked.
std::string ProductFileBytes(const std::vector<std::string>& lines, bool lastLineEnded = true);

// A language bundle made of the program's own strings and dialogs as the
// source tree holds them, the dialogs' text changed by `edit` first.
std::string BundleOfOwnResources(const std::function<void(std::string& dialogs)>& edit);
// Removes the dialog of the number (its DIALOG line and what follows up to
// the next DIALOG line) from a dialog file's text.
void RemoveDialog(std::string& dialogs, int id);

}  // namespace regtest
