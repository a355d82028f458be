#pragma once
// The chart program's run from start to exit, on real or headless devices.
#include <cstdio>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace qv {

class Console;
class Keyboard;
class Speaker;
class Graph;

struct ChartOptions {
  std::optional<Date> date;   // --date: replaces today's date
  std::string snapshot_path;  // --snapshot: headless run, picture out
  int force_driver = 0;       // when not 0, adapter detection reports this
};

// What one run draws on, sounds through and reads from.
struct ChartDevices {
  Console* console = nullptr;  // the text screen; null: texts go to `out` as lines
  Keyboard* keys = nullptr;
  Clock* clock = nullptr;
  Speaker* speaker = nullptr;
  Graph* graph = nullptr;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  // Not empty: the run writes the visual page there as a PNG instead of
  // waiting for the final key, and takes no key at all.
  std::string snapshot_path;
};

// The run itself: presence check, graphics start, record, computing, intro,
// chart, fanfare, pulse, shutdown and end lines. Returns the exit code.
int RunChart(ChartDevices& devices);

// Builds the devices a person uses (terminal, window, speaker, real clock),
// or headless ones for a snapshot, and runs.
int RunChartProgram(const ChartOptions& options);

}  // namespace qv
