#include "platform/ResetRegistry.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {
struct Entry {
  std::string name;
  std::function<void()> reset;
};
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}
// State made on first use registers its reset then, which may happen on a
// worker thread (the registration program's network attempt).
std::mutex& Lock() {
  static std::mutex mutex;
  return mutex;
}
}  // namespace

void RegisterReset(const char* name, std::function<void()> reset) {
  std::lock_guard lock(Lock());
  for (Entry& e : Entries()) {
    if (e.name == name) {
      e.reset = std::move(reset);
      return;
    }
  }
  Entries().push_back({name, std::move(reset)});
}

void UnregisterReset(const char* name) {
  std::lock_guard lock(Lock());
  auto& entries = Entries();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->name == name) {
      entries.erase(it);
      return;
    }
  }
}

void RunAllResets() {
  // Copy first: a reset may register or unregister others.
  std::vector<Entry> copy;
  {
    std::lock_guard lock(Lock());
    copy = Entries();
  }
  for (auto it = copy.rbegin(); it != copy.rend(); ++it)
    if (it->reset) it->reset();
}

}  // namespace qv
