// The process clock: the local date and time as the Windows call answers it,
// read through one replaceable clock so that date-dependent behaviour
// (today's date in documents, the once-a-day banner) can be tested.
#pragma once

#include <functional>

#include "platform/wintypes.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1 = January
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

// The current local date and time from the process clock.
void GetLocalTime(LPSYSTEMTIME time);

namespace qv {

// Replaces the process clock with one that answers the local time itself;
// an empty function restores the system clock, and so does the reset
// registry.
void SetLocalClock(std::function<SYSTEMTIME()> clock);

// A local time for an injected clock, with its day of the week filled in.
SYSTEMTIME MakeLocalTime(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);

}  // namespace qv
