// A stack whose entries are immutable once shared between the stack and
// its copies: copying the stack copies one reference, however deep it is,
// so a snapshot of the layout's state at every line costs a constant.
// Entries pushed since the stack was last copied stay in a vector of the
// stack's own (pushing and dropping them allocates nothing, and most groups
// open and close between two copies); a copy first moves them into shared
// entries, each entry at most once. Changing the top entry when it is
// shared moves a copy of it back into the stack's own part (copy on write).
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

template <class T>
class TFmtSharedStack {
 public:
  TFmtSharedStack() = default;
  TFmtSharedStack(const TFmtSharedStack& other) : m_shared(other.Share()) {}
  TFmtSharedStack& operator=(const TFmtSharedStack& other) {
    if (this != &other) {
      std::shared_ptr<Entry> top = other.Share();
      Clear();
      m_shared = std::move(top);
    }
    return *this;
  }
  ~TFmtSharedStack() { Clear(); }

  bool Empty() const { return m_own.empty() && !m_shared; }
  size_t Size() const { return m_own.size() + (m_shared ? m_shared->depth : 0); }
  const T& Top() const { return m_own.empty() ? m_shared->value : m_own.back(); }

  // The top entry, to be changed: a shared top is replaced by a copy of
  // the stack's own first.
  T& MutableTop() {
    if (m_own.empty()) {
      std::shared_ptr<Entry> top = std::move(m_shared);
      m_shared = top->below;
      m_own.push_back(T(top->value));
    }
    return m_own.back();
  }

  void Push(T value) { m_own.push_back(std::move(value)); }

  // Removes the top entry; a shared one is freed when no other stack
  // shares it.
  void Drop() {
    if (!m_own.empty()) {
      m_own.pop_back();
      return;
    }
    std::shared_ptr<Entry> top = std::move(m_shared);
    m_shared = top->below;
  }

  // The shared entries no other stack shares are freed one by one, so a
  // deep stack never frees its entries recursively.
  void Clear() {
    m_own.clear();
    while (m_shared && m_shared.use_count() == 1) {
      std::shared_ptr<Entry> below = std::move(m_shared->below);
      m_shared = std::move(below);
    }
    m_shared.reset();
  }

  // Calls f with every entry, oldest first.
  template <class F>
  void ForEachOldestFirst(F f) const {
    std::vector<const T*> entries;
    entries.reserve(Size());
    for (const Entry* e = m_shared.get(); e; e = e->below.get()) entries.push_back(&e->value);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) f(**it);
    for (const T& value : m_own) f(value);
  }

 private:
  struct Entry {
    Entry(T v, std::shared_ptr<Entry> b) : value(std::move(v)), below(std::move(b)), depth(below ? below->depth + 1 : 1) {}
    T value;
    std::shared_ptr<Entry> below;
    size_t depth;
  };

  // The whole stack as shared entries: the stack's own entries move into
  // shared ones, oldest first. The stack reads the same before and after.
  std::shared_ptr<Entry> Share() const {
    for (T& value : m_own) m_shared = std::make_shared<Entry>(std::move(value), std::move(m_shared));
    m_own.clear();
    return m_shared;
  }

  // Oldest first, above the shared entries.
  mutable std::vector<T> m_own;
  mutable std::shared_ptr<Entry> m_shared;
};
