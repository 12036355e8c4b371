// Pop-up menus on an X display. Each level of a tracked menu (the menu and
// every submenu opened from it) is a window of the menu class "#32768":
// a caption-less pop-up the display shows over everything, drawn in the
// classic look. While the menu is up the first level holds the capture and
// the display's pointer and keyboard, so that every press and key reaches
// it; the menu runs its own message loop until the person chooses a
// command or dismisses it.
//
// The mouse: moving over an enabled item with a submenu opens it; a button
// released over an enabled command chooses it; a press outside every level
// dismisses the menu. The keys: Up and Down move the highlight (past
// separators), Right and Return open a submenu, Return chooses a command,
// Left and Escape close the innermost submenu, Escape on the menu itself
// dismisses it.
//
// Each level's window describes its items in the property _QV_MENU_ITEMS
// (UTF-8, a line an item, tab-separated: command, left, top, right and
// bottom in the window, flags (1 greyed, 2 opens a submenu), the text as
// the menu gives it), as tools that read the screen need it.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/DialogDriver.h"
#include "platform/MenuInternal.h"
#include "platform/WindowInternal.h"
#include "platform/wingdi.h"

namespace qv::win {
namespace {

constexpr int kBorder = 2;
constexpr int kSeparatorHeight = 8;
constexpr int kTextLeft = 22;    // room for a check mark
constexpr int kArrowRoom = 22;   // room for a submenu's arrow
constexpr int kShortcutGap = 24;
constexpr COLORREF kFace = RGB(240, 240, 240);
constexpr COLORREF kFrame = RGB(100, 100, 100);

struct Level {
  HWND hwnd = nullptr;
  const std::vector<ShownMenuItem>* items = nullptr;
  std::vector<RECT> rects;  // of each item, in the window's client area
  int hot = -1;
};

struct Session {
  std::vector<Level> levels;
  HWND owner = nullptr;
  bool ended = false;
  UINT command = 0;
};

Session* g_session = nullptr;

// "&" marks the mnemonic and is not drawn ("&&" is one "&"); a tab parts
// the label from its shortcut.
void Label(const std::string& text, std::string* label, std::string* shortcut) {
  label->clear();
  shortcut->clear();
  std::string* into = label;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\t' && into == label) {
      into = shortcut;
      continue;
    }
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    *into += text[i];
  }
}

int TextWidth(HDC dc, const std::string& text) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
  return size.cx;
}

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool IsSeparator(const ShownMenuItem& item) { return (item.flags & MF_SEPARATOR) != 0; }
bool IsSubmenu(const ShownMenuItem& item) { return (item.flags & MF_POPUP) != 0; }

void ScreenSize(int* width, int* height) {
  if (!x11::ScreenSize(width, height)) {
    *width = GetSystemMetrics(SM_CXSCREEN);
    *height = GetSystemMetrics(SM_CYSCREEN);
  }
}

std::string Description(const Level& level) {
  std::string text;
  for (size_t i = 0; i < level.items->size(); ++i) {
    const ShownMenuItem& item = (*level.items)[i];
    if (IsSeparator(item)) continue;
    const RECT& r = level.rects[i];
    text += std::to_string(item.id) + "\t" + std::to_string(r.left) + "\t" + std::to_string(r.top) + "\t" +
            std::to_string(r.right) + "\t" + std::to_string(r.bottom) + "\t" +
            std::to_string((item.Enabled() ? 0 : 1) | (IsSubmenu(item) ? 2 : 0)) + "\t";
    std::string label;
    for (char c : item.text) label += c == '\n' || c == '\t' ? ' ' : c;
    text += Cp1252ToUtf8(label) + '\n';
  }
  return text;
}

