// SPDX-License-Identifier: MIT
#pragma once
// The days ahead and more people in the report modes, the days found for
// them, the calendar file of the critical (or found) days, and the other
// people's charts for the outlook page.
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart/core/chart_data.h"
#include "chart/core/finder.h"
#include "chart/core/outlook_report.h"
#include "common/date.h"

namespace qv {

class RecordSource;

struct OutlookReport {
  enum class Form { kNone, kText, kJson };
  Form form = Form::kNone;       // kNone: only the calendar file
  int days = 0;                  // 0: the day's report (only with more people)
  std::optional<FindKind> find;  // the days to find among the days
  int top = kFindTopDefault;     // kBest: how many
  std::string ics_path;          // not empty: write the critical (or found) days there
  std::string stamp;             // the calendar's time stamp, UTC: "19930610T120000Z"
  Reminder reminder;             // the events' alarms
};

// Another person's chart for `today`, or nothing after telling `err` why
// (the same lines as for the first record, after one that names the file).
// A failure always means exit code 2.
std::optional<ChartData> LoadCompareChart(RecordSource& record, const Date& today, std::FILE* err);
// The charts of all of them, in order, or nothing after the first failure.
std::optional<std::vector<ChartData>> LoadCompareCharts(std::span<RecordSource* const> records, const Date& today,
                                                        std::FILE* err);

// The report modes with --days, --compare, --find or --ics: the first
// record is loaded and fails as in the day's report; then the others (exit
// code 2); then the calendar file is written (exit code 2 when it cannot
// be) and the report printed. Returns the exit code.
int RunOutlookReport(const OutlookReport& report, RecordSource& record, std::span<RecordSource* const> compare,
                     const Date& today, std::FILE* out, std::FILE* err);

// "19930610T120000Z" for a time in seconds since 1970 (UTC).
std::string CalendarStamp(long long seconds);

}  // namespace qv
