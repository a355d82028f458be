// SPDX-License-Identifier: MIT
#pragma once
// qvjournal's runs: the form that asks how the person felt on a day (body,
// mood and mind, 1 to 5) in the look of the set-up program, and keeps the
// answer without showing anything of the day's chart; the same from a
// script; and the reports of what the rated days show. They talk only to
// the console, speaker, clock and journal store they are given, so tests run
// them headless.
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "common/date.h"
#include "common/record.h"
#include "form/form.h"
#include "platform/journal/journal_store.h"

namespace qv {

// The exit code when the journal cannot be opened, read or written.
inline constexpr int kJournalUnusable = 4;

// The person and the day a run rates.
struct JournalDay {
  JournalPerson person;  // the key in the journal: the name as UTF-8, the birth date
  std::string name;      // the name as the record holds it (code page 437), for the screen
  Date date;             // the day rated
  std::string written;   // now, UTC ("YYYY-MM-DDTHH:MM:SSZ")
};

// The person as the journal keys them.
JournalPerson JournalPersonOf(const BirthRecord& person);

// Whether `day` may be rated on `today` by `person`: empty when it may,
// else the message (exit code 2): a day in the future, or before the birth.
std::string CheckRatedDay(const Date& day, const Date& today, const BirthRecord& person);

// The three fields of the form, in cycle order (body, mood, mind).
const FormField& RatingField(int index);
// The first test a typed rating (cut to the field's two characters) fails.
std::optional<Refusal> CheckRating(std::string_view value);
// "B,M,I", three digits 1 to 5, as --rate takes them.
std::optional<std::array<int, 3>> ParseRatings(std::string_view text);

// The whole form: banner, the three ratings each until valid, the day kept,
// the outcome and the last key. Gives the exit code: 0, 255 after a break,
// the control's code when the input ended first (nothing is kept then), or
// kJournalUnusable when the day could not be kept (`problem` says why).
int RunJournalForm(FormDevices& devices, JournalStore& store, const JournalDay& day, std::string& problem);

// Keeps the ratings given on the command line. 0, or kJournalUnusable after
// a line on `err`.
int RunRate(JournalStore& store, const JournalDay& day, const std::array<int, 3>& ratings, std::FILE* err);

enum class JournalReportForm { kText, kJson, kCsv };
// The person's rated days with the chart's percentages, and the report of
// them on `out`. 0, kJournalUnusable when the journal cannot be read, or 1
// when the output cannot be written.
int RunJournalReport(JournalStore& store, const BirthRecord& person, JournalReportForm form, std::FILE* out,
                     std::FILE* err);

}  // namespace qv
