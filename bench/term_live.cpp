// SPDX-License-Identifier: MIT
// Run in a real terminal that shows pictures (xterm -ti vt340, mlterm,
// kitty, ...), without a display: where the picture sits, how many intro
// frames the terminal shows and what each costs, how long after the intro's
// last frame the chart is on the screen (drawn, scaled, encoded, sent and
// answered for by the terminal), and the processor time and bytes a second
// of ten seconds of pulse. The figures are printed when the terminal is back.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "bench_support.h"
#include "chart/core/calendar.h"
#include "chart/core/compute.h"
#include "chart/draw/chart_screen.h"
#include "chart/draw/fanfare.h"
#include "chart/draw/intro.h"
#include "platform/clock/real_clock.h"
#include "platform/graphics/graph.h"
#include "platform/pictures/chafa/chafa_encoder.h"
#include "platform/pictures/terminal_pictures.h"
#include "platform/terminal/terminal.h"

extern char** environ;

using qv::bench::CpuSeconds;
using qv::bench::KeyAfter;

namespace {

double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

int main(int argc, char** argv) {
  std::string problem;
  std::unique_ptr<qv::Terminal> terminal = qv::Terminal::Open("bench_term_live", problem);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  qv::TerminalLink link(*terminal);
  const qv::TerminalGraphics info = qv::ProbeTerminalGraphics(
      link, 500, qv::InMultiplexer(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY")));
  const qv::PictureProtocol protocol = qv::ChooseProtocol(info, qv::ChafaEnvironmentProtocols(environ));
  const qv::TerminalSize size = link.Size();
  const qv::CellSize cell = qv::CellSizeFor(size, info);
  const auto layout = qv::LayoutPicture(size, cell, protocol);
  if (protocol == qv::PictureProtocol::kNone || !layout) {
    terminal.reset();
    std::fprintf(stderr, "bench_term_live: this terminal shows no pictures\n");
    return 1;
  }
  qv::SetDrainRepliesOnRestore(qv::TerminalPictures::kRestoreDrainMs);
  auto pictures = std::make_unique<qv::TerminalPictures>(
      link, qv::NewChafaEncoder(protocol), *layout,
      qv::PictureOptions{
          .status_reports = info.status_reports, .worker = true, .sixel_over = qv::SixelDrawsOver(info)});
  qv::RealClock clock;
  clock.AddListener(pictures.get());
  qv::Graph graph(pictures.get());
  int driver = qv::kDetect, mode = 0;
  graph.InitGraph(driver, mode, "");

  // Two seconds of intro frames, paced as the intro paces them, then the
  // chart as the run draws it.
  qv::IntroTables tables = qv::BuildIntroTables();
  graph.SetLineStyle(1, 0, 1);
  const double intro_start = Seconds();
  qv::FramePacer pacer(clock.Millis(), qv::kIntroFramesPerSecond);
  int page = 0, frames = 0;
  while (Seconds() < intro_start + 2.0) {
    graph.SetActivePage(page);
    qv::ScrollIntroTables(tables);
    qv::DrawIntroFrame(graph, tables);
    graph.SetVisualPage(page);
    page ^= 1;
    ++frames;
    const int wait = pacer.WaitAfterFrame(clock.Millis());
    if (wait > 0) clock.Delay(wait);
  }
  const double intro_seconds = Seconds() - intro_start;
  const int intro_updates = pictures->GetStats().updates;
  const uint64_t intro_bytes = pictures->GetStats().bytes;
  const double t0 = Seconds();
  qv::DrawChartScreen(graph, qv::ComputeChartFromRecord("05051960xSample Name", qv::MakeDate(1993, 6, 10)).data);
  while (!pictures->Settled() && Seconds() < t0 + 5) clock.Delay(1);
  const double visible = Seconds() - t0;
  // The same from a terminal with nothing in flight: the chart's own time.
  graph.SetVisualPage(0);
  while (!pictures->Settled() && Seconds() < t0 + 10) clock.Delay(1);
  const double t1 = Seconds();
  graph.SetVisualPage(1);
  while (!pictures->Settled() && Seconds() < t1 + 5) clock.Delay(1);
  const double alone = Seconds() - t1;

  // Ten seconds of pulse, or as many as asked for.
  KeyAfter keys(std::chrono::milliseconds(static_cast<int64_t>(1000 * (argc > 2 ? std::atof(argv[2]) : 10.0))));
  const double wall0 = Seconds();
  const double cpu0 = CpuSeconds();
  const qv::TerminalPictures::Stats before = pictures->GetStats();
  qv::PulseUntilKey(graph, clock, keys);
  const double cpu = CpuSeconds() - cpu0;
  const double wall = Seconds() - wall0;
  const qv::TerminalPictures::Stats stats = pictures->GetStats();
  graph.CloseGraph();
  pictures.reset();
  terminal.reset();
  std::FILE* out = argc > 1 ? std::fopen(argv[1], "w") : stdout;
  if (!out) return 1;
  std::fprintf(out, "protocol %s%s, picture %d x %d in %d x %d cells of %d x %d\n", qv::ProtocolName(protocol),
               qv::SixelDrawsOver(info) ? " (drawn over)" : "", layout->pic_w, layout->pic_h, layout->cols,
               layout->rows, cell.width, cell.height);
  const int left = layout->col * cell.width + layout->pic_x;
  const int top = layout->row * cell.height + layout->pic_y;
  std::fprintf(out, "margins left, right, top, bottom: %d, %d, %d, %d pixels\n", left,
               size.cols * cell.width - left - layout->pic_w, top, size.rows * cell.height - top - layout->pic_h);
  std::fprintf(out, "intro: %.0f frames a second drawn, %.0f of them shown, %.0f kB each\n", frames / intro_seconds,
               intro_updates / intro_seconds, static_cast<double>(intro_bytes) / 1000.0 / std::max(intro_updates, 1));
  std::fprintf(out, "chart on the screen %.0f ms after the intro's last frame (%.0f ms of it the chart alone)\n",
               visible * 1000, alone * 1000);
  std::fprintf(out,
               "pulse: %.1f s, %.0f ms of processor time, %.2f%% of a core, %d updates (%d sent as made before), "
               "%.1f kB a second\n",
               wall, cpu * 1000, 100 * cpu / wall, stats.updates - before.updates, stats.reused - before.reused,
               static_cast<double>(stats.bytes - before.bytes) / wall / 1000);
  return std::fclose(out) == 0 ? 0 : 1;
}
