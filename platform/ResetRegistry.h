// One registry of the resets of process-wide state. A second start of the
// plug-in in the same process and every test fixture run them, so state
// such as symbol tables, registries and caches starts afresh.
#pragma once

#include <functional>

namespace qv {

// Registers a reset under a name, from any thread; registering the same
// name again replaces the earlier function. Resets run in the reverse order
// of registration, so state built on other state is torn down first.
void RegisterReset(const char* name, std::function<void()> reset);
void UnregisterReset(const char* name);
void RunAllResets();

}  // namespace qv
