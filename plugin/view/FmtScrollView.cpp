/*
 * Ties a document view to its node tree: it turns points into nodes, marks and redraws selections,
 * builds context menus and runs text searches. Most actions start from the caret path, which a hit
 * test or a found range moves; the tree supplies the root node and the selection, and the finder
 * keeps the state of the search. Marking sets a flag on a node and invalidates its box in device
 * pixels. A press, the moves after it and the release share the view flags, so they must arrive in
 * that order. Body pointers are dropped through ForgetBodyPointers, after which the caret path is
 * made anew on demand.
 */
#include "plugin/view/FmtScrollView.h"

#include "format/ContextMenuInfo.h"
#include "format/NodePath.h"
#include "format/Selection.h"
#include "format/TFmtContext.h"
#include "format/TFmtNode.h"
#include "interactive/TFmtVideoNode.h"
#include "plugin/document/DocumentTree.h"
#include "plugin/view/FindDialog.h"
#include "plugin/view/NoteCommands.h"
#include "plugin/view/TextFinder.h"

// The node offered first wins in each slot. HitTestAt offers the leaf before the other nodes of
// the path, so of two links on it the one met first from the leaf is kept.
void CHitTestInfo::CollectNodeInfo(TFmtNode* node) {
  if (!node) return;
  if (!link_ && IsFmtNodeOfClass(node, "TFmtLinkNode")) link_ = node;
  if (!note_ && IsFmtNodeOfClass(node, "TFmtNoteNode")) note_ = node;
  if (!statusNode_ && node->HasStatusText()) statusNode_ = node;
  if (!tooltipNode_ && node->HasTooltip()) tooltipNode_ = node;
}

CFmtScrollView::CFmtScrollView() : m_finder(std::make_unique<CTextFinder>()) {
  // A hit's leaves are drawn anew where they lie; the nodes' always-draw
  // flag, which nothing clears, is left to the nodes that change the
  // drawing state.
  m_finder->SetRedrawHandler([this](TFmtNode* node) { InvalidateNode(node); });
}

// Defaulted here, where the finder and path headers are included, because deleting through
// unique_ptr needs the complete types.
CFmtScrollView::~CFmtScrollView() = default;

TFmtNode* CFmtScrollView::GetDocumentNode() {
  IDocumentTree* tree = GetDocumentTree();
  return tree ? tree->GetRootNode() : nullptr;
}

// Null also when the tree has no root node, so a caller that gets a selection knows there is a
// document too.
CSelection* CFmtScrollView::GetSelection() {
  IDocumentTree* tree = GetDocumentTree();
  return tree && tree->GetRootNode() ? tree->GetSelection() : nullptr;
}

CNodePath* CFmtScrollView::GetCaretPath() {
  TFmtNode* document = GetDocumentNode();
  if (!document) return nullptr;
  // A path made for another document node (the view was bound to another
  // document) starts again.
  if (m_caretPath && m_caretPath->Root() != document) m_caretPath.reset();
  // The view owns the path and may replace it, in ShowFoundRange for one, so a caller should fetch
  // it again after a search instead of keeping the pointer.
  if (!m_caretPath) m_caretPath = std::make_unique<CNodePath>(document);
  return m_caretPath.get();
}

CNodePath* CFmtScrollView::MoveCaretToPoint(POINT point) {
  CNodePath* path = GetCaretPath();
  if (path) path->MoveToPoint(point);
  return path;
}

void CFmtScrollView::SetScrollTarget(TFmtNode* node, BOOL alignToTop) {
  // A node that is already the target returns here and keeps its alignment flag, whatever
  // alignToTop says.
  if (node == m_scrollTarget) return;
  m_scrollTarget = node;
  if (alignToTop)
    m_viewFlags |= kAlignTargetTop;
  else
    m_viewFlags &= BYTE(~kAlignTargetTop);
}

void CFmtScrollView::SetDocumentPathAt(POINT point) {
  IDocumentTree* tree = GetDocumentTree();
  if (tree && tree->GetRootNode()) tree->SetCurrentPathAt(point);
}

// The pointers dropped here lead into the node tree, so this must run before the nodes they name
// are deleted. The finder itself stays, with its redraw handler.
void CFmtScrollView::ForgetBodyPointers() {
  m_caretPath.reset();
  m_finder->DeleteCursor();
  m_contextNode = nullptr;
  m_scrollTarget = nullptr;
}

