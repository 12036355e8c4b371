// Drags from other X programs onto our windows, as the XDND protocol
// carries them, kept apart from Xlib so that it can be driven without a
// display. The display turns the source's messages (enter, position,
// leave, drop) and the arrival of the dragged data into calls here, and
// carries out what the receiver asks of it through a Peer: answer a
// position (accept or refuse, action copy), end a drop, fetch the data.
//
// The drop targets under the pointer are asked as OLE asks them: enter
// when the pointer comes over a window with a target, over while it moves
// there, leave when it goes or the drag ends without a drop, drop with the
// text as CF_TEXT in the Windows code page (ending in a zero). A source
// never makes the viewer wait: every step answers at once, a transfer that
// stops moving or takes too long is given up through Tick, and a drop too
// large to take is refused whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/COleDropTarget.h"

namespace qv::win::xdnd {

// X ids (atoms, windows, server times) as plain numbers.
typedef unsigned long XId;

// The protocol version our windows announce; sources that speak less than
// the oldest one we take are not answered.
constexpr int kVersion = 5;
constexpr int kOldestVersion = 3;
// A drop whose text is larger than this is refused, not cut.
constexpr size_t kMaxBytes = size_t(16) << 20;
// A transfer gives up when no data came for this long after the drop or
// the last part, or when it has not ended this long after the drop.
constexpr DWORD kIdleTimeout = 5000;
constexpr DWORD kTransferTimeout = 30000;

// The text types taken, best first: UTF-8 under its two names and as plain
// text (which X programs write in UTF-8), then Latin-1 (STRING).
struct TextTypes {
  XId utf8Mime = 0;
  XId utf8String = 0;
  XId plain = 0;
  XId latin1 = 0;
};

// What the receiver asks of the display. `target` is our X window the
// source talks to.
class Peer {
 public:
  virtual ~Peer() = default;
  virtual void SendStatus(XId source, XId target, bool accept) = 0;
  // Versions before 5 carry no verdict in the message.
  virtual void SendFinished(XId source, XId target, int version, bool accepted) = 0;
  // Asks the source for the dragged data as the type; the display hands
  // what comes to Data, then DataEnd, or DataFailed.
  virtual void RequestData(XId type, XId time) = 0;
  // The transfer was given up: whatever still comes of it is dropped.
  virtual void StopData() = 0;
  // Watching the source's window for its end (SourceGone) starts or stops.
  virtual void WatchSource(XId source, bool watch) = 0;
};

class Receiver {
 public:
  Receiver(Peer& peer, TextTypes types) : peer_(peer), types_(types) {}
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  // The source's messages, sent to our window `target` that shows the
  // top-level window `top` (null when it shows none any more).
  void Enter(XId target, XId source, int version, const std::vector<XId>& offered);
  void Position(XId target, HWND top, XId source, POINT screen);
  void Leave(XId source);
  void Drop(XId target, XId source, XId time, DWORD now);

  // The data of a drop, whole or in parts. Data answers false when the
  // drop was refused (too large, or no transfer runs).
  bool Data(std::string_view part, DWORD now);
  void DataEnd();
  void DataFailed();
  // The source's window went away.
  void SourceGone(XId source);
  // Gives up a transfer that is past its time.
  void Tick(DWORD now);
  // Milliseconds until Tick would give up the transfer, -1 when none runs.
  int MillisecondsToDeadline(DWORD now) const;
  // While a transfer runs: how many more bytes the drop may take.
  size_t BytesAllowed() const { return transferring() ? kMaxBytes - data_.size() : 0; }
  // The display closes: the drag ends where it is, without a word to the
  // source.
  void Reset();

  bool dragging() const { return state_ == State::kDragging; }
  bool transferring() const { return state_ == State::kTransferring; }

 private:
  enum class State { kIdle, kDragging, kTransferring };
  enum class Encoding { kUtf8, kLatin1 };

  // What a drag that ended leaves to be told: to whom, and where.
  struct Ended {
    XId source;
    XId target;
    int version;
    HWND window;
    POINT point;
  };

  void ChooseType(const std::vector<XId>& offered);
  DROPEFFECT Ask(HWND hwnd, bool enter);
  // Puts the receiver at rest before any target or source hears that the
  // drag ended, so that a target that runs the message loop meanwhile
  // meets a receiver ready for the next drag.
  Ended TakeDrag();
  // Ends the drag without its drop: the transfer stops, the source hears
  // the drop was refused (when it waits to hear), the target that the drag
  // was over that it left.
  void End(bool finished);
  // Ends the drag with its drop: the text goes to the target.
  void Complete();

  Peer& peer_;
  const TextTypes types_;
  State state_ = State::kIdle;
  // Counts the receiver's steps; a step that asked a target compares it
  // afterwards, since the target may have run the loop and let another
  // message of the source in.
  unsigned step_ = 0;
  XId source_ = 0;
  XId target_ = 0;
  int version_ = 0;
  XId type_ = 0;
  Encoding encoding_ = Encoding::kUtf8;
  HWND entered_ = nullptr;  // the window whose target the drag is over
  DROPEFFECT effect_ = DROPEFFECT_NONE;
  POINT point_{};
  std::string data_;
  DWORD started_ = 0;
  DWORD lastData_ = 0;
};

}  // namespace qv::win::xdnd
