/*
 * Ties CWnd objects to window handles and turns the messages of an attached window into virtual
 * calls. AfxWndProc finds the object in the permanent map, records the message in current_ and
 * calls WindowProc; OnWndMsg unpacks the parameters for a handler, and what it does not take goes
 * to the super procedure. Default() rereads current_, so it belongs inside a handler. The
 * permanent map points to objects owned elsewhere, while the temporary map owns the wrappers that
 * FromHandle makes. The rest wraps device contexts, text, geometry and message boxes.
 */
#include "platform/CWnd.h"

#include <cstdio>

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/CMenu.h"
#include "platform/CException.h"
#include "platform/ResetRegistry.h"
#include "platform/WindowLayer.h"

namespace {

struct Maps {
  std::unordered_map<HWND, CWnd*> permanent;
  std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;
  std::string appName;
  bool registered = false;
};

void WindowGone(HWND hwnd);
bool PreTranslateChain(MSG* msg);

Maps& M() {
  static Maps maps;
  if (!maps.registered) {
    // Set before the calls below, so that one of them coming back into M() would not register a
    // second time.
    maps.registered = true;
    qv::SetDestroyObserver(WindowGone);
    qv::SetPreTranslateHook(PreTranslateChain);
    qv::RegisterReset("platform.cwnd", [] {
      // The window layer's reset destroys the windows; what remains here
      // are objects of windows that no longer exist.
      M().temporary.clear();
      M().appName.clear();
      // The registered flag stays true across a reset, so M() itself would not install these two
      // again.
      qv::SetDestroyObserver(WindowGone);
      qv::SetPreTranslateHook(PreTranslateChain);
    });
  }
  return maps;
}

void WindowGone(HWND hwnd) {
  Maps& m = M();
  // This deletes the wrapper, so a pointer from FromHandle must not be kept beyond the life of its
  // window.
  m.temporary.erase(hwnd);
  auto it = m.permanent.find(hwnd);
  if (it != m.permanent.end()) {
    // The window went without the object seeing WM_NCDESTROY (its
    // procedure was replaced after it): detach it all the same.
    it->second->m_hWnd = nullptr;
    m.permanent.erase(it);
  }
}

// The window of the message and then its parents, each with an object of
// its own, may take the message before it is dispatched.
bool PreTranslateChain(MSG* msg) {
  // The walk climbs only from child windows, because GetParent answers the owner for a popup. For
  // a button in a popup dialog it asks the button, then the dialog, and stops before the dialog's
  // owner.
  for (HWND h = msg->hwnd; h; h = (GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr)
    if (CWnd* wnd = CWnd::FromHandlePermanent(h); wnd && wnd->PreTranslateMessage(msg)) return true;
  return false;
}

const char kPlainClass[] = "AfxWnd";

void EnsurePlainClass() {
  WNDCLASS wc{};
  if (GetClassInfo(nullptr, kPlainClass, &wc)) return;
  wc.style = CS_DBLCLKS;
  // SubclassWindow later keeps this procedure as the super procedure, so unhandled messages of a
  // plain window get the system's default treatment.
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kPlainClass;
  RegisterClass(&wc);
}

// Attaches the object to the window being created, before its first message.
void AttachOnCreate(HWND hwnd, void* context) {
  // Cleared first, because attaching or the creation messages that follow may create further
  // windows, and those must not be attached to this object.
  qv::SetCreationHook(nullptr, nullptr);
  static_cast<CWnd*>(context)->SubclassWindow(hwnd);
}

}  // namespace

namespace qv {

LRESULT ReportWindowProcException(HWND hwnd, UINT message) {
  char text[512] = "";
  try {
    // Throws the current exception again to sort it by type. With no exception being handled, a
    // bare throw ends the program, hence the need to be called from a catch block.
    throw;
  } catch (CException* e) {
    if (!e || !e->GetErrorMessage(text, sizeof text)) text[0] = 0;
    // The exception was thrown by pointer, so whoever catches it for good must release it.
    if (e) e->Delete();
  } catch (...) {
  }
  if (!text[0])
    std::snprintf(text, sizeof text, "%s", message == WM_COMMAND ? "Command failed." : "Internal application error.");
  // A window that failed to paint is taken as painted, or it would be
  // asked again at once; one that failed to be made is not made.
  if (message == WM_PAINT) ValidateRect(hwnd, nullptr);
  AfxMessageBox(text, MB_OK | MB_ICONSTOP);
  return message == WM_CREATE ? -1 : 0;
}

}  // namespace qv

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  // A window can still run this procedure after its object was detached; it then gets the default
  // treatment.
  if (!wnd) return ::DefWindowProc(hwnd, message, wParam, lParam);
  // Messages nest: a handler that sends its own window a message comes back through here. Without
  // the saved copy, the outer handler's Default() would afterwards pass on the inner message.
  CWnd::CurrentMessage saved = wnd->current_;
  wnd->current_ = {message, wParam, lParam};
  LRESULT result = 0;
  // No exception leaves a window procedure: one that reaches here is told
  // in a stop box (its own text, else the generic one of a command or of
  // any other message) and the window goes on.
  try {
    result = wnd->WindowProc(message, wParam, lParam);
  } catch (...) {
    result = qv::ReportWindowProcException(hwnd, message);
  }
  if (message == WM_NCDESTROY) {
    // The window's last message: detach, then let the object go.
    wnd->Detach();
    wnd->m_pfnSuper = nullptr;
    // An override may delete the object in this call, so wnd is not touched after it.
    wnd->PostNcDestroy();
    return result;
  }
  // A handler may have deleted its own object (a view whose document the
  // command ended): only an object still the window's is touched.
  if (CWnd::FromHandlePermanent(hwnd) == wnd) wnd->current_ = saved;
  return result;
}

