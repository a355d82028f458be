// SPDX-License-Identifier: MIT
// What pictures in the terminal cost the program and the link: one whole
// chart page scaled and encoded for each protocol, one intro frame, one
// heading strip, one step of the pulse, the processor time of the pulse on
// the real clock, and the bytes of a whole run's first twenty seconds on the
// virtual clock. The terminal here takes every byte at once and answers at
// once, so the figures are the program's own, without the terminal's, and
// every intro frame is sent: the most a run can cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "chart/core/calendar.h"
#include "chart/core/compute.h"
#include "chart/draw/chart_screen.h"
#include "chart/draw/fanfare.h"
#include "chart/draw/intro.h"
#include "platform/clock/real_clock.h"
#include "platform/clock/virtual_clock.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/headless_display.h"
#include "platform/pictures/chafa/chafa_encoder.h"
#include "platform/pictures/terminal_pictures.h"
#include "platform/sound/recording_speaker.h"

namespace qv {
namespace {

// A terminal of 120 x 40 cells of 9 x 20 pixels that takes everything and
// answers each status query at once. On a virtual clock, its waits take
// virtual time (which the clock then catches up with).
class SinkTerminal : public PictureTerminal {
 public:
  explicit SinkTerminal(Clock* clock = nullptr) : clock_(clock) {}
  bool Write(std::string_view bytes, int, size_t* written) override {
    bytes_ += bytes.size();
    if (clock_ && Millis() < 20000) first_20s_ += bytes.size();
    for (size_t at = bytes.find("\x1b[5n"); at != std::string_view::npos; at = bytes.find("\x1b[5n", at + 1)) ++owed_;
    if (written) *written = bytes.size();
    return true;
  }
  void ReadInput() override {
    for (; owed_ > 0; --owed_)
      if (listener_) listener_("\x1b[0n");
  }
  bool Wait(int ms, bool) override {
    if (clock_) {
      reached_ = Millis() + static_cast<uint64_t>(std::max(ms, 1));
    } else if (ms > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));  // as a poll of the terminal would
    }
    return true;
  }
  void SetReplyListener(std::function<void(std::string_view)> l) override { listener_ = std::move(l); }
  void HoldTextScreen(bool) override {}
  void SetRestorePrefix(const char*) override {}
  TerminalSize Size() const override { return {120, 40, 1080, 800}; }
  bool TakeResize() override { return false; }
  uint64_t Millis() override {
    if (clock_) return std::max(clock_->Millis(), reached_);
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  uint64_t bytes_ = 0;
  uint64_t first_20s_ = 0;

 private:
  Clock* clock_;
  uint64_t reached_ = 0;
  int owed_ = 0;
  std::function<void(std::string_view)> listener_;
};

// The sample chart drawn on a graph of its own.
struct ChartPage {
  bench::Device device;
  Graph& graph = device.g;
  ChartPage() { DrawChartScreen(graph, bench::SampleChart()); }
  const uint8_t* Pixels() const { return graph.PagePixels(graph.VisualPage()); }
};

PictureLayout LayoutFor(PictureProtocol p, const PictureTerminal& t) {
  const CellSize cell{9, 20, true};
  return *LayoutPicture(t.Size(), cell, p);
}

// The kinds measured: kitty; sixel in a terminal that draws over a picture
// (xterm), and in one that does not (mlterm); iTerm2.
struct Kind {
  const char* name;
  PictureProtocol protocol;
  bool sixel_over;
};
const Kind kKinds[] = {{"kitty", PictureProtocol::kKitty, false},
                       {"sixel (xterm)", PictureProtocol::kSixel, true},
                       {"sixel (mlterm)", PictureProtocol::kSixel, false},
                       {"iterm2", PictureProtocol::kIterm2, false}};

PictureOptions OptionsFor(const Kind& k) { return {.status_reports = true, .sixel_over = k.sixel_over}; }

// The graph in graphics mode on pictures of the kind the benchmark's
// argument names, on a terminal that takes everything.
struct GraphOnPictures {
  explicit GraphOnPictures(benchmark::State& state) : kind(kKinds[state.range(0)]) {
    state.SetLabel(kind.name);
    int driver = kDetect, mode = 0;
    graph.InitGraph(driver, mode, "");
  }
  Kind kind;
  SinkTerminal terminal;
  TerminalPictures pictures{terminal, NewChafaEncoder(kind.protocol), LayoutFor(kind.protocol, terminal),
                            OptionsFor(kind)};
  Graph graph{&pictures};
};

// The whole chart page, scaled to the terminal and encoded: what the first
// picture after the intro costs.
void BM_FullPage(benchmark::State& state) {
  const Kind& k = kKinds[state.range(0)];
  state.SetLabel(k.name);
  ChartPage page;
  SinkTerminal terminal;
  for (auto _ : state) {
    TerminalPictures pictures(terminal, NewChafaEncoder(k.protocol), LayoutFor(k.protocol, terminal), OptionsFor(k));
    pictures.Open();
    pictures.Present(page.Pixels(), page.graph.CurrentPalette());
  }
  state.counters["bytes"] = static_cast<double>(terminal.bytes_) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullPage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One heading strip, opaque: 360 x 60 pixels of the page.
void BM_HeadingStrip(benchmark::State& state) {
  const Kind& k = kKinds[state.range(0)];
  state.SetLabel(k.name);
  const int w = 360, h = 60;
  std::vector<uint32_t> strip(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < strip.size(); ++i) strip[i] = 0xFF000000u | (i % 7 == 0 ? 0x55FFFFu : 0x000000AAu);
  const auto encoder = NewChafaEncoder(k.protocol);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    encoder->Encode(strip.data(), w, h, w, 40, 3, 2, out);
    bytes = out.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HeadingStrip)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// One step of the pulse, its colour seen before: palette entry 11 changes,
// the update made for that colour is sent again (kitty: placed again). (Its
// bytes, with no budget to hold steps back.)
void BM_PulseStep(benchmark::State& state) {
  const Kind& k = kKinds[state.range(0)];
  state.SetLabel(k.name);
  ChartPage page;
  SinkTerminal terminal;
  PictureOptions options = OptionsFor(k);
  options.recolour_bytes_per_second = 0;
  TerminalPictures pictures(terminal, NewChafaEncoder(k.protocol), LayoutFor(k.protocol, terminal), options);
  pictures.Open();
  Palette palette = page.graph.CurrentPalette();
  pictures.Present(page.Pixels(), palette);
  for (int value : kPulseCycle) {  // each colour made once
    palette[kPulseEntry] = static_cast<uint8_t>(value);
    pictures.Present(page.Pixels(), palette);
  }
  const uint64_t before = terminal.bytes_;
  size_t step = 0;
  for (auto _ : state) {
    palette[kPulseEntry] = static_cast<uint8_t>(kPulseCycle[step++ % kPulseCycle.size()]);
    pictures.Present(page.Pixels(), palette);
  }
  state.counters["bytes"] = static_cast<double>(terminal.bytes_ - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PulseStep)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// One intro frame after the first, as pictures: the curves' rows found,
// scaled, encoded (the terminal answers at once, so every frame is sent).
void BM_IntroFrame(benchmark::State& state) {
  GraphOnPictures g(state);
  Graph& graph = g.graph;
  SinkTerminal& terminal = g.terminal;
  graph.SetLineStyle(1, 0, 1);
  IntroTables tables = BuildIntroTables();
  int page = 0;
  const uint64_t before = terminal.bytes_;
  for (auto _ : state) {
    graph.SetActivePage(page);
    ScrollIntroTables(tables);
    DrawIntroFrame(graph, tables);
    graph.SetVisualPage(page);
    page ^= 1;
  }
  state.counters["bytes"] = static_cast<double>(terminal.bytes_ - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IntroFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A key that comes at a given time of a clock.
class KeyAt : public Keyboard {
 public:
  KeyAt(Clock& clock, uint64_t at_ms) : clock_(clock), at_(at_ms) {}
  bool KeyPressed() override { return clock_.Millis() >= at_; }
  uint8_t ReadKey() override { return ' '; }
  bool WaitForKey(int) override { return KeyPressed(); }

 private:
  Clock& clock_;
  uint64_t at_;
};

// A whole run on the virtual clock, to a key at 26 s: the intro (every one
// of its frames sent: the terminal answers at once), the chart, the fanfare
// and the pulse. The bytes of the first 20 s, and the pulse's bytes a
// second from 14 s on (after its first cycles).
void BM_FirstTwentySeconds(benchmark::State& state) {
  const Kind& k = kKinds[state.range(0)];
  state.SetLabel(k.name);
  for (auto _ : state) {
    VirtualClock clock;
    SinkTerminal terminal(&clock);
    TerminalPictures pictures(terminal, NewChafaEncoder(k.protocol), LayoutFor(k.protocol, terminal), OptionsFor(k));
    clock.AddListener(&pictures);
    RecordingSpeaker speaker;
    Graph graph(&pictures);
    int driver = kDetect, mode = 0;
    graph.InitGraph(driver, mode, "");
    const double cpu0 = bench::CpuSeconds();
    RunIntroAnimation(graph, clock);
    DrawChartScreen(graph, bench::SampleChart());
    PlayFanfare(graph, speaker, clock);
    uint64_t at_14s = 0;
    struct Mark : TimeListener {
      Clock& clock;
      SinkTerminal& terminal;
      uint64_t& bytes;
      Mark(Clock& c, SinkTerminal& t, uint64_t& b) : clock(c), terminal(t), bytes(b) {}
      void Elapse(int) override {
        if (bytes == 0 && clock.Millis() >= 14000) bytes = terminal.bytes_;
      }
    } mark(clock, terminal, at_14s);
    clock.AddListener(&mark);
    KeyAt key(clock, 20000);
    PulseUntilKey(graph, clock, key);
    const double cpu = bench::CpuSeconds() - cpu0;
    const double pulse_seconds = static_cast<double>(clock.Millis() - 14000) / 1000;
    state.counters["first_20s_MB"] = static_cast<double>(terminal.first_20s_) / 1e6;
    state.counters["pulse_kB_per_s"] = static_cast<double>(terminal.bytes_ - at_14s) / pulse_seconds / 1000;
    state.counters["updates"] = pictures.GetStats().updates;
    state.counters["cpu_s"] = cpu;
  }
}
BENCHMARK(BM_FirstTwentySeconds)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kSecond);

using bench::CpuSeconds;
using bench::KeyAfter;

// The pulse shown as pictures, on the real clock, for at least three
// seconds: the share of one core the program uses.
void BM_PulseCpu(benchmark::State& state) {
  GraphOnPictures g(state);
  Graph& graph = g.graph;
  DrawChartScreen(graph, bench::SampleChart());
  RealClock clock;
  clock.AddListener(&g.pictures);
  for (auto _ : state) {
    KeyAfter keys(std::chrono::milliseconds(3000));
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds();
    PulseUntilKey(graph, clock, keys);
    const double cpu = CpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    state.counters["cpu_ms"] = cpu * 1000;
    state.counters["core_percent"] = 100 * cpu / wall;
  }
}
BENCHMARK(BM_PulseCpu)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
