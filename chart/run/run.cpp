#include "chart/run/run.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "chart/core/compute.h"
#include "chart/core/report.h"
#include "chart/draw/fanfare.h"
#include "chart/draw/intro.h"
#include "chart/draw/outlook_screen.h"
#include "chart/draw/screen.h"
#include "chart/draw/startup.h"
#include "chart/draw/textmode.h"
#include "common/runtime_error.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/control.h"
#include "platform/graph.h"
#include "platform/record_source.h"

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

}  // namespace

std::string MissingRecordLine(const RecordSource& record) {
  const std::string name = record.Name();
  const bool here = name.find('/') == std::string::npos;
  return "qvchart: no " + name + (here ? " in the current folder" : "") + "; run qvsetup first";
}

ChartLoad LoadChart(RecordSource& record, const Date& today) {
  ChartLoad load;
  if (!record.Present()) {
    load.status = ChartLoad::Status::kMissing;
    load.exit_code = 2;
    return load;
  }
  const RecordRead read = record.Read();
  if (read.error != 0) {
    load.lines = {RuntimeErrorReport(read.error, read.segment, read.offset)};
    load.exit_code = read.error;
    return load;
  }
  ChartOutcome outcome = ComputeChartFromRecord(read.text, today, record.Name());
  if (!outcome.ok) {
    load.lines = std::move(outcome.failure_lines);
    load.exit_code = outcome.exit_code;
    return load;
  }
  load.status = ChartLoad::Status::kOk;
  load.data = std::move(outcome.data);
  return load;
}

int ReportLoadFailure(const ChartLoad& load, const RecordSource& record, std::FILE* err) {
  if (load.status == ChartLoad::Status::kMissing) {
    std::fprintf(err, "%s\n", MissingRecordLine(record).c_str());
  } else {
    // Scripts read the output: it holds a whole report or nothing.
    for (const std::string& line : load.lines) std::fprintf(err, "%s\n", line.c_str());
  }
  return load.exit_code;
}

int RunReport(RecordSource& record, const Date& today, bool json, std::FILE* out, std::FILE* err) {
  const ChartLoad load = LoadChart(record, today);
  if (load.status != ChartLoad::Status::kOk) return ReportLoadFailure(load, record, err);
  const std::string text = json ? FormatJson(load.data) : FormatReport(load.data);
  return WriteOutput(text, out, err);
}

int WriteOutput(std::string_view text, std::FILE* out, std::FILE* err) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fflush(out) == 0 && written) return 0;
  const int cause = errno;
  std::fprintf(err, "qvchart: cannot write the output: %s\n", cause != 0 ? std::strerror(cause) : "write error");
  return 1;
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
    ChartLoad load = LoadChart(*d.record, d.clock->GetDate());
    if (load.status == ChartLoad::Status::kMissing) {  // gone since the presence check
      load.lines = {RuntimeErrorReport(2, 0, 0)};
      load.exit_code = 2;
    }
    if (load.status != ChartLoad::Status::kOk) return FailInGraphics(d, load.lines, load.exit_code);

    RunIntroAnimation(*d.graph, *d.clock, &control);
    if (!control.EndRequested()) {
      if (d.outlook_days > 0) {
        DrawOutlookPage(*d.graph, load.data, d.outlook_days, d.compare);
      } else {
        DrawChartScreen(*d.graph, load.data);
      }
      PlayFanfare(*d.graph, *d.speaker, *d.clock);
    }
  }

  if (snapshot) {
    if (!d.snapshot(*d.graph)) {
      d.graph->CloseGraph();
      return 1;
    }
  } else if (!control.EndRequested()) {
    PulseKeys keys(*d.keys, d.console);
    PulseUntilKey(*d.graph, *d.clock, keys, &control);
    if (!keys.Read() && !control.EndRequested()) control.RequestInputEnded();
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
