#include "chart/run/options.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "chart/core/outlook.h"

namespace qv {

const char* const kChartUsage =
    "Usage: qvchart [--date YYYY-MM-DD] [--show HOW] [--report | --json] [--snapshot FILE.png]\n"
    "       qvchart --outlook [--days N] [--compare FILE] [--palette NAME] [--show HOW]\n"
    "               [--snapshot FILE.png]\n"
    "       qvchart --report | --json [--days N] [--compare FILE] [--ics FILE.ics]\n"
    "       qvchart ... --file FILE | --desktop\n"
    "\n"
    "Shows the day's biorhythm chart for the person stored in QV_CYC.CFG in the\n"
    "current folder (written by qvsetup): in a window where there is a display,\n"
    "else in the terminal, as pictures where the terminal shows them, else as\n"
    "a text screen.\n"
    "\n"
    "  --date YYYY-MM-DD   use this date instead of today's (years 1 to 9999)\n"
    "  --report            print the day's chart as text, no graphics\n"
    "  --json              print the day's chart as one JSON object, no graphics\n"
    "  --snapshot FILE     draw the chart without a window and save it as a PNG\n"
    "  --outlook           show the days ahead as curves instead of the day's chart\n"
    "  --days N            the days ahead from the date on: 1 to 3660 in a report\n"
    "                      (a table, or JSON), 7 to 62 on the outlook (default 31)\n"
    "  --ics FILE          write the critical days of the --days as calendar events\n"
    "  --file FILE         read the person from FILE instead of QV_CYC.CFG\n"
    "  --compare FILE      add a second person and how far the two are in step\n"
    "                      (with --outlook, --report or --json)\n"
    "  --palette NAME      the outlook's curve colours: standard (red, green, blue)\n"
    "                      or colour-blind (red, lime, violet: apart for eyes that\n"
    "                      confuse red and green, or blue and yellow)\n"
    "  --desktop           keep the record in $XDG_DATA_HOME/quorvale instead of the\n"
    "                      current folder, as the desktop menu entry does\n"
    "  --show HOW          show the chart this way instead of the one chosen:\n"
    "                        window    in a window (needs a display)\n"
    "                        pictures  as pictures in the terminal\n"
    "                        kitty, sixel, iterm2\n"
    "                                  the same, in this kind of terminal pictures\n"
    "                        text      as an 80 x 25 text screen in the terminal\n"
    "  -h, --help          show this help\n"
    "  --version           show the version\n";

namespace {

bool Digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

int Number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// The rules between the outlook's options, once all are read: an empty text
// when they fit together, else what is wrong.
std::string CheckOutlookOptions(ChartOptions& o) {
  const bool report = o.mode != ChartMode::kChart;
  if (o.outlook && report) return "--outlook cannot be used with --report or --json";
  if (!o.ics_path.empty() && (o.outlook || !o.snapshot_path.empty())) {
    return "--ics writes a calendar file; it cannot be used with --outlook or --snapshot";
  }
  if (!o.ics_path.empty() && o.days == 0) {
    return "--ics needs --days N: the days whose critical days go into the calendar";
  }
  if (!o.compare_path.empty() && !o.outlook && !report && o.ics_path.empty()) {
    return "--compare needs --outlook, --report or --json; the day's chart shows one person";
  }
  if (o.palette && (report || !o.ics_path.empty())) {
    return "--palette colours the outlook's curves; it cannot be used with --report, --json or --ics";
  }
  if (o.days != 0 && !o.outlook && !report && o.ics_path.empty()) {
    return "--days needs --outlook, --report, --json or --ics";
  }
  const int low = o.outlook ? kOutlookPageDaysMin : kOutlookDaysMin;
  const int high = o.outlook ? kOutlookPageDaysMax : kOutlookDaysMax;
  if (o.days != 0 && (o.days < low || o.days > high)) {
    return "--days takes " + std::to_string(low) + " to " + std::to_string(high) + " days" +
           (o.outlook ? " with --outlook" : "") + " (" + std::to_string(o.days) + " given)";
  }
  if (o.outlook && o.days == 0) o.days = kOutlookPageDaysDefault;
  return {};
}

struct ShowName {
  std::string_view name;
  ChartShow show;
};
constexpr ShowName kShowNames[] = {
    {"window", ChartShow::kWindow}, {"pictures", ChartShow::kPictures}, {"kitty", ChartShow::kKitty},
    {"sixel", ChartShow::kSixel},   {"iterm2", ChartShow::kIterm2},     {"text", ChartShow::kText},
};

}  // namespace

std::optional<Date> ParseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  if (!Digits(y) || !Digits(m) || !Digits(d)) return std::nullopt;
  const int year = Number(y), month = Number(m), day = Number(d);
  if (!IsRealDate(year, month, day)) return std::nullopt;
  return MakeDate(year, month, day);
}

