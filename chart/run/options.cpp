// SPDX-License-Identifier: MIT
#include "chart/run/options.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "chart/core/outlook.h"
#include "common/command_line.h"

namespace qv {

// The ranges and counts in this text are plain words, not taken from the constants the checks
// below use, so a change to a limit needs a change here too.
const char* const kChartUsage =
    "Usage: qvchart [--date YYYY-MM-DD] [--show HOW] [--report | --json] [--snapshot FILE.png]\n"
    "       qvchart --outlook [--days N] [--compare FILE]... [--palette NAME]\n"
    "               [--show HOW] [--snapshot FILE.png]\n"
    "       qvchart --report | --json [--days N] [--compare FILE]... [--ics FILE.ics]\n"
    "       qvchart --report | --json | --ics FILE.ics --days N --find WHAT [--top K]\n"
    "       qvchart --ics FILE.ics --days N [--remind HH:MM|none] [--remind-days N]\n"
    "       qvchart --glance [--json]\n"
    "       qvchart --notify\n"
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
    "  --ics FILE          write the critical days of the --days (with --find, the\n"
    "                      days found) as calendar events\n"
    "  --remind HH:MM      remind of each event at this time (default 08:00); none:\n"
    "                      events without reminders\n"
    "  --remind-days N     remind N days before each critical day (0 to 31; 0 when\n"
    "                      not given: on the day)\n"
    "  --glance            print the day in one line for status bars: the three\n"
    "                      percentages and the next critical day (with --json, the\n"
    "                      object a status bar's custom module reads)\n"
    "  --notify            on a critical day and on the day before one, send a\n"
    "                      desktop notification; on other days nothing\n"
    "  --file FILE         read the person from FILE instead of QV_CYC.CFG\n"
    "  --compare FILE      add a person and how far each two are in step (with\n"
    "                      --outlook, --report, --json or --ics); up to 7 times in\n"
    "                      the reports, twice on the outlook\n"
    "  --find WHAT         with --days, the days for everyone given: clear (nobody\n"
    "                      critical), best (the clear days of the highest mean\n"
    "                      percentage) or critical (somebody critical)\n"
    "  --top K             how many best days --find best gives (default 5)\n"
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

// The empty text gives false, so an empty hour or minute part (":30", "8:") fails in
// ParseTimeOfDay, and an empty count fails in ParseCount.
bool Digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

// There is no overflow check: callers first cap the length (seven digits in ParseCount, two in
// ParseTimeOfDay), so the largest result, 9999999, fits in an int.
int Number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// "HH:MM" (or "H:MM"), 00:00 to 23:59, as minutes of the day.
std::optional<int> ParseTimeOfDay(std::string_view text) {
  // The hour takes one or two digits and the minute exactly two: "08:30" gives 8 * 60 + 30 = 510,
  // and "8:05" gives 485. "08:5" and "123:00" fail the length test, and "24:00" passes the digits
  // but fails hour > 23.
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view h = text.substr(0, colon), m = text.substr(colon + 1);
  if (!Digits(h) || h.size() > 2 || !Digits(m) || m.size() != 2) return std::nullopt;
  const int hour = Number(h), minute = Number(m);
  if (hour > 23 || minute > 59) return std::nullopt;
  return hour * 60 + minute;
}

// --glance and --notify tell of one person's day: the options of the other
// modes do not go with them. An empty text when they fit, else what is wrong.
std::string CheckToldOptions(const ChartOptions& o) {
  // Both flags together is checked first, so that message wins over any conflict with other modes.
  // With neither flag, the rest of this check does not apply.
  if (o.glance && o.notify) return "--glance and --notify cannot be used together";
  if (!o.glance && !o.notify) return {};
  const std::string self = o.glance ? "--glance" : "--notify";
  // Only the first conflicting option in this order is named. --json is refused only for --notify,
  // since --glance --json asks for the glance's JSON object. A --days of 0 means it was not given,
  // because the parser refuses an explicit 0.
  const char* other = o.mode == ChartMode::kReport             ? "--report"
                      : o.mode == ChartMode::kJson && o.notify ? "--json"
                      : o.outlook                              ? "--outlook"
                      : !o.ics_path.empty()                    ? "--ics"
                      : !o.compare_paths.empty()               ? "--compare"
                      : o.find                                 ? "--find"
                      : o.palette                              ? "--palette"
                      : o.days != 0                            ? "--days"
                      : !o.snapshot_path.empty()               ? "--snapshot"
                      : o.show != ChartShow::kAuto             ? "--show"
                                                               : nullptr;
  if (other == nullptr) return {};
  return self + " tells of one person's day; it cannot be used with " + other;
}

// The rules between the outlook's options, once all are read: an empty text
// when they fit together, else what is wrong.
std::string CheckOutlookOptions(ChartOptions& o) {
  // Both --report and --json count as a report here.
  const bool report = o.mode != ChartMode::kChart;
  if (o.outlook && report) return "--outlook cannot be used with --report or --json";
  if (!o.ics_path.empty() && (o.outlook || !o.snapshot_path.empty())) {
    return "--ics writes a calendar file; it cannot be used with --outlook or --snapshot";
  }
  // This needs --days to be given with --ics; its range is checked further down with the report
  // bounds, since --ics cannot go with --outlook.
  if (!o.ics_path.empty() && o.days == 0) {
    return "--ics needs --days N: the days whose critical days go into the calendar";
  }
  // The record counts as one person: two --compare give 3.
  const int people = 1 + static_cast<int>(o.compare_paths.size());
  if (people > kMaxPeople) {
    return "at most " + std::to_string(kMaxPeople) + " people: the record and up to " + std::to_string(kMaxPeople - 1) +
           " --compare (" + std::to_string(people) + " people given)";
  }
  // This runs after the people limit, so a command line with too many people for the day's chart
  // gets the count message first.
  if (!o.compare_paths.empty() && !o.outlook && !report && o.ics_path.empty()) {
    return "--compare needs --outlook, --report, --json or --ics; the day's chart shows one person";
  }
  // The outlook page has its own, smaller limit on top of kMaxPeople; the message names both so
  // the user can switch modes.
  if (o.outlook && people > kMaxOutlookPagePeople) {
    return "the outlook draws at most " + std::to_string(kMaxOutlookPagePeople) + " people: the record and up to " +
           std::to_string(kMaxOutlookPagePeople - 1) + " --compare (" + std::to_string(people) +
           " people given); --report, --json and --ics take up to " + std::to_string(kMaxPeople);
  }
  if (o.palette && (report || !o.ics_path.empty())) {
    return "--palette colours the outlook's curves; it cannot be used with --report, --json or --ics";
  }
  // Without one of these modes, --days would have nothing to measure.
  if (o.days != 0 && !o.outlook && !report && o.ics_path.empty()) {
    return "--days needs --outlook, --report, --json or --ics";
  }
  // remind_given is set by either --remind or --remind-days, so both share this message.
  if (o.remind_given && o.ics_path.empty()) return "--remind and --remind-days need --ics: they set its reminders";
  // The bounds depend on the mode: with --outlook, a --days below kOutlookPageDaysMin gives
  // "--days takes <min> to <max> days with --outlook (N given)". Without --outlook, the wider
  // report bounds apply.
  const int low = o.outlook ? kOutlookPageDaysMin : kOutlookDaysMin;
  const int high = o.outlook ? kOutlookPageDaysMax : kOutlookDaysMax;
  if (o.days != 0 && (o.days < low || o.days > high)) {
    return "--days takes " + std::to_string(low) + " to " + std::to_string(high) + " days" +
           (o.outlook ? " with --outlook" : "") + " (" + std::to_string(o.days) + " given)";
  }
  // These come after the range check, so a --find with an out-of-range --days reports the range. A
  // --find with no --days at all reaches the last test here.
  if (o.find) {
    if (o.outlook) return "--find cannot be used with --outlook; use --report, --json or --ics";
    if (!report && o.ics_path.empty()) return "--find needs --report, --json or --ics";
    if (o.days == 0) return "--find needs --days N: the days to search";
  }
  // Comparing the optional with kBest is also unequal when --find is absent, so --top alone fails
  // as well. A value of 0 means --top was not given, because the parser refuses 0.
  if (o.top != 0 && o.find != FindKind::kBest) return "--top needs --find best";
  // This is the only check that changes the options, which is why it takes them by non-const
  // reference. The default is filled in after the range test, so a default is never reported as
  // given.
  if (o.outlook && o.days == 0) o.days = kOutlookPageDaysDefault;
  return {};
}

// This pairs each --show word with its mode; the words must stay in step with the choices text in
// the --show branch.
struct ShowName {
  std::string_view name;
  ChartShow show;
};
constexpr ShowName kShowNames[] = {
    {"window", ChartShow::kWindow}, {"pictures", ChartShow::kPictures}, {"kitty", ChartShow::kKitty},
    {"sixel", ChartShow::kSixel},   {"iterm2", ChartShow::kIterm2},     {"text", ChartShow::kText},
};

}  // namespace

