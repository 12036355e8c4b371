// The class library's doubly linked lists of object and untyped pointers,
// addressed by POSITION handles. The lists never own their elements.
#pragma once

#include "platform/CObject.h"
#include "platform/Debug.h"

struct __POSITION {};
typedef __POSITION* POSITION;

namespace qv {

// Shared implementation of CObList and CPtrList over the element type T.
template <class T>
class LinkedPtrList {
 public:
  LinkedPtrList() = default;
  LinkedPtrList(const LinkedPtrList&) = delete;
  LinkedPtrList& operator=(const LinkedPtrList&) = delete;
  ~LinkedPtrList() { RemoveAll(); }

  int GetCount() const { return count_; }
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
  void SetAt(POSITION pos, T element) { AsNode(pos)->data = element; }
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
    for (; n; n = n->next)
      if (n->data == element) return Pos(n);
    return nullptr;
  }
  POSITION FindIndex(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    Node* n = head_;
    while (index-- > 0) n = n->next;
    return Pos(n);
  }

 private:
  struct Node : __POSITION {
    Node* next;
    Node* prev;
    T data;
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
    return n;
  }
  T Unlink(Node* n) {
    (n->prev ? n->prev->next : head_) = n->next;
    (n->next ? n->next->prev : tail_) = n->prev;
    T data = n->data;
    delete n;
    --count_;
    return data;
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;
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
