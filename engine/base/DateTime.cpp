/*
 * Represents local date and time as a count of 100 ns ticks since 0001-01-01. Two day-count
 * functions, inverse to each other, carry the calendar arithmetic: FromCivil builds ticks with one
 * and ToString reads them back with the other. Now asks a replaceable clock and falls back on the
 * system's when none is set.
 */
#include "engine/base/DateTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace Engine {

namespace {
DateTime::Clock& CurrentClock() {
  static DateTime::Clock clock;
  return clock;
}

// Days from 0001-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Shift to a March-based year so the leap day is last.
  y -= m <= 2;
  // Rounds down for negative years too, where plain division would round towards zero: year -1
  // belongs to era -1.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // Days since 1 March. For 1 April the month index is 1, and (153 + 2) / 5 = 31 days lie before
  // it.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t daysFromEpoch0000Mar1 = era * 146097 + doe;
  // 0001-01-01 is 306 days after 0000-03-01.
  return daysFromEpoch0000Mar1 - 306;
}

void CivilFromDays(int64_t days, int& y, int& m, int& d) {
  int64_t z = days + 306;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // Takes out the leap days counted so far, so that dividing by 365 gives the year within the era.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t yy = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Reverses the month formula: day 31 gives 157 / 153 = 1, which is April, and the day then comes
  // out as 1.
  int64_t mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yy + (m <= 2));
}
}  // namespace

int64_t DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
  return DaysFromCivil(year, month, day) * TicksPerDay + hour * TicksPerHour +
         minute * TicksPerMinute + int64_t(second) * TicksPerSecond;
}

int64_t DateTime::SystemNow() {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto secs = time_point_cast<seconds>(now);
  int64_t sub = duration_cast<nanoseconds>(now - secs).count() / 100;
  std::time_t t = system_clock::to_time_t(secs);
  std::tm local{};
  localtime_r(&t, &local);
  return FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min, local.tm_sec) +
         sub;
}

int64_t DateTime::Now() {
  auto& clock = CurrentClock();
  return clock ? clock() : SystemNow();
}

DateTime::Clock DateTime::SetClock(Clock clock) {
  // The former clock goes back to the caller, who can pass it in again to restore it; an empty one
  // brings back the system time.
  auto previous = std::move(CurrentClock());
  CurrentClock() = std::move(clock);
  return previous;
}

std::string DateTime::ToString(int64_t ticks) {
  int64_t days = ticks / TicksPerDay;
  int64_t rest = ticks % TicksPerDay;
  // Division rounds towards zero, so a negative count needs a day borrowed: -1 tick becomes the
  // last tick of the day before. Fractions of a second are dropped from the text.
  if (rest < 0) {
    rest += TicksPerDay;
    --days;
  }
  int y, m, d;
  CivilFromDays(days, y, m, d);
  int64_t secs = rest / TicksPerSecond;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, int(secs / 3600),
                int(secs / 60 % 60), int(secs % 60));
  return buf;
}

}  // namespace Engine
