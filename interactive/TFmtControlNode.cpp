/*
 * Places real child windows over boxes in the laid-out page. A control node owns a frame window, a
 * child of the view, and an inner window inside it; layout computes the box and moves or creates
 * the hidden frame, and drawing shows and paints both. Events travel the other way: the frame
 * passes focus, button commands and drops to its node or inner window. Boxes are at least a shared
 * minimum, cached for each device resolution. The inner window must be destroyed before the frame.
 */
#include "interactive/TFmtControlNode.h"

#include <map>
#include <utility>

#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/TFmtContext.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "platform/ResetRegistry.h"

IMPLEMENT_XTYPE(TFmtControlNode)
IMPLEMENT_XTYPE(TFmtButtonNode)
IMPLEMENT_XTYPE(TFmtEditCNode)

namespace {

// The shared minimum size of control boxes, one for each resolution of
// the devices laid out on (pixels per inch across and down).
using Resolution = std::pair<int, int>;

std::map<Resolution, TFmtExtent>& Minimums() {
  static std::map<Resolution, TFmtExtent> minimums;
  static bool registered = false;
  if (!registered) {
    // The flag is set before registering because the reset handler itself calls Minimums().
    registered = true;
    qv::RegisterReset("interactive.controlMinimum", [] { Minimums().clear(); });
  }
  return minimums;
}

Resolution ResolutionOf(TFmtContext* context) {
  CDC* dc = context->GetDC();
  // Without a device context the key is 0 by 0, an entry of its own.
  return dc ? Resolution{dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY)} : Resolution{0, 0};
}

// 12 pt by 1 in, then the line of the monospace font at size index 5: the
// depth a point and the font's descent, the height the rest of the line.
TFmtExtent ComputeMinimum(TFmtContext* context) {
  const TFmtUnitNode height(12, 1, TFmtUnitNode::kPt), depth(0, 1, TFmtUnitNode::kPt),
      width(1, 1, TFmtUnitNode::kIn);
  TFmtExtent minimum;
  // This size stands when no monospace font can be had; with a font, only the width of one inch is
  // kept.
  minimum.Set(TFmtUnitNode::DeviceValue(&height, context), TFmtUnitNode::DeviceValue(&depth, context),
              TFmtUnitNode::DeviceValue(&width, context));
  TFontFamily* table = GetFontTable();
  TFontFamily* mono = table ? table->GetMonospaceFamily() : nullptr;
  TSizedFont* font = mono ? mono->GetFontAtSizeIndex(context, 5) : nullptr;
  if (!font) return minimum;
  TFontPreferences* preferences = GetFontPreferences();
  minimum.depth = (preferences ? preferences->GetUnitsPerPoint() : 1) + font->GetDescent();
  // With 1 unit to the point, a font height of 15 and a descent of 3, the depth is 4 and the
  // height 11, so the two add up to the font height again.
  minimum.height = font->GetHeight() - minimum.depth;
  return minimum;
}

}  // namespace

// The node's y is its baseline, so height extends upward and depth downward. A device position of
// (100, 200) with width 50, height 12 and depth 4 gives the rectangle 100, 188, 150, 204.
RECT DeviceRectOfBox(TFmtNode* node, TFmtContext* context) {
  const TFmtExtent& extent = node->GetExtent();
  POINT at{node->GetX(), node->GetY()};
  context->LPtoDP(&at, 1);
  SIZE above{extent.width, extent.height};
  SIZE below{0, extent.depth};
  context->LPtoDPSize(&above);
  context->LPtoDPSize(&below);
  return RECT{at.x, at.y - above.cy, at.x + above.cx, at.y + below.cy};
}

// ----- The frame -----

CControlFrameWnd::CControlFrameWnd(TFmtControlNode* owner) : owner_(owner) {
  brush_.CreateSolidBrush(RGB(255, 255, 255));
}

// Answering TRUE tells the system that the background is dealt with, so it is not erased before
// the page content and the inner window are drawn.
BOOL CControlFrameWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CControlFrameWnd::OnSetFocus(CWnd*) {
  // The frame has no input of its own and passes the focus on; the handle is checked because the
  // inner object can exist without a window.
  CControlWindow* inner = owner_ ? owner_->GetInnerWindow() : nullptr;
  if (inner && inner->m_hWnd) inner->SetFocus();
}

