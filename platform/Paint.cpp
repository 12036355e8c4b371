// Painting: BeginPaint and EndPaint, window device contexts, the frame and
// caption of top-level windows, the background.
#include "platform/WindowInternal.h"

namespace qv::win {

void DrawNonClient(HWND) {}

LRESULT EraseWithClassBrush(HWND, HDC) { return 0; }

LRESULT DefaultControlColour(UINT, HDC) { return 0; }

}  // namespace qv::win

using namespace qv::win;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  Window* w = Find(hwnd);
  if (!w || !paint) return nullptr;
  if (w->ncDirty) {
    w->ncDirty = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
  }
  if (!(w = Find(hwnd))) return nullptr;
  paint->hdc = nullptr;
  paint->rcPaint = w->hasUpdate ? w->update : RECT{};
  paint->fErase = w->updateErase;
  bool erase = w->updateErase;
  w->hasUpdate = false;
  w->updateErase = false;
  w->update = {};
  if (erase) paint->fErase = !SendMessage(hwnd, WM_ERASEBKGND, 0, 0);
  return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }

HDC GetDC(HWND) { return nullptr; }
HDC GetWindowDC(HWND) { return nullptr; }
int ReleaseDC(HWND, HDC) { return 1; }
DWORD GetSysColor(int) { return 0; }
