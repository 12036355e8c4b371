#include "core/XNodeList.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "core/DOMException.h"
#include "core/XDomNode.h"
#include "platform/CList.h"

namespace {

// A child list answers the children as they stand: its node fills it
// again when they changed since it was filled.
XNodeList* Current(QVDomNodeList* self) {
  XNodeList* list = XNodeList::FromInterface(self);
  if (XDomNode* source = list->GetSource()) source->getChildNodes();
  return list;
}

int32_t ListLength(QVDomNodeList* self) { return Current(self)->getLength(); }
QVDomNode* ListItem(QVDomNodeList* self, int32_t index) { return Current(self)->item(index); }

constexpr QVDomNodeListTable kNodeListTable = {ListLength, ListItem};

QVDomNode* MapGetNamedItem(QVDomNamedNodeMap* self, const char* name) {
  return XNamedNodeMap::FromInterface(self)->getNamedItem(name);
}
QVDomNode* MapSetNamedItem(QVDomNamedNodeMap* self, QVDomNode* node) {
  return XNamedNodeMap::FromInterface(self)->setNamedItem(node);
}
int32_t MapLength(QVDomNamedNodeMap* self) { return XNamedNodeMap::FromInterface(self)->getLength(); }
QVDomNode* MapItem(QVDomNamedNodeMap* self, int32_t index) { return XNamedNodeMap::FromInterface(self)->item(index); }
QVDomNode* MapRemoveNamedItem(QVDomNamedNodeMap* self, const char* name) {
  return XNamedNodeMap::FromInterface(self)->removeNamedItem(name);
}

constexpr QVDomNamedNodeMapTable kNamedNodeMapTable = {MapGetNamedItem, MapSetNamedItem, MapLength, MapItem,
                                                       MapRemoveNamedItem};

std::atomic<uint64_t> g_entriesAppended{0};
std::atomic<uint64_t> g_entriesMoved{0};

void CountMoved(std::size_t entries) { g_entriesMoved.fetch_add(uint64_t(entries), std::memory_order_relaxed); }

QVDomNode* ItemAt(const std::vector<QVDomNode*>& items, int index) {
  if (index < 0 || std::size_t(index) >= items.size()) return nullptr;
  return items[std::size_t(index)];
}

// The snapshots of the process, how often each node stands in them, and
// the nodes freed while they stood in one since the snapshots last
// dropped freed nodes. A node's entry leaves `listed` when it is freed, so
// a new node at the same address starts unlisted; and a snapshot drops
// the freed nodes before it takes a new entry, so no entry is ever taken
// for an address that is still in `freed`.
struct TSnapshots {
  std::unordered_set<XNodeList*> lists;
  std::unordered_map<const QVDomNode*, uint32_t> listed;
  std::unordered_set<const QVDomNode*> freed;
};

// Made with the first snapshot and freed with the last one, so nothing is
// held while no snapshot exists: a node may end after static destruction
// began, and the library holding this may be unloaded while the process
// goes on.
TSnapshots* g_snapshots = nullptr;

TSnapshots& Snapshots() {
  if (!g_snapshots) g_snapshots = new TSnapshots;
  return *g_snapshots;
}

void ReleaseSnapshotsIfUnused() {
  if (g_snapshots && g_snapshots->lists.empty()) {
    delete g_snapshots;
    g_snapshots = nullptr;
  }
}

}  // namespace

void NoteNodeInterfaceGone(const QVDomNode* node) {
  if (!g_snapshots) return;
  TSnapshots& s = *g_snapshots;
  if (s.listed.empty()) return;
  auto found = s.listed.find(node);
  if (found == s.listed.end()) return;
  s.listed.erase(found);
  s.freed.insert(node);
}

XNodeList::XNodeList(QVDomNode* ownerDocument, TKind kind)
    : QVDomNodeList{&kNodeListTable}, m_ownerDocument(ownerDocument), m_kind(kind) {
  if (m_kind == kSnapshot) Snapshots().lists.insert(this);
}