TFmtNode* CFmtScrollView::GetTopVisibleNode() {
  IDocumentTree* tree = GetDocumentTree();
  TFmtContext_Win* context = GetFormatContext();
  if (!tree || !tree->GetRootNode() || !context || !m_hWnd) return nullptr;
  // The conversion to logical units needs a device context. The result tells whether this call
  // obtained one, and just in that case it is released below.
  const int acquired = AcquireDC();
  RECT client{};
  GetClientRect(&client);
  context->DPtoLPRect(&client);
  TFmtNode* top = tree->FindTopNodeAt(POINT{client.left, client.top});
  if (acquired) ReleaseAcquiredDC();
  return top;
}

// Finding the leaf moves the view's caret path to the point, even for a mere hover. Without a
// document, info is left as it came. A path implies a tree with a root node, which is why the tree
// is not tested again below.
void CFmtScrollView::HitTestAt(POINT point, CHitTestInfo& info) {
  CNodePath* path = GetCaretPath();
  if (!path) return;
  // A point in the title block is looked for from the top: the block is no
  // child of the body the caret may stand in.
  TFmtNode* title = GetDocumentTree()->GetTitleBlock();
  if (title && !title->IsEmpty() && title->HitTest(point)) path->TruncateTo(nullptr);
  path->MoveToPoint(point);
  TFmtNode* leaf = path->GetLeaf();
  info.SetLeaf(leaf);
  info.CollectNodeInfo(leaf);
  for (TFmtNode* node = path->PreviousNode(); node; node = path->PreviousNode()) info.CollectNodeInfo(node);
}

