#include "core/XNodeList.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/DOMException.h"
#include "core/XDomNode.h"
#include "platform/CList.h"

namespace {

int32_t ListLength(QVDomNodeList* self) { return XNodeList::FromInterface(self)->getLength(); }
QVDomNode* ListItem(QVDomNodeList* self, int32_t index) { return XNodeList::FromInterface(self)->item(index); }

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

QVDomNode* ItemAt(const std::vector<QVDomNode*>& items, int index) {
  if (index < 0 || std::size_t(index) >= items.size()) return nullptr;
  return items[std::size_t(index)];
}

}  // namespace

XNodeList::XNodeList(QVDomNode* ownerDocument) : QVDomNodeList{&kNodeListTable}, m_ownerDocument(ownerDocument) {}

XNodeList* XNodeList::SharedEmpty() {
  static XNodeList empty;
  return &empty;
}

QVDomNode* XNodeList::item(int index) const { return ItemAt(m_items, index); }

void XNodeList::SetOwnerDocument(QVDomNode* document) {
  if (!IsShared()) m_ownerDocument = document;
}

uint64_t XNodeList::EntriesAppended() { return g_entriesAppended.load(std::memory_order_relaxed); }

void XNodeList::Append(QVDomNode* node) {
  if (IsShared()) return;
  g_entriesAppended.fetch_add(1, std::memory_order_relaxed);
  m_items.push_back(node);
  if (m_places) m_places->emplace(node, int(m_items.size() - 1));
}

void XNodeList::Reordered() {
  m_places.reset();
  m_stepsSinceChange = 0;
}

void XNodeList::Prepend(QVDomNode* node) {
  if (IsShared()) return;
  m_items.insert(m_items.begin(), node);
  Reordered();
  if (m_cursor > 0) ++m_cursor;
}

// Found through IndexOf, so that asking to remove nodes the list does not
// hold (a document's detached nodes, asked at every removal) costs a
// constant each once the map is made. The last entry goes without
// dropping the map: a node registered and taken out again at once.
BOOL XNodeList::Remove(QVDomNode* node) {
  const int index = IndexOf(node);
  if (index < 0) return FALSE;
  const std::size_t at = std::size_t(index);
  // The cursor stays on the element it would have returned next.
  if (at < m_cursor) --m_cursor;
  if (at + 1 == m_items.size()) {
    m_items.pop_back();
    if (m_places) m_places->erase(node);
    return TRUE;
  }
  m_items.erase(m_items.begin() + std::ptrdiff_t(at));
  Reordered();
  return TRUE;
}

QVDomNode* XNodeList::RemoveHead() {
  if (m_items.empty()) return nullptr;
  QVDomNode* head = m_items.front();
  m_items.erase(m_items.begin());
  Reordered();
  if (m_cursor > 0) --m_cursor;
  return head;
}

void XNodeList::Clear() {
  m_items.clear();
  Reordered();
  m_cursor = 0;
  m_hasStamp = false;
}

BOOL XNodeList::Contains(QVDomNode* node) const { return IndexOf(node) >= 0; }

int XNodeList::IndexOf(QVDomNode* node) const {
  if (m_places) {
    qv::g_listSearchSteps.fetch_add(1, std::memory_order_relaxed);
    auto place = m_places->find(node);
    return place == m_places->end() ? -1 : place->second;
  }
  auto it = std::find(m_items.begin(), m_items.end(), node);
  const std::size_t steps = std::size_t(it - m_items.begin());
  qv::g_listSearchSteps.fetch_add(uint64_t(steps), std::memory_order_relaxed);
  // The map costs the list's length to make: made only after the searches
  // have cost twice that, so no pattern of searches and changes costs more
  // than a constant times the searches alone.
  m_stepsSinceChange += steps;
  if (m_stepsSinceChange > 2 * m_items.size() + 64) {
    m_places = std::make_unique<std::unordered_map<QVDomNode*, int>>();
    m_places->reserve(m_items.size());
    for (std::size_t k = 0; k < m_items.size(); ++k) m_places->emplace(m_items[k], int(k));
    qv::g_listSearchSteps.fetch_add(uint64_t(m_items.size()), std::memory_order_relaxed);
  }
  return it == m_items.end() ? -1 : int(it - m_items.begin());
}

int XNodeList::IndexOfNear(QVDomNode* node, int near) const {
  for (int k : {near, near + 1, near - 1})
    if (k >= 0 && size_t(k) < m_items.size() && m_items[size_t(k)] == node) return k;
  return IndexOf(node);
}

QVDomNode* XNodeList::First() {
  m_cursor = 0;
  return Next();
}

QVDomNode* XNodeList::Next() {
  if (m_cursor >= m_items.size()) return nullptr;
  return m_items[m_cursor++];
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
