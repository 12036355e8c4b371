#include "plugin/view/GenericView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/TUrl.h"
#include "format/ContextMenuInfo.h"
#include "format/FmtColors.h"
#include "format/NodePath.h"
#include "format/Selection.h"
#include "format/TFmtContext.h"
#include "format/TFmtNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "interactive/TFmtMenuNode.h"
#include "platform/CMenu.h"
#include "platform/CWinApp.h"
#include "platform/ResourceModule.h"
#include "plugin/view/CopySelection.h"
#include "plugin/document/DocumentTree.h"

namespace {

// The plug-in's own hand, over links and notes.
constexpr int kHandCursor = 105;

int PageMargin() { return GetFontPreferences() ? GetFontPreferences()->GetPageMargin() : 18; }

}  // namespace

HCURSOR CQuorvexGenericView::HandCursor() { return ::LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(kHandCursor)); }

CQuorvexGenericView::KeepFormatContextDC::KeepFormatContextDC(TFmtContext_Win* context)
    : context_(context), kept_(context ? context->GetDC() : nullptr) {}

CQuorvexGenericView::KeepFormatContextDC::~KeepFormatContextDC() {
  if (context_) context_->SetDC(kept_);
}

CQuorvexGenericView::CQuorvexGenericView() = default;

CQuorvexGenericView::~CQuorvexGenericView() {
  // The acquired context is the format context's only while both live.
  if (m_acquiredDC) ReleaseAcquiredDC();
}

BOOL CQuorvexGenericView::CreateToolTip() {
  if (!m_toolTip.m_hWnd && !m_toolTip.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX)) return FALSE;
  m_toolTip.SetDelayTime(kToolTipDelay);
  return TRUE;
}

int CQuorvexGenericView::OnCreate(LPCREATESTRUCT cs) {
  const int result = CFmtScrollView::OnCreate(cs);
  if (result == -1) return result;
  // The view sets the cursor itself.
  ::SetClassLongPtr(m_hWnd, GCL_HCURSOR, 0);
  CreateToolTip();
  return result;
}

void CQuorvexGenericView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  dc->SetViewportOrg(0, 0);
  CFmtScrollView::OnPrepareDC(dc, info);
  // One inch is 72 x k logical units both ways; y grows upwards.
  const int k = GetFontPreferences() ? GetFontPreferences()->GetUnitsPerPoint() : 2;
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetWindowExt(72 * k, 72 * k);
  dc->SetViewportExt(dc->GetDeviceCaps(LOGPIXELSX), -dc->GetDeviceCaps(LOGPIXELSY));
  dc->SetTextAlign(TA_BASELINE);
  dc->SetBkMode(TRANSPARENT);
  if (TFontFamily* table = GetFontTable()) table->CreateSymbolFontSet(dc);
  DeriveSizesFromTextSize(dc);
  TFmtContext_Win* context = GetFormatContext();
  if (!context) return;
  context->SetDC(dc);
  // Child windows of nodes belong to the screen: a printed page places none.
  context->m_view = dc->IsPrinting() || !m_hWnd ? nullptr : this;
  if (dc->IsPrinting()) {
    if (info) {
      context->SetCurrentPage(int(info->m_nCurPage));
      context->SetPageCount(int(info->GetMaxPage()));
    }
    context->ComputePrintMargins();
    return;
  }
  if (!m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  int width = client.right;
  // The layout keeps its width whether or not the scroll bar shows: the
  // bar's whole width is kept free before it appears (the client area
  // shrinks by exactly that much when it does). Keeping one pixel less
  // made the first layout one pixel wider than the window left once the
  // bar showed, which scrolled sideways by that pixel and broke the lines
  // differently from a layout made with the bar showing.
  if (!(GetStyle() & WS_VSCROLL)) width -= GetSystemMetrics(SM_CXVSCROLL);
  POINT corner[2] = {{0, 0}, {std::max(width, 0), 0}};
  dc->DPtoLP(corner, 2);
  const int logicalWidth = std::abs(int(corner[1].x - corner[0].x));
  const int margin = PageMargin();
  context->SetLeftMargin(margin);
  context->SetRightMargin(logicalWidth - margin < 0 ? 2 * margin : logicalWidth - margin);
  context->SetTop(-margin);
}

