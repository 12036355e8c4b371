// What one document has learned of its sound and video files: which could
// not be opened (each is tried once for the document, until the file
// changes), and how long opening them has kept the document's layout
// waiting. Opening a clip waits until its first frame has been decoded; a
// file that never gives one (a clip whose header claims gigabytes of
// nothing) holds the layout for the whole wait, so the opens of one content
// share a bounded time: once it is spent, the clips not yet opened keep
// their alternative content, and the document says so once.
#pragma once

#include <string>
#include <unordered_map>

#include "format/TFileStamp.h"
#include "platform/wintypes.h"

class TMediaFiles {
 public:
  // The time the opens of one content may keep it waiting, in all.
  static constexpr DWORD kWaitBudget = 2000;

  // Whether the file failed to open before (and has not changed since).
  bool IsKnownToFail(const char* file) const;
  void RecordFailure(const char* file);
  // What is left of the content's time for opens, in milliseconds.
  DWORD RemainingWait() const { return m_waited >= kWaitBudget ? 0 : kWaitBudget - m_waited; }
  void AddWait(DWORD milliseconds) { m_waited = milliseconds >= RemainingWait() ? kWaitBudget : m_waited + milliseconds; }
  // True once per content: the first open refused for want of time.
  bool TakeWaitReport();
  // A new content of the document: its opens have the whole time again.
  void NewContent() {
    m_waited = 0;
    m_waitReported = false;
  }

 private:
  std::unordered_map<std::string, TFileStamp> m_failed;
  DWORD m_waited = 0;
  bool m_waitReported = false;
};
