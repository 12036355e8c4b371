/*
 * Turns a text script into answers for modal windows and pop-up menus, and writes a transcript of
 * modal windows as they close. ParseDialogScript builds blocks of steps; a DialogScript installs
 * itself as the dialog driver and works through them, one step for each Answer call, with taken_
 * as the cursor into the blocks that all windows and menus share. A process-wide Installed record
 * holds the environment's script, the script now active, the log and the failure handler. The
 * observer for closing windows is a plain function, so it reaches the script and the log through
 * that record. Failures go to Fail, which ends the process unless a handler is set; with a handler
 * it returns, so code after a Fail call must still leave things in order.
 */
#include "platform/DialogScript.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/CodePage.h"
#include "platform/ComboBox.h"
#include "platform/ListBox.h"
#include "platform/CrossThreadPosts.h"
#include "platform/ResetRegistry.h"
#include "platform/TreeView.h"
#include "platform/WindowInternal.h"
#include "platform/WindowLayer.h"
#include "platform/commctrl.h"

namespace qv {
namespace {

// In milliseconds; caps one wait step, so a timer due in 90000 ms is slept towards for 60000 ms
// and needs a further wait.
constexpr int kLongestWait = 60000;
// 16 << 20 is 16777216 bytes; a longer script is refused before it is parsed.
constexpr int kMaxScriptBytes = 16 << 20;

struct Installed {
  // Owns only the script installed from the environment; a script a test builds is owned by the
  // test and appears in active alone.
  std::unique_ptr<DialogScript> script;
  DialogScript* active = nullptr;  // the script answering now, installed or a test's
  // Null while no transcript is being written; WriteTranscript then does nothing.
  std::FILE* log = nullptr;
  // Empty means the default: message to standard error and exit status 3.
  std::function<void(const std::string&)> failure;
  bool registered = false;
};

// Registers the reset on first use. The flag is set before RegisterReset, and the reset itself
// calls I() again, also through the script's destructor, without registering twice.
Installed& I() {
  static Installed installed;
  if (!installed.registered) {
    installed.registered = true;
    RegisterReset("platform.dialogscript", [] {
      Installed& i = I();
      // The script's destructor clears active and gives back the driver, so the reset does not
      // have to touch either.
      i.script.reset();
      if (i.log) std::fclose(i.log);
      i.log = nullptr;
      i.failure = nullptr;
    });
  }
  return installed;
}

struct KeyName {
  const char* name;
  UINT key;
};

// Several names may share a key (return and enter, pageup and prior). Letters, digits and F keys
// are not listed because ParseKeyName works them out before it looks here.
const KeyName kKeys[] = {
    {"escape", VK_ESCAPE}, {"return", VK_RETURN}, {"enter", VK_RETURN},   {"tab", VK_TAB},       {"space", VK_SPACE},
    {"up", VK_UP},         {"down", VK_DOWN},     {"left", VK_LEFT},      {"right", VK_RIGHT},   {"home", VK_HOME},
    {"end", VK_END},       {"delete", VK_DELETE}, {"backspace", VK_BACK}, {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT},
    {"prior", VK_PRIOR},   {"next", VK_NEXT},     {"insert", VK_INSERT},
};

// Accepts a word only if it is a decimal number to its last character: "12" and "-3" pass, while
// "12x", "+5", an empty word and a value too large for int fail. Negative values pass, so callers
// that need an index check the sign themselves. The output may have been written even on failure.
bool ParseNumber(std::string_view word, int* out) {
  if (word.empty()) return false;
  auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), *out);
  return ec == std::errc() && p == word.data() + word.size();
}

// The first word of the text and the rest after the blanks that follow it.
std::string_view TakeWord(std::string_view* text) {
  // The word returned is a view into the caller's text, so it must not outlive that buffer. With
  // no word left the result is empty, which callers use as the end of the line.
  size_t start = text->find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    *text = {};
    return {};
  }
  size_t end = text->find_first_of(" \t", start);
  std::string_view word = text->substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  *text = end == std::string_view::npos ? std::string_view() : text->substr(end);
  return word;
}