XNodeList::~XNodeList() {
  ForgetHandle(this);
  if (m_kind != kSnapshot) return;
  Clear();
  Snapshots().lists.erase(this);
  ReleaseSnapshotsIfUnused();
}

void XNodeList::DropFreedNodes() {
  if (!g_snapshots) return;
  TSnapshots& s = *g_snapshots;
  if (s.freed.empty()) return;
  for (XNodeList* list : s.lists) list->KeepLiveEntries(&s.freed);
  s.freed.clear();
}

void XNodeList::KeepLiveEntries(const void* set) {
  const auto& freed = *static_cast<const std::unordered_set<const QVDomNode*>*>(set);
  std::vector<QVDomNode*> kept;
  std::size_t cursor = 0;
  const std::size_t size = Size();
  for (std::size_t k = 0; k < size; ++k) {
    QVDomNode* node = At(k);
    if (freed.count(node)) continue;
    if (k < m_cursor) ++cursor;
    kept.push_back(node);
  }
  if (kept.size() == size) return;
  m_slots = std::move(kept);
  m_gapStart = m_gapEnd = 0;
  m_places.reset();
  m_stepsSinceChange = 0;
  m_cursor = cursor;
}

void XNodeList::Listed(QVDomNode* node) const {
  if (m_kind == kSnapshot && node) ++Snapshots().listed[node];
}

void XNodeList::Unlisted(QVDomNode* node) const {
  if (m_kind != kSnapshot || !node || !g_snapshots) return;
  TSnapshots& s = *g_snapshots;
  auto found = s.listed.find(node);
  if (found != s.listed.end() && --found->second == 0) s.listed.erase(found);
}

XNodeList* XNodeList::SharedEmpty() {
  static XNodeList empty;
  return &empty;
}

QVDomNode* XNodeList::item(int index) const {
  Settle();
  if (index < 0 || std::size_t(index) >= Size()) return nullptr;
  return At(std::size_t(index));
}

void XNodeList::SetOwnerDocument(QVDomNode* document) {
  if (!IsShared()) m_ownerDocument = document;
}

uint64_t XNodeList::EntriesAppended() { return g_entriesAppended.load(std::memory_order_relaxed); }

uint64_t XNodeList::EntriesMoved() { return g_entriesMoved.load(std::memory_order_relaxed); }

void XNodeList::Moved(QVDomNode* node, std::size_t slot) {
  if (!m_places) return;
  auto place = m_places->find(node);
  if (place != m_places->end()) place->second = slot;
}

void XNodeList::Placed(QVDomNode* node, std::size_t slot) {
  if (!m_places || m_places->emplace(node, slot).second) return;
  m_places.reset();
  m_repeats = true;
}

void XNodeList::Append(QVDomNode* node) {
  if (IsShared()) return;
  Settle();
  Listed(node);
  g_entriesAppended.fetch_add(1, std::memory_order_relaxed);
  CountMoved(1);
  m_slots.push_back(node);
  Placed(node, m_slots.size() - 1);
}

// The room is an eighth of the list (at least 16 entries): the entries
// after the place move once, and the next edits there move none.
void XNodeList::OpenGapAt(std::size_t index) {
  const std::size_t length = std::max<std::size_t>(16, Size() / 8);
  const std::size_t oldSize = m_slots.size();
  m_slots.resize(oldSize + length);
  std::move_backward(m_slots.begin() + std::ptrdiff_t(index), m_slots.begin() + std::ptrdiff_t(oldSize),
                     m_slots.end());
  if (m_places)
    for (std::size_t slot = index + length; slot < m_slots.size(); ++slot) Moved(m_slots[slot], slot);
  CountMoved(oldSize - index);
  m_gapStart = index;
  m_gapEnd = index + length;
}

