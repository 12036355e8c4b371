// The dialog manager: the dialog class and its default processing, dialogs
// from templates, modal runs, the dialog keyboard (Tab, Return, Escape,
// arrows within a group, mnemonics),
// control helpers and message boxes.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/DialogDriver.h"
#include "platform/DialogTemplate.h"
#include "platform/Mnemonic.h"
#include "platform/WindowInternal.h"
#include "platform/WindowLayer.h"
#include "platform/wingdi.h"

namespace qv::win {
namespace {

const char kDialogClass[] = "#32770";

struct DialogExtra : WindowExtra {
  ~DialogExtra() override {
    if (font) DeleteObject(font);
  }
  HFONT font = nullptr;  // the template's font, made for the dialog
  int defId = 0;
  HWND lastFocus = nullptr;
  INT_PTR result = 0;
  bool ended = false;
  int templateId = 0;
  bool messageBox = false;
  bool propertySheet = false;
};

DialogExtra* Extra(HWND dialog) {
  Window* w = Find(dialog);
  if (!w || w->className != kDialogClass) return nullptr;
  if (!w->extra) w->extra = std::make_unique<DialogExtra>();
  return static_cast<DialogExtra*>(w->extra.get());
}

bool IsButtonClass(HWND hwnd) {
  char cls[16];
  return GetClassName(hwnd, cls, sizeof cls) && strcasecmp(cls, "Button") == 0;
}

DWORD ButtonType(HWND hwnd) { return DWORD(GetWindowLongPtr(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

bool IsPushButton(HWND hwnd) {
  return IsButtonClass(hwnd) && (ButtonType(hwnd) == BS_PUSHBUTTON || ButtonType(hwnd) == BS_DEFPUSHBUTTON);
}

// The control's own visibility counts: a dialog sets its focus before it
// is shown.
bool CanTakeFocus(HWND hwnd) { return (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(hwnd); }

// Moves the focus to a control as the dialog manager does: an edit control
// reached this way has its whole text selected.
void FocusControl(HWND dialog, HWND control) {
  if (!control) return;
  SetFocus(control);
  if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
  if (DialogExtra* e = Extra(dialog)) e->lastFocus = control;
}

// A button press as the keyboard gives it: the command of the id, unless
// the button with that id is disabled.
void PressCommand(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

LRESULT DefaultDialogProcessing(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogExtra* e = Extra(dialog);
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case DM_GETDEFID:
      return e && e->defId ? MAKELPARAM(e->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID: {
      if (!e) return FALSE;
      HWND old = GetDlgItem(dialog, e->defId);
      if (old && IsPushButton(old)) SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      e->defId = int(wParam);
      HWND now = GetDlgItem(dialog, e->defId);
      if (now && IsPushButton(now)) SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      return TRUE;
    }
    case WM_CLOSE: {
      // The close box answers like a Cancel button, when that is enabled.
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_SETFOCUS: {
      HWND target = e && IsWindow(e->lastFocus) && IsChild(dialog, e->lastFocus)
                        ? e->lastFocus
                        : GetNextDlgTabItem(dialog, nullptr, FALSE);
      if (target && CanTakeFocus(target)) FocusControl(dialog, target);
      return 0;
    }
    case WM_NEXTDLGCTL: {
      HWND target = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, GetFocus(), BOOL(wParam));
      if (target) FocusControl(dialog, target);
      return 0;
    }
    case WM_COMMAND:
      return 0;
  }
  return DefWindowProc(dialog, message, wParam, lParam);
}

// Messages whose result a dialog procedure returns directly rather than
// through DWLP_MSGRESULT.
bool ReturnsDirectly(UINT message) {
  switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return true;
  }
  return false;
}

}  // namespace

LRESULT DialogClassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(dialog, message, wParam, lParam);
}

int DialogTemplateIdOf(HWND dialog) {
  DialogExtra* e = Extra(dialog);
  return e ? e->templateId : 0;
}

bool IsMessageBoxWindow(HWND dialog) {
  DialogExtra* e = Extra(dialog);
  return e && e->messageBox;
}

bool IsPropertySheetWindow(HWND dialog) {
  DialogExtra* e = Extra(dialog);
  return e && e->propertySheet;
}

}  // namespace qv::win

using namespace qv::win;

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dialog, DWLP_DLGPROC))) {
    SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
    INT_PTR handled = proc(dialog, message, wParam, lParam);
    if (!IsWindow(dialog)) return 0;
    if (handled) return ReturnsDirectly(message) ? handled : GetWindowLongPtr(dialog, DWLP_MSGRESULT);
  }
  return DefaultDialogProcessing(dialog, message, wParam, lParam);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogExtra* e = Extra(dialog);
  if (!e) return FALSE;
  e->ended = true;
  e->result = result;
  qv::EndModalLoop(dialog, result);
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