// Leading zeros are accepted ("0000005" gives 5). Eight or more digits, a sign, or any other
// character gives nothing, so the value is never negative.
std::optional<int> ParseCount(std::string_view text) {
  if (!Digits(text) || text.size() > 7) return std::nullopt;
  return Number(text);
}

// Options are read left to right, and the first bad one returns at once. The rules between options
// run only after the whole line is read, since options may come in any order.
ParsedOptions ParseChartOptions(int argc, const char* const* argv) {
  ParsedOptions parsed;
  ChartOptions& o = parsed.options;
  bool remind_days_given = false;
  // This returns a copy of `parsed` with the error set; the options read so far come along with
  // it.
  auto fail = [&parsed](std::string message) {
    parsed.error = std::move(message);
    return parsed;
  };
  for (CommandLine line(argc, argv); line.Next();) {
    const std::string& arg = line.Name();
    const bool has_value = line.HasInlineValue();
    std::string value;
    auto take_value = [&] { return line.TakeValue(value); };
    // Help or version ends the parse at once, so later options, even unknown ones, are not looked
    // at.
    if (line.IsHelp() || line.IsVersion()) {
      (line.IsHelp() ? o.help : o.version) = true;
      return parsed;
    }
    // The bare flags refuse an inline value, so "--report=x" falls through to the unknown-option
    // branch. Repeating the same mode is allowed; mixing the two fails.
    if ((arg == "--report" || arg == "--json") && !has_value) {
      const ChartMode wanted = arg == "--json" ? ChartMode::kJson : ChartMode::kReport;
      if (o.mode != ChartMode::kChart && o.mode != wanted) return fail("--report and --json cannot be used together");
      o.mode = wanted;
    } else if (arg == "--date") {
      if (std::string error = line.TakeDate(o.date); !error.empty()) return fail(error);
    } else if (arg == "--desktop" && !has_value) {
      o.desktop = true;
    } else if (arg == "--snapshot") {
      if (std::string error = line.TakeFileName(o.snapshot_path); !error.empty()) return fail(error);
    } else if (arg == "--outlook" && !has_value) {
      o.outlook = true;
    } else if (arg == "--days") {
      if (!take_value()) return fail("option --days needs a number of days");
      const std::optional<int> days = ParseCount(value);
      if (!days) return fail("'" + value + "' is not a number of days for --days");
      o.days = *days;
      // An explicit 0 is refused so that 0 in o.days can stand for "not given" in the checks.
      if (o.days == 0) return fail("--days needs at least one day");
    } else if (arg == "--ics" || arg == "--file" || arg == "--compare") {
      // For --ics and --file the last one given wins, while each --compare is added in order.
      if (std::string error = line.TakeFileName(value); !error.empty()) return fail(error);
      if (arg == "--compare") {
        o.compare_paths.push_back(value);
      } else {
        (arg == "--ics" ? o.ics_path : o.record_path) = value;
      }
    } else if (arg == "--find") {
      const std::string choices = "clear, best or critical";
      if (!take_value()) return fail("option --find needs one of " + choices);
      const std::optional<FindKind> kind = FindKindNamed(value);
      if (!kind) return fail("'" + value + "' is not a kind of day for --find; use " + choices);
      // The same kind given twice is accepted; only two different kinds fail.
      if (o.find && *o.find != *kind) return fail("--find is given twice: find one kind of day at a time");
      o.find = kind;
    } else if (arg == "--top") {
      if (!take_value()) return fail("option --top needs a number of days");
      const std::optional<int> top = ParseCount(value);
      if (!top) return fail("'" + value + "' is not a number of days for --top");
      o.top = *top;
      // 0 is refused here too, keeping 0 in o.top for "not given".
      if (o.top < 1 || o.top > kFindTopMax) {
        return fail("--top takes 1 to " + std::to_string(kFindTopMax) + " days (" + value + " given)");
      }
    } else if (arg == "--remind") {
      const std::string choices = "a time of day HH:MM (00:00 to 23:59) or none";
      if (!take_value()) return fail("option --remind needs " + choices);
      o.remind_given = true;
      // The last --remind given wins: "none" after a time turns reminders off, and a time after
      // "none" turns them on again.
      if (value == "none") {
        o.reminder.on = false;
      } else if (const std::optional<int> minute = ParseTimeOfDay(value)) {
        o.reminder.on = true;
        o.reminder.minute_of_day = *minute;
      } else {
        return fail("'" + value + "' is not a time for --remind; give " + choices);
      }
    } else if (arg == "--remind-days") {
      if (!take_value()) return fail("option --remind-days needs a number of days");
      const std::optional<int> before = ParseCount(value);
      if (!before) return fail("'" + value + "' is not a number of days for --remind-days");
      o.remind_given = true;
      o.reminder.days_before = *before;
      // ParseCount never gives a negative value, so only the upper bound needs a test.
      if (o.reminder.days_before > kRemindDaysMax) {
        return fail("--remind-days takes 0 to " + std::to_string(kRemindDaysMax) + " days (" + value + " given)");
      }
      // This is kept apart from remind_given because the check after the loop must know that
      // --remind-days itself was given, not only --remind.
      remind_days_given = true;
    } else if ((arg == "--glance" || arg == "--notify") && !has_value) {
      (arg == "--glance" ? o.glance : o.notify) = true;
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
      // This shows the option as the user typed it, not the split name.
      return fail("unknown option '" + std::string(line.Given()) + "'");
    }
  }
  // This is checked before the mode checks below, so its message wins over theirs.
  if (!o.snapshot_path.empty() && o.mode != ChartMode::kChart)
    return fail(std::string("--snapshot draws the chart; it cannot be used with ") +
                (o.mode == ChartMode::kJson ? "--json" : "--report"));
  // This is checked after the loop, so it fails in either order whenever reminders end up off
  // while --remind-days was given.
  if (!o.reminder.on && remind_days_given) return fail("--remind-days moves the reminders; --remind none has none");
  // The checks for --glance and --notify run before the outlook rules, so "--glance --outlook"
  // gets the --glance message.
  if (std::string problem = CheckToldOptions(o); !problem.empty()) return fail(std::move(problem));
  if (std::string problem = CheckOutlookOptions(o); !problem.empty()) return fail(std::move(problem));
  // This runs last, after CheckOutlookOptions may have filled in the outlook's days; any conflict
  // with --glance or --notify was already reported.
  if (o.show != ChartShow::kAuto && (o.mode != ChartMode::kChart || !o.snapshot_path.empty()))
    return fail("--show cannot be used with --report, --json or --snapshot");
  return parsed;
}

}  // namespace qv
