// The font dialog: a face from the installed scalable faces and a size in
// points with at most one decimal, typed or taken from the list of usual
// sizes; with CF_LIMITSIZE a size outside the caller's range is refused.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/CDC.h"
#include "platform/CWnd.h"
#include "platform/ComboBox.h"
#include "platform/CommonDialogProc.h"
#include "platform/DialogTemplate.h"
#include "platform/commdlg.h"

namespace {

const char kCaption[] = "Font";
const int kUsualSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The numbers of the two combo boxes must stay equal to IDC_FONT_FACE and IDC_FONT_SIZE, by which
// Initialise and Accept find them. The face can only be picked from its list (CBS_DROPDOWNLIST),
// while the size can also be typed (CBS_DROPDOWN).
const char kTemplate[] = R"(DIALOG 1543 0 0 232 96
STYLE WS_POPUP WS_CAPTION WS_SYSMENU DS_MODALFRAME DS_CENTER DS_SETFONT
CAPTION "Font"
FONT 8 "MS Sans Serif"
CONTROL "&Font:" 1088 STATIC 6 6 120 9
CONTROL "" 1136 COMBOBOX 6 17 120 90 CBS_DROPDOWNLIST CBS_SORT WS_VSCROLL WS_TABSTOP
CONTROL "&Size:" 1090 STATIC 132 6 40 9
CONTROL "" 1138 COMBOBOX 132 17 40 90 CBS_DROPDOWN WS_VSCROLL WS_TABSTOP
CONTROL "OK" 1 BUTTON 178 6 48 14 BS_DEFPUSHBUTTON WS_TABSTOP WS_GROUP
CONTROL "Cancel" 2 BUTTON 178 24 48 14 BS_PUSHBUTTON WS_TABSTOP
)";

// Pixels per inch of the caller's device, else of the screen.
int PixelsPerInch(const CHOOSEFONTA* cf) {
  if (cf->hDC) return GetDeviceCaps(cf->hDC, LOGPIXELSY);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// Tenths of a point as the size box shows them: "12", "10.5".
std::string SizeText(int tenths) {
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10) text += "." + std::to_string(tenths % 10);
  return text;
}

// The size box's text in tenths of a point: digits with at most one decimal,
// whatever the locale; -1 when it is not such a number.
int ParseSize(const char* text) {
  while (*text == ' ') ++text;
  const char* end = text + std::strlen(text);
  while (end > text && end[-1] == ' ') --end;
  int whole = 0;
  auto r = std::from_chars(text, end, whole);
  // from_chars accepts a minus sign, hence the test for negative values; the upper bound keeps the
  // multiplication by ten well inside an int.
  if (r.ec != std::errc() || whole < 0 || whole > 32767) return -1;
  // "10.5" gives 100 and then 105, and "10." stays at 100. In "10.55" the second decimal is left
  // unread, so the end test below returns -1; ".5" has already failed for want of a leading digit.
  int tenths = whole * 10;
  if (r.ptr < end && *r.ptr == '.') {
    ++r.ptr;
    if (r.ptr < end && *r.ptr >= '0' && *r.ptr <= '9') tenths += *r.ptr++ - '0';
  }
  return r.ptr == end ? tenths : -1;
}

// Called back by EnumChoosableFaces for a face; context is the combo box that Initialise passed
// along.
void AddFace(const char* face, void* context) {
  SendMessage(static_cast<HWND>(context), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face));
}

void Initialise(HWND dialog, CHOOSEFONTA* cf) {
  HWND faces = GetDlgItem(dialog, IDC_FONT_FACE);
  qv::EnumChoosableFaces((cf->Flags & CF_TTONLY) != 0, AddFace, faces);
  HWND sizes = GetDlgItem(dialog, IDC_FONT_SIZE);
  const bool limited = (cf->Flags & CF_LIMITSIZE) != 0;
  for (int size : kUsualSizes)
    if (!limited || (size >= cf->nSizeMin && size <= cf->nSizeMax))
      SendMessage(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(size).c_str()));
  // Both lists are filled by now; without a starting font nothing is selected and the size box
  // stays empty.
  if (!(cf->Flags & CF_INITTOLOGFONTSTRUCT) || !cf->lpLogFont) return;
  const LOGFONTA& lf = *cf->lpLogFont;
  char face[LF_FACESIZE];
  // The precision stops the read at LF_FACESIZE - 1 characters, even if the caller's name has no
  // closing zero.
  std::snprintf(face, sizeof face, "%.*s", LF_FACESIZE - 1, lf.lfFaceName);
  // Starting at -1 searches the whole list. A face that is not there gives -1 again, which clears
  // the selection, and Accept then asks for a font.
  SendMessage(faces, CB_SETCURSEL, WPARAM(SendMessage(faces, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(face))), 0);
  if (lf.lfHeight != 0) {
    // Heights of either sign are treated alike: -16 at 96 pixels per inch gives 16 * 72 / 96 = 12
    // points, shown as "12".
    const int height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    // Whole points, as the height was made from them.
    SetWindowText(sizes, SizeText(MulDiv(height, 72, PixelsPerInch(cf)) * 10).c_str());
  }
}

