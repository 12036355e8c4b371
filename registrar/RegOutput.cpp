/*
 * Sends program text to standard output, or to a replacement sink while one is set. The sink and
 * the mutex guarding it live in one object, built on first use and reached through O().
 */
#include "registrar/RegOutput.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/ResetRegistry.h"

namespace reg {
namespace {

struct Output {
  std::mutex mutex;
  std::function<void(std::string_view)> sink;
};

Output& O() {
  static Output output;
  static bool registered = false;
  if (!registered) {
    registered = true;
    qv::RegisterReset("registrar.output", [] {
      std::lock_guard lock(O().mutex);
      O().sink = nullptr;
    });
  }
  return output;
}

}  // namespace

void Write(std::string_view text) {
  Output& o = O();
  std::lock_guard lock(o.mutex);
  if (o.sink) {
    // Runs with the mutex held, so a sink must not call Write, WriteLine or SetOutputSinkForTest
    // itself.
    o.sink(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void WriteLine(std::string_view text) { Write(std::string(text) + "\n"); }

void SetOutputSinkForTest(std::function<void(std::string_view)> sink) {
  Output& o = O();
  std::lock_guard lock(o.mutex);
  o.sink = std::move(sink);
}

}  // namespace reg
