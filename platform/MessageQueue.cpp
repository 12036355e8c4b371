// The message queue: the clock, sent and posted messages, timers, the
// order in which a loop receives them, and modal loops with their driver.
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <thread>

#include "platform/CrossThreadPosts.h"
#include "platform/DialogDriver.h"
#include "platform/ResetRegistry.h"
#include "platform/ResourceModule.h"
#include "platform/TreeView.h"
#include "platform/WindowInternal.h"
#include "platform/WindowLayer.h"
#include "platform/WorkInFlight.h"
#include "platform/commctrl.h"

namespace qv::win {
namespace {

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  DWORD due;
};

struct ModalFrame {
  HWND hwnd;
  bool ended = false;
  INT_PTR result = 0;
};

struct QueueState {
  std::deque<MSG> posted;
  std::vector<Timer> timers;
  UINT_PTR nextThreadTimerId = 1;
  bool quitPosted = false;
  int quitCode = 0;
  DWORD lastMessageTime = 0;
  bool manualClock = false;
  DWORD manualNow = 0;
  std::vector<ModalFrame> modal;
  std::map<HWND, INT_PTR> endedEarly;  // EndModalLoop before its loop started
  DialogDriver* driver = nullptr;
  std::vector<ShownDialog> shown;
  PreTranslateHook preTranslate = nullptr;
  ModalClosedObserver closedObserver = nullptr;
  bool registeredReset = false;
};

QueueState& Q() {
  static QueueState q;
  if (!q.registeredReset) {
    q.registeredReset = true;
    qv::RegisterReset("platform.messagequeue", [] {
      QueueState& s = Q();
      s.posted.clear();
      s.timers.clear();
      s.nextThreadTimerId = 1;
      s.quitPosted = false;
      s.manualClock = false;
      s.manualNow = 0;
      s.endedEarly.clear();
      s.driver = nullptr;
      s.shown.clear();
      s.closedObserver = nullptr;
      DropCrossThreadPosts();
    });
  }
  return q;
}

DWORD Now() {
  QueueState& q = Q();
  if (q.manualClock) return q.manualNow;
  using namespace std::chrono;
  return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Tick arithmetic wraps like GetTickCount: "due" when now is at or past it.
bool IsDue(DWORD due, DWORD now) { return int32_t(now - due) >= 0; }

bool Matches(HWND filter, HWND hwnd) { return !filter || filter == hwnd || IsChild(filter, hwnd); }

bool InRange(UINT message, UINT min, UINT max) { return (min == 0 && max == 0) || (message >= min && message <= max); }

MSG Make(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{hwnd, message, wParam, lParam, Now(), {}};
  GetCursorPos(&m.pt);
  return m;
}

// Windows hands a loop its messages in this order: posted messages, then
// WM_PAINT for a window that needs it, then WM_TIMER for a due timer.
bool NextMessage(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  QueueState& q = Q();
  // Posts from other threads join the queue as they are taken.
  for (const CrossThreadPost& p : TakeCrossThreadPosts())
    if (!p.hwnd || IsWindow(p.hwnd)) q.posted.push_back(Make(p.hwnd, p.message, p.wParam, p.lParam));
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (it->hwnd && !Matches(filter, it->hwnd)) continue;
    if (!it->hwnd && filter) continue;
    if (!InRange(it->message, min, max)) continue;
    *msg = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  if (q.quitPosted && !filter && InRange(WM_QUIT, min, max)) {
    *msg = Make(nullptr, WM_QUIT, WPARAM(q.quitCode), 0);
    if (remove) q.quitPosted = false;
    return true;
  }
  if (InRange(WM_PAINT, min, max)) {
    while (HWND h = FindWindowToPaint(filter)) {
      Window* w = Find(h);
      if (w->hasUpdate) {
        *msg = Make(h, WM_PAINT, 0, 0);
        return true;
      }
      // Only the frame needs drawing: that is no message of the queue.
      if (!remove) break;
      w->ncDirty = false;
      SendMessage(h, WM_NCPAINT, 1, 0);
    }
  }
  if (InRange(WM_TIMER, min, max)) {
    DWORD now = Now();
    for (Timer& t : q.timers) {
      if (!IsDue(t.due, now) || (t.hwnd && !Matches(filter, t.hwnd)) || (!t.hwnd && filter)) continue;
      *msg = Make(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc));
      // One WM_TIMER however late the loop is; the next falls one period on.
      if (remove) t.due = now + t.elapse;
      return true;
    }
  }
  return false;
}

constexpr int kBusyLimit = 1000;
constexpr int kWorkSlice = 50;  // ms a modal loop waits for work in flight

// How long until the next timer on the system clock is due; -1 when there
// is none (or the clock is the tests' manual one, which waiting cannot move).
int MillisecondsToNextTimer() {
  QueueState& q = Q();
  if (q.manualClock || q.timers.empty()) return -1;
  DWORD now = Now();
  DWORD wait = 0x7FFFFFFF;
  for (const Timer& t : q.timers) wait = std::min<DWORD>(wait, IsDue(t.due, now) ? 0 : t.due - now);
  return int(wait);
}

bool PreTranslate(MSG* msg) {
  PreTranslateHook hook = Q().preTranslate;
  return hook && hook(msg);
}

ModalFrame* FindFrame(HWND hwnd) {
  auto& frames = Q().modal;
  for (auto it = frames.rbegin(); it != frames.rend(); ++it)
    if (it->hwnd == hwnd) return &*it;
  return nullptr;
}

// Returns true when the driver or the default answer acted.
bool DriverTurn(HWND dialog, ShownDialog& record, int turn) {
  if (turn == 0) {
    record = SnapshotDialog(dialog);
  }
  DialogDriver* driver = Q().driver;
  // A driver that keeps acting without ending the dialog is cut short.
  if (driver && turn < 1000 && driver->Answer(dialog, record)) return true;
  if (!record.answeredByDefault) {
    record.answeredByDefault = true;
    record.defaultPressed = AnswerWithDefault(dialog);
    return true;
  }
  return false;
}

}  // namespace

