// Debug checks of preconditions. ASSERT reports a broken precondition in
// Debug builds and compiles to nothing in Release builds; the code after it
// must still do nothing harmful, because a Release build goes on.
#pragma once

namespace qv {

// Called on a failed ASSERT. The default handler writes the failed
// expression to standard error and aborts; tests install their own handler
// to count failures and check that the code then goes on safely.
using AssertHandler = void (*)(const char* file, int line, const char* expression);
AssertHandler SetAssertHandler(AssertHandler handler);
void AssertFailed(const char* file, int line, const char* expression);

}  // namespace qv

#ifdef NDEBUG
#define ASSERT(cond) ((void)0)
#define VERIFY(cond) ((void)(cond))
#else
#define ASSERT(cond) ((cond) ? (void)0 : ::qv::AssertFailed(__FILE__, __LINE__, #cond))
#define VERIFY(cond) ASSERT(cond)
#endif