IMPLEMENT_DYNAMIC(CWnd, CObject)

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // A wrapper from the temporary map fails this test, since the permanent map does not hold it, so
  // deleting a wrapper leaves its window alive.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    HWND hwnd = m_hWnd;
    // Destroying a window whose object is going: the object is detached
    // first, so no handler of a half-destroyed object runs.
    UnsubclassWindow();
    ::DestroyWindow(hwnd);
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  auto& p = M().permanent;
  auto it = p.find(hwnd);
  return it == p.end() ? nullptr : it->second;
}

// Looks in the permanent map first, then reuses or makes a wrapper. If a window gets its own
// object after a wrapper was made, later calls answer that object, while the wrapper stays in its
// map until the window goes.
CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  if (CWnd* w = FromHandlePermanent(hwnd)) return w;
  auto& t = M().temporary;
  auto it = t.find(hwnd);
  if (it != t.end()) return it->second.get();
  auto temp = std::make_unique<CWnd>();
  // Set directly and not through Attach, so the wrapper stays out of the permanent map and
  // receives no messages.
  temp->m_hWnd = hwnd;
  CWnd* result = temp.get();
  t.emplace(hwnd, std::move(temp));
  return result;
}

// Keeps the pairing one to one: it refuses when the object already has a window or the window
// already has an object. The window's procedure is not changed here; SubclassWindow does that.
BOOL CWnd::Attach(HWND hwnd) {
  if (!hwnd || m_hWnd || FromHandlePermanent(hwnd)) return FALSE;
  M().permanent[hwnd] = this;
  m_hWnd = hwnd;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd) {
    auto& p = M().permanent;
    // The entry is removed only if it is this object's own, because a wrapper also has a handle
    // and must not unhook the window's real object.
    if (auto it = p.find(hwnd); it != p.end() && it->second == this) p.erase(it);
  }
  m_hWnd = nullptr;
  return hwnd;
}

WNDPROC* CWnd::GetSuperWndProcAddr() { return &m_pfnSuper; }

BOOL CWnd::SubclassWindow(HWND hwnd) {
  // Attaching comes before the procedure is replaced, so AfxWndProc finds the object from the
  // first message it gets. When attaching fails, the procedure is left as it was.
  if (!IsWindow(hwnd) || !Attach(hwnd)) return FALSE;
  auto old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
  // A window that already runs the library's procedure has its class's
  // procedure as its super procedure.
  if (old != AfxWndProc) *GetSuperWndProcAddr() = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  // An id with no matching control gives a null handle, which SubclassWindow refuses.
  return parent ? SubclassWindow(::GetDlgItem(parent->m_hWnd, int(id))) : FALSE;
}

