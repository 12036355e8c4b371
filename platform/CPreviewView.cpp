/*
 * Shows a view's printed pages in a modal dialog by having the view print into a bitmap.
 * CPreviewDC pairs a memory bitmap, which receives the drawing, with the printer's DC, which
 * answers for its measures and mapping. Each change of page or zoom runs the same path: Command
 * changes the state, Render has the view print one page on a sheet and averages it down into
 * picture_, PlacePage sizes the page window and UpdateBar sets the buttons. PageProc paints from
 * picture_ alone. An exception from the view is kept in failure_ and thrown again by DoModal.
 */
#include "platform/CPreviewView.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <vector>

#include "platform/CView.h"
#include "platform/Bitmaps.h"
#include "platform/DialogTemplate.h"
#include "platform/commdlg.h"

// ----- The preview's printing context -----

CPreviewDC::CPreviewDC(HDC printer, int sheetDpi) : dpi_(std::max(1, sheetDpi)) {
  if (!printer) return;
  printerDpiX_ = ::GetDeviceCaps(printer, LOGPIXELSX);
  printerDpiY_ = ::GetDeviceCaps(printer, LOGPIXELSY);
  const int paperWidth = ::GetDeviceCaps(printer, PHYSICALWIDTH);
  const int paperHeight = ::GetDeviceCaps(printer, PHYSICALHEIGHT);
  if (printerDpiX_ <= 0 || printerDpiY_ <= 0 || paperWidth <= 0 || paperHeight <= 0) return;
  // The sheet is the whole paper, not only its printable area: 2550 by 3300 pixels at 300 dpi
  // become 816 by 1056 on a 96 dpi sheet. The offset is the unprintable margin at the same scale.
  size_ = {MulDiv(paperWidth, dpi_, printerDpiX_), MulDiv(paperHeight, dpi_, printerDpiY_)};
  offset_ = {MulDiv(::GetDeviceCaps(printer, PHYSICALOFFSETX), dpi_, printerDpiX_),
             MulDiv(::GetDeviceCaps(printer, PHYSICALOFFSETY), dpi_, printerDpiY_)};
  if (size_.cx <= 0 || size_.cy <= 0) return;
  sheetDC_ = ::CreateCompatibleDC(nullptr);
  sheet_ = sheetDC_ ? ::CreateCompatibleBitmap(sheetDC_, size_.cx, size_.cy) : nullptr;
  if (!sheet_) return;
  initialBitmap_ = ::SelectObject(sheetDC_, sheet_);
  // Drawing goes to the sheet while attribute queries go to the printer, so the view lays out its
  // page as it would for paper.
  m_hDC = sheetDC_;
  m_hAttribDC = printer;
  m_bPrinting = TRUE;
  ClearSheet();
  MappingChanged();
}

CPreviewDC::~CPreviewDC() {
  // Neither handle is the base's to delete: the printer's is the caller's,
  // the sheet's goes here.
  m_hDC = m_hAttribDC = nullptr;
  // A bitmap cannot be deleted while it is selected into a DC, so the initial one goes back in
  // first.
  if (sheetDC_ && initialBitmap_) ::SelectObject(sheetDC_, initialBitmap_);
  if (sheet_) ::DeleteObject(sheet_);
  if (sheetDC_) ::DeleteDC(sheetDC_);
}

void CPreviewDC::ClearSheet() {
  if (!sheetDC_) return;
  // The white fill has to cover the sheet in pixels whatever mapping is set, so the mapping is
  // reset for it and restored afterwards.
  const int saved = ::SaveDC(sheetDC_);
  ::SetMapMode(sheetDC_, MM_TEXT);
  ::SetViewportOrgEx(sheetDC_, 0, 0, nullptr);
  ::SetWindowOrgEx(sheetDC_, 0, 0, nullptr);
  ::PatBlt(sheetDC_, 0, 0, size_.cx, size_.cy, WHITENESS);
  ::RestoreDC(sheetDC_, saved);
}

