#pragma once
// Test twins for the drawing tests: a display that shows nothing but counts
// what it was asked to show, a graph started on it with every font, and a
// clock that notes what the device looked like whenever time was read or
// spent.
#include <cstdint>
#include <functional>
#include <vector>

#include "chart/chart_data.h"
#include "platform/bgi_image.h"
#include "platform/graph.h"
#include "platform/headless.h"

namespace qv::test {

class CountingDisplay : public Display {
 public:
  int Detect() override { return kVGA; }
  bool Open() override { return true; }
  void Close() override {}
  void Present(const uint8_t*, const Palette& palette) override {
    ++presents;
    last_palette = palette;
  }
  int presents = 0;
  Palette last_palette{};
};

// A graph in its 640 x 350 two-page mode with the driver and fonts.
struct StartedGraph {
  CountingDisplay display;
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

// The sample person's chart values for Thursday 10 June 1993.
inline ChartData SampleChart() {
  ChartData d;
  d.person.name = "Sample Name";
  d.person.month = 5;
  d.person.day = 5;
  d.person.year = 1960;
  d.person.day_field = "05";
  d.person.year_field = "1960";
  d.day = {1993, 6, 10, 4, 12089, 4, "Thursday", "Thursday", "10", "1993"};
  d.rhythms.position = {14, 21, 11};
  d.rhythms.percent = {-50, -100, 63};
  d.rhythms.state = {'M', 'M', 'P'};
  d.rhythms.code = "MMP";
  d.reading.lines = {
      "The low Physical and Emotional rhythms make you feel tired and down ",
      "in the dumps on this day.  However, your high Intellectual rhythm   ",
      "will enable you to think clearly.  Any pleasant diversion might help",
      "you more easily make it through the day.  Take it easy and fully    ",
      "utilize the capacity of your mind to find enjoyment in diversionary ",
      "stimulation such as a good book, a movie, or being with friends.    ",
  };
  const CycleCaption low{"- LOW -", "-", 14, 15, 6};
  const CycleCaption high{"+ HIGH +", "+", 10, 15, 2};
  d.captions.cycles = {low, low, high};
  d.captions.date_line = "June 10,  1993";
  d.captions.birth_date_line = "May 05,  1960";
  d.captions.birth_weekday_name = "Thursday";
  d.captions.age_days_line = "Age in days = 12,089";
  d.captions.age_years_line = "Age in years = 33.10";
  d.captions.sign_line = "Astrological sign: Taurus";
  return d;
}

// The caption a cycle gets for a percentage: high above zero, critical at
// zero, low below.
inline CycleCaption CaptionFor(int percent) {
  if (percent > 0) return {"+ HIGH +", "+", 10, 15, 2};
  if (percent == 0) return {"* CRITICAL *", "c", 12, 13, 4};
  return {"- LOW -", "-", 14, 15, 6};
}

}  // namespace qv::test