// Undoes SubclassWindow: the old procedure goes back first, while m_hWnd still names the window,
// and Detach clears the handle last. The answer is the handle the object had, or null.
HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  WNDPROC* super = GetSuperWndProcAddr();
  if (*super) SetWindowLongPtr(m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(*super));
  *super = nullptr;
  return Detach();
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param) {
  // An object serves one window at a time.
  if (m_hWnd) return FALSE;
  if (!className) {
    EnsurePlainClass();
    className = kPlainClass;
  }
  // The hook attaches this object while ::CreateWindowEx is still running, which is how WM_CREATE
  // already reaches OnCreate.
  qv::SetCreationHook(AttachOnCreate, this);
  // The rectangle is given by its edges but the call takes a size: {10, 20, 110, 70} makes a
  // window at (10, 20), 100 wide and 50 high.
  HWND hwnd = ::CreateWindowEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                               reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, param);
  // AttachOnCreate has normally cleared the hook already. This covers a creation that failed
  // before the hook ran; otherwise the next window created would be attached to this object.
  qv::SetCreationHook(nullptr, nullptr);
  return hwnd != nullptr;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // TRUE from OnWndMsg means the result stands. A handler that wants the super procedure as well
  // has called Default() itself, so the message is not passed on twice.
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC super = *GetSuperWndProcAddr();
  if (super) return CallWindowProc(super, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Passes on the recorded message, not the handler's arguments. An override that wants to pass
// changed values must call DefWindowProc with them.
LRESULT CWnd::Default() { return DefWindowProc(current_.message, current_.wParam, current_.lParam); }

// FALSE makes OnWndMsg answer FALSE too, so the command goes on to the super procedure.
BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
// The base class leaves the object alive. A class whose objects live as long as their windows can
// delete itself here.
void CWnd::PostNcDestroy() {}

namespace {
UINT CtlColorKind(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
      return CTLCOLOR_MSGBOX;
    case WM_CTLCOLOREDIT:
      return CTLCOLOR_EDIT;
    case WM_CTLCOLORBTN:
      return CTLCOLOR_BTN;
    case WM_CTLCOLORDLG:
      return CTLCOLOR_DLG;
  }
  // Of the messages OnWndMsg sends here, WM_CTLCOLORSTATIC is the one left.
  return CTLCOLOR_STATIC;
}
// The macros keep the sign, which matters when a captured mouse is left of or above the client
// area: a low word of 0xFFFE gives x = -2, not 65534.
POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }
CWnd* WndOf(WPARAM w) { return CWnd::FromHandle(reinterpret_cast<HWND>(w)); }
CWnd* WndOfL(LPARAM l) { return CWnd::FromHandle(reinterpret_cast<HWND>(l)); }
}  // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Handlers without a result leave this 0 as the message's answer. The caller's result is written
  // only on the way to TRUE.
  LRESULT r = 0;
  UINT lo = LOWORD(lParam), hi = HIWORD(lParam);
  switch (message) {
    case WM_CREATE:
      r = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
      break;
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_NCDESTROY:
      OnNcDestroy();
      break;
    case WM_PAINT:
      OnPaint();
      break;
    case WM_TIMER:
      OnTimer(wParam);
      break;
    case WM_SETFOCUS:
      OnSetFocus(WndOf(wParam));
      break;
    case WM_KILLFOCUS:
      OnKillFocus(WndOf(wParam));
      break;
    case WM_SIZE:
      // For an lParam of 0x01E00280 the low word gives a width of 640 and the high word a height
      // of 480.
      OnSize(UINT(wParam), int(lo), int(hi));
      break;
    case WM_SHOWWINDOW:
      OnShowWindow(BOOL(wParam), UINT(lParam));
      break;
    case WM_CLOSE:
      OnClose();
      break;
    case WM_KEYDOWN:
      // The low word of a key message is the repeat count; the high word holds the scan code and
      // key state flags.
      OnKeyDown(UINT(wParam), lo, hi);
      break;
    case WM_KEYUP:
      OnKeyUp(UINT(wParam), lo, hi);
      break;
    case WM_CHAR:
      OnChar(UINT(wParam), lo, hi);
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(UINT(wParam), PointOf(lParam));
      break;
    case WM_LBUTTONDOWN:
      OnLButtonDown(UINT(wParam), PointOf(lParam));
      break;
    case WM_LBUTTONUP:
      OnLButtonUp(UINT(wParam), PointOf(lParam));
      break;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(UINT(wParam), PointOf(lParam));
      break;
    case WM_RBUTTONDOWN:
      OnRButtonDown(UINT(wParam), PointOf(lParam));
      break;
    case WM_RBUTTONUP:
      OnRButtonUp(UINT(wParam), PointOf(lParam));
      break;
    case WM_RBUTTONDBLCLK:
      OnRButtonDblClk(UINT(wParam), PointOf(lParam));
      break;
    case WM_MBUTTONDOWN:
      OnMButtonDown(UINT(wParam), PointOf(lParam));
      break;
    case WM_MBUTTONUP:
      OnMButtonUp(UINT(wParam), PointOf(lParam));
      break;
    case WM_MBUTTONDBLCLK:
      OnMButtonDblClk(UINT(wParam), PointOf(lParam));
      break;
    case WM_SETCURSOR:
      r = OnSetCursor(WndOf(wParam), lo, hi);
      break;
    case WM_CAPTURECHANGED:
      OnCaptureChanged(WndOfL(lParam));
      break;
    case WM_VSCROLL:
      // Here the halves of wParam carry the code and position. A window's own scroll bar sends a
      // null lParam, and the handler then gets a null scroll bar.
      OnVScroll(LOWORD(wParam), HIWORD(wParam), WndOfL(lParam));
      break;
    case WM_HSCROLL:
      OnHScroll(LOWORD(wParam), HIWORD(wParam), WndOfL(lParam));
      break;
    case WM_CONTEXTMENU:
      // The point is in screen coordinates. A menu asked for from the keyboard sends (-1, -1),
      // which PointOf keeps as negative numbers.
      OnContextMenu(WndOf(wParam), PointOf(lParam));
      break;
    case WM_SYSCOMMAND:
      OnSysCommand(UINT(wParam), lParam);
      break;
    case WM_ERASEBKGND:
      r = OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
      break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      r = reinterpret_cast<LRESULT>(
          OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), WndOfL(lParam), CtlColorKind(message)));
      break;
    case WM_COMMAND:
      // Leaves with FALSE instead of breaking out, or an unhandled command would count as handled
      // and never reach the super procedure.
      if (!OnCommand(wParam, lParam)) return FALSE;
      break;
    case WM_NOTIFY:
      if (!lParam || !OnNotify(wParam, lParam, &r)) return FALSE;
      break;
    default:
      return FALSE;
  }
  *result = r;
  return TRUE;
}