namespace {

// A device length at the printer's resolution as one at the sheet's.
int Scaled(int value, int dpi, int printerDpi) { return MulDiv(value, dpi, printerDpi); }

// The extents that map like (window, viewport) once the viewport is scaled
// by dpi / printerDpi: the viewport scaled itself when that is exact, else
// both extents grown by what the two resolutions do not share.
void ScaledExtents(LONG& window, LONG& viewport, int dpi, int printerDpi) {
  // A viewport of 600 at 96 / 300 becomes exactly 192, and the window extent stays as it was. The
  // product is taken in 64 bits so that it cannot overflow.
  if ((int64_t(viewport) * dpi) % printerDpi == 0) {
    viewport = LONG(int64_t(viewport) * dpi / printerDpi);
    return;
  }
  // Here rounding would change the scale. With 96 and 300 the shared factor is 12, so a viewport
  // of 101 grows to 101 * 8 = 808 and the window by 25; 808 / 25 is the wanted 32.32 per old
  // window extent.
  const int shared = std::gcd(dpi, printerDpi);
  const int64_t w = int64_t(window) * (printerDpi / shared), v = int64_t(viewport) * (dpi / shared);
  // Extents are 32-bit values. When the grown ones do not fit, the viewport is rounded instead and
  // the scale is only approximate.
  if (w >= INT32_MIN && w <= INT32_MAX && v >= INT32_MIN && v <= INT32_MAX) {
    window = LONG(w);
    viewport = LONG(v);
    return;
  }
  viewport = Scaled(viewport, dpi, printerDpi);
}

}  // namespace

// The sheet maps a logical point where the printer would put it, scaled to
// the sheet and moved by the unprintable margin: the printer's device
// origin is the printable area's corner, the sheet's the paper's.
void CPreviewDC::MappingChanged() {
  // Works from the printer DC's current mapping, so it has to run again after that mapping
  // changes; otherwise the sheet keeps drawing with the old one.
  if (!sheetDC_ || !m_hAttribDC) return;
  SIZE window{1, 1}, viewport{1, 1};
  POINT windowOrg{0, 0}, viewportOrg{0, 0};
  if (::GetMapMode(m_hAttribDC) == MM_TEXT) {
    // One logical unit a printer pixel.
    window = {printerDpiX_, printerDpiY_};
    // With equal extents the scaling is exact: at 300 dpi, 300 logical units become 96 pixels on a
    // 96 dpi sheet.
    viewport = {printerDpiX_, printerDpiY_};
  } else {
    ::GetWindowExtEx(m_hAttribDC, &window);
    ::GetViewportExtEx(m_hAttribDC, &viewport);
  }
  ::GetWindowOrgEx(m_hAttribDC, &windowOrg);
  ::GetViewportOrgEx(m_hAttribDC, &viewportOrg);
  // The results are set under MM_ANISOTROPIC whatever the printer's own mode is, because the fixed
  // modes ignore extents set by the caller.
  ScaledExtents(window.cx, viewport.cx, dpi_, printerDpiX_);
  ScaledExtents(window.cy, viewport.cy, dpi_, printerDpiY_);
  ::SetMapMode(sheetDC_, MM_ANISOTROPIC);
  ::SetWindowExtEx(sheetDC_, window.cx, window.cy, nullptr);
  ::SetViewportExtEx(sheetDC_, viewport.cx, viewport.cy, nullptr);
  ::SetWindowOrgEx(sheetDC_, windowOrg.x, windowOrg.y, nullptr);
  ::SetViewportOrgEx(sheetDC_, Scaled(viewportOrg.x, dpi_, printerDpiX_) + offset_.x,
                     Scaled(viewportOrg.y, dpi_, printerDpiY_) + offset_.y, nullptr);
}

HBITMAP CPreviewDC::ShrinkSheet(int factor) const {
  // Averages each block of factor by factor pixels into one. The caller owns the bitmap returned;
  // null means there is no sheet, or the factor is larger than one of its sides.
  if (!sheet_ || factor < 1 || size_.cx < factor || size_.cy < factor) return nullptr;
  int width = 0, height = 0, stride = 0;
  const BYTE* bits = qv::BitmapBits(sheet_, &width, &height, &stride);
  if (!bits || width != size_.cx || height != size_.cy) return nullptr;
  // Columns and rows that do not fill a block are dropped: a width of 1030 at factor 4 gives 257
  // and leaves 2 columns out.
  const int w = width / factor, h = height / factor, n = factor * factor;
  std::vector<BYTE> picture(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sum[3] = {};
      for (int j = 0; j < factor; ++j) {
        const BYTE* row = bits + size_t(y * factor + j) * size_t(stride) + size_t(x) * size_t(factor) * 4;
        for (int i = 0; i < factor; ++i)
          for (int c = 0; c < 3; ++c) sum[c] += row[4 * i + c];
      }
      BYTE* out = &picture[(size_t(y) * size_t(w) + size_t(x)) * 4];
      // Adding half of n rounds to the nearest value: at factor 2, two white and two black pixels
      // sum to 510, and (510 + 2) / 4 = 128.
      for (int c = 0; c < 3; ++c) out[c] = BYTE((sum[c] + n / 2) / n);
    }
  return ::CreateBitmap(w, h, 1, 32, picture.data());
}

