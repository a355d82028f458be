// SPDX-License-Identifier: MIT
#include "chart/core/compute.h"

#include "chart/core/captions.h"
#include "chart/core/reading.h"
#include "chart/core/rhythm.h"
#include "common/record.h"

namespace qv {

bool BirthNumbersUsable(const BirthRecord& person) {
  return person.month >= 1 && person.month <= 12 && person.day >= 1 && person.day <= 31 && person.year >= 0;
}

std::string BirthAfterTodayLine(std::string_view file) {
  return "The birth date in " + std::string(file) + " lies after today's date; run qvsetup to correct it.";
}

// Today is checked first, so a bad today's date is reported even when the record is bad too, and
// each failure returns at once with exit code 1. On success each step feeds the next: days alive
// give the rhythms, their state code picks the reading, and the captions use the person, the day
// and the rhythms.
ChartOutcome ComputeChartFromRecord(std::string_view record_text, const Date& today, std::string_view file) {
  ChartOutcome out;
  auto fail = [&out](std::vector<std::string> lines) {
    out.ok = false;
    out.failure_lines = std::move(lines);
    out.exit_code = 1;
    return out;
  };
  // The weekday must lie in 0..6 because it indexes the weekday names.
  if (!IsRealDate(today.year, today.month, today.day) || today.weekday < 0 || today.weekday > 6) {
    return fail({"Today's date is not a real calendar date."});
  }
  const std::optional<BirthRecord> person = SplitBirthRecord(record_text);
  if (!person || !BirthNumbersUsable(*person)) return fail({"", kErrorStatLine});
  const std::optional<Day> day = ComputeCalendar(*person, today);
  if (!day) return fail({BirthAfterTodayLine(file)});
  out.data.person = *person;
  out.data.day = *day;
  out.data.rhythms = ComputeRhythms(day->days_alive);
  out.data.reading = ChooseReading(out.data.rhythms.code);
  out.data.captions = PrepareCaptions(*person, *day, out.data.rhythms);
  out.ok = true;
  return out;
}

}  // namespace qv
