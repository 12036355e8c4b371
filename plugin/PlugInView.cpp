/*
 * Paints a formatted document inside a window taken over from the browser. OnPaint drives the
 * work: it loads the document if needed, prepares the device context, lays out when the tree asks
 * for it, then draws. OnPrepareDC sets the logical scale and hands the device context to the
 * document's format context, so it must run before Layout measures with it. UpdateScrollSizes
 * turns the laid-out extent into pixels for the scroll bars, which the keys then drive through
 * OnScroll.
 */
#include "plugin/PlugInView.h"

#include <algorithm>
#include <cstdlib>

#include "format/FmtColors.h"
#include "format/TFmtContext.h"
#include "format/TFontPreferences.h"
#include "plugin/NpBrowser.h"
#include "plugin/PlugInDocument.h"

CQuorvexPlugInView::BusyCursor::BusyCursor() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}

CQuorvexPlugInView::BusyCursor::~BusyCursor() { SetCursor(previous_); }

CQuorvexPlugInView::~CQuorvexPlugInView() {
  if (document_ && document_->GetView() == this) document_ = nullptr;
}

// The cursor belongs to the window class, so clearing it reaches other windows of that class too;
// CPopupTextLinkDialog saves and restores it for that reason. A failed subclassing returns before
// the class is touched.
int CQuorvexPlugInView::SubclassBrowserWindow(HWND window) {
  if (!SubclassWindow(window)) return 0;
  // The view sets the cursor itself.
  SetClassLongPtr(window, GCL_HCURSOR, 0);
  return 1;
}

void CQuorvexPlugInView::PostNcDestroy() {
  // The browser destroyed its window while the view still had it: the view
  // stays with its document, which deletes it.
}

void CQuorvexPlugInView::SetStatusText(const char* text) {
  if (document_ && document_->GetInstance()) NPN_Status(document_->GetInstance(), text);
}

// Empty because the view's only pointer is to the document itself, not into its body.
void CQuorvexPlugInView::ForgetBodyPointers() {}

COLORREF CQuorvexPlugInView::BackgroundColour() const {
  COLORREF page = 0;
  if (document_ && document_->GetTree() && document_->GetTree()->GetPageColor(&page)) return page;
  return GetStyleBackground(kColorStandard);
}

void CQuorvexPlugInView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  dc->SetViewportOrg(0, 0);
  // The base applies the scroll position and its own mapping mode, so it must run before the mode
  // is set below. The extents in turn take effect only once MM_ANISOTROPIC is chosen. With k = 2
  // at 96 dpi, 144 units cover 96 pixels, so a margin of 18 units is 12 pixels.
  CScrollView::OnPrepareDC(dc, info);
  // One inch is 72 x k logical units both ways; y grows upwards.
  const int k = GetFontPreferences() ? GetFontPreferences()->GetUnitsPerPoint() : 2;
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetWindowExt(72 * k, 72 * k);
  dc->SetViewportExt(dc->GetDeviceCaps(LOGPIXELSX), -dc->GetDeviceCaps(LOGPIXELSY));
  dc->SetTextAlign(TA_BASELINE);
  dc->SetBkMode(TRANSPARENT);
  if (!document_ || !document_->GetFormatContext()) return;
  TFmtContext_Win* context = document_->GetFormatContext();
  context->SetDC(dc);
  if (dc->IsPrinting() || !m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  int width = client.right;
  if (!(GetStyle() & WS_VSCROLL)) width -= GetSystemMetrics(SM_CXVSCROLL) - 1;
  POINT size{std::max(width, 0), 0};
  dc->DPtoLP(&size, 1);
  POINT origin{0, 0};
  dc->DPtoLP(&origin, 1);
  const int logicalWidth = std::abs(size.x - origin.x);
  const int margin = GetFontPreferences() ? GetFontPreferences()->GetPageMargin() : 18;
  context->SetLeftMargin(margin);
  context->SetTop(-margin);
  (void)logicalWidth;
}