POINT CQuorvexGenericView::PointToLogical(POINT device, CDC* dc) {
  if (dc) {
    dc->DPtoLP(&device);
    return device;
  }
  if (!m_hWnd) return device;
  KeepFormatContextDC kept(GetFormatContext());
  CClientDC own(this);
  OnPrepareDC(&own);
  own.DPtoLP(&device);
  return device;
}

int CQuorvexGenericView::AcquireDC() {
  TFmtContext_Win* context = GetFormatContext();
  if (!context || context->GetDC() || !m_hWnd) return 0;
  m_acquiredDC = std::make_unique<CClientDC>(this);
  OnPrepareDC(m_acquiredDC.get());
  context->SetDC(m_acquiredDC.get());
  return 1;
}

void CQuorvexGenericView::ReleaseAcquiredDC() {
  if (!m_acquiredDC) return;
  TFmtContext_Win* context = GetFormatContext();
  if (context && context->GetDC() == m_acquiredDC.get()) context->SetDC(nullptr);
  m_acquiredDC.reset();
}

void CQuorvexGenericView::RedrawFocus() {
  IDocumentTree* tree = GetDocumentTree();
  if (!tree || !m_hWnd || !IsWindowOrAncestor(m_hWnd, ::GetFocus())) return;
  if (TFmtNode* current = tree->GetCurrentNode()) current->SetFocus(this);
}

COLORREF CQuorvexGenericView::BackgroundColour() {
  COLORREF page = 0;
  if (IDocumentTree* tree = GetDocumentTree(); tree && tree->GetPageColor(&page)) return page;
  return GetStyleBackground(kColorStandard);
}

BOOL CQuorvexGenericView::OnEraseBkgnd(CDC* dc) {
  // The background image scrolls with the document.
  const POINT scrolled = GetDeviceScrollPosition();
  if (IDocumentTree* tree = GetDocumentTree(); tree && tree->TileBackground(dc->GetSafeHdc(), scrolled.x, scrolled.y))
    return TRUE;
  RECT clip{};
  ::GetClipBox(dc->GetSafeHdc(), &clip);
  HBRUSH brush = CreateSolidBrush(BackgroundColour());
  FillRect(dc->GetSafeHdc(), &clip, brush);
  DeleteObject(brush);
  return TRUE;
}

void CQuorvexGenericView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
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
    case VK_F2:
      // Ctrl+F2: the print preview, as its command from the menu.
      if (::GetKeyState(VK_CONTROL) < 0) {
        SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
        break;
      }
      CFmtScrollView::OnKeyDown(key, repeat, flags);
      break;
    default:
      CFmtScrollView::OnKeyDown(key, repeat, flags);
  }
}

void CQuorvexGenericView::OnMouseMove(UINT flags, POINT point) { PointerMovedTo(flags, PointToLogical(point)); }

void CQuorvexGenericView::OnLButtonDown(UINT flags, POINT point) {
  SetFocus();
  const POINT logical = PointToLogical(point);
  SetDocumentPathAt(logical);
  // Down on a link clears the selection; the link acts on button up.
  IDocumentTree* tree = GetDocumentTree();
  if (tree && tree->GetCurrentLink()) {
    ClearSelection();
    return;
  }
  ButtonDownAt(flags, logical);
  RedrawFocus();
}

void CQuorvexGenericView::OnLButtonUp(UINT flags, POINT point) {
  SetFocus();
  const POINT logical = PointToLogical(point);
  IDocumentTree* tree = GetDocumentTree();
  TFmtNode* pressed = tree ? tree->GetCurrentLink() : nullptr;
  SetDocumentPathAt(logical);
  TFmtNode* released = tree ? tree->GetCurrentLink() : nullptr;
  // Down and up on the same link is the link's click, not a selection's
  // end.
  if (pressed && pressed == released) {
    if (m_viewFlags & kPointerInside) {
      m_viewFlags &= BYTE(~kPointerInside);
      ReleaseCapture();
    }
    const std::weak_ptr<const int> life = Life();
    ActivateNode(pressed, (flags & MK_CONTROL) ? 8 : 0);
    if (life.expired()) return;
  } else {
    ButtonUp();
  }
  RedrawFocus();
}

