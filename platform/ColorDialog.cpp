// The colour dialog: red, green and blue as numbers, a grid of basic
// colours that fills them in, and a sample of the current colour.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/CWnd.h"
#include "platform/DialogTemplate.h"
#include "platform/commdlg.h"
#include "platform/wingdi.h"

namespace {

const char kGridClass[] = "QvColorGrid";
// The rows follow from the count, so the count has to be a multiple of kColumns for the grid to
// show every colour.
constexpr int kColumns = 8, kRows = kBasicColorCount / kColumns;

// The state of one open dialog, made in WM_INITDIALOG and deleted in WM_DESTROY. The caller owns
// cc; the dialog owns the sample brush, which is made when first needed and always has the colour
// in shown.
struct ColorDialogData {
  CHOOSECOLORA* cc = nullptr;
  HBRUSH sample = nullptr;
  COLORREF shown = 0;
};

// Null before WM_INITDIALOG has stored the data and again after WM_DESTROY, so the dialog
// procedure checks it before use.
ColorDialogData* DataOf(HWND dialog) {
  return reinterpret_cast<ColorDialogData*>(GetWindowLongPtr(dialog, DWLP_USER));
}

// The cell of a colour, counted along the rows from the top left and drawn in by a pixel on each
// side. In a grid 160 wide and 96 high with 6 rows, cells are 20 by 16, and index 9 (column 1, row
// 1) gives 21, 17, 39, 31. Painting and clicking both use it, so they agree on where a colour is.
RECT CellRect(HWND grid, int index) {
  RECT r{};
  GetClientRect(grid, &r);
  const int w = r.right / kColumns, h = r.bottom / kRows;
  const int col = index % kColumns, row = index / kColumns;
  return RECT{col * w + 1, row * h + 1, (col + 1) * w - 1, (row + 1) * h - 1};
}

LRESULT GridProc(HWND grid, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(grid, &ps);
      if (dc) {
        RECT all{};
        GetClientRect(grid, &all);
        HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        // The whole area is painted first, because WM_ERASEBKGND leaves it alone; this fills the
        // gaps and whatever the division in CellRect leaves over at the right and bottom.
        FillRect(dc, &all, face);
        DeleteObject(face);
        for (int i = 0; i < kBasicColorCount; ++i) {
          RECT cell = CellRect(grid, i);
          HBRUSH b = CreateSolidBrush(BasicColor(i));
          FillRect(dc, &cell, b);
          DeleteObject(b);
        }
      }
      EndPaint(grid, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      // The casts to short keep the sign of a coordinate left of or above the window.
      const POINT at{short(LOWORD(lParam)), short(HIWORD(lParam))};
      for (int i = 0; i < kBasicColorCount; ++i) {
        RECT cell = CellRect(grid, i);
        if (at.x >= cell.left && at.x < cell.right && at.y >= cell.top && at.y < cell.bottom) {
          // The index has to be stored before the message goes out: the dialog reads it back from
          // the grid while it handles the BN_CLICKED. A click in a gap between cells sends
          // nothing.
          SetWindowLongPtr(grid, GWLP_USERDATA, i);
          SendMessage(GetParent(grid), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(grid), BN_CLICKED),
                      reinterpret_cast<LPARAM>(grid));
          return 0;
        }
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
  }
  return DefWindowProc(grid, message, wParam, lParam);
}

void RegisterGrid() {
  WNDCLASS wc{};
  // The class stays registered between dialogs, so a second ChooseColorA finds it here.
  if (GetClassInfo(nullptr, kGridClass, &wc)) return;
  wc.lpfnWndProc = GridProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kGridClass;
  RegisterClass(&wc);
}

// Writes the edit fields only. The sample catches up through the EN_CHANGE case of
// ColorDialogProc, which reads the numbers back.
void ShowColor(HWND dialog, COLORREF colour) {
  SetDlgItemInt(dialog, IDC_COLOR_RED, GetRValue(colour), FALSE);
  SetDlgItemInt(dialog, IDC_COLOR_GREEN, GetGValue(colour), FALSE);
  SetDlgItemInt(dialog, IDC_COLOR_BLUE, GetBValue(colour), FALSE);
}

// The three numbers; false, with the focus on the first one that is not a
// number from 0 to 255, when one is not.
bool ReadColor(HWND dialog, COLORREF* colour, bool complain) {
  const int ids[3] = {IDC_COLOR_RED, IDC_COLOR_GREEN, IDC_COLOR_BLUE};
  int v[3] = {};
  for (int i = 0; i < 3; ++i) {
    BOOL ok = FALSE;
    // Read as signed, so that a typed minus sign gives a negative number for the range check to
    // refuse; ok is false for an empty field or one that is no number.
    v[i] = int(GetDlgItemInt(dialog, ids[i], &ok, TRUE));
    if (!ok || v[i] < 0 || v[i] > 255) {
      // Silent while the user is still typing, when a field may be empty for a moment; only OK
      // asks for the message. The field at fault is selected so that typing replaces its content.
      if (complain) {
        MessageBox(dialog, "Enter a number between 0 and 255.", "Color", MB_OK | MB_ICONEXCLAMATION);
        HWND edit = GetDlgItem(dialog, ids[i]);
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 0, -1);
      }
      return false;
    }
  }
  *colour = RGB(v[0], v[1], v[2]);
  return true;
}

