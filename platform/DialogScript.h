// Scripted runs of programs. When QUORVEX_DIALOG_SCRIPT names a file, the
// program's modal windows are answered from it; QUORVEX_DIALOG_LOG names a
// file that receives a transcript of every modal window as it closes.
//
// A script is a list of blocks, one per turn a window waits for an answer:
//
//   window 1125          # a dialog by its template number, "box" for a message box,
//                        # "sheet" for a property sheet, or "menu" for a tracked pop-up menu
//   text 1009 Ann        # an edit's text: the rest of the line ("quoted" keeps blanks and #)
//   select 1043 Canada   # a combo or list box: the entry that begins with it, then its SELCHANGE
//   check 1164 0         # a check box or radio button to the state, clicked as a person does
//   press 1026           # a button by id; in a box also ok, yes, no or cancel
//   key escape           # a key to the focus window (escape, return, tab, space, arrows, ...)
//   key ctrl+pagedown    # with Ctrl, Shift or Alt held (ctrl+, shift+, alt+ in any order)
//   page 2               # a property sheet's tab by index (0 first), clicked
//   close                # the close box
//   syscommand 16        # a system command
//   wait                 # until a timer falls due or another thread posts (60 s at most)
//   tree 1001 0 2        # a tree view's item reached by child indices from the top
//                        # level (the third child of the first top item), selected
//   rclick 1001          # a right click on a tree view's selected item (its context menu)
//   png 1576 page.png    # a control as it shows now (0: the whole window), written as a
//                        # PNG picture; what other windows hide of it stays white
//
// A menu block answers the next pop-up menu tracked: `press ID` chooses the
// command (0 dismisses; a command the menu cannot give is not chosen); it
// has no other step. A menu shown while the next block is not a menu's is
// dismissed, as without a script.
//
// Each time a window waits, it runs the next step of its block; when its
// block is done and it still waits, it takes the next block, which must
// name it. A window that closes without ever waiting (a splash window
// whose timer fell due at once) passes over the next block when that
// names it. While work of another thread is in flight a window takes a
// block only if it names it. After the last block windows get the default
// answer. A window that meets a block naming another is cancelled,
// "script: expected A, got B" goes to standard error and the program ends
// with status 3; so does a step the window cannot carry out.
//
// In a sheet, text, select, check and press find the control on the
// active page first, then among the sheet's own buttons.
//
// Transcript, per window: `window N "caption"` (or `window box "caption"`,
// `window sheet "caption"`, whose controls are the active page's followed
// by the sheet's buttons), a line per control `  ID class "text"` followed by `checked`, `disabled`
// and `hidden` as they apply, and `  result R`. A tree view's line is followed by one line per
// item in the order of the tree, `  ID item DEPTH "text"` (0 for the top level). Texts escape
// \ " and bytes below 32.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DialogDriver.h"

namespace qv {

struct ScriptStep {
  enum Kind { Text, Select, Check, Press, Page, Key, Close, SysCommand, Wait, Tree, RightClick, Picture } kind = Wait;
  int id = 0;        // the control, the button, the page, the state or the command
  std::string text;  // Text, Select; Picture: the file
  std::vector<int> path;  // Tree: child indices from the top level
  UINT key = 0;      // Key
  UINT modifiers = 0;  // Key: MK_CONTROL, MK_SHIFT, MK_ALT
  int line = 0;
};

struct ScriptBlock {
  bool box = false;    // names a message box
  bool sheet = false;  // names a property sheet
  bool menu = false;   // answers a pop-up menu
  int templateId = 0;  // else the dialog's template number
  int line = 0;
  std::vector<ScriptStep> steps;
  std::string Name() const;
};

// A key as scripts name it: "ctrl+", "shift+" and "alt+" before a letter
// or digit, F1 to F24, or a key's name (escape, return or enter, tab,
// space, up, down, left, right, home, end, delete, backspace, insert,
// pageup or prior, pagedown or next), in any case. The virtual key and the
// modifiers for PostKey; false for a name it does not know.
bool ParseKeyName(std::string_view text, UINT* key, UINT* modifiers);

// Reads a script; false with "line N: why" for a line it does not know.
bool ParseDialogScript(std::string_view text, std::vector<ScriptBlock>* blocks, std::string* error);

// Answers modal windows from blocks (installed while it lives).
class DialogScript : public DialogDriver {
 public:
  explicit DialogScript(std::vector<ScriptBlock> blocks);
  ~DialogScript() override;
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  bool Answer(HWND dialog, const ShownDialog& shown) override;
  // A pop-up menu is tracked: a menu block next answers it.
  bool ChooseMenuItem(const ShownMenu& shown, UINT* command) override;
  // A modal window closes.
  void Closed(const ShownDialog& closing);
  // Blocks not taken yet.
  size_t RemainingBlocks() const { return blocks_.size() - taken_; }
  // Whether the waiting window is the script's to answer: its block has
  // steps left, or the next block names it. A program with answers of its
  // own gives the script first the windows it names.
  bool Claims(HWND dialog, const ShownDialog& shown);

 private:
  struct Running {
    HWND hwnd;
    ScriptBlock block;
    size_t next = 0;
  };
  Running* RunningFor(HWND dialog);
  void RunStep(HWND dialog, const ScriptBlock& block, const ScriptStep& step);

  std::vector<ScriptBlock> blocks_;  // oldest first
  size_t taken_ = 0;
  std::vector<Running> running_;
  DialogDriver* previous_;
};

// One transcript entry of a closing window.
std::string TranscriptEntry(const ShownDialog& closing);
// A text as the transcript quotes it: a text of the Windows code page in
// UTF-8, between double quotes, with quotes, backslashes and control
// characters escaped.
std::string TranscriptText(const std::string& text);

// A failed script: the message (without its "script: " prefix). The
// default writes "script: " and the message to standard error and ends
// the process with status 3, after the transcript has what it saw. Tests
// install their own (null: the default again; the reset registry too).
void SetScriptFailureHandler(std::function<void(const std::string& message)> handler);

// Reads QUORVEX_DIALOG_SCRIPT and QUORVEX_DIALOG_LOG and installs what
// they name for the rest of the process; a script that cannot be read or
// parsed fails as above. AfxWinMain calls it first.
void InstallDialogScriptFromEnvironment();
// The script installed from the environment, or null.
DialogScript* InstalledDialogScript();
// Sends the transcript to the file (truncated first); an empty path stops it.
bool StartDialogTranscript(const char* path);

}  // namespace qv
