// The window tree: classes, creation and destruction, window longs and
// subclassing, text, geometry, visibility, focus, capture and cursors.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/CursorResources.h"
#include "platform/MenuInternal.h"
#include "platform/ResetRegistry.h"
#include "platform/ResourceModule.h"
#include "platform/WindowInternal.h"
#include "platform/WindowLayer.h"

namespace qv::win {
namespace {

// Holds the window tree in one State, where a map owns the Window objects and windows refer to
// each other by handle. Handles go through Find, because a message handler may destroy windows, so
// pointers are looked up again after messages where they are still needed. CreateWindowEx copies
// what it needs from the class, enters the window in the map and its parent's list, and then sends
// the creation messages; DestroyWindow takes it apart in the reverse direction. A child's rect is
// relative to its parent's client area, and NonClientInsets links window and client geometry.
// EnsureSetUp registers the built-in classes and the reset before the first class is looked up.
struct ClassRecord {
  WNDCLASS wc{};
  std::string name;
  bool builtin = false;
};

struct State {
  std::vector<ClassRecord> classes;
  std::unordered_map<uintptr_t, std::unique_ptr<Window>> windows;
  // Handles count up and are never reused, so a stale handle stays stale.
  uintptr_t nextHandle = 0x10000;
  // The window a handle names here may be gone, so the getters pass focus, capture and active
  // through Find before giving them out.
  HWND focus = nullptr;
  HWND capture = nullptr;
  HWND active = nullptr;
  HCURSOR cursor = nullptr;
  int cursorSets = 0;
  POINT cursorPos{};
  CreationHook creationHook = nullptr;
  void* creationContext = nullptr;
  DestroyObserver destroyObserver = nullptr;
  bool registeredReset = false;
};

// RegisterClass copies this into the record's builtin mark, which makes UnregisterClass refuse the
// class.
bool g_registeringBuiltins = false;

State& S() {
  static State state;
  return state;
}

bool SameName(const std::string& a, LPCSTR b) {
  if (!b) return false;
  return strcasecmp(a.c_str(), b) == 0;
}

ClassRecord* FindClass(LPCSTR name) {
  // A resource number is no readable string, so it must be turned away before the comparison. The
  // pointer returned points into the vector and may dangle once a class is added or removed.
  if (!name || IS_INTRESOURCE(name)) return nullptr;
  for (ClassRecord& c : S().classes)
    if (SameName(c.name, name)) return &c;
  return nullptr;
}

void DestroyAllWindows();

void EnsureSetUp() {
  State& s = S();
  if (s.registeredReset) return;
  // Set before the classes are registered, because RegisterClass calls EnsureSetUp itself and
  // would otherwise recurse without end.
  s.registeredReset = true;
  g_registeringBuiltins = true;
  RegisterBuiltinClasses();
  g_registeringBuiltins = false;
  qv::RegisterReset("platform.windows", [] {
    // Windows go while their classes still exist, since their procedures still receive the
    // destruction messages.
    DestroyAllWindows();
    State& st = S();
    // The built-in classes start again as registered (a class cursor or
    // brush changed with SetClassLongPtr goes back).
    st.classes.clear();
    g_registeringBuiltins = true;
    RegisterBuiltinClasses();
    g_registeringBuiltins = false;
    // nextHandle is not set back, so a handle kept from before the reset cannot match a window
    // created after it.
    st.focus = st.capture = st.active = nullptr;
    st.cursor = nullptr;
    st.cursorSets = 0;
    st.cursorPos = {};
    st.creationHook = nullptr;
  });
}

Window* Checked(HWND hwnd) {
  EnsureSetUp();
  return Find(hwnd);
}

// The result starts at 0,0 and never has a negative size. A 200 by 100 top-level window with
// WS_THICKFRAME and WS_CAPTION loses 4 on each side and 18 more at the top, which leaves 192 by
// 74.
RECT ClientRectIn(const Window& w) {
  RECT in = NonClientInsets(w.style, w.exStyle);
  RECT r{0, 0, w.rect.right - w.rect.left - in.left - in.right, w.rect.bottom - w.rect.top - in.top - in.bottom};
  if (r.right < 0) r.right = 0;
  if (r.bottom < 0) r.bottom = 0;
  return r;
}

// The screen position of a window's client origin.
POINT ClientOrigin(HWND hwnd) {
  POINT p{0, 0};
  // Each step adds a window's place in its parent's client area and its own insets. A frameless
  // child at 10,20 in a top-level window at 100,50 with insets of 4 left and 22 top gives 114,92.
  for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
    RECT in = NonClientInsets(w->style, w->exStyle);
    p.x += w->rect.left + in.left;
    p.y += w->rect.top + in.top;
  }
  return p;
}

void SendSizeAndMove(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  RECT c = ClientRectIn(*w);
  RECT in = NonClientInsets(w->style, w->exStyle);
  // Size and position are both taken before WM_SIZE goes out, since its handler may destroy the
  // window and leave w dangling.
  POINT pos{w->rect.left + in.left, w->rect.top + in.top};
  SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
  SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(pos.x, pos.y));
}

