#include "format/NodePath.h"

#include <vector>

#include "core/DOMException.h"
#include "format/TFmtNode.h"
#include "platform/Debug.h"

IMPLEMENT_DYNCREATE(CNodePath, CObject)

namespace {

TFmtNode* NodeAt(const XObList& list, POSITION pos) { return static_cast<TFmtNode*>(list.CObList::GetAt(pos)); }

// The nodes of a path from the root down, for walks that must not move the
// path's own cursor.
std::vector<TFmtNode*> NodesOf(const XObList& list) {
  std::vector<TFmtNode*> nodes;
  nodes.reserve(size_t(list.GetCount()));
  for (POSITION pos = list.GetHeadPosition(); pos;) nodes.push_back(static_cast<TFmtNode*>(list.GetNext(pos)));
  return nodes;
}

}  // namespace

CNodePath::CNodePath() = default;

CNodePath::CNodePath(TFmtNode* node) {
  for (TFmtNode* n = node; n; n = n->GetParent()) m_nodes.AddHead(n);
}

CNodePath::CNodePath(const CNodePath& source) : CObject(source), m_point(source.m_point) {
  for (POSITION pos = source.m_nodes.GetHeadPosition(); pos;) m_nodes.AddTail(source.m_nodes.GetNext(pos));
}

CNodePath::~CNodePath() { RemoveAllNodes(); }

TFmtNode* CNodePath::FirstNode() { return static_cast<TFmtNode*>(m_nodes.First()); }

TFmtNode* CNodePath::NextNode() { return static_cast<TFmtNode*>(m_nodes.Next()); }

TFmtNode* CNodePath::GetLeaf() {
  ASSERT(!m_nodes.IsEmpty());
  return static_cast<TFmtNode*>(m_nodes.Last());
}

TFmtNode* CNodePath::PreviousNode() { return static_cast<TFmtNode*>(m_nodes.Previous()); }

TFmtNode* CNodePath::Root() const {
  POSITION pos = m_nodes.GetHeadPosition();
  return pos ? NodeAt(m_nodes, pos) : nullptr;
}

TFmtNode* CNodePath::Leaf() const {
  POSITION pos = m_nodes.GetTailPosition();
  return pos ? NodeAt(m_nodes, pos) : nullptr;
}

void CNodePath::AppendNode(TFmtNode* node) { m_nodes.AddTail(node); }

void CNodePath::PrependNode(TFmtNode* node) { m_nodes.AddHead(node); }

TFmtNode* CNodePath::RemoveLeaf() {
  ASSERT(!m_nodes.IsEmpty());
  if (m_nodes.IsEmpty()) return nullptr;
  return static_cast<TFmtNode*>(m_nodes.RemoveTail());
}

void CNodePath::RemoveAllNodes() { m_nodes.RemoveAll(); }

TFmtNode* CNodePath::NodeBelow(TFmtNode* node) const {
  POSITION pos = m_nodes.Find(node);
  if (!pos) return nullptr;
  m_nodes.GetNext(pos);
  return pos ? NodeAt(m_nodes, pos) : nullptr;
}

BOOL CNodePath::IsAbove(TFmtNode* upper, TFmtNode* lower) const {
  if (!upper) return FALSE;
  BOOL metLower = FALSE;
  for (POSITION pos = m_nodes.GetTailPosition(); pos;) {
    TFmtNode* node = static_cast<TFmtNode*>(m_nodes.GetPrev(pos));
    if (node == upper) return metLower;
    if (node == lower) metLower = TRUE;
  }
  return FALSE;
}

void CNodePath::TruncateTo(TFmtNode* node) {
  // The nodes below the one kept are compared by address only: they may
  // have been deleted (an island rebuilt under the caret), and are only
  // dropped from the path.
  const CObject* kept = node;
  while (m_nodes.GetCount() > 1 && m_nodes.CObList::GetAt(m_nodes.GetTailPosition()) != kept) m_nodes.RemoveTail();
}

