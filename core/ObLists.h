// The object lists of the document model: the class library's linked lists
// with one built-in cursor for walks. TObList owns its elements (deletes
// those still in it when destroyed); XObList and XPtrList do not.
//
// A forward walk is First() then Next() until null; a backward walk is
// Last() then Previous() until null. The cursor belongs to the list, so one
// walk at a time: a nested walk over the same list breaks the outer one.
// Removing any element during a walk is safe: the cursor moves past a
// removed node in the direction of the walk.
//
// Besides the cursor each list remembers one more place, the last element
// that a child walk (Step) answered or that Locate found; unlinking that
// element forgets it. For lists that hold each element once, a walk of n
// elements by Step, or a run of edits next to one another located by
// reference, takes n steps rather than a search of the list for each.
//
// A long list that has been searched for elements far from those places
// (more steps than twice its length) keeps a map from each element to its
// cell, which the edits of this class keep up: Locate then costs a
// constant wherever the element is. An edit through the base list's own
// functions changes the list's change count behind the map's back; the
// map sees that and goes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/CList.h"

namespace qv {

template <class List, class T>
class CursorList : public List {
 public:
  CursorList() = default;

  // Element at a zero-based index; null when out of range.
  T GetAt(int index) const {
    POSITION pos = List::FindIndex(index);
    return pos ? List::GetAt(pos) : nullptr;
  }
  // Replaces the element at the index and returns the previous one; null
  // and no change when out of range.
  T SetAt(int index, T element) {
    POSITION pos = List::FindIndex(index);
    if (!pos) return nullptr;
    T old = List::GetAt(pos);
    SetAtPosition(pos, element);
    return old;
  }
  T AddHead(T element) {
    const bool mapped = PlacesCurrent();
    Linked(element, List::AddHead(element), mapped);
    return element;
  }
  T AddTail(T element) {
    const bool mapped = PlacesCurrent();
    Linked(element, List::AddTail(element), mapped);
    return element;
  }
  // Before the first occurrence of the reference; at the tail when absent.
  T InsertBefore(T reference, T element) {
    POSITION pos = List::Find(reference);
    const bool mapped = PlacesCurrent();
    Linked(element, pos ? List::InsertBefore(pos, element) : List::AddTail(element), mapped);
    return element;
  }
  T InsertBeforeNode(T reference, T element) { return InsertBefore(reference, element); }
  // After the first occurrence of the reference; at the head when absent.
  T InsertAfter(T reference, T element) {
    POSITION pos = List::Find(reference);
    const bool mapped = PlacesCurrent();
    Linked(element, pos ? List::InsertAfter(pos, element) : List::AddHead(element), mapped);
    return element;
  }
  // Before (after) the element at POS, a position of this list; at the
  // head (tail) for null.
  POSITION InsertBeforePosition(POSITION pos, T element) {
    const bool mapped = PlacesCurrent();
    POSITION made = List::InsertBefore(pos, element);
    Linked(element, made, mapped);
    return made;
  }
  POSITION InsertAfterPosition(POSITION pos, T element) {
    const bool mapped = PlacesCurrent();
    POSITION made = List::InsertAfter(pos, element);
    Linked(element, made, mapped);
    return made;
  }
  // Puts the element in the cell at POS, a position of this list.
  void SetAtPosition(POSITION pos, T element) {
    const bool mapped = PlacesCurrent();
    if (mapped) places_->cells.erase(List::GetAt(pos));
    List::SetAt(pos, element);
    Linked(element, pos, mapped);
  }
  // Before the element now at the index; appends when the index is out of range.
  T InsertAt(int index, T element) {
    POSITION pos = List::FindIndex(index);
    const bool mapped = PlacesCurrent();
    Linked(element, pos ? List::InsertBefore(pos, element) : List::AddTail(element), mapped);
    return element;
  }
  // The list must not be empty: null after the assert.
  T RemoveHead() {
    ASSERT(!List::IsEmpty());
    if (List::IsEmpty()) return nullptr;
    return Unlink(List::GetHeadPosition());
  }
  T RemoveTail() {
    ASSERT(!List::IsEmpty());
    if (List::IsEmpty()) return nullptr;
    return Unlink(List::GetTailPosition());
  }
  void RemoveAt(POSITION pos) { Unlink(pos); }
  // Unlinks the first occurrence when present; returns the element passed.
  T Remove(T element) {
    if (POSITION pos = List::Find(element)) Unlink(pos);
    return element;
  }
  // Puts the element in the place of the first occurrence of the
  // reference (nothing when absent); returns the reference.
  T Replace(T reference, T element) {
    if (POSITION pos = List::Find(reference)) SetAtPosition(pos, element);
    return reference;
  }
  // Unlinks every element without deleting it.
  void RemoveAll() {
    List::RemoveAll();
    cursor_ = nullptr;
    walk_ = nullptr;
    places_.reset();
    searchSteps_ = 0;
  }

  // The position of an element in a list that holds each element at most
  // once (the item lists of the document model), null when absent: looked for
  // first at the remembered place and the cursor and beside them, then from
  // both ends of the list. The place found is remembered.
  POSITION Locate(T element) {
    POSITION pos = Near(walk_, element);
    if (!pos) pos = Near(cursor_, element);
    if (!pos) pos = Far(element);
    if (pos) walk_ = pos;
    return pos;
  }

  // The remembered place (null when forgotten), and remembering another:
  // POS must be a position of this list.
  POSITION RememberedPosition() const { return walk_; }
  void Remember(POSITION pos) { walk_ = pos; }

