// Icons: pictures with a transparency mask, loaded from icon resources
// (Resources.h) and set on windows as their large and small icon.
#pragma once

#include "platform/winuser.h"

constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

#define IDI_APPLICATION MAKEINTRESOURCE(32512)

// The icon resource of the name in the module (the image nearest 32 x 32
// pixels of the icon file), or with a null module the system's icon of
// that name (IDI_APPLICATION); null when there is none. An icon loaded
// from a resource lives until DestroyIcon or the end of the process.
HICON LoadIcon(HINSTANCE module, LPCSTR name);
BOOL DestroyIcon(HICON icon);
// Draws the icon at its natural size with its upper left corner at the
// logical point; masked pixels stay as they were.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

namespace qv {
// The icon's size in pixels; false for a handle that names no icon.
bool GetIconSize(HICON icon, int* width, int* height);
}  // namespace qv
