/*
 * Answers dialogs and menus from queues filled beforehand. Step methods append to the newest
 * script, a new dialog takes the oldest, and Answer runs one step per call; menu choices queue
 * separately. The previous driver returns on destruction, so nested objects must end in reverse
 * order.
 */
#include "tests/support/ScriptedDialogs.h"

#include "platform/WindowLayer.h"

namespace qvtest {

ScriptedDialogs::ScriptedDialogs() : previous_(qv::GetDialogDriver()) { qv::SetDialogDriver(this); }

ScriptedDialogs::~ScriptedDialogs() { qv::SetDialogDriver(previous_); }

ScriptedDialogs& ScriptedDialogs::Next() {
  scripts_.emplace_back();
  return *this;
}

ScriptedDialogs& ScriptedDialogs::Do(std::function<void(HWND)> step) {
  // Also empty once a dialog has taken the last script: later steps then go to the next dialog,
  // not the running one.
  if (scripts_.empty()) Next();
  scripts_.back().push_back(std::move(step));
  return *this;
}

ScriptedDialogs& ScriptedDialogs::SetText(int id, std::string text) {
  return Do([id, text](HWND d) { SetDlgItemText(d, id, text.c_str()); });
}

ScriptedDialogs& ScriptedDialogs::Press(int id) {
  return Do([id](HWND d) { SendMessage(GetDlgItem(d, id), BM_CLICK, 0, 0); });
}

ScriptedDialogs& ScriptedDialogs::Key(UINT virtualKey, UINT modifiers) {
  return Do([virtualKey, modifiers](HWND) { qv::PostKey(virtualKey, modifiers); });
}

ScriptedDialogs& ScriptedDialogs::Close() {
  return Do([](HWND d) { SendMessage(d, WM_SYSCOMMAND, SC_CLOSE, 0); });
}

ScriptedDialogs& ScriptedDialogs::Advance(DWORD milliseconds) {
  return Do([milliseconds](HWND) { qv::AdvanceClock(milliseconds); });
}

bool ScriptedDialogs::Answer(HWND dialog, const qv::ShownDialog&) {
  auto it = running_.find(dialog);
  // A new dialog keeps its script by handle, so one opened in between takes the next script, or an
  // empty one.
  if (it == running_.end()) {
    Script script;
    if (!scripts_.empty()) {
      script = std::move(scripts_.front());
      scripts_.pop_front();
    }
    it = running_.emplace(dialog, std::move(script)).first;
  }
  if (it->second.empty()) return false;
  // Dequeued before it runs, because a click may open another dialog and reenter Answer.
  auto step = std::move(it->second.front());
  it->second.pop_front();
  step(dialog);
  return true;
}

ScriptedDialogs& ScriptedDialogs::ChooseMenu(UINT command) {
  menuChoices_.push_back(command);
  return *this;
}

bool ScriptedDialogs::ChooseMenuItem(const qv::ShownMenu&, UINT* command) {
  if (menuChoices_.empty()) return false;
  *command = menuChoices_.front();
  menuChoices_.pop_front();
  return true;
}

}  // namespace qvtest
