// A parse-error interface that records what would have been shown and
// answers each single-error dialog with a scripted mode (by default it
// leaves the mode as it is, like "Continue"). Installs itself while it lives.
#pragma once

#include <string>
#include <vector>

#include "core/ParseErrors.h"

namespace qvtest {

class RecordingParseErrorUi : public IParseErrorUi {
 public:
  RecordingParseErrorUi() { previous_ = SetParseErrorUi(this); }
  ~RecordingParseErrorUi() override { SetParseErrorUi(previous_); }

  void ShowParseError(const TParseError& error, int& mode) override {
    CString text;
    AppendParseErrorText(text, error);
    shownErrors.push_back(text.str());
    if (!answers.empty()) {
      mode = answers.front();
      answers.erase(answers.begin());
    }
  }
  void ShowParseErrorList(const CString& text, const CString& title) override {
    lists.push_back({text.str(), title.str()});
  }
  void ShowMessageBox(const CString& text) override { messageBoxes.push_back(text.str()); }

  struct ListDialog {
    std::string text;
    std::string title;
  };
  std::vector<int> answers;  // modes chosen by the next single-error dialogs
  std::vector<std::string> shownErrors;
  std::vector<ListDialog> lists;
  std::vector<std::string> messageBoxes;

 private:
  IParseErrorUi* previous_;
};

}  // namespace qvtest
