#include "platform/ResetRegistry.h"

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
}  // namespace

void RegisterReset(const char* name, std::function<void()> reset) {
  for (Entry& e : Entries()) {
    if (e.name == name) {
      e.reset = std::move(reset);
      return;
    }
  }
  Entries().push_back({name, std::move(reset)});
}

void UnregisterReset(const char* name) {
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
  std::vector<Entry> copy = Entries();
  for (auto it = copy.rbegin(); it != copy.rend(); ++it)
    if (it->reset) it->reset();
}

}  // namespace qv
