// The tooltip control: a small pop-up window that shows a text when the
// pointer rests on a tool, an area of another window. The window that owns
// the tooltip relays its mouse messages to it (TTM_RELAYEVENT); after the
// initial delay on one tool the tooltip asks the tool's window for the text
// (WM_NOTIFY with TTN_NEEDTEXT) when the tool was added with
// LPSTR_TEXTCALLBACK, shows it near the pointer, and hides it again when
// the pointer leaves the tool, a button is pressed, the tooltip is
// deactivated or the automatic pop time has passed.
#pragma once

#include <string>
#include <vector>

#include "platform/winuser.h"

#define TOOLTIPS_CLASS "tooltips_class32"

// The header of every WM_NOTIFY message.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
typedef NMHDR* LPNMHDR;

// Tooltip styles.
constexpr DWORD TTS_ALWAYSTIP = 0x01;  // also while the owner's window is not the active one
constexpr DWORD TTS_NOPREFIX = 0x02;   // '&' is shown as it is

// Tool flags.
constexpr UINT TTF_IDISHWND = 0x0001;  // uId is a window; the tool is its client area

// The text of a tool whose text is asked for when needed.
#define LPSTR_TEXTCALLBACK (reinterpret_cast<LPSTR>(intptr_t(-1)))

struct TOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;      // the window that owns the tool and gets its notifications
  UINT_PTR uId;   // the tool's number, or its window with TTF_IDISHWND
  RECT rect;      // the tool's area in hwnd's client coordinates (without TTF_IDISHWND)
  HINSTANCE hinst;
  LPSTR lpszText;  // the text, a string number (with hinst), or LPSTR_TEXTCALLBACK
  LPARAM lParam;
};
typedef TOOLINFOA TOOLINFO;
typedef TOOLINFOA* LPTOOLINFO;

// The need-text notification: the tool's window sets lpszText (which points
// to szText when the notification is sent) or fills szText.
struct NMTTDISPINFOA {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
typedef NMTTDISPINFOA TOOLTIPTEXTA;
typedef NMTTDISPINFOA TOOLTIPTEXT;

constexpr UINT TTN_FIRST = 0U - 520U;
constexpr UINT TTN_GETDISPINFOA = TTN_FIRST - 0;
constexpr UINT TTN_NEEDTEXTA = TTN_GETDISPINFOA;
constexpr UINT TTN_NEEDTEXT = TTN_NEEDTEXTA;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;

// Messages.
constexpr UINT TTM_ACTIVATE = WM_USER + 1;      // wParam TRUE or FALSE
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;  // wParam TTDT_*, lParam the delay in ms (-1: default)
constexpr UINT TTM_ADDTOOLA = WM_USER + 4;      // lParam TOOLINFOA*; a tool of the same window and number is replaced
constexpr UINT TTM_DELTOOLA = WM_USER + 5;      // lParam TOOLINFOA* (hwnd and uId)
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;    // lParam MSG*
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;  // wParam TTDT_*
constexpr UINT TTM_POP = WM_USER + 28;
#define TTM_ADDTOOL TTM_ADDTOOLA
#define TTM_DELTOOL TTM_DELTOOLA

// Delays. The automatic delay sets the other three from one value: the
// initial delay is the value, the pop time ten times it and the reshow
// time a fifth of it.
constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

// The tab control ("SysTabControl32"): a row of tabs, one selected. A press
// on a tab asks the parent first (WM_NOTIFY TCN_SELCHANGING; a non-zero
// answer keeps the selection), then selects it and tells the parent
// (TCN_SELCHANGE). TCM_SETCURSEL selects without telling. With the focus
// the arrow keys choose the neighbouring tab the same way. Tabs that do not
// fit the width wrap into more rows with TCS_MULTILINE.
#define WC_TABCONTROL "SysTabControl32"
constexpr DWORD TCS_MULTILINE = 0x0200;
constexpr UINT TCIF_TEXT = 0x0001;
struct TCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
typedef TCITEMA TCITEM;
constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_GETITEMA = TCM_FIRST + 5;       // wParam index, lParam TCITEMA* (text copied)
constexpr UINT TCM_INSERTITEMA = TCM_FIRST + 7;    // wParam index, lParam TCITEMA*; answers the index or -1
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;   // wParam index, lParam RECT* (client coordinates)
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;     // answers the one before, or -1
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;    // wParam FALSE: window to display area; TRUE: the reverse
#define TCM_INSERTITEM TCM_INSERTITEMA
#define TCM_GETITEM TCM_GETITEMA
constexpr UINT TCN_FIRST = 0U - 550U;
constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;

// A property sheet answers the window of its active page.
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;

// The up-down control ("msctls_updown32"): two arrows that step a position
// within a range (the upper limit may be below the lower one: the arrows
// then step the other way). A step sets the buddy window's text to the
// position (UDS_SETBUDDYINT) and tells the parent with WM_VSCROLL
// (SB_THUMBPOSITION and the position), then SB_ENDSCROLL.
#define UPDOWN_CLASS "msctls_updown32"
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;  // the buddy is the control made just before
constexpr UINT UDM_SETRANGE = WM_USER + 101;  // lParam MAKELPARAM(upper, lower)
constexpr UINT UDM_GETRANGE = WM_USER + 102;  // answers MAKELPARAM(upper, lower)
constexpr UINT UDM_SETPOS = WM_USER + 103;    // lParam the position (clamped); answers the one before
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;  // wParam the buddy; answers the one before
constexpr UINT UDM_GETBUDDY = WM_USER + 106;

namespace qv {
// The texts tooltips have shown, oldest first (tests read what appeared).
const std::vector<std::string>& ShownToolTips();
void ClearShownToolTips();
}  // namespace qv
