// A library that registers resets, loaded and unloaded by the reset
// registry's test as a host loads and unloads the plug-in.
#include "platform/ResetRegistry.h"

namespace {
int* g_counter = nullptr;
void Anchor() {}
}  // namespace

extern "C" void QvResetModuleStart(int* counter) {
  g_counter = counter;
  qv::RegisterReset("test.module.a", [] { ++*g_counter; });
  qv::RegisterReset("test.module.b", [] { ++*g_counter; });
}

extern "C" void QvResetModuleExit() { qv::RunModuleResets(reinterpret_cast<const void*>(&Anchor)); }

// Unloading takes the library's resets out of the registry.
__attribute__((destructor)) static void Unloaded() { qv::UnregisterModuleResets(reinterpret_cast<const void*>(&Anchor)); }
