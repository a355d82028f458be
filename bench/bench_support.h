// SPDX-License-Identifier: MIT
#pragma once
// Helpers of the benchmarks: a graphics device started in the chart's mode,
// the sample chart, the process's processor time, and a keyboard on which a
// key turns up a given time after it was made.
#include <chrono>
#include <cstdint>
#include <ctime>

#include "chart/core/compute.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/headless_display.h"
#include "platform/keyboard/keyboard.h"

namespace qv::bench {

// The graphics device on the headless display, in its 640 x 350 mode.
struct Device {
  Device() {
    int driver = kDetect, mode = 0;
    g.InitGraph(driver, mode, "");
    g.SetGraphMode(1);
  }
  HeadlessDisplay display;
  Graph g{&display};
};

// The sample person's chart for 10 June 1993, computed as a run computes it.
inline ChartData SampleChart() { return ComputeChartFromRecord("05051960xSample Name", MakeDate(1993, 6, 10)).data; }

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