  // One step of a child walk: the element after (before) FROM, or the
  // first (last) for null; null at the end. FOUND tells whether FROM was in
  // the list (null counts as found). The answer's place is remembered, so
  // the next step from it costs nothing to find.
  T Step(T from, bool forward, bool* found = nullptr) {
    if (found) *found = true;
    POSITION pos;
    if (!from) {
      pos = forward ? List::GetHeadPosition() : List::GetTailPosition();
    } else {
      pos = Locate(from);
      if (!pos) {
        if (found) *found = false;
        return nullptr;
      }
      if (forward)
        List::GetNext(pos);
      else
        List::GetPrev(pos);
    }
    if (pos) walk_ = pos;
    return pos ? List::GetAt(pos) : nullptr;
  }

  T First() {
    cursor_ = List::GetHeadPosition();
    forward_ = true;
    return Next();
  }
  T Next() {
    if (!cursor_) return nullptr;
    forward_ = true;
    return List::GetNext(cursor_);
  }
  T Last() {
    cursor_ = List::GetTailPosition();
    forward_ = false;
    return Previous();
  }
  T Previous() {
    if (!cursor_) return nullptr;
    forward_ = false;
    return List::GetPrev(cursor_);
  }

 protected:
  // Unlinks one node, first moving the cursor off it in the walk's direction.
  T Unlink(POSITION pos) {
    if (PlacesCurrent()) {
      places_->cells.erase(List::GetAt(pos));
      ++places_->changes;
    } else {
      places_.reset();
    }
    if (pos == walk_) walk_ = nullptr;
    if (pos == cursor_) {
      if (forward_)
        List::GetNext(cursor_);
      else
        List::GetPrev(cursor_);
    }
    T element = List::GetAt(pos);
    List::RemoveAt(pos);
    return element;
  }

 private:
  // The element at POS or beside it when it is ELEMENT.
  POSITION Near(POSITION pos, T element) const {
    if (!pos) return nullptr;
    if (List::GetAt(pos) == element) return pos;
    POSITION next = pos;
    List::GetNext(next);
    if (next && List::GetAt(next) == element) return next;
    POSITION previous = pos;
    List::GetPrev(previous);
    if (previous && List::GetAt(previous) == element) return previous;
    return nullptr;
  }

  // The map of cells and the change count of the list it was last kept
  // up to.
  struct Places {
    std::unordered_map<T, POSITION> cells;
    uint32_t changes = 0;
  };

  bool PlacesCurrent() const { return places_ && places_->changes == List::GetChangeCount(); }

  // After an insertion at POS: the map takes the new cell when it was
  // current before, and goes when it was not.
  void Linked(T element, POSITION pos, bool mapped) {
    if (!places_) return;
    if (!mapped || !places_->cells.emplace(element, pos).second) {
      // Stale, or an element held twice: a map keeps one cell per element.
      places_.reset();
      return;
    }
    places_->changes = List::GetChangeCount();
  }

  // An element away from the remembered places: through the map when
  // there is a current one, else searched for from both ends; the map is
  // made once such searches have cost twice the list's length.
  POSITION Far(T element) {
    if (PlacesCurrent()) {
      g_listSearchSteps.fetch_add(1, std::memory_order_relaxed);
      auto cell = places_->cells.find(element);
      return cell == places_->cells.end() ? nullptr : cell->second;
    }
    places_.reset();
    const uint64_t before = g_listSearchSteps.load(std::memory_order_relaxed);
    POSITION pos = List::FindFromEnds(element);
    const uint64_t steps = g_listSearchSteps.load(std::memory_order_relaxed) - before;
    searchSteps_ = uint32_t(std::min<uint64_t>(searchSteps_ + steps, UINT32_MAX));
    if (searchSteps_ > 2 * uint64_t(List::GetCount()) + 64) MakePlaces();
    return pos;
  }

  void MakePlaces() {
    searchSteps_ = 0;
    auto places = std::make_unique<Places>();
    places->cells.reserve(std::size_t(List::GetCount()));
    g_listSearchSteps.fetch_add(uint64_t(List::GetCount()), std::memory_order_relaxed);
    for (POSITION pos = List::GetHeadPosition(); pos;) {
      POSITION here = pos;
      if (!places->cells.emplace(List::GetNext(pos), here).second) return;
    }
    places->changes = List::GetChangeCount();
    places_ = std::move(places);
  }

  POSITION cursor_ = nullptr;
  POSITION walk_ = nullptr;
  bool forward_ = true;
  uint32_t searchSteps_ = 0;
  std::unique_ptr<Places> places_;
};

}  // namespace qv

// Owns its elements: the destructor deletes those still in it, head first.
class TObList : public qv::CursorList<CObList, CObject*> {
  DECLARE_DYNCREATE(TObList)
 public:
  TObList() = default;
  ~TObList() override;

  // These return the new node's position (SetAt: the position changed, null
  // when out of range) rather than the element.
  POSITION AddHead(CObject* element) { return CObList::AddHead(element); }
  POSITION AddTail(CObject* element) { return CObList::AddTail(element); }
  POSITION SetAt(int index, CObject* element);
  // The element when it was found and unlinked, else null.
  CObject* Remove(CObject* element);
};

class XObList : public qv::CursorList<CObList, CObject*> {
  DECLARE_DYNAMIC(XObList)
 public:
  XObList() = default;
};

class XPtrList : public qv::CursorList<CPtrList, void*> {
  DECLARE_DYNAMIC(XPtrList)
 public:
  XPtrList() = default;
};
