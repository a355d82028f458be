// qvchart: the chart program, and its report modes for scripts and for
// people without a display. This is where the devices of each mode are
// assembled and handed to the run.
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "chart/core/outlook.h"
#include "chart/core/outlook_report.h"
#include "chart/run/options.h"
#include "chart/run/outlook_run.h"
#include "chart/run/run.h"
#include "chart/run/snapshot.h"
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
int RunSnapshot(const qv::ChartOptions& options, qv::RecordSource& record, const qv::Date& today,
                const qv::ChartData* compare) {
  qv::ProgramControl control;
  qv::VirtualClock clock(today);
  qv::RecordingSpeaker speaker;
  qv::ScriptedKeyboard keys;
  qv::HeadlessDisplay display;
  qv::Graph graph(&display);
  qv::ChartDevices d{.keys = &keys, .clock = &clock, .speaker = &speaker, .graph = &graph, .record = &record,
                     .control = &control, .snapshot = qv::PngSnapshot(options.snapshot_path, stderr),
                     .outlook_days = options.outlook ? options.days : 0, .compare = compare};
  return qv::RunChart(d);
}

// The run a person sees: the text screen on the terminal when there is one
// of at least 80 x 25, the chart in a window, the speaker, the real clock.
// Started without a terminal (from a desktop menu) the text screens appear
// in the chart's window; with neither, texts are plain lines.
int RunInteractive(const qv::ChartOptions& options, qv::RecordSource& record, const qv::ChartData* compare) {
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

  qv::ChartDevices d{.console = console.get(), .keys = &keys, .clock = &clock, .speaker = &speaker,
                     .graph = &graph, .record = &record, .control = &control,
                     .outlook_days = options.outlook ? options.days : 0, .compare = compare};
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
  if (options.help) return qv::WriteOutput(qv::kChartUsage, stdout, stderr);
  if (options.version) return qv::WriteOutput(std::string("qvchart (Quorvale) ") + qv::kVersion + "\n", stdout, stderr);
  if (options.desktop) {
    if (const std::string problem = qv::EnterDesktopDataFolder("qvchart"); !problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return 1;
    }
  }

  qv::RecordFile record(options.record_path.empty() ? qv::kRecordFileName : options.record_path);
  if (!options.snapshot_path.empty() && qv::SameFile(options.snapshot_path, record.Name()))
    return UsageError("the picture would overwrite the record " + record.Name() + "; give --snapshot another file");
  const qv::Date today = qv::RealClock(options.date).GetDate();
  if (options.days > 0 && !qv::OutlookFits(today, options.days)) {
    return UsageError("the outlook of " + std::to_string(options.days) + " days from " + qv::IsoDate(today) +
                      " would run past 9999-12-31");
  }
  std::optional<qv::RecordFile> compare;
  if (!options.compare_path.empty()) compare.emplace(options.compare_path);

  if (options.mode != qv::ChartMode::kChart || !options.ics_path.empty()) {
    if (options.days == 0 && !compare) {
      return qv::RunReport(record, today, options.mode == qv::ChartMode::kJson, stdout, stderr);
    }
    qv::OutlookReport report;
    report.form = options.mode == qv::ChartMode::kJson     ? qv::OutlookReport::Form::kJson
                  : options.mode == qv::ChartMode::kReport ? qv::OutlookReport::Form::kText
                                                           : qv::OutlookReport::Form::kNone;
    report.days = options.days;
    report.ics_path = options.ics_path;
    report.stamp = qv::CalendarStamp(static_cast<long long>(std::time(nullptr)));
    return qv::RunOutlookReport(report, record, compare ? &*compare : nullptr, today, stdout, stderr);
  }

  // The second person of the outlook page, before any screen is taken over.
  std::optional<qv::ChartData> other;
  if (compare) {
    other = qv::LoadCompareChart(*compare, today, stderr);
    if (!other) return 2;
  }
  const qv::ChartData* second = other ? &*other : nullptr;
  if (!options.snapshot_path.empty()) return RunSnapshot(options, record, today, second);
  return RunInteractive(options, record, second);
}