// An override that answers -1 stops the creation, and CreateEx then answers FALSE.
int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnMouseMove(UINT, POINT) { Default(); }
void CWnd::OnLButtonDown(UINT, POINT) { Default(); }
void CWnd::OnLButtonUp(UINT, POINT) { Default(); }
void CWnd::OnLButtonDblClk(UINT, POINT) { Default(); }
void CWnd::OnRButtonDown(UINT, POINT) { Default(); }
void CWnd::OnRButtonUp(UINT, POINT) { Default(); }
void CWnd::OnRButtonDblClk(UINT, POINT) { Default(); }
void CWnd::OnMButtonDown(UINT, POINT) { Default(); }
void CWnd::OnMButtonUp(UINT, POINT) { Default(); }
void CWnd::OnMButtonDblClk(UINT, POINT) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnContextMenu(CWnd*, POINT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }

CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }

// Needs a real window object, unlike the two classes below, which accept null.
CPaintDC::CPaintDC(CWnd* wnd) : hwnd_(wnd->m_hWnd) { Attach(::BeginPaint(hwnd_, &m_ps)); }
CPaintDC::~CPaintDC() {
  // The base class lets go of the handle first, because EndPaint ends its life.
  Detach();
  ::EndPaint(hwnd_, &m_ps);
}

