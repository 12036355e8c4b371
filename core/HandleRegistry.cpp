#include "core/HandleRegistry.h"

#include <unordered_map>

#include "platform/ResetRegistry.h"

namespace {

constexpr uint32_t kLastId = 0x7FFFFFFFu;

struct Entry {
  uint32_t id;
  THandleKind kind;
};

struct Registry;
// The registry while it exists: null before the first registration and
// after static destruction reached it (objects destroyed later, such as
// the shared empty node list, then have nothing to leave).
Registry* g_registry = nullptr;

struct Registry {
  Registry() { g_registry = this; }
  ~Registry() { g_registry = nullptr; }
  std::unordered_map<const void*, Entry> byObject;
  std::unordered_map<uint32_t, const void*> byId;
};

// Ids are never given again in the process, so the counter is apart from
// the maps and survives resets.
uint32_t g_nextId = 1;

Registry& TheRegistry() {
  static Registry registry;
  static const bool resetRegistered = [] {
    qv::RegisterReset("DOM handle registry", [] {
      if (!g_registry) return;
      g_registry->byObject.clear();
      g_registry->byId.clear();
    });
    return true;
  }();
  (void)resetRegistered;
  return registry;
}

}  // namespace

uint32_t RegisterHandle(const void* object, THandleKind kind) {
  if (!object || kind == THandleKind::kNone) return 0;
  Registry& r = TheRegistry();
  auto found = r.byObject.find(object);
  if (found != r.byObject.end()) {
    if (found->second.kind == kind) return found->second.id;
    r.byId.erase(found->second.id);
    r.byObject.erase(found);
  }
  if (g_nextId > kLastId) return 0;
  const uint32_t id = g_nextId++;
  r.byObject.emplace(object, Entry{id, kind});
  r.byId.emplace(id, object);
  return id;
}

THandleKind HandleKindOf(const void* object) {
  if (!object) return THandleKind::kNone;
  const Registry& r = TheRegistry();
  auto found = r.byObject.find(object);
  return found == r.byObject.end() ? THandleKind::kNone : found->second.kind;
}

uint32_t HandleIdOf(const void* object) {
  const Registry& r = TheRegistry();
  auto found = r.byObject.find(object);
  return found == r.byObject.end() ? 0 : found->second.id;
}

const void* HandleOfId(uint32_t id, THandleKind kind) {
  const Registry& r = TheRegistry();
  auto found = r.byId.find(id);
  if (found == r.byId.end()) return nullptr;
  return HandleKindOf(found->second) == kind ? found->second : nullptr;
}

void ForgetHandle(const void* object) {
  if (!g_registry || g_registry->byObject.empty()) return;
  Registry& r = *g_registry;
  auto found = r.byObject.find(object);
  if (found == r.byObject.end()) return;
  r.byId.erase(found->second.id);
  r.byObject.erase(found);
}

size_t HandleCount() { return TheRegistry().byObject.size(); }

uint32_t NextHandleId() { return g_nextId; }