HBRUSH CControlFrameWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  // Only message box and edit colours are set here, black on white; other control kinds keep the
  // default handling.
  if (ctlColor != CTLCOLOR_MSGBOX && ctlColor != CTLCOLOR_EDIT) return CWnd::OnCtlColor(dc, wnd, ctlColor);
  if (dc) {
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkColor(RGB(255, 255, 255));
  }
  // The brush is a member because the system goes on using it after this returns; it matches the
  // white text background set above.
  return brush_;
}

// Nothing is painted, but the area must be marked valid or the system would keep sending paint
// messages.
void CControlFrameWnd::OnPaint() { ValidateRect(nullptr); }

BOOL CControlFrameWnd::OnCommand(WPARAM wParam, LPARAM) {
  // A high word of 0 is the click notification of a button. Anything else answers FALSE, as not
  // handled here.
  if (LOWORD(wParam) != CControlWindow::kButtonCommandId || HIWORD(wParam) != 0) return FALSE;
  if (owner_) owner_->Activate();
  return TRUE;
}

// ----- Drops on the frame -----

CLIPFORMAT CControlDropTarget::FirstOffered(COleDataObject* data) const {
  // The order of kFormats is the order of preference. Zero entries are skipped, so an answer of 0
  // can only mean that nothing usable is offered.
  if (!data) return 0;
  for (CLIPFORMAT format : kFormats)
    if (format && data->IsDataAvailable(format)) return format;
  return 0;
}

DROPEFFECT CControlDropTarget::OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, POINT point) {
  return OnDragOver(window, data, keyState, point);
}

DROPEFFECT CControlDropTarget::OnDragOver(CWnd*, COleDataObject* data, DWORD, POINT) {
  // The same test decides here and in OnDrop, so the cursor promises a copy only for data that has
  // a usable format.
  return FirstOffered(data) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

BOOL CControlDropTarget::OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, POINT) {
  const CLIPFORMAT format = FirstOffered(data);
  if (!format || !owner_) return FALSE;
  HGLOBAL block = data->GetGlobalData(format);
  if (!block) return FALSE;
  if (const void* bytes = GlobalLock(block)) {
    owner_->AcceptDrop(format, bytes, GlobalSize(block));
    // The data pointer is valid only up to this unlock, so AcceptDrop has to finish with the bytes
    // or copy them before it returns.
    GlobalUnlock(block);
  }
  CControlWindow* inner = owner_->GetInnerWindow();
  if (inner && inner->m_hWnd) inner->SetFocus();
  // The block from GetGlobalData belongs to the caller and is freed here, also when locking it
  // failed.
  GlobalFree(block);
  return TRUE;
}

// ----- Control node -----

void TFmtControlNode::RegisterType(XType& t) {
  t.Describe({"TFmtControlNode", "control", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtControlNode>, &xdom::ToOwnInterface<TFmtControlNode>,
              &xdom::FromOwnInterface});
}

TFmtControlNode::TFmtControlNode() = default;

// The windows are not copied: each node owns its own, and the copy gets a frame at its first
// layout in a view.
TFmtControlNode::TFmtControlNode(const TFmtControlNode& source)
    : TFmtEltNode(source), m_frameRect(source.m_frameRect) {}

// The inner window is the frame's child: it goes first.
TFmtControlNode::~TFmtControlNode() {
  m_inner.reset();
  m_frame.reset();
}

XObject* TFmtControlNode::Clone() const { return new TFmtControlNode(*this); }

TFmtControlNode* TFmtControlNode::Duplicate() { return static_cast<TFmtControlNode*>(Clone()); }

// Moving in the new window destroys the one held before.
void TFmtControlNode::SetInnerWindow(std::unique_ptr<CControlWindow> inner) { m_inner = std::move(inner); }

CString& TFmtControlNode::GetDescription(CString& text) {
  text = "control node";
  return text;
}

