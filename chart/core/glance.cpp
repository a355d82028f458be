// SPDX-License-Identifier: MIT
#include "chart/core/glance.h"

namespace qv {

namespace {

int64_t DayNumberOf(const Date& d) { return DayNumber(d.year, d.month, d.day); }

}  // namespace

Glance::Class Glance::DayClass() const {
  if (today.critical > 0) return Class::kCritical;
  return tomorrow && tomorrow->critical > 0 ? Class::kEve : Class::kNormal;
}

std::vector<OutlookDay> Glance::Told() const {
  std::vector<OutlookDay> days;
  if (today.critical > 0) days.push_back(today);
  if (tomorrow && tomorrow->critical > 0) days.push_back(*tomorrow);
  return days;
}

Glance ComputeGlance(const ChartData& chart) {
  const Day& d = chart.day;
  const Date start = MakeDate(d.year, d.month, d.day);
  Glance g;
  g.today = OutlookDayAt(start, d.days_alive);
  // Every cycle is critical twice in its length: within 33 days of any day
  // there are at least kGlanceAhead critical days, unless the calendar ends.
  const int64_t last = DayNumberOf(kLastOutlookDate) - DayNumberOf(start);
  Date date = start;
  for (int32_t ahead = 1; ahead <= last && static_cast<int>(g.ahead.size()) < kGlanceAhead; ++ahead) {
    date = NextDay(date);
    const OutlookDay day = OutlookDayAt(date, d.days_alive + ahead);
    if (ahead == 1) g.tomorrow = day;
    if (day.critical > 0) g.ahead.push_back(day);
  }
  return g;
}

}  // namespace qv