void CQuorvexGenericView::OnLButtonDblClk(UINT flags, POINT point) { SelectAtPoint(flags, PointToLogical(point)); }

void CQuorvexGenericView::OnContextMenu(CWnd*, POINT screen) {
  SetFocus();
  POINT client = screen;
  ScreenToClient(&client);
  std::unique_ptr<CContextMenuInfo> menu;
  BuildContextMenu(menu, PointToLogical(client));
  // Its commands come back to the view.
  if (menu && menu->GetPopup()) menu->GetPopup()->TrackPopupMenu(TPM_LEFTALIGN, screen.x, screen.y, this);
}

void CQuorvexGenericView::OnVScroll(UINT code, UINT pos, CWnd* scrollBar) {
  CFmtScrollView::OnVScroll(code, pos, scrollBar);
  if (code == SB_ENDSCROLL)
    m_viewFlags |= kSettled;
  else
    m_viewFlags &= BYTE(~kSettled);
}

BOOL CQuorvexGenericView::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_EDIT_COPY_SELECTION:
      CopySelection();
      return TRUE;
    case ID_EDIT_SELECT_ALL:
      SelectAll();
      return TRUE;
  }
  if (OnMenuItem(LOWORD(wParam))) return TRUE;
  return CFmtScrollView::OnCommand(wParam, lParam);
}

void CQuorvexGenericView::CopySelection() {
  CSelection* selection = GetSelection();
  if (!selection) return;
  const CString text = SelectionCopyText(*selection, GetClipboardCopyFormat());
  if (text.IsEmpty()) return;
  // The application's main window owns the clipboard; a plug-in in a
  // browser has none of its own, and then the view does.
  CWnd* main = AfxGetMainWnd();
  PutTextOnClipboard(main && main->m_hWnd ? main->m_hWnd : m_hWnd, text);
}

void CQuorvexGenericView::SelectAll() {
  CSelection* selection = GetSelection();
  if (!selection) return;
  ClearSelection(selection);
  TFmtNode *first = nullptr, *last = nullptr;
  if (GetDocumentTree()->GetBodyItems(&first, &last) && first && last) selection->AddRange(first, last);
  MarkSelection(selection);
}

BOOL CQuorvexGenericView::PreTranslateMessage(MSG* msg) {
  // The tooltip sees the view's mouse messages, double clicks aside.
  if (m_toolTip.m_hWnd && msg && msg->hwnd == m_hWnd && msg->message >= WM_MOUSEMOVE &&
      msg->message <= WM_MBUTTONUP && msg->message != WM_LBUTTONDBLCLK && msg->message != WM_RBUTTONDBLCLK)
    m_toolTip.RelayEvent(msg);
  return CFmtScrollView::PreTranslateMessage(msg);
}

BOOL CQuorvexGenericView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->code != TTN_NEEDTEXT || !m_toolTip.m_hWnd || header->hwndFrom != m_toolTip.m_hWnd)
    return CFmtScrollView::OnNotify(wParam, lParam, result);
  auto* request = reinterpret_cast<TOOLTIPTEXT*>(lParam);
  POINT pointer{};
  ::GetCursorPos(&pointer);
  ScreenToClient(&pointer);
  RECT client{};
  GetClientRect(&client);
  const bool inside = pointer.x >= client.left && pointer.x < client.right && pointer.y >= client.top &&
                      pointer.y < client.bottom;
  if (!inside || m_toolTipText.IsEmpty()) {
    *result = 0;
    return TRUE;
  }
  // The notification's buffer holds 80 characters with the terminator.
  const size_t length = std::min<size_t>(size_t(m_toolTipText.GetLength()), kToolTipTextMax);
  std::memcpy(request->szText, m_toolTipText.c_str(), length);
  request->szText[length] = '\0';
  request->lpszText = request->szText;
  *result = 1;
  return TRUE;
}

