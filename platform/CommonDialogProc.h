// The dialog procedure of a common dialog whose own commands are only OK
// and Cancel: the caller's structure (the WM_INITDIALOG parameter) is kept
// with the dialog and shown by initialise; OK ends the dialog when accept
// takes the answer into the structure, Cancel ends it as it is.
#pragma once

#include "platform/winuser.h"

namespace qv {

template <typename Data, void (*Initialise)(HWND, Data*), bool (*Accept)(HWND, Data*)>
INT_PTR OkCancelDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      Initialise(dialog, reinterpret_cast<Data*>(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (auto* data = reinterpret_cast<Data*>(GetWindowLongPtr(dialog, DWLP_USER)); data && Accept(dialog, data))
            EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace qv
