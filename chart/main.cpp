// SPDX-License-Identifier: MIT
// qvchart: the chart program, and its report modes for scripts and for
// people without a display. This is where the devices of each mode are
// assembled and handed to the run: which way the chart is shown (a window,
// pictures in the terminal, a text screen) is decided here and nowhere else.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart/core/outlook.h"
#include "chart/core/outlook_report.h"
#include "chart/run/glance_run.h"
#include "chart/run/options.h"
#include "chart/run/outlook_run.h"
#include "chart/run/run.h"
#include "chart/run/snapshot.h"
#include "common/command_line.h"
#include "common/version.h"
#include "platform/clock/real_clock.h"
#include "platform/clock/virtual_clock.h"
#include "platform/console/console.h"
#include "platform/files/data_folder.h"
#include "platform/files/files.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/headless_display.h"
#include "platform/keyboard/input_hub.h"
#include "platform/keyboard/scripted_keyboard.h"
#include "platform/notify/notify_module.h"
#include "platform/pictures/chafa_module.h"
#include "platform/pictures/terminal_pictures.h"
#include "platform/program/control.h"
#include "platform/sound/recording_speaker.h"
#include "platform/sound/square_wave.h"
#include "platform/terminal/terminal.h"
#include "platform/textscreen/window_screen.h"
#include "platform/window/window_display.h"

extern char** environ;