// ----- The preview window -----

namespace {

const char kPageClass[] = "QvPreviewPage";
const char kCaption[] = "Print Preview";
// The grey the page lies on, and the space kept around it.
constexpr COLORREF kBackground = RGB(128, 128, 128);
constexpr int kGap = 8;
// The smallest window the bar and a page fit in.
constexpr int kLeastWidth = 480, kLeastHeight = 360;

// Null until WM_INITDIALOG has stored the pointer, so DialogProc leaves earlier messages
// unhandled.
CPreviewView* PreviewOf(HWND dialog) {
  return reinterpret_cast<CPreviewView*>(::GetWindowLongPtr(dialog, DWLP_USER));
}

qv::DialogTemplate PreviewTemplate() {
  constexpr auto Item = &qv::ChildItem;
  qv::DialogTemplate t;
  t.id = kPrintPreviewTemplate;
  t.caption = kCaption;
  t.fontName = "MS Shell Dlg";
  t.pointSize = 8;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = 320;
  t.cy = 240;
  const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
  // Positions are in dialog units. The page control's place and size here are provisional, since
  // PlacePage moves it once a picture exists.
  t.items = {
      Item("Button", ID_PREVIEW_PRINT, "&Print...", button | WS_GROUP, 4, 4, 50, 14),
      Item("Button", ID_PREVIEW_NEXT, "&Next Page", button, 58, 4, 50, 14),
      Item("Button", ID_PREVIEW_PREV, "Pre&v Page", button, 112, 4, 50, 14),
      Item("Button", ID_PREVIEW_ZOOM, "&Zoom", button, 166, 4, 50, 14),
      Item("Button", IDCANCEL, "&Close", button, 220, 4, 50, 14),
      Item("Static", IDC_PREVIEW_PAGE_NUMBER, "", SS_LEFT, 276, 7, 60, 8),
      Item(kPageClass, IDC_PREVIEW_PAGE, "", 0, 4, 24, 40, 40),
  };
  return t;
}

// The bar's height in pixels: the buttons and a gap below them.
int BarHeight() { return qv::DialogUnitsToPixelsY(22); }

void RegisterPageClass(WNDPROC proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = kPageClass;
  // PageProc fills the client area itself, so the class needs no background brush.
  wc.hbrBackground = nullptr;
  ::RegisterClass(&wc);  // kept from an earlier preview
}

}  // namespace

CPreviewView::CPreviewView(CView* view) : view_(view) {
  CPrintDialog defaults;
  const CString device = defaults.GetDefaults() ? defaults.GetDeviceName() : CString("PDF");
  // No output file: nothing is written without a job, and the preview
  // starts none.
  printer_ = ::CreateDC("WINSPOOL", device, nullptr, nullptr);
  // Second attempt, for a default printer that cannot be opened. printer_ may still be null after
  // it, and DoModal then returns -1 without showing a window.
  if (!printer_) printer_ = ::CreateDC("WINSPOOL", "PDF", nullptr, nullptr);
}

CPreviewView::~CPreviewView() {
  if (picture_) ::DeleteObject(picture_);
  if (printer_) ::DeleteDC(printer_);
}

INT_PTR CPreviewView::DoModal() {
  if (!view_ || !printer_) return -1;
  // The template contains a control of this class, so the class must be registered before the
  // dialog is created.
  RegisterPageClass(PageProc);
  HWND owner = view_->m_hWnd ? ::GetAncestor(view_->m_hWnd, GA_ROOT) : nullptr;
  const INT_PTR result =
      qv::DialogBoxFromTemplate(PreviewTemplate(), owner, DialogProc, reinterpret_cast<LPARAM>(this));
  // Both windows are gone once the dialog has ended, so their handles are cleared before the
  // exception can leave.
  dialog_ = pageWindow_ = nullptr;
  // Render runs inside the dialog's message handling and only stores what the view threw; the
  // caller gets it here, after the dialog has closed.
  if (failure_) std::rethrow_exception(failure_);
  return result;
}

