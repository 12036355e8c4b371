#include "plugin/FmtScrollView.h"

#include <vector>

#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/TFmtNode.h"
#include "plugin/DocumentTree.h"

namespace {

// The node when its class is the one registered under the name or derives
// from it; null when no class has the name yet.
TFmtNode* OfClass(const char* className, TFmtNode* node) {
  const XType* type = FindFirstTypeOfName(InternSymbol(className));
  return type && CastToType(type, node) ? node : nullptr;
}

// A tree is at most this deep; a walk that goes further has met a node
// that answers itself or an ancestor as its child at the point.
constexpr size_t kMaxPathLength = 4096;

}  // namespace

void CHitTestInfo::CollectNodeInfo(TFmtNode* node) {
  if (!node) return;
  if (!link_) link_ = OfClass("TFmtLinkNode", node);
  if (!note_) note_ = OfClass("TFmtNoteNode", node);
  if (!statusNode_ && node->HasStatusText()) statusNode_ = node;
  if (!tooltipNode_ && node->HasTooltip()) tooltipNode_ = node;
}

void CFmtScrollView::HitTestAt(POINT logical, CHitTestInfo& info) {
  IDocumentTree* tree = GetDocumentTree();
  TFmtNode* root = tree ? tree->GetRootNode() : nullptr;
  if (!root) return;
  std::vector<TFmtNode*> path{root};
  while (path.size() < kMaxPathLength) {
    TFmtNode* child = path.back()->ChildAtPoint(logical);
    if (!child || child == path.back()) break;
    path.push_back(child);
  }
  info.SetLeaf(path.back());
  for (auto it = path.rbegin(); it != path.rend(); ++it) info.CollectNodeInfo(*it);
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