// A line without its comment: "#" at the start or after a blank begins
// one, unless written "\#".
std::string WithoutComment(std::string_view line) {
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '\\' && i + 1 < line.size() && line[i + 1] == '#') {
      // The escape is kept as written, because ParseText turns "\#" into "#" later; dropping the
      // backslash here would be too early for that.
      out += "\\#";
      ++i;
      continue;
    }
    // A "#" inside a word stays: "text 5 a#b" is kept whole, while "text 5 a # b" becomes "text 5
    // a" once the trailing blanks are cut.
    if (!quoted && c == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) break;
    out += c;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\r')) out.pop_back();
  return out;
}

// The rest of a line as a text: "quoted" with \" \\ \n \r \t, or as it
// stands with \# for "#".
bool ParseText(std::string_view rest, std::string* out) {
  size_t start = rest.find_first_not_of(" \t");
  rest = start == std::string_view::npos ? std::string_view() : rest.substr(start);
  out->clear();
  // Text that does not open with a quote is taken as it stands apart from "\#", so other
  // backslashes, as in a path, survive.
  if (rest.empty() || rest[0] != '"') {
    for (size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == '#') ++i;
      *out += rest[i];
    }
    return true;
  }
  for (size_t i = 1; i < rest.size(); ++i) {
    char c = rest[i];
    // The closing quote must end the line: "abc" followed by more characters is refused, as is a
    // text whose quote never closes.
    if (c == '"') return i + 1 == rest.size();
    if (c == '\\' && i + 1 < rest.size()) {
      char e = rest[++i];
      *out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
      continue;
    }
    *out += c;
  }
  return false;
}

void WriteTranscript(const ShownDialog& closing);

// A window being cancelled has its entry written before the program ends;
// when a test's handler returns, its loop writes the entry as it closes.
void Fail(const std::string& message, const ShownDialog* cancelled = nullptr) {
  Installed& i = I();
  if (i.failure) {
    i.failure(message);
    return;
  }
  // The process is about to end, so the window's loop will never reach OnModalClosed; without this
  // its entry would be lost.
  if (cancelled) WriteTranscript(*cancelled);
  if (i.log) std::fflush(i.log);
  std::fprintf(stderr, "script: %s\n", message.c_str());
  std::fflush(stderr);
  // _Exit runs no destructors and need not flush open streams, hence the explicit flushes before
  // it.
  std::_Exit(3);
}

// Every modal window's close goes to the transcript and the script.
void OnModalClosed(const ShownDialog& closing) {
  // active may be null, for instance when only a transcript was asked for; the entry is written
  // all the same.
  Installed& i = I();
  if (i.active) i.active->Closed(closing);
  WriteTranscript(closing);
}

void WriteTranscript(const ShownDialog& closing) {
  Installed& i = I();
  if (!i.log) return;
  std::string entry = TranscriptEntry(closing);
  std::fwrite(entry.data(), 1, entry.size(), i.log);
  // Flushed after each entry so that the file is complete up to the last closed window even if the
  // program ends abruptly.
  std::fflush(i.log);
}

