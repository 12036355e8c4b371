// A stack whose entries are immutable once pushed and shared between the
// stack and its copies: copying the stack copies one reference, however
// deep it is, so a snapshot of the layout's state at every line costs a
// constant. Changing the top entry copies that entry alone first when a
// copy still shares it (copy on write).
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

template <class T>
class TFmtSharedStack {
 public:
  TFmtSharedStack() = default;
  TFmtSharedStack(const TFmtSharedStack&) = default;
  TFmtSharedStack& operator=(const TFmtSharedStack& other) {
    if (this != &other) {
      Clear();
      m_top = other.m_top;
    }
    return *this;
  }
  ~TFmtSharedStack() { Clear(); }

  bool Empty() const { return !m_top; }
  size_t Size() const { return m_top ? m_top->depth : 0; }
  const T& Top() const { return m_top->value; }

  // The top entry, to be changed: copied first when another stack shares it.
  T& MutableTop() {
    if (m_top.use_count() > 1) m_top = std::make_shared<Entry>(T(m_top->value), m_top->below);
    return m_top->value;
  }

  void Push(T value) { m_top = std::make_shared<Entry>(std::move(value), std::move(m_top)); }

  // Removes the top entry; it is freed when no other stack shares it.
  void Drop() {
    std::shared_ptr<Entry> top = std::move(m_top);
    m_top = top->below;
  }

  // The entries no other stack shares are freed one by one, so a deep
  // stack never frees its entries recursively.
  void Clear() {
    while (m_top && m_top.use_count() == 1) {
      std::shared_ptr<Entry> below = std::move(m_top->below);
      m_top = std::move(below);
    }
    m_top.reset();
  }

  // Calls f with every entry, oldest first.
  template <class F>
  void ForEachOldestFirst(F f) const {
    std::vector<const T*> entries;
    entries.reserve(Size());
    for (const Entry* e = m_top.get(); e; e = e->below.get()) entries.push_back(&e->value);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) f(**it);
  }

 private:
  struct Entry {
    Entry(T v, std::shared_ptr<Entry> b) : value(std::move(v)), below(std::move(b)), depth(below ? below->depth + 1 : 1) {}
    T value;
    std::shared_ptr<Entry> below;
    size_t depth;
  };
  std::shared_ptr<Entry> m_top;
};
