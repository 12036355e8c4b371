// The class library's doubly linked lists of object and untyped pointers,
// addressed by POSITION handles. The lists never own their elements.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/CObject.h"
#include "platform/Debug.h"
#include "platform/SmallBlocks.h"

struct __POSITION {};
typedef __POSITION* POSITION;

namespace qv {

// Elements visited by searches of any list (Find, FindIndex) since the
// process started: a walk that searches the list it walks shows here as a
// count that grows with the square of the list's length.
extern std::atomic<uint64_t> g_listSearchSteps;

// Shared implementation of CObList and CPtrList over the element type T.
template <class T>
class LinkedPtrList {
 public:
  LinkedPtrList() = default;
  LinkedPtrList(const LinkedPtrList&) = delete;
  LinkedPtrList& operator=(const LinkedPtrList&) = delete;
  ~LinkedPtrList() { RemoveAll(); }

  int GetCount() const { return count_; }
  // Grows at every insertion, removal and replacement: a record of the
  // list's positions made when it read N holds while it still reads N.
  uint32_t GetChangeCount() const { return changes_; }
  int GetSize() const { return count_; }
  BOOL IsEmpty() const { return count_ == 0; }

  // The head and tail of an empty list do not exist: null after the assert.
  T GetHead() const {
    ASSERT(head_ != nullptr);
    return head_ ? head_->data : nullptr;
  }
  T GetTail() const {
    ASSERT(tail_ != nullptr);
    return tail_ ? tail_->data : nullptr;
  }
  T RemoveHead() {
    ASSERT(head_ != nullptr);
    return head_ ? Unlink(head_) : nullptr;
  }
  T RemoveTail() {
    ASSERT(tail_ != nullptr);
    return tail_ ? Unlink(tail_) : nullptr;
  }

  POSITION AddHead(T element) { return InsertNode(nullptr, head_, element); }
  POSITION AddTail(T element) { return InsertNode(tail_, nullptr, element); }
  void RemoveAll() {
    while (head_) Unlink(head_);
  }

  POSITION GetHeadPosition() const { return Pos(head_); }
  POSITION GetTailPosition() const { return Pos(tail_); }
  // Returns the element at pos and moves pos to the next (previous) node.
  T GetNext(POSITION& pos) const {
    Node* n = AsNode(pos);
    pos = Pos(n->next);
    return n->data;
  }
  T GetPrev(POSITION& pos) const {
    Node* n = AsNode(pos);
    pos = Pos(n->prev);
    return n->data;
  }
  T GetAt(POSITION pos) const { return AsNode(pos)->data; }
  void SetAt(POSITION pos, T element) {
    AsNode(pos)->data = element;
    ++changes_;
  }
  void RemoveAt(POSITION pos) { Unlink(AsNode(pos)); }

  // A null position inserts at the head (InsertBefore) or tail (InsertAfter).
  POSITION InsertBefore(POSITION pos, T element) {
    if (!pos) return AddHead(element);
    Node* n = AsNode(pos);
    return InsertNode(n->prev, n, element);
  }
  POSITION InsertAfter(POSITION pos, T element) {
    if (!pos) return AddTail(element);
    Node* n = AsNode(pos);
    return InsertNode(n, n->next, element);
  }

  // First node holding the element, searching after startAfter when given.
  POSITION Find(T element, POSITION startAfter = nullptr) const {
    Node* n = startAfter ? AsNode(startAfter)->next : head_;
    uint64_t steps = 0;
    for (; n; n = n->next, ++steps)
      if (n->data == element) break;
    g_listSearchSteps.fetch_add(steps, std::memory_order_relaxed);
    return Pos(n);
  }
  // From the nearer end.
  POSITION FindIndex(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    Node* n;
    int steps;
    if (index <= count_ / 2) {
      steps = index;
      for (n = head_; index-- > 0;) n = n->next;
    } else {
      steps = count_ - 1 - index;
      for (n = tail_; ++index < count_;) n = n->prev;
    }
    g_listSearchSteps.fetch_add(uint64_t(steps), std::memory_order_relaxed);
    return Pos(n);
  }
  // Searches from both ends at once: an element near either end is found
  // in a few steps.
  POSITION FindFromEnds(T element) const {
    Node* front = head_;
    Node* back = tail_;
    uint64_t steps = 0;
    POSITION found = nullptr;
    for (; front; front = front->next, back = back->prev, steps += 2) {
      if (front->data == element) {
        found = Pos(front);
        break;
      }
      if (back->data == element) {
        found = Pos(back);
        break;
      }
      if (front == back || front->next == back) break;
    }
    g_listSearchSteps.fetch_add(steps, std::memory_order_relaxed);
    return found;
  }

 private:
  // A document's lists hold millions of cells: they come from the small
  // block pools.
  struct Node : __POSITION {
    Node* next;
    Node* prev;
    T data;
    static void* operator new(std::size_t size) { return AllocateSmallBlock(size); }
    static void operator delete(void* block, std::size_t size) { FreeSmallBlock(block, size); }
  };

  static POSITION Pos(Node* n) { return n; }
  static Node* AsNode(POSITION pos) { return static_cast<Node*>(pos); }

  POSITION InsertNode(Node* prev, Node* next, T element) {
    Node* n = new Node;
    n->prev = prev;
    n->next = next;
    n->data = element;
    (prev ? prev->next : head_) = n;
    (next ? next->prev : tail_) = n;
    ++count_;
    ++changes_;
    return n;
  }
  T Unlink(Node* n) {
    (n->prev ? n->prev->next : head_) = n->next;
    (n->next ? n->next->prev : tail_) = n->prev;
    T data = n->data;
    delete n;
    --count_;
    ++changes_;
    return data;
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;
  uint32_t changes_ = 0;
};

}  // namespace qv

class CObList : public CObject, public qv::LinkedPtrList<CObject*> {
  DECLARE_DYNAMIC(CObList)
 public:
  explicit CObList(int blockSize = 10) {}
};

class CPtrList : public CObject, public qv::LinkedPtrList<void*> {
  DECLARE_DYNAMIC(CPtrList)
 public:
  explicit CPtrList(int blockSize = 10) {}
};
