// Timing helpers on a monotonic clock: a millisecond counter, the tenths of a
// second since a reading, and a pause that sleeps.
#pragma once

#include <cstdint>

namespace tarnwick {

int32_t GetTicks();                 // milliseconds on a monotonic clock
int32_t TenthsSince(int32_t ticks); // rounded tenths of a second since ticks
void PauseTenths(int n);            // sleeps |n| tenths of a second

}  // namespace tarnwick