ParsedOptions ParseChartOptions(int argc, const char* const* argv) {
  ParsedOptions parsed;
  ChartOptions& o = parsed.options;
  auto fail = [&parsed](std::string message) {
    parsed.error = std::move(message);
    return parsed;
  };
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool has_value = false;
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      has_value = true;
    }
    auto take_value = [&]() {
      if (has_value) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    if ((arg == "--help" || arg == "-h") && !has_value) {
      o.help = true;
      return parsed;
    }
    if (arg == "--version" && !has_value) {
      o.version = true;
      return parsed;
    }
    if ((arg == "--report" || arg == "--json") && !has_value) {
      const ChartMode wanted = arg == "--json" ? ChartMode::kJson : ChartMode::kReport;
      if (o.mode != ChartMode::kChart && o.mode != wanted) return fail("--report and --json cannot be used together");
      o.mode = wanted;
    } else if (arg == "--date") {
      if (!take_value()) return fail("option --date needs a date (YYYY-MM-DD)");
      o.date = ParseIsoDate(value);
      if (!o.date) return fail("'" + value + "' is not a real date of the form YYYY-MM-DD (years 1 to 9999)");
    } else if (arg == "--desktop" && !has_value) {
      o.desktop = true;
    } else if (arg == "--snapshot") {
      if (!take_value() || value.empty()) return fail("option --snapshot needs a file name");
      o.snapshot_path = value;
    } else if (arg == "--outlook" && !has_value) {
      o.outlook = true;
    } else if (arg == "--days") {
      if (!take_value()) return fail("option --days needs a number of days");
      // Up to seven digits: enough to name any wrong count in the message.
      if (!Digits(value) || value.size() > 7) return fail("'" + value + "' is not a number of days for --days");
      o.days = Number(value);
      if (o.days == 0) return fail("--days needs at least one day");
    } else if (arg == "--ics" || arg == "--file" || arg == "--compare") {
      if (!take_value() || value.empty()) return fail("option " + arg + " needs a file name");
      (arg == "--ics" ? o.ics_path : arg == "--file" ? o.record_path : o.compare_path) = value;
    } else if (arg == "--palette") {
      const std::string choices(kCurvePaletteChoices);
      if (!take_value()) return fail("option --palette needs " + choices);
      o.palette = CurvePaletteNamed(value);
      if (!o.palette) return fail("'" + value + "' is not a palette; use " + choices);
    } else if (arg == "--show") {
      const std::string choices = "window, pictures, kitty, sixel, iterm2 or text";
      if (!take_value()) return fail("option --show needs one of " + choices);
      const auto* found = std::find_if(std::begin(kShowNames), std::end(kShowNames),
                                       [&value](const ShowName& n) { return n.name == value; });
      if (found == std::end(kShowNames)) return fail("'" + value + "' is not a way to show the chart; use " + choices);
      o.show = found->show;
    } else {
      return fail("unknown option '" + std::string(argv[i]) + "'");
    }
  }
  if (!o.snapshot_path.empty() && o.mode != ChartMode::kChart)
    return fail(std::string("--snapshot draws the chart; it cannot be used with ") +
                (o.mode == ChartMode::kJson ? "--json" : "--report"));
  if (std::string problem = CheckOutlookOptions(o); !problem.empty()) return fail(std::move(problem));
  if (o.show != ChartShow::kAuto && (o.mode != ChartMode::kChart || !o.snapshot_path.empty()))
    return fail("--show cannot be used with --report, --json or --snapshot");
  return parsed;
}

}  // namespace qv
