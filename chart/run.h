#pragma once
// The chart program's run from start to exit, on real or headless backends.
#include <optional>
#include <string>

#include "platform/clock.h"

namespace qv {

struct ChartOptions {
  std::optional<Date> date;      // --date: replaces today's date
  std::string snapshot_path;     // --snapshot: headless run, picture out
  int force_driver = 0;          // tests: the adapter detection reports this
};

// Runs the chart program as a person sees it (or the snapshot run) and
// returns the exit code.
int RunChartProgram(const ChartOptions& options);

}  // namespace qv
