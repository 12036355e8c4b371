// The print dialog: printer, output file and pages, checked when OK is
// pressed; the printer's context made from the answer.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/DialogTemplate.h"
#include "platform/ResetRegistry.h"
#include "platform/commdlg.h"

namespace {

const char kPdf[] = "PDF";
const char kPostScript[] = "PostScript";
const char kCaption[] = "Print";

struct PrintState {
  // The default printer: the choices of the last dialog answered with OK.
  bool haveDefault = false;
  std::string device;
  std::string output;
  DWORD error = 0;
  bool registered = false;
};

// Registers the reset at first use. The flag is set before registering, and the fresh state put in
// by a reset carries it too, so the hook is registered only once however often resets run.
PrintState& P() {
  static PrintState state;
  if (!state.registered) {
    state.registered = true;
    qv::RegisterReset("platform.printdialog", [] {
      PrintState fresh;
      fresh.registered = true;
      P() = fresh;
    });
  }
  return state;
}

// The match is exact: "pdf" in small letters is no printer, and Initialise then falls back to a
// default.
bool IsPrinter(const char* device) { return !std::strcmp(device, kPdf) || !std::strcmp(device, kPostScript); }

// A text longer than the field is cut, and the result still ends with a zero inside it.
void CopyText(char* out, size_t size, const std::string& text) { std::snprintf(out, size, "%s", text.c_str()); }

// Gives back the caller's structure that Initialise stored in the dialog. It has to stay alive
// until the dialog ends.
PRINTDLGA* DataOf(HWND dialog) { return reinterpret_cast<PRINTDLGA*>(GetWindowLongPtr(dialog, DWLP_USER)); }

// Reads the radio buttons back, so it must run after they are set; it runs again at each click on
// either of them.
void EnableRange(HWND dialog) {
  const bool range = IsDlgButtonChecked(dialog, IDC_PRINT_RANGE) == BST_CHECKED;
  EnableWindow(GetDlgItem(dialog, IDC_PRINT_FROM), range);
  EnableWindow(GetDlgItem(dialog, IDC_PRINT_TO), range);
}

void Initialise(HWND dialog, PRINTDLGA* pd) {
  SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(pd));
  const PrintState& s = P();
  // The caller's printer wins, then the one last accepted with OK, then PDF. The output name
  // follows the same order, except that it ends in an empty text.
  std::string device = IsPrinter(pd->szDevice) ? pd->szDevice : s.haveDefault ? s.device : kPdf;
  std::string output = pd->szOutput[0] ? pd->szOutput : s.haveDefault ? s.output : "";
  CheckRadioButton(dialog, IDC_PRINT_PDF, IDC_PRINT_POSTSCRIPT,
                   device == kPostScript ? IDC_PRINT_POSTSCRIPT : IDC_PRINT_PDF);
  SetDlgItemText(dialog, IDC_PRINT_OUTPUT, output.c_str());
  // PD_NOPAGENUMS beats PD_PAGENUMS: with both set, All is chosen and Pages is disabled.
  const bool noRange = (pd->Flags & PD_NOPAGENUMS) != 0;
  const bool range = !noRange && (pd->Flags & PD_PAGENUMS);
  CheckRadioButton(dialog, IDC_PRINT_ALL, IDC_PRINT_RANGE, range ? IDC_PRINT_RANGE : IDC_PRINT_ALL);
  // Without a requested range the fields show the whole permitted span, so limits of 1 and 12
  // appear as 1 and 12 once the user turns to Pages.
  SetDlgItemInt(dialog, IDC_PRINT_FROM, range ? pd->nFromPage : pd->nMinPage, FALSE);
  SetDlgItemInt(dialog, IDC_PRINT_TO, range ? pd->nToPage : pd->nMaxPage, FALSE);
  if (noRange) EnableWindow(GetDlgItem(dialog, IDC_PRINT_RANGE), FALSE);
  EnableRange(dialog);
}

// Tells what is wrong and puts the focus where it can be mended.
bool Refuse(HWND dialog, int control, const char* text) {
  MessageBox(dialog, text, kCaption, MB_OK | MB_ICONEXCLAMATION);
  if (HWND c = GetDlgItem(dialog, control)) {
    SetFocus(c);
    // Selects the whole text, so that typing replaces the refused value.
    SendMessage(c, EM_SETSEL, 0, -1);
  }
  return false;
}

