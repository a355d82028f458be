// SPDX-License-Identifier: MIT
// What the chart program's drawing costs: one intro frame, the whole chart
// screen, and the processor time the pulse uses while it waits for a key.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <ctime>

#include "bench_support.h"
#include "chart/core/calendar.h"
#include "chart/core/compute.h"
#include "chart/core/outlook.h"
#include "chart/draw/chart_screen.h"
#include "chart/draw/fanfare.h"
#include "chart/draw/intro.h"
#include "chart/draw/outlook_screen.h"
#include "platform/clock/real_clock.h"
#include "platform/graphics/headless_display.h"

namespace qv {
namespace {

using bench::Device;
ChartData Sample() { return bench::SampleChart(); }

// One frame of the intro after the first: scroll the tables, draw the frame
// on the hidden page, show it.
void BM_IntroFrame(benchmark::State& state) {
  Device d;
  IntroTables tables = BuildIntroTables();
  d.g.SetLineStyle(1, 0, 1);
  int page = 0;
  for (auto _ : state) {
    d.g.SetActivePage(page);
    ScrollIntroTables(tables);
    DrawIntroFrame(d.g, tables);
    d.g.SetVisualPage(page);
    page ^= 1;
  }
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IntroFrame)->Unit(benchmark::kMicrosecond);

// The first frame also computes the 1,920 sines.
void BM_IntroTables(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BuildIntroTables());
}
BENCHMARK(BM_IntroTables)->Unit(benchmark::kMicrosecond);

void BM_ChartScreen(benchmark::State& state) {
  Device d;
  const ChartData data = Sample();
  for (auto _ : state) DrawChartScreen(d.g, data);
}
BENCHMARK(BM_ChartScreen)->Unit(benchmark::kMillisecond);

// The outlook page of the sample person, 31 and 62 days, alone and with a
// second person (curves over the same background, heading and panels).
void BM_OutlookScreen(benchmark::State& state) {
  Device d;
  const int days = static_cast<int>(state.range(0));
  PersonOutlook first{Sample(), {}};
  first.outlook = ComputeOutlook(first.chart, days);
  PersonOutlook second{ComputeChartFromRecord("03141971xAnna Example", MakeDate(1993, 6, 10)).data, {}};
  second.outlook = ComputeOutlook(second.chart, days);
  const bool two = state.range(1) != 0;
  for (auto _ : state) DrawOutlookScreen(d.g, first, two ? &second : nullptr);
}
BENCHMARK(BM_OutlookScreen)->Args({31, 0})->Args({62, 0})->Args({62, 1})->Unit(benchmark::kMillisecond);

using bench::CpuSeconds;
using bench::KeyAfter;

// The pulse on the real clock for at least three seconds (it ends after a
// whole cycle, so a key at 3 s ends it at 3.6 s). Reports the share of one
// core it used.
void BM_PulseCpu(benchmark::State& state) {
  Device d;
  RealClock clock;
  for (auto _ : state) {
    KeyAfter keys(std::chrono::milliseconds(3000));
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds();
    PulseUntilKey(d.g, clock, keys);
    const double cpu = CpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    state.counters["wall_s"] = wall;
    state.counters["cpu_ms"] = cpu * 1000;
    state.counters["core_percent"] = 100 * cpu / wall;
  }
}
BENCHMARK(BM_PulseCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
