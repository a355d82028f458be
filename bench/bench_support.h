#pragma once
// Helpers of the benchmarks: the process's processor time, and a keyboard
// on which a key turns up a given time after it was made.
#include <chrono>
#include <cstdint>
#include <ctime>

#include "platform/keyboard.h"

namespace qv::bench {

inline double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

class KeyAfter : public Keyboard {
 public:
  explicit KeyAfter(std::chrono::milliseconds after) : due_(std::chrono::steady_clock::now() + after) {}
  bool KeyPressed() override { return std::chrono::steady_clock::now() >= due_; }
  uint8_t ReadKey() override { return ' '; }
  bool WaitForKey(int) override { return KeyPressed(); }

 private:
  std::chrono::steady_clock::time_point due_;
};

}  // namespace qv::bench
