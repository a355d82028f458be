// SPDX-License-Identifier: MIT
#pragma once
// qvchart's command line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/core/finder.h"
#include "chart/core/outlook_report.h"
#include "chart/draw/curve_palette.h"
#include "common/date.h"

namespace qv {

enum class ChartMode { kChart, kReport, kJson };

// Where the chart run is shown (--show): chosen from what is at hand, in a
// window, as pictures in the terminal (of the kind the terminal shows, or
// of a named kind), or as a text screen.
enum class ChartShow { kAuto, kWindow, kPictures, kKitty, kSixel, kIterm2, kText };

struct ChartOptions {
  ChartMode mode = ChartMode::kChart;
  ChartShow show = ChartShow::kAuto;
  std::optional<Date> date;                // --date: replaces today's date
  std::string snapshot_path;               // --snapshot: headless run, picture out
  bool outlook = false;                    // --outlook: the outlook page instead of the day's chart
  int days = 0;                            // --days: the outlook's length; 0 when not given
  std::string ics_path;                    // --ics: the critical days as a calendar file
  Reminder reminder;                       // --remind, --remind-days: the calendar's alarms
  bool remind_given = false;               // --remind or --remind-days was given
  bool glance = false;                     // --glance: the day in one line (or its JSON object)
  bool notify = false;                     // --notify: a desktop notification on a critical day and the day before
  std::string record_path;                 // --file: the record file instead of QV_CYC.CFG
  std::vector<std::string> compare_paths;  // --compare: the other people's record files, in order
  std::optional<FindKind> find;            // --find: the days to find among the --days
  int top = 0;                             // --top: how many best days; 0 when not given
  bool desktop = false;                    // --desktop: the record in the desktop data folder
  std::optional<CurvePalette> palette;     // --palette: the outlook's curve colours
  bool help = false;
  bool version = false;
};

// The options, or a message for a wrong command line (exit code 2).
struct ParsedOptions {
  ChartOptions options;
  std::string error;
};
ParsedOptions ParseChartOptions(int argc, const char* const* argv);

extern const char* const kChartUsage;

// A number of days as the command line and the web page take it: up to
// seven digits, enough to name any wrong count in a message; nothing for
// any other text.
std::optional<int> ParseCount(std::string_view text);

}  // namespace qv