void XNodeList::MoveGapTo(std::size_t index) {
  const std::size_t length = GapLength();
  if (length == 0) {
    m_gapStart = m_gapEnd = index;
    return;
  }
  if (index < m_gapStart) {
    // The entries between the place and the gap go to its far side.
    const std::size_t count = m_gapStart - index;
    std::move_backward(m_slots.begin() + std::ptrdiff_t(index), m_slots.begin() + std::ptrdiff_t(m_gapStart),
                       m_slots.begin() + std::ptrdiff_t(m_gapEnd));
    if (m_places)
      for (std::size_t slot = index + length; slot < m_gapEnd; ++slot) Moved(m_slots[slot], slot);
    CountMoved(count);
  } else if (index > m_gapStart) {
    const std::size_t count = index - m_gapStart;
    std::move(m_slots.begin() + std::ptrdiff_t(m_gapEnd), m_slots.begin() + std::ptrdiff_t(m_gapEnd + count),
              m_slots.begin() + std::ptrdiff_t(m_gapStart));
    if (m_places)
      for (std::size_t slot = m_gapStart; slot < index; ++slot) Moved(m_slots[slot], slot);
    CountMoved(count);
  }
  m_gapStart = index;
  m_gapEnd = index + length;
}

// A used-up gap keeps no place: the vector may have shrunk below it.
void XNodeList::CloseEmptyTail() {
  if (GapLength() == 0) {
    m_gapStart = m_gapEnd = 0;
    return;
  }
  if (m_gapEnd < m_slots.size()) return;
  m_slots.resize(m_gapStart);
  m_gapEnd = m_gapStart;
}

void XNodeList::InsertAt(int index, QVDomNode* node) {
  if (IsShared()) return;
  Settle();
  if (index < 0) index = 0;
  const std::size_t at = std::size_t(index);
  if (at >= Size()) {
    Append(node);
    return;
  }
  Listed(node);
  if (GapLength() == 0)
    OpenGapAt(at);
  else
    MoveGapTo(at);
  m_slots[m_gapStart] = node;
  Placed(node, m_gapStart);
  ++m_gapStart;
  CountMoved(1);
  CloseEmptyTail();
  // The cursor stays on the entry it would have returned next.
  if (at < m_cursor) ++m_cursor;
}

BOOL XNodeList::RemoveAt(int index) {
  Settle();
  if (index < 0 || std::size_t(index) >= Size()) return FALSE;
  const std::size_t at = std::size_t(index);
  QVDomNode* node = At(at);
  Unlisted(node);
  if (m_places) m_places->erase(node);
  if (at + 1 == Size()) {
    // The last entry is the vector's last: a gap never reaches the end.
    m_slots.pop_back();
  } else {
    MoveGapTo(at);
    ++m_gapEnd;
  }
  CloseEmptyTail();
  if (at < m_cursor) --m_cursor;
  return TRUE;
}

void XNodeList::Prepend(QVDomNode* node) { InsertAt(0, node); }

// Found through IndexOf, so that asking to remove nodes the list does not
// hold (a document's detached nodes, asked at every removal) costs a
// constant each once the map is made.
BOOL XNodeList::Remove(QVDomNode* node) {
  const int index = IndexOf(node);
  return index < 0 ? FALSE : RemoveAt(index);
}

QVDomNode* XNodeList::RemoveHead() {
  Settle();
  if (Size() == 0) return nullptr;
  QVDomNode* head = At(0);
  RemoveAt(0);
  return head;
}

void XNodeList::Clear() {
  if (m_kind == kSnapshot) {
    Settle();
    for (std::size_t k = 0; k < Size(); ++k) Unlisted(At(k));
  }
  m_slots.clear();
  m_gapStart = m_gapEnd = 0;
  m_places.reset();
  m_stepsSinceChange = 0;
  m_repeats = false;
  m_cursor = 0;
  m_hasStamp = false;
}