// Checks the answer and writes it back; false (with a message box) when
// something must be mended first.
bool Accept(HWND dialog, PRINTDLGA* pd) {
  HWND edit = GetDlgItem(dialog, IDC_PRINT_OUTPUT);
  const int length = GetWindowTextLength(edit);
  if (length <= 0) return Refuse(dialog, IDC_PRINT_OUTPUT, "Type the name of the file to print to.");
  if (length >= kPrintOutputMax) return Refuse(dialog, IDC_PRINT_OUTPUT, "The file name is too long.");
  // The extra byte is room for the closing zero; the resize then trims the text to the count
  // actually copied.
  std::string output(size_t(length) + 1, '\0');
  output.resize(size_t(GetWindowText(edit, output.data(), length + 1)));
  const bool range = IsDlgButtonChecked(dialog, IDC_PRINT_RANGE) == BST_CHECKED;
  UINT from = 0, to = 0;
  if (range) {
    // Both limits are inclusive. With pages 3 to 9 permitted, 3 to 3 passes, 2 to 5 is refused at
    // the first field, 4 to 10 at the second, and 7 to 4 for its order.
    const UINT low = pd->nMinPage, high = pd->nMaxPage;
    char text[160];
    std::snprintf(text, sizeof text, "This value is not within the page range.\nEnter a number between %u and %u.",
                  low, high);
    BOOL ok = FALSE;
    from = GetDlgItemInt(dialog, IDC_PRINT_FROM, &ok, FALSE);
    if (!ok || from < low || from > high) return Refuse(dialog, IDC_PRINT_FROM, text);
    to = GetDlgItemInt(dialog, IDC_PRINT_TO, &ok, FALSE);
    if (!ok || to < low || to > high) return Refuse(dialog, IDC_PRINT_TO, text);
    if (from > to) return Refuse(dialog, IDC_PRINT_TO, "The last page comes before the first page.");
  }
  // All checks have passed. The caller's structure and the remembered default change only from
  // here on, so a refused answer leaves both as they were.
  const char* device = IsDlgButtonChecked(dialog, IDC_PRINT_POSTSCRIPT) == BST_CHECKED ? kPostScript : kPdf;
  CopyText(pd->szDevice, sizeof pd->szDevice, device);
  CopyText(pd->szOutput, sizeof pd->szOutput, output);
  // Cleared first, so that a range or selection flag the caller came with does not outlive the
  // choice of All. In that case nFromPage and nToPage keep the caller's values.
  pd->Flags &= ~(PD_PAGENUMS | PD_SELECTION);
  if (range) {
    pd->Flags |= PD_PAGENUMS;
    pd->nFromPage = WORD(from);
    pd->nToPage = WORD(to);
  }
  PrintState& s = P();
  s.haveDefault = true;
  s.device = device;
  s.output = output;
  return true;
}