namespace {

// How long the terminal may take to say what it shows.
constexpr int kProbeTimeoutMs = 500;

int UsageError(const std::string& message) {
  std::fputs(qv::UsageErrorText("qvchart", message).c_str(), stderr);
  return 2;
}

// What the chart shows: the day or the days ahead, one person or up to three.
struct Subject {
  qv::RecordSource* record = nullptr;
  int outlook_days = 0;
  std::span<const qv::ChartData> compare;
};

// The whole run without a window or sound: the picture is written to a file.
int RunSnapshot(const qv::ChartOptions& options, const Subject& subject, const qv::Date& today) {
  qv::ProgramControl control;
  qv::VirtualClock clock(today);
  qv::RecordingSpeaker speaker;
  qv::ScriptedKeyboard keys;
  qv::HeadlessDisplay display;
  qv::Graph graph(&display);
  qv::ChartDevices d{.keys = &keys,
                     .clock = &clock,
                     .speaker = &speaker,
                     .graph = &graph,
                     .record = subject.record,
                     .control = &control,
                     .snapshot = qv::PngSnapshot(options.snapshot_path, stderr),
                     .outlook_days = subject.outlook_days,
                     .compare = subject.compare,
                     .palette = options.palette.value_or(qv::CurvePalette::kStandard)};
  return qv::RunChart(d);
}

// What a run a person sees is shown on, besides the speaker and the clock.
struct Screen {
  qv::ConsoleBackend* text = nullptr;     // the text screen: the terminal, or the window's
  qv::KeySource* text_keys = nullptr;     // its keys
  qv::Display* display = nullptr;         // where graphics go; null for the text chart
  qv::KeySource* display_keys = nullptr;  // a window's keys, when they come apart from the text screen's
  qv::TimeListener* timed = nullptr;      // pictures in the terminal, a window's blink: the clock's delays
  bool text_chart = false;
};

// The run a person sees, on the real keys, speaker and clock.
int RunOnScreen(const qv::ChartOptions& options, const Subject& subject, qv::ProgramControl& control,
                const Screen& screen) {
  qv::InputHub keys;
  std::unique_ptr<qv::Console> console;
  if (screen.text_keys) keys.AddSource(screen.text_keys);
  if (screen.text) console = std::make_unique<qv::Console>(keys, control, screen.text);
  if (screen.display_keys) keys.AddSource(screen.display_keys);
  qv::SoundDevice sound;
  qv::SquareWaveSpeaker speaker(&sound);
  qv::RealClock clock(options.date);
  clock.AddListener(&speaker);
  if (screen.timed) clock.AddListener(screen.timed);
  qv::Graph graph(screen.display);

  qv::ChartDevices d{.console = console.get(),
                     .keys = &keys,
                     .clock = &clock,
                     .speaker = &speaker,
                     .graph = &graph,
                     .record = subject.record,
                     .control = &control,
                     .outlook_days = subject.outlook_days,
                     .compare = subject.compare,
                     .palette = options.palette.value_or(qv::CurvePalette::kStandard),
                     .text_chart = screen.text_chart};
  const int code = qv::RunChart(d);
  speaker.NoSound();
  graph.CloseGraph();  // the pictures leave the terminal before it is put back
  return code;
}

int Finish(int code, const qv::ProgramControl& control) {
  if (!control.Message().empty()) std::fprintf(stderr, "%s\n", control.Message().c_str());
  return code;
}

// The chart in a window: the text screen on the terminal when there is one
// of at least 80 x 25. Started without a terminal (from a desktop menu) the
// text screens appear in the chart's window; with neither, texts are plain
// lines. Without a display the graphics cannot start, which the run reports.
int RunInWindow(const qv::ChartOptions& options, const Subject& subject) {
  qv::ProgramControl control;
  control.SetInputEnded(1, "qvchart: input ended");
  std::string problem;
  std::unique_ptr<qv::Terminal> terminal = qv::Terminal::Open("qvchart", problem);
  qv::WindowDisplay window(control, [] { qv::RequestBreak(); });
  qv::RealClock blink_clock;  // the window's text screen blinks on the real time
  std::unique_ptr<qv::WindowScreen> window_text;
  Screen screen;
  if (terminal) {
    screen.text = terminal.get();
    screen.text_keys = terminal.get();
    screen.display = &window;
    screen.display_keys = &window;
  } else if (!isatty(STDOUT_FILENO) && window.Detect() >= 0) {
    window_text = std::make_unique<qv::WindowScreen>(window, window, blink_clock);
    screen.text = window_text.get();
    screen.text_keys = window_text.get();
    screen.display = &window_text->Graphics();
    screen.timed = window_text.get();
  } else {
    screen.display = &window;
    screen.display_keys = &window;
  }
  const int code = RunOnScreen(options, subject, control, screen);
  // A message the window shows last stays until it is read.
  if (window_text && !control.Aborted()) window_text->WaitWhileUnread();
  terminal.reset();  // puts the terminal back
  return Finish(code, control);
}

qv::PictureProtocol NamedProtocol(qv::ChartShow show) {
  switch (show) {
    case qv::ChartShow::kKitty: return qv::PictureProtocol::kKitty;
    case qv::ChartShow::kSixel: return qv::PictureProtocol::kSixel;
    case qv::ChartShow::kIterm2: return qv::PictureProtocol::kIterm2;
    default: return qv::PictureProtocol::kNone;
  }
}

// The chart in the terminal: as pictures where the terminal shows them (or
// where asked to), else as the text screen. Pictures need only enough pixels;
// the text screen needs 80 x 25 cells.
int RunInTerminal(const qv::ChartOptions& options, const Subject& subject) {
  const qv::ChartShow show = options.show;
  if (!isatty(0) || !isatty(1)) {
    std::fprintf(stderr, "qvchart: --show needs a terminal for input and output\n");
    return 1;
  }
  std::string problem;
  std::unique_ptr<qv::Terminal> terminal =
      qv::Terminal::Open("qvchart", problem, 0, 1, /*need_console_size=*/show == qv::ChartShow::kText);
  if (!terminal) {
    std::fprintf(stderr, "%s\nqvchart: try qvchart --report, or qvchart --snapshot chart.png\n", problem.c_str());
    return 1;
  }
  qv::ProgramControl control;
  control.SetInputEnded(1, "qvchart: input ended");
  Screen screen;
  screen.text = terminal.get();
  screen.text_keys = terminal.get();
  screen.text_chart = true;

  std::unique_ptr<qv::TerminalLink> link;
  std::unique_ptr<qv::TerminalPictures> pictures;
  std::string refusal;  // why the pictures asked for cannot be shown
  if (show != qv::ChartShow::kText) {
    std::string load_error;
    qv::ChafaModule* module = qv::LoadChafaModule(&load_error);
    if (!module) {
      refusal = "qvchart: cannot show pictures: " + load_error;
    } else {
      link = std::make_unique<qv::TerminalLink>(*terminal);
      const bool multiplexer = qv::InMultiplexer(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY"));
      const qv::TerminalGraphics info = qv::ProbeTerminalGraphics(*link, kProbeTimeoutMs, multiplexer);
      qv::PictureProtocol protocol = NamedProtocol(show);
      if (protocol == qv::PictureProtocol::kNone)
        protocol = qv::ChooseProtocol(info, module->EnvironmentProtocols(environ));
      const qv::TerminalSize size = link->Size();
      const qv::CellSize cell = qv::CellSizeFor(size, info);
      const auto layout = qv::LayoutPicture(size, cell, protocol);
      if (protocol == qv::PictureProtocol::kNone) {
        refusal =
            "qvchart: this terminal shows no pictures that qvchart can tell; name the kind with "
            "--show kitty, --show sixel or --show iterm2, or use --show text";
      } else if (qv::TerminalDenies(info, protocol)) {
        refusal = multiplexer
                      ? std::string("qvchart: ") + qv::ProtocolName(protocol) +
                            " pictures do not pass through a terminal multiplexer (tmux, screen); try --show text"
                      : std::string("qvchart: this terminal does not show ") + qv::ProtocolName(protocol) +
                            " pictures (its answers leave them out); try --show text";
      } else if (!layout) {
        refusal = "qvchart: the terminal is too small in pixels for the pictures; try --show text";
      } else {
        qv::PictureOptions picture_options;
        picture_options.status_reports = info.status_reports;
        picture_options.worker = true;
        picture_options.sixel_over = qv::SixelDrawsOver(info);
        pictures =
            std::make_unique<qv::TerminalPictures>(*link, module->NewEncoder(protocol), *layout, picture_options);
        qv::SetDrainRepliesOnRestore(qv::TerminalPictures::kRestoreDrainMs);
        screen.display = pictures.get();
        screen.timed = pictures.get();
        screen.text_chart = false;
      }
    }
    // Asked for pictures by name: no text screen instead.
    if (!pictures && show != qv::ChartShow::kAuto) {
      terminal.reset();
      std::fprintf(stderr, "%s\n", refusal.c_str());
      return 1;
    }
  }
  if (!pictures) {
    if (const std::string small = qv::TerminalSizeProblem(STDOUT_FILENO, "qvchart"); !small.empty()) {
      terminal.reset();
      std::fprintf(stderr, "%s\nqvchart: try qvchart --report, or qvchart --snapshot chart.png\n", small.c_str());
      return 1;
    }
  }
  const int code = RunOnScreen(options, subject, control, screen);
  pictures.reset();
  link.reset();
  terminal.reset();  // puts the terminal back
  return Finish(code, control);
}

// A display gives the window; else a terminal gives the terminal; else the
// window's run reports that the graphics cannot start.
bool ShowsInTerminal(qv::ChartShow show) {
  if (show == qv::ChartShow::kWindow) return false;
  if (show != qv::ChartShow::kAuto) return true;
  return !qv::DisplayNamed() && isatty(0) && isatty(1);
}

// Every record the run reads: the person's and those to compare with.
std::vector<std::string> RecordsRead(const qv::ChartOptions& options, const qv::RecordFile& record) {
  std::vector<std::string> records{record.Name()};
  records.insert(records.end(), options.compare_paths.begin(), options.compare_paths.end());
  return records;
}

// The files the run writes may not be any of the records it reads: the
// picture and the calendar file are refused when they name one, by any
// path or link. Gives what is wrong, or nothing.
std::string OutputOverRecord(const qv::ChartOptions& options, const std::vector<std::string>& records) {
  struct Output {
    const std::string& path;
    const char* option;
    const char* what;
  };
  for (const Output& out :
       {Output{options.snapshot_path, "--snapshot", "picture"}, Output{options.ics_path, "--ics", "calendar"}}) {
    if (out.path.empty()) continue;
    if (const std::string record = qv::RecordNamedBy(out.path, records); !record.empty()) {
      return std::string("the ") + out.what + " would overwrite the record " + record + "; give " + out.option +
             " another file";
    }
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  qv::ParsedOptions parsed = qv::ParseChartOptions(argc, argv);
  if (!parsed.error.empty()) return UsageError(parsed.error);
  qv::ChartOptions& options = parsed.options;
  if (options.help) return qv::WriteChartOutput(qv::kChartUsage, stdout, stderr);
  if (options.version)
    return qv::WriteChartOutput(std::string("qvchart (Quorvale) ") + qv::kVersion + "\n", stdout, stderr);
  if (options.desktop) {
    // Files named on the command line stay those of the shell's folder.
    std::vector<std::string*> named{&options.record_path, &options.snapshot_path, &options.ics_path};
    for (std::string& path : options.compare_paths) named.push_back(&path);
    if (const std::string problem = qv::EnterDesktopDataFolder("qvchart", named); !problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return 1;
    }
  }

  qv::RecordFile record(options.record_path.empty() ? qv::kRecordFileName : options.record_path);
  if (const std::string problem = OutputOverRecord(options, RecordsRead(options, record)); !problem.empty())
    return UsageError(problem);
  const qv::Date today = qv::RealClock(options.date).GetDate();
  if (options.days > 0 && !qv::OutlookFits(today, options.days)) {
    return UsageError("the outlook of " + qv::OutlookPastTheEnd(today, options.days));
  }
  std::vector<qv::RecordFile> compare_files(options.compare_paths.begin(), options.compare_paths.end());
  std::vector<qv::RecordSource*> compare;
  for (qv::RecordFile& file : compare_files) compare.push_back(&file);

  if (options.glance) return qv::RunGlance(record, today, options.mode == qv::ChartMode::kJson, stdout, stderr);
  if (options.notify) return qv::RunNotify(record, today, qv::LoadDesktopNotifier, stderr);

  if (options.mode != qv::ChartMode::kChart || !options.ics_path.empty()) {
    if (options.days == 0 && compare.empty()) {
      return qv::RunReport(record, today, options.mode == qv::ChartMode::kJson, stdout, stderr);
    }
    qv::OutlookReport report;
    report.form = options.mode == qv::ChartMode::kJson     ? qv::OutlookReport::Form::kJson
                  : options.mode == qv::ChartMode::kReport ? qv::OutlookReport::Form::kText
                                                           : qv::OutlookReport::Form::kNone;
    report.days = options.days;
    report.find = options.find;
    if (options.top != 0) report.top = options.top;
    report.ics_path = options.ics_path;
    report.stamp = qv::CalendarStamp(static_cast<long long>(std::time(nullptr)));
    report.reminder = options.reminder;
    return qv::RunOutlookReport(report, record, compare, today, stdout, stderr);
  }

  // The other people of the outlook page, before any screen is taken over.
  const std::optional<std::vector<qv::ChartData>> others = qv::LoadCompareCharts(compare, today, stderr);
  if (!others) return 2;
  const Subject subject{&record, options.outlook ? options.days : 0, *others};
  if (!options.snapshot_path.empty()) return RunSnapshot(options, subject, today);
  if (ShowsInTerminal(options.show)) return RunInTerminal(options, subject);
  return RunInWindow(options, subject);
}
