// Menus: records behind HMENU handles, loading from menu resources, the
// system menu, and tracking a pop-up menu through the dialog driver.
#include "platform/Menu.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/CMenu.h"
#include "platform/CWnd.h"
#include "platform/DialogDriver.h"
#include "platform/MenuInternal.h"
#include "platform/MenuTemplate.h"
#include "platform/ResetRegistry.h"
#include "platform/ResourceModule.h"
#include "platform/WindowInternal.h"

namespace qv::win {
namespace {

// Every menu is a record in one process-wide table, and a handle is only a key into it, looked up
// anew through Rec by each call that takes one. The item calls find their target by position or
// command and then read or change the record in place. Tracking lets the owner update the menu
// first, copies it, hands the copy to whoever chooses, checks the answer against that copy and
// only then reports a command. CMenu objects and records point at each other, so both links must
// be cleared together when either side goes.
struct MenuItem {
  UINT flags = 0;  // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED
  UINT id = 0;
  std::string text;
  HMENU popup = nullptr;
};

struct MenuRecord {
  HMENU handle = nullptr;
  std::vector<MenuItem> items;
  HMENU parent = nullptr;      // the menu that holds it as a submenu
  HWND systemOf = nullptr;     // the window whose system menu it is
  CMenu* permanent = nullptr;  // the object attached to it
  // Made on demand by CMenu::FromHandle and owned here, so pointers to it last only as long as the
  // record.
  std::unique_ptr<CMenu> temporary;
};

// The bits an item stores. Lookup bits such as MF_BYPOSITION are masked off, so they never show up
// in an item's state.
constexpr UINT kItemFlags = MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED;

struct MenuState {
  std::map<uintptr_t, std::unique_ptr<MenuRecord>> menus;
  // Handles are never reused, so a stale one stays unknown.
  uintptr_t next = 0x6D000;
  // Mirrors MenuRecord::systemOf; DestroyTree clears the entry together with the record.
  std::map<HWND, HMENU> systemMenus;
  // Grows by one with each menu shown, until ClearShownMenus or a reset empties it.
  std::vector<ShownMenu> shown;
  bool tracking = false;
  bool registered = false;
};

void ForgetAll();

// The reset hook is registered on first use. The flag is set before the registration, so S can be
// entered again without registering twice.
MenuState& S() {
  static MenuState state;
  if (!state.registered) {
    state.registered = true;
    RegisterReset("platform.menus", ForgetAll);
  }
  return state;
}

// The handle is never dereferenced, so a null, stale or made-up value simply isn't found. The
// record sits behind a unique_ptr, so the pointer stays good while other menus come and go, until
// this menu is destroyed.
MenuRecord* Rec(HMENU menu) {
  auto& menus = S().menus;
  auto it = menus.find(reinterpret_cast<uintptr_t>(menu));
  return it == menus.end() ? nullptr : it->second.get();
}

HMENU NewMenu() {
  MenuState& s = S();
  auto record = std::make_unique<MenuRecord>();
  record->handle = reinterpret_cast<HMENU>(s.next);
  s.next += 4;
  // Copied out first, because the next statement moves the record into the map.
  HMENU handle = record->handle;
  s.menus.emplace(reinterpret_cast<uintptr_t>(handle), std::move(record));
  return handle;
}

// Unhooks the objects of a record that is about to go: the attached object
// keeps no handle, the temporary one is deleted.
void ReleaseObjects(MenuRecord* record) {
  // The handle is cleared because ~CMenu calls DestroyMenu. With a null handle that returns at
  // once; otherwise deleting the temporary object would re-enter the table in the middle of a
  // destruction.
  if (record->permanent) record->permanent->m_hMenu = nullptr;
  record->permanent = nullptr;
  if (record->temporary) record->temporary->m_hMenu = nullptr;
  record->temporary.reset();
}

// Destroys the menu and its submenus without recursion.
void DestroyTree(HMENU root) {
  MenuState& s = S();
  std::vector<HMENU> pending{root};
  while (!pending.empty()) {
    HMENU handle = pending.back();
    pending.pop_back();
    auto it = s.menus.find(reinterpret_cast<uintptr_t>(handle));
    if (it == s.menus.end()) continue;
    // The record leaves the table before its items are walked, so a handle that comes up again is
    // unknown and skipped. The local keeps the items alive for the loop.
    std::unique_ptr<MenuRecord> record = std::move(it->second);
    s.menus.erase(it);
    for (const MenuItem& item : record->items) {
      MenuRecord* sub = Rec(item.popup);
      // Only a submenu that names this menu as its parent goes down with it.
      if (sub && sub->parent == handle) pending.push_back(item.popup);
    }
    if (record->systemOf) s.systemMenus.erase(record->systemOf);
    ReleaseObjects(record.get());
  }
}

void ForgetAll() {
  MenuState& s = S();
  // Objects are unhooked before the table is cleared, so no CMenu destructor looks into a map that
  // is being emptied. The handle counter is left alone: handles from before the reset stay unknown
  // after it.
  for (auto& [handle, record] : s.menus) ReleaseObjects(record.get());
  s.menus.clear();
  s.systemMenus.clear();
  s.shown.clear();
  s.tracking = false;
}

// Holds a position rather than an item pointer, so it survives growth of the item list, but not
// the destruction of the menu. Test it before using the arrow.
struct ItemRef {
  MenuRecord* menu = nullptr;
  size_t index = 0;
  MenuItem* operator->() const { return &menu->items[index]; }
  explicit operator bool() const { return menu != nullptr; }
};

// The item by position in the menu, or the first item with the command in
// the menu or its submenus (depth first, in item order).
ItemRef FindItem(HMENU menu, UINT item, UINT flags) {
  MenuRecord* record = Rec(menu);
  if (!record) return {};
  if (flags & MF_BYPOSITION) {
    if (item >= record->items.size()) return {};
    return {record, item};
  }
  struct Frame {
    MenuRecord* menu;
    size_t next;
  };
  // An explicit stack in place of recursion; each frame remembers the next item to visit. With the
  // items [submenu holding 7], [7], a search for 7 finds the one in the submenu.
  std::vector<Frame> stack{{record, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.menu->items.size()) {
      stack.pop_back();
      continue;
    }
    // Advanced before a submenu is pushed, since push_back may move the frames and leave top
    // dangling.
    size_t index = top.next++;
    MenuItem& candidate = top.menu->items[index];
    if (candidate.flags & MF_POPUP) {
      MenuRecord* sub = Rec(candidate.popup);
      // The root is frame one, so at most 1001 frames exist: the menu and kMaxMenuDepth levels
      // below it.
      if (sub && int(stack.size()) <= kMaxMenuDepth) stack.push_back({sub, 0});
      continue;
    }
    // Separators carry id 0 and are passed over, so a search for command 0 can't land on one.
    if (!(candidate.flags & MF_SEPARATOR) && candidate.id == item) return {top.menu, index};
  }
  return {};
}

// Counts the ancestors: 0 for a menu without a parent.
int DepthOf(MenuRecord* record) {
  int depth = 0;
  for (MenuRecord* r = Rec(record->parent); r; r = Rec(r->parent)) ++depth;
  return depth;
}

// Levels of submenus below the menu.
int HeightOf(MenuRecord* record) {
  // A menu without submenus has height 0; one whose submenu holds another submenu has height 2.
  int height = 0;
  std::vector<std::pair<MenuRecord*, int>> pending{{record, 0}};
  while (!pending.empty()) {
    auto [r, level] = pending.back();
    pending.pop_back();
    height = std::max(height, level);
    for (const MenuItem& item : r->items)
      if (MenuRecord* sub = Rec(item.popup); sub && sub->parent == r->handle) pending.push_back({sub, level + 1});
  }
  return height;
}

bool IsSelfOrAncestor(MenuRecord* candidate, MenuRecord* menu) {
  // Ends because parent links form no loop, which AppendMenu ensures by refusing whatever this
  // finds.
  for (MenuRecord* r = menu; r; r = Rec(r->parent))
    if (r == candidate) return true;
  return false;
}

// The parser has bounded the nesting already, so the records are linked
// directly rather than checked item by item.
HMENU BuildFromTemplate(const std::vector<MenuItemTemplate>& items) {
  HMENU menu = NewMenu();
  for (const MenuItemTemplate& t : items) {
    MenuItem item;
    item.flags = t.flags & kItemFlags;
    item.text = t.text;
    if (t.flags & MF_POPUP) {
      item.popup = BuildFromTemplate(t.items);
      // The submenu was created just above, so the lookup can't fail. The parent link is what
      // makes DestroyTree take it along.
      Rec(item.popup)->parent = menu;
    } else if (!(t.flags & MF_SEPARATOR)) {
      item.id = t.id;
    }
    Rec(menu)->items.push_back(std::move(item));
  }
  return menu;
}

// Copies everything by value, so the recorded menu still reads as it was shown after the real one
// is changed or destroyed.
void Snapshot(MenuRecord* record, std::vector<ShownMenuItem>* out, int depth) {
  for (const MenuItem& item : record->items) {
    ShownMenuItem shown;
    shown.id = item.flags & (MF_POPUP | MF_SEPARATOR) ? 0 : item.id;
    shown.text = item.text;
    shown.flags = item.flags;
    MenuRecord* sub = Rec(item.popup);
    if ((item.flags & MF_POPUP) && sub && depth < kMaxMenuDepth) Snapshot(sub, &shown.items, depth + 1);
    out->push_back(std::move(shown));
  }
}

// Whether a person could choose the command: an enabled command item
// reached through enabled submenus.
bool CanChoose(const std::vector<ShownMenuItem>& items, UINT command) {
  for (const ShownMenuItem& item : items) {
    // A disabled submenu is skipped with all it holds, but the search goes on: a command greyed in
    // one place and enabled in another can still be chosen.
    if (!item.Enabled()) continue;
    if (item.flags & MF_POPUP) {
      if (CanChoose(item.items, command)) return true;
    } else if (!(item.flags & MF_SEPARATOR) && item.id == command) {
      return true;
    }
  }
  return false;
}

// The one place where a tracked menu meets whoever chooses: the dialog
// driver when it answers (headless runs and tests), else the person at the
// display, else nobody (the menu is dismissed).
UINT ChooseFromPopup(const ShownMenu& shown) {
  UINT command = 0;
  DialogDriver* driver = GetDialogDriver();
  // A driver that answers true settles the matter even with command 0, which dismisses the menu;
  // only false passes the choice on to the display.
  if (driver && driver->ChooseMenuItem(shown, &command)) return command;
  if (x11::IsOpen()) return ChooseOnDisplay(shown);
  return 0;
}

// Tracks the menu; the command chosen, 0 when dismissed, -1 when the menu
// could not be shown.
int Track(HMENU menu, UINT flags, POINT at, HWND owner, bool systemMenu) {
  MenuState& s = S();
  if (!Rec(menu) || !IsWindow(owner) || s.tracking) return -1;
  // One menu is tracked at a time, as on the system.
  struct Tracking {
    bool& flag;
    explicit Tracking(bool& f) : flag(f) { flag = true; }
    ~Tracking() { flag = false; }
  } tracking(s.tracking);
  // Sent, not posted: the owner's handler runs to its end here, so items it greys, checks or
  // appends are in the snapshot taken below.
  SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, systemMenu ? 1 : 0));
  // The handler may have destroyed the menu or the window, so both are checked again.
  MenuRecord* record = Rec(menu);
  if (!record || !IsWindow(owner)) return -1;
  ShownMenu shown;
  shown.menu = menu;
  shown.owner = owner;
  shown.at = at;
  shown.flags = flags;
  shown.systemMenu = systemMenu;
  Snapshot(record, &shown.items, 0);
  shown.requested = ChooseFromPopup(shown);
  // Both values are recorded. If 40 is requested but greyed, requested stays 40 while chosen is 0,
  // and the caller sees a dismissed menu.
  shown.chosen = shown.requested && CanChoose(shown.items, shown.requested) ? shown.requested : 0;
  UINT chosen = shown.chosen;
  s.shown.push_back(std::move(shown));
  return int(chosen);
}