INT_PTR CPreviewView::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // During WM_INITDIALOG the pointer comes as the creation parameter that DoModal passed;
  // afterwards it is read from the window.
  CPreviewView* self = message == WM_INITDIALOG ? reinterpret_cast<CPreviewView*>(lParam) : PreviewOf(dialog);
  if (!self) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      ::SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
      self->Initialise(dialog);
      return TRUE;
    // Two fills, the bar in the button colour and the rest in grey. A dialog procedure passes a
    // message's result through DWLP_MSGRESULT, and the 1 there says that the background is done.
    case WM_ERASEBKGND: {
      RECT client{};
      ::GetClientRect(dialog, &client);
      HDC dc = reinterpret_cast<HDC>(wParam);
      RECT bar = client;
      bar.bottom = BarHeight();
      ::FillRect(dc, &bar, ::GetSysColorBrush(COLOR_BTNFACE));
      RECT area = client;
      area.top = bar.bottom;
      HBRUSH grey = ::CreateSolidBrush(kBackground);
      ::FillRect(dc, &area, grey);
      ::DeleteObject(grey);
      ::SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
      return TRUE;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) self->Command(LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

void CPreviewView::Initialise(HWND dialog) {
  // Both handles must be set before Render and PlacePage run: Render ends the dialog through
  // dialog_ when the view throws.
  dialog_ = dialog;
  pageWindow_ = ::GetDlgItem(dialog, IDC_PREVIEW_PAGE);
  ::SetWindowLongPtr(pageWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The window covers the view's window, at least as large as the bar
  // and a page need.
  RECT at{0, 0, kLeastWidth, kLeastHeight};
  if (view_->m_hWnd) ::GetWindowRect(view_->m_hWnd, &at);
  // A view 400 pixels wide still gets a window of 480; a larger one is covered exactly.
  const int width = std::max<int>(kLeastWidth, at.right - at.left);
  const int height = std::max<int>(kLeastHeight, at.bottom - at.top);
  ::MoveWindow(dialog, at.left, at.top, width, height, FALSE);
  RECT client{};
  ::GetClientRect(dialog, &client);
  // FitDpi and PlacePage both measure against this area, so it is set before the first Render.
  area_ = {client.left + kGap, BarHeight() + kGap, client.right - kGap, client.bottom - kGap};
  if (Render()) {
    PlacePage();
    UpdateBar();
  }
}

void CPreviewView::Command(int id) {
  switch (id) {
    case ID_PREVIEW_PRINT:
      ::EndDialog(dialog_, ID_PREVIEW_PRINT);
      return;
    case IDCANCEL:
      ::EndDialog(dialog_, IDCANCEL);
      return;
    case ID_PREVIEW_NEXT:
      // At the last page nothing is drawn again; the check also holds when the command arrives
      // although its button is greyed.
      if (page_ >= pages_) return;
      ++page_;
      break;
    case ID_PREVIEW_PREV:
      if (page_ <= 1) return;
      --page_;
      break;
    case ID_PREVIEW_ZOOM:
      zoomed_ = !zoomed_;
      // Zooming starts at the page's top left corner, while turning a page keeps the scroll
      // position.
      scroll_ = {0, 0};
      break;
    default:
      return;
  }
  if (!Render()) return;
  PlacePage();
  UpdateBar();
}

int CPreviewView::FitDpi() const {
  const int paperWidth = ::GetDeviceCaps(printer_, PHYSICALWIDTH), paperHeight = ::GetDeviceCaps(printer_, PHYSICALHEIGHT);
  const int dpiX = ::GetDeviceCaps(printer_, LOGPIXELSX), dpiY = ::GetDeviceCaps(printer_, LOGPIXELSY);
  if (paperWidth <= 0 || paperHeight <= 0) return kScreenDpi;
  // Rounded down, so that the whole page fits.
  const int byWidth = int(int64_t(area_.right - area_.left) * dpiX / paperWidth);
  const int byHeight = int(int64_t(area_.bottom - area_.top) * dpiY / paperHeight);
  // The tighter side decides. For an area of 600 by 700 and paper of 2550 by 3300 at 300 dpi, the
  // width allows 70 and the height 63, so the page is shown at 63 dpi. With the lower limit of 8 a
  // page can exceed a very small area, and PlacePage then lets it scroll.
  return std::clamp(std::min(byWidth, byHeight), 8, kDrawingDpi);
}

bool CPreviewView::Render() {
  const int dpi = zoomed_ ? kScreenDpi : FitDpi();
  // Drawn at a multiple of the picture's resolution, up to the drawing
  // resolution, and shrunk.
  const int factor = std::clamp(kDrawingDpi / dpi, 1, 4);
  CPrintInfo info;
  info.m_bPreview = TRUE;
  // Each call draws on a new, white sheet. The DC and info stand outside the try block because the
  // handler still passes them to OnEndPrinting.
  CPreviewDC dc(printer_, dpi * factor);
  if (!dc.IsReady()) return false;
  bool begun = false;
  try {
    // Set before OnBeginPrinting, so that a view that throws halfway through it still gets its
    // OnEndPrinting.
    begun = true;
    view_->OnBeginPrinting(&dc, &info);
    const UINT most = info.GetMaxPage();
    // A view that does not say how many pages it has shows one.
    pages_ = most == 0xFFFF ? 1 : std::clamp<UINT>(most, 1, 0xFFFE);
    // The view states its page count anew in each OnBeginPrinting, so the current page may lie
    // past the new end.
    page_ = std::clamp<UINT>(page_, 1, pages_);
    info.m_nCurPage = page_;
    view_->OnPrepareDC(&dc, &info);
    // A view that clears the flag in OnPrepareDC prints nothing, and the page stays white.
    if (info.m_bContinuePrinting) {
      info.m_rectDraw = {0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)};
      // Converted after OnPrepareDC, because the logical rectangle depends on the mapping the view
      // chooses there.
      dc.DPtoLP(&info.m_rectDraw);
      view_->OnPrint(&dc, &info);
    }
    // Cleared before the call, so that an exception out of OnEndPrinting does not make the handler
    // call it a second time.
    begun = false;
    view_->OnEndPrinting(&dc, &info);
  } catch (...) {
    failure_ = std::current_exception();
    // The view goes back to the screen whatever failed; a second failure
    // there does not hide the first.
    if (begun) try {
        view_->OnEndPrinting(&dc, &info);
      } catch (CException* e) {
        // The class library's exceptions are thrown as pointers, and whoever catches one and does
        // not pass it on deletes it.
        e->Delete();
      } catch (...) {
      }
    ::EndDialog(dialog_, -1);
    return false;
  }
  HBITMAP picture = dc.ShrinkSheet(factor);
  if (!picture) return false;
  // The old picture goes only once the new one exists, so a failed shrink leaves the window
  // something to paint.
  if (picture_) ::DeleteObject(picture_);
  picture_ = picture;
  BITMAP bm{};
  ::GetObjectA(picture_, sizeof bm, &bm);
  pictureSize_ = {bm.bmWidth, bm.bmHeight};
  return true;
}

// The page window shows as much of the page as the area holds, centred in
// it; a page larger than the area scrolls.
void CPreviewView::PlacePage() {
  const int areaW = std::max<int>(1, area_.right - area_.left), areaH = std::max<int>(1, area_.bottom - area_.top);
  const bool wide = pictureSize_.cx > areaW, tall = pictureSize_.cy > areaH;
  // A page that is too tall gets a vertical scroll bar, so the window is widened by the bar to
  // keep it off the page. In an area of 800 by 600, a picture of 500 by 1000 with a bar of 17
  // gives a window of 517 by 600.
  const int width = wide ? areaW : std::min<int>(areaW, pictureSize_.cx + (tall ? ::GetSystemMetrics(SM_CXVSCROLL) : 0));
  const int height =
      tall ? areaH : std::min<int>(areaH, pictureSize_.cy + (wide ? ::GetSystemMetrics(SM_CYHSCROLL) : 0));
  ::MoveWindow(pageWindow_, area_.left + (areaW - width) / 2, area_.top + (areaH - height) / 2, width, height, FALSE);
  RECT client{};
  ::GetClientRect(pageWindow_, &client);
  SCROLLINFO h{sizeof h, SIF_RANGE | SIF_PAGE | SIF_POS, 0, int(pictureSize_.cx) - 1, UINT(client.right),
               int(scroll_.x), 0};
  SCROLLINFO v{sizeof v, SIF_RANGE | SIF_PAGE | SIF_POS, 0, int(pictureSize_.cy) - 1, UINT(client.bottom),
               int(scroll_.y), 0};
  ::SetScrollInfo(pageWindow_, SB_HORZ, &h, TRUE);
  ::SetScrollInfo(pageWindow_, SB_VERT, &v, TRUE);
  // Setting a position limits it to the range, so the accepted one is read back. With 1000 rows
  // and a page of 600 the greatest position is 400, and an offset of 500 left from a larger
  // picture becomes 400.
  scroll_ = {::GetScrollPos(pageWindow_, SB_HORZ), ::GetScrollPos(pageWindow_, SB_VERT)};
  ::InvalidateRect(dialog_, nullptr, TRUE);
  ::InvalidateRect(pageWindow_, nullptr, FALSE);
}

void CPreviewView::UpdateBar() {
  char text[64];
  std::snprintf(text, sizeof text, "Page %u of %u", page_, pages_);
  ::SetDlgItemText(dialog_, IDC_PREVIEW_PAGE_NUMBER, text);
  // Taken before any button is disabled, since the loop compares each button with it.
  const HWND focus = ::GetFocus();
  const struct {
    int id;
    bool enabled;
  } buttons[] = {{ID_PREVIEW_NEXT, page_ < pages_}, {ID_PREVIEW_PREV, page_ > 1}};
  for (const auto& b : buttons) {
    HWND button = ::GetDlgItem(dialog_, b.id);
    // A button greyed while it has the focus gives it to Close.
    if (!b.enabled && button == focus) ::SendMessage(dialog_, WM_NEXTDLGCTL, WPARAM(::GetDlgItem(dialog_, IDCANCEL)), TRUE);
    ::EnableWindow(button, b.enabled);
  }
}

void CPreviewView::Scroll(int bar, UINT code) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  if (!::GetScrollInfo(pageWindow_, bar, &si)) return;
  int pos = si.nPos;
  // A page step keeps 16 pixels of the previous view in sight: a page of 600 moves by 584. It
  // stays at least 1, so a tiny window still scrolls.
  const int page = std::max(1, int(si.nPage) - 16), line = 16;
  switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    // This lies past the greatest position whenever a page is larger than one pixel; SetScrollPos
    // limits it, and the value is read back below.
    case SB_BOTTOM: pos = si.nMax; break;
    case SB_THUMBTRACK:
    // nTrackPos holds the full 32-bit position, where the message itself carries only 16 bits.
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    default: return;
  }
  ::SetScrollPos(pageWindow_, bar, pos, TRUE);
  (bar == SB_HORZ ? scroll_.x : scroll_.y) = ::GetScrollPos(pageWindow_, bar);
  ::InvalidateRect(pageWindow_, nullptr, FALSE);
}

