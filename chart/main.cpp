// qvchart: the chart program, and its report modes for scripts and for
// people without a display. This is where the devices of each mode are
// assembled and handed to the run.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "chart/run/options.h"
#include "chart/run/run.h"
#include "common/version.h"
#include "platform/console.h"
#include "platform/control.h"
#include "platform/data_folder.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/headless_display.h"
#include "platform/input_hub.h"
#include "platform/real_clock.h"
#include "platform/sdl_module.h"
#include "platform/square_wave.h"
#include "platform/terminal.h"
#include "platform/window_screen.h"

namespace {

int UsageError(const std::string& message) {
  std::fprintf(stderr, "qvchart: %s\nTry 'qvchart --help' for more information.\n", message.c_str());
  return 2;
}

// The whole run without a window or sound: the picture is written to a file.
int RunSnapshot(const qv::ChartOptions& options, qv::RecordSource& record, const qv::Date& today) {
  qv::ProgramControl control;
  qv::VirtualClock clock(today);
  qv::RecordingSpeaker speaker;
  qv::ScriptedKeyboard keys;
  qv::HeadlessDisplay display;
  qv::Graph graph(&display);
  qv::ChartDevices d;
  d.keys = &keys;
  d.clock = &clock;
  d.speaker = &speaker;
  d.graph = &graph;
  d.record = &record;
  d.control = &control;
  d.snapshot_path = options.snapshot_path;
  return qv::RunChart(d);
}

// The run a person sees: the text screen on the terminal when there is one
// of at least 80 x 25, the chart in a window, the speaker, the real clock.
// Started without a terminal (from a desktop menu) the text screens appear
// in the chart's window; with neither, texts are plain lines.
int RunInteractive(const qv::ChartOptions& options, qv::RecordSource& record) {
  qv::ProgramControl control;
  control.SetInputEnded(1, "qvchart: input ended");
  std::string problem;
  std::unique_ptr<qv::Terminal> terminal = qv::Terminal::Open("qvchart", problem);
  qv::InputHub keys;
  std::unique_ptr<qv::Console> console;
  if (terminal) {
    keys.AddSource(terminal.get());
    console = std::make_unique<qv::Console>(keys, control, terminal.get());
  }

  qv::WindowDisplay window(control, [] { qv::RequestBreak(); });
  qv::SoundDevice sound;
  qv::SquareWaveSpeaker speaker(&sound);
  qv::RealClock clock(options.date);
  clock.AddListener(&speaker);
  std::unique_ptr<qv::WindowScreen> screen;
  if (!terminal && !isatty(STDOUT_FILENO) && window.Detect() >= 0) {
    screen = std::make_unique<qv::WindowScreen>(window, window, clock);
    clock.AddListener(screen.get());
    keys.AddSource(screen.get());
    console = std::make_unique<qv::Console>(keys, control, screen.get());
  } else {
    keys.AddSource(&window);
  }
  qv::Graph graph(screen ? &screen->Graphics() : static_cast<qv::Display*>(&window));

  qv::ChartDevices d;
  d.console = console.get();
  d.keys = &keys;
  d.clock = &clock;
  d.speaker = &speaker;
  d.graph = &graph;
  d.record = &record;
  d.control = &control;
  const int code = qv::RunChart(d);
  speaker.NoSound();
  // A message the window shows last stays until it is read.
  if (screen && !control.Aborted()) screen->WaitWhileUnread();
  console.reset();
  terminal.reset();  // puts the terminal back
  if (!control.Message().empty()) std::fprintf(stderr, "%s\n", control.Message().c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const qv::ParsedOptions parsed = qv::ParseChartOptions(argc, argv);
  if (!parsed.error.empty()) return UsageError(parsed.error);
  const qv::ChartOptions& options = parsed.options;
  if (options.help) {
    std::fputs(qv::kChartUsage, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (options.version) {
    std::printf("qvchart (Quorvale) %s\n", qv::kVersion);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  if (options.desktop) {
    if (const std::string problem = qv::EnterDesktopDataFolder("qvchart"); !problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return 1;
    }
  }

  qv::RecordFile record;
  const qv::Date today = qv::RealClock(options.date).GetDate();
  if (options.mode != qv::ChartMode::kChart) {
    return qv::RunReport(record, today, options.mode == qv::ChartMode::kJson, stdout, stderr);
  }
  if (!options.snapshot_path.empty()) return RunSnapshot(options, record, today);
  return RunInteractive(options, record);
}