bool Refuse(HWND dialog, int control, const char* text) {
  MessageBox(dialog, text, kCaption, MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dialog, control));
  return false;
}

bool Accept(HWND dialog, CHOOSEFONTA* cf) {
  HWND faces = GetDlgItem(dialog, IDC_FONT_FACE);
  const LRESULT at = SendMessage(faces, CB_GETCURSEL, 0, 0);
  char face[256] = {};
  // CB_GETLBTEXT is not told the buffer's size, so the length has to be checked first. It leaves
  // out the closing zero, hence >= rather than >.
  if (at < 0 || SendMessage(faces, CB_GETLBTEXTLEN, WPARAM(at), 0) >= LRESULT(sizeof face))
    return Refuse(dialog, IDC_FONT_FACE, "There is no font with that name.\nChoose a font from the list of fonts.");
  SendMessage(faces, CB_GETLBTEXT, WPARAM(at), reinterpret_cast<LPARAM>(face));
  char text[64] = {};
  GetDlgItemText(dialog, IDC_FONT_SIZE, text, sizeof text);
  const int tenths = ParseSize(text);
  // Catches both -1 for text that is no size and a typed 0.
  if (tenths <= 0) return Refuse(dialog, IDC_FONT_SIZE, "Size must be a number.");
  // The limits are whole points and the size is in tenths: with a maximum of 72, "72.5" compares
  // as 725 against 720 and is refused.
  if ((cf->Flags & CF_LIMITSIZE) && (tenths < cf->nSizeMin * 10 || tenths > cf->nSizeMax * 10)) {
    char message[96];
    std::snprintf(message, sizeof message, "Size must be between %d and %d points.", cf->nSizeMin, cf->nSizeMax);
    return Refuse(dialog, IDC_FONT_SIZE, message);
  }
  // In tenths of a point, and set even when the caller gave no LOGFONT.
  cf->iPointSize = tenths;
  if (cf->lpLogFont) {
    LOGFONTA& lf = *cf->lpLogFont;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    // 720 is 72 points per inch times ten for the tenths: 120 at 96 pixels per inch gives 16,
    // stored as -16. The minus sign asks for character height rather than cell height.
    lf.lfHeight = -MulDiv(tenths, PixelsPerInch(cf), 720);
    if (cf->Flags & CF_ANSIONLY) lf.lfCharSet = ANSI_CHARSET;
  }
  return true;
}

}  // namespace

BOOL ChooseFontA(CHOOSEFONTA* cf) {
  if (!cf || cf->lStructSize != sizeof(CHOOSEFONTA)) return FALSE;
  // Limits that are not positive or are the wrong way round would let no size pass, so the call
  // fails before a dialog appears.
  if ((cf->Flags & CF_LIMITSIZE) && (cf->nSizeMin <= 0 || cf->nSizeMin > cf->nSizeMax)) return FALSE;
  std::vector<qv::DialogTemplate> templates;
  std::string error;
  // A template that does not parse gives FALSE, which the caller cannot tell from Cancel; the
  // message in error goes no further.
  if (!qv::ParseDialogTemplates(kTemplate, &templates, &error) || templates.size() != 1) return FALSE;
  return qv::DialogBoxFromTemplate(templates[0], cf->hwndOwner, qv::OkCancelDialogProc<CHOOSEFONTA, Initialise, Accept>,
                                   reinterpret_cast<LPARAM>(cf)) == IDOK;
}

CFontDialog::CFontDialog(const LOGFONTA* initial, DWORD flags, CDC* printer, CWnd* parent) {
  m_cf.lStructSize = sizeof m_cf;
  m_cf.hwndOwner = parent && parent->m_hWnd ? ::GetAncestor(parent->m_hWnd, GA_ROOT) : ::GetActiveWindow();
  m_cf.hDC = printer ? printer->m_hDC : nullptr;
  // The choice is written to the object's own m_lf, so the caller's initial font stays unchanged.
  m_cf.lpLogFont = &m_lf;
  m_cf.Flags = flags;
  if (initial) {
    m_lf = *initial;
    // Initialise reads the starting font only under this flag, so without an initial font the
    // dialog opens with no face selected.
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  }
}

INT_PTR CFontDialog::DoModal() { return ChooseFontA(&m_cf) ? IDOK : IDCANCEL; }
