// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the record reader as a file image, to the field
// conversion, the split and the whole chart computation; to the days ahead
// (a start day and a count of days taken from the bytes) with their table,
// text, JSON and calendar entries, alone and with a second person; and to
// the chart program's command line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "chart/core/calendar.h"
#include "chart/core/compute.h"
#include "chart/core/finder.h"
#include "chart/core/outlook.h"
#include "chart/core/outlook_report.h"
#include "chart/core/report.h"
#include "chart/draw/text/outlook.h"
#include "chart/run/options.h"
#include "common/cp437.h"
#include "common/record.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The characters of a UTF-8 text, when each has a code page 437 byte (as
// every text made from a record has).
std::size_t Characters(const std::string& utf8) {
  const auto bytes = qv::Utf8ToCp437(utf8);
  Check(bytes.has_value());
  return bytes->size();
}

void CheckOutlook(const qv::PersonOutlook& p, const qv::Date& start, int days) {
  const qv::Outlook& o = p.outlook;
  Check(static_cast<int>(o.days.size()) == days);
  Check(o.days.front().date == start);
  int critical = 0;
  for (std::size_t i = 0; i < o.days.size(); ++i) {
    if (i > 0) Check(o.days[i].date == qv::NextDay(o.days[i - 1].date));
    critical += o.days[i].critical > 0;
  }
  Check(o.singles + o.doubles + o.triples == critical);
  if (o.next_triple) Check(o.next_triple->critical == 3);
  // One event a critical day, each with a UID of its own; the same person
  // twice gives the same events.
  const std::vector<qv::CalendarEntry> entries = qv::CriticalDayEntries(p);
  Check(static_cast<int>(entries.size()) == critical);
  std::set<std::string> uids;
  for (const qv::CalendarEntry& e : entries) {
    Check(uids.insert(e.uid).second);
    Characters(e.summary);
    Characters(e.description);
  }
  Check(qv::CriticalDayEntries({&p, &p}).size() == entries.size());
}

// The days ahead of the record and up to three more people (those that
// make a chart) from the day and for the count the first bytes give.
void FuzzOutlook(std::string_view bytes) {
  if (bytes.size() < 5) return;
  const auto b = [&bytes](std::size_t i) { return static_cast<uint8_t>(bytes[i]); };
  const int count = b(0) | b(1) << 8;
  // Mostly the outlook page's lengths, now and then the reports' whole range.
  const int days = 1 + ((b(0) & 15) == 15 ? count % qv::kOutlookDaysMax : count % qv::kOutlookPageDaysMax);
  const int64_t first_day = qv::DayNumber(1, 1, 1), last_day = qv::DayNumber(9999, 12, 31);
  const int64_t pick = b(2) | b(3) << 8 | b(4) << 16;
  // The start day near the end of the calendar too, where the outlook ends.
  const int64_t day = (b(2) & 1) ? last_day - pick % 8000 : first_day + pick % (last_day - first_day + 1);
  const qv::Date start = qv::DateFromDayNumber(day);
  const std::string_view rest = bytes.substr(5);
  // The record, then up to three more people from the bytes that follow.
  std::vector<std::string_view> texts;
  for (std::size_t at = 0; at < rest.size() && texts.size() < 4; at += qv::kRecordTextMax) {
    texts.push_back(rest.substr(at, qv::kRecordTextMax));
  }
  if (texts.empty()) texts.push_back("");

  const qv::ChartOutcome a = qv::ComputeChartFromRecord(texts.front(), start);
  if (!a.ok || !qv::OutlookFits(start, days)) return;
  std::vector<qv::ChartData> others;
  for (std::size_t i = 1; i < texts.size(); ++i) {
    qv::ChartOutcome other = qv::ComputeChartFromRecord(texts[i], start);
    if (other.ok) others.push_back(std::move(other.data));
  }

  const qv::Outlooks outlooks = qv::OutlooksOf(a.data, others, days);
  const qv::People people = outlooks.All();
  for (const qv::PersonOutlook* p : people) CheckOutlook(*p, start, days);
  for (const qv::OutlookRow& row : qv::OutlookTable(outlooks.first, outlooks.Second())) {
    Check(Characters(row.text) <= 80);
  }
  Check(!qv::FormatOutlookReport(outlooks.first, outlooks.Second()).empty());
  Check(nlohmann::json::accept(qv::FormatOutlookJson(outlooks.first, outlooks.Second())));
  Check(qv::MakeTextOutlook(outlooks.first, outlooks.Second()).Pages() >= 1);
  if (const qv::PersonOutlook* second = outlooks.Second()) {
    const qv::InStep step = qv::ComputeInStep(a.data.rhythms, second->chart.rhythms);
    for (int percent : step.percent) Check(percent >= 0 && percent <= 100);
    Check(step.mean >= 0 && step.mean <= 100);
    Check(!qv::FormatCompareReport(a.data, second->chart).empty());
    Check(nlohmann::json::accept(qv::FormatCompareJson(a.data, second->chart)));
  }

  // Everyone's critical days as calendar entries, one event a UID, and the
  // days found for the group, in words, JSON and calendar entries.
  std::set<std::string> uids;
  for (const qv::CalendarEntry& e : qv::CriticalDayEntries(people)) Check(uids.insert(e.uid).second);
  const qv::FindKind kind = static_cast<qv::FindKind>(b(1) % 3);
  const qv::Found found = qv::FindDays(people, kind, 1 + b(4) % 10);
  Check(found.days.size() <= static_cast<std::size_t>(days));
  Check(!qv::FormatFoundReport(people, found).empty());
  Check(nlohmann::json::accept(qv::FormatFoundJson(people, found)));
  Check(qv::FoundDayEntries(people, found).size() == found.days.size());
}

