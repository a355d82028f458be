// SPDX-License-Identifier: MIT
// Speed of the graphics device's busiest operations.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "common/notice.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/headless_display.h"

namespace qv {
namespace {

using bench::Device;

// Each iteration clears the device, and DoNotOptimize on page 0's pixels keeps the clear from
// being optimised away.
void BM_ClearDevice(benchmark::State& state) {
  Device d;
  for (auto _ : state) {
    d.g.ClearDevice();
    benchmark::DoNotOptimize(d.g.PagePixels(0));
  }
}
BENCHMARK(BM_ClearDevice);

void BM_Lines(benchmark::State& state) {
  Device d;
  d.g.SetLineStyle(static_cast<int>(state.range(0)), 0, static_cast<int>(state.range(1)));
  for (auto _ : state) {
    // Lines fan across the screen: i = 63 draws from (0, 315) to (639, 34), and i & 15 cycles
    // through 16 colours.
    for (int i = 0; i < 64; ++i) {
      d.g.SetColor(i & 15);
      d.g.Line(0, i * 5, 639, 349 - i * 5);
    }
    benchmark::DoNotOptimize(d.g.PagePixels(0));
  }
  // 64 lines an iteration, so the rate is in lines.
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_Lines)->Args({0, 1})->Args({1, 1})->Args({0, 3});

void BM_Bar(benchmark::State& state) {
  Device d;
  d.g.SetFillStyle(static_cast<int>(state.range(0)), 9);
  for (auto _ : state) {
    d.g.Bar(0, 0, 639, 349);
    benchmark::DoNotOptimize(d.g.PagePixels(0));
  }
}
BENCHMARK(BM_Bar)->Arg(1)->Arg(11);

// The chart's background panel: a large area inside a thick outline.
void BM_FloodFill(benchmark::State& state) {
  Device d;
  d.g.SetColor(1);
  d.g.SetLineStyle(0, 0, 3);
  d.g.Rectangle(40, 30, 599, 319);
  for (auto _ : state) {
    // The fill colour cycles among 2 to 5 and is never the outline's colour 1.
    d.g.SetFillStyle(1, static_cast<int>(2 + (state.iterations() & 3)));
    // The seed (60, 50) lies inside the rectangle, so the fill stops at the colour-1 outline.
    d.g.FloodFill(60, 50, 1);
    benchmark::DoNotOptimize(d.g.PagePixels(0));
  }
}
BENCHMARK(BM_FloodFill);

void BM_OutTextXY(benchmark::State& state) {
  Device d;
  const int font = static_cast<int>(state.range(0));
  const int size = static_cast<int>(state.range(1));
  d.g.SetTextStyle(font, 0, size);
  const char* line = "TRIPLE HIGH -- TODAY IS YOUR DAY!  Today is an outstanding period of";
  for (auto _ : state) {
    d.g.OutTextXY(62, 226, line);
    benchmark::DoNotOptimize(d.g.PagePixels(0));
  }
  // The line has 68 characters, so the rate counts characters.
  state.SetItemsProcessed(state.iterations() * 68);
}
BENCHMARK(BM_OutTextXY)->Args({kSmallFont, 5})->Args({kTriplexFont, 4})->Args({kGothicFont, 3});

}  // namespace
}  // namespace qv
