#include "chart/run.h"

#include <memory>
#include <string_view>

#include "chart/compute.h"
#include "chart/fanfare.h"
#include "chart/intro.h"
#include "chart/screen.h"
#include "chart/startup.h"
#include "chart/textmode.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/headless_display.h"
#include "platform/png.h"
#include "platform/real_clock.h"
#include "platform/sdl_display.h"
#include "platform/sdl_speaker.h"
#include "platform/terminal.h"

namespace qv {

namespace {

constexpr const char* kWrongVideo1 = "QVCHART.EXE requires either a VGA or EGA graphics driver...";
constexpr const char* kWrongVideo2 = "Please use the correct Quorvale program for your video driver...";

// Writes a text line at the console's cursor, or as a plain line when the
// run has no text screen.
void Say(ChartDevices& d, std::string_view line) {
  if (d.console) {
    d.console->WriteLn(line);
  } else {
    std::fprintf(d.out, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(d.out);
  }
}

// The pulse loop's keyboard: a pending break counts as a key, so that the
// console acts on it at the key read.
class PulseKeys : public Keyboard {
 public:
  PulseKeys(Keyboard& keys, Console* console) : keys_(keys), console_(console) {}
  bool KeyPressed() override { return BreakPending() || keys_.KeyPressed(); }
  uint8_t ReadKey() override { return console_ ? console_->ReadKey() : keys_.ReadKey(); }
  bool WaitForKey(int ms) override { return BreakPending() || keys_.WaitForKey(ms); }

 private:
  Keyboard& keys_;
  Console* console_;
};

// Leaves graphics the orderly way: page 0 shown and cleared, defaults back,
// text mode, a cleared text screen with the cursor at the top left.
void ShutDownGraphics(ChartDevices& d) {
  Graph& g = *d.graph;
  g.SetVisualPage(0);
  g.SetActivePage(0);
  g.ClearDevice();
  g.GraphDefaults();
  g.CloseGraph();
  if (d.console) d.console->ClrScr();
}

// A failure once graphics run: the window closes first, so the line can be
// read on the text screen.
int FailInGraphics(ChartDevices& d, const std::vector<std::string>& lines, int code) {
  d.graph->CloseGraph();
  for (const std::string& line : lines) Say(d, line);
  return code;
}

bool WriteSnapshot(ChartDevices& d) {
  const Graph& g = *d.graph;
  std::string error;
  if (WritePng(d.snapshot_path, g.PagePixels(g.VisualPage()), g.CurrentPalette(), &error)) return true;
  std::fprintf(d.err, "qvchart: cannot write %s: %s\n", d.snapshot_path.c_str(), error.c_str());
  return false;
}

}  // namespace

int RunChart(ChartDevices& d) {
  const bool snapshot = !d.snapshot_path.empty();

  // Record presence check.
  if (!RecordFilePresent()) {
    if (snapshot || !d.console) {
      std::fprintf(d.err, "qvchart: no %s in the current folder; run qvsetup first\n", kRecordFileName);
      return 2;
    }
    return RunMissingRecordPath(*d.console);
  }

  // Graphics start-up.
  const StartupResult start = StartChartGraphics(*d.graph);
  if (!start.ok) {
    Say(d, start.failure);
    if (!start.advice.empty()) std::fprintf(d.err, "%s\n", start.advice.c_str());
    return start.exit_code;
  }

  std::string line1, line2;
  if (start.wrong_video) {
    line1 = kWrongVideo1;
    line2 = kWrongVideo2;
  } else {
    const RecordRead record = ReadBirthRecord();
    if (record.error != 0) {
      return FailInGraphics(d, {RuntimeErrorReport(record.error, record.segment, record.offset)}, record.error);
    }
    const ChartOutcome outcome = ComputeChartFromRecord(record.text, d.clock->GetDate());
    if (!outcome.ok) return FailInGraphics(d, outcome.failure_lines, outcome.exit_code);

    RunIntroAnimation(*d.graph, *d.clock);
    DrawChartScreen(*d.graph, outcome.data);
    PlayFanfare(*d.graph, *d.speaker, *d.clock);
  }

  if (snapshot) {
    if (!WriteSnapshot(d)) {
      d.graph->CloseGraph();
      return 1;
    }
  } else {
    PulseKeys keys(*d.keys, d.console);
    PulseUntilKey(*d.graph, *d.clock, keys);
  }

  ShutDownGraphics(d);
  if (d.console) {
    WriteEndLines(*d.console, line1, line2);
  } else if (!line1.empty() || !line2.empty()) {
    Say(d, line1);
    Say(d, line2);
  }
  return 0;
}

namespace {

int RunSnapshot(const ChartOptions& options) {
  const Date today = RealClock(options.date).GetDate();
  VirtualClock clock(today);
  RecordingSpeaker speaker;
  ScriptedKeyboard keys;
  HeadlessDisplay display(options.force_driver != 0 ? options.force_driver : kVGA);
  Graph graph(&display);
  ChartDevices d;
  d.keys = &keys;
  d.clock = &clock;
  d.speaker = &speaker;
  d.graph = &graph;
  d.snapshot_path = options.snapshot_path;
  return RunChart(d);
}

int RunInteractive(const ChartOptions& options) {
  // The text screen is the terminal when there is one of at least 80 x 25;
  // otherwise the chart still runs in its window and texts are plain lines.
  std::string problem;
  std::unique_ptr<Terminal> terminal = Terminal::Open("qvchart", problem);
  InputHub keys;
  std::unique_ptr<Console> console;
  if (terminal) {
    SetProgramEnd(TerminalProgramEnd);
    SetInputEndedMessage("qvchart: input ended");
    keys.AddSource(terminal.get());
    console = std::make_unique<Console>(keys, terminal.get());
  }

  SdlDisplay display;
  if (options.force_driver != 0) display.SetAdapter(options.force_driver);
  display.SetBreakHandler([] { RequestBreak(); });
  SdlKeySource window_keys(display);
  keys.AddSource(&window_keys);

  std::unique_ptr<SdlSpeaker> speaker = SdlSpeaker::Open();
  RealClock clock(options.date, speaker.get());
  Graph graph(&display);

  ChartDevices d;
  d.console = console.get();
  d.keys = &keys;
  d.clock = &clock;
  d.speaker = speaker.get();
  d.graph = &graph;
  const int code = RunChart(d);

  keys.RemoveSource(&window_keys);
  speaker.reset();
  console.reset();
  terminal.reset();  // puts the terminal back
  return code;
}

}  // namespace

int RunChartProgram(const ChartOptions& options) {
  return options.snapshot_path.empty() ? RunInteractive(options) : RunSnapshot(options);
}

}  // namespace qv