TFmtExtent* TFmtControlNode::ComputeExtent(TFmtContext* context) { return PlaceControlFrame(context); }

void TFmtControlNode::Draw(TFmtContext* context) { DrawControl(context); }

void TFmtControlNode::ApplyControlMinimumExtent(TFmtContext* context) {
  auto& minimums = Minimums();
  const Resolution resolution = ResolutionOf(context);
  auto known = minimums.find(resolution);
  // Measuring happens once for each resolution, since the sizes are in device units: a 96 by 96
  // screen and a 600 by 600 printer keep separate entries.
  if (known == minimums.end()) known = minimums.emplace(resolution, ComputeMinimum(context)).first;
  TFmtExtent& extent = GetExtent();
  // The extent only grows here, so callers set it from their content first.
  extent.GrowHeight(known->second.height);
  extent.GrowDepth(known->second.depth);
  extent.GrowWidth(known->second.width);
}

// Frames belong to the view on the screen: a printed page or a layout off
// the screen stores and moves nothing. A frame left in another view, or
// destroyed with its view, is made anew.
TFmtExtent* TFmtControlNode::PlaceControlFrame(TFmtContext* context) {
  CWnd* view = context->GetViewWindow();
  if (!view || !view->m_hWnd) return &GetExtent();
  m_frameRect = DeviceRectOfBox(this, context);
  if (m_frame && (!m_frame->m_hWnd || ::GetParent(m_frame->m_hWnd) != view->m_hWnd)) {
    // The inner window is a child of the old frame and has to go with it, and before it.
    m_inner.reset();
    m_frame.reset();
  }
  if (m_frame) {
    // No repaint is asked for during layout; DrawControl moves the frame again with repainting.
    m_frame->MoveWindow(m_frameRect, FALSE);
    return &GetExtent();
  }
  auto frame = std::make_unique<CControlFrameWnd>(this);
  // WS_CHILD without WS_VISIBLE keeps the new frame hidden until DrawControl shows it. If creation
  // fails, m_frame stays null and the next layout tries again.
  if (!frame->CreateEx(0, nullptr, "CONTROL FRAME", WS_CHILD, m_frameRect, view, CControlFrameWnd::kFrameId))
    return &GetExtent();
  // Registration needs an existing window, so it follows CreateEx.
  frame->RegisterDropTarget();
  m_frame = std::move(frame);
  return &GetExtent();
}

void TFmtControlNode::DrawControl(TFmtContext* context) {
  // The call is virtual, so a derived node measures itself again and the frame follows the node's
  // current position before it is shown.
  ComputeExtent(context);
  if (!m_frame || !m_frame->m_hWnd) return;
  // Visibility is read before the frame is shown. A frame that was already visible and needs no
  // drawing stops below, while one that has just appeared is always painted in full.
  const bool wasVisible = m_frame->IsWindowVisible();
  m_frame->ShowWindow(SW_SHOWNA);
  if (wasVisible && !NeedsDrawing(context)) return;
  m_frame->MoveWindow(m_frameRect, TRUE);
  m_frame->ShowWindow(SW_SHOW);
  m_frame->UpdateWindow();
  if (!m_inner || !m_inner->m_hWnd) return;
  // Coordinates are relative to the frame, so the inner window starts at 0, 0 and fills it: a
  // frame of 100, 188, 150, 204 gives 50 by 16.
  m_inner->MoveWindow(0, 0, m_frameRect.right - m_frameRect.left, m_frameRect.bottom - m_frameRect.top, TRUE);
  m_inner->ShowWindow(SW_SHOW);
  m_inner->UpdateWindow();
}

// ----- Button -----

void TFmtButtonNode::RegisterType(XType& t) {
  t.Describe({"TFmtButtonNode", "button-control", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtControlNode::classType,
              &XType::CreateObject<TFmtButtonNode>, &xdom::ToOwnInterface<TFmtButtonNode>, &xdom::FromOwnInterface});
}

TFmtButtonNode::TFmtButtonNode(const TFmtButtonNode& source) : TFmtControlNode(source) {
  // The content is duplicated because each button owns its child.
  if (source.m_content) SetContent(source.m_content->Duplicate());
}

