// Private to the window layer: what the window tree and the default window
// procedure need of the menus.
#pragma once

#include "platform/DialogDriver.h"
#include "platform/winuser.h"

namespace qv::win {

// A window is gone: its system menu goes with it.
void DropSystemMenu(HWND hwnd);
// Opens the window's system menu at the screen point (SC_KEYMENU,
// SC_MOUSEMENU); the command chosen is posted to the window as
// WM_SYSCOMMAND. Nothing for a window without a system menu.
void TrackSystemMenu(HWND hwnd, POINT screen);
// Shows the menu on the X display and waits for the person (MenuPopup.cpp):
// the command chosen, 0 when the menu was dismissed or no display is open.
UINT ChooseOnDisplay(const qv::ShownMenu& shown);

}  // namespace qv::win