void CQuorvexPlugInView::UpdateScrollSizes(CDC* dc) {
  // Setting scroll sizes can show or hide bars and so resize the window; m_bInsideUpdate keeps a
  // nested pass from starting.
  if (m_bInsideUpdate || !m_hWnd || !document_) return;
  CClientDC own(this);
  if (!dc) {
    OnPrepareDC(&own);
    dc = &own;
  }
  SIZE client, bars;
  GetTrueClientSize(client, bars);
  const int usableW = client.cx - bars.cx, usableH = client.cy - 2 * bars.cy;
  const int margin = GetFontPreferences() ? GetFontPreferences()->GetPageMargin() : 18;
  TFmtExtent extent;
  if (document_->GetTree() && document_->GetFormatContext()) {
    BusyCursor busy;
    extent = document_->GetTree()->Layout(*document_->GetFormatContext());
  }
  // Both corners are converted and subtracted, which cancels the scroll origin; the upward y axis
  // makes the difference negative, hence abs. An extent 300 wide, 100 high and 44 deep with margin
  // 18 gives 336 x 180 units, or 224 x 120 pixels at k = 2 and 96 dpi.
  POINT total[2] = {{0, 0}, {2 * margin + extent.width, 2 * margin + extent.height + extent.depth}};
  dc->LPtoDP(total, 2);
  const SIZE device{std::abs(total[1].x - total[0].x), std::abs(total[1].y - total[0].y)};
  SetScrollSizes(MM_TEXT, device, SIZE{MulDiv(usableW, 9, 10), MulDiv(usableH, 9, 10)},
                 SIZE{MulDiv(usableW, 1, 10), MulDiv(usableH, 1, 10)});
}

void CQuorvexPlugInView::OnPaint() {
  // Constructed before any early return, because it validates the update region; without it
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (!document_) return;
  if (!document_->IsLoaded() && !document_->LoadDocument()) return;
  if (document_->CheckPendingRequests()) {
    Invalidate(TRUE);
    return;
  }
  OnPrepareDC(&dc);
  if (document_->GetTree() && document_->GetTree()->GetRecomposeMode() != 0) UpdateScrollSizes(&dc);
  OnDraw(&dc);
}

void CQuorvexPlugInView::OnDraw(CDC* dc) {
  if (!document_ || !document_->GetTree() || !document_->GetFormatContext()) return;
  TFmtContext_Win* context = document_->GetFormatContext();
  context->SetDC(dc);
  document_->GetTree()->Draw(*context);
}

BOOL CQuorvexPlugInView::OnEraseBkgnd(CDC* dc) {
  RECT clip{};
  ::GetClipBox(dc->GetSafeHdc(), &clip);
  HBRUSH brush = CreateSolidBrush(BackgroundColour());
  FillRect(dc->GetSafeHdc(), &clip, brush);
  DeleteObject(brush);
  return TRUE;
}

void CQuorvexPlugInView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  switch (key) {
    case VK_PRIOR:
      OnScroll(SB_VERT, SB_PAGEUP);
      break;
    case VK_NEXT:
      OnScroll(SB_VERT, SB_PAGEDOWN);
      break;
    case VK_UP:
      OnScroll(SB_VERT, SB_LINEUP);
      break;
    case VK_DOWN:
      OnScroll(SB_VERT, SB_LINEDOWN);
      break;
    case VK_HOME:
      OnScroll(SB_VERT, SB_TOP);
      OnScroll(SB_HORZ, SB_TOP);
      break;
    case VK_END:
      OnScroll(SB_VERT, SB_BOTTOM);
      OnScroll(SB_HORZ, SB_TOP);
      break;
    default:
      CScrollView::OnKeyDown(key, repeat, flags);
  }
}

void CQuorvexPlugInView::OnLButtonDown(UINT flags, POINT point) {
  SetFocus();
  CScrollView::OnLButtonDown(flags, point);
}
