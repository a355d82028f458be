// SPDX-License-Identifier: MIT
#include "chart/run/run.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "chart/core/compute.h"
#include "chart/core/outlook.h"
#include "chart/core/outlook_report.h"
#include "chart/core/report.h"
#include "chart/draw/chart_screen.h"
#include "chart/draw/fanfare.h"
#include "chart/draw/intro.h"
#include "chart/draw/outlook_screen.h"
#include "chart/draw/startup.h"
#include "chart/draw/text/chart.h"
#include "chart/draw/text/messages.h"
#include "chart/draw/text/outlook.h"
#include "common/runtime_error.h"
#include "platform/clock/clock.h"
#include "platform/console/console.h"
#include "platform/files/record_source.h"
#include "platform/graphics/graph.h"
#include "platform/program/control.h"
#include "platform/program/output.h"

namespace qv {

namespace {

constexpr const char* kWrongVideo1 = "QVCHART.EXE requires either a VGA or EGA graphics driver...";
constexpr const char* kWrongVideo2 = "Please use the correct Quorvale program for your video driver...";

// Writes a text line at the console's cursor, or as a plain line on the
// error output when the run has no text screen: every such line tells why
// the run could not go on.
void Say(ChartDevices& d, std::string_view line) {
  if (d.console) {
    d.console->WriteLn(line);
  } else {
    std::fprintf(d.err, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(d.err);
  }
}

// The pulse loop's keyboard: a pending break counts as a key, so that the
// console acts on it at the key read.
class PulseKeys : public Keyboard {
 public:
  PulseKeys(Keyboard& keys, Console* console) : keys_(keys), console_(console) {}
  bool KeyPressed() override { return BreakPending() || keys_.KeyPressed(); }
  uint8_t ReadKey() override {
    read_ = true;
    return console_ ? console_->ReadKey() : keys_.ReadKey();
  }
  bool WaitForKey(int ms) override { return BreakPending() || keys_.WaitForKey(ms); }
  bool Ended() override { return !BreakPending() && keys_.Ended(); }
  // True once the key that ends the pulse was read.
  bool Read() const { return read_; }

 private:
  Keyboard& keys_;
  Console* console_;
  bool read_ = false;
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

// A failure once graphics run: the window closes first, so the lines can be
// read on the text screen.
int FailInGraphics(ChartDevices& d, const std::vector<std::string>& lines, int code) {
  d.graph->CloseGraph();
  for (const std::string& line : lines) Say(d, line);
  return code;
}

// The record read and computed once the presence check has passed; a
// record gone since then fails like a file that cannot be opened.
ChartLoad LoadPresentChart(ChartDevices& d) {
  ChartLoad load = LoadChart(*d.record, d.clock->GetDate());
  if (load.status == ChartLoad::Status::kMissing) {
    load.status = ChartLoad::Status::kFailed;
    load.lines = {RuntimeErrorReport(2, 0, 0)};
    load.exit_code = 2;
  }
  return load;
}

// Pulses until the key that ends the run; no key that can come counts as
// the end of the input.
uint8_t PulseUntilKeyOrEnd(ChartDevices& d, const Glow& glow) {
  PulseKeys keys(*d.keys, d.console);
  const uint8_t key = PulseUntilKey(glow, *d.clock, keys, d.control);
  if (!keys.Read() && !d.control->EndRequested()) d.control->RequestInputEnded();
  return key;
}

// The end of a run on the text screen: cleared, and the two empty end
// lines, as after the graphics.
int EndTextRun(ChartDevices& d) {
  ProgramControl& control = *d.control;
  if (control.Aborted()) return control.ExitCode();
  d.console->NormVideo();
  d.console->ClrScr();
  WriteEndLines(*d.console, "", "");
  return control.Aborted() ? control.ExitCode() : 0;
}

// The days ahead as a text screen, a page at a time: a key shows the next
// page, Esc or a key on the last page ends it.
int RunTextOutlook(ChartDevices& d, const ChartData& data) {
  ProgramControl& control = *d.control;
  Console& con = *d.console;
  const Outlooks outlooks = OutlooksOf(data, d.compare, d.outlook_days);
  const TextOutlook outlook = MakeTextOutlook(outlooks.All());
  const Glow glow = [&con](int value) { GlowTextOutlook(con, value); };
  for (int page = 0; page < outlook.Pages(); ++page) {
    DrawTextOutlookPage(con, outlook, page);
    if (page == 0) PlayFanfare(glow, *d.speaker, *d.clock);
    const uint8_t key = PulseUntilKeyOrEnd(d, glow);
    if (control.EndRequested()) break;
    if (key == 0 && d.keys->KeyPressed()) d.keys->ReadKey();  // the second code of an extended key
    if (key == 27) break;
  }
  return EndTextRun(d);
}

// The chart as a text screen.
int RunTextChart(ChartDevices& d) {
  ProgramControl& control = *d.control;
  Console& con = *d.console;
  const ChartLoad load = LoadPresentChart(d);
  if (load.status != ChartLoad::Status::kOk) {
    for (const std::string& line : load.lines) Say(d, line);
    return control.Aborted() ? control.ExitCode() : load.exit_code;
  }
  if (d.outlook_days > 0) return RunTextOutlook(d, load.data);
  DrawTextChart(con, load.data);
  const Glow glow = [&con](int value) { GlowTextChart(con, value); };
  PlayFanfare(glow, *d.speaker, *d.clock);
  PulseUntilKeyOrEnd(d, glow);
  return EndTextRun(d);
}

}  // namespace

int RunReport(RecordSource& record, const Date& today, bool json, std::FILE* out, std::FILE* err) {
  const ChartLoad load = LoadChart(record, today);
  if (load.status != ChartLoad::Status::kOk) return ReportLoadFailure(load, record, err);
  const std::string text = json ? FormatJson(load.data) : FormatReport(load.data);
  return WriteChartOutput(text, out, err);
}

int WriteChartOutput(std::string_view text, std::FILE* out, std::FILE* err) {
  return WriteOutput(text, out, err, "qvchart");
}

int RunChart(ChartDevices& d) {
  const bool snapshot = static_cast<bool>(d.snapshot);
  ProgramControl& control = *d.control;

  // Record presence check.
  if (!d.record->Present()) {
    if (snapshot || !d.console) {
      std::fprintf(d.err, "%s\n", MissingRecordLine(*d.record).c_str());
      return 2;
    }
    const int code = RunMissingRecordPath(*d.console);
    return control.Aborted() ? control.ExitCode() : code;
  }

  if (d.text_chart && d.console) return RunTextChart(d);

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
    const ChartLoad load = LoadPresentChart(d);
    if (load.status != ChartLoad::Status::kOk) return FailInGraphics(d, load.lines, load.exit_code);

    RunIntroAnimation(*d.graph, *d.clock, &control);
    if (!control.EndRequested()) {
      if (d.outlook_days > 0) {
        DrawOutlookPage(*d.graph, load.data, d.outlook_days, d.compare, d.palette);
      } else {
        DrawChartScreen(*d.graph, load.data);
      }
      if (d.shown) d.shown(load.data);
      PlayFanfare(*d.graph, *d.speaker, *d.clock);
    }
  }

  if (snapshot) {
    if (!d.snapshot(*d.graph)) {
      d.graph->CloseGraph();
      return 1;
    }
  } else if (!control.EndRequested()) {
    PulseUntilKeyOrEnd(d, PaletteGlow(*d.graph));
  }

  if (control.Aborted()) {
    d.graph->CloseGraph();
    return control.ExitCode();
  }
  ShutDownGraphics(d);
  if (d.console) {
    WriteEndLines(*d.console, line1, line2);
  } else if (!line1.empty() || !line2.empty()) {
    Say(d, line1);
    Say(d, line2);
  }
  return control.Aborted() ? control.ExitCode() : 0;
}

}  // namespace qv
