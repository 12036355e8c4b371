// A counted reference to a macro body (TMacroProperty.h). A body lives as
// long as a reference to it does: the properties that define the macro, and
// the token source while an expansion of it, or of one of its arguments, is
// being read. Copying a reference counts once more, destroying or resetting
// it counts once less, and the last one deletes the body.
#pragma once

#include <cstddef>
#include <utility>

class TMacroBody;

class TMacroBodyPtr {
 public:
  TMacroBodyPtr() = default;
  TMacroBodyPtr(std::nullptr_t) {}
  // References the body (null: none).
  explicit TMacroBodyPtr(TMacroBody* body);
  TMacroBodyPtr(const TMacroBodyPtr& other) : TMacroBodyPtr(other.m_body) {}
  TMacroBodyPtr(TMacroBodyPtr&& other) noexcept : m_body(std::exchange(other.m_body, nullptr)) {}
  TMacroBodyPtr& operator=(TMacroBodyPtr other) noexcept {
    std::swap(m_body, other.m_body);
    return *this;
  }
  ~TMacroBodyPtr();

  TMacroBody* get() const { return m_body; }
  TMacroBody* operator->() const { return m_body; }
  explicit operator bool() const { return m_body != nullptr; }
  bool operator==(const TMacroBody* body) const { return m_body == body; }

 private:
  TMacroBody* m_body = nullptr;
};
