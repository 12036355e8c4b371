// The tooltip control's window class. Headless and on a display it works
// the same way: the relayed mouse messages, the layer's timers and the
// need-text notification decide when which text shows; on a display the
// shown tooltip is an X window of its own. Every text shown is recorded.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Mnemonic.h"
#include "platform/ResetRegistry.h"
#include "platform/StringTable.h"
#include "platform/WindowInternal.h"
#include "platform/commctrl.h"
#include "platform/wingdi.h"

namespace qv::win {
namespace {

// A tool's own text is kept up to this length; a need-text answer is read
// up to it (the 80-byte buffer up to its end).
constexpr size_t kMaxTipText = 1024;
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
// The tip's place below the pointer (the height of the arrow cursor).
constexpr int kBelowPointer = 20;
constexpr int kPadX = 4;
constexpr int kPadY = 2;

struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  bool callback = false;
  UINT stringId = 0;  // a string number for the text, 0 for none
  std::string text;
  LPARAM lParam = 0;
};

struct ToolTipExtra : WindowExtra {
  std::vector<Tool> tools;
  bool active = true;
  int current = -1;         // the tool under the pointer
  bool shown = false;
  bool suppressed = false;  // a button was pressed on the current tool
  UINT initial = 0, autopop = 0, reshow = 0;
  POINT pointer{};  // screen point of the last relayed move
  std::string text;  // the text shown
};

struct Recorded {
  std::vector<std::string> texts;
  bool registered = false;
};

Recorded& R() {
  static Recorded r;
  if (!r.registered) {
    r.registered = true;
    qv::RegisterReset("platform.tooltips", [] { R().texts.clear(); });
  }
  return r;
}

void SetAutomaticDelay(ToolTipExtra& e, UINT delay) {
  e.initial = delay;
  e.autopop = delay * 10;
  e.reshow = delay / 5;
}

ToolTipExtra* Extra(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || w->className != TOOLTIPS_CLASS) return nullptr;
  if (!w->extra) {
    auto e = std::make_unique<ToolTipExtra>();
    SetAutomaticDelay(*e, GetDoubleClickTime());
    w->extra = std::move(e);
  }
  return static_cast<ToolTipExtra*>(w->extra.get());
}

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool SameTool(const Tool& t, HWND hwnd, UINT_PTR id) { return t.hwnd == hwnd && t.id == id; }

// The tool under a client point of the window, or -1.
int ToolAt(ToolTipExtra& e, HWND window, POINT client) {
  for (size_t i = 0; i < e.tools.size(); ++i) {
    const Tool& t = e.tools[i];
    if (t.flags & TTF_IDISHWND) {
      RECT r{};
      if (reinterpret_cast<HWND>(t.id) == window && GetClientRect(window, &r) && Contains(r, client)) return int(i);
    } else if (t.hwnd == window && Contains(t.rect, client)) {
      return int(i);
    }
  }
  return -1;
}

// Tools whose window went away are forgotten.
void DropDeadTools(HWND tip, ToolTipExtra& e) {
  for (size_t i = e.tools.size(); i-- > 0;) {
    const Tool& t = e.tools[i];
    const bool dead = !IsWindow(t.hwnd) || ((t.flags & TTF_IDISHWND) && !IsWindow(reinterpret_cast<HWND>(t.id)));
    if (!dead) continue;
    e.tools.erase(e.tools.begin() + std::ptrdiff_t(i));
    if (e.current == int(i)) {
      e.current = -1;
      KillTimer(tip, kShowTimer);
    } else if (e.current > int(i)) {
      --e.current;
    }
  }
}

void Hide(HWND tip, ToolTipExtra& e) {
  KillTimer(tip, kPopTimer);
  if (!e.shown) return;
  e.shown = false;
  ShowWindow(tip, SW_HIDE);
}

std::string Bounded(const char* text, size_t limit) {
  if (!text) return std::string();
  const void* end = std::memchr(text, 0, limit);
  return std::string(text, end ? size_t(static_cast<const char*>(end) - text) : limit);
}

// Asks the tool's window for the text (its window may destroy the tooltip
// meanwhile: the caller looks the tooltip up again).
std::string AskText(HWND tip, const Tool& tool) {
  NMTTDISPINFOA info{};
  info.hdr.hwndFrom = tip;
  info.hdr.idFrom = tool.id;
  info.hdr.code = TTN_NEEDTEXTA;
  info.lpszText = info.szText;
  info.uFlags = tool.flags;
  info.lParam = tool.lParam;
  SendMessage(tool.hwnd, WM_NOTIFY, WPARAM(tool.id), reinterpret_cast<LPARAM>(&info));
  if (!info.lpszText || info.lpszText == LPSTR_TEXTCALLBACK) return std::string();
  if (IS_INTRESOURCE(info.lpszText)) {
    const char* s = qv::FindString(UINT(reinterpret_cast<uintptr_t>(info.lpszText)));
    return Bounded(s, kMaxTipText);
  }
  return Bounded(info.lpszText, info.lpszText == info.szText ? sizeof info.szText : kMaxTipText);
}

