// Private to the window layer: the inbox of messages posted from other
// threads and the count of work in flight (platform/WorkInFlight.h).
#pragma once

#include <vector>

#include "platform/winuser.h"

namespace qv::win {

struct CrossThreadPost {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// From another thread: queues the post and wakes the window thread.
void PostFromOtherThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// On the window thread: the posts that arrived, oldest first.
std::vector<CrossThreadPost> TakeCrossThreadPosts();
// Whether a post has arrived or work is in flight, so that something may
// still arrive without anyone acting.
bool CrossThreadWorkPending();
// Waits until a post arrives, the work in flight ends or the time runs out.
void WaitForCrossThreadPost(int milliseconds);
// Drops the posts not yet taken (the reset registry).
void DropCrossThreadPosts();

}  // namespace qv::win