int CQuorvexGenericView::UpdateHoverFeedback(CHitTestInfo& info) {
  CString status = "Ready";
  if (TFmtNode* node = info.GetStatusNode()) {
    status.Empty();
    node->GetStatusText(status);
  }
  SetStatusText(status);
  if (TFmtNode* node = info.GetTooltipNode()) {
    m_toolTipText.Empty();
    node->GetTooltip(m_toolTipText);
    m_toolTip.AddTool(this, LPSTR_TEXTCALLBACK);
    m_toolTip.Activate(TRUE);
  } else {
    m_toolTip.Activate(FALSE);
    m_toolTip.DelTool(this);
  }
  // Only a link or a note sets the cursor: over a node with a tooltip
  // alone the caller sets the arrow, so that a hand left over from a link
  // does not stay.
  if (!info.GetLink() && !info.GetNote()) return 0;
  ::SetCursor(HandCursor());
  return 1;
}

int CQuorvexGenericView::ActivateNode(TFmtNode* node, UINT extra) {
  // The class itself, not the registry's record: a class may name the link
  // record among its bases without being one.
  if (!node) return kActivationNotHandled;
  auto* link = dynamic_cast<TFmtLinkNode*>(node);
  if (!link) {
    ApplyActivationResult(nullptr, kActivationNotHandled);
    return kActivationNotHandled;
  }
  // The link draws on (and measures with) the same context the result is
  // then handled on.
  KeepFormatContextDC kept(GetFormatContext());
  std::unique_ptr<CClientDC> dc;
  if (m_hWnd) {
    dc = std::make_unique<CClientDC>(this);
    OnPrepareDC(dc.get());
  }
  const int result = ActivateLink(link, dc.get(), extra);
  ApplyActivationResult(dc.get(), result);
  return result;
}

BOOL CQuorvexGenericView::OnMenuItem(UINT command) {
  if (command < kFirstMenuLinkCommand || command >= kFirstMenuLinkCommand + kMenuLinkLimit) return FALSE;
  auto* menu = dynamic_cast<TFmtMenuNode*>(GetContextNode());
  if (!menu) return FALSE;
  int counter = 0;
  TFmtLinkNode* link = menu->FindMenuLink(GetFmtDocument(), int(command - kFirstMenuLinkCommand), counter);
  if (!link) return FALSE;
  ActivateNode(link, 0);
  return TRUE;
}

int CQuorvexGenericView::ActivateLink(TFmtLinkNode* link, CDC* dc, UINT modifiers) {
  if (!link) return kActivationNotHandled;
  return link->Activate(GetRootNode(), GetFmtDocument(), this, dc, modifiers);
}

IFmtDocument* CQuorvexGenericView::GetFmtDocument() {
  IDocumentTree* tree = GetDocumentTree();
  return tree ? tree->GetDocument() : nullptr;
}

CString CQuorvexGenericView::GetDocumentUrl() {
  IDocumentTree* tree = GetDocumentTree();
  return tree ? tree->GetUrl() : CString();
}

CString CQuorvexGenericView::ResolveLinkUrl(const char* url) { return ResolveUrl(GetDocumentUrl(), url); }

TFmtNode* CQuorvexGenericView::FindLabel(const char* name) {
  IDocumentTree* tree = GetDocumentTree();
  return tree && name && *name ? tree->FindLabel(name) : nullptr;
}

void CQuorvexGenericView::SetCurrentNode(TFmtNode* node) {
  if (node) SetDocumentPathAt(POINT{node->GetX(), node->GetY()});
}

