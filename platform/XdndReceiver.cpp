/*
 * Runs one drag at a time through idle, dragging and transferring. Enter picks a text type,
 * Position asks the target under the pointer and answers the source, and Drop either refuses or
 * requests the data, which Data gathers until DataEnd hands it to the target. Drags that stop
 * short go through End instead. Calls into a target may let further messages in, so the code
 * compares step_ afterwards or works from the copy TakeDrag returns.
 */
#include "platform/XdndReceiver.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/WindowInternal.h"

namespace qv::win::xdnd {
namespace {

// Leaves the window's target, when both are still there.
void LeaveWindow(HWND hwnd) {
  if (COleDropTarget* target = hwnd ? DropTargetOf(hwnd) : nullptr) target->OnDragLeave(CWnd::FromHandle(hwnd));
}

POINT ClientPoint(HWND hwnd, POINT screen) {
  ScreenToClient(hwnd, &screen);
  return screen;
}

// The unsigned difference stays right when the tick count wraps: since 0xFFFFFFF0 and now 0x10
// give 32 ms.
bool Due(DWORD now, DWORD since, DWORD limit) { return DWORD(now - since) >= limit; }

}  // namespace

// With no match type_ stays 0: targets are then asked with an empty data object, and Drop refuses.
void Receiver::ChooseType(const std::vector<XId>& offered) {
  type_ = 0;
  const XId preferred[] = {types_.utf8Mime, types_.utf8String, types_.plain, types_.latin1};
  for (const XId type : preferred) {
    if (!type || std::find(offered.begin(), offered.end(), type) == offered.end()) continue;
    type_ = type;
    encoding_ = type == types_.latin1 ? Encoding::kLatin1 : Encoding::kUtf8;
    return;
  }
}

void Receiver::Enter(XId target, XId source, int version, const std::vector<XId>& offered) {
  if (version < kOldestVersion || !source) return;
  // A new drag while one runs: its source went away without a word.
  if (state_ != State::kIdle) End(transferring());
  ++step_;
  state_ = State::kDragging;
  source_ = source;
  target_ = target;
  // A source should speak the lower of its version and ours; one that
  // speaks a later version is answered in ours.
  version_ = std::min(version, kVersion);
  ChooseType(offered);
  entered_ = nullptr;
  effect_ = DROPEFFECT_NONE;
  peer_.WatchSource(source_, true);
}

// The data object only promises CF_TEXT here, because the text is not fetched until the drop.
DROPEFFECT Receiver::Ask(HWND hwnd, bool enter) {
  COleDropTarget* target = DropTargetOf(hwnd);
  if (!target) return DROPEFFECT_NONE;
  COleDataObject data;
  if (type_) data.Promise(CF_TEXT);
  CWnd* window = CWnd::FromHandle(hwnd);
  const POINT client = ClientPoint(hwnd, point_);
  const DROPEFFECT effect =
      enter ? target->OnDragEnter(window, &data, 0, client) : target->OnDragOver(window, &data, 0, client);
  // Text from another program is only ever copied.
  return effect == DROPEFFECT_NONE ? DROPEFFECT_NONE : DROPEFFECT_COPY;
}

void Receiver::Position(XId target, HWND top, XId source, POINT screen) {
  // A position out of turn is refused, so that its source does not wait.
  if (state_ == State::kIdle || source != source_) {
    peer_.SendStatus(source, target, false);
    return;
  }
  // After the drop the pointer no longer matters.
  if (state_ != State::kDragging) return;
  // Any step taken while a target is being asked changes step_, and this call then returns without
  // answering for a drag that has moved on or ended.
  const unsigned step = ++step_;
  point_ = screen;
  target_ = target;
  const HWND hwnd = top ? DropWindowFor(WindowInTopAt(top, screen)) : nullptr;
  DROPEFFECT effect = DROPEFFECT_NONE;
  if (hwnd != entered_) {
    const HWND left = entered_;
    // Cleared before the call, so that a drag ending inside it does not leave the same window
    // twice.
    entered_ = nullptr;
    effect_ = DROPEFFECT_NONE;
    LeaveWindow(left);
    if (step != step_) return;
    entered_ = hwnd;
    if (hwnd) effect = Ask(hwnd, true);
  } else if (hwnd) {
    effect = Ask(hwnd, false);
  }
  if (step != step_) return;
  effect_ = effect;
  peer_.SendStatus(source_, target_, effect_ != DROPEFFECT_NONE);
}

void Receiver::Leave(XId source) {
  if (state_ == State::kIdle || source != source_) return;
  // A source that leaves after its drop gave the drop up.
  End(false);
}

void Receiver::Drop(XId target, XId source, XId time, DWORD now) {
  // A drop without an enter is refused, so that its source does not wait.
  if (state_ == State::kIdle || source != source_) {
    // No version was agreed with this source, so ours is used.
    peer_.SendFinished(source, target, kVersion, false);
    return;
  }
  if (state_ != State::kDragging) return;
  target_ = target;
  if (effect_ == DROPEFFECT_NONE || !type_ || !entered_ || !DropTargetOf(entered_)) {
    End(true);
    return;
  }
  // The state and both clocks are set before RequestData, so a peer that delivers data from within
  // that call finds the transfer running.
  ++step_;
  state_ = State::kTransferring;
  data_.clear();
  started_ = lastData_ = now;
  peer_.RequestData(type_, time);
}

bool Receiver::Data(std::string_view part, DWORD now) {
  if (!transferring()) return false;
  // With 16,777,000 bytes held, a part of 216 still fits the 16 MiB limit and one of 217 ends the
  // drop.
  if (part.size() > BytesAllowed()) {
    End(true);
    return false;
  }
  data_.append(part);
  lastData_ = now;
  return true;
}

void Receiver::DataEnd() {
  if (transferring()) Complete();
}

void Receiver::DataFailed() {
  if (transferring()) End(true);
}

void Receiver::SourceGone(XId source) {
  if (state_ != State::kIdle && source == source_) End(false);
}

void Receiver::Tick(DWORD now) {
  if (transferring() && (Due(now, lastData_, kIdleTimeout) || Due(now, started_, kTransferTimeout)))
    End(true);
}

// The nearer limit wins: dropped at 1000, last data at 28000, now 29000 leaves 4000 idle and 2000
// overall, so 2000.
int Receiver::MillisecondsToDeadline(DWORD now) const {
  if (!transferring()) return -1;
  const DWORD idle = Due(now, lastData_, kIdleTimeout) ? 0 : kIdleTimeout - (now - lastData_);
  const DWORD whole = Due(now, started_, kTransferTimeout) ? 0 : kTransferTimeout - (now - started_);
  return int(std::min(idle, whole));
}

void Receiver::Reset() {
  if (state_ != State::kIdle) End(false);
}

Receiver::Ended Receiver::TakeDrag() {
  ++step_;
  const Ended ended{source_, target_, version_, entered_, point_};
  state_ = State::kIdle;
  entered_ = nullptr;
  effect_ = DROPEFFECT_NONE;
  peer_.WatchSource(source_, false);
  return ended;
}

// StopData comes first because TakeDrag resets the state that transferring() reads. The target is
// told last, when no member is needed any more.
void Receiver::End(bool finished) {
  if (transferring()) peer_.StopData();
  std::string().swap(data_);
  const Ended ended = TakeDrag();
  if (finished) peer_.SendFinished(ended.source, ended.target, ended.version, false);
  LeaveWindow(ended.window);
}

void Receiver::Complete() {
  std::string text = encoding_ == Encoding::kLatin1 ? Latin1ToCp1252(data_) : Utf8ToCp1252(data_);
  text += '\0';
  std::string().swap(data_);
  const Ended ended = TakeDrag();
  bool taken = false;
  // Looked up again, since the window or its target may have gone during the transfer; the source
  // then hears a refusal.
  if (COleDropTarget* target = ended.window ? DropTargetOf(ended.window) : nullptr) {
    COleDataObject data;
    data.Add(CF_TEXT, std::move(text));
    taken = target->OnDrop(CWnd::FromHandle(ended.window), &data, DROPEFFECT_COPY,
                           ClientPoint(ended.window, ended.point)) != FALSE;
  }
  // OnDrop may have let a new Enter overwrite the members, so the answer uses the copy.
  peer_.SendFinished(ended.source, ended.target, ended.version, taken);
}

}  // namespace qv::win::xdnd
