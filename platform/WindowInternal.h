// Private to the window layer: the records behind HWND handles and the
// hooks between the window tree, the message queue, dialogs and controls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/winuser.h"

namespace qv::win {

// Per-window state a window class keeps beside the common record (a
// control's check state, an edit's selection, a dialog's result).
struct WindowExtra {
  virtual ~WindowExtra() = default;
};

// A standard scroll bar's range, page and position.
struct ScrollBarState {
  int min = 0;
  int max = 0;
  UINT page = 0;
  int pos = 0;
  bool tracking = false;  // the thumb is being dragged
  int trackPos = 0;       // where the dragged thumb stands
};

struct Window {
  HWND handle = nullptr;
  std::string className;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;       // child windows: the parent; null for top-level
  HWND owner = nullptr;        // top-level windows: the owner
  std::vector<HWND> children;  // creation order: the tab and z order of dialogs
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  HINSTANCE library = nullptr;  // the library resource module current when it was made
  std::string text;
  RECT rect{};                  // window rectangle in the parent's client coordinates (top-level: screen)
  std::vector<LONG_PTR> words;  // the class's extra window bytes, by LONG_PTR
  HFONT font = nullptr;
  HICON icons[2] = {};  // ICON_SMALL, ICON_BIG
  bool destroying = false;
  bool ncDirty = false;  // top-level: the frame and caption need drawing
  bool hasUpdate = false;
  bool updateErase = false;
  RECT update{};             // client coordinates
  ScrollBarState scroll[2];  // SB_HORZ, SB_VERT
  std::unique_ptr<WindowExtra> extra;
};

// The record of a live handle, or null for a stale or forged one.
Window* Find(HWND hwnd);

// Non-client metrics of the simple frame drawn headless: border and
// caption height for a style. The client rectangle lies inside them.
RECT NonClientInsets(DWORD style, DWORD exStyle);

// After a change of the non-client area (scroll bars shown or hidden):
// the new client size goes out with WM_SIZE and the window is repainted.
void FrameChanged(HWND hwnd);

// The parts of the frame in window coordinates: the caption's close box
// and a standard scroll bar with its arrows and thumb.
bool CloseBoxRect(HWND hwnd, RECT* box);
struct ScrollBarParts {
  RECT bar{}, lineUp{}, lineDown{}, thumb{};
  bool hasThumb = false;
};
bool GetScrollBarParts(HWND hwnd, int bar, ScrollBarParts* parts);
// The hit-test code of a screen point (WM_NCHITTEST's default).
UINT HitTest(HWND hwnd, POINT screen);
// A press on the frame (WM_NCLBUTTONDOWN's default): the close box closes,
// the scroll bars scroll.
void PressFrame(HWND hwnd, UINT hit, POINT screen);

// Called by DestroyWindow after the last message to a window.
void DropQueuedMessages(HWND hwnd);
void DropTimers(HWND hwnd);

// Called as a loop takes a message from the queue: keyboard messages set
// the key state GetKeyState answers, mouse messages ask for the cursor.
void NoteInputTaken(const MSG& msg);

// Built-in classes.
void RegisterBuiltinClasses();
LRESULT DialogClassProc(HWND, UINT, WPARAM, LPARAM);
// What made a dialog: its template's number (0 for none) and whether it is
// a message box.
int DialogTemplateIdOf(HWND dialog);
bool IsMessageBoxWindow(HWND dialog);
// A property sheet's frame (MarkPropertySheet, DialogTemplate.h).
bool IsPropertySheetWindow(HWND dialog);
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TreeViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ToolTipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TabControlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT UpDownProc(HWND, UINT, WPARAM, LPARAM);
// The window of one level of a pop-up menu on a display (MenuPopup.cpp).
LRESULT MenuPopupProc(HWND, UINT, WPARAM, LPARAM);

// Painting: marks a window and all its children for repainting with
// erasing; finds a window whose update region is not empty (the window
// itself or one of its descendants when a filter is given).
void RedrawWindowTree(HWND hwnd);
HWND FindWindowToPaint(HWND filter);
std::vector<HWND> TopLevelWindows();  // in creation order
// The deepest visible window of the top-level window under a screen point,
// whatever other top-level windows cover it (the display knows which one
// the pointer is over); null when the window is hidden.
HWND WindowInTopAt(HWND top, POINT screen);

// Drawing behind the default processing (Paint.cpp).
void ReleaseWindowSurface(HWND hwnd);
void DrawNonClient(HWND hwnd);
void FillSolid(HDC dc, const RECT& r, COLORREF colour);
void RaisedEdge(HDC dc, const RECT& r);
void SunkenEdge(HDC dc, const RECT& r);
HFONT CaptionFont();
HFONT DialogFont();  // 8-point "MS Sans Serif", for controls given no font
// The pixels of a top-level window's surface (after a flush), its size
// and row stride; null for a window that has none yet.
unsigned char* TopLevelPixels(HWND top, int* width, int* height, int* stride);
LRESULT EraseWithClassBrush(HWND hwnd, HDC dc);
LRESULT DefaultControlColour(UINT message, HDC dc);

// The clipboard's text (CF_TEXT up to its terminating zero), in the code
// page; false when it holds none (Clipboard.cpp).
bool ClipboardText(std::string* text);

// Presentation on an X display (X11Display.cpp). Every call does nothing
// while no display is open.
namespace x11 {
bool IsOpen();
// A top-level window was shown, hidden, destroyed, resized or renamed.
void TopLevelShown(HWND top);
void TopLevelHidden(HWND top);
void TopLevelDestroyed(HWND top);
void TopLevelResized(HWND top);
void TopLevelRenamed(HWND top);
// Something drew on the top-level window's pixels.
void TopLevelDrawn(HWND top);
void CursorSet(HCURSOR cursor);
// Rings the display's bell.
void Bell();
// The display's size in pixels; false without a display.
bool ScreenSize(int* width, int* height);
// The pointer and the keyboard go to the shown window until released (a
// menu's first level); false when the display would not give them.
bool GrabInput(HWND top);
void ReleaseInput();
// Sets a text property (UTF-8) of the window's X window, for tools that
// read what the screen shows.
void SetWindowDescription(HWND top, const char* property, const std::string& utf8);
// The clipboard changed: with its text the display's CLIPBOARD selection
// is taken and answered from it (UTF8_STRING, STRING, TEXT); without, the
// selection is given up.
void ClipboardChanged();
// Sends what was drawn, waits up to timeout milliseconds (forever for a
// negative one) for X events and turns those that came into messages.
void WaitForEvents(int timeoutMilliseconds);
// Whether the window is shown on the display (a modal loop then waits for
// the person instead of the headless driver).
bool IsPresented(HWND top);
// A drop target was registered or revoked: the top-level windows that
// other programs may drop on are announced again when the queue runs dry.
void DropTargetsChanged();
}  // namespace x11

}  // namespace qv::win
