// The DOM NodeList and NamedNodeMap. Both keep interface pointers, never
// the nodes themselves, and carry the interface of the document they
// belong to (null when none), which the DOM bridge checks.
//
// A list never answers a node that is gone. A node's child list knows the
// node whose children it shows and is brought up to date before it
// answers; a list a document hands out (getElementsByTagName, the nodes
// of an event) is a snapshot that drops each node that has been freed
// since it was filled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/DomInterface.h"
#include "core/HandleRegistry.h"
#include "platform/wintypes.h"

class XDomNode;

class XNodeList : public QVDomNodeList {
 public:
  // What a list holds: the children of one node (made by that node), or a
  // snapshot of nodes that lives apart from them.
  enum TKind { kChildren, kSnapshot };

  explicit XNodeList(QVDomNode* ownerDocument = nullptr, TKind kind = kChildren);
  // A handle the bridge gave out for the list ends with it.
  ~XNodeList();
  XNodeList(const XNodeList&) = delete;
  XNodeList& operator=(const XNodeList&) = delete;

  // The one empty list of the process, answered by nodes without children.
  // It never changes: the changing operations ignore it.
  static XNodeList* SharedEmpty();

  static XNodeList* FromInterface(QVDomNodeList* list) { return static_cast<XNodeList*>(list); }

  int getLength() const {
    Settle();
    return int(Size());
  }
  // Null when the index is out of range.
  QVDomNode* item(int index) const;

  // The node whose children the list shows (a child list), asked to bring
  // the list up to date before the list answers through its interface.
  void SetSource(XDomNode* node) { m_source = node; }
  XDomNode* GetSource() const { return m_source; }
  // The node's children changed since the list was filled: the stamp is
  // dropped, and the node fills the list again before it is read.
  void MarkSourceChanged() { m_hasStamp = false; }

  QVDomNode* GetOwnerDocument() const { return m_ownerDocument; }
  void SetOwnerDocument(QVDomNode* document);

  void Append(QVDomNode* node);
  void Prepend(QVDomNode* node);
  // Puts the node before the entry now at the index (at the end for the
  // length or more, first for less than 0).
  void InsertAt(int index, QVDomNode* node);
  // Unlinks the entry at the index; FALSE when there is none.
  BOOL RemoveAt(int index);
  // Unlinks the first occurrence; FALSE when the node is not in the list.
  BOOL Remove(QVDomNode* node);
  QVDomNode* RemoveHead();
  void Clear();
  int Count() const { return getLength(); }
  BOOL Contains(QVDomNode* node) const;
  // The index of the first occurrence, -1 when none. Once searches have
  // visited more entries than twice the list's length since the list was
  // filled, it keeps a map of the entries' places, which its own edits
  // keep up: asking a long list for each of its entries in turn costs a
  // constant each, and so does asking between edits.
  int IndexOf(QVDomNode* node) const;
  // The same, looked for first at the index given and beside it: a walk
  // from one entry to the next finds each in a step.
  int IndexOfNear(QVDomNode* node, int near) const;

  // A walk through the list's cursor: First, then Next until null.
  QVDomNode* First();
  QVDomNode* Next();

  // For the node whose children the list shows: the stamp records what the
  // list was filled from (a count of changes of the node's own children),
  // so that the node can tell whether the list still shows them. Clear
  // drops it.
  BOOL HasSourceStamp() const { return m_hasStamp; }
  uint32_t GetSourceStamp() const { return m_stamp; }
  void SetSourceStamp(uint32_t stamp) {
    m_stamp = stamp;
    m_hasStamp = true;
  }

  // Entries appended to any list of the process (a counter for tests of
  // what list upkeep costs).
  static uint64_t EntriesAppended();
  // Entries written into any list of the process: appended, inserted, or
  // moved to make room or close a gap (a counter for tests of what edits
  // in the middle of a list cost).
  static uint64_t EntriesMoved();

 protected:
  bool IsShared() const { return this == SharedEmpty(); }

