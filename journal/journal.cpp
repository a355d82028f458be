// SPDX-License-Identifier: MIT
#include "journal/journal.h"

#include <vector>

#include "chart/core/calendar.h"
#include "common/cp437.h"
#include "common/version.h"
#include "journal/analysis.h"
#include "platform/program/output.h"

namespace qv {

namespace {

// One field per rating, in cycle order body, mood, mind; RatingField and RunJournalForm index this
// array only with 0 to 2, and RunJournalForm reads each entry's error_row to place the next field
// and to clear the last refusal.
constexpr FormField kRatingFields[] = {
    {17, "Please rate your Body (1 - 5): ", 1, 2, 16, 0, true},
    {19, "Please rate your Mood (1 - 5): ", 1, 2, 18, 0, true},
    {21, "Please rate your Mind (1 - 5): ", 1, 2, 20, 0, true},
};
// These two refusals, with the shared kNothingTyped, are the only answers CheckRating gives
// besides acceptance.
constexpr Refusal kMoreThanOne{141, "More than 1 digit was typed in, please redo..."};
constexpr Refusal kNotOneToFive{142, "One digit is needed, (1 - 5)....   Please redo..."};

// "Thursday, June 10, 1993"
std::string LongDate(const Date& d) {
  // The weekday name comes from the Date's own weekday field, so a Date whose weekday was never
  // filled in prints the wrong name.
  return std::string(WeekdayName(d.weekday)) + ", " + std::string(MonthName(d.month)) + " " + std::to_string(d.day) +
         ", " + std::to_string(d.year);
}

void DrawJournalBanner(Console& con, const JournalDay& day) {
  Banner banner;
  banner.title = "QUORVALE v" QV_VERSION_TEXT " DAILY JOURNAL";
  // Centres the title in 62 columns that start at column 10: a 30-character title gives 10 + 32 /
  // 2 = 26.
  banner.title_column = 10 + static_cast<int>(62 - banner.title.size()) / 2;
  // No row holds any figure of the day's chart, which keeps the rating blind.
  banner.rows = {
      {{"The journal, \"journal.sqlite\" will now keep how you felt on"}},
      {{LongDate(day.date), 15}, {", "}, {day.name, 15}, {"."}},
      {},
      {{"(Rate each one from 1 to 5:  1 very poor, 2 poor, 3 fair, 4 good,"}},
      {{"5 very good.  The day's chart is not shown here, so your rating"}},
      {{"stays blind.  After some weeks,  qvjournal --report  tells you"}},
      {{"whether your days followed the cycles...)"}},
  };
  DrawBanner(con, banner);
}

}  // namespace

// The store's key: the name turned from code page 437 into UTF-8, with the birth text. The form,
// --rate and the report all build it here, so they find the same entries.
JournalPerson JournalPersonOf(const BirthRecord& person) { return {Cp437ToUtf8(person.name), BirthText(person)}; }

std::string CheckRatedDay(const Date& day, const Date& today, const BirthRecord& person) {
  // Day numbers are compared, so today itself may be rated; the future is tested before the birth
  // date, so a future day gets only that message.
  if (DayNumber(day.year, day.month, day.day) > DayNumber(today.year, today.month, today.day)) {
    return IsoDate(day) + " lies in the future (today is " + IsoDate(today) + "); rate a day once it has been";
  }
  // PercentsOn gives nothing before the birth, so the chart's own rule decides the earliest day
  // that may be rated.
  if (!PercentsOn(person, day)) return IsoDate(day) + " lies before the birth date " + BirthText(person);
  return {};
}

const FormField& RatingField(int index) { return kRatingFields[index]; }

// The tests run in this order: "" gives kNothingTyped, "12" gives kMoreThanOne, and "7" or "x"
// gives kNotOneToFive.
std::optional<Refusal> CheckRating(std::string_view v) {
  if (v.empty()) return kNothingTyped;
  if (v.size() > 1) return kMoreThanOne;
  if (v[0] < '1' || v[0] > '5') return kNotOneToFive;
  return std::nullopt;
}

std::optional<std::array<int, 3>> ParseRatings(std::string_view text) {
  // Only exactly five characters pass, with the digits at 0, 2 and 4: "3,4,2" gives {3, 4, 2},
  // while "3,4,12", "3;4;2" and " 3,4,2" give nothing.
  if (text.size() != 5 || text[1] != ',' || text[3] != ',') return std::nullopt;
  std::array<int, 3> ratings{};
  for (size_t i = 0; i < 3; ++i) {
    const std::string_view digit = text.substr(i * 2, 1);
    // Each one-character slice goes through the same test as the form, so "0", "6" or a letter is
    // refused here as it is there.
    if (CheckRating(digit)) return std::nullopt;
    ratings[i] = digit[0] - '0';
  }
  return ratings;
}

int RunJournalForm(FormDevices& d, JournalStore& store, const JournalDay& day, std::string& problem) {
  Console& con = *d.console;
  ProgramControl& control = *d.control;
  JournalEntry earlier;
  bool rated_before = false;
  // The store is asked before anything is drawn, so a journal that cannot be read ends the run
  // with `problem` set and a blank screen.
  if (const JournalResult found = store.Find(day.person, IsoDate(day.date), earlier, rated_before); !found.ok) {
    problem = found.error;
    return kJournalUnusable;
  }
  con.ClrScr();
  DrawJournalBanner(con, day);
  if (rated_before) {
    con.GotoXY(9, 23);
    con.TextColor(3);
    con.Write("This day was rated before; the new rating replaces the old one.");
  }
  std::array<int, 3> ratings{};
  for (int i = 0; i < 3; ++i) {
    // AskField asks again until CheckRating accepts; no value means the input ended or a break
    // came, and the run returns before anything is kept.
    const std::optional<std::string> value =
        AskField(d, kRatingFields[i], i > 0 ? kRatingFields[i - 1].error_row : 0, CheckRating);
    if (!value) return control.ExitCode();
    // CheckRating has already let through only one digit from '1' to '5', so subtracting '0' gives
    // 1 to 5.
    ratings[static_cast<size_t>(i)] = (*value)[0] - '0';
  }
  con.GotoXY(9, kRatingFields[2].error_row);
  // Blanks the last field's error row so that a refusal left from the mind field does not stay
  // beside the outcome.
  con.Write(std::string(80, ' '));

  const JournalResult kept =
      store.Keep(day.person, {IsoDate(day.date), ratings[0], ratings[1], ratings[2], day.written});
  con.GotoXY(1, 24);
  if (kept.ok) {
    ShowOperationComplete(d);
    return EndForm(d);
  }
  problem = kept.error;
  ShowNotDone(d, "Day not kept, please run this program again...");
  const int code = EndForm(d);
  // A nonzero code from EndForm, such as after a break, wins; otherwise the failure still ends as
  // kJournalUnusable rather than 0.
  return code != 0 ? code : kJournalUnusable;
}

// The ratings are not checked here; the command line has already passed them through ParseRatings.
int RunRate(JournalStore& store, const JournalDay& day, const std::array<int, 3>& ratings, std::FILE* err) {
  const JournalResult kept =
      store.Keep(day.person, {IsoDate(day.date), ratings[0], ratings[1], ratings[2], day.written});
  if (kept.ok) return 0;
  std::fprintf(err, "qvjournal: %s; nothing was kept\n", kept.error.c_str());
  return kJournalUnusable;
}

int RunJournalReport(JournalStore& store, const BirthRecord& person, JournalReportForm form, std::FILE* out,
                     std::FILE* err) {
  const JournalPerson key = JournalPersonOf(person);
  std::vector<JournalEntry> entries;
  if (const JournalResult read = store.Entries(key, entries); !read.ok) {
    std::fprintf(err, "qvjournal: %s\n", read.error.c_str());
    return kJournalUnusable;
  }
  std::vector<RatedDay> days;
  for (const JournalEntry& e : entries) {
    const std::optional<Date> date = ParseIsoDate(e.day);
    const std::optional<std::array<int, kCycles>> percent = date ? PercentsOn(person, *date) : std::nullopt;
    // Entries with an unreadable date, or from before the birth, are dropped silently, so every
    // count in the report covers only days the chart has for this person.
    if (!percent) continue;  // not a day the chart has for this person
    days.push_back({*date, {e.body, e.mood, e.mind}, e.written, *percent});
  }
  const JournalHolder who{key.name, key.birth};
  std::string text;
  // The CSV lists the days as they are, so Analyse runs only for the text and JSON reports.
  if (form == JournalReportForm::kCsv) {
    text = FormatJournalCsv(who, days);
  } else {
    const JournalFindings findings = Analyse(days);
    text =
        form == JournalReportForm::kJson ? FormatJournalJson(who, findings) : FormatJournalReport(who, days, findings);
  }
  return WriteOutput(text, out, err, "qvjournal");
}

}  // namespace qv
