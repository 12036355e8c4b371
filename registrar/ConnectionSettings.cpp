/*
 * Keeps one settings value behind a mutex and hands it over as whole copies, so a reader gets no
 * half-replaced set; both entry points first make sure the reset to defaults is registered.
 */
#include "registrar/ConnectionSettings.h"

#include <mutex>

#include "platform/ResetRegistry.h"

namespace {

struct Shared {
  std::mutex mutex;
  CConnectionSettings settings;
};

Shared& S() {
  static Shared shared;
  return shared;
}

void RegisterResetOnce() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  qv::RegisterReset("registrar.connection", [] {
    std::lock_guard lock(S().mutex);
    S().settings = CConnectionSettings{};
  });
}

}  // namespace

CConnectionSettings GetConnectionSettings() {
  RegisterResetOnce();
  std::lock_guard lock(S().mutex);
  // The copy is made before the guard releases the mutex.
  return S().settings;
}

void PublishConnectionSettings(const CConnectionSettings& settings) {
  RegisterResetOnce();
  std::lock_guard lock(S().mutex);
  S().settings = settings;
}
