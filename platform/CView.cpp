/*
 * Links documents to their views, runs print jobs and scrolls views larger than their window. A
 * document and its views point at each other, and AddView, RemoveView and both destructors keep
 * the two sides in step. Painting and printing share one path: OnPrepareDC sets up the context,
 * then OnDraw draws, reached through OnPrint when printing. A scrolling view keeps its sizes in
 * device units and its position in the window's scroll bars, from which OnPrepareDC derives the
 * viewport origin.
 */
#include "platform/CView.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/CPreviewView.h"
#include "platform/CWinApp.h"

IMPLEMENT_DYNAMIC(CDocument, CObject)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)
IMPLEMENT_DYNAMIC(CPrintJobException, CException)

CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(PD_ALLPAGES | PD_NOSELECTION)) {}

CPrintInfo::~CPrintInfo() { delete m_pPD; }

// The dialog's page numbers count only when the user chose a page range; otherwise the job starts
// at the document's first page.
UINT CPrintInfo::GetFromPage() const { return m_pPD->PrintRange() ? m_pPD->m_pd.nFromPage : GetMinPage(); }

UINT CPrintInfo::GetToPage() const { return m_pPD->PrintRange() ? m_pPD->m_pd.nToPage : GetMaxPage(); }

// Text that does not fit is cut and still terminated. An empty reason answers FALSE, on which
// OnCommand shows its general message instead.
BOOL CPrintJobException::GetErrorMessage(char* buffer, UINT maxLength, UINT* helpContext) const {
  if (helpContext) *helpContext = 0;
  if (!buffer || maxLength == 0) return FALSE;
  std::snprintf(buffer, maxLength, "%s", reason_.c_str());
  return !reason_.IsEmpty();
}

CDocument::CDocument() = default;

// Clearing each view's pointer keeps a view that outlives the document from calling RemoveView on
// it in its own destructor. OnChangedViewList is not called here.
CDocument::~CDocument() {
  while (!views_.IsEmpty()) static_cast<CView*>(views_.RemoveHead())->m_pDocument = nullptr;
}

// A view belongs to one document at a time. One that shows another document leaves it first, so
// both documents get OnChangedViewList; adding a view twice does nothing.
void CDocument::AddView(CView* view) {
  if (!view || view->m_pDocument == this) return;
  if (view->m_pDocument) view->m_pDocument->RemoveView(view);
  views_.AddTail(view);
  view->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
  if (!view || view->m_pDocument != this) return;
  if (POSITION pos = views_.Find(view)) views_.RemoveAt(pos);
  // The link is cut on both sides before the notification, so OnChangedViewList sees a list
  // without this view, which may be in the middle of its destruction.
  view->m_pDocument = nullptr;
  OnChangedViewList();
}

// A null sender updates every view. The position has already moved to the next entry when OnUpdate
// runs.
void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    CView* view = GetNextView(pos);
    if (view != sender) view->OnUpdate(sender, hint, hintObject);
  }
}

CView::CView() = default;

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

// While printing, this assigns the flag rather than only clearing it: with a known page count it
// becomes TRUE again. An override that ends the job by its own test must therefore clear the flag
// after calling the base.
void CView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  // A view that does not say how many pages it has prints one.
  if (dc && dc->IsPrinting() && info) info->m_bContinuePrinting = info->GetMaxPage() != 0xFFFF || info->m_nCurPage == 1;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) {
  if (m_hWnd) Invalidate(TRUE);
}

BOOL CView::OnPreparePrinting(CPrintInfo*) { return TRUE; }
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* dc, CPrintInfo*) { OnDraw(dc); }
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* info) {
  if (!info) return FALSE;
  CPrintDialog& dialog = *info->m_pPD;
  PRINTDLGA& pd = dialog.m_pd;
  pd.Flags |= PD_RETURNDC;
  // Keeps the page limits in order for the dialog: a minimum of 1 with a maximum of 0 becomes 1 to
  // 1.
  if (pd.nMaxPage < pd.nMinPage) pd.nMaxPage = pd.nMinPage;
  // The dialog belongs to the main window's top-level window, which it
  // disables while it runs.
  CWnd* main = AfxGetMainWnd();
  HWND owner = main && main->m_hWnd ? main->m_hWnd : m_hWnd;
  pd.hwndOwner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  // When no default printer can be had, a direct job falls through to the dialog.
  if (info->m_bDirect && dialog.GetDefaults()) return dialog.GetPrinterDC() != nullptr;
  if (dialog.DoModal() != IDOK) return FALSE;
  return dialog.GetPrinterDC() != nullptr;
}

