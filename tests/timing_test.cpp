// The timing helpers: pauses of whole tenths of a second and the elapsed
// tenths since a counter reading.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/timing.h"

namespace tarnwick {
namespace {

long long MillisecondsOf(int tenths) {
  const auto start = std::chrono::steady_clock::now();
  PauseTenths(tenths);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

TEST(Timing, PausesAreWholeTenthsOfTheAbsoluteValue) {
  // Tolerant upper bounds: a loaded machine may oversleep, never undersleep.
  EXPECT_GE(MillisecondsOf(-1), 95);
  EXPECT_LT(MillisecondsOf(-1), 1000);
  EXPECT_GE(MillisecondsOf(1), 95);
  EXPECT_LT(MillisecondsOf(1), 1000);
  EXPECT_LT(MillisecondsOf(0), 50);
}

TEST(Timing, TenthsSinceAReading) {
  const int32_t ticks = GetTicks();
  EXPECT_EQ(TenthsSince(ticks), 0);
  EXPECT_EQ(TenthsSince(ticks - 1000), 10);   // one second earlier
  EXPECT_EQ(TenthsSince(ticks + 1000), -10);  // a reading from the future counts negative
}

}  // namespace
}  // namespace tarnwick