TFmtButtonNode::~TFmtButtonNode() { SetContent(nullptr); }

XObject* TFmtButtonNode::Clone() const { return new TFmtButtonNode(*this); }

TFmtButtonNode* TFmtButtonNode::Duplicate() { return static_cast<TFmtButtonNode*>(Clone()); }

void TFmtButtonNode::SetContent(TFmtNode* content) { ReplaceOwnedChild(m_content, content); }

// A click reaches this through the frame's OnCommand; the inner window does the work, and without
// one the answer is 0.
int TFmtButtonNode::Activate() {
  CControlWindow* inner = GetInnerWindow();
  return inner ? inner->Activate() : 0;
}

BOOL TFmtButtonNode::AcceptDrop(UINT format, const void* data, size_t size) {
  CControlWindow* inner = GetInnerWindow();
  return inner ? inner->AcceptDrop(format, data, size) : FALSE;
}

// With a single child the order does not matter, so both directions use the same list.
TFmtNode* TFmtButtonNode::NextChild(TFmtNode* after) { return ChildAfter({m_content}, after); }

TFmtNode* TFmtButtonNode::PreviousChild(TFmtNode* after) { return ChildAfter({m_content}, after); }

// The content with a fifth of the text size around it (twice across),
// at least the shared minimum. The box is measured afresh each time, so a
// smaller content gives a smaller button.
TFmtExtent* TFmtButtonNode::ComputeExtent(TFmtContext* context) {
  TFmtExtent& extent = GetExtent();
  extent.Set(0, 0, 0);
  if (m_content) {
    const TFmtExtent content = *m_content->ComputeExtent(context);
    TFontPreferences* preferences = GetFontPreferences();
    // Multiplying before dividing keeps precision: a text size of 10 at 20 units to the point
    // gives 200 / 5 = 40, so the width grows by 80 and the height and depth by 40 each.
    const int margin =
        preferences ? preferences->GetTextSize() * preferences->GetUnitsPerPoint() / 5 : 0;
    extent.GrowHeight(content.height + margin);
    extent.GrowDepth(content.depth + margin);
    extent.GrowWidth(content.width + 2 * margin);
  }
  // The minimum is applied after the content and before the frame is placed, because the frame
  // takes its rectangle from the final extent.
  ApplyControlMinimumExtent(context);
  return PlaceControlFrame(context);
}

void TFmtButtonNode::Draw(TFmtContext* context) {
  DrawControl(context);
  if (!m_content) return;
  // DrawControl has just measured both extents again, so the centring uses current widths: content
  // 60 wide in a button of 100 starts 20 in. The baseline is shared with the button.
  m_content->SetPosition(GetX() + (GetExtent().width - m_content->GetExtent().width) / 2, GetY());
  m_content->Draw(context);
}

// ----- Edit control -----

void TFmtEditCNode::RegisterType(XType& t) {
  t.Describe({"TFmtEditCNode", "editc-control", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtControlNode::classType,
              &XType::CreateObject<TFmtEditCNode>, &xdom::ToOwnInterface<TFmtEditCNode>, &xdom::FromOwnInterface});
}

XObject* TFmtEditCNode::Clone() const { return new TFmtEditCNode(*this); }

TFmtEditCNode* TFmtEditCNode::Duplicate() { return static_cast<TFmtEditCNode*>(Clone()); }

BOOL TFmtEditCNode::AcceptDrop(UINT format, const void* data, size_t size) {
  CControlWindow* inner = GetInnerWindow();
  return inner ? inner->AcceptDrop(format, data, size) : FALSE;
}

TFmtExtent* TFmtEditCNode::ComputeExtent(TFmtContext* context) {
  // Starting from zero makes the box exactly the shared minimum; the text in the control does not
  // affect its size.
  GetExtent().Set(0, 0, 0);
  ApplyControlMinimumExtent(context);
  return PlaceControlFrame(context);
}

void RegisterControlClasses() {
  RegisterTypes({&TFmtControlNode::classType, &TFmtButtonNode::classType, &TFmtEditCNode::classType});
}
