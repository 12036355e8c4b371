/*
 * Keeps a selection as a list of node ranges and works out a range's items only when asked. A
 * range stores two paths; a walk takes the deepest proper ancestor they share and steps through
 * its children from one branch to the other. The cursor of that walk lives in the range, so two
 * loops over the same range disturb each other and must not be nested. CSelection adds ranges at
 * the tail, and a drag changes the last one.
 */
#include "format/Selection.h"

#include "format/TFmtNode.h"
#include "platform/CArchive.h"

IMPLEMENT_DYNCREATE(CNodeRange, CObject)
IMPLEMENT_DYNCREATE(CSelection, CObject)
IMPLEMENT_DYNCREATE(COverlayNodeInfo, CObject)

// ----- CNodeRange -----

CNodeRange::CNodeRange() = default;

CNodeRange::CNodeRange(TFmtNode* start, TFmtNode* end)
    : m_start(std::make_unique<CNodePath>(start)), m_end(std::make_unique<CNodePath>(end)) {}

// The walk members keep their null defaults, so a copy made in the middle of a walk has to begin
// with FirstItem.
CNodeRange::CNodeRange(const CNodeRange& source)
    : CObject(source),
      m_start(source.m_start ? source.m_start->Clone() : nullptr),
      m_end(source.m_end ? source.m_end->Clone() : nullptr) {}

CNodeRange::~CNodeRange() { ClearFields(); }

// The paths are owned and deleted; the walk pointers only refer to nodes of the tree and are just
// set to null.
void CNodeRange::ClearFields() {
  m_start.reset();
  m_end.reset();
  m_walkCursor = m_walkEnd = m_walkParent = nullptr;
}

// The clone is made before reset drops the old path, so the range's own end path may be passed. A
// walk under way keeps its old end until FirstItem runs again.
void CNodeRange::SetEndPath(const CNodePath* path) { m_end.reset(path ? path->Clone() : nullptr); }

TFmtNode* CNodeRange::CommonAncestor() const { return ::CommonAncestor(m_start.get(), m_end.get()); }

TFmtNode* CNodeRange::CommonProperAncestor() const { return ::CommonProperAncestor(m_start.get(), m_end.get()); }

// With the start at a paragraph and the end at a word inside it, the shared ancestor is the
// paragraph, which is also the start leaf, so it is the answer. Two sibling words share only their
// parent, which is neither leaf, so the answer is null.
TFmtNode* CNodeRange::GetSingleNode() const {
  if (!m_start || !m_end) return nullptr;
  TFmtNode* a = m_start->Leaf();
  TFmtNode* b = m_end->Leaf();
  if (!a || !b) return nullptr;
  if (a == b) return a;
  TFmtNode* shared = CommonAncestor();
  return shared == a || shared == b ? shared : nullptr;
}

void CNodeRange::BeginWalk() {
  // Cleared first, so that each early return below leaves a walk without items.
  m_walkCursor = m_walkEnd = m_walkParent = nullptr;
  TFmtNode* parent = CommonProperAncestor();
  if (!parent) return;
  TFmtNode* q = m_start->NodeBelow(parent);
  TFmtNode* r = m_end->NodeBelow(parent);
  if (!q || !r) return;
  // The walk runs from whichever branch comes first to the other, and only
  // when both are the parent's children. Looking for the other end from
  // one end, rather than from the parent's first child, keeps a range's
  // cost to its own items when its start comes first (every range the find
  // engine adds), however long the list around it.
  auto reaches = [parent](TFmtNode* from, TFmtNode* to) {
    for (TFmtNode* child = parent->NextChild(from); child; child = parent->NextChild(child))
      if (child == to) return true;
    return false;
  };
  TFmtNode* first = nullptr;
  // The search never compares its starting node, so equal branches need a test of their own: the
  // node counts as a child when another follows it or when it is the last one.
  if (q == r) {
    if (parent->NextChild(q) || parent->PreviousChild(nullptr) == q) first = q;
  } else if (reaches(q, r)) {
    first = q;
  } else if (reaches(r, q)) {
    first = r;
  }
  if (!first) return;
  m_walkCursor = first;
  // For children A B C D with the start in D and the end in B, the search from D finds nothing and
  // the one from B finds D. The walk then begins at B, ends at D and gives B, C, D.
  m_walkEnd = first == q ? r : q;
  m_walkParent = parent;
}

TFmtNode* CNodeRange::FirstItem() {
  if (TFmtNode* single = GetSingleNode()) return single;
  BeginWalk();
  return m_walkCursor;
}

TFmtNode* CNodeRange::NextItem() {
  // FirstItem answers a single node without calling BeginWalk, so the cursor may be left from an
  // earlier walk; this test has to come before it is read.
  if (GetSingleNode()) return nullptr;
  // The end is compared before the step, so the end branch itself is still given as an item.
  if (!m_walkCursor || m_walkCursor == m_walkEnd) return nullptr;
  // A walk that runs out of children before its end ends there.
  m_walkCursor = m_walkParent->NextChild(m_walkCursor);
  return m_walkCursor;
}

// Compares positions, not identity, so a different node with the same box also counts. A hit
// returns in the middle of the walk.
BOOL CNodeRange::ContainsNode(TFmtNode* node) {
  if (!node) return FALSE;
  const POINT origin{node->GetX(), node->GetY()};
  for (TFmtNode* item = FirstItem(); item; item = NextItem())
    if (item->HasSameBoundingRect(node) || item->HitTest(origin)) return TRUE;
  return FALSE;
}

