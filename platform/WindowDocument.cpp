/*
 * Keeps one process-wide list pairing window handles with the objects that answer for them,
 * changed and searched under a single lock, holding bare pointers it doesn't own.
 */
#include "platform/WindowDocument.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/ResetRegistry.h"
#include "platform/winuser.h"

namespace qv {
namespace {

// A process shows a handful of plug-in windows at most.
struct Registered {
  std::mutex lock;
  std::vector<std::pair<HWND, IWindowDocument*>> entries;
  bool resetRegistered = false;
};

Registered& R() {
  static Registered registered;
  return registered;
}

}  // namespace

void RegisterWindowDocument(HWND window, IWindowDocument* document) {
  Registered& r = R();
  std::lock_guard<std::mutex> hold(r.lock);
  if (!r.resetRegistered) {
    r.resetRegistered = true;
    RegisterReset("platform.windowdocument", [] {
      Registered& again = R();
      std::lock_guard<std::mutex> held(again.lock);
      again.entries.clear();
    });
  }
  // Matches on either side go first, so neither a window nor an object is listed twice: with (A,
  // x) and (B, y) held, registering (A, y) leaves only (A, y).
  std::erase_if(r.entries, [&](const auto& e) { return e.first == window || e.second == document; });
  if (window && document) r.entries.emplace_back(window, document);
}

void UnregisterWindowDocument(IWindowDocument* document) {
  Registered& r = R();
  std::lock_guard<std::mutex> hold(r.lock);
  std::erase_if(r.entries, [&](const auto& e) { return e.second == document; });
}

IWindowDocument* WindowDocumentOf(HWND window) {
  // A destroyed window gets null even while its entry is still listed.
  if (!window || !IsWindow(window)) return nullptr;
  Registered& r = R();
  std::lock_guard<std::mutex> hold(r.lock);
  for (const auto& [w, document] : r.entries)
    if (w == window) return document;
  return nullptr;
}

}  // namespace qv