namespace {

// The printer's context of one job, deleted when the job ends.
struct PrinterContext {
  CDC dc;
  explicit PrinterContext(HDC hdc) {
    dc.Attach(hdc);
    dc.m_bPrinting = TRUE;
  }
  ~PrinterContext() {
    // Detaching first leaves dc without the handle when its own destructor runs.
    if (HDC hdc = dc.Detach()) DeleteDC(hdc);
  }
};

// Throws by pointer, as the handlers for CException* expect; whoever catches it calls Delete. The
// exception keeps its own copy of the text, so the local buffer may go. Formats without a page
// number ignore the argument.
[[noreturn]] void FailJob(const char* format, UINT page = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, page);
  throw new CPrintJobException(text);
}

}  // namespace

// Runs one job: the range is settled, then each page is prepared, started, drawn and finished.
// Once OnBeginPrinting was called, OnEndPrinting is called exactly once, while the printer's
// context still exists.
void CView::OnFilePrint(BOOL direct) {
  CPrintInfo info;
  info.m_bDirect = direct;
  if (!OnPreparePrinting(&info)) return;
  HDC hdc = info.m_pPD->TakePrinterDC();
  if (!hdc) FailJob("No printer was chosen.");
  PrinterContext printer(hdc);
  CDC& dc = printer.dc;
  bool started = false;
  try {
    // Once printing began the view goes back to the screen however the job
    // ends, also when beginning itself failed half way.
    OnBeginPrinting(&dc, &info);
    const UINT low = info.GetMinPage(), high = std::max(low, info.GetMaxPage());
    // Cuts the range asked for to the document's pages. With pages 1 to 3, a request for 2 to 9
    // prints 2 and 3, while 5 to 9 gives first 5 and last 3 and fails.
    const UINT first = std::max(info.GetFromPage(), low), last = std::min(info.GetToPage(), high);
    if (first > last) FailJob("The pages asked for are not in the document.");
    // This copy must live until StartDoc returns, since the structure below only points at its
    // characters.
    const CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
    DOCINFOA document{int(sizeof(DOCINFOA)), title.c_str(), nullptr, nullptr, 0};
    if (dc.StartDoc(&document) <= 0) FailJob("The printer could not start the document.");
    started = true;
    for (UINT page = first; page <= last && info.m_bContinuePrinting; ++page) {
      info.m_nCurPage = page;
      // Comes before StartPage so that a view can end the job here without a blank page coming
      // out. With an unknown count last can be 65535, and this call is then what stops the loop.
      OnPrepareDC(&dc, &info);
      if (!info.m_bContinuePrinting) break;
      if (dc.StartPage() <= 0) FailJob("The printer could not start page %u.", page);
      info.m_rectDraw = {0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)};
      // Needs the map mode OnPrepareDC has just set, because the rectangle is converted from
      // device to logical units.
      dc.DPtoLP(&info.m_rectDraw);
      OnPrint(&dc, &info);
      if (dc.EndPage() <= 0) FailJob("The printer could not finish page %u.", page);
    }
    // Cleared before EndDoc, so a failure to finish the document is not followed by AbortDoc.
    started = false;
    if (dc.EndDoc() <= 0) FailJob("The printer could not finish the document.");
  } catch (...) {
    if (started) dc.AbortDoc();
    // The view goes back to the screen whatever failed; a second failure
    // there does not hide the first.
    try {
      OnEndPrinting(&dc, &info);
    } catch (CException* e) {
      e->Delete();
    } catch (...) {
    }
    throw;
  }
  // Stays outside the try block; if it throws here, the handler above does not call it a second
  // time.
  OnEndPrinting(&dc, &info);
}

BOOL CView::DoPrintPreview() {
  CPreviewView preview(this);
  return preview.DoModal() == ID_PREVIEW_PRINT;
}

BOOL CView::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT command = LOWORD(wParam);
  if (command != ID_FILE_PRINT && command != ID_FILE_PRINT_DIRECT && command != ID_FILE_PRINT_PREVIEW)
    return CWnd::OnCommand(wParam, lParam);
  // No exception leaves a window procedure: a failed job is told.
  try {
    if (command != ID_FILE_PRINT_PREVIEW || DoPrintPreview()) OnFilePrint(command == ID_FILE_PRINT_DIRECT);
  } catch (CException* e) {
    char text[512];
    if (!e->GetErrorMessage(text, sizeof text)) std::snprintf(text, sizeof text, "%s", "The document could not be printed.");
    e->Delete();
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  }
  return TRUE;
}