void CNodeRange::Serialize(CArchive& ar) {
  if (m_start) m_start->Serialize(ar);
  if (m_end) m_end->Serialize(ar);
}

// ----- CSelection -----

namespace {

CNodeRange* RangeAt(const TObList& list, POSITION pos) { return static_cast<CNodeRange*>(list.CObList::GetAt(pos)); }

void MarkItems(CNodeRange* range, BOOL on) {
  for (TFmtNode* item = range->FirstItem(); item; item = range->NextItem()) item->SetFlag(TFmtNode::kFlagRangeMark, on);
}

}  // namespace

CSelection::CSelection() = default;

CSelection::CSelection(const CSelection& source)
    : CObject(source), m_document(source.m_document), m_modeFlag(source.m_modeFlag), m_markMode(source.m_markMode) {
  for (POSITION pos = source.m_ranges.GetHeadPosition(); pos;)
    m_ranges.AddTail(static_cast<CNodeRange*>(source.m_ranges.GetNext(pos))->Clone());
}

CSelection::~CSelection() {
  m_document = nullptr;
  m_modeFlag = m_markMode = 0;
}

void CSelection::AppendRange(CNodeRange* range) {
  if (range) m_ranges.AddTail(range);
}

void CSelection::AddRange(TFmtNode* start, TFmtNode* end) { m_ranges.AddTail(new CNodeRange(start, end)); }

CNodeRange* CSelection::RemoveFirstRange() {
  if (m_ranges.IsEmpty()) return nullptr;
  return static_cast<CNodeRange*>(m_ranges.RemoveHead());
}

// Remove reports whether the list held the range, so a foreign pointer is not deleted. After TRUE
// the caller's pointer is dead.
BOOL CSelection::RemoveRange(CNodeRange* range) {
  if (!range || !m_ranges.Remove(range)) return FALSE;
  delete range;
  return TRUE;
}

void CSelection::RemoveAll() {
  while (!m_ranges.IsEmpty()) delete m_ranges.RemoveHead();
}

CNodeRange* CSelection::FirstRange() { return static_cast<CNodeRange*>(m_ranges.First()); }

CNodeRange* CSelection::NextRange() { return static_cast<CNodeRange*>(m_ranges.Next()); }

CNodeRange* CSelection::LastRange() const {
  POSITION pos = m_ranges.GetTailPosition();
  return pos ? RangeAt(m_ranges, pos) : nullptr;
}

CNodePath* CSelection::GetLastStartPath() const {
  CNodeRange* last = LastRange();
  return last ? last->GetStartPath() : nullptr;
}

void CSelection::SetLastRangeEnd(const CNodePath* path) {
  if (CNodeRange* last = LastRange()) last->SetEndPath(path);
}

// The tests compare leaves, so a path that ends at the same node as the present end changes
// nothing.
int CSelection::ExtendLastRange(const CNodePath* path) {
  CNodeRange* last = LastRange();
  if (!last || !path) return 0;
  TFmtNode* start = last->GetStartPath() ? last->GetStartPath()->Leaf() : nullptr;
  TFmtNode* end = last->GetEndPath() ? last->GetEndPath()->Leaf() : nullptr;
  TFmtNode* leaf = path->Leaf();
  if (leaf == end) return 0;
  // The start node is the single item before and after, so no mark has to move; the stored end
  // path stays the old one too.
  if (last->GetEndPath() && last->GetEndPath()->IsAbove(start, end) && path->IsAbove(start, leaf)) return 0;
  // MarkItems walks the paths the range has now, so the old items must be unmarked before the end
  // changes. Dragging back from D to C in a range that starts at B clears B, C and D, then marks B
  // and C.
  MarkItems(last, FALSE);
  SetLastRangeEnd(path);
  MarkItems(last, TRUE);
  return 1;
}

TFmtNode* CSelection::GetSingleNode() const {
  if (m_ranges.GetCount() != 1) return nullptr;
  // The count of one guarantees that LastRange is not null here.
  return LastRange()->GetSingleNode();
}

BOOL CSelection::ContainsNode(TFmtNode* node) const { return FindRangeContaining(node) != nullptr; }

// Although const, this restarts the walk of each range it tries, so it must not be called from a
// loop over a range's items.
CNodeRange* CSelection::FindRangeContaining(TFmtNode* node) const {
  for (POSITION pos = m_ranges.GetHeadPosition(); pos;) {
    auto* range = static_cast<CNodeRange*>(m_ranges.GetNext(pos));
    if (range->ContainsNode(node)) return range;
  }
  return nullptr;
}

void CSelection::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << DWORD(m_ranges.GetCount());
    for (POSITION pos = m_ranges.GetHeadPosition(); pos;)
      static_cast<CNodeRange*>(m_ranges.GetNext(pos))->Serialize(ar);
    return;
  }
  DWORD count = 0;
  ar >> count;
  // Each range stores nothing, so the number alone says how many to make:
  // one that no selection reaches is refused rather than trusted.
  if (count > kMaxLoadedRanges) throw new CArchiveException(CArchiveException::badIndex);
  for (DWORD i = 0; i < count; ++i) {
    // The document node has to be set before loading: each range made here then has it as its
    // single item. The list takes the range before its Serialize runs, so it is already held if
    // that throws.
    auto* range = new CNodeRange(m_document, m_document);
    m_ranges.AddTail(range);
    range->Serialize(ar);
  }
}

// ----- COverlayNodeInfo -----

COverlayNodeInfo::~COverlayNodeInfo() {
  m_document = nullptr;
  m_modeFlag = m_markMode = m_value = 0;
}
