#pragma once
// Date-times as 100 ns ticks since 0001-01-01 00:00 (proleptic Gregorian), read from the local
// wall clock with no offset stored. The clock is injectable so tests can move time.
#include <cstdint>
#include <functional>
#include <string>

namespace Engine {

class DateTime {
public:
  static constexpr int64_t TicksPerSecond = 10'000'000;
  static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
  static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
  static constexpr int64_t TicksPerDay = 24 * TicksPerHour;
  // The last tick of the year 9999: dates beyond it (or before year 1) are not date-times.
  static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;

  using Clock = std::function<int64_t()>;

  // Local wall-clock now, in ticks.
  static int64_t Now();
  // Replaces the clock (tests); an empty clock restores the system one. Returns the old one.
  static Clock SetClock(Clock clock);

  static int64_t FromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                           int second = 0);
  static std::string ToString(int64_t ticks);  // "YYYY-MM-DD HH:MM:SS"
  static int64_t SystemNow();
};

}  // namespace Engine