void CView::OnPaint() {
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

const SIZE CScrollView::sizeDefault{0, 0};

CScrollView::CScrollView() = default;

// Stores the total and derives the device sizes used for scrolling. A page or line step counts as
// default only if both its parts are 0. In MM_TEXT a total height of 2000 then gives a page of 200
// and a line of 20.
void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line) {
  mapMode_ = mapMode;
  totalLog_ = total;
  SIZE pageLog = page, lineLog = line;
  auto toDevice = [&](SIZE s) {
    if (mapMode_ != MM_TEXT && m_hWnd) {
      CClientDC dc(this);
      dc.SetMapMode(mapMode_);
      dc.LPtoDP(&s);
    }
    // In map modes whose y axis points up, a positive height converts to a negative one; only the
    // magnitude is wanted.
    return SIZE{std::abs(s.cx), std::abs(s.cy)};
  };
  totalDev_ = toDevice(totalLog_);
  pageDev_ = pageLog.cx || pageLog.cy ? toDevice(pageLog) : SIZE{totalDev_.cx / 10, totalDev_.cy / 10};
  lineDev_ = lineLog.cx || lineLog.cy ? toDevice(lineLog) : SIZE{pageDev_.cx / 10, pageDev_.cy / 10};
  if (m_hWnd) UpdateBars();
}

POINT CScrollView::GetDeviceScrollPosition() const {
  if (!m_hWnd) return {0, 0};
  return {::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT)};
}

POINT CScrollView::GetScrollPosition() const {
  POINT p = GetDeviceScrollPosition();
  if (mapMode_ != MM_TEXT && m_hWnd) {
    // A fresh context has its viewport origin at 0, so the conversion is not shifted by the scroll
    // position itself.
    CClientDC dc(const_cast<CScrollView*>(this));
    dc.SetMapMode(mapMode_);
    dc.DPtoLP(&p);
  }
  return p;
}

void CScrollView::ScrollToPosition(POINT logical) {
  POINT p = logical;
  if (mapMode_ != MM_TEXT && m_hWnd) {
    CClientDC dc(this);
    dc.SetMapMode(mapMode_);
    dc.LPtoDP(&p);
  }
  ScrollToDevicePosition(p);
}

void CScrollView::ScrollToDevicePosition(POINT device) {
  if (!m_hWnd) return;
  const POINT old = GetDeviceScrollPosition();
  if (GetStyle() & WS_HSCROLL) ::SetScrollPos(m_hWnd, SB_HORZ, std::max<LONG>(0, device.x), TRUE);
  if (GetStyle() & WS_VSCROLL) ::SetScrollPos(m_hWnd, SB_VERT, std::max<LONG>(0, device.y), TRUE);
  // The position is read back because the scroll bar may have limited it; the picture must move by
  // the distance really scrolled. Going from 0 to 50 shifts it by -50, upwards.
  const POINT now = GetDeviceScrollPosition();
  if (now.x != old.x || now.y != old.y) ::ScrollWindow(m_hWnd, old.x - now.x, old.y - now.y, nullptr, nullptr);
}

void CScrollView::GetTrueClientSize(SIZE& client, SIZE& bars) const {
  RECT r{};
  ::GetClientRect(m_hWnd, &r);
  client = {r.right - r.left, r.bottom - r.top};
  bars = {::GetSystemMetrics(SM_CXVSCROLL), ::GetSystemMetrics(SM_CYHSCROLL)};
  const LONG_PTR style = GetStyle();
  // Visible bars have already been taken off the client area, so their size is added back: 784
  // wide with a 16 pixel bar gives 800. UpdateBars can then decide as if no bar were shown.
  if (style & WS_VSCROLL) client.cx += bars.cx;
  if (style & WS_HSCROLL) client.cy += bars.cy;
}

void CScrollView::UpdateBars() {
  if (m_bInsideUpdate || !m_hWnd) return;
  m_bInsideUpdate = TRUE;
  SIZE client, bars;
  GetTrueClientSize(client, bars);
  bool needV = totalDev_.cy > client.cy;
  const bool needH = totalDev_.cx > client.cx - (needV ? bars.cx : 0);
  // One bar can make the other necessary. With a client of 800 by 800, bars of 16 and a total of
  // 1000 by 790, the height fits at first, but the horizontal bar leaves 784 and the vertical one
  // is needed too.
  if (needH && !needV) needV = totalDev_.cy > client.cy - bars.cy;
  const LONG viewW = std::max<LONG>(0, client.cx - (needV ? bars.cx : 0));
  const LONG viewH = std::max<LONG>(0, client.cy - (needH ? bars.cy : 0));
  // Must be read before SetScrollInfo changes the bars, as the scroll distance below is measured
  // from it.
  const POINT old = GetDeviceScrollPosition();
  POINT pos{needH ? std::clamp<LONG>(old.x, 0, totalDev_.cx - viewW) : 0,
            needV ? std::clamp<LONG>(old.y, 0, totalDev_.cy - viewH) : 0};
  // The maximum is the last pixel, not the size. A total of 1000 with 784 visible gives a range of
  // 0 to 999 and a furthest position of 216, the same limit OnScrollBy computes. A bar that is not
  // needed gets an empty range, which hides it.
  SCROLLINFO h{sizeof h, SIF_RANGE | SIF_PAGE | SIF_POS, 0, needH ? totalDev_.cx - 1 : 0, needH ? UINT(viewW) : 0,
               pos.x, 0};
  SCROLLINFO v{sizeof v, SIF_RANGE | SIF_PAGE | SIF_POS, 0, needV ? totalDev_.cy - 1 : 0, needV ? UINT(viewH) : 0,
               pos.y, 0};
  ::SetScrollInfo(m_hWnd, SB_HORZ, &h, TRUE);
  ::SetScrollInfo(m_hWnd, SB_VERT, &v, TRUE);
  if (pos.x != old.x || pos.y != old.y) ::ScrollWindow(m_hWnd, old.x - pos.x, old.y - pos.y, nullptr, nullptr);
  m_bInsideUpdate = FALSE;
}