void CQuorvexGenericView::ApplyActivationResult(CDC* given, int result) {
  if (result == kActivationNotHandled) {
    ::MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  if (result != kActivationHandled && result != kActivationScrolled && result != kActivationChanged) return;
  if (!m_hWnd) return;
  KeepFormatContextDC kept(GetFormatContext());
  std::unique_ptr<CClientDC> own;
  CDC* dc = given;
  if (!dc) {
    own = std::make_unique<CClientDC>(this);
    dc = own.get();
  }
  OnPrepareDC(dc);
  if (result == kActivationChanged) {
    // The link changed the part of the document it lies in: that part is
    // laid out again, and what may move is redrawn, from its top edge down
    // to the window's bottom; above it nothing changed.
    IDocumentTree* tree = GetDocumentTree();
    TFmtNode* top = tree ? tree->GetCurrentTopNode() : nullptr;
    if (tree) tree->SetRecomposeMode(1);
    if (top) {
      top->RequestRelayout();
      RECT bounds{};
      top->GetBoundingRect(&bounds);
      POINT edge{0, std::max(bounds.top, bounds.bottom)};
      dc->LPtoDP(&edge);
      RECT client{};
      GetClientRect(&client);
      // One pixel above the edge, as every invalidated node rectangle grows.
      const RECT below{client.left, std::clamp(int(edge.y) - 1, int(client.top), int(client.bottom)), client.right,
                       client.bottom};
      InvalidateRect(&below, TRUE);
    } else {
      Invalidate(TRUE);
    }
    UpdateScrollSizes(dc);
    OnPrepareDC(dc);
  }
  ScrollToTarget(dc);
}

void CQuorvexGenericView::ScrollToTarget(CDC* dc) {
  TFmtNode* target = m_scrollTarget;
  const bool alignToTop = (m_viewFlags & kAlignTargetTop) != 0;
  m_scrollTarget = nullptr;
  m_viewFlags |= kAlignTargetTop;
  if (!target || !dc || !m_hWnd) return;
  SetDocumentPathAt(POINT{target->GetX(), target->GetY()});
  RECT client{};
  GetClientRect(&client);
  dc->DPtoLP(&client);
  // y grows upwards: the window's top is the larger logical value.
  const int windowTop = std::max(client.top, client.bottom);
  const int windowBottom = std::min(client.top, client.bottom);
  const int top = SaturatedAdd(target->GetY(), target->GetExtent().height);
  const int bottom = SaturatedSubtract(target->GetY(), target->GetExtent().depth);
  if (top <= windowTop && bottom >= windowBottom) return;
  const int newTop = alignToTop ? SaturatedAdd(top, target->GetSpaceAbove())
                                : SaturatedAdd(bottom, SaturatedSubtract(windowTop, windowBottom));
  // The position in the document, as a device point with no scrolling.
  const POINT origin = dc->SetViewportOrg(0, 0);
  POINT at{0, newTop};
  dc->LPtoDP(&at);
  dc->SetViewportOrg(origin.x, origin.y);
  ScrollToDevicePosition(POINT{0, at.y < 0 ? 0 : at.y});
}

void CQuorvexGenericView::RecomposeAndRedraw() {
  if (IDocumentTree* tree = GetDocumentTree()) {
    tree->SetRecomposeMode(3);
    tree->ClearSelection();
  }
  if (CNodePath* caret = GetCaretPath()) caret->TruncateTo(nullptr);
  if (!m_hWnd) return;
  {
    KeepFormatContextDC kept(GetFormatContext());
    CClientDC dc(this);
    OnPrepareDC(&dc);
    UpdateScrollSizes(&dc);
  }
  Invalidate(TRUE);
  UpdateWindow();
  RefreshHoverFeedback();
}

BOOL CQuorvexGenericView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }

void CQuorvexGenericView::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
  IDocumentTree* tree = GetDocumentTree();
  if (tree) {
    tree->SetPrintLayout(true);
    tree->SetRecomposeMode(3);
  }
  InvalidateDerivedSizes();
  OnPrepareDC(dc, info);
  UpdateScrollSizes(dc);
  // A document that does not paginate prints as one page.
  if (tree && info) info->SetMaxPage(UINT(std::clamp(tree->GetPageCount(), 1, 0xFFFE)));
}

void CQuorvexGenericView::OnEndPrinting(CDC*, CPrintInfo*) {
  IDocumentTree* tree = GetDocumentTree();
  if (tree) tree->SetRecomposeMode(3);
  InvalidateDerivedSizes();
  if (tree) tree->SetPrintLayout(false);
  // The printer's context goes with the job.
  if (TFmtContext_Win* context = GetFormatContext()) context->SetDC(nullptr);
  UpdateScrollSizes(nullptr);
}
