// What the window layer offers beyond the Win32 calls: its clock, the
// hooks the class library needs, running the queue, and input as a person
// would give it (for the headless driver and for tests).
#pragma once

#include <vector>

#include "platform/winuser.h"

namespace qv {

// The clock behind GetTickCount, message times and timers. Normally a
// monotonic system clock; tests switch to a manual clock and advance it.
void UseManualClock(DWORD start = 0);
void UseSystemClock();
bool IsManualClock();
void AdvanceClock(DWORD milliseconds);
// Milliseconds until the next timer falls due on the clock in use (0 when
// one is due), -1 when no timer is set.
int TimeToNextTimer();

// Called with each new window before its first message (WM_NCCREATE), as
// the class library attaches its objects. One hook at a time; the hook
// removes itself when it has seen the window it waits for.
typedef void (*CreationHook)(HWND hwnd, void* context);
void SetCreationHook(CreationHook hook, void* context);
// Called for each window after its last message (WM_NCDESTROY).
typedef void (*DestroyObserver)(HWND hwnd);
void SetDestroyObserver(DestroyObserver observer);

// Offered every message a loop of the layer takes before it is dispatched
// (the class library's PreTranslateMessage); true consumes it.
typedef bool (*PreTranslateHook)(MSG* msg);
void SetPreTranslateHook(PreTranslateHook hook);
// Offers a message to the hook as the layer's own loops do; true when the
// hook consumed it. A program's own loop calls this before dispatching, so
// that the class library's windows (tooltips relaying the mouse) see their
// messages first.
bool PreTranslateMessage(MSG* msg);

// Delivers every posted message, due timer and pending paint, then
// returns the number delivered. Never waits.
int PumpMessages();

// Runs a modal loop for the window until EndDialog ends it (or the window
// is destroyed). Posted messages, paints and timers are delivered; when the
// queue is idle the dialog driver answers the window (DialogDriver.h).
// Answers the EndDialog result, or -1 when the window went away.
INT_PTR RunModalLoop(HWND dialog);
// Ends the innermost modal loop of the window (or the one it is about to
// run) with the result.
void EndModalLoop(HWND hwnd, INT_PTR result);
// The depth of nested modal loops now running.
int ModalLoopDepth();

// Input as a person gives it. Keys go to the focus window: WM_KEYDOWN,
// the character the key types (WM_CHAR) and WM_KEYUP, with Shift, Ctrl and
// Alt held around them when the modifiers (MK_SHIFT, MK_CONTROL, MK_ALT)
// say so; with Alt and without Ctrl they are WM_SYSKEYDOWN, WM_SYSCHAR and
// WM_SYSKEYUP.
// Mouse messages go to the window with the capture, else to the window
// under the screen point (a disabled one gets nothing); a second press
// soon after the first on a class with CS_DBLCLKS is a double click.
// Everything is posted: the running loop or PumpMessages delivers it.
void PostKey(UINT virtualKey, UINT modifiers = 0);
void PostChars(const char* text);
void PostMouse(UINT message, POINT screen, UINT modifiers = 0);
// The same for a point known to lie in the top-level window (the pointer
// over the window on the display), whatever other windows cover.
void PostMouseIn(HWND top, UINT message, POINT screen, UINT modifiers = 0);
// A press and release of the left button at a client point of the window
// (a screen point for a null window).
void PostClick(HWND hwnd, POINT client);

// Writes the pixels of the window's top-level window, frame included, as
// a PNG file, after painting what needs it.
BOOL SaveWindowAsPng(HWND hwnd, const char* path);
// Writes the pixels of the window's own rectangle (its frame and scroll
// bars included, clipped to what its ancestors show) as a PNG file, after
// painting what needs it.
BOOL SaveWindowAreaAsPng(HWND hwnd, const char* path);

// An X display. Without one the layer runs headless. With one, every
// top-level window shown is an X window that shows its client area (the
// display's window manager draws the frame); exposure, size changes, the
// pointer, buttons, keys and the close request become the layer's
// messages, cursors are X cursors, and GetMessage waits on the connection,
// the queue and the timers. A null name means $DISPLAY. False when the
// display cannot be opened or shows no colours the layer can draw with.
bool OpenDisplay(const char* name = nullptr);
void CloseDisplay();
bool IsDisplayOpen();
// The X window that shows a top-level window, 0 while it shows none.
unsigned long DisplayWindowOf(HWND top);

// How many times SetForegroundWindow was called.
int ForegroundRequests();

// Cursors set so far, in order; the recorded pointer position.
int CursorSetCount();

// The sounds MessageBeep was asked for, oldest first (its type argument:
// MB_ICONEXCLAMATION and the others, 0xFFFFFFFF for the simple beep).
const std::vector<UINT>& Beeps();
void ClearBeeps();

// The number of live windows (tests check that everything was destroyed).
int LiveWindowCount();

}  // namespace qv