void CFmtScrollView::RefreshHoverFeedback() {
  if (!m_hWnd) return;
  POINT pointer{};
  ::GetCursorPos(&pointer);
  // The pointer comes in screen coordinates, while HitTestAt wants logical ones, so it passes
  // through client coordinates first.
  ScreenToClient(&pointer);
  CHitTestInfo info;
  HitTestAt(PointToLogical(pointer), info);
  if (!UpdateHoverFeedback(info)) ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

void CFmtScrollView::InvalidateLogicalRect(const RECT& rect) {
  TFmtContext_Win* context = GetFormatContext();
  if (!context || !m_hWnd) return;
  // A context that already has a DC is used as it is; otherwise one is acquired for this call. The
  // test is repeated afterwards because acquiring can fail, and then nothing is invalidated.
  const int acquired = context->GetDC() ? 0 : AcquireDC();
  if (context->GetDC()) {
    // Logical y grows upwards: "downwards" is the bottom minus one.
    RECT area{rect.left, rect.top, rect.right + 1, rect.bottom - 1};
    context->LPtoDPRect(&area);
    // The mapping may reverse an axis, and a rectangle with crossed edges counts as empty, so the
    // edges are sorted before use. For example, left 10, top 50, right 20, bottom 30 widens to 10,
    // 50, 21, 29; at one pixel per unit with y flipped and a common origin that is 10, -50, 21,
    // -29, and the extra pixel on each side, which absorbs rounding, gives 9, -51, 22, -28.
    if (area.left > area.right) std::swap(area.left, area.right);
    if (area.top > area.bottom) std::swap(area.top, area.bottom);
    ::InflateRect(&area, 1, 1);
    InvalidateRect(&area, TRUE);
  }
  if (acquired) ReleaseAcquiredDC();
}

void CFmtScrollView::InvalidateNode(TFmtNode* node) {
  if (!node) return;
  RECT box;
  node->GetBoundingRect(&box);
  InvalidateLogicalRect(box);
}

// ----- The selection -----

template <typename F>
void CFmtScrollView::ForEachRange(CSelection* selection, F function) {
  // The selection itself holds the position of this walk, so the function must not start another
  // walk over the same selection.
  for (CNodeRange* range = selection->FirstRange(); range; range = selection->NextRange()) function(range);
}

// A null selection means the document's own, here and in the methods below. Mark mode 0 uses the
// selected flag and other modes the highlighted flag; a node that already has its flag is not
// redrawn.
void CFmtScrollView::MarkItem(CSelection* selection, TFmtNode* node) {
  if (!selection) selection = GetSelection();
  if (!selection || !node) return;
  // Every item of a range is marked, selectable or not (a heading, a
  // verbatim block, the place of the title block): what Copy writes is
  // what shows selected.
  if (selection->GetMarkMode() == 0) {
    if (node->IsSelected()) return;
    node->SetSelected(TRUE);
  } else {
    if (node->IsHighlighted()) return;
    node->SetHighlighted(TRUE);
  }
  InvalidateNode(node);
}

// The flag to clear follows from the mark mode at this moment, so the mode must still be the one
// the node was marked in, or its earlier flag stays set.
void CFmtScrollView::UnmarkItem(CSelection* selection, TFmtNode* node) {
  if (!selection) selection = GetSelection();
  if (!selection || !node) return;
  if (selection->GetMarkMode() == 0) {
    if (!node->IsSelected()) return;
    node->SetSelected(FALSE);
  } else {
    if (!node->IsHighlighted()) return;
    node->SetHighlighted(FALSE);
  }
  InvalidateNode(node);
}

void CFmtScrollView::MarkRange(CSelection* selection, CNodeRange* range) {
  if (!selection) selection = GetSelection();
  if (!selection || !range) return;
  for (TFmtNode* item = range->FirstItem(); item; item = range->NextItem()) MarkItem(selection, item);
}

void CFmtScrollView::UnmarkRange(CSelection* selection, CNodeRange* range) {
  if (!selection) selection = GetSelection();
  if (!selection || !range) return;
  for (TFmtNode* item = range->FirstItem(); item; item = range->NextItem()) UnmarkItem(selection, item);
}

void CFmtScrollView::MarkSelection(CSelection* selection) {
  if (!selection) selection = GetSelection();
  if (!selection) return;
  ReleaseAcquiredDC();
  ForEachRange(selection, [&](CNodeRange* range) { MarkRange(selection, range); });
}

void CFmtScrollView::UnmarkSelection(CSelection* selection) {
  if (!selection) selection = GetSelection();
  if (!selection) return;
  ReleaseAcquiredDC();
  ForEachRange(selection, [&](CNodeRange* range) { UnmarkRange(selection, range); });
}

void CFmtScrollView::ClearSelection(CSelection* selection) {
  if (!selection) selection = GetSelection();
  if (!selection) return;
  // Unmarking finds the nodes through the ranges, so it must come before they are removed;
  // otherwise the nodes would keep their flags.
  UnmarkSelection(selection);
  selection->RemoveAll();
}

// Adds a range of one node to what is already selected; a caller that wants to replace the
// selection clears it first. Marking the last range is enough, as earlier ones were marked when
// they were added.
void CFmtScrollView::SelectNode(TFmtNode* node, CSelection* selection) {
  if (!selection) selection = GetSelection();
  if (!selection || !node || !node->IsSelectable()) return;
  if (CNodePath* path = GetCaretPath()) path->MoveToNode(node);
  selection->AddRange(node, node);
  MarkRange(selection, selection->LastRange());
}

int CFmtScrollView::RemoveRange(CSelection* selection, CNodeRange* range) {
  if (!selection) selection = GetSelection();
  if (!selection || !range) return 0;
  UnmarkRange(selection, range);
  selection->RemoveRange(range);
  return 1;
}

int CFmtScrollView::RemoveRangeContaining(CSelection* selection, TFmtNode* node) {
  if (!selection) selection = GetSelection();
  if (!selection) return 0;
  CNodeRange* range = selection->FindRangeContaining(node);
  return range ? RemoveRange(selection, range) : 0;
}

// With nothing selected, a click selects the node. With a selection, a plain click just clears it,
// so selecting another node takes a second click. With Ctrl held, a click inside a range removes
// that whole range, and a click elsewhere adds the node.
void CFmtScrollView::ClickSelect(UINT keyFlags, TFmtNode* node, CSelection* selection) {
  if (!selection) selection = GetSelection();
  if (!selection) return;
  if (selection->IsEmpty()) {
    SelectNode(node, selection);
    return;
  }
  if (!(keyFlags & MK_CONTROL)) {
    ClearSelection(selection);
    return;
  }
  if (!RemoveRangeContaining(selection, node)) SelectNode(node, selection);
}

void CFmtScrollView::ExtendSelection(CSelection* selection, CNodePath* path) {
  if (!selection) selection = GetSelection();
  if (!selection || !path || !path->Leaf() || !path->Leaf()->IsSelectable()) return;
  CNodeRange* last = selection->LastRange();
  if (!last) return;
  // Extending changes the last range, so a copy keeps the old items for comparison.
  std::unique_ptr<CNodeRange> before(last->Clone());
  if (!selection->ExtendLastRange(path)) return;
  // Redraws just the difference between the old and the new range, taking the range-mark flag as
  // the sign that an item is in the new one. If A to D shrinks to A to B, this loop clears C and D
  // and the next finds nothing to do; if A to B grows to A to D, this loop clears nothing and the
  // next selects C and D.
  for (TFmtNode* item = before->FirstItem(); item; item = before->NextItem()) {
    if (!item->IsSelectable() || !item->IsSelected() || (item->GetFlags() & TFmtNode::kFlagRangeMark)) continue;
    item->SetSelected(FALSE);
    InvalidateNode(item);
  }
  last = selection->LastRange();
  for (TFmtNode* item = last->FirstItem(); item; item = last->NextItem()) {
    if (!item->IsSelectable() || item->IsSelected() || !(item->GetFlags() & TFmtNode::kFlagRangeMark)) continue;
    item->SetSelected(TRUE);
    InvalidateNode(item);
  }
}

// ----- Mouse operations -----

void CFmtScrollView::ButtonDownAt(UINT keyFlags, POINT point) {
  CSelection* selection = GetSelection();
  if (!selection) return;
  CHitTestInfo info;
  HitTestAt(point, info);
  // A note shows its pop-up and nothing else happens.
  if (info.GetNote()) {
    ShowNotePopup(info.GetNote());
    return;
  }
  m_viewFlags &= BYTE(~kSettled);
  ClickSelect(keyFlags, info.GetLeaf(), selection);
  // A drag extends the selection when the press left its leaf selected. A press that cleared the
  // selection or took the leaf's range out starts no drag.
  if (info.GetLeaf() && selection->ContainsNode(info.GetLeaf()))
    m_viewFlags |= kDragSelects;
  else
    m_viewFlags &= BYTE(~kDragSelects);
}

void CFmtScrollView::ButtonUp() {
  m_viewFlags &= BYTE(~kDragSelects);
  m_viewFlags |= kSettled;
}

void CFmtScrollView::PointerMovedTo(UINT keyFlags, POINT point) {
  CHitTestInfo info;
  HitTestAt(point, info);
  CSelection* selection = GetSelection();
  // HitTestAt has just moved the caret path to the pointer, and that path is where the range is
  // extended to. Hover feedback is left out during the drag.
  if ((m_viewFlags & kDragSelects) && selection && !selection->IsEmpty()) {
    ExtendSelection(selection, GetCaretPath());
    return;
  }
  if (!UpdateHoverFeedback(info)) ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

void CFmtScrollView::SelectAtPoint(UINT keyFlags, POINT point) {
  CNodePath* path = MoveCaretToPoint(point);
  if (path) ClickSelect(keyFlags, path->Leaf());
}

int CFmtScrollView::BuildContextMenu(std::unique_ptr<CContextMenuInfo>& menu, POINT point) {
  menu.reset();
  TFmtNode* document = GetDocumentNode();
  CNodePath* path = MoveCaretToPoint(point);
  if (!document || !path) return 0;
  SetFindPoint(point);
  SetDocumentPathAt(point);
  menu = std::make_unique<CContextMenuInfo>();
  menu->SetNode(document);
  TFmtNode* chosen = nullptr;
  CSelection* selection = GetSelection();
  TFmtNode* single = selection ? selection->GetSingleNode() : nullptr;
  TFmtNode* leaf = path->Leaf();
  // The order sets the priority: the single selected node under the point, then a highlighted
  // leaf, then a node on the path that offers a menu, and last the document. A candidate that has
  // no menu falls through to the next.
  if (single && single->HitTest(point) && single->GetContextMenu(menu.get())) {
    chosen = single;
  } else if (leaf && leaf->IsHighlighted() && menu->LoadMenu(kHighlightMenu)) {
    chosen = leaf;
  } else {
    chosen = path->FindContextMenuNode(menu.get());
    if (!chosen && document->GetContextMenu(menu.get())) chosen = document;
  }
  // Set before the menu is shown, because OnCommand hands the chosen command to this node. Null is
  // stored too, so the node of an earlier menu is not used again.
  SetContextNode(chosen);
  return TrackContextMenu(menu.get());
}

void CFmtScrollView::ShowNotePopup(TFmtNode* note) { ShowNoteText(note, this); }

// ----- Find -----

void CFmtScrollView::SetFindPoint(POINT point) { m_finder->SetPoint(point); }

void CFmtScrollView::ResetFindCursor() { m_finder->GetCursor()->Reset(); }

void CFmtScrollView::ShowFoundRange(CSelection* selection) {
  // The caret takes a copy, so it outlives the clearing of the selection, and the dialog's next
  // search continues from this hit.
  if (CNodePath* start = selection->GetLastStartPath()) m_caretPath.reset(start->Clone());
  MarkSelection(selection);
  if (m_caretPath && !m_caretPath->IsEmpty()) SetScrollTarget(m_caretPath->Leaf(), TRUE);
}

// Clears the old selection and the finder's cursor before starting forward, so a search that finds
// nothing still leaves the selection empty. Null means there was no document or no start node.
CSelection* CFmtScrollView::StartFreshSearch(TFmtNode* start, const char* text, BOOL matchCase, BOOL wholeWord,
                                             BOOL symbol) {
  CSelection* selection = GetSelection();
  if (!selection || !start) return nullptr;
  ClearSelection(selection);
  ResetFindCursor();
  m_finder->Start(start, text, matchCase, wholeWord, symbol, TRUE);
  return selection;
}

int CFmtScrollView::FindAll(TFmtNode* start, const char* text, BOOL matchCase, BOOL wholeWord, BOOL symbol) {
  CSelection* selection = StartFreshSearch(start, text, matchCase, wholeWord, symbol);
  if (!selection || !m_finder->FindAllHits(selection)) return 0;
  MarkSelection(selection);
  if (CNodeRange* first = selection->FirstRange()) SetScrollTarget(first->FirstItem(), TRUE);
  return 1;
}

// Gives the first hit at or after the start node, not the one after the previous hit, since the
// cursor is reset each time. The dialog's Find First passes the document node.
int CFmtScrollView::FindNext(TFmtNode* start, const char* text, BOOL matchCase, BOOL wholeWord, BOOL symbol) {
  CSelection* selection = StartFreshSearch(start, text, matchCase, wholeWord, symbol);
  if (!selection || !m_finder->FindStep(selection, TRUE)) return 0;
  ShowFoundRange(selection);
  return 1;
}

int CFmtScrollView::FindFromNode(TFmtNode* node, const char* text, BOOL matchCase, BOOL wholeWord, BOOL symbol,
                                 BOOL forward) {
  CSelection* selection = GetSelection();
  TFmtNode* document = GetDocumentNode();
  if (!selection || !document || !node) return 0;
  ClearSelection(selection);
  // Starting from the document means starting from one of its ends: the origin when going forward,
  // the lower right corner when going back. Logical y grows upwards, so the depth is subtracted:
  // at x 0, y 0 with width 600 and depth 9000 the point is 600, -9000.
  if (node == document) {
    const TFmtExtent& extent = document->GetExtent();
    if (forward)
      SetFindPoint(POINT{0, 0});
    else
      SetFindPoint(POINT{SaturatedAdd(document->GetX(), extent.width), SaturatedSubtract(document->GetY(), extent.depth)});
  }
  TFmtNode* start = m_finder->AdjustStart(node, forward);
  if (!start) return 0;
  m_finder->Start(start, text, matchCase, wholeWord, symbol, forward);
  if (!m_finder->FindStep(selection, forward)) return 0;
  ShowFoundRange(selection);
  return 1;
}

void CFmtScrollView::OnFind() {
  CFindDialog dialog(this, this);
  dialog.DoModal();
}

BOOL CFmtScrollView::CarryOutVideoCommand(UINT command) {
  // The range test relies on the play command having the lowest number and stop the highest. A
  // command within it counts as handled even when the context node is no video.
  if (command < ID_VIDEO_PLAY || command > ID_VIDEO_STOP) return FALSE;
  // Commands of menu 2200, for the video node the menu was opened on.
  if (auto* video = dynamic_cast<TFmtVideoNode_PI*>(m_contextNode)) {
    if (command == ID_VIDEO_PLAY) video->Play();
    if (command == ID_VIDEO_PAUSE) video->Pause();
    if (command == ID_VIDEO_STOP) video->Stop();
  }
  return TRUE;
}

BOOL CFmtScrollView::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_DOCUMENT_FIND) {
    OnFind();
    return TRUE;
  }
  if (CarryOutNoteCommand(LOWORD(wParam), m_contextNode, this)) return TRUE;
  if (CarryOutVideoCommand(LOWORD(wParam))) return TRUE;
  return CScrollView::OnCommand(wParam, lParam);
}

BOOL IsWindowOrAncestor(HWND window, HWND other) {
  if (!window) return FALSE;
  // The window itself counts as a match, and a null other gives FALSE. GetParent returns the owner
  // of an owned pop-up, so the walk also passes from such a window to its owner.
  for (HWND h = other; h; h = ::GetParent(h))
    if (h == window) return TRUE;
  return FALSE;
}
