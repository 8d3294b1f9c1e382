#include "platform/timing.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace tarnwick {

int32_t GetTicks() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The counter wraps like a 32-bit millisecond counter; differences stay right.
  return static_cast<int32_t>(
      static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

int32_t TenthsSince(int32_t ticks) {
  const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(GetTicks()) - static_cast<uint32_t>(ticks));
  // Rounded to the nearest tenth, halves away from zero.
  return elapsed >= 0 ? (elapsed + 50) / 100 : -((-(elapsed + 0LL) + 50) / 100);
}

void PauseTenths(int n) {
  if (n < 0) n = -n;
  if (n == 0) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(100LL * n));
}

std::string LocalMinute(long long epochNs) {
  // Floor division, so that a time before 1970 keeps its minute.
  long long seconds = epochNs / 1000000000LL;
  if (epochNs % 1000000000LL < 0) --seconds;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return "?";
  char text[32];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return std::string(text, n);
}

}  // namespace tarnwick