// With a null wnd, GetDC(nullptr) answers a device context for the whole screen.
CClientDC::CClientDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetDC(hwnd_)); }
CClientDC::~CClientDC() { ::ReleaseDC(hwnd_, Detach()); }

CWindowDC::CWindowDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetWindowDC(hwnd_)); }
CWindowDC::~CWindowDC() { ::ReleaseDC(hwnd_, Detach()); }

void CWnd::GetWindowText(CString& text) const {
  int n = ::GetWindowTextLength(m_hWnd);
  // One more than the length, for the closing zero: "Hello" needs 6 bytes. ReleaseBuffer then
  // takes the string's length from that zero.
  char* buffer = text.GetBuffer(n + 1);
  ::GetWindowText(m_hWnd, buffer, n + 1);
  text.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int id, CString& text) const {
  // Emptied first, so a missing control gives empty text and the answer 0 instead of what the
  // caller's string held.
  text.Empty();
  if (CWnd* item = GetDlgItem(id)) item->GetWindowText(text);
  return text.GetLength();
}

// Finds where the client area's origin lies on the screen and shifts all four edges by it. With
// the origin at (100, 50), {10, 10, 30, 20} becomes {110, 60, 130, 70}.
void CWnd::ClientToScreen(LPRECT rect) const {
  POINT o{0, 0};
  ::ClientToScreen(m_hWnd, &o);
  rect->left += o.x;
  rect->right += o.x;
  rect->top += o.y;
  rect->bottom += o.y;
}

// Subtracts the same offset, so {110, 60, 130, 70} comes back as {10, 10, 30, 20}.
void CWnd::ScreenToClient(LPRECT rect) const {
  POINT o{0, 0};
  ::ClientToScreen(m_hWnd, &o);
  rect->left -= o.x;
  rect->right -= o.x;
  rect->top -= o.y;
  rect->bottom -= o.y;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  LONG_PTR style = GetStyle();
  // Bits are removed before others are added, so a bit named in both ends up set. Style 5 with
  // remove 1 and add 2 becomes 6.
  LONG_PTR changed = (style & ~LONG_PTR(remove)) | LONG_PTR(add);
  if (changed == style) return FALSE;
  ::SetWindowLongPtr(m_hWnd, GWL_STYLE, changed);
  // Without flags just the style bits change. SWP_FRAMECHANGED, for example, makes the window work
  // out its frame anew.
  if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
  return TRUE;
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
  // This area serves when there is neither owner nor parent: a window of 200 by 100 then lands at
  // (412, 334).
  RECT me{}, area{0, 0, 1024, 768};
  GetWindowRect(&me);
  HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
  if (!owner) owner = ::GetParent(m_hWnd);
  if (owner) ::GetWindowRect(owner, &area);
  int w = me.right - me.left, h = me.bottom - me.top;
  POINT at{area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2};
  // The place was worked out in screen coordinates, but a child window is positioned relative to
  // its parent's client area.
  if (HWND parent = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : nullptr) ::ScreenToClient(parent, &at);
  ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
  return ::MessageBox(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

int CWnd::RunModalLoop() { return int(qv::RunModalLoop(m_hWnd)); }

// The loop is named by the window handle, so this must be called for the same window whose
// RunModalLoop is to end.
void CWnd::EndModalLoop(int result) { qv::EndModalLoop(m_hWnd, result); }

// The pointer looks into the stored name and is good until the name is next set or a reset clears
// it.
const char* AfxGetAppName() { return M().appName.c_str(); }

void AfxSetAppName(const char* name) { M().appName = name ? name : ""; }

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
  const char* caption = AfxGetAppName();
  // An empty name is passed as null, which leaves the caption to ::MessageBox.
  return ::MessageBox(GetActiveWindow(), text, *caption ? caption : nullptr, type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT) {
  CString text;
  text.LoadString(promptId);
  return AfxMessageBox(text, type);
}