// The bytes as the chart program's arguments, split at zero bytes.
void FuzzCommandLine(std::string_view bytes) {
  std::vector<std::string> args{"qvchart"};
  for (std::size_t at = 0; at <= bytes.size() && args.size() < 12;) {
    const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
    args.emplace_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const qv::ParsedOptions parsed = qv::ParseChartOptions(static_cast<int>(argv.size()), argv.data());
  if (!parsed.error.empty()) return;
  const qv::ChartOptions& o = parsed.options;
  if (o.help || o.version) return;
  if (o.outlook) Check(o.days >= qv::kOutlookPageDaysMin && o.days <= qv::kOutlookPageDaysMax);
  if (!o.outlook) Check(o.days == 0 || (o.days >= qv::kOutlookDaysMin && o.days <= qv::kOutlookDaysMax));
  if (!o.ics_path.empty()) Check(o.days > 0 && o.snapshot_path.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The bytes as a whole record file.
  const qv::RecordImage image = qv::LastRecordFromImage(bytes);
  Check(image.text.size() <= qv::kRecordTextMax);
  Check(image.error == 0 || image.error == qv::kErrorShortRead);
  Check((image.error != 0) == (size % qv::kRecordSize != 0));

  // The first bytes as a field, as the split sees them.
  const auto value = qv::ConvertField(bytes.substr(0, 4));
  (void)value;
  qv::ConvertField(bytes);

  // The bytes as a record text, and the record image's text, on a few days.
  static const qv::Date kDays[] = {qv::MakeDate(1993, 6, 10), qv::MakeDate(2000, 2, 29), qv::MakeDate(1, 1, 1),
                                   qv::MakeDate(9999, 12, 31)};
  for (const std::string_view text : {bytes.substr(0, qv::kRecordTextMax), std::string_view(image.text)}) {
    const auto person = qv::SplitBirthRecord(text);
    if (person) Check(person->name.size() <= qv::kNameMax);
    for (const qv::Date& today : kDays) {
      const qv::ChartOutcome out = qv::ComputeChartFromRecord(text, today);
      if (out.ok) {
        Check(out.data.day.days_alive >= 0);
        Check(out.data.rhythms.code.size() == 3);
        for (int i = 0; i < 4; ++i) Check(!out.data.reading.lines[i].empty());
        Check(!qv::FormatJson(out.data).empty());
        Check(!qv::FormatReport(out.data).empty());
      } else {
        Check(out.exit_code == 1 && !out.failure_lines.empty());
      }
    }
  }

  FuzzOutlook(bytes);
  FuzzCommandLine(bytes);

  // Record bytes survive a trip through a record.
  const qv::RecordBytes rec = qv::RecordBytesFromText(bytes);
  Check(qv::RecordTextFromBytes(rec) == bytes.substr(0, qv::kRecordTextMax));

  // Code page 437 text always comes back from UTF-8.
  const std::string utf8 = qv::Cp437ToUtf8(bytes);
  const auto back = qv::Utf8ToCp437(utf8);
  Check(back && *back == bytes);
  return 0;
}
