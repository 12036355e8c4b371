// Work that another thread does for the window thread and whose end it
// posts back. PostMessage may be called from any thread: a post from
// another thread goes to a locked inbox that wakes the window thread's
// loop, and the loop takes it in the order of arrival (a post to a window
// that is gone by then is dropped). Every other call of the window layer
// belongs to the window thread (the process's main thread).
//
// While work is in flight, a modal loop with nothing to deliver waits for
// posts in slices of 50 ms, giving the dialog driver a turn between
// slices, and never applies the default answer: the dialog waits for the
// work's own end, as it would for a person.
#pragma once

#include <atomic>

namespace qv {

class WorkInFlight {
 public:
  WorkInFlight();  // the work begins
  ~WorkInFlight();  // ends it, if End has not
  WorkInFlight(const WorkInFlight&) = delete;
  WorkInFlight& operator=(const WorkInFlight&) = delete;
  // Ends the work; once only, from any thread. Post the work's result
  // before ending it, so that the loop never sees the work ended without
  // its post.
  void End();

 private:
  std::atomic<bool> ended_{false};
};

// How many pieces of work are in flight.
int WorkInFlightCount();
// Whether the calling thread is the window thread.
bool IsWindowThread();

}  // namespace qv