void DropQueuedMessages(HWND hwnd) {
  std::erase_if(Q().posted, [&](const MSG& m) { return m.hwnd == hwnd; });
  Q().endedEarly.erase(hwnd);
}

void DropTimers(HWND hwnd) {
  std::erase_if(Q().timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace qv::win

using namespace qv::win;

namespace qv {

void UseManualClock(DWORD start) {
  Q().manualClock = true;
  Q().manualNow = start;
}

void UseSystemClock() { Q().manualClock = false; }

bool IsManualClock() { return Q().manualClock; }

void AdvanceClock(DWORD milliseconds) { Q().manualNow += milliseconds; }

int TimeToNextTimer() {
  QueueState& q = Q();
  if (q.timers.empty()) return -1;
  DWORD now = Now();
  DWORD wait = 0x7FFFFFFF;
  for (const Timer& t : q.timers) wait = std::min<DWORD>(wait, IsDue(t.due, now) ? 0 : t.due - now);
  return int(wait);
}

void SetPreTranslateHook(PreTranslateHook hook) { Q().preTranslate = hook; }

bool PreTranslateMessage(MSG* msg) { return msg && PreTranslate(msg); }

int PumpMessages() {
  MSG msg;
  int n = 0;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    ++n;
    if (PreTranslate(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return n;
}

void EndModalLoop(HWND hwnd, INT_PTR result) {
  if (ModalFrame* f = FindFrame(hwnd)) {
    f->ended = true;
    f->result = result;
  } else {
    Q().endedEarly[hwnd] = result;
  }
}

INT_PTR RunModalLoop(HWND dialog) {
  QueueState& q = Q();
  if (!IsWindow(dialog)) return -1;
  ModalFrame frame{dialog};
  if (auto it = q.endedEarly.find(dialog); it != q.endedEarly.end()) {
    frame.ended = true;
    frame.result = it->second;
    q.endedEarly.erase(it);
  }
  q.modal.push_back(frame);
  ShownDialog record;
  int turn = 0;
  int busy = 0;  // messages since the queue was last idle
  bool gone = false;
  bool quit = false;
  for (;;) {
    ModalFrame* f = FindFrame(dialog);
    if (f->ended) break;
    if (!IsWindow(dialog)) {
      gone = true;
      break;
    }
    MSG msg;
    // A queue that never empties (a window that invalidates itself as it
    // paints) still gives the driver its turn now and then.
    if (++busy <= kBusyLimit && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The loop ends and leaves WM_QUIT for the loop outside it.
        quit = true;
        PostQuitMessage(int(msg.wParam));
        break;
      }
      if (!PreTranslate(&msg) && !IsDialogMessage(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      continue;
    }
    busy = 0;
    if (CrossThreadWorkPending()) {
      // Work of another thread will post its end: the driver may act
      // between slices, the default answer waits.
      if (turn == 0 && !record.hwnd) record = SnapshotDialog(dialog);
      DialogDriver* driver = q.driver;
      if (driver && driver->Answer(dialog, record)) continue;
      // On the display the person's input is read between slices as well.
      if (x11::IsPresented(dialog))
        x11::WaitForEvents(kWorkSlice);
      else
        WaitForCrossThreadPost(kWorkSlice);
      continue;
    }
    // A dialog on the display waits for the person.
    if (x11::IsPresented(dialog)) {
      x11::WaitForEvents(MillisecondsToNextTimer());
      continue;
    }
    if (DriverTurn(dialog, record, turn++)) continue;
    // Neither the driver nor the default answer ended the dialog: nothing
    // may wait for a person, so it ends as cancelled.
    f->ended = true;
    f->result = IDCANCEL;
  }
  ModalFrame* f = FindFrame(dialog);
  INT_PTR result = gone || quit ? -1 : f->result;
  if (quit && f->ended) result = f->result;
  q.modal.erase(q.modal.begin() + (f - q.modal.data()));
  if (turn == 0) record = SnapshotDialog(dialog);
  record.result = result;
  if (q.closedObserver) {
    ShownDialog closing = IsWindow(dialog) ? SnapshotDialog(dialog) : record;
    closing.result = result;
    q.closedObserver(closing);
  }
  q.shown.push_back(std::move(record));
  return result;
}

int ModalLoopDepth() { return int(Q().modal.size()); }

void SetDialogDriver(DialogDriver* driver) { Q().driver = driver; }
void SetModalClosedObserver(ModalClosedObserver observer) { Q().closedObserver = observer; }
DialogDriver* GetDialogDriver() { return Q().driver; }
const std::vector<ShownDialog>& ShownDialogs() { return Q().shown; }
void ClearShownDialogs() { Q().shown.clear(); }

const ShownControl* ShownDialog::Control(int id) const {
  for (const ShownControl& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

namespace {

// A tree view's items in the order of the tree, each with its depth: the
// walk goes down to a first child, else on to the next sibling, else up
// until an ancestor has one, so it needs no stack however deep the tree.
std::vector<ShownControl::TreeItem> TreeItems(HWND tree) {
  std::vector<ShownControl::TreeItem> out;
  std::string buffer(256, '\0');
  auto next = [&](UINT code, HTREEITEM item) {
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  };
  int depth = 0;
  for (HTREEITEM item = next(TVGN_ROOT, nullptr); item;) {
    // The text whole: a larger buffer until the text no longer fills it.
    TVITEMA tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    for (;;) {
      tv.pszText = buffer.data();
      tv.cchTextMax = int(buffer.size());
      SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
      if (std::strlen(buffer.c_str()) + 1 < buffer.size()) break;
      buffer.resize(buffer.size() * 2);
    }
    out.push_back({depth, buffer.c_str()});
    if (HTREEITEM child = next(TVGN_CHILD, item)) {
      item = child;
      ++depth;
      continue;
    }
    while (item && !next(TVGN_NEXT, item)) {
      item = next(TVGN_PARENT, item);
      --depth;
    }
    if (item) item = next(TVGN_NEXT, item);
  }
  return out;
}

}  // namespace

ShownDialog SnapshotDialog(HWND dialog) {
  ShownDialog d;
  d.hwnd = dialog;
  if (!IsWindow(dialog)) return d;
  d.templateId = DialogTemplateIdOf(dialog);
  d.messageBox = IsMessageBoxWindow(dialog);
  auto text = [](HWND h) {
    std::string s(size_t(GetWindowTextLength(h)) + 1, '\0');
    s.resize(size_t(GetWindowText(h, s.data(), int(s.size()))));
    return s;
  };
  d.caption = text(dialog);
  GetClientRect(dialog, &d.client);
  d.propertySheet = IsPropertySheetWindow(dialog);
  // A sheet shows the controls of its active page, then its own buttons;
  // the tab row and the pages themselves are not controls of their own.
  std::vector<HWND> children;
  if (d.propertySheet) {
    if (HWND page = reinterpret_cast<HWND>(SendMessage(dialog, PSM_GETCURRENTPAGEHWND, 0, 0)); IsWindow(page))
      for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  }
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (d.propertySheet) {
      char cls[64];
      GetClassName(c, cls, sizeof cls);
      if (!std::strcmp(cls, "#32770") || !std::strcmp(cls, WC_TABCONTROL)) continue;
    }
    children.push_back(c);
  }
  for (HWND c : children) {
    ShownControl sc;
    sc.id = GetDlgCtrlID(c);
    char cls[64];
    GetClassName(c, cls, sizeof cls);
    sc.className = cls;
    sc.text = text(c);
    sc.style = DWORD(GetWindowLongPtr(c, GWL_STYLE));
    if (sc.className == "Button") sc.check = UINT(SendMessage(c, BM_GETCHECK, 0, 0));
    if (sc.className == WC_TREEVIEW) sc.treeItems = TreeItems(c);
    sc.enabled = IsWindowEnabled(c);
    GetWindowRect(c, &sc.rect);
    POINT tl{sc.rect.left, sc.rect.top}, br{sc.rect.right, sc.rect.bottom};
    ScreenToClient(dialog, &tl);
    ScreenToClient(dialog, &br);
    sc.rect = {tl.x, tl.y, br.x, br.y};
    d.controls.push_back(std::move(sc));
  }
  return d;
}

}  // namespace qv

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w || !w->proc) return 0;
  // The procedure runs with its window's resource module current.
  HINSTANCE module = qv::ModuleForWindowProc(w->library);
  if (module == AfxGetResourceHandle()) return w->proc(hwnd, message, wParam, lParam);
  struct Restore {
    HINSTANCE previous = AfxGetResourceHandle();
    ~Restore() {
      if (qv::IsResourceModule(previous)) AfxSetResourceHandle(previous);
    }
  } restore;
  AfxSetResourceHandle(module);
  return w->proc(hwnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!qv::IsWindowThread()) {
    // The window table belongs to the window thread: the handle is checked
    // when the post is taken.
    PostFromOtherThread(hwnd, message, wParam, lParam);
    return TRUE;
  }
  if (hwnd && !IsWindow(hwnd)) return FALSE;
  Q().posted.push_back(Make(hwnd, message, wParam, lParam));
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  Q().quitPosted = true;
  Q().quitCode = exitCode;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
  if (!msg) return FALSE;
  if (!NextMessage(msg, hwnd, filterMin, filterMax, remove & PM_REMOVE)) return FALSE;
  Q().lastMessageTime = msg->time;
  if (remove & PM_REMOVE) NoteInputTaken(*msg);
  return TRUE;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  for (;;) {
    if (PeekMessage(msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message != WM_QUIT;
    if (CrossThreadWorkPending()) {
      if (x11::IsOpen())
        x11::WaitForEvents(kWorkSlice);
      else
        WaitForCrossThreadPost(kWorkSlice);
      continue;
    }
    const int wait = MillisecondsToNextTimer();
    // With a display, the person's input and the timers are waited for.
    if (x11::IsOpen()) {
      x11::WaitForEvents(wait);
      continue;
    }
    // Headless, only a timer on the system clock is worth waiting for: it
    // comes without anyone acting. Anything else would wait for a person.
    if (wait < 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  }
  *msg = Make(nullptr, WM_QUIT, 0, 0);
  return FALSE;
}

BOOL TranslateMessage(const MSG*) {
  // Keys are posted with their characters already (PostChars), so there
  // is nothing to translate.
  return FALSE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, Now());
    return 0;
  }
  if (!msg->hwnd) return 0;
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() { return Q().lastMessageTime; }

DWORD GetTickCount() { return Now(); }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (hwnd && !IsWindow(hwnd)) return 0;
  QueueState& q = Q();
  // The system raises periods below 10 ms to 10 ms.
  elapse = std::max<UINT>(elapse, 10);
  if (!hwnd) {
    if (!proc) return 0;
    id = q.nextThreadTimerId++;
  }
  for (Timer& t : q.timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t = {hwnd, id, elapse, proc, Now() + elapse};
      return hwnd && !id ? 1 : id;
    }
  }
  q.timers.push_back({hwnd, id, elapse, proc, Now() + elapse});
  return hwnd && !id ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = Q().timers;
  auto n = std::erase_if(timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  // A WM_TIMER already taken from the queue is not recalled; one that is
  // merely due is never generated now that the timer is gone.
  return n ? TRUE : FALSE;
}