// The context must not be null. At scroll position 120 the origin becomes -120, which brings that
// part of the document to the window's edge; a printed page starts at 0.
void CScrollView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  dc->SetMapMode(mapMode_);
  POINT origin{0, 0};
  if (!dc->IsPrinting()) {
    const POINT p = GetDeviceScrollPosition();
    origin = {-p.x, -p.y};
  }
  dc->SetViewportOrg(origin);
  CView::OnPrepareDC(dc, info);
}

BOOL CScrollView::OnScroll(int bar, UINT code, BOOL doScroll) {
  if (!m_hWnd || !(GetStyle() & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) return FALSE;
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ::GetScrollInfo(m_hWnd, bar, &si);
  const int line = bar == SB_VERT ? lineDev_.cy : lineDev_.cx;
  const int page = bar == SB_VERT ? pageDev_.cy : pageDev_.cx;
  int pos = si.nPos;
  switch (code) {
    case SB_TOP:
      pos = 0;
      break;
    case SB_BOTTOM:
      // Deliberately too far: OnScrollBy cuts it to the real end.
      pos = INT_MAX / 2;
      break;
    case SB_LINEUP:
      // At least one pixel, so that a step size of 0 still scrolls.
      pos -= std::max(1, line);
      break;
    case SB_LINEDOWN:
      pos += std::max(1, line);
      break;
    case SB_PAGEUP:
      pos -= std::max(1, page);
      break;
    case SB_PAGEDOWN:
      pos += std::max(1, page);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // Taken from the scroll bar, since the position sent with the message has only 16 bits.
      pos = si.nTrackPos;
      break;
    default:
      return FALSE;
  }
  const SIZE by = bar == SB_VERT ? SIZE{0, pos - si.nPos} : SIZE{pos - si.nPos, 0};
  return OnScrollBy(by, doScroll);
}

// Moves only along bars the window has and answers whether the position changes, which at either
// end of the range it does not.
BOOL CScrollView::OnScrollBy(SIZE by, BOOL doScroll) {
  if (!m_hWnd) return FALSE;
  const LONG_PTR style = GetStyle();
  POINT old = GetDeviceScrollPosition();
  POINT pos = old;
  auto limit = [&](int bar) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, bar, &si);
    return std::max(0, si.nMax - std::max(int(si.nPage) - 1, 0));
  };
  // Added in 64 bits, so a very large step cannot overflow before it is limited.
  if (style & WS_HSCROLL) pos.x = std::clamp<LONG>(int64_t(old.x) + by.cx, 0, limit(SB_HORZ));
  if (style & WS_VSCROLL) pos.y = std::clamp<LONG>(int64_t(old.y) + by.cy, 0, limit(SB_VERT));
  if (pos.x == old.x && pos.y == old.y) return FALSE;
  if (doScroll) {
    if (pos.x != old.x) ::SetScrollPos(m_hWnd, SB_HORZ, pos.x, TRUE);
    if (pos.y != old.y) ::SetScrollPos(m_hWnd, SB_VERT, pos.y, TRUE);
    ::ScrollWindow(m_hWnd, old.x - pos.x, old.y - pos.y, nullptr, nullptr);
  }
  return TRUE;
}

void CScrollView::OnVScroll(UINT code, UINT, CWnd*) { OnScroll(SB_VERT, code); }

void CScrollView::OnHScroll(UINT code, UINT, CWnd*) { OnScroll(SB_HORZ, code); }

void CScrollView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  // A new size can change which bars are needed and how far the view may scroll.
  UpdateBars();
}
