/*
 * Finds what lies under a point of the formatted tree and turns it into hover feedback. Both
 * pointer entry points build a fresh CHitTestInfo, so nothing carries over from an earlier
 * position. HitTestAt fills it, and UpdateHoverFeedback decides from it; a result of 0 brings the
 * arrow cursor.
 */
#include "plugin/FmtScrollView.h"

#include "format/NodePath.h"
#include "format/TFmtNode.h"
#include "plugin/DocumentTree.h"

void CHitTestInfo::CollectNodeInfo(TFmtNode* node) {
  if (!node) return;
  // Nodes arrive from the leaf upwards, so the null checks keep the innermost match: of two nested
  // links the inner one stays.
  if (!link_ && IsFmtNodeOfClass(node, "TFmtLinkNode")) link_ = node;
  if (!note_ && IsFmtNodeOfClass(node, "TFmtNoteNode")) note_ = node;
  if (!statusNode_ && node->HasStatusText()) statusNode_ = node;
  if (!tooltipNode_ && node->HasTooltip()) tooltipNode_ = node;
}

void CFmtScrollView::HitTestAt(POINT logical, CHitTestInfo& info) {
  IDocumentTree* tree = GetDocumentTree();
  TFmtNode* root = tree ? tree->GetRootNode() : nullptr;
  if (!root) return;
  CNodePath path(root);
  if (path.IsEmpty()) return;
  path.MoveToPoint(logical);
  info.SetLeaf(path.GetLeaf());
  for (TFmtNode* node = path.GetLeaf(); node; node = path.PreviousNode()) info.CollectNodeInfo(node);
}

void CFmtScrollView::RefreshHoverFeedback() {
  if (!m_hWnd) return;
  POINT pointer{};
  ::GetCursorPos(&pointer);
  ::ScreenToClient(m_hWnd, &pointer);
  CHitTestInfo info;
  HitTestAt(PointToLogical(pointer), info);
  if (!UpdateHoverFeedback(info)) ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

void CFmtScrollView::PointerMovedTo(UINT, POINT logical) {
  CHitTestInfo info;
  HitTestAt(logical, info);
  if (!UpdateHoverFeedback(info)) ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}
