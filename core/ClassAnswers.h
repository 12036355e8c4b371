// Yes-or-no answers about an object's C++ class that are asked very often
// and cost much to work out each time: a dynamic_cast that fails walks the
// object's whole class hierarchy, and one that succeeds compares type names
// on its way. The answer depends only on the object's most derived class,
// so it is worked out once per class and kept in a small table keyed by the
// class's type identity.
//
// Each table is its own function-local array of words, one class per slot
// (the type identity with the answer in its low bit); a slot that two
// classes share holds the one asked last. Words are read and written whole,
// so a table shared by threads never hands out half an entry.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

template <class Question>
class TClassAnswers {
 public:
  // The answer for the object's class: from the table, or worked out by
  // Question::Ask(object) and kept.
  template <class T>
  static bool For(const T& object) {
    static_assert(alignof(std::type_info) > 1, "the answer lives in the low bit of the type identity");
    const auto identity = reinterpret_cast<uintptr_t>(&typeid(object));
    std::atomic<uintptr_t>& slot = Slots()[(identity >> 4) % kSlots];
    const uintptr_t known = slot.load(std::memory_order_relaxed);
    if ((known & ~uintptr_t(1)) == identity) return known & 1;
    const bool answer = Question::Ask(object);
    slot.store(identity | (answer ? 1 : 0), std::memory_order_relaxed);
    return answer;
  }

 private:
  static constexpr size_t kSlots = 64;
  static std::atomic<uintptr_t>* Slots() {
    static std::atomic<uintptr_t> slots[kSlots];
    return slots;
  }
};