std::string TextOf(HWND tip, const Tool& tool) {
  if (tool.callback) return AskText(tip, tool);
  if (tool.stringId) return Bounded(qv::FindString(tool.stringId), kMaxTipText);
  return tool.text;
}

// The text as shown: without TTS_NOPREFIX a lone '&' marks a mnemonic and
// is not shown, and "&&" shows one '&'.
std::string Displayed(HWND tip, const std::string& text) {
  if (GetWindowLongPtr(tip, GWL_STYLE) & TTS_NOPREFIX) return text;
  return ParseMnemonic(text).shown;
}

void Place(HWND tip, ToolTipExtra& e) {
  const std::string shown = Displayed(tip, e.text);
  SIZE extent{0, 0};
  if (HDC dc = GetDC(tip)) {
    HGDIOBJ old = SelectObject(dc, DialogFont());
    GetTextExtentPoint32A(dc, shown.c_str(), int(std::min<size_t>(shown.size(), 0x7FFFFFFF)), &extent);
    SelectObject(dc, old);
    ReleaseDC(tip, dc);
  }
  const int width = int(extent.cx) + 2 * kPadX + 2, height = int(extent.cy) + 2 * kPadY + 2;
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  int x = int(e.pointer.x), y = int(e.pointer.y) + kBelowPointer;
  x = std::max(0, std::min(x, screenW - width));
  // Without room below the pointer the tip goes above it.
  if (y + height > screenH) y = std::max(0, int(e.pointer.y) - height - 2);
  SetWindowPos(tip, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowText(HWND tip, ToolTipExtra& e, std::string text) {
  e.text = std::move(text);
  SetWindowText(tip, e.text.c_str());
  Place(tip, e);
  if (!e.shown) {
    e.shown = true;
    ShowWindow(tip, SW_SHOWNA);
  }
  InvalidateRect(tip, nullptr, TRUE);
  R().texts.push_back(e.text);
  SetTimer(tip, kPopTimer, e.autopop, nullptr);
}

// The owner's window must be the active one unless the tip always shows.
bool MayShow(HWND tip, const Tool& tool) {
  if (GetWindowLongPtr(tip, GWL_STYLE) & TTS_ALWAYSTIP) return true;
  const HWND window = (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
  return GetActiveWindow() == GetAncestor(window, GA_ROOT);
}

void ShowCurrent(HWND tip) {
  ToolTipExtra* e = Extra(tip);
  if (!e) return;
  KillTimer(tip, kShowTimer);
  DropDeadTools(tip, *e);
  if (!e->active || e->current < 0 || e->suppressed) return;
  const Tool tool = e->tools[size_t(e->current)];
  if (!MayShow(tip, tool)) return;
  std::string text = TextOf(tip, tool);
  e = Extra(tip);
  if (!e || e->current < 0 || size_t(e->current) >= e->tools.size() ||
      !SameTool(e->tools[size_t(e->current)], tool.hwnd, tool.id) || !e->active)
    return;
  if (text.empty()) {
    Hide(tip, *e);
    return;
  }
  ShowText(tip, *e, std::move(text));
}

void Relay(HWND tip, const MSG* msg) {
  ToolTipExtra* e = Extra(tip);
  if (!e || !msg || !IsWindow(msg->hwnd)) return;
  const UINT m = msg->message;
  if (m < WM_MOUSEMOVE || m > WM_MBUTTONDBLCLK) return;
  DropDeadTools(tip, *e);
  if (m != WM_MOUSEMOVE) {
    // A press or release hides the tip until the pointer reaches another tool.
    KillTimer(tip, kShowTimer);
    Hide(tip, *e);
    e->suppressed = true;
    return;
  }
  POINT client{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
  POINT screen = client;
  ClientToScreen(msg->hwnd, &screen);
  e->pointer = screen;
  const int tool = ToolAt(*e, msg->hwnd, client);
  if (tool == e->current) {
    if (e->shown) SetTimer(tip, kPopTimer, e->autopop, nullptr);
    return;
  }
  const bool wasShown = e->shown;
  Hide(tip, *e);
  KillTimer(tip, kShowTimer);
  e->current = tool;
  e->suppressed = false;
  if (tool >= 0 && e->active) SetTimer(tip, kShowTimer, std::max<UINT>(1, wasShown ? e->reshow : e->initial), nullptr);
}

bool ReadTool(LPARAM lParam, const TOOLINFOA** out) {
  const auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
  if (!ti || ti->cbSize < offsetof(TOOLINFOA, lParam)) return false;
  *out = ti;
  return true;
}

LRESULT AddTool(HWND tip, ToolTipExtra& e, const TOOLINFOA& ti) {
  if (!IsWindow(ti.hwnd)) return FALSE;
  Tool tool;
  tool.flags = ti.uFlags;
  tool.hwnd = ti.hwnd;
  tool.id = ti.uId;
  tool.rect = ti.rect;
  tool.hinst = ti.hinst;
  tool.lParam = ti.cbSize >= sizeof(TOOLINFOA) ? ti.lParam : 0;
  if (ti.lpszText == LPSTR_TEXTCALLBACK)
    tool.callback = true;
  else if (ti.lpszText && IS_INTRESOURCE(ti.lpszText))
    tool.stringId = UINT(reinterpret_cast<uintptr_t>(ti.lpszText));
  else
    tool.text = Bounded(ti.lpszText, kMaxTipText);
  for (size_t i = 0; i < e.tools.size(); ++i) {
    if (!SameTool(e.tools[i], ti.hwnd, ti.uId)) continue;
    e.tools[i] = tool;
    // The tool's tip is showing: it shows the tool's text as it is now.
    if (e.shown && e.current == int(i)) {
      std::string text = TextOf(tip, tool);
      ToolTipExtra* again = Extra(tip);
      if (!again || !again->shown || again->current != int(i)) return TRUE;
      if (text.empty())
        Hide(tip, *again);
      else if (text != again->text)
        ShowText(tip, *again, std::move(text));
    }
    return TRUE;
  }
  e.tools.push_back(tool);
  return TRUE;
}

LRESULT DelTool(HWND tip, ToolTipExtra& e, const TOOLINFOA& ti) {
  for (size_t i = 0; i < e.tools.size(); ++i) {
    if (!SameTool(e.tools[i], ti.hwnd, ti.uId)) continue;
    e.tools.erase(e.tools.begin() + std::ptrdiff_t(i));
    if (e.current == int(i)) {
      KillTimer(tip, kShowTimer);
      Hide(tip, e);
      e.current = -1;
    } else if (e.current > int(i)) {
      --e.current;
    }
    break;
  }
  return 0;
}

void Paint(HWND tip) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(tip, &ps);
  RECT r{};
  GetClientRect(tip, &r);
  FillSolid(dc, r, RGB(255, 255, 225));
  HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  if (ToolTipExtra* e = Extra(tip)) {
    const std::string shown = Displayed(tip, e->text);
    HGDIOBJ oldFont = SelectObject(dc, DialogFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_TOP | TA_LEFT);
    TextOutA(dc, 1 + kPadX, 1 + kPadY, shown.c_str(), int(std::min<size_t>(shown.size(), 0x7FFFFFFF)));
    SelectObject(dc, oldFont);
  }
  EndPaint(tip, &ps);
}

}  // namespace

LRESULT ToolTipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam) {
  ToolTipExtra* e = Extra(tip);
  if (!e) return DefWindowProc(tip, message, wParam, lParam);
  const TOOLINFOA* ti = nullptr;
  switch (message) {
    case TTM_ACTIVATE:
      e->active = wParam != 0;
      if (!e->active) {
        KillTimer(tip, kShowTimer);
        Hide(tip, *e);
      }
      return 0;
    case TTM_SETDELAYTIME: {
      const int value = int(short(LOWORD(lParam)));
      const UINT delay = value < 0 ? GetDoubleClickTime() : UINT(value);
      switch (wParam) {
        case TTDT_AUTOMATIC:
          SetAutomaticDelay(*e, delay);
          break;
        case TTDT_RESHOW:
          e->reshow = value < 0 ? GetDoubleClickTime() / 5 : delay;
          break;
        case TTDT_AUTOPOP:
          e->autopop = value < 0 ? GetDoubleClickTime() * 10 : delay;
          break;
        case TTDT_INITIAL:
          e->initial = delay;
          break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      switch (wParam) {
        case TTDT_RESHOW:
          return e->reshow;
        case TTDT_AUTOPOP:
          return e->autopop;
        case TTDT_INITIAL:
        case TTDT_AUTOMATIC:
          return e->initial;
      }
      return 0;
    case TTM_ADDTOOLA:
      return ReadTool(lParam, &ti) ? AddTool(tip, *e, *ti) : FALSE;
    case TTM_DELTOOLA:
      return ReadTool(lParam, &ti) ? DelTool(tip, *e, *ti) : 0;
    case TTM_RELAYEVENT:
      Relay(tip, reinterpret_cast<const MSG*>(lParam));
      return 0;
    case TTM_GETTOOLCOUNT:
      DropDeadTools(tip, *e);
      return LRESULT(e->tools.size());
    case TTM_POP:
      Hide(tip, *e);
      return 0;
    case WM_TIMER:
      if (wParam == kShowTimer) {
        ShowCurrent(tip);
      } else if (wParam == kPopTimer) {
        Hide(tip, *e);
      }
      return 0;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // The pointer reached the tip itself (on a display): it steps aside.
      Hide(tip, *e);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(tip);
      return 0;
    case WM_DESTROY:
      KillTimer(tip, kShowTimer);
      KillTimer(tip, kPopTimer);
      break;
  }
  return DefWindowProc(tip, message, wParam, lParam);
}

}  // namespace qv::win

namespace qv {

const std::vector<std::string>& ShownToolTips() { return qv::win::R().texts; }

void ClearShownToolTips() { qv::win::R().texts.clear(); }

}  // namespace qv
