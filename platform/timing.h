// Timing helpers on a monotonic clock: a millisecond counter, the tenths of a
// second since a reading, and a pause that sleeps; and a file time as the
// local date and time.
#pragma once

#include <cstdint>
#include <string>

namespace tarnwick {

int32_t GetTicks();                  // milliseconds on a monotonic clock
int32_t TenthsSince(int32_t ticks);  // rounded tenths of a second since ticks
void PauseTenths(int n);             // sleeps |n| tenths of a second
// A time in nanoseconds since 1970 as "YYYY-MM-DD HH:MM" in local time.
std::string LocalMinute(long long epochNs);

}  // namespace tarnwick
