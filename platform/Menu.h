// Menus of the window layer: menus and pop-up menus behind HMENU handles,
// menu resources loaded by number from a resource module (MenuTemplate.h),
// the system menu of a window, and tracking a pop-up menu.
//
// Tracking is modal, as on the system it imitates: the owner gets
// WM_INITMENUPOPUP, the menu is shown, and the call returns once an item is
// chosen or the menu is dismissed; the chosen command then reaches the
// owner as a posted WM_COMMAND (WM_SYSCOMMAND for the system menu), after
// the call has returned. Headless, the dialog driver chooses
// (DialogDriver.h); every menu tracked is recorded as it was shown, with
// the command chosen. A greyed or disabled item, a separator, a submenu
// or an item inside a greyed submenu cannot be chosen: such a choice
// dismisses the menu.
//
// Handles are checked on every use: a destroyed or forged handle makes a
// call fail as it would for a handle the system does not know. Destroying
// a menu destroys its submenus; a window's system menu goes with the window.
#pragma once

#include "platform/winuser.h"

// Item flags (AppendMenu, EnableMenuItem, CheckMenuItem, GetMenuState).
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

// TrackPopupMenu flags. The alignment flags place the menu around the
// point on a display; headless they are only recorded.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// Sent to the owner before a pop-up menu shows: wParam the menu, the low
// word of lParam its position (0 for the menu tracked), the high word TRUE
// for the system menu.
constexpr UINT WM_INITMENUPOPUP = 0x0117;

// System commands (WM_SYSCOMMAND; the low four bits are the system's own).
// SC_KEYMENU with the character ' ' in lParam, as Alt+Space sends it, and
// SC_MOUSEMENU open the window's system menu.
constexpr UINT SC_SIZE = 0xF000;
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_MOUSEMENU = 0xF090;
constexpr UINT SC_KEYMENU = 0xF100;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// The menu resource of the number (MAKEINTRESOURCE) in the module (a null
// module: the current resource module); null when the module has none.
HMENU LoadMenu(HINSTANCE module, LPCSTR name);

// Items. By command (MF_BYCOMMAND) an item is looked for in submenus too;
// by position (MF_BYPOSITION) only in the menu itself.
int GetMenuItemCount(HMENU menu);                      // -1 for a bad handle
UINT GetMenuItemID(HMENU menu, int position);          // 0 for a separator, -1 for a submenu or no item
HMENU GetSubMenu(HMENU menu, int position);            // null when the item opens no submenu
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // the item's flags, -1 for no item
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags);
// The previous MF_GRAYED / MF_DISABLED state, or -1 when there is no item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
// The previous MF_CHECKED state, or -1 when there is no item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// Appends a string item (MF_STRING with a command), a separator
// (MF_SEPARATOR) or a submenu (MF_POPUP with the submenu's handle). A
// submenu belongs to one menu: one that already has a parent, or that is
// the menu itself or one of the menu's ancestors, is refused, as is
// nesting deeper than kMaxMenuDepth.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);

// Levels of submenus below a menu at most, as for nesting in readers.
constexpr int kMaxMenuDepth = 1000;

// The window's system menu: made on the first call for a window with
// WS_SYSMENU (null for others); revert destroys the window's copy and
// answers null.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

// Shows the pop-up menu for the owner at the screen point. With
// TPM_RETURNCMD the answer is the command chosen (0 when dismissed) and
// nothing is posted; otherwise the answer is TRUE once the menu was shown
// and the command is posted to the owner unless TPM_NONOTIFY is given.
// FALSE (0) for a bad menu or owner.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, LPCRECT ignored);
