// SPDX-License-Identifier: MIT
#pragma once
// Helpers of the drawing tests: a graph started on the headless display with
// every font, a clock that notes what the device looked like whenever time
// was read or spent, and the sample chart computed by the chart's own code.
#include <cstdint>
#include <functional>
#include <vector>

#include "chart/core/captions.h"
#include "chart/core/chart_data.h"
#include "chart/core/compute.h"
#include "chart/core/rhythm.h"
#include "platform/clock/virtual_clock.h"
#include "platform/graphics/bgi_image.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/headless_display.h"

namespace qv::test {

// A graph in its 640 x 350 two-page mode with the driver and fonts.
struct StartedGraph {
  HeadlessDisplay display;
  Graph graph{&display};
  StartedGraph() {
    graph.RegisterBGIdriver(EgaVgaDriverImage().data, EgaVgaDriverImage().size);
    for (BgiImage font : {TriplexFontImage(), SmallFontImage(), SansSerifFontImage(), GothicFontImage()})
      graph.RegisterBGIfont(font.data, font.size);
    int driver = kDetect, mode = 0;
    graph.InitGraph(driver, mode, "");
  }
  int Pixel(int page, int x, int y) const { return graph.PagePixels(page)[y * kScreenWidth + x]; }
};

// Wraps a VirtualClock; calls `on_ticks` at each tick reading, `on_millis`
// at each millisecond reading and `on_delay` before each delay.
class WatchedClock : public Clock {
 public:
  explicit WatchedClock(VirtualClock& inner) : inner_(inner) {}
  Date GetDate() override { return inner_.GetDate(); }
  uint32_t Ticks() override {
    const uint32_t t = inner_.Ticks();
    if (on_ticks) on_ticks(t);
    return t;
  }
  void Delay(int ms) override {
    if (on_delay) on_delay(ms);
    inner_.Delay(ms);
  }
  uint64_t Millis() override {
    if (on_millis) on_millis();
    return inner_.Millis();
  }
  std::function<void(uint32_t)> on_ticks;
  std::function<void()> on_millis;
  std::function<void(int)> on_delay;

 private:
  VirtualClock& inner_;
};

// The sample person's chart for Thursday 10 June 1993, computed by the
// chart's own code: Sample Name, born 5 May 1960.
inline ChartData SampleChart() {
  const ChartOutcome outcome = ComputeChartFromRecord("05051960xSample Name", MakeDate(1993, 6, 10));
  return outcome.data;
}

// The caption a cycle gets for a percentage, as the chart's code gives it.
inline CycleCaption CaptionFor(int percent) { return StateCaption(RhythmState(percent)); }

}  // namespace qv::test
