/*
 * Sends failed assertions to one replaceable handler, which starts as a default that prints the
 * failure and aborts.
 */
#include "platform/Debug.h"

#include <cstdio>
#include <cstdlib>

namespace qv {
namespace {

void DefaultAssertHandler(const char* file, int line, const char* expression) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, expression);
  std::abort();
}

AssertHandler g_assertHandler = DefaultAssertHandler;

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
  AssertHandler previous = g_assertHandler;
  // Null restores the default, so the pointer stays callable and AssertFailed needs no check.
  g_assertHandler = handler ? handler : DefaultAssertHandler;
  return previous;
}

void AssertFailed(const char* file, int line, const char* expression) {
  g_assertHandler(file, line, expression);
}

}  // namespace qv
