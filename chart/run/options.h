#pragma once
// qvchart's command line.
#include <optional>
#include <string>

#include "common/date.h"

namespace qv {

enum class ChartMode { kChart, kReport, kJson };

struct ChartOptions {
  ChartMode mode = ChartMode::kChart;
  std::optional<Date> date;   // --date: replaces today's date
  std::string snapshot_path;  // --snapshot: headless run, picture out
  bool desktop = false;       // --desktop: the record in the desktop data folder
  bool help = false;
  bool version = false;
};

// The options, or a message for a wrong command line (exit code 2).
struct ParsedOptions {
  ChartOptions options;
  std::string error;
};
ParsedOptions ParseChartOptions(int argc, const char* const* argv);

// YYYY-MM-DD, a real calendar date of the years 1 to 9999.
std::optional<Date> ParseIsoDate(std::string_view text);

extern const char* const kChartUsage;

}  // namespace qv