namespace {

void AddTabOrder(const Window* w, std::vector<HWND>* order, int depth);

bool IsClass(HWND hwnd, const char* name) {
  char cls[16];
  return GetClassName(hwnd, cls, sizeof cls) && strcasecmp(cls, name) == 0;
}

// A label names the control after it: a static text or a group box.
bool IsLabel(HWND hwnd) { return IsClass(hwnd, "Static") || (IsButtonClass(hwnd) && ButtonType(hwnd) == BS_GROUPBOX); }

// The letter after the lone '&' of a button's or a label's text, in
// capitals ("&&" is an ampersand); 0 for none.
char MnemonicOf(HWND hwnd) {
  if (!IsButtonClass(hwnd) && !IsClass(hwnd, "Static")) return 0;
  if (IsClass(hwnd, "Static") && (GetWindowLongPtr(hwnd, GWL_STYLE) & SS_NOPREFIX)) return 0;
  std::string text(size_t(std::max(0, GetWindowTextLength(hwnd))) + 1, '\0');
  text.resize(size_t(GetWindowText(hwnd, text.data(), int(text.size()))));
  const MnemonicText parsed = ParseMnemonic(text);
  if (parsed.underline == std::string::npos) return 0;
  return char(std::toupper(static_cast<unsigned char>(parsed.shown[parsed.underline])));
}

// An arrow key within a group: the focus goes to the group's next control
// (labels passed over), and an automatic radio button it reaches is checked.
void MoveInGroup(HWND dialog, HWND from, bool previous) {
  HWND next = GetNextDlgGroupItem(dialog, from, previous);
  if (!next || next == from) return;
  FocusControl(dialog, next);
  if (IsButtonClass(next) && ButtonType(next) == BS_AUTORADIOBUTTON &&
      SendMessage(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
    SendMessage(next, BM_CLICK, 0, 0);
}

// The character as a mnemonic: looked for from the control after the
// focus on, round the dialog. A label gives the focus to the control after
// it; a push button is pressed; another button takes the focus and is
// clicked. False when no control has the mnemonic.
bool PressMnemonic(HWND dialog, HWND focus, unsigned char typed) {
  const char wanted = char(std::toupper(typed));
  if (!std::isalnum(typed)) return false;
  std::vector<HWND> order;
  AddTabOrder(Find(dialog), &order, 0);
  const size_t n = order.size();
  auto at = std::find(order.begin(), order.end(), focus);
  const size_t start = at == order.end() ? 0 : size_t(at - order.begin()) + 1;
  for (size_t k = 0; k < n; ++k) {
    HWND c = order[(start + k) % n];
    if (!CanTakeFocus(c) || MnemonicOf(c) != wanted) continue;
    if (IsLabel(c)) {
      HWND next = GetNextDlgTabItem(dialog, c, FALSE);
      if (next && next != c) FocusControl(dialog, next);
    } else {
      if (!IsPushButton(c)) FocusControl(dialog, c);
      SendMessage(c, BM_CLICK, 0, 0);
    }
    return true;
  }
  return false;
}

}  // namespace

BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
  if (!msg || !msg->hwnd || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  // Alt+letter, and the letter alone where the focus takes no characters,
  // is a mnemonic.
  if (msg->message == WM_SYSCHAR && PressMnemonic(dialog, msg->hwnd, static_cast<unsigned char>(msg->wParam)))
    return TRUE;
  if (msg->message == WM_CHAR) {
    LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) &&
        PressMnemonic(dialog, msg->hwnd, static_cast<unsigned char>(msg->wParam)))
      return TRUE;
  }
  if (msg->message == WM_KEYDOWN) {
    LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (!(code & DLGC_WANTALLKEYS)) {
      switch (msg->wParam) {
        case VK_ESCAPE:
          PressCommand(dialog, IDCANCEL);
          return TRUE;
        case VK_RETURN: {
          HWND focus = GetFocus();
          int id = 0;
          if (focus && IsChild(dialog, focus) && IsPushButton(focus)) {
            id = GetDlgCtrlID(focus);
          } else {
            LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
            id = HIWORD(def) == DC_HASDEFID ? int(LOWORD(def)) : int(IDOK);
          }
          PressCommand(dialog, id);
          return TRUE;
        }
        case VK_TAB:
          if (!(code & DLGC_WANTTAB)) {
            bool back = GetKeyState(VK_SHIFT) < 0;
            FocusControl(dialog, GetNextDlgTabItem(dialog, GetFocus(), back));
            return TRUE;
          }
          break;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          if (!(code & DLGC_WANTARROWS) && msg->hwnd != dialog) {
            MoveInGroup(dialog, msg->hwnd, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
            return TRUE;
          }
          break;
      }
    }
  }
  if (msg->message == WM_CHAR) {
    // The characters of keys the dialog took are not passed on.
    LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    bool control = msg->wParam == '\r' || msg->wParam == 0x1B || msg->wParam == '\t';
    if (control && !(code & DLGC_WANTALLKEYS)) return TRUE;
  }
  DispatchMessage(msg);
  return TRUE;
}

BOOL MapDialogRect(HWND, LPRECT rect) {
  if (!rect) return FALSE;
  rect->left = qv::DialogUnitsToPixelsX(rect->left);
  rect->right = qv::DialogUnitsToPixelsX(rect->right);
  rect->top = qv::DialogUnitsToPixelsY(rect->top);
  rect->bottom = qv::DialogUnitsToPixelsY(rect->bottom);
  return TRUE;
}

LONG GetDialogBaseUnits() { return LONG(MAKELPARAM(6, 13)); }

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowText(item, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return UINT(GetWindowText(item, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char text[16];
  auto r = isSigned ? std::to_chars(text, text + 15, int(value)) : std::to_chars(text, text + 15, value);
  *r.ptr = 0;
  return SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  char text[64];
  GetDlgItemText(dialog, id, text, sizeof text);
  const char* p = text;
  while (*p == ' ') ++p;
  const char* end = p + strlen(p);
  while (end > p && end[-1] == ' ') --end;
  long long v = 0;
  auto r = std::from_chars(p, end, v);
  bool ok = r.ec == std::errc() && r.ptr == end &&
            (isSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= 0 && v <= UINT32_MAX));
  if (translated) *translated = ok;
  return ok ? UINT(v) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return FALSE;
  SendMessage(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item ? UINT(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  for (int id = first; id <= last; ++id)
    if (HWND item = GetDlgItem(dialog, id))
      SendMessage(item, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessage(item, message, wParam, lParam) : 0;
}

namespace {

// The dialog's controls in Tab order: a visible, enabled child marked
// WS_EX_CONTROLPARENT stands for its own controls, in their order.
void AddTabOrder(const Window* w, std::vector<HWND>* order, int depth) {
  for (HWND c : w->children) {
    const Window* child = Find(c);
    if (child && depth < 8 && (GetWindowLongPtr(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)) {
      if (CanTakeFocus(c)) AddTabOrder(child, order, depth + 1);
      continue;
    }
    order->push_back(c);
  }
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  Window* d = Find(dialog);
  if (!d || d->children.empty()) return nullptr;
  std::vector<HWND> order;
  AddTabOrder(d, &order, 0);
  if (order.empty()) return nullptr;
  if (previous) std::reverse(order.begin(), order.end());
  size_t n = order.size();
  size_t start = 0;
  if (control) {
    auto it = std::find(order.begin(), order.end(), control);
    start = it == order.end() ? 0 : size_t(it - order.begin()) + 1;
  }
  for (size_t k = 0; k < n; ++k) {
    HWND c = order[(start + k) % n];
    if ((GetWindowLongPtr(c, GWL_STYLE) & WS_TABSTOP) && CanTakeFocus(c)) return c;
  }
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  // The group lies among the control's siblings: a page's controls in a
  // sheet are the page's children.
  if (!control || !IsChild(dialog, control)) return nullptr;
  Window* d = Find(GetParent(control));
  if (!d) return nullptr;
  const auto& kids = d->children;
  auto it = std::find(kids.begin(), kids.end(), control);
  if (it == kids.end()) return nullptr;
  // The group runs from a WS_GROUP control up to the next one.
  size_t i = size_t(it - kids.begin());
  size_t first = i;
  while (first > 0 && !(GetWindowLongPtr(kids[first], GWL_STYLE) & WS_GROUP)) --first;
  size_t last = i;
  while (last + 1 < kids.size() && !(GetWindowLongPtr(kids[last + 1], GWL_STYLE) & WS_GROUP)) ++last;
  size_t count = last - first + 1;
  for (size_t k = 1; k <= count; ++k) {
    size_t j = previous ? first + (i - first + count - k) % count : first + (i - first + k) % count;
    if (CanTakeFocus(kids[j]) && !IsLabel(kids[j])) return kids[j];
  }
  return control;
}

namespace qv {
namespace {
DLGPROC MessageBoxProcedure();
}  // namespace

HWND CreateDialogFromTemplate(const DialogTemplate& tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  DWORD style = tmpl.style & ~WS_VISIBLE;
  DWORD exStyle = tmpl.exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  RECT r{0, 0, DialogUnitsToPixelsX(tmpl.cx), DialogUnitsToPixelsY(tmpl.cy)};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  int width = r.right - r.left, height = r.bottom - r.top;
  POINT at{DialogUnitsToPixelsX(tmpl.x), DialogUnitsToPixelsY(tmpl.y)};
  // A child dialog (a property page) stands in its parent's client area.
  if (owner && !(style & WS_CHILD)) ClientToScreen(owner, &at);
  if ((style & DS_CENTER) && !(style & WS_CHILD)) {
    RECT area{0, 0, 1024, 768};
    if (owner) GetWindowRect(owner, &area);
    at = {area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2};
  }
  HWND dialog = CreateWindowEx(exStyle, "#32770", tmpl.caption.c_str(), style, at.x, at.y, width, height, owner,
                               nullptr, nullptr, nullptr);
  if (!dialog) return nullptr;
  SetWindowLongPtr(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  Extra(dialog)->templateId = tmpl.id;
  Extra(dialog)->messageBox = proc == MessageBoxProcedure();
  HFONT font = nullptr;
  if (!tmpl.fontName.empty()) {
    LOGFONTA lf{};
    lf.lfHeight = -MulDiv(tmpl.pointSize, 96, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", tmpl.fontName.c_str());
    font = CreateFontIndirectA(&lf);
    Extra(dialog)->font = font;
    SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  for (const DialogItemTemplate& item : tmpl.items) {
    HWND c = CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(), item.style,
                            DialogUnitsToPixelsX(item.x), DialogUnitsToPixelsY(item.y), DialogUnitsToPixelsX(item.cx),
                            DialogUnitsToPixelsY(item.cy), dialog, reinterpret_cast<HMENU>(uintptr_t(item.id)), nullptr,
                            nullptr);
    if (!c) {
      DestroyWindow(dialog);
      return nullptr;
    }
    if (font) SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (item.className == "Button" && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) Extra(dialog)->defId = item.id;
  }
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  // TRUE from WM_INITDIALOG gives the focus to the first tab stop; FALSE
  // means the procedure placed it.
  if (SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(first))
    FocusControl(dialog, first);
  if (!IsWindow(dialog)) return nullptr;
  if (tmpl.style & WS_VISIBLE) ShowWindow(dialog, SW_SHOW);
  return dialog;
}

void MarkPropertySheet(HWND dialog) {
  if (DialogExtra* e = Extra(dialog)) e->propertySheet = true;
}

INT_PTR RunModalDialog(HWND dialog, HWND owner) {
  if (!IsWindow(dialog)) return -1;
  bool disabledOwner = owner && IsWindow(owner) && IsWindowEnabled(owner);
  if (disabledOwner) EnableWindow(owner, FALSE);
  DialogExtra* e = Extra(dialog);
  if (!(e && e->ended)) ShowWindow(dialog, SW_SHOW);
  INT_PTR result = RunModalLoop(dialog);
  if (disabledOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  return result;
}

INT_PTR DialogBoxFromTemplate(const DialogTemplate& tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  HWND dialog = CreateDialogFromTemplate(tmpl, owner, proc, param);
  return dialog ? RunModalDialog(dialog, owner) : -1;
}

int AnswerWithDefault(HWND dialog) {
  LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(def) == DC_HASDEFID) {
    int id = LOWORD(def);
    HWND button = GetDlgItem(dialog, id);
    if (button && IsWindowEnabled(button)) {
      SendMessage(button, BM_CLICK, 0, 0);
      return id;
    }
  }
  PressCommand(dialog, IDCANCEL);
  return IDCANCEL;
}

}  // namespace qv

HWND CreateDialogParam(HINSTANCE, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  qv::DialogTemplate tmpl;
  if (!IS_INTRESOURCE(templateName) || !qv::LoadDialogTemplate(int(reinterpret_cast<uintptr_t>(templateName)), &tmpl))
    return nullptr;
  return qv::CreateDialogFromTemplate(tmpl, parent, proc, param);
}

INT_PTR DialogBoxParam(HINSTANCE, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  qv::DialogTemplate tmpl;
  if (!IS_INTRESOURCE(templateName) || !qv::LoadDialogTemplate(int(reinterpret_cast<uintptr_t>(templateName)), &tmpl))
    return -1;
  return qv::DialogBoxFromTemplate(tmpl, parent, proc, param);
}

// Message boxes are dialogs built here: the text as a static control, the
// buttons of the type in a row, the chosen default button.
namespace {

struct BoxButton {
  int id;
  const char* text;
};

std::vector<BoxButton> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
  }
  return {{IDOK, "OK"}};
}

INT_PTR MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return FALSE;
  int id = LOWORD(wParam);
  if (GetDlgItem(box, id) && id != 0xFFFF) {
    EndDialog(box, id);
    return TRUE;
  }
  // Escape and the close box: Cancel when there is one, and OK in a box
  // whose only button is OK; other boxes must be answered with a button.
  if (id == IDCANCEL && GetDlgItem(box, IDOK) && !GetWindow(GetDlgItem(box, IDOK), GW_HWNDNEXT)) EndDialog(box, IDOK);
  return TRUE;
}

}  // namespace

namespace qv {
namespace {
DLGPROC MessageBoxProcedure() { return MessageBoxProc; }
}  // namespace
}  // namespace qv

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::string body = text ? text : "";
  qv::DialogTemplate t;
  t.caption = caption ? caption : "Error";
  t.fontName = "MS Shell Dlg";
  t.pointSize = 8;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  // A simple layout in dialog units: about four units a character.
  int lines = 1, longest = 0, run = 0;
  for (char c : body) {
    if (c == '\n') {
      ++lines;
      run = 0;
    } else if (c != '\r') {
      longest = std::max(longest, ++run);
    }
  }
  std::vector<BoxButton> buttons = ButtonsOf(type);
  int buttonsWidth = int(buttons.size()) * 50 + (int(buttons.size()) - 1) * 4;
  int width = std::clamp(longest * 4 + 20, buttonsWidth + 20, 360);
  int textHeight = lines * 8;
  t.cx = width;
  t.cy = 10 + textHeight + 10 + 14 + 7;
  qv::DialogItemTemplate label;
  label.className = "Static";
  label.id = 0xFFFF;
  label.text = body;
  label.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  label.x = 10;
  label.y = 10;
  label.cx = width - 20;
  label.cy = textHeight;
  t.items.push_back(label);
  int defIndex = int((type & MB_DEFMASK) >> 8);
  if (defIndex >= int(buttons.size())) defIndex = 0;
  int x = (width - buttonsWidth) / 2;
  for (size_t i = 0; i < buttons.size(); ++i) {
    qv::DialogItemTemplate b;
    b.className = "Button";
    b.id = buttons[i].id;
    b.text = buttons[i].text;
    b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (int(i) == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    b.x = x;
    b.y = 10 + textHeight + 10;
    b.cx = 50;
    b.cy = 14;
    x += 54;
    t.items.push_back(b);
  }
  if (!owner) owner = GetActiveWindow();
  HWND box = qv::CreateDialogFromTemplate(t, owner, MessageBoxProc, 0);
  if (!box) return 0;
  // The default button has the focus, as in the system's message boxes.
  SetFocus(GetDlgItem(box, buttons[size_t(defIndex)].id));
  return int(qv::RunModalDialog(box, owner));
}