void CNodePath::MoveToNode(TFmtNode* node) {
  POINT caret;
  if (!node || !node->GetCaretPoint(&caret)) return;
  MoveToPoint(caret);
  TruncateTo(node);
}

void CNodePath::MoveToPoint(POINT point) {
  ASSERT(!m_nodes.IsEmpty());
  if (m_nodes.IsEmpty()) return;
  while (m_nodes.GetCount() > 1 && !Leaf()->HitTest(point)) m_nodes.RemoveTail();
  // A node that answered its own child at the point (or an ancestor's)
  // would make the descent endless: it stops at a node already on the path.
  for (TFmtNode* node = Leaf(); (node = node->ChildAtPoint(point)) != nullptr;) {
    if (m_nodes.Find(node)) break;
    m_nodes.AddTail(node);
  }
  m_point = point;
}

void CNodePath::DeleteLeaf() {
  if (m_nodes.GetCount() < 2) return;
  POSITION pos = m_nodes.GetTailPosition();
  TFmtNode* leaf = static_cast<TFmtNode*>(m_nodes.GetPrev(pos));
  TFmtNode* parent = NodeAt(m_nodes, pos);
  if (!leaf || leaf->GetParent() != parent || !IsFmtNodeOfClass(parent, "TFmtCompoundNode")) return;
  // The list's removal hook takes the item out of its list and detaches it.
  try {
    parent->RemoveChildImpl(leaf);
  } catch (DOMException* e) {
    e->Delete();
    return;
  }
  if (leaf->GetParent()) return;
  m_nodes.RemoveTail();
  TFmtNode::DeleteNode(leaf);
}

TFmtNode* CNodePath::FindContextMenuNode(CContextMenuInfo* menu) {
  const std::vector<TFmtNode*> nodes = NodesOf(m_nodes);
  // From the candidate up, the chain of ancestors with the candidate's box
  // is asked outermost first; then the search goes on above the chain.
  for (size_t candidate = nodes.size(); candidate-- > 0;) {
    size_t outermost = candidate;
    while (outermost > 0 && nodes[outermost - 1]->HasSameBoundingRect(nodes[outermost])) --outermost;
    for (size_t i = outermost; i <= candidate; ++i) {
      TFmtNode* node = nodes[i];
      if (IsDocumentNode(node)) continue;
      if (node->GetContextMenu(menu)) return node;
    }
    candidate = outermost;
  }
  return nullptr;
}

TFmtNode* CommonAncestor(CNodePath* a, CNodePath* b) {
  if (!a || !b) return nullptr;
  if (a->Leaf() == b->Leaf()) return a->Leaf();
  TFmtNode* shared = nullptr;
  POSITION pa = a->m_nodes.GetHeadPosition(), pb = b->m_nodes.GetHeadPosition();
  while (pa && pb) {
    TFmtNode* node = static_cast<TFmtNode*>(a->m_nodes.GetNext(pa));
    if (node != b->m_nodes.GetNext(pb)) break;
    shared = node;
  }
  return shared;
}

TFmtNode* CommonProperAncestor(CNodePath* a, CNodePath* b) {
  if (!a || !b) return nullptr;
  if (a->Leaf() == b->Leaf()) {
    POSITION pos = a->m_nodes.GetTailPosition();
    if (!pos) return nullptr;
    a->m_nodes.GetPrev(pos);
    return pos ? NodeAt(a->m_nodes, pos) : nullptr;
  }
  TFmtNode* shared = nullptr;
  POSITION pa = a->m_nodes.GetHeadPosition(), pb = b->m_nodes.GetHeadPosition();
  while (pa && pb) {
    TFmtNode* node = static_cast<TFmtNode*>(a->m_nodes.GetNext(pa));
    // Agreeing on a node that is the leaf of either path ends the walk.
    if (node != b->m_nodes.GetNext(pb) || !pa || !pb) break;
    shared = node;
  }
  return shared;
}