// Lays the items out and answers the window's size.
SIZE Measure(Level& level) {
  HDC dc = GetDC(level.hwnd);
  HGDIOBJ old = SelectObject(dc, DialogFont());
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  const int itemHeight = std::max<int>(1, tm.tmHeight) + 6;
  int labels = 0, shortcuts = 0;
  for (const ShownMenuItem& item : *level.items) {
    std::string label, shortcut;
    Label(item.text, &label, &shortcut);
    labels = std::max(labels, TextWidth(dc, label));
    shortcuts = std::max(shortcuts, TextWidth(dc, shortcut));
  }
  SelectObject(dc, old);
  ReleaseDC(level.hwnd, dc);
  const int width = 2 * kBorder + kTextLeft + labels + (shortcuts ? kShortcutGap + shortcuts : 0) + kArrowRoom;
  int y = kBorder;
  level.rects.clear();
  for (const ShownMenuItem& item : *level.items) {
    const int h = IsSeparator(item) ? kSeparatorHeight : itemHeight;
    level.rects.push_back(RECT{kBorder, y, width - kBorder, y + h});
    y += h;
  }
  return SIZE{width, y + kBorder};
}

void Paint(const Level& level) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(level.hwnd, &ps);
  RECT client{};
  GetClientRect(level.hwnd, &client);
  FillSolid(dc, client, kFace);
  FillSolid(dc, {0, 0, client.right, 1}, kFrame);
  FillSolid(dc, {0, client.bottom - 1, client.right, client.bottom}, kFrame);
  FillSolid(dc, {0, 0, 1, client.bottom}, kFrame);
  FillSolid(dc, {client.right - 1, 0, client.right, client.bottom}, kFrame);
  HGDIOBJ oldFont = SelectObject(dc, DialogFont());
  SetBkMode(dc, TRANSPARENT);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  for (size_t i = 0; i < level.items->size(); ++i) {
    const ShownMenuItem& item = (*level.items)[i];
    const RECT r = level.rects[i];
    if (IsSeparator(item)) {
      const int middle = (r.top + r.bottom) / 2;
      FillSolid(dc, {r.left + 2, middle - 1, r.right - 2, middle}, GetSysColor(COLOR_BTNSHADOW));
      FillSolid(dc, {r.left + 2, middle, r.right - 2, middle + 1}, RGB(255, 255, 255));
      continue;
    }
    const bool hot = int(i) == level.hot;
    if (hot) FillSolid(dc, r, GetSysColor(COLOR_HIGHLIGHT));
    const COLORREF ink = !item.Enabled() ? GetSysColor(COLOR_GRAYTEXT)
                         : hot         ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                       : GetSysColor(COLOR_BTNTEXT);
    SetTextColor(dc, ink);
    std::string label, shortcut;
    Label(item.text, &label, &shortcut);
    const int y = (r.top + r.bottom - int(tm.tmHeight)) / 2;
    TextOutA(dc, r.left + kTextLeft, y, label.c_str(), int(label.size()));
    if (!shortcut.empty())
      TextOutA(dc, r.right - kArrowRoom - TextWidth(dc, shortcut), y, shortcut.c_str(), int(shortcut.size()));
    const int middle = (r.top + r.bottom) / 2;
    if (item.flags & MF_CHECKED) {
      // A check mark of two strokes.
      for (int k = 0; k < 3; ++k) {
        FillSolid(dc, {r.left + 6 + k, middle + k - 1, r.left + 7 + k, middle + k + 1}, ink);
        FillSolid(dc, {r.left + 9 + k, middle + 1 - k, r.left + 10 + k, middle + 3 - k}, ink);
      }
    }
    if (IsSubmenu(item)) {
      // The arrow: a small triangle pointing right.
      for (int k = 0; k < 4; ++k)
        FillSolid(dc, {r.right - 12 + k, middle - 3 + k, r.right - 11 + k, middle + 4 - k}, ink);
    }
  }
  SelectObject(dc, oldFont);
  EndPaint(level.hwnd, &ps);
}

