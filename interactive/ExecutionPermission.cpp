#include "interactive/ExecutionPermission.h"

#include "platform/Profile.h"
#include "platform/ResetRegistry.h"

namespace {

int g_permission = kExecuteNever;

void EnsureResetRegistered() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  qv::RegisterReset("execution permission", [] { g_permission = kExecuteNever; });
}

}  // namespace

int GetExecutionPermission() { return g_permission; }

void SetExecutionPermission(int value) {
  EnsureResetRegistered();
  g_permission = value;
}

int EffectiveExecutionPermission() {
  return g_permission == kExecuteWithoutAsking || g_permission == kExecuteAfterAsking ? g_permission : kExecuteNever;
}

// The stored value is kept as written (the options page shows it); only its
// use is bounded, by EffectiveExecutionPermission.
int LoadExecutionPermission() {
  SetExecutionPermission(int(GetProfileInt("Settings", "ExecutionPermission", kExecuteNever)));
  return g_permission;
}

void SaveExecutionPermission() { WriteProfileInt("Settings", "ExecutionPermission", g_permission); }