 private:
  // The entries sit in m_slots with one gap, [m_gapStart, m_gapEnd), left
  // where the last edit in the middle happened: an edit next to the last
  // one moves no entries, an edit elsewhere moves those between the two
  // places. A gap that reaches the end is given back, so appends go to
  // the end of the vector.
  std::size_t Size() const { return m_slots.size() - GapLength(); }
  std::size_t GapLength() const { return m_gapEnd - m_gapStart; }
  std::size_t SlotOf(std::size_t index) const { return index < m_gapStart ? index : index + GapLength(); }
  std::size_t IndexOfSlot(std::size_t slot) const { return slot < m_gapStart ? slot : slot - GapLength(); }
  QVDomNode* At(std::size_t index) const { return m_slots[SlotOf(index)]; }
  // Moves the gap so that it starts at the index; opens one when there is
  // none, large enough that the cost of opening it is shared by many edits.
  void MoveGapTo(std::size_t index);
  void OpenGapAt(std::size_t index);
  void CloseEmptyTail();
  // The entry at SLOT now sits at another slot: the map follows it.
  void Moved(QVDomNode* node, std::size_t slot);
  // A node now at SLOT; FALSE (and the map dropped for good) when it was
  // listed already, since a map holds one place per node.
  void Placed(QVDomNode* node, std::size_t slot);
  void BuildPlaces() const;

  // A snapshot drops the nodes freed since it last looked (before any
  // read or change).
  void Settle() const {
    if (m_kind == kSnapshot) DropFreedNodes();
  }
  static void DropFreedNodes();
  // Keeps the entries that are not in the set; the cursor stays on the
  // entry it would have returned next.
  void KeepLiveEntries(const void* freed);
  // A snapshot records which nodes it holds, so that a node's end is
  // noted only when some snapshot holds it.
  void Listed(QVDomNode* node) const;
  void Unlisted(QVDomNode* node) const;

  std::vector<QVDomNode*> m_slots;
  std::size_t m_gapStart = 0;
  std::size_t m_gapEnd = 0;
  std::size_t m_cursor = 0;
  QVDomNode* m_ownerDocument;
  XDomNode* m_source = nullptr;
  TKind m_kind;
  // Slots by node, made on demand.
  mutable std::unique_ptr<std::unordered_map<QVDomNode*, std::size_t>> m_places;
  mutable std::size_t m_stepsSinceChange = 0;
  uint32_t m_stamp = 0;
  bool m_hasStamp = false;
  // A node is listed twice: no map until the list is cleared.
  mutable bool m_repeats = false;
};

class XNamedNodeMap : public QVDomNamedNodeMap {
 public:
  explicit XNamedNodeMap(QVDomNode* ownerDocument = nullptr);
  ~XNamedNodeMap() { ForgetHandle(this); }
  XNamedNodeMap(const XNamedNodeMap&) = delete;
  XNamedNodeMap& operator=(const XNamedNodeMap&) = delete;

  static XNamedNodeMap* FromInterface(QVDomNamedNodeMap* map) { return static_cast<XNamedNodeMap*>(map); }

  // The first entry whose node name is the text, byte for byte; null when none.
  QVDomNode* getNamedItem(const char* name) const;
  // Replaces the entry of the same name (or appends); returns the node it
  // replaced, or null. -7 read-only map, -4 node of another document,
  // -10 attribute that answers a parent.
  QVDomNode* setNamedItem(QVDomNode* node);
  int getLength() const { return int(m_items.size()); }
  QVDomNode* item(int index) const;
  // Unlinks and returns the entry of that name: -7 read-only map, -8 none.
  QVDomNode* removeNamedItem(const char* name);

  QVDomNode* GetOwnerDocument() const { return m_ownerDocument; }
  // An element that moves into a document moves its map with it.
  void SetOwnerDocument(QVDomNode* document) { m_ownerDocument = document; }
  BOOL IsReadOnly() const { return m_readOnly; }
  void SetReadOnly(BOOL readOnly) { m_readOnly = readOnly != FALSE; }
  // An element's map holds its two defaults and what was read: room for
  // four at the first entry spares the growth steps of a short map.
  void Append(QVDomNode* node) {
    if (m_items.empty()) m_items.reserve(4);
    m_items.push_back(node);
  }

 private:
  std::vector<QVDomNode*> m_items;
  QVDomNode* m_ownerDocument;
  bool m_readOnly = false;
};
