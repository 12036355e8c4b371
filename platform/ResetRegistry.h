// One registry of the resets of process-wide state. A second start of the
// plug-in in the same process and every test fixture run them, so state
// such as symbol tables, registries and caches starts afresh.
//
// Each reset belongs to the loaded module (program or shared library) whose
// code registered it. A library that the host may unload runs only its own
// resets when it exits, and takes them out of the registry when it is
// unloaded, so that no reset of one module runs the code of another, or
// code that is gone.
#pragma once

#include <functional>

namespace qv {

// Registers a reset under a name, from any thread; registering the same
// name again replaces the earlier function. Resets run in the reverse order
// of registration, so state built on other state is torn down first.
void RegisterReset(const char* name, std::function<void()> reset);
void UnregisterReset(const char* name);
void RunAllResets();

// The resets registered by code of the module that holds the address (a
// function or object of that module): run newest first, or taken out of the
// registry.
void RunModuleResets(const void* anchor);
void UnregisterModuleResets(const void* anchor);

}  // namespace qv