HMENU MakeSystemMenu(HWND hwnd) {
  HMENU menu = NewMenu();
  AppendMenu(menu, MF_STRING, SC_MOVE, "&Move");
  // Size appears only for a resizable frame, so positions shift: Close is at position 3 with it
  // and at 2 without.
  if (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_THICKFRAME) AppendMenu(menu, MF_STRING, SC_SIZE, "&Size");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  // Set along with the map entry. It lets DestroyTree remove that entry, and makes AppendMenu
  // refuse this menu as a submenu.
  Rec(menu)->systemOf = hwnd;
  S().systemMenus[hwnd] = menu;
  return menu;
}

}  // namespace

void DropSystemMenu(HWND hwnd) {
  auto& systemMenus = S().systemMenus;
  auto it = systemMenus.find(hwnd);
  // The handle is passed by value; DestroyTree erases the map entry itself, so the iterator must
  // not be used afterwards.
  if (it != systemMenus.end()) DestroyTree(it->second);
}

void TrackSystemMenu(HWND hwnd, POINT screen) {
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  if (!menu) return;
  // Track posts nothing itself, so the command is posted below as WM_SYSCOMMAND; 0 (dismissed) and
  // -1 (not shown) both post nothing.
  int chosen = Track(menu, TPM_RETURNCMD, screen, hwnd, true);
  if (chosen > 0) PostMessage(hwnd, WM_SYSCOMMAND, WPARAM(chosen), MAKELPARAM(screen.x, screen.y));
}

}  // namespace qv::win