INT_PTR ColorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ColorDialogData* data = DataOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      auto* d = new ColorDialogData;
      d->cc = reinterpret_cast<CHOOSECOLORA*>(lParam);
      d->shown = (d->cc->Flags & CC_RGBINIT) ? d->cc->rgbResult : RGB(0, 0, 0);
      // Stored before ShowColor, since filling the fields can send EN_CHANGE back here and that
      // case needs the data.
      SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
      ShowColor(dialog, d->shown);
      return TRUE;
    }
    case WM_DESTROY:
      if (data) {
        if (data->sample) DeleteObject(data->sample);
        delete data;
        SetWindowLongPtr(dialog, DWLP_USER, 0);
      }
      return FALSE;
    case WM_CTLCOLORSTATIC:
      if (data && reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, IDC_COLOR_CURRENT)) {
        // The brush is kept for later repaints and stays the dialog's own; the system only borrows
        // the one returned.
        if (!data->sample) data->sample = CreateSolidBrush(data->shown);
        SetBkColor(reinterpret_cast<HDC>(wParam), data->shown);
        return reinterpret_cast<INT_PTR>(data->sample);
      }
      return FALSE;
    case WM_COMMAND:
      if (!data) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_COLOR_RED:
        case IDC_COLOR_GREEN:
        case IDC_COLOR_BLUE: {
          COLORREF now = 0;
          // Half-typed or out-of-range numbers leave the last good colour in the sample, and an
          // unchanged colour causes no repaint.
          if (HIWORD(wParam) == EN_CHANGE && ReadColor(dialog, &now, false) && now != data->shown) {
            data->shown = now;
            if (data->sample) DeleteObject(data->sample);
            // Cleared so that the next WM_CTLCOLORSTATIC makes a brush in the new colour; the
            // repaint asked for below brings that message.
            data->sample = nullptr;
            InvalidateRect(GetDlgItem(dialog, IDC_COLOR_CURRENT), nullptr, TRUE);
          }
          return TRUE;
        }
        case IDC_COLOR_BASIC: {
          const int index = int(GetWindowLongPtr(GetDlgItem(dialog, IDC_COLOR_BASIC), GWLP_USERDATA));
          ShowColor(dialog, BasicColor(index));
          return TRUE;
        }
        case IDOK: {
          COLORREF chosen = 0;
          // A refused number keeps the dialog open. The caller's structure is written only once
          // all three are good, so Cancel leaves rgbResult as it was.
          if (!ReadColor(dialog, &chosen, true)) return TRUE;
          data->cc->rgbResult = chosen;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

constexpr auto Item = &qv::ChildItem;

qv::DialogTemplate ColorTemplate() {
  qv::DialogTemplate t;
  t.id = kColorDialogTemplate;
  t.caption = "Color";
  t.fontName = "MS Sans Serif";
  t.pointSize = 8;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  t.cx = 222;
  t.cy = 150;
  // The order matters: it is the tab order, and the letter marked in a label moves the focus to
  // the control after it. Positions and sizes are in dialog units, which scale with the font.
  t.items = {
      Item("Static", 0xFFFF, "&Basic colors:", SS_LEFT, 6, 6, 140, 9),
      Item(kGridClass, IDC_COLOR_BASIC, "", WS_TABSTOP, 6, 17, 140, 96),
      Item("Static", 0xFFFF, "Color", SS_LEFT, 156, 6, 60, 9),
      Item("Static", IDC_COLOR_CURRENT, "", SS_LEFT, 156, 17, 60, 40),
      Item("Static", 0xFFFF, "&Red:", SS_LEFT, 156, 64, 26, 9),
      Item("Edit", IDC_COLOR_RED, "", ES_LEFT | WS_BORDER | WS_TABSTOP, 184, 62, 32, 12),
      Item("Static", 0xFFFF, "&Green:", SS_LEFT, 156, 80, 26, 9),
      Item("Edit", IDC_COLOR_GREEN, "", ES_LEFT | WS_BORDER | WS_TABSTOP, 184, 78, 32, 12),
      Item("Static", 0xFFFF, "Bl&ue:", SS_LEFT, 156, 96, 26, 9),
      Item("Edit", IDC_COLOR_BLUE, "", ES_LEFT | WS_BORDER | WS_TABSTOP, 184, 94, 32, 12),
      Item("Button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 112, 128, 50, 14),
      Item("Button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 166, 128, 50, 14),
  };
  return t;
}

}  // namespace

COLORREF BasicColor(int index) {
  if (index < 0 || index >= kBasicColorCount) return RGB(0, 0, 0);
  const int row = index / kColumns, col = index % kColumns;
  // The last column runs from white to black; the others are seven hues at
  // six strengths, from pale to dark.
  if (col == kColumns - 1) {
    // Equal steps of grey: with 6 rows they are 51 apart, so row 1 is 204 and row 5 is 0.
    const int v = 255 - row * 255 / (kRows - 1);
    return RGB(v, v, v);
  }
  static const COLORREF hues[kColumns - 1] = {RGB(255, 0, 0),   RGB(255, 128, 0), RGB(255, 255, 0), RGB(0, 192, 0),
                                              RGB(0, 192, 192), RGB(0, 0, 255),   RGB(160, 0, 192)};
  const COLORREF hue = hues[col];
  auto mix = [&](int c) {
    // Rows 0 and 1 lighten towards white, row 2 is the hue, rows 3 to 5
    // darken towards black.
    if (row < 2) return c + (255 - c) * (2 - row) / 3;
    // With 6 rows, row 2 keeps the value (5/5), row 3 gives 4/5 and row 5 gives 2/5, so 255 ends
    // at 102. In the light rows a part of 0 rises to 170 in row 0 and 85 in row 1.
    return c * (kRows - row + 1) / (kRows - 1);
  };
  return RGB(mix(GetRValue(hue)), mix(GetGValue(hue)), mix(GetBValue(hue)));
}

BOOL ChooseColorA(CHOOSECOLORA* cc) {
  if (!cc || cc->lStructSize != sizeof(CHOOSECOLORA)) return FALSE;
  RegisterGrid();
  // Anything but OK, a dialog that could not be made included, answers FALSE.
  return qv::DialogBoxFromTemplate(ColorTemplate(), cc->hwndOwner, ColorDialogProc, reinterpret_cast<LPARAM>(cc)) ==
         IDOK;
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) {
  m_cc.lStructSize = sizeof m_cc;
  // The owner is the top-level window around the parent, because a modal dialog disables its owner
  // and a child window would leave the rest of the frame usable.
  m_cc.hwndOwner = parent ? ::GetAncestor(parent->m_hWnd, GA_ROOT) : ::GetActiveWindow();
  m_cc.rgbResult = initial;
  // CC_RGBINIT is always added, as without it the dialog would start at black and ignore the
  // initial colour.
  m_cc.Flags = flags | CC_RGBINIT;
}

INT_PTR CColorDialog::DoModal() { return ChooseColorA(&m_cc) ? IDOK : IDCANCEL; }
