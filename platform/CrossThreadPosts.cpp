/*
 * Other threads hand messages to the window thread through one inbox, whose mutex guards both the
 * queued posts and the count of work in flight. Posting and ending work wake the waiter; starting
 * work does not. Waiting takes nothing out, so until TakeCrossThreadPosts or a drop empties the
 * queue, the next wait returns at once.
 */
#include "platform/CrossThreadPosts.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/WorkInFlight.h"

namespace qv::win {
namespace {

struct Inbox {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<CrossThreadPost> posts;
  int workInFlight = 0;
};

Inbox& I() {
  static Inbox inbox;
  return inbox;
}

}  // namespace

void PostFromOtherThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Inbox& in = I();
  {
    std::lock_guard lock(in.mutex);
    in.posts.push_back({hwnd, message, wParam, lParam});
  }
  in.arrived.notify_all();
}

std::vector<CrossThreadPost> TakeCrossThreadPosts() {
  Inbox& in = I();
  std::lock_guard lock(in.mutex);
  std::vector<CrossThreadPost> taken;
  taken.swap(in.posts);
  return taken;
}

bool CrossThreadWorkPending() {
  Inbox& in = I();
  std::lock_guard lock(in.mutex);
  return !in.posts.empty() || in.workInFlight > 0;
}

void WaitForCrossThreadPost(int milliseconds) {
  Inbox& in = I();
  std::unique_lock lock(in.mutex);
  // The count at entry is the baseline: with two pieces in flight, the end of one ends the wait,
  // while a spurious wake-up does not.
  int work = in.workInFlight;
  in.arrived.wait_for(lock, std::chrono::milliseconds(milliseconds),
                      [&] { return !in.posts.empty() || in.workInFlight != work; });
}

void DropCrossThreadPosts() {
  std::lock_guard lock(I().mutex);
  I().posts.clear();
}

}  // namespace qv::win

namespace qv {

WorkInFlight::WorkInFlight() {
  std::lock_guard lock(win::I().mutex);
  ++win::I().workInFlight;
}

WorkInFlight::~WorkInFlight() { End(); }

void WorkInFlight::End() {
  // Only the first call gets past the exchange, so End followed by the destructor lowers the count
  // once.
  if (ended_.exchange(true)) return;
  {
    std::lock_guard lock(win::I().mutex);
    --win::I().workInFlight;
  }
  win::I().arrived.notify_all();
}

int WorkInFlightCount() {
  std::lock_guard lock(win::I().mutex);
  return win::I().workInFlight;
}

// The window layer lives on the process's main thread, whose thread id is
// the process id.
bool IsWindowThread() { return ::gettid() == ::getpid(); }

}  // namespace qv
