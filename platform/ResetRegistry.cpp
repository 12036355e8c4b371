#include "platform/ResetRegistry.h"

#include <dlfcn.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {
struct Entry {
  std::string name;
  std::function<void()> reset;
  const void* module;  // load address of the module that registered it
};
std::vector<Entry>& Entries() {
  // Never destroyed: libraries unloaded as the process ends take their
  // resets out after the program's static objects are gone.
  static auto* entries = new std::vector<Entry>;
  return *entries;
}

// State made on first use registers its reset then, which may happen on a
// worker thread (the registration program's network attempt).
std::mutex& Lock() {
  static std::mutex mutex;
  return mutex;
}

const void* ModuleOf(const void* address) {
  Dl_info info{};
  return address && ::dladdr(address, &info) ? info.dli_fbase : nullptr;
}

void Register(const char* name, std::function<void()> reset, const void* module) {
  std::lock_guard lock(Lock());
  for (Entry& e : Entries()) {
    if (e.name == name) {
      e.reset = std::move(reset);
      e.module = module;
      return;
    }
  }
  Entries().push_back({name, std::move(reset), module});
}
}  // namespace

__attribute__((noinline)) void RegisterReset(const char* name, std::function<void()> reset) {
  Register(name, std::move(reset), ModuleOf(__builtin_return_address(0)));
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

void RunModuleResets(const void* anchor) {
  const void* module = ModuleOf(anchor);
  if (!module) return;
  std::vector<Entry> copy;
  {
    std::lock_guard lock(Lock());
    copy = Entries();
  }
  for (auto it = copy.rbegin(); it != copy.rend(); ++it)
    if (it->module == module && it->reset) it->reset();
}

void UnregisterModuleResets(const void* anchor) {
  const void* module = ModuleOf(anchor);
  if (!module) return;
  std::lock_guard lock(Lock());
  std::erase_if(Entries(), [&](const Entry& e) { return e.module == module; });
}

}  // namespace qv
