// SPDX-License-Identifier: MIT
#pragma once
// What the journal shows after some weeks: for each cycle, the days rated,
// Pearson's r between the rating (body with the physical cycle, mood with
// the emotional, mind with the intellectual) and the chart's own percentage
// of that cycle on the same day, and the permutation p-value; in plain
// words, as JSON and as CSV. Pure: dates and numbers in, text out.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/core/chart_data.h"
#include "common/date.h"
#include "common/record.h"

namespace qv {

// The three ratings, in cycle order, and the words for them.
inline constexpr std::array<std::string_view, kCycles> kRatingNames = {"body", "mood", "mind"};
// Below this many rated days the report says it is too early.
inline constexpr int kJournalMinDays = 30;
// Three cycles are compared, so a finding must pass 0.05 / 3.
inline constexpr double kJournalAlpha = 0.05 / 3;

// One rated day with the chart's percentages of that day.
struct RatedDay {
  Date date;
  std::array<int, kCycles> ratings{};  // body, mood, mind: 1 to 5
  std::string written;
  std::array<int, kCycles> percent{};  // physical, emotional, intellectual: -100 to 100
};

// The chart's percentages for a person on a day: nothing when the person
// is not born yet then.
std::optional<std::array<int, kCycles>> PercentsOn(const BirthRecord& person, const Date& date);

// The birth date as the record holds it, "YYYY-MM-DD" (the day is not
// checked against the month, as the chart does not).
std::string BirthText(const BirthRecord& person);

struct CycleFinding {
  std::string_view cycle;   // "physical", ...
  std::string_view rating;  // "body", ...
  int days = 0;
  std::optional<double> r;  // nothing: too early, or a series that does not vary
  std::optional<double> p;
  bool ratings_vary = true;
};

struct JournalFindings {
  int days = 0;
  bool too_early = true;
  std::array<CycleFinding, kCycles> cycles;
};

JournalFindings Analyse(const std::vector<RatedDay>& days);

// Who the report is about.
struct JournalHolder {
  std::string name;   // UTF-8
  std::string birth;  // YYYY-MM-DD
};

// The plain report: the days, the table of figures from 30 days on, and
// what they show and do not.
std::string FormatJournalReport(const JournalHolder& who, const std::vector<RatedDay>& days,
                                const JournalFindings& findings);
// One JSON object: "name", "birth", "days", "min_days", "too_early",
// "cycles" (a list of {"name", "rating", "days", "r", "p"}; r and p are
// null until there are enough days, and where r is undefined) and
// "summary", the report's sentences.
std::string FormatJournalJson(const JournalHolder& who, const JournalFindings& findings);
// The rated days, one line each under a header: name, birth, date, body,
// mood, mind, written, and the chart's physical, emotional and
// intellectual percentages of that day.
std::string FormatJournalCsv(const JournalHolder& who, const std::vector<RatedDay>& days);

// The sentences the report ends with.
std::vector<std::string> JournalSummary(const JournalFindings& findings);

}  // namespace qv
