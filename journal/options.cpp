// SPDX-License-Identifier: MIT
#include "journal/options.h"

#include <string_view>

#include "common/command_line.h"
#include "journal/journal.h"

namespace qv {

const char* const kJournalUsage =
    "Usage: qvjournal [--date YYYY-MM-DD]\n"
    "       qvjournal --rate B,M,I --date YYYY-MM-DD\n"
    "       qvjournal --report | --json | --csv\n"
    "       qvjournal ... --file FILE | --desktop\n"
    "\n"
    "Asks how you felt today, body, mood and mind, each from 1 to 5, before\n"
    "anything of the day's chart is shown, and keeps it in journal.sqlite beside\n"
    "the record (QV_CYC.CFG in the current folder, written by qvsetup). After some\n"
    "weeks, --report tells in plain words whether your days followed the cycles.\n"
    "Needs a terminal of at least 80 x 25; started without a terminal, it runs\n"
    "in a window of its own.\n"
    "\n"
    "  --date YYYY-MM-DD  rate this earlier day instead of today (a day missed)\n"
    "  --rate B,M,I       keep these ratings without asking, for scripts\n"
    "                     (needs --date); a rating outside 1 to 5 keeps nothing\n"
    "  --report           what the rated days show, in plain words\n"
    "  --json             the same as one JSON object\n"
    "  --csv              the rated days as CSV, with the chart's percentages\n"
    "  --file FILE        the person in FILE instead of QV_CYC.CFG; the journal\n"
    "                     beside it\n"
    "  --desktop          keep the record and the journal in $XDG_DATA_HOME/quorvale\n"
    "                     instead of the current folder, as the desktop menu entry does\n"
    "  -h, --help         show this help\n"
    "  --version          show the version\n";

ParsedJournalOptions ParseJournalOptions(int argc, const char* const* argv) {
  ParsedJournalOptions parsed;
  JournalOptions& o = parsed.options;
  auto fail = [&parsed](std::string message) {
    parsed.error = std::move(message);
    return parsed;
  };
  // One of --rate, --report, --json and --csv; the form when none is given.
  auto set_mode = [&](JournalMode mode) {
    // Giving the same mode twice is allowed: "--json --json" passes, while "--json --csv" fails.
    if (o.mode != JournalMode::kForm && o.mode != mode) return false;
    o.mode = mode;
    return true;
  };
  const char* const kModesTogether = "--rate, --report, --json and --csv cannot be used together";
  for (CommandLine line(argc, argv); line.Next();) {
    const std::string& arg = line.Name();
    const bool has_value = line.HasInlineValue();
    std::string value;
    auto take_value = [&] { return line.TakeValue(value); };
    // Help and version return at once, so whatever follows is never parsed: "--help --bogus" still
    // shows the help.
    if (line.IsHelp() || line.IsVersion()) {
      (line.IsHelp() ? o.help : o.version) = true;
      return parsed;
    }
    // With a value attached, as in "--report=x", this falls through to the unknown-option message;
    // --desktop is handled the same way.
    if ((arg == "--report" || arg == "--json" || arg == "--csv") && !has_value) {
      const JournalMode mode = arg == "--report" ? JournalMode::kReport
                               : arg == "--json" ? JournalMode::kJson
                                                 : JournalMode::kCsv;
      if (!set_mode(mode)) return fail(kModesTogether);
    } else if (arg == "--rate") {
      if (!take_value()) return fail("option --rate needs three ratings, as B,M,I");
      // The ratings are checked before the mode, so "--json --rate 9,9,9" reports the bad ratings
      // and not the mode clash. A second --rate replaces the first one's ratings.
      const std::optional<std::array<int, 3>> ratings = ParseRatings(value);
      if (!ratings) {
        return fail("--rate takes three ratings from 1 to 5, as B,M,I (body, mood, mind), not '" + value +
                    "'; nothing was kept");
      }
      if (!set_mode(JournalMode::kRate)) return fail(kModesTogether);
      o.ratings = *ratings;
    } else if (arg == "--date") {
      if (std::string error = line.TakeDate(o.date); !error.empty()) return fail(error);
    } else if (arg == "--file") {
      if (std::string error = line.TakeFileName(o.record_path); !error.empty()) return fail(error);
    } else if (arg == "--desktop" && !has_value) {
      o.desktop = true;
    } else {
      // line.Given() is the argument as it was typed, so the message shows the user's own
      // spelling.
      return fail("unknown option '" + std::string(line.Given()) + "'");
    }
  }
  // These checks run after the loop, so --date may come before or after --rate.
  if (o.mode == JournalMode::kRate && !o.date)
    return fail("--rate needs --date YYYY-MM-DD: the day the ratings are for");
  const bool report = o.mode == JournalMode::kReport || o.mode == JournalMode::kJson || o.mode == JournalMode::kCsv;
  // Only the reports refuse --date; the form takes it as the day to rate instead of today.
  if (report && o.date) return fail("--date names a day to rate; the reports cover every rated day");
  return parsed;
}

}  // namespace qv
