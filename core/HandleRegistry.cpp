#include "core/HandleRegistry.h"

#include <unordered_map>

#include "platform/ResetRegistry.h"

namespace {

constexpr uint32_t kLastId = 0x7FFFFFFFu;

struct Entry {
  uint32_t id;
  THandleKind kind;
};

struct Registry {
  std::unordered_map<const void*, Entry> byObject;
  std::unordered_map<uint32_t, const void*> byId;
  // Ids are never given again in the process, so the counter survives
  // resets.
  uint32_t nextId = 1;
};

// Made on first use and never destroyed: objects that outlive static
// destruction (the shared empty node list) still leave it safely.
Registry& TheRegistry() {
  static Registry* registry = [] {
    auto* r = new Registry;
    qv::RegisterReset("DOM handle registry", [] {
      TheRegistry().byObject.clear();
      TheRegistry().byId.clear();
    });
    return r;
  }();
  return *registry;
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
  if (r.nextId > kLastId) return 0;
  const uint32_t id = r.nextId++;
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
  Registry& r = TheRegistry();
  if (r.byObject.empty()) return;
  auto found = r.byObject.find(object);
  if (found == r.byObject.end()) return;
  r.byId.erase(found->second.id);
  r.byObject.erase(found);
}

size_t HandleCount() { return TheRegistry().byObject.size(); }

uint32_t NextHandleId() { return TheRegistry().nextId; }
