// SPDX-License-Identifier: MIT
#include "chart/run/outlook_run.h"

#include <ctime>
#include <vector>

#include "chart/core/outlook.h"
#include "chart/core/outlook_report.h"
#include "chart/run/run.h"
#include "common/version.h"
#include "platform/calendar/calendar_module.h"
#include "platform/files/files.h"
#include "platform/files/record_source.h"

namespace qv {

namespace {

// Ten years of critical days of several people stay far below this.
constexpr FileWriter kCalendarWriter{"qvchart", uint64_t{64} << 20};

// The entries into the calendar file. Gives the exit code and the number
// of events written.
int WriteCalendar(const OutlookReport& report, std::vector<CalendarEntry> entries, std::FILE* err, size_t* written) {
  // The text is formatted in full before the file is touched, so a missing calendar module or a
  // formatting failure leaves any existing file as it is. Those give 1 and a failed write gives 2;
  // `*written` is set only on success.
  CalendarDocument doc;
  doc.product = "-//Quorvale//qvchart " QV_VERSION_TEXT "//EN";
  doc.stamp = report.stamp;
  for (CalendarEntry& e : entries) {
    // Each entry's strings are moved out of the by-value vector, and every event gets the same
    // alarm offset from the report's reminder.
    doc.events.push_back({e.date.year, e.date.month, e.date.day, std::move(e.uid), std::move(e.summary),
                          std::move(e.description), std::move(e.alarm), report.reminder.OffsetMinutes()});
  }
  std::string error;
  CalendarModule* module = LoadCalendarModule(&error);
  if (module == nullptr) {
    std::fprintf(err, "qvchart: cannot write calendar files here: %s\n", error.c_str());
    return 1;
  }
  const std::string text = module->Format(doc, &error);
  // An empty formatted text counts as failure, with the reason left in `error`.
  if (text.empty()) {
    std::fprintf(err, "qvchart: cannot make the calendar: %s\n", error.c_str());
    return 1;
  }
  // The writer's cap, 64 << 20, is 67108864 bytes (64 MiB).
  if (const WriteResult written_file = ReplaceFile(report.ics_path, text, kCalendarWriter); written_file.error != 0) {
    std::fprintf(err, "qvchart: cannot write %s: %s\n", report.ics_path.c_str(), written_file.reason.c_str());
    return 2;
  }
  *written = doc.events.size();
  return 0;
}

}  // namespace

std::optional<ChartData> LoadCompareChart(RecordSource& record, const Date& today, std::FILE* err) {
  ChartLoad load = LoadChart(record, today);
  // On success the data is moved out of the load. Any other status falls through to the messages.
  if (load.status == ChartLoad::Status::kOk) return std::move(load.data);
  std::fprintf(err, "qvchart: the record to compare with, %s, cannot be used:\n", record.Name().c_str());
  // ReportLoadFailure's own exit code is dropped: a person to compare with always fails with 2,
  // which the caller returns.
  ReportLoadFailure(load, record, err);
  return std::nullopt;
}

std::optional<std::vector<ChartData>> LoadCompareCharts(std::span<RecordSource* const> records, const Date& today,
                                                        std::FILE* err) {
  std::vector<ChartData> charts;
  // Records are loaded in order and stop at the first failure, whose message is already on `err`.
  // No partial list is returned.
  for (RecordSource* record : records) {
    std::optional<ChartData> chart = LoadCompareChart(*record, today, err);
    if (!chart) return std::nullopt;
    charts.push_back(std::move(*chart));
  }
  return charts;
}

int RunOutlookReport(const OutlookReport& report, RecordSource& record, std::span<RecordSource* const> compare,
                     const Date& today, std::FILE* out, std::FILE* err) {
  ChartLoad load = LoadChart(record, today);
  // The first record fails with its own exit code, as in the day's report.
  if (load.status != ChartLoad::Status::kOk) return ReportLoadFailure(load, record, err);
  const std::optional<std::vector<ChartData>> others = LoadCompareCharts(compare, today, err);
  if (!others) return 2;

  std::string text;
  // With days 0 the first record and the others go in one list of pointers. This is the day's
  // report of several people, and `others` outlives the pointers.
  if (report.days == 0) {
    // The day's report of several people.
    std::vector<const ChartData*> charts{&load.data};
    for (const ChartData& c : *others) charts.push_back(&c);
    if (report.form == OutlookReport::Form::kJson) text = FormatCompareJson(charts);
    if (report.form == OutlookReport::Form::kText) text = FormatCompareReport(charts);
  } else {
    const Outlooks outlooks = OutlooksOf(load.data, *others, report.days);
    const People people = outlooks.All();
    std::optional<Found> found;
    // Finding runs only over the outlook days, so --find always comes with a days count here.
    if (report.find) found = FindDays(people, *report.find, report.top);
    // The calendar is written before any report text is made, so a failed write returns its code
    // and prints nothing. Without a report form, only a "Wrote" line is printed: 1 critical day
    // gives "Wrote 1 critical day to FILE", and 3 give "critical days".
    if (!report.ics_path.empty()) {
      size_t written = 0;
      std::vector<CalendarEntry> entries =
          found ? FoundDayEntries(people, *found, report.reminder) : CriticalDayEntries(people, report.reminder);
      if (const int code = WriteCalendar(report, std::move(entries), err, &written); code != 0) return code;
      if (report.form == OutlookReport::Form::kNone) {
        const std::string what = found ? std::string(FindKindName(found->kind)) + " day" : "critical day";
        text = "Wrote " + std::to_string(written) + " " + what + (written == 1 ? "" : "s") + " to " + report.ics_path +
               "\n";
      }
    }
    // With a report form, the report text is printed in place of the "Wrote" line, even when a
    // calendar was also written.
    if (report.form == OutlookReport::Form::kJson) text = FormatOutlookJson(people, found ? &*found : nullptr);
    if (report.form == OutlookReport::Form::kText) {
      text = found ? FormatFoundReport(people, *found) : FormatOutlookReport(people);
    }
  }
  return WriteChartOutput(text, out, err);
}

// Seconds 0 give "19700101T000000Z". gmtime_r is the POSIX call that fills the caller's own tm,
// and the 32-byte buffer holds the 16 characters of a four-digit year's stamp.
std::string CalendarStamp(long long seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace qv