void DestroyAllWindows() {
  // Top-level windows first; destroying one takes its children and owned
  // windows with it.
  for (int guard = 0; guard < 100000 && !S().windows.empty(); ++guard) {
    HWND top = nullptr;
    for (auto& [h, w] : S().windows)
      if (!w->parent && !Find(w->owner) && !w->destroying) {
        top = w->handle;
        break;
      }
    // What remains is already being destroyed or still has a parent or owner set, so no starting
    // point is left and the map is emptied directly.
    if (!top) {
      S().windows.clear();
      break;
    }
    DestroyWindow(top);
  }
}

}  // namespace

// The Window belongs to the map through a unique_ptr, so creating other windows does not move it,
// but the pointer ends with the window. A null or unknown handle gives nullptr.
Window* Find(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto& windows = S().windows;
  auto it = windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == windows.end() ? nullptr : it->second.get();
}

// The four fields are thicknesses, not coordinates. A top-level window with WS_CAPTION and
// WS_VSCROLL has a frame of 3, so it gets left 3, top 21, right 19 and bottom 3.
RECT NonClientInsets(DWORD style, DWORD exStyle) {
  RECT in{0, 0, 0, 0};
  int frame = 0;
  bool child = style & WS_CHILD;
  // The order matters because WS_CAPTION contains both WS_DLGFRAME and WS_BORDER; the widest frame
  // that applies wins and they do not add up. The extended edges are added on top.
  if (style & WS_THICKFRAME)
    frame = 4;
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    frame = 3;
  else if (style & WS_BORDER)
    frame = 1;
  if (exStyle & WS_EX_CLIENTEDGE) frame += 2;
  if (exStyle & WS_EX_STATICEDGE) frame += 1;
  in.left = in.top = in.right = in.bottom = frame;
  // WS_CAPTION is two bits, so the whole mask is compared; a plain test for nonzero would give a
  // title bar to a window with only WS_BORDER.
  if (!child && (style & WS_CAPTION) == WS_CAPTION) in.top += 18;
  if (style & WS_VSCROLL) in.right += 16;
  if (style & WS_HSCROLL) in.bottom += 16;
  return in;
}

void FrameChanged(HWND hwnd) {
  SendSizeAndMove(hwnd);
  RedrawWindowTree(hwnd);
  // Looked up only after the messages, whose handlers may have destroyed the window.
  if (Window* w = Find(hwnd); w && w->parent) {
    RECT r = w->rect;
    InvalidateRect(w->parent, &r, TRUE);
  }
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> tops;
  for (auto& [h, w] : S().windows)
    if (!w->parent) tops.push_back(w->handle);
  // The map has no useful order. Handles count up, so sorting them gives the order of creation.
  // Owned windows are included, since they have no parent.
  std::sort(tops.begin(), tops.end());
  return tops;
}

}  // namespace qv::win

using namespace qv::win;

namespace qv {

void SetCreationHook(CreationHook hook, void* context) {
  EnsureSetUp();
  S().creationHook = hook;
  S().creationContext = context;
}

void SetDestroyObserver(DestroyObserver observer) {
  EnsureSetUp();
  S().destroyObserver = observer;
}

int CursorSetCount() { return S().cursorSets; }

int LiveWindowCount() { return int(S().windows.size()); }

}  // namespace qv

