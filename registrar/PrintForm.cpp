/*
 * Builds the mail or fax form as a list of label and value lines and prints it page by page
 * through GDI. PrintRegistration drives it all: it gets a printer context, shows the stop dialog,
 * measures the printer, has the lines built and laid out, then undoes its own set-up in one place.
 * The stop flag and the dialog handle are shared through State(): the dialog sets the flag, and
 * the abort procedure, which GDI calls during printing, reads it while it keeps messages moving.
 * The builder adds fields without checking for empty values, because the printing loop leaves
 * those out.
 */
#include "registrar/PrintForm.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "platform/CPrintDialog.h"
#include "platform/Profile.h"
#include "platform/wingdi.h"
#include "registrar/CountryProfile.h"
#include "registrar/LanguageProfile.h"
#include "registrar/RegApp.h"
#include "registrar/RegConstants.h"
#include "registrar/RegPage.h"
#include "registrar/RegistrationData.h"
#include "registrar/SystemInfo.h"

namespace {

constexpr UINT kFaxId = 2118, kOtherwiseMailId = 2119, kMailId = 582, kEndId = 2121;
constexpr UINT kDocumentNameId = 563;
constexpr int kStopButton = 1153;
constexpr int kMarginMm = 25;
// Languages whose printer font is set to 12 points of the printer's face.
constexpr int kCzech = 15, kPolish = 17;
// The file the print dialog proposes, in the user's documents folder.
constexpr char kProposedFile[] = "Zorvik Registration.pdf";

CString String(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// The printing state lives on the application object; without one (a
// caller outside the program) here.
struct PrintingState {
  BOOL* abort;
  HWND* dialog;
};

PrintingState State() {
  static BOOL abort = FALSE;
  static HWND dialog = nullptr;
  // Pointers are returned rather than copies, so a stop written by the dialog is seen by
  // PrintAbortProc and PrintRegistration, which each fetch the state for themselves.
  if (CRegApp* app = GetRegApp()) return {&app->m_bPrintAbort, &app->m_hPrintingDlg};
  return {&abort, &dialog};
}

// The products "prod1" .. "prodN" (N the value of "numOfProds") that the
// record holds, in order. Looking them up from the map's own keys keeps a
// large N from costing more than the products there are; a missing one
// would print as nothing anyway.
std::vector<CString> Products(const CSystemInfo& info) {
  CString count = info.GetNumOfProds();
  count.TrimLeft();
  long long n = 0;
  // Reads the leading digits only: "12 items" gives 12, and text that starts with no digit gives 0
  // and so no products. The cap at each step keeps n * 10 from overflowing on a long run of
  // digits.
  for (int i = 0; i < count.GetLength() && count[i] >= '0' && count[i] <= '9'; ++i)
    n = std::min(n * 10 + (count[i] - '0'), 1LL << 40);
  // Keyed by number, so the products come out in numeric order, 2 before 10, whatever order the
  // string map is walked in.
  std::map<long long, CString> found;
  const size_t prefix = std::char_traits<char>::length(reg::kProd);
  const CMapStringToString& items = info.GetItems();
  CString key, value;
  for (POSITION pos = items.GetStartPosition(); pos;) {
    items.GetNextAssoc(pos, key, value);
    const std::string& k = key.str();
    // A leading zero is refused so that "prod01" cannot replace "prod1", and more than 12
    // characters after the prefix are refused so that the number below fits in a long long.
    if (k.size() <= prefix || k.compare(0, prefix, reg::kProd) != 0 || k[prefix] == '0' || k.size() > prefix + 12)
      continue;
    long long i = 0;
    bool digits = true;
    // A character that is no digit ends the loop with digits false; the number is spoiled by then,
    // and the test after the loop ignores it.
    for (size_t c = prefix; c < k.size() && digits; ++c) {
      digits = k[c] >= '0' && k[c] <= '9';
      i = i * 10 + (k[c] - '0');
    }
    if (digits && i >= 1 && i <= n) found[i] = value;
  }
  std::vector<CString> products;
  for (auto& [i, value] : found) products.push_back(value);
  return products;
}

}  // namespace

void CRegistrationFormBuilder::AddLine(CPrintLineList& list, const CString& label, const CString& value) {
  list.push_back({CPrintLine::Text, label, value});
}

void CRegistrationFormBuilder::AddBlankLine(CPrintLineList& list) { list.push_back({CPrintLine::Blank, "", ""}); }

void BuildRegistrationForm(CPrintLineList& list) {
  using B = CRegistrationFormBuilder;
  CRegistrationData* record = GetRegistrationData();
  CSystemInfo* info = GetSystemInfo();
  CAddressData* address = record->GetAddressSection();
  CNameData* name = record->GetNameSection();
  CPhoneData* phone = record->GetPhoneSection();
  CCountryProfile* country = GetCountryProfile(address->GetCountryIndex());

  // The country decides the heading: with a fax number the form opens with the fax text and
  // number, and the mail text below is the variant that follows it; without one the plain mail
  // text comes first.
  CString fax = country->GetFaxNumber();
  if (!fax.IsEmpty()) {
    B::AddLine(list, "", String(kFaxId));
    B::AddLine(list, "", fax);
    B::AddBlankLine(list);
  }
  B::AddLine(list, "", String(fax.IsEmpty() ? kMailId : kOtherwiseMailId));
  for (int i = 0, n = country->GetMailingAddressLineCount(); i < n; ++i)
    B::AddLine(list, "", country->GetMailingAddressLine(i));
  B::AddBlankLine(list);

  B::AddLine(list, "23:", info->GetProdName());
  for (const CString& product : Products(*info)) B::AddLine(list, "21:", product);
  B::AddBlankLine(list);

  B::AddLine(list, "31:", name->GetPrefixText());
  B::AddLine(list, "32:", name->GetFirstName());
  B::AddLine(list, "33:", name->GetInitial());
  B::AddLine(list, "34:", name->GetLastName());
  B::AddLine(list, "35:", name->GetSuffixText());
  B::AddLine(list, "51:", address->GetStreet());
  B::AddLine(list, "52:", address->GetPoBox());
  B::AddLine(list, "53:", address->GetCity());
  B::AddLine(list, "54:", GetField(record->GetFields(), "stateProv"));
  B::AddLine(list, "55:", address->GetZip());
  B::AddLine(list, "56:", address->GetCountryCode());
  B::AddLine(list, "43:", record->GetJobTitle());
  B::AddLine(list, "44:", record->GetCompany());
  // When phone and extension are both empty the value is just three blanks, which PrintLines trims
  // to nothing and so leaves out.
  B::AddLine(list, "61:", phone->GetPhone() + "   " + phone->GetExtension());
  B::AddLine(list, "64:", record->GetEmail());
  B::AddBlankLine(list);

  // Read once for both groups it controls, the operating system lines here and the manufacturer,
  // product and serial lines further down, so that they appear or stay away together.
  const BOOL sendSystem = info->GetSendSystemInfo();
  B::AddLine(list, "36:", record->GetLanguageCode());
  if (sendSystem) {
    B::AddLine(list, "7502:", info->GetOSNameItem());
    B::AddLine(list, "7503:", info->GetOSVersionItem());
  }
  B::AddLine(list, "25:", "1");
  B::AddLine(list, "41:", record->GetQ10());
  B::AddLine(list, "37:", record->GetQ11());
  B::AddBlankLine(list);

  // An empty value keeps the label's place in the list but prints nothing.
  B::AddLine(list, "7505:", "");
  B::AddLine(list, "7506:", address->GetFrenchCode());
  for (const char* code : {"7507", "7508", "7509", "7512"})
    B::AddLine(list, CString(code) + ":", record->GetFormValue(code));
  B::AddLine(list, "7513:", record->GetClientNumber());
  B::AddLine(list, "7514:", CSystemInfo::GetVersionText());
  if (sendSystem) {
    CString manufacturer, product, serial;
    info->GetBiosInfo(&manufacturer, &product, &serial);
    B::AddLine(list, "7515:", manufacturer);
    B::AddLine(list, "7516:", product);
    B::AddLine(list, "7517:", serial);
  }
  for (const char* code : {"7518", "7519", "7520", "7521"})
    B::AddLine(list, CString(code) + ":", record->GetFormValue(code));
  B::AddLine(list, "7522:", "");
  for (const char* code : {"7523", "7524", "7525"})
    B::AddLine(list, CString(code) + ":", record->GetFormValue(code));
  B::AddLine(list, "7526:", record->GetContactCode());
  B::AddBlankLine(list);
  B::AddLine(list, "", String(kEndId));
}

// Worked example: a sheet of 5100 by 6600 pixels, a printable area of 216 by 279 mm and a font 100
// pixels high give margins of 590 and 591 pixels. With small offsets, left becomes 590 * 3 / 4 =
// 442, top 591, and (6600 - 1182) / 100 = 54 lines fit.
bool ComputePageGeometry(const PrinterMetrics& p, PageGeometry* page) {
  // These three are divisors below. A charHeight of 0 also arrives here when the caller could not
  // read the font's metrics.
  if (p.printableWidthMm <= 0 || p.printableHeightMm <= 0 || p.charHeight <= 0) return false;
  const double perMmX = double(p.physicalWidth) / p.printableWidthMm;
  const double perMmY = double(p.physicalHeight) / p.printableHeightMm;
  const int marginX = int(perMmX * kMarginMm), marginY = int(perMmY * kMarginMm);
  page->left = std::max(p.offsetX, marginX * 3 / 4);
  page->top = std::max(p.offsetY, marginY);
  page->lineHeight = p.charHeight;
  // The top margin is taken off twice, once for the foot of the page. Large margins on a small
  // sheet can make the result zero or negative.
  page->linesPerPage = (p.physicalHeight - 2 * page->top) / p.charHeight;
  // A page that holds no line would be ended and started again forever.
  return page->linesPerPage > 0;
}

BOOL PrintAbortProc(HDC, int) {
  PrintingState state = State();
  MSG msg;
  // The flag is tested before each message, so a Cancel delivered by one turn of the loop ends it
  // before the next message is taken.
  while (!*state.abort && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The loop outside printing ends the program.
      ::PostQuitMessage(int(msg.wParam));
      // Without leaving the loop here, the next PeekMessage would fetch the quit message just
      // posted again, without end. The stop flag stays as it was, so a quit by itself does not
      // cancel the job.
      break;
    }
    // The dialog gets the message first so that its keyboard handling, such as Escape, works
    // although it is modeless. A message it has handled must not be dispatched a second time.
    if (*state.dialog && ::IsDialogMessage(*state.dialog, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  // GDI goes on printing while this is nonzero and cancels the job on FALSE.
  return !*state.abort;
}

CPrintingDlg::~CPrintingDlg() {
  // PrintRegistration normally destroys the window before this runs; the test covers a window that
  // is still there.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CPrintingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(String(kCaptionId));
  return TRUE;
}

BOOL CPrintingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The button has an id of its own rather than IDCANCEL, so its click is led to OnCancel by hand
  // and ends like Escape does.
  if (LOWORD(wParam) == kStopButton && HIWORD(wParam) == BN_CLICKED) {
    OnCancel();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Runs from inside PrintAbortProc's message loop, so it only records the stop; the job itself is
// abandoned later by PrintRegistration.
void CPrintingDlg::OnCancel() {
  *State().abort = TRUE;
  EndDialog(IDCANCEL);
}

namespace {

// One page after another from the list; -2 when a printer call fails.
int PrintLines(HDC dc, const CPrintLineList& lines, const PageGeometry& page) {
  CString name = String(kDocumentNameId);
  DOCINFOA doc{int(sizeof(DOCINFOA)), name.c_str(), nullptr, nullptr, 0};
  if (::StartDoc(dc, &doc) <= 0) return -2;
  // The first page is opened before the loop, and the loop opens a further one only when lines are
  // left, so a list that ends exactly at the foot of a page brings no empty sheet after it.
  if (::StartPage(dc) <= 0) return -2;
  size_t next = 0;
  for (;;) {
    int y = page.top;
    // count is the number of line heights used on this page, while next runs through the whole
    // list and carries over from page to page.
    for (int count = 0; next < lines.size() && count < page.linesPerPage;) {
      const CPrintLine& line = lines[next++];
      CString trimmed = line.value;
      trimmed.Trim();
      // A field without a value is skipped before count and y move, so it leaves no gap. Blank
      // lines are exempt, since their value is empty by design and they must take up space. The
      // trimmed copy serves this test alone; the value is printed as it is.
      if (line.kind != CPrintLine::Blank && trimmed.IsEmpty()) continue;
      if (line.kind == CPrintLine::Text) {
        CString text = line.label + line.value;
        ::TextOut(dc, page.left, y, text, text.GetLength());
      }
      ++count;
      y += page.lineHeight;
    }
    if (next >= lines.size()) break;
    if (::EndPage(dc) <= 0) return -2;
    if (::StartPage(dc) <= 0) return -2;
  }
  if (::EndPage(dc) <= 0) return -2;
  return ::EndDoc(dc) > 0 ? 0 : -2;
}

}  // namespace

int PrintRegistration(CWnd* parent) {
  // The state outlives a single job, so a stop left over from an earlier printing has to be
  // cleared before this one starts.
  PrintingState state = State();
  *state.abort = FALSE;
  *state.dialog = nullptr;

  CPrintDialog print(PD_ALLPAGES | PD_NOPAGENUMS | PD_NOSELECTION | PD_RETURNDC, parent);
  // Proposed in the user's documents folder, unless that path is too long
  // for the dialog (then the dialog proposes what it would).
  const std::string proposed = qv::DocumentsFolder() + "/" + kProposedFile;
  // Strictly less leaves room for the terminating zero.
  if (proposed.size() < sizeof print.m_pd.szOutput)
    std::snprintf(print.m_pd.szOutput, sizeof print.m_pd.szOutput, "%s", proposed.c_str());
  if (print.DoModal() != IDOK) return -1;
  HDC dc = print.TakePrinterDC();
  if (!dc) return -1;

  HFONT font = nullptr, oldFont = nullptr;
  int language = GetLanguageProfile()->GetLanguageId();
  if (language == kCzech || language == kPolish) {
    LOGFONTA lf{};
    if (::GetObject(::GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf)) {
      // Points to pixels: at 600 dots per inch, 600 * 12 / 72 = 100. The minus sign asks for a
      // character height, without the font's internal leading, and the zero width below lets the
      // system keep the face's proportions.
      lf.lfHeight = -MulDiv(::GetDeviceCaps(dc, LOGPIXELSY), 12, 72);
      lf.lfWidth = 0;
      font = ::CreateFontIndirect(&lf);
      if (font) oldFont = static_cast<HFONT>(::SelectObject(dc, font));
    }
  }

  CPrintingDlg printing(parent);
  // Printing goes on without the dialog if it cannot be created; the handle then stays null and
  // PrintAbortProc skips its dialog step.
  if (printing.Create(1130, parent)) {
    printing.ShowWindow(SW_SHOW);
    printing.UpdateWindow();
    *state.dialog = printing.m_hWnd;
  }
  HWND parentWindow = parent ? parent->m_hWnd : nullptr;
  // Must come before printing starts: PrintAbortProc dispatches messages to the whole program, and
  // an enabled parent could be used to start a second job in the middle of this one.
  if (parentWindow) ::EnableWindow(parentWindow, FALSE);
  ::SetAbortProc(dc, PrintAbortProc);

  PrinterMetrics metrics;
  metrics.physicalWidth = ::GetDeviceCaps(dc, PHYSICALWIDTH);
  metrics.physicalHeight = ::GetDeviceCaps(dc, PHYSICALHEIGHT);
  metrics.printableWidthMm = ::GetDeviceCaps(dc, HORZSIZE);
  metrics.printableHeightMm = ::GetDeviceCaps(dc, VERTSIZE);
  metrics.offsetX = ::GetDeviceCaps(dc, PHYSICALOFFSETX);
  metrics.offsetY = ::GetDeviceCaps(dc, PHYSICALOFFSETY);
  TEXTMETRICA tm{};
  // Measured after the font change above, because the line height must be that of the font in use.
  if (::GetTextMetrics(dc, &tm)) metrics.charHeight = tm.tmHeight;

  CPrintLineList lines;
  BuildRegistrationForm(lines);
  PageGeometry page;
  int result = ComputePageGeometry(metrics, &page) ? PrintLines(dc, lines, page) : -2;

  // A stopped job leaves nothing; the dialog goes either way.
  if (*state.abort) ::AbortDoc(dc);
  if (printing.m_hWnd && ::IsWindow(printing.m_hWnd)) printing.DestroyWindow();
  *state.dialog = nullptr;
  // The parent may have been closed by a message delivered during printing, so its handle is
  // tested again.
  if (parentWindow && ::IsWindow(parentWindow)) {
    ::EnableWindow(parentWindow, TRUE);
    ::SetFocus(parentWindow);
  }
  // A font must not be deleted while it is selected into a context, so the old one goes back
  // first.
  if (oldFont) ::SelectObject(dc, oldFont);
  if (font) ::DeleteObject(font);
  // Deleting the context abandons a document that failed half-way.
  ::DeleteDC(dc);
  return result;
}