using namespace qv::win;

HMENU CreateMenu() { return NewMenu(); }

HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU menu) {
  // A second call for the same handle fails here.
  if (!Rec(menu)) return FALSE;
  DestroyTree(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return Rec(menu) != nullptr; }

HMENU LoadMenu(HINSTANCE module, LPCSTR name) {
  // Only numbered resources are supported; a name given as text answers null.
  if (!name || !IS_INTRESOURCE(name)) return nullptr;
  qv::MenuTemplate tmpl;
  if (!qv::LoadMenuTemplate(module, int(reinterpret_cast<uintptr_t>(name)), &tmpl)) return nullptr;
  return BuildFromTemplate(tmpl.items);
}

int GetMenuItemCount(HMENU menu) {
  MenuRecord* record = Rec(menu);
  return record ? int(record->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  MenuRecord* record = Rec(menu);
  if (!record || position < 0 || size_t(position) >= record->items.size()) return UINT(-1);
  const MenuItem& item = record->items[size_t(position)];
  if (item.flags & MF_POPUP) return UINT(-1);
  return item.flags & MF_SEPARATOR ? 0 : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  MenuRecord* record = Rec(menu);
  if (!record || position < 0 || size_t(position) >= record->items.size()) return nullptr;
  const MenuItem& item = record->items[size_t(position)];
  // A submenu destroyed on its own leaves its item in the parent with a dead handle, hence the
  // extra lookup.
  return (item.flags & MF_POPUP) && Rec(item.popup) ? item.popup : nullptr;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  ItemRef found = FindItem(menu, item, flags);
  if (!found) return UINT(-1);
  // A submenu with 5 items and no other flags answers 0x0510, one with 300 items 0xFF10. With 8
  // items the count sets the same bit as MF_SEPARATOR (0x0810), so callers should test MF_POPUP
  // first.
  UINT state = found->flags;
  // A submenu's state carries its item count in the high byte.
  if (MenuRecord* sub = Rec(found->popup); sub && (state & MF_POPUP))
    state |= UINT(std::min<size_t>(sub->items.size(), 0xFF)) << 8;
  return state;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags) {
  ItemRef found = FindItem(menu, item, flags);
  if (!found) return 0;
  const std::string& text = found->text;
  // Without a buffer the answer is the full length, not counting the closing zero;
  // CMenu::GetMenuString sizes its buffer by this.
  if (!buffer || maxCount <= 0) return int(text.size());
  // One byte is kept for the closing zero: "Close" with maxCount 4 gives "Clo" and answers 3.
  size_t n = std::min(text.size(), size_t(maxCount) - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return int(n);
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  // The one argument carries both the lookup mode and the new state.
  ItemRef found = FindItem(menu, item, enable);
  if (!found) return UINT(-1);
  UINT previous = found->flags & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced at once. MF_ENABLED is 0, so passing it clears them.
  found->flags = (found->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  ItemRef found = FindItem(menu, item, check);
  if (!found) return DWORD(-1);
  DWORD previous = found->flags & MF_CHECKED;
  // MF_UNCHECKED is 0, so leaving out MF_CHECKED removes the mark.
  found->flags = (found->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  MenuRecord* record = Rec(menu);
  if (!record) return FALSE;
  MenuItem item;
  item.flags = flags & kItemFlags;
  if (flags & MF_SEPARATOR) {
    // A separator drops every other flag, and its text and id stay empty.
    item.flags = MF_SEPARATOR;
  } else if (flags & MF_POPUP) {
    auto* popup = reinterpret_cast<HMENU>(idOrPopup);
    MenuRecord* sub = Rec(popup);
    // One parent at most, and no loops: DestroyTree, DepthOf and IsSelfOrAncestor rely on both.
    // The checks all come before the parent link is set, so a refused call changes nothing.
    if (!sub || sub->parent || sub->systemOf || IsSelfOrAncestor(sub, record)) return FALSE;
    // The deepest level after the append: a menu at depth 2 taking a submenu of height 3 reaches 2
    // + 1 + 3 = 6.
    if (DepthOf(record) + 1 + HeightOf(sub) > kMaxMenuDepth) return FALSE;
    sub->parent = menu;
    item.popup = popup;
    item.text = text ? text : "";
  } else {
    item.id = UINT(idOrPopup);
    item.text = text ? text : "";
  }
  record->items.push_back(std::move(item));
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) return nullptr;
  auto& systemMenus = S().systemMenus;
  auto it = systemMenus.find(hwnd);
  if (revert) {
    // The next call without revert builds a fresh default menu, so items the program had appended
    // are gone.
    if (it != systemMenus.end()) DestroyTree(it->second);
    return nullptr;
  }
  // WS_SYSMENU is tested only when the menu is made; an existing one is returned whatever the
  // style is now.
  if (it != systemMenus.end()) return it->second;
  if (!(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_SYSMENU)) return nullptr;
  return MakeSystemMenu(hwnd);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, LPCRECT) {
  int chosen = Track(menu, flags, POINT{x, y}, owner, false);
  if (chosen < 0) return FALSE;
  // Here 0 can mean dismissed or not shown. Without TPM_RETURNCMD a dismissed menu answers TRUE.
  if (flags & TPM_RETURNCMD) return BOOL(chosen);
  if (chosen > 0 && !(flags & TPM_NONOTIFY)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}

namespace qv {

// Finds greyed items as well, so a caller can inspect one that could not be chosen; submenus
// themselves are never returned.
const ShownMenuItem* ShownMenu::Find(UINT id) const {
  // Depth first in item order, as the menu looks an item up by command.
  std::vector<std::pair<const std::vector<ShownMenuItem>*, size_t>> stack{{&items, 0}};
  while (!stack.empty()) {
    auto& [list, next] = stack.back();
    if (next >= list->size()) {
      stack.pop_back();
      continue;
    }
    // next is advanced before the push below, which may move the stack and invalidate list and
    // next. The item lives in the snapshot, so its address stays good.
    const ShownMenuItem& item = (*list)[next++];
    if (item.flags & MF_POPUP) {
      stack.push_back({&item.items, 0});
    } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

// Each number steps one level down: {1, 2} is the third item of the submenu opened by the second
// item. An empty list answers null, as does a step below an item that has no items of its own.
const ShownMenuItem* ShownMenu::At(std::initializer_list<int> positions) const {
  const std::vector<ShownMenuItem>* list = &items;
  const ShownMenuItem* item = nullptr;
  for (int position : positions) {
    if (!list || position < 0 || size_t(position) >= list->size()) return nullptr;
    item = &(*list)[size_t(position)];
    list = &item->items;
  }
  return item;
}

// The live list, oldest first. Tracking another menu may move its elements, so don't keep pointers
// into it across that.
const std::vector<ShownMenu>& ShownMenus() { return S().shown; }

void ClearShownMenus() { S().shown.clear(); }

}  // namespace qv

// ----- CMenu -----

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandle(HMENU menu) {
  MenuRecord* record = Rec(menu);
  if (!record) return nullptr;
  // The attached object wins. Otherwise one temporary object is made and kept, so repeated calls
  // answer the same pointer.
  if (record->permanent) return record->permanent;
  if (!record->temporary) {
    record->temporary = std::make_unique<CMenu>();
    // Set directly instead of through Attach, which leaves permanent free for an object attached
    // later.
    record->temporary->m_hMenu = menu;
  }
  return record->temporary.get();
}

BOOL CMenu::Attach(HMENU menu) {
  MenuRecord* record = Rec(menu);
  // One menu per object and one attached object per menu.
  if (m_hMenu || !record || record->permanent) return FALSE;
  record->permanent = this;
  m_hMenu = menu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  MenuRecord* record = Rec(menu);
  // A temporary object is not the permanent one, so for it only the handle is cleared.
  if (record && record->permanent == this) record->permanent = nullptr;
  m_hMenu = nullptr;
  return menu;
}

// The test comes first, so no menu is created that could not be attached and would be left without
// an owner.
BOOL CMenu::CreateMenu() { return !m_hMenu && Attach(::CreateMenu()); }

BOOL CMenu::CreatePopupMenu() { return !m_hMenu && Attach(::CreatePopupMenu()); }

BOOL CMenu::LoadMenu(UINT id) {
  if (m_hMenu) return FALSE;
  HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
  return menu && Attach(menu);
}

// A temporary object's menu may be destroyed through it; the object goes
// with its menu, so nothing here touches it after the call.
BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // The handle is kept in a local because the object may be deleted during the call below.
  HMENU menu = Detach();
  return ::DestroyMenu(menu);
}

CMenu* CMenu::GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }

UINT CMenu::GetMenuItemCount() const { return UINT(::GetMenuItemCount(m_hMenu)); }

UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }

UINT CMenu::GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
  // Asks for the length first, then copies: "Close" answers 5 and gets 6 bytes. A missing item
  // answers 0 both times and leaves the text empty.
  int n = ::GetMenuString(m_hMenu, item, nullptr, 0, flags);
  char* buffer = text.GetBuffer(n + 1);
  n = ::GetMenuString(m_hMenu, item, buffer, n + 1, flags);
  text.ReleaseBuffer(n);
  return n;
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable) { return ::EnableMenuItem(m_hMenu, item, enable); }

UINT CMenu::CheckMenuItem(UINT item, UINT check) { return UINT(::CheckMenuItem(m_hMenu, item, check)); }

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  return ::AppendMenu(m_hMenu, flags, idOrPopup, text);
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->GetSafeHwnd() : nullptr, rect);
}
