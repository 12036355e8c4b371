/*
 * Answers the local date and time from one process-wide function, or from the system clock while
 * that function is empty. GetLocalTime looks the function up on each call, so a clock given to
 * SetLocalClock takes effect at once and stays until it is replaced or the reset registry clears
 * it. MakeLocalTime builds values for such a clock to return.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <utility>

#include "platform/ResetRegistry.h"

namespace {

std::function<SYSTEMTIME()>& InjectedClock() {
  static std::function<SYSTEMTIME()> clock;
  return clock;
}

SYSTEMTIME SystemLocalTime() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm tm{};
  ::localtime_r(&seconds, &tm);
  SYSTEMTIME st{};
  st.wYear = WORD(tm.tm_year + 1900);
  st.wMonth = WORD(tm.tm_mon + 1);
  st.wDayOfWeek = WORD(tm.tm_wday);
  st.wDay = WORD(tm.tm_mday);
  st.wHour = WORD(tm.tm_hour);
  st.wMinute = WORD(tm.tm_min);
  st.wSecond = WORD(tm.tm_sec > 59 ? 59 : tm.tm_sec);  // a leap second reads as :59
  // std::tm holds nothing finer than a second, so the milliseconds come from the same reading of
  // the clock as the other fields.
  st.wMilliseconds = WORD(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return st;
}

}  // namespace

void GetLocalTime(LPSYSTEMTIME time) {
  if (!time) return;
  *time = InjectedClock() ? InjectedClock()() : SystemLocalTime();
}

namespace qv {

void SetLocalClock(std::function<SYSTEMTIME()> clock) {
  InjectedClock() = std::move(clock);
  RegisterReset("platform.clock", [] { InjectedClock() = nullptr; });
}

SYSTEMTIME MakeLocalTime(int year, int month, int day, int hour, int minute, int second) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)), std::chrono::day(unsigned(day))};
  // The weekday is worked out from the day count, so the date must be a real one; c_encoding gives
  // 0 for Sunday, as wDayOfWeek expects.
  const weekday dow{sys_days(date)};
  SYSTEMTIME st{};
  st.wYear = WORD(year);
  st.wMonth = WORD(month);
  st.wDayOfWeek = WORD(dow.c_encoding());
  st.wDay = WORD(day);
  st.wHour = WORD(hour);
  st.wMinute = WORD(minute);
  st.wSecond = WORD(second);
  return st;
}

}  // namespace qv
