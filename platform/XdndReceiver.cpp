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

bool Due(DWORD now, DWORD since, DWORD limit) { return DWORD(now - since) >= limit; }

}  // namespace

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
  if (state_ != State::kIdle) End(transferring(), false);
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
  const unsigned step = ++step_;
  point_ = screen;
  target_ = target;
  const HWND hwnd = top ? DropWindowFor(WindowInTopAt(top, screen)) : nullptr;
  DROPEFFECT effect = DROPEFFECT_NONE;
  if (hwnd != entered_) {
    const HWND left = entered_;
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
  End(false, false);
}

void Receiver::Drop(XId target, XId source, XId time, DWORD now) {
  // A drop without an enter is refused, so that its source does not wait.
  if (state_ == State::kIdle || source != source_) {
    peer_.SendFinished(source, target, kVersion, false);
    return;
  }
  if (state_ != State::kDragging) return;
  target_ = target;
  if (effect_ == DROPEFFECT_NONE || !type_ || !entered_ || !DropTargetOf(entered_)) {
    End(true, false);
    return;
  }
  ++step_;
  state_ = State::kTransferring;
  data_.clear();
  started_ = lastData_ = now;
  peer_.RequestData(type_, time);
}

bool Receiver::Data(std::string_view part, DWORD now) {
  if (!transferring()) return false;
  if (part.size() > BytesAllowed()) {
    End(true, false);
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
  if (transferring()) End(true, false);
}

void Receiver::SourceGone(XId source) {
  if (state_ != State::kIdle && source == source_) End(false, false);
}

void Receiver::Tick(DWORD now) {
  if (transferring() && (Due(now, lastData_, kIdleTimeout) || Due(now, started_, kTransferTimeout)))
    End(true, false);
}

int Receiver::MillisecondsToDeadline(DWORD now) const {
  if (!transferring()) return -1;
  const DWORD idle = Due(now, lastData_, kIdleTimeout) ? 0 : kIdleTimeout - (now - lastData_);
  const DWORD whole = Due(now, started_, kTransferTimeout) ? 0 : kTransferTimeout - (now - started_);
  return int(std::min(idle, whole));
}

void Receiver::Reset() {
  if (state_ != State::kIdle) End(false, false);
}

void Receiver::End(bool finished, bool accepted) {
  ++step_;
  const bool wasTransferring = transferring();
  const XId source = source_, target = target_;
  const int version = version_;
  const HWND left = entered_;
  state_ = State::kIdle;
  entered_ = nullptr;
  effect_ = DROPEFFECT_NONE;
  std::string().swap(data_);
  if (wasTransferring) peer_.StopData();
  peer_.WatchSource(source, false);
  if (finished) peer_.SendFinished(source, target, version, accepted);
  LeaveWindow(left);
}

void Receiver::Complete() {
  ++step_;
  std::string text = encoding_ == Encoding::kLatin1 ? Latin1ToCp1252(data_) : Utf8ToCp1252(data_);
  text += '\0';
  const XId source = source_, target = target_;
  const int version = version_;
  const HWND hwnd = entered_;
  const POINT point = point_;
  state_ = State::kIdle;
  entered_ = nullptr;
  effect_ = DROPEFFECT_NONE;
  std::string().swap(data_);
  peer_.WatchSource(source, false);
  bool taken = false;
  if (COleDropTarget* dropTarget = hwnd ? DropTargetOf(hwnd) : nullptr) {
    COleDataObject data;
    data.Add(CF_TEXT, std::move(text));
    taken = dropTarget->OnDrop(CWnd::FromHandle(hwnd), &data, DROPEFFECT_COPY, ClientPoint(hwnd, point)) != FALSE;
  }
  peer_.SendFinished(source, target, version, taken);
}

}  // namespace qv::win::xdnd