BOOL XNodeList::Contains(QVDomNode* node) const { return IndexOf(node) >= 0; }

void XNodeList::BuildPlaces() const {
  auto places = std::make_unique<std::unordered_map<QVDomNode*, std::size_t>>();
  places->reserve(Size());
  qv::g_listSearchSteps.fetch_add(uint64_t(Size()), std::memory_order_relaxed);
  for (std::size_t k = 0; k < Size(); ++k) {
    if (!places->emplace(At(k), SlotOf(k)).second) {
      m_repeats = true;
      return;
    }
  }
  m_places = std::move(places);
}

int XNodeList::IndexOf(QVDomNode* node) const {
  Settle();
  if (m_places) {
    qv::g_listSearchSteps.fetch_add(1, std::memory_order_relaxed);
    auto place = m_places->find(node);
    return place == m_places->end() ? -1 : int(IndexOfSlot(place->second));
  }
  const std::size_t size = Size();
  std::size_t k = 0;
  while (k < size && At(k) != node) ++k;
  qv::g_listSearchSteps.fetch_add(uint64_t(k), std::memory_order_relaxed);
  // The map costs the list's length to make: made only after the searches
  // have cost twice that, so no pattern of searches and edits costs more
  // than a constant times the searches and edits alone.
  m_stepsSinceChange += k;
  if (!m_repeats && m_stepsSinceChange > 2 * size + 64) BuildPlaces();
  return k == size ? -1 : int(k);
}

int XNodeList::IndexOfNear(QVDomNode* node, int near) const {
  Settle();
  for (int k : {near, near + 1, near - 1})
    if (k >= 0 && std::size_t(k) < Size() && At(std::size_t(k)) == node) return k;
  return IndexOf(node);
}

QVDomNode* XNodeList::First() {
  m_cursor = 0;
  return Next();
}

QVDomNode* XNodeList::Next() {
  Settle();
  if (m_cursor >= Size()) return nullptr;
  return At(m_cursor++);
}

XNamedNodeMap::XNamedNodeMap(QVDomNode* ownerDocument)
    : QVDomNamedNodeMap{&kNamedNodeMapTable}, m_ownerDocument(ownerDocument) {}

QVDomNode* XNamedNodeMap::getNamedItem(const char* name) const {
  if (!name) return nullptr;
  for (QVDomNode* node : m_items) {
    const char* nodeName = node->table->getNodeName(node);
    if (nodeName && std::strcmp(nodeName, name) == 0) return node;
  }
  return nullptr;
}

QVDomNode* XNamedNodeMap::setNamedItem(QVDomNode* node) {
  if (m_readOnly) ThrowDOMException(DOM_NO_MODIFICATION_ALLOWED_ERR);
  if (!node) return nullptr;
  if (node->table->getOwnerDocument(node) != m_ownerDocument) ThrowDOMException(DOM_WRONG_DOCUMENT_ERR);
  if (node->table->getNodeType(node) == QV_DOM_ATTRIBUTE_NODE && node->table->getParentNode(node))
    ThrowDOMException(DOM_INUSE_ATTRIBUTE_ERR);
  QVDomNode* replaced = getNamedItem(node->table->getNodeName(node));
  if (replaced == node) return node;
  if (replaced) m_items.erase(std::find(m_items.begin(), m_items.end(), replaced));
  m_items.push_back(node);
  return replaced;
}

QVDomNode* XNamedNodeMap::item(int index) const { return ItemAt(m_items, index); }

QVDomNode* XNamedNodeMap::removeNamedItem(const char* name) {
  if (m_readOnly) ThrowDOMException(DOM_NO_MODIFICATION_ALLOWED_ERR);
  QVDomNode* found = getNamedItem(name);
  if (!found) ThrowDOMException(DOM_NOT_FOUND_ERR);
  m_items.erase(std::find(m_items.begin(), m_items.end(), found));
  return found;
}
