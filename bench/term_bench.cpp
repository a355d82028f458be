// What pictures in the terminal cost the program: one whole chart page
// scaled and encoded for each protocol, one heading strip, one step of the
// pulse, and the processor time of the pulse on the real clock. The
// terminal here takes every byte at once and answers at once, so the
// figures are the program's own, without the terminal's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "chart/core/calendar.h"
#include "chart/core/compute.h"
#include "chart/draw/fanfare.h"
#include "chart/draw/intro.h"
#include "chart/draw/screen.h"
#include "platform/pictures/chafa/chafa_encoder.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/headless_display.h"
#include "platform/clock/real_clock.h"
#include "platform/pictures/terminal_pictures.h"
#include "bench_support.h"

namespace qv {
namespace {

// A terminal of 120 x 40 cells of 9 x 20 pixels that takes everything and
// answers each status query at once.
class SinkTerminal : public PictureTerminal {
 public:
  bool Write(std::string_view bytes, int, size_t* written) override {
    bytes_ += bytes.size();
    for (size_t at = bytes.find("\x1b[5n"); at != std::string_view::npos; at = bytes.find("\x1b[5n", at + 1))
      ++owed_;
    if (written) *written = bytes.size();
    return true;
  }
  void ReadInput() override {
    for (; owed_ > 0; --owed_)
      if (listener_) listener_("\x1b[0n");
  }
  bool Wait(int, bool) override { return true; }
  void SetReplyListener(std::function<void(std::string_view)> l) override { listener_ = std::move(l); }
  void HoldTextScreen(bool) override {}
  void SetRestorePrefix(const char*) override {}
  TerminalSize Size() const override { return {120, 40, 1080, 800}; }
  bool TakeResize() override { return false; }
  uint64_t Millis() override {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  uint64_t bytes_ = 0;

 private:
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

const PictureProtocol kProtocols[] = {PictureProtocol::kKitty, PictureProtocol::kSixel, PictureProtocol::kIterm2};

// The graph in graphics mode on pictures of the protocol the benchmark's
// argument names, on a terminal that takes everything.
struct GraphOnPictures {
  explicit GraphOnPictures(benchmark::State& state) : protocol(kProtocols[state.range(0)]) {
    state.SetLabel(ProtocolName(protocol));
    int driver = kDetect, mode = 0;
    graph.InitGraph(driver, mode, "");
  }
  PictureProtocol protocol;
  SinkTerminal terminal;
  TerminalPictures pictures{terminal, NewChafaEncoder(protocol), LayoutFor(protocol, terminal), {.status_reports = true}};
  Graph graph{&pictures};
};

// The whole chart page, scaled to the terminal and encoded: what the first
// picture after the intro costs.
void BM_FullPage(benchmark::State& state) {
  const PictureProtocol p = kProtocols[state.range(0)];
  state.SetLabel(ProtocolName(p));
  ChartPage page;
  SinkTerminal terminal;
  for (auto _ : state) {
    TerminalPictures pictures(terminal, NewChafaEncoder(p), LayoutFor(p, terminal), {.status_reports = true});
    pictures.Open();
    pictures.Present(page.Pixels(), page.graph.CurrentPalette());
  }
  state.counters["bytes"] = static_cast<double>(terminal.bytes_) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// One heading strip as the pulse sends it: 360 x 60 pixels of the page.
void BM_HeadingStrip(benchmark::State& state) {
  const PictureProtocol p = kProtocols[state.range(0)];
  state.SetLabel(ProtocolName(p));
  const int w = 360, h = 60;
  std::vector<uint32_t> strip(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < strip.size(); ++i) strip[i] = 0xFF000000u | (i % 7 == 0 ? 0x55FFFFu : 0x000000AAu);
  const auto encoder = NewChafaEncoder(p);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    encoder->Encode(strip.data(), w, h, w, 40, 3, 2, out);
    bytes = out.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HeadingStrip)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// One step of the pulse: palette entry 11 changes, the rows that show it
// are found, scaled and encoded.
void BM_PulseStep(benchmark::State& state) {
  const PictureProtocol p = kProtocols[state.range(0)];
  state.SetLabel(ProtocolName(p));
  ChartPage page;
  SinkTerminal terminal;
  TerminalPictures pictures(terminal, NewChafaEncoder(p), LayoutFor(p, terminal), {.status_reports = true});
  pictures.Open();
  Palette palette = page.graph.CurrentPalette();
  pictures.Present(page.Pixels(), palette);
  const uint64_t before = terminal.bytes_;
  size_t step = 0;
  for (auto _ : state) {
    palette[kPulseEntry] = static_cast<uint8_t>(kPulseCycle[step++ % kPulseCycle.size()]);
    pictures.Present(page.Pixels(), palette);
  }
  state.counters["bytes"] = static_cast<double>(terminal.bytes_ - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PulseStep)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_IntroFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_PulseCpu)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