// Window texts are in the Windows code page; the transcript, like every
// other text the programs print, is UTF-8.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  // Taken as unsigned char so that UTF-8 bytes from 0x80 up count as large values and pass
  // through; as negative chars they would fall into the branch for control characters.
  for (unsigned char c : Cp1252ToUtf8(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      char hex[8];
      // For example, the byte 7 is written as \x07.
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// A menu block matches no window, so a dialog that waits while a menu block is next counts as a
// mismatch. A numbered block matches only a template's dialog, so "window 0" does not match a
// message box although its templateId is 0.
bool Names(const ScriptBlock& block, const ShownDialog& shown) {
  if (block.menu) return false;
  if (block.box) return shown.messageBox;
  if (block.sheet) return shown.propertySheet;
  return !shown.messageBox && !shown.propertySheet && shown.templateId == block.templateId;
}

// Uses the same words as ScriptBlock::Name, so that the two sides of "expected A, got B" can be
// compared.
std::string WindowName(const ShownDialog& shown) {
  return shown.messageBox ? "box" : shown.propertySheet ? "sheet" : std::to_string(shown.templateId);
}

// Work of another thread that will post without anyone acting, or a post
// that has come.
bool WorkInFlight() { return win::CrossThreadWorkPending(); }

// Until the next timer falls due or another thread posts, 60 s at most.
void WaitForSomething() {
  int wait = TimeToNextTimer();
  // With a manual clock and no foreign work, sleeping would change nothing, so the clock is moved
  // by exactly the time to the next timer and the step ends at once.
  if (IsManualClock() && !WorkInFlight()) {
    // The tests' clock moves only when told: on to the next timer.
    if (wait > 0) AdvanceClock(DWORD(wait));
    return;
  }
  // A negative wait stands for no timer; with no other thread's work either, nothing could end the
  // wait, so it returns immediately.
  if (wait < 0 && !WorkInFlight()) return;
  // Under a manual clock the time to the next timer says nothing about real time, so the wait for
  // another thread's post gets the full limit.
  if (wait < 0 || wait > kLongestWait || IsManualClock()) wait = kLongestWait;
  if (WorkInFlight())
    win::WaitForCrossThreadPost(wait);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
}

}  // namespace

std::string ScriptBlock::Name() const {
  return box ? "box" : sheet ? "sheet" : menu ? "menu" : std::to_string(templateId);
}

bool ParseKeyName(std::string_view text, UINT* key, UINT* modifiers) {
  *key = *modifiers = 0;
  static const struct {
    const char* prefix;
    UINT flag;
  } kModifiers[] = {{"ctrl+", MK_CONTROL}, {"shift+", MK_SHIFT}, {"alt+", MK_ALT}};
  // Passes repeat until one strips nothing, which allows the prefixes in any order: "alt+ctrl+x"
  // loses "alt+" in the first pass, "ctrl+" in the second, and "x" is left.
  for (bool more = true; more;) {
    more = false;
    for (const auto& m : kModifiers) {
      const size_t n = std::strlen(m.prefix);
      // The size must exceed the prefix, so "ctrl+" alone is not stripped to nothing but fails as
      // an unknown key. The test also keeps strncasecmp inside the view, which has no terminating
      // null.
      if (text.size() > n && strncasecmp(text.data(), m.prefix, n) == 0) {
        *modifiers |= m.flag;
        text.remove_prefix(n);
        more = true;
      }
    }
  }
  if (text.size() == 1 && std::isalnum(static_cast<unsigned char>(text[0]))) {
    *key = UINT(std::toupper(static_cast<unsigned char>(text[0])));
    return true;
  }
  int f = 0;
  // A lone "f" was already taken as the letter above. "F5" gives VK_F1 + 4; "F25" is out of range
  // and ends as an unknown name.
  if (text.size() > 1 && (text[0] == 'F' || text[0] == 'f') && ParseNumber(text.substr(1), &f) && f >= 1 && f <= 24) {
    *key = VK_F1 + UINT(f - 1);
    return true;
  }
  for (const KeyName& k : kKeys)
    if (text.size() == std::strlen(k.name) && strncasecmp(text.data(), k.name, text.size()) == 0) {
      *key = k.key;
      return true;
    }
  return false;
}

bool ParseDialogScript(std::string_view text, std::vector<ScriptBlock>* blocks, std::string* error) {
  // Blocks are collected here and handed over only at the end, so a failed parse leaves the
  // caller's vector as it was.
  std::vector<ScriptBlock> out;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string line = WithoutComment(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank and comment lines are counted too, so the numbers in messages match the file.
    ++lineNo;
    // rest and the words cut from it point into line, which lives for one turn of the loop;
    // whatever a step keeps is copied.
    std::string_view rest = line;
    std::string_view word = TakeWord(&rest);
    if (word.empty()) continue;
    if (word == "window") {
      ScriptBlock b;
      b.line = lineNo;
      std::string_view name = TakeWord(&rest);
      if (name == "box")
        b.box = true;
      else if (name == "sheet")
        b.sheet = true;
      else if (name == "menu")
        b.menu = true;
      else if (!ParseNumber(name, &b.templateId))
        return fail("window wants a template number, box, sheet or menu");
      if (!TakeWord(&rest).empty()) return fail("window wants one name");
      out.push_back(std::move(b));
      continue;
    }
    if (out.empty()) return fail(std::string(word) + " before the first window");
    ScriptStep s;
    s.line = lineNo;
    if (word == "text" || word == "select") {
      s.kind = word == "text" ? ScriptStep::Text : ScriptStep::Select;
      if (!ParseNumber(TakeWord(&rest), &s.id)) return fail(std::string(word) + " wants a control id");
      if (!ParseText(rest, &s.text)) return fail("unterminated text");
      if (s.kind == ScriptStep::Select && s.text.empty()) return fail("select wants the entry's text");
    } else if (word == "check") {
      s.kind = ScriptStep::Check;
      int state = -1;
      if (!ParseNumber(TakeWord(&rest), &s.id) || !ParseNumber(TakeWord(&rest), &state) || state < 0 || state > 1)
        return fail("check wants a control id and 0 or 1");
      // The wanted state goes into key, because id already holds the control; RunStep compares it
      // with BM_GETCHECK.
      s.key = UINT(state);
    } else if (word == "press") {
      s.kind = ScriptStep::Press;
      std::string_view b = TakeWord(&rest);
      if (b == "ok") s.id = IDOK;
      else if (b == "yes") s.id = IDYES;
      else if (b == "no") s.id = IDNO;
      else if (b == "cancel") s.id = IDCANCEL;
      else if (!ParseNumber(b, &s.id)) return fail("press wants a button id or ok, yes, no, cancel");
    } else if (word == "key") {
      s.kind = ScriptStep::Key;
      std::string_view name = TakeWord(&rest);
      if (!ParseKeyName(name, &s.key, &s.modifiers)) return fail("unknown key " + std::string(name));
    } else if (word == "page") {
      s.kind = ScriptStep::Page;
      if (!ParseNumber(TakeWord(&rest), &s.id) || s.id < 0) return fail("page wants a tab's index");
    } else if (word == "close") {
      s.kind = ScriptStep::Close;
    } else if (word == "syscommand") {
      s.kind = ScriptStep::SysCommand;
      if (!ParseNumber(TakeWord(&rest), &s.id) || s.id < 0) return fail("syscommand wants a number");
    } else if (word == "wait") {
      s.kind = ScriptStep::Wait;
    } else if (word == "tree") {
      s.kind = ScriptStep::Tree;
      if (!ParseNumber(TakeWord(&rest), &s.id)) return fail("tree wants a control id and child indices");
      for (std::string_view index = TakeWord(&rest); !index.empty(); index = TakeWord(&rest)) {
        int i = -1;
        if (!ParseNumber(index, &i) || i < 0) return fail("tree wants a control id and child indices");
        // The indices are kept in order from the top level down; at least one is required, since a
        // tree step with no path would select nothing.
        s.path.push_back(i);
      }
      if (s.path.empty()) return fail("tree wants a control id and child indices");
    } else if (word == "rclick") {
      s.kind = ScriptStep::RightClick;
      if (!ParseNumber(TakeWord(&rest), &s.id)) return fail("rclick wants a control id");
    } else if (word == "png") {
      s.kind = ScriptStep::Picture;
      if (!ParseNumber(TakeWord(&rest), &s.id) || s.id < 0 || !ParseText(rest, &s.text) || s.text.empty())
        return fail("png wants a control id (0: the window) and a file");
    } else {
      return fail("unknown step " + std::string(word));
    }
    // Checked before the step is added: the first press finds the block empty and passes, while a
    // second press or any other kind of step is refused.
    if (out.back().menu && (s.kind != ScriptStep::Press || !out.back().steps.empty()))
      return fail("a menu takes one press");
    // These three kinds take the rest of the line as text. ParseText gets rest by value and leaves
    // it unread here, so without the exception their own text would be reported as surplus.
    if (s.kind != ScriptStep::Text && s.kind != ScriptStep::Select && s.kind != ScriptStep::Picture &&
        !TakeWord(&rest).empty())
      return fail("too much on the line");
    out.back().steps.push_back(std::move(s));
  }
  *blocks = std::move(out);
  return true;
}

// previous_ is read in the initializer list, before the body replaces the driver, so the
// destructor can put the earlier one back. That earlier driver is not owned and must still exist
// then.
DialogScript::DialogScript(std::vector<ScriptBlock> blocks) : blocks_(std::move(blocks)), previous_(GetDialogDriver()) {
  SetDialogDriver(this);
  I().active = this;
  SetModalClosedObserver(OnModalClosed);
}

DialogScript::~DialogScript() {
  // Restores only if this script is still the driver, so one installed later is not displaced. The
  // close observer stays in place, and OnModalClosed copes with a null active.
  if (GetDialogDriver() == this) SetDialogDriver(previous_);
  if (I().active == this) I().active = nullptr;
}

void DialogScript::Closed(const ShownDialog& closing) {
  // A window with a running entry took its block when it waited, so its closing must not use up
  // another one.
  if (RunningFor(closing.hwnd) || taken_ >= blocks_.size()) return;
  // With blocks 10 and 20, a window 10 that closes without waiting moves taken_ from 0 to 1;
  // otherwise window 20 would later meet block 10 and fail.
  if (Names(blocks_[taken_], closing)) ++taken_;
}

// Only asks: no block is taken and no step is run, so Answer can follow with the same outcome.
bool DialogScript::Claims(HWND dialog, const ShownDialog& shown) {
  if (const Running* r = RunningFor(dialog); r && r->next < r->block.steps.size()) return true;
  return taken_ < blocks_.size() && Names(blocks_[taken_], shown);
}

DialogScript::Running* DialogScript::RunningFor(HWND dialog) {
  // Entries of destroyed windows go first, so a new window that gets a reused handle is less
  // likely to inherit an old block. The pointer returned is into running_ and holds only until
  // that vector next changes.
  std::erase_if(running_, [](const Running& r) { return !IsWindow(r.hwnd); });
  for (Running& r : running_)
    if (r.hwnd == dialog) return &r;
  return nullptr;
}

bool DialogScript::ChooseMenuItem(const ShownMenu&, UINT* command) {
  // When the next block is not a menu's it stays untaken, and false leaves the menu to be
  // dismissed by default.
  if (taken_ >= blocks_.size() || !blocks_[taken_].menu) return false;
  // The reference stays good after the increment because blocks_ does not change once the script
  // is built. A menu block with no press gives command 0, which dismisses.
  const ScriptBlock& block = blocks_[taken_++];
  *command = block.steps.empty() ? 0 : UINT(block.steps[0].id);
  return true;
}

// Runs at most one step and returns, so the modal loop can deliver what the step caused before it
// asks again. False hands the window to the default answer.
bool DialogScript::Answer(HWND dialog, const ShownDialog& shown) {
  Running* r = RunningFor(dialog);
  if (!r || r->next >= r->block.steps.size()) {
    // The window waits with nothing left to do: its next block.
    if (taken_ >= blocks_.size()) return false;
    const ScriptBlock& next = blocks_[taken_];
    if (!Names(next, shown)) {
      // A mismatch is not yet a failure while another thread may still post; the block stays for a
      // later turn.
      if (WorkInFlight()) return false;
      // Taken while the window still exists. The result is filled in by hand because the modal
      // loop has not ended and has none to give.
      ShownDialog cancelled = SnapshotDialog(dialog);
      cancelled.result = IDCANCEL;
      Fail("expected " + next.Name() + ", got " + WindowName(shown), &cancelled);
      // Reached only when a failure handler returned; the window is closed so that it does not
      // wait again on the same mismatch.
      EndDialog(dialog, IDCANCEL);
      return true;
    }
    if (!r) {
      running_.push_back({dialog, next, 0});
      r = &running_.back();
    } else {
      // The same window goes on with a further block, so its entry is reused and starts again at
      // step 0.
      r->block = next;
      r->next = 0;
    }
    // Counted before any step runs, so a window or menu opened by the first step finds the
    // following block as its own.
    ++taken_;
    // A block without steps uses up this turn and does nothing; if the window waits again, it
    // takes the next block.
    if (r->block.steps.empty()) return true;
  }
  // Copied: the step may open windows that take blocks of their own.
  ScriptBlock block = r->block;
  // next moves on before the step runs. A nested window may add to or erase from running_, which
  // would leave r dangling, so r is not used after this line.
  ScriptStep step = block.steps[r->next++];
  RunStep(dialog, block, step);
  return true;
}

void DialogScript::RunStep(HWND dialog, const ScriptBlock& block, const ScriptStep& step) {
  auto where = "line " + std::to_string(step.line) + ": window " + block.Name() + " ";
  auto control = [&]() -> HWND {
    // A sheet's controls are its active page's first, then its own.
    HWND c = nullptr;
    if (win::IsPropertySheetWindow(dialog))
      c = GetDlgItem(reinterpret_cast<HWND>(SendMessage(dialog, PSM_GETCURRENTPAGEHWND, 0, 0)), step.id);
    if (!c) c = GetDlgItem(dialog, step.id);
    // With a failure handler set this returns null, so each use of control() tests the result
    // before sending to it.
    if (!c) Fail(where + "has no control " + std::to_string(step.id));
    return c;
  };
  switch (step.kind) {
    case ScriptStep::Text:
      if (HWND c = control()) SetWindowText(c, step.text.c_str());
      return;
    case ScriptStep::Select: {
      HWND c = control();
      if (!c) return;
      // A combo box or a list box: both tell their parent with code 1.
      char cls[16] = {};
      GetClassName(c, cls, sizeof cls);
      UINT selectString = strcasecmp(cls, "ListBox") == 0 ? LB_SELECTSTRING : CB_SELECTSTRING;
      // The start index -1 searches from the first entry, whatever is selected now; a negative
      // answer means no entry matched.
      if (SendMessage(c, selectString, WPARAM(-1), reinterpret_cast<LPARAM>(step.text.c_str())) < 0) {
        Fail(where + "has no entry " + step.text + " in " + std::to_string(step.id));
        return;
      }
      static_assert(LBN_SELCHANGE == CBN_SELCHANGE);
      // Selecting by message does not notify the parent as a user's choice does, so the
      // notification is sent here; without it the dialog's handler would not run.
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(step.id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(c));
      return;
    }
    case ScriptStep::Check: {
      HWND c = control();
      if (!c) return;
      // Clicked only if the state differs, since clicking a check box already in the wanted state
      // would toggle it away from it.
      if (SendMessage(c, BM_GETCHECK, 0, 0) != LRESULT(step.key)) SendMessage(c, BM_CLICK, 0, 0);
      // A button that does not check itself is set as its handler would.
      if (IsWindow(c) && SendMessage(c, BM_GETCHECK, 0, 0) != LRESULT(step.key))
        SendMessage(c, BM_SETCHECK, step.key, 0);
      return;
    }
    case ScriptStep::Press:
      if (HWND c = control()) SendMessage(c, BM_CLICK, 0, 0);
      return;
    case ScriptStep::Key:
      PostKey(step.key, step.modifiers);
      return;
    case ScriptStep::Page: {
      // A click on the tab, as a person gives it.
      HWND tabs = nullptr;
      // Looks among the window's direct children and stops at the first tab control; a window
      // without one fails with the same message as an index past the last tab.
      for (HWND c = GetWindow(dialog, GW_CHILD); c && !tabs; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32];
        if (GetClassName(c, cls, sizeof cls) && !std::strcmp(cls, WC_TABCONTROL)) tabs = c;
      }
      RECT tab{};
      if (!tabs || !SendMessage(tabs, TCM_GETITEMRECT, WPARAM(step.id), reinterpret_cast<LPARAM>(&tab))) {
        Fail(where + "has no page " + std::to_string(step.id));
        return;
      }
      // The middle of the tab: a rectangle from 60 to 120 across and 2 to 22 down gives the point
      // 90, 12.
      const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
      SendMessage(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
      // The button press may already have closed the window through its handlers, so the tab
      // control is checked before the release.
      if (IsWindow(tabs)) SendMessage(tabs, WM_LBUTTONUP, 0, at);
      return;
    }
    case ScriptStep::Close:
      // Posted rather than sent, so Answer returns first and the modal loop delivers the command.
      PostMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
    case ScriptStep::SysCommand:
      PostMessage(dialog, WM_SYSCOMMAND, WPARAM(step.id), 0);
      return;
    case ScriptStep::Wait:
      WaitForSomething();
      return;
    case ScriptStep::Tree: {
      HWND c = control();
      if (!c) return;
      auto next = [&](UINT code, HTREEITEM item) {
        return reinterpret_cast<HTREEITEM>(SendMessage(c, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
      };
      HTREEITEM item = nullptr;
      // For the path 0 2, level 0 takes the first top item and makes no moves; level 1 takes its
      // first child and moves on twice, to the third child. Running out of siblings or children
      // leaves item null, which fails with the index and depth.
      for (size_t level = 0; level < step.path.size(); ++level) {
        item = next(level == 0 ? TVGN_ROOT : TVGN_CHILD, item);
        for (int i = 0; i < step.path[level] && item; ++i) item = next(TVGN_NEXT, item);
        if (!item) {
          Fail(where + "has no item " + std::to_string(step.path[level]) + " at depth " + std::to_string(level) +
               " in " + std::to_string(step.id));
          return;
        }
      }
      // Sent to the control itself, so the selection goes through the tree view's own handling.
      SendMessage(c, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      return;
    }
    case ScriptStep::Picture: {
      HWND c = step.id ? control() : dialog;
      // A null c means control() has already reported the failure, so it is not reported a second
      // time.
      if (c && !SaveWindowAreaAsPng(c, step.text.c_str())) Fail(where + "could not write " + step.text);
      return;
    }
    case ScriptStep::RightClick: {
      HWND c = control();
      if (!c) return;
      // A right click in the middle of the selected item's row, shown first.
      HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessage(c, TVM_GETNEXTITEM, TVGN_CARET, 0));
      RECT r{};  // names the item as it is asked
      // TVM_GETITEMRECT reads the item's handle from the start of the same RECT it then fills.
      std::memcpy(&r, &item, sizeof item);
      // Scrolls before the rectangle is asked for, so the coordinates are those of the row where
      // it now stands.
      if (item) SendMessage(c, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
      if (!item || !SendMessage(c, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) {
        Fail(where + "has no selected item in " + std::to_string(step.id));
        return;
      }
      // A label wider than the control is clicked in its part that shows.
      RECT client{};
      GetClientRect(c, &client);
      // A label from 20 to 400 in a client area 200 wide is clicked at (20 + 200) / 2 = 110; its
      // true middle, 210, would lie outside the control.
      const LPARAM at = MAKELPARAM((r.left + std::min(r.right, client.right)) / 2, (r.top + r.bottom) / 2);
      SendMessage(c, WM_RBUTTONDOWN, MK_RBUTTON, at);
      if (IsWindow(c)) SendMessage(c, WM_RBUTTONUP, 0, at);
      return;
    }
  }
}

std::string TranscriptText(const std::string& text) { return Quoted(text); }

std::string TranscriptEntry(const ShownDialog& closing) {
  std::string out = "window " + WindowName(closing) + " " + Quoted(closing.caption) + "\n";
  for (const ShownControl& c : closing.controls) {
    out += "  " + std::to_string(c.id) + " " + c.className + " " + Quoted(c.text);
    // Only BST_CHECKED is marked, so a button in the indeterminate state reads like an unchecked
    // one.
    if (c.className == "Button" && c.check == BST_CHECKED) out += " checked";
    if (!c.enabled) out += " disabled";
    // Tests the control's own style bit, so a visible control inside a hidden parent is not marked
    // hidden.
    if (!(c.style & WS_VISIBLE)) out += " hidden";
    out += "\n";
    for (const ShownControl::TreeItem& item : c.treeItems)
      out += "  " + std::to_string(c.id) + " item " + std::to_string(item.depth) + " " + Quoted(item.text) + "\n";
  }
  return out + "  result " + std::to_string(closing.result) + "\n";
}

void SetScriptFailureHandler(std::function<void(const std::string& message)> handler) {
  I().failure = std::move(handler);
}

bool StartDialogTranscript(const char* path) {
  Installed& i = I();
  // The old file is closed first in every case, so if the new one cannot be opened no transcript
  // is written at all.
  if (i.log) std::fclose(i.log);
  i.log = nullptr;
  if (!path || !*path) return true;
  i.log = std::fopen(path, "w");
  if (!i.log) return false;
  // Needed for a transcript without a script, since otherwise only the DialogScript constructor
  // sets this observer.
  SetModalClosedObserver(OnModalClosed);
  return true;
}

void InstallDialogScriptFromEnvironment() {
  // The transcript is opened before the script is read, so it is ready before any scripted window
  // can close.
  if (const char* log = std::getenv("QUORVEX_DIALOG_LOG"); log && *log && !StartDialogTranscript(log))
    Fail(std::string("cannot write the transcript ") + log);
  const char* path = std::getenv("QUORVEX_DIALOG_SCRIPT");
  if (!path || !*path) return;
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in) {
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  // Covers a file that did not open as well as one that is too long. An empty file is accepted and
  // gives no blocks, so windows get the default answer.
  if (!in || text.size() > size_t(kMaxScriptBytes)) {
    Fail(std::string("cannot read ") + path);
    return;
  }
  std::vector<ScriptBlock> blocks;
  std::string error;
  if (!ParseDialogScript(text, &blocks, &error)) {
    Fail(std::string(path) + ": " + error);
    return;
  }
  // The constructor makes the script the current driver; storing it here keeps it alive until the
  // reset or the end of the process.
  I().script = std::make_unique<DialogScript>(std::move(blocks));
}

DialogScript* InstalledDialogScript() { return I().script.get(); }

}  // namespace qv