INT_PTR PrintDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Initialise(dialog, reinterpret_cast<PRINTDLGA*>(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PRINT_ALL:
        case IDC_PRINT_RANGE:
          EnableRange(dialog);
          return TRUE;
        case IDOK:
          // The dialog ends only when Accept agrees; after a refusal it stays open for another
          // try.
          if (PRINTDLGA* pd = DataOf(dialog); pd && Accept(dialog, pd)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

constexpr auto Item = &qv::ChildItem;

qv::DialogTemplate PrintTemplate() {
  qv::DialogTemplate t;
  t.id = kPrintDialogTemplate;
  t.caption = kCaption;
  t.fontName = "MS Shell Dlg";
  t.pointSize = 8;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  t.cx = 230;
  t.cy = 130;
  const DWORD radio = BS_AUTORADIOBUTTON;
  const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  // WS_GROUP on "PDF" and on "All" starts two separate sets of radio buttons, so choosing a
  // printer does not clear the page choice. The second button of each set must follow without
  // WS_GROUP. The 0xFFFF items are frames and labels that no code here looks up.
  t.items = {
      Item("Button", 0xFFFF, "Printer", BS_GROUPBOX, 7, 7, 216, 27),
      Item("Button", IDC_PRINT_PDF, "&PDF", radio | WS_GROUP | WS_TABSTOP, 16, 18, 60, 10),
      Item("Button", IDC_PRINT_POSTSCRIPT, "Post&Script", radio, 90, 18, 70, 10),
      Item("Static", 0xFFFF, "&Output file:", SS_LEFT, 7, 42, 50, 8),
      Item("Edit", IDC_PRINT_OUTPUT, "", edit | WS_GROUP, 60, 40, 163, 12),
      Item("Button", 0xFFFF, "Print range", BS_GROUPBOX, 7, 58, 216, 44),
      Item("Button", IDC_PRINT_ALL, "&All", radio | WS_GROUP | WS_TABSTOP, 16, 70, 60, 10),
      Item("Button", IDC_PRINT_RANGE, "Pa&ges", radio, 16, 85, 40, 10),
      Item("Static", 0xFFFF, "&from:", SS_LEFT | WS_GROUP, 60, 86, 20, 8),
      Item("Edit", IDC_PRINT_FROM, "", edit | WS_GROUP, 82, 84, 30, 12),
      Item("Static", 0xFFFF, "&to:", SS_LEFT | WS_GROUP, 118, 86, 14, 8),
      Item("Edit", IDC_PRINT_TO, "", edit | WS_GROUP, 134, 84, 30, 12),
      Item("Button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 118, 109, 50, 14),
      Item("Button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 173, 109, 50, 14),
  };
  return t;
}

// Runs after szDevice and szOutput have been filled in, since the context is made from them. When
// no context was asked for, hDC keeps the null that PrintDlgA put there.
BOOL CreateIfAsked(PRINTDLGA* pd) {
  if (!(pd->Flags & PD_RETURNDC)) return TRUE;
  pd->hDC = CreateDC("WINSPOOL", pd->szDevice, pd->szOutput, nullptr);
  if (pd->hDC) return TRUE;
  P().error = PDERR_CREATEICFAILURE;
  return FALSE;
}

}  // namespace

BOOL PrintDlgA(LPPRINTDLGA pd) {
  PrintState& s = P();
  s.error = 0;
  // The size is checked before any other field is touched, because a structure of another size may
  // not have those fields.
  if (!pd || pd->lStructSize != sizeof(PRINTDLGA)) {
    s.error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  // The caller's texts end inside their fields whatever they held.
  pd->szDevice[sizeof pd->szDevice - 1] = 0;
  pd->szOutput[sizeof pd->szOutput - 1] = 0;
  pd->hDC = nullptr;
  // An inverted span shrinks to its lower limit: 5 to 0 becomes 5 to 5, which leaves Accept one
  // page to agree to.
  if (pd->nMaxPage < pd->nMinPage) pd->nMaxPage = pd->nMinPage;
  // Answers from the remembered choices without showing a dialog, and fails until one has been
  // accepted with OK.
  if (pd->Flags & PD_RETURNDEFAULT) {
    if (!s.haveDefault) {
      s.error = PDERR_NODEFAULTPRN;
      return FALSE;
    }
    CopyText(pd->szDevice, sizeof pd->szDevice, s.device);
    CopyText(pd->szOutput, sizeof pd->szOutput, s.output);
    return CreateIfAsked(pd);
  }
  // A handle that is no longer a window counts as no owner.
  const HWND owner = pd->hwndOwner && IsWindow(pd->hwndOwner) ? pd->hwndOwner : nullptr;
  const INT_PTR result = qv::DialogBoxFromTemplate(PrintTemplate(), owner, PrintDialogProc, reinterpret_cast<LPARAM>(pd));
  if (result != IDOK) {
    // Cancelling also returns FALSE but leaves the error at 0, which is how a caller tells it from
    // a dialog that could not be shown.
    P().error = result == IDCANCEL ? 0 : CDERR_INITIALIZATION;
    return FALSE;
  }
  return CreateIfAsked(pd);
}

// Reading the error does not clear it; the next PrintDlgA call does.
DWORD CommDlgExtendedError() { return P().error; }