ATOM RegisterClass(const WNDCLASS* wc) {
  EnsureSetUp();
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) return 0;
  if (FindClass(wc->lpszClassName)) return 0;
  ClassRecord c;
  c.wc = *wc;
  c.name = wc->lpszClassName;
  // The caller's strings may not outlive the call. The name lives on in c.name, and GetClassInfo
  // fills the pointer in again.
  c.wc.lpszClassName = nullptr;
  c.wc.lpszMenuName = nullptr;
  c.builtin = g_registeringBuiltins;
  S().classes.push_back(std::move(c));
  return ATOM(0xC000 + S().classes.size());
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  EnsureSetUp();
  ClassRecord* c = FindClass(className);
  if (!c || c->builtin) return FALSE;
  // A class in use must stay, because GetClassLongPtr and SetClassLongPtr find it again through
  // the window's class name.
  for (auto& [h, w] : S().windows)
    if (SameName(w->className, className)) return FALSE;
  // Matching by address removes just this record. c must not be used afterwards, as later records
  // move down into its place.
  std::erase_if(S().classes, [&](const ClassRecord& r) { return &r == c; });
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wc) {
  EnsureSetUp();
  ClassRecord* c = FindClass(className);
  if (!c || !wc) return FALSE;
  *wc = c->wc;
  // The stored pointer is null, so the caller gets its own string back, valid for as long as the
  // caller keeps it.
  wc->lpszClassName = className;
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
  Window* w = Checked(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // One byte is kept for the zero: "Button" in a buffer of 4 becomes "But" and returns 3.
  int n = std::min<int>(int(w->className.size()), size - 1);
  std::memcpy(buffer, w->className.data(), size_t(n));
  buffer[n] = 0;
  return n;
}

LONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  Window* w = Checked(hwnd);
  ClassRecord* c = w ? FindClass(w->className.c_str()) : nullptr;
  if (!c) return 0;
  switch (index) {
    case GCL_HBRBACKGROUND:
      return reinterpret_cast<LONG_PTR>(c->wc.hbrBackground);
    case GCL_HCURSOR:
      return reinterpret_cast<LONG_PTR>(c->wc.hCursor);
    case GCL_STYLE:
      return LONG_PTR(c->wc.style);
  }
  return 0;
}

LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Checked(hwnd);
  ClassRecord* c = w ? FindClass(w->className.c_str()) : nullptr;
  if (!c) return 0;
  LONG_PTR old = GetClassLongPtr(hwnd, index);
  // The change is made in the shared class record, so other windows of the class see it too. An
  // index not listed here changes nothing and returns 0.
  switch (index) {
    case GCL_HBRBACKGROUND:
      c->wc.hbrBackground = reinterpret_cast<HBRUSH>(value);
      break;
    case GCL_HCURSOR:
      c->wc.hCursor = reinterpret_cast<HCURSOR>(value);
      break;
    case GCL_STYLE:
      c->wc.style = UINT(value);
      break;
  }
  return old;
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  EnsureSetUp();
  ClassRecord* cls = FindClass(className);
  if (!cls) return nullptr;
  bool child = style & WS_CHILD;
  if (child && !Find(parent)) return nullptr;
  // An owner must exist as well, so a stale parent handle fails for top-level windows too.
  if (parent && !Find(parent)) return nullptr;

  auto w = std::make_unique<Window>();
  HWND hwnd = reinterpret_cast<HWND>(S().nextHandle);
  S().nextHandle += 4;
  w->handle = hwnd;
  w->className = cls->name;
  w->proc = cls->wc.lpfnWndProc;
  // WS_VISIBLE is held back because ShowWindow does nothing for a window that already has it.
  // Showing at the end then sends WM_SHOWWINDOW and reaches the display.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  if (child) {
    w->parent = parent;
    // For a child the menu argument is its control id. For a top-level window it only travels on
    // in the CREATESTRUCT.
    w->id = LONG_PTR(reinterpret_cast<uintptr_t>(menuOrId));
  } else if (parent) {
    // A top-level window's owner is the parent's top-level window.
    w->owner = GetAncestor(parent, GA_ROOT);
  }
  w->instance = instance;
  w->library = qv::CurrentLibraryModule();
  w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
  w->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  // cbWndExtra counts bytes, and the extra slot covers a remainder: with 8-byte slots, 20 bytes
  // give 2 + 1 = 3. Even a class that asks for none gets one slot.
  w->words.assign(size_t(std::max(cls->wc.cbWndExtra, 0)) / sizeof(LONG_PTR) + 1, 0);
  S().windows.emplace(reinterpret_cast<uintptr_t>(hwnd), std::move(w));
  // The child joins its siblings before any message is sent, so its WM_CREATE handler can already
  // use GetWindow to find the one before it.
  if (child) Find(parent)->children.push_back(hwnd);

  // The hook sees a window that Find knows but whose procedure has had no message yet. From here
  // on foreign code runs, so cls is no longer used: a class registered now could move the records.
  if (qv::CreationHook hook = S().creationHook) hook(hwnd, S().creationContext);

  CREATESTRUCT cs{param, instance, menuOrId, parent, height, width, y, x, LONG(style), windowName, className, exStyle};
  // The two messages refuse differently: WM_NCCREATE with 0, WM_CREATE with -1. Either way the
  // window is already in the tree and has to go through DestroyWindow.
  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // The procedure may have destroyed its own window during WM_CREATE and still returned success,
  // and the size, move and show messages can do the same.
  if (!Find(hwnd)) return nullptr;
  SendSizeAndMove(hwnd);
  if ((style & WS_VISIBLE) && Find(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return Find(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  Window* w = Checked(hwnd);
  if (!w || w->destroying) return FALSE;
  // Set before any message goes out, so a handler that calls DestroyWindow on the same window gets
  // FALSE instead of starting again.
  w->destroying = true;

  // Owned top-level windows go first, as the system destroys them.
  std::vector<HWND> owned;
  // The handles are collected first, because destroying a window erases it from the map being
  // walked.
  for (auto& [h, other] : S().windows)
    if (other->owner == hwnd && !other->destroying) owned.push_back(other->handle);
  for (HWND o : owned) DestroyWindow(o);

  State& s = S();
  if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) {
    HWND old = s.focus;
    // Cleared before WM_KILLFOCUS, so the handler no longer sees the dying window as the focus,
    // and hiding it below does not pass the focus to its parent.
    s.focus = nullptr;
    SendMessage(old, WM_KILLFOCUS, 0, 0);
  }
  if (s.capture && (s.capture == hwnd || IsChild(hwnd, s.capture))) ReleaseCapture();
  if (s.active == hwnd) s.active = nullptr;
  // Hiding comes while the window is still in the tree, so that the parent's area under it is
  // invalidated.
  if (IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_HIDE);

  // WM_DESTROY goes to the parent before its children, WM_NCDESTROY to
  // the children before the parent.
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  // A copy is needed, since each child takes itself out of this list as it is destroyed.
  std::vector<HWND> children = Find(hwnd) ? Find(hwnd)->children : std::vector<HWND>{};
  for (HWND c : children) DestroyWindow(c);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);

  DropQueuedMessages(hwnd);
  DropTimers(hwnd);
  if (!Find(hwnd)->parent) x11::TopLevelDestroyed(hwnd);
  // The window leaves its parent's list and the map only after WM_NCDESTROY, so its procedure can
  // still use its handle, parent and window longs until then.
  if (Window* parent = Find(Find(hwnd)->parent)) std::erase(parent->children, hwnd);
  ReleaseWindowSurface(hwnd);
  // Called before the entry is erased, so the observer can still look the window up.
  if (qv::DestroyObserver observer = s.destroyObserver) observer(hwnd);
  s.windows.erase(reinterpret_cast<uintptr_t>(hwnd));
  DropSystemMenu(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Checked(hwnd) != nullptr; }

BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = Checked(hwnd);
  if (!w || !parent) return FALSE;
  // Starts at the parent, so a window is not its own child, and climbs through any number of
  // levels. Owners do not count.
  for (Window* p = Find(w->parent); p; p = Find(p->parent))
    if (p->handle == parent) return TRUE;
  return FALSE;
}

HWND GetParent(HWND hwnd) {
  Window* w = Checked(hwnd);
  if (!w) return nullptr;
  // A top-level window gives its owner here, unlike GetAncestor with GA_PARENT, which gives the
  // parent alone.
  return w->parent ? w->parent : w->owner;
}

