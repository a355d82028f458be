#include "chart/run/outlook_run.h"

#include <ctime>
#include <vector>

#include "chart/core/outlook.h"
#include "chart/core/outlook_report.h"
#include "chart/run/run.h"
#include "common/version.h"
#include "platform/calendar_module.h"
#include "platform/files.h"
#include "platform/record_source.h"

namespace qv {

namespace {

// Ten years of critical days of several people stay far below this.
constexpr FileWriter kCalendarWriter{"qvchart", uint64_t{64} << 20};

// The critical days of each person into the calendar file. Gives the exit
// code and the number of events written.
int WriteCalendar(const OutlookReport& report, const std::vector<const PersonOutlook*>& people, std::FILE* err,
                  size_t* written) {
  CalendarDocument doc;
  doc.product = "-//Quorvale//qvchart " QV_VERSION_TEXT "//EN";
  doc.stamp = report.stamp;
  for (CalendarEntry& e : CriticalDayEntries(people)) {
    doc.events.push_back({e.date.year, e.date.month, e.date.day, std::move(e.uid), std::move(e.summary),
                          std::move(e.description)});
  }
  std::string error;
  CalendarModule* module = LoadCalendarModule(&error);
  if (module == nullptr) {
    std::fprintf(err, "qvchart: cannot write calendar files here: %s\n", error.c_str());
    return 1;
  }
  const std::string text = module->Format(doc, &error);
  if (text.empty()) {
    std::fprintf(err, "qvchart: cannot make the calendar: %s\n", error.c_str());
    return 1;
  }
  if (const WriteResult written_file = ReplaceFile(report.ics_path, text, kCalendarWriter);
      written_file.error != 0) {
    std::fprintf(err, "qvchart: cannot write %s: %s\n", report.ics_path.c_str(), written_file.reason.c_str());
    return 2;
  }
  *written = doc.events.size();
  return 0;
}

}  // namespace

std::optional<ChartData> LoadCompareChart(RecordSource& record, const Date& today, std::FILE* err) {
  ChartLoad load = LoadChart(record, today);
  if (load.status == ChartLoad::Status::kOk) return std::move(load.data);
  std::fprintf(err, "qvchart: the record to compare with, %s, cannot be used:\n", record.Name().c_str());
  ReportLoadFailure(load, record, err);
  return std::nullopt;
}

int RunOutlookReport(const OutlookReport& report, RecordSource& record, RecordSource* compare, const Date& today,
                     std::FILE* out, std::FILE* err) {
  ChartLoad load = LoadChart(record, today);
  if (load.status != ChartLoad::Status::kOk) return ReportLoadFailure(load, record, err);
  std::optional<ChartData> other;
  if (compare) {
    other = LoadCompareChart(*compare, today, err);
    if (!other) return 2;
  }

  std::string text;
  if (report.days == 0) {
    // The day's report of two people.
    if (other && report.form == OutlookReport::Form::kJson) text = FormatCompareJson(load.data, *other);
    if (other && report.form == OutlookReport::Form::kText) text = FormatCompareReport(load.data, *other);
  } else {
    const Outlooks outlooks = OutlooksOf(load.data, other ? &*other : nullptr, report.days);
    const PersonOutlook& first = outlooks.first;
    const PersonOutlook* second_ptr = outlooks.Second();
    if (!report.ics_path.empty()) {
      std::vector<const PersonOutlook*> people{&first};
      if (second_ptr) people.push_back(second_ptr);
      size_t written = 0;
      if (const int code = WriteCalendar(report, people, err, &written); code != 0) return code;
      if (report.form == OutlookReport::Form::kNone) {
        text = "Wrote " + std::to_string(written) + (written == 1 ? " critical day to " : " critical days to ") +
               report.ics_path + "\n";
      }
    }
    if (report.form == OutlookReport::Form::kJson) text = FormatOutlookJson(first, second_ptr);
    if (report.form == OutlookReport::Form::kText) text = FormatOutlookReport(first, second_ptr);
  }
  return WriteOutput(text, out, err);
}

std::string CalendarStamp(long long seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace qv
