// Scripted answers for modal dialogs and message boxes. Each Next() starts
// the script of the next modal window shown; its steps run one at a time
// while the window waits, with the queue delivered between steps. A window
// without a script (or whose script has run out) gets the default answer.
// Pop-up menus take their answers from a queue of their own: each menu
// tracked takes the next command (0 dismisses); with the queue empty a menu
// is dismissed. Installs itself while it lives.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "platform/DialogDriver.h"

namespace qvtest {

class ScriptedDialogs : public qv::DialogDriver {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs() override;
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  ScriptedDialogs& Next();
  ScriptedDialogs& SetText(int id, std::string text);
  ScriptedDialogs& Press(int id);                             // a click on the button
  ScriptedDialogs& Key(UINT virtualKey, UINT modifiers = 0);  // a key to the focus window
  ScriptedDialogs& Close();                                   // the close box
  ScriptedDialogs& Advance(DWORD milliseconds);
  ScriptedDialogs& Do(std::function<void(HWND)> step);
  // The command the next pop-up menu chooses.
  ScriptedDialogs& ChooseMenu(UINT command);

  bool Answer(HWND dialog, const qv::ShownDialog& shown) override;
  bool ChooseMenuItem(const qv::ShownMenu& shown, UINT* command) override;

 private:
  using Script = std::deque<std::function<void(HWND)>>;
  std::deque<Script> scripts_;
  std::map<HWND, Script> running_;  // by window: nested dialogs keep their own
  std::deque<UINT> menuChoices_;
  qv::DialogDriver* previous_;
};

}  // namespace qvtest