HWND SetParent(HWND hwnd, HWND newParent) {
  Window* w = Checked(hwnd);
  // Putting a window under itself or one of its descendants would close a ring, and the loops that
  // climb through parents would never end.
  if (!w || (newParent && !Find(newParent)) || newParent == hwnd || IsChild(hwnd, newParent)) return nullptr;
  HWND old = w->parent;
  if (Window* p = Find(old)) std::erase(p->children, hwnd);
  w->parent = newParent;
  if (newParent) {
    w->style = (w->style | WS_CHILD) & ~WS_POPUP;
    // It becomes the last sibling. Its rect keeps its numbers, which now count from the new
    // parent's client area.
    Find(newParent)->children.push_back(hwnd);
  } else {
    w->style &= ~WS_CHILD;
  }
  // A window that had no parent returns nullptr, just as a refused call does.
  return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  Window* w = Checked(hwnd);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (relation == GW_OWNER) return w->owner;
  // Sibling relations need a parent, so for a top-level window they give nullptr.
  Window* p = Find(w->parent);
  if (!p) return nullptr;
  const auto& sib = p->children;
  auto it = std::find(sib.begin(), sib.end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST:
      return sib.front();
    case GW_HWNDLAST:
      return sib.back();
    case GW_HWNDNEXT:
      return (it == sib.end() || it + 1 == sib.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return (it == sib.begin() || it == sib.end()) ? nullptr : *(it - 1);
  }
  return nullptr;
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd, GW_CHILD); }

HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* w = Checked(hwnd);
  if (!w) return nullptr;
  // Any other flag is taken as a request for the root, which is reached through parents and not
  // owners.
  if (flags == GA_PARENT) return w->parent;
  while (Window* p = Find(w->parent)) w = p;
  return w->handle;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = Checked(hwnd);
  return w && (w->style & WS_CHILD) ? int(w->id) : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
  Window* w = Checked(dialog);
  if (!w) return nullptr;
  // Looks at direct children only. If two share an id, the first in z order wins.
  for (HWND c : w->children)
    if (Window* cw = Find(c); cw && int(cw->id) == id) return c;
  return nullptr;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Window* w = Checked(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_ID:
      return w->id;
    case GWL_STYLE:
      return LONG_PTR(w->style);
    case GWL_EXSTYLE:
      return w->exStyle;
    case GWL_USERDATA:
      return w->userData;
  }
  // Extra window words (the dialog's DWLP_ values among them).
  if (index < 0 || size_t(index) / sizeof(LONG_PTR) >= w->words.size()) return 0;
  // The index is a byte offset: with 8-byte slots, 16 gives slot 2, and an offset inside a slot
  // gives that same slot.
  return w->words[size_t(index) / sizeof(LONG_PTR)];
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Checked(hwnd);
  if (!w) return 0;
  LONG_PTR old = 0;
  switch (index) {
    case GWL_WNDPROC:
      // Subclassing: the caller keeps the old procedure and passes on to it
      // with CallWindowProc.
      if (!value) return 0;
      // Only this window changes; the class record keeps its procedure for windows created later.
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWL_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWL_ID:
      old = w->id;
      w->id = value;
      return old;
    case GWL_STYLE: {
      old = w->style;
      // Visibility stays as it was whatever the caller passes, because ShowWindow must make that
      // change together with its message, redraw and display call.
      DWORD visible = w->style & WS_VISIBLE;
      w->style = (DWORD(value) & ~WS_VISIBLE) | visible;
      return old;
    }
    case GWL_EXSTYLE:
      old = w->exStyle;
      w->exStyle = DWORD(value);
      return old;
    case GWL_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
  }
  if (index < 0 || size_t(index) / sizeof(LONG_PTR) >= w->words.size()) return 0;
  LONG_PTR& slot = w->words[size_t(index) / sizeof(LONG_PTR)];
  old = slot;
  slot = value;
  return old;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!Checked(hwnd)) return FALSE;
  // Goes through the window's procedure, so a control or subclass can act on its new text.
  return BOOL(SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  if (!Checked(hwnd) || !buffer || size <= 0) return 0;
  return int(SendMessage(hwnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  if (!Checked(hwnd)) return 0;
  return int(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = Checked(hwnd);
  if (!w) return FALSE;
  bool was = w->style & WS_VISIBLE;
  bool show = command != SW_HIDE;
  if (was == show) return was;
  SendMessage(hwnd, WM_SHOWWINDOW, show, 0);
  // The WM_SHOWWINDOW handler may have destroyed the window, so the old pointer cannot be trusted.
  w = Find(hwnd);
  if (!w) return was;
  if (show) {
    w->style |= WS_VISIBLE;
    RedrawWindowTree(hwnd);
    if (!w->parent) x11::TopLevelShown(hwnd);
  } else {
    if (!w->parent) x11::TopLevelHidden(hwnd);
    w->style &= ~WS_VISIBLE;
    if (HWND p = w->parent) {
      RECT r = w->rect;
      InvalidateRect(p, &r, TRUE);
    }
    // The visible bit is already off here. Focus inside the hidden window moves to its parent, or
    // to nothing for a top-level window.
    if (S().focus && (S().focus == hwnd || IsChild(hwnd, S().focus))) SetFocus(w->parent);
  }
  return was;
}

BOOL IsWindowVisible(HWND hwnd) {
  // One hidden ancestor is enough to make the window invisible. For an unknown handle the loop
  // does not run, and the last line returns FALSE.
  for (Window* w = Checked(hwnd); w; w = Find(w->parent))
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return Checked(hwnd) != nullptr;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Checked(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  // Compares the wish with the present state: enabling a window that is not disabled is true ==
  // true and returns without a message.
  if (bool(enable) == !wasDisabled) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    // The bit is set before the focus is dropped, so a WM_KILLFOCUS handler that tries to take the
    // focus back is refused by SetFocus.
    w->style |= WS_DISABLED;
    if (S().focus && (S().focus == hwnd || IsChild(hwnd, S().focus))) SetFocus(nullptr);
    if (S().capture == hwnd) ReleaseCapture();
  }
  SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Checked(hwnd);
  // Reads the window's own bit only; a disabled parent does not count.
  return w && !(w->style & WS_DISABLED);
}

namespace {

// Moves a child within its siblings' z order (which is also their tab
// order): HWND_TOP puts it first, a sibling just before it. A top-level
// window's place is the display's business.
void PlaceInZOrder(Window* w, HWND after) {
  Window* p = Find(w->parent);
  // A window placed after itself must stop here: once it is erased from the list, the search below
  // would give end(), and stepping past that is invalid.
  if (!p || after == w->handle) return;
  if (after != HWND_TOP && !(Find(after) && Find(after)->parent == w->parent)) return;
  std::vector<HWND>& kids = p->children;
  std::erase(kids, w->handle);
  // The position is searched after the erase, which shifts the list. Moving C after A in A, B, C
  // first leaves A, B and then gives A, C, B.
  kids.insert(after == HWND_TOP ? kids.begin() : std::find(kids.begin(), kids.end(), after) + 1, w->handle);
  RECT r = w->rect;
  InvalidateRect(p->handle, &r, TRUE);
  RedrawWindowTree(w->handle);
}

}  // namespace

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Checked(hwnd);
  if (!w) return FALSE;
  if (!(flags & SWP_NOZORDER)) PlaceInZOrder(w, after);
  RECT old = w->rect;
  RECT r = old;
  if (!(flags & SWP_NOMOVE)) {
    // The far edges shift first, while r.left and r.top still hold the old place. Moving left 10,
    // right 60 to x = 30 gives right 80 and then left 30, so the width stays 50.
    r.right += x - r.left;
    r.bottom += y - r.top;
    r.left = x;
    r.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + std::max(cx, 0);
    r.bottom = r.top + std::max(cy, 0);
  }
  // Stored before the messages and redraws, which read the geometry from the window.
  w->rect = r;
  bool moved = r.left != old.left || r.top != old.top;
  bool sized = (r.right - r.left) != (old.right - old.left) || (r.bottom - r.top) != (old.bottom - old.top);
  if (sized || moved) {
    if (HWND p = w->parent) {
      // The parent repaints both the area the window left and the one it now covers.
      InvalidateRect(p, &old, TRUE);
      InvalidateRect(p, &r, TRUE);
    }
    RedrawWindowTree(hwnd);
    if (!w->parent) x11::TopLevelResized(hwnd);
    SendSizeAndMove(hwnd);
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = Checked(hwnd);
  if (!w || !rect) return FALSE;
  // A child's rect counts from its parent's client area, so that origin is added; a top-level rect
  // is already in screen coordinates.
  POINT origin = w->parent ? ClientOrigin(w->parent) : POINT{0, 0};
  *rect = {w->rect.left + origin.x, w->rect.top + origin.y, w->rect.right + origin.x, w->rect.bottom + origin.y};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = Checked(hwnd);
  if (!w || !rect) return FALSE;
  *rect = ClientRectIn(*w);
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  if (!Checked(hwnd) || !point) return FALSE;
  POINT o = ClientOrigin(hwnd);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  if (!Checked(hwnd) || !point) return FALSE;
  POINT o = ClientOrigin(hwnd);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
  if (!rect) return FALSE;
  // The inverse of ClientRectIn: 0,0,100,50 with WS_CAPTION becomes -3,-21,103,53, a window whose
  // client area is again 100 by 50.
  RECT in = NonClientInsets(style, exStyle);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

HWND SetFocus(HWND hwnd) {
  EnsureSetUp();
  State& s = S();
  // Null is allowed and takes the focus away from whichever window has it.
  if (hwnd && (!Find(hwnd) || !IsWindowEnabled(hwnd))) return nullptr;
  HWND old = s.focus;
  if (old == hwnd) return old;
  // Changed before WM_KILLFOCUS, so a handler that asks GetFocus sees the new window, and one that
  // calls SetFocus has its choice kept.
  s.focus = hwnd;
  if (Find(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The focus window's procedure may have moved the focus on.
  if (hwnd && s.focus == hwnd && Find(hwnd)) {
    s.active = GetAncestor(hwnd, GA_ROOT);
    SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return Find(old) ? old : nullptr;
}

HWND GetFocus() {
  EnsureSetUp();
  return Find(S().focus) ? S().focus : nullptr;
}

HWND SetCapture(HWND hwnd) {
  EnsureSetUp();
  if (!Find(hwnd)) return nullptr;
  HWND old = S().capture;
  S().capture = hwnd;
  // The old window is told in lParam which window took the capture over; setting it again on the
  // same window sends nothing.
  if (old && old != hwnd && Find(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return Find(old) ? old : nullptr;
}

BOOL ReleaseCapture() {
  EnsureSetUp();
  HWND old = S().capture;
  // Cleared before the message, so a handler that sets a new capture is not overruled when it
  // returns.
  S().capture = nullptr;
  if (Find(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  EnsureSetUp();
  return Find(S().capture) ? S().capture : nullptr;
}

HWND GetActiveWindow() {
  EnsureSetUp();
  return Find(S().active) ? S().active : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  EnsureSetUp();
  HWND old = GetActiveWindow();
  if (hwnd && !Find(hwnd)) return nullptr;
  // A child makes its top-level window active. No message is sent.
  S().active = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
  return old;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  // A cursor is its resource number, with the instance's bit for a
  // library's own cursors (CursorResources.h), which the display shows by
  // their shape; a library's number it does not carry gives none.
  if (!name || !IS_INTRESOURCE(name)) return nullptr;
  uintptr_t id = reinterpret_cast<uintptr_t>(name);
  if (!instance) return reinterpret_cast<HCURSOR>(id);
  if (!qv::HasCursorResource(int(id))) return nullptr;
  // A resource number fits in 16 bits, so the bit above cannot clash with it: 5 becomes 0x10005,
  // distinct from the system cursor 5.
  return reinterpret_cast<HCURSOR>(id | 0x10000);
}

HCURSOR SetCursor(HCURSOR cursor) {
  EnsureSetUp();
  HCURSOR old = S().cursor;
  S().cursor = cursor;
  // Counts calls, even those that set the same cursor again, while the display hears only of a
  // change.
  ++S().cursorSets;
  if (cursor != old) x11::CursorSet(cursor);
  return old;
}

HCURSOR GetCursor() {
  EnsureSetUp();
  return S().cursor;
}

BOOL GetCursorPos(LPPOINT point) {
  EnsureSetUp();
  if (!point) return FALSE;
  *point = S().cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  EnsureSetUp();
  S().cursorPos = {x, y};
  return TRUE;
}