void CloseLevelsAfter(Session& s, size_t keep) {
  while (s.levels.size() > keep) {
    HWND hwnd = s.levels.back().hwnd;
    s.levels.pop_back();
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
}

// Opens a level of the items with its top left corner at the screen point,
// kept on the screen (a submenu that does not fit to the right of its item
// opens to the left of its menu: leftOfX).
bool OpenLevel(Session& s, const std::vector<ShownMenuItem>* items, POINT at, int leftOfX) {
  if (!items || items->empty()) return false;
  Level level;
  level.items = items;
  level.hwnd = CreateWindowEx(0, "#32768", "", WS_POPUP, at.x, at.y, 1, 1, nullptr,
                              nullptr, nullptr, nullptr);
  if (!level.hwnd) return false;
  const SIZE size = Measure(level);
  int screenW = 0, screenH = 0;
  ScreenSize(&screenW, &screenH);
  if (at.x + size.cx > screenW) at.x = leftOfX >= 0 ? leftOfX - size.cx : screenW - size.cx;
  if (at.y + size.cy > screenH) at.y = screenH - size.cy;
  at.x = std::max<int>(0, at.x);
  at.y = std::max<int>(0, at.y);
  SetWindowPos(level.hwnd, nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  s.levels.push_back(level);
  ShowWindow(level.hwnd, SW_SHOWNA);
  x11::SetWindowDescription(level.hwnd, "_QV_MENU_ITEMS", Description(s.levels.back()));
  return true;
}

// The level and item at a screen point; false outside every level.
bool HitTest(const Session& s, POINT screen, size_t* levelIndex, int* item) {
  for (size_t l = s.levels.size(); l-- > 0;) {
    const Level& level = s.levels[l];
    POINT client = screen;
    ScreenToClient(level.hwnd, &client);
    RECT whole{};
    GetClientRect(level.hwnd, &whole);
    if (!Contains(whole, client)) continue;
    *levelIndex = l;
    *item = -1;
    for (size_t i = 0; i < level.rects.size(); ++i)
      if (Contains(level.rects[i], client)) *item = int(i);
    return true;
  }
  return false;
}

void SetHot(Level& level, int item) {
  if (level.hot == item) return;
  level.hot = item;
  InvalidateRect(level.hwnd, nullptr, TRUE);
}

// Opens the submenu of the item of the level, closing any opened deeper.
void OpenSubmenu(Session& s, size_t l, int item) {
  const ShownMenuItem& entry = (*s.levels[l].items)[size_t(item)];
  if (s.levels.size() > l + 1 && s.levels[l + 1].items == &entry.items) return;
  CloseLevelsAfter(s, l + 1);
  RECT itemRect = s.levels[l].rects[size_t(item)];
  POINT at{itemRect.right, itemRect.top - kBorder};
  ClientToScreen(s.levels[l].hwnd, &at);
  RECT window{};
  GetWindowRect(s.levels[l].hwnd, &window);
  if (OpenLevel(s, &entry.items, POINT{window.right - 2, at.y}, window.left + 2)) SetHot(s.levels.back(), -1);
}

void Choose(Session& s, size_t l, int item) {
  if (item < 0) return;
  const ShownMenuItem& entry = (*s.levels[l].items)[size_t(item)];
  if (IsSeparator(entry) || !entry.Enabled()) return;
  if (IsSubmenu(entry)) {
    OpenSubmenu(s, l, item);
    return;
  }
  s.command = entry.id;
  s.ended = true;
}

void Dismiss(Session& s) {
  s.command = 0;
  s.ended = true;
}

void PointerAt(Session& s, POINT screen, UINT message) {
  size_t l = 0;
  int item = -1;
  const bool inside = HitTest(s, screen, &l, &item);
  const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
                     message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDOWN;
  if (!inside) {
    if (press) Dismiss(s);
    return;
  }
  SetHot(s.levels[l], item >= 0 && !IsSeparator((*s.levels[l].items)[size_t(item)]) ? item : -1);
  if (message == WM_LBUTTONUP || message == WM_RBUTTONUP) {
    Choose(s, l, item);
    return;
  }
  if (item < 0) return;
  const ShownMenuItem& entry = (*s.levels[l].items)[size_t(item)];
  if (IsSubmenu(entry) && entry.Enabled())
    OpenSubmenu(s, l, item);
  else
    CloseLevelsAfter(s, l + 1);
}

// The next item of the level that can take the highlight, in the
// direction; from none, the first (or the last going up).
int Step(const Level& level, int from, int direction) {
  const int n = int(level.items->size());
  int i = from;
  for (int k = 0; k < n; ++k) {
    i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
    if (!IsSeparator((*level.items)[size_t(i)])) return i;
  }
  return -1;
}

void Key(Session& s, UINT key) {
  const size_t l = s.levels.size() - 1;
  Level& level = s.levels[l];
  switch (key) {
    case VK_DOWN:
    case VK_UP:
      SetHot(level, Step(level, level.hot, key == VK_DOWN ? 1 : -1));
      break;
    case VK_RIGHT:
      if (level.hot >= 0 && IsSubmenu((*level.items)[size_t(level.hot)])) {
        Choose(s, l, level.hot);
        if (s.levels.size() > l + 1) SetHot(s.levels.back(), Step(s.levels.back(), -1, 1));
      }
      break;
    case VK_RETURN:
      Choose(s, l, level.hot);
      if (s.levels.size() > l + 1) SetHot(s.levels.back(), Step(s.levels.back(), -1, 1));
      break;
    case VK_LEFT:
      if (l > 0) CloseLevelsAfter(s, l);
      break;
    case VK_ESCAPE:
      if (l > 0)
        CloseLevelsAfter(s, l);
      else
        Dismiss(s);
      break;
  }
}

}  // namespace

LRESULT MenuPopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Session* s = g_session;
  const Level* level = nullptr;
  if (s)
    for (const Level& l : s->levels)
      if (l.hwnd == hwnd) level = &l;
  switch (message) {
    case WM_PAINT:
      if (level) {
        Paint(*level);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
      if (s && !s->levels.empty() && !s->ended) {
        POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &screen);
        PointerAt(*s, screen, message);
      }
      return 0;
    case WM_KEYDOWN:
      if (s && !s->levels.empty() && !s->ended) Key(*s, UINT(wParam));
      return 0;
    case WM_CHAR:
    case WM_KEYUP:
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

UINT ChooseOnDisplay(const ShownMenu& shown) {
  if (!x11::IsOpen() || g_session || shown.items.empty()) return 0;
  Session session;
  session.owner = shown.owner;
  g_session = &session;
  // Where the menu goes around the point, as the alignment flags ask.
  POINT at = shown.at;
  if (OpenLevel(session, &shown.items, at, -1)) {
    Level& first = session.levels.front();
    RECT r{};
    GetWindowRect(first.hwnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (shown.flags & (TPM_RIGHTALIGN | TPM_CENTERALIGN | TPM_BOTTOMALIGN | TPM_VCENTERALIGN)) {
      if (shown.flags & TPM_RIGHTALIGN) at.x -= w;
      if (shown.flags & TPM_CENTERALIGN) at.x -= w / 2;
      if (shown.flags & TPM_BOTTOMALIGN) at.y -= h;
      if (shown.flags & TPM_VCENTERALIGN) at.y -= h / 2;
      SetWindowPos(first.hwnd, nullptr, std::max<int>(0, at.x), std::max<int>(0, at.y), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HWND root = first.hwnd;
    SetCapture(root);
    x11::GrabInput(root);
    while (!session.ended) {
      MSG msg;
      if (!GetMessage(&msg, nullptr, 0, 0)) {
        // The program is ending: the menu goes and the loop outside ends.
        PostQuitMessage(int(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      if (!IsWindow(root) || !IsWindow(session.owner) || !x11::IsPresented(root)) break;
    }
    x11::ReleaseInput();
    if (GetCapture() == root) ReleaseCapture();
  }
  g_session = nullptr;
  CloseLevelsAfter(session, 0);
  return session.ended ? session.command : 0;
}

}  // namespace qv::win