LRESULT CPreviewView::PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until Initialise stores the pointer, so the window can be painted and scrolled before it
  // belongs to a preview.
  auto* self = reinterpret_cast<CPreviewView*>(::GetWindowLongPtr(page, GWLP_USERDATA));
  switch (message) {
    case WM_ERASEBKGND:
      // Claims the erasing without doing it, because WM_PAINT fills the background just before it
      // draws the picture.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(page, &ps);
      RECT client{};
      ::GetClientRect(page, &client);
      HBRUSH grey = ::CreateSolidBrush(kBackground);
      ::FillRect(dc, &client, grey);
      ::DeleteObject(grey);
      // Copies from the scroll offset to the window's corner, with the size reduced by that
      // offset, so nothing is read past the picture's edge. Without a picture the window is plain
      // grey.
      if (self && self->picture_) {
        HDC source = ::CreateCompatibleDC(dc);
        HGDIOBJ before = ::SelectObject(source, self->picture_);
        ::BitBlt(dc, 0, 0, self->pictureSize_.cx - self->scroll_.x, self->pictureSize_.cy - self->scroll_.y, source,
                 self->scroll_.x, self->scroll_.y, SRCCOPY);
        ::SelectObject(source, before);
        ::DeleteDC(source);
      }
      ::EndPaint(page, &ps);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (self) self->Scroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
      return 0;
  }
  return ::DefWindowProc(page, message, wParam, lParam);
}
