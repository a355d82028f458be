// SPDX-License-Identifier: MIT
#pragma once
// The day at a glance: today's rhythm values, whether today or tomorrow is
// a critical day, and the next critical days after today. What a status
// line shows and what the desktop notification tells both come from here.
#include <optional>
#include <vector>

#include "chart/core/chart_data.h"
#include "chart/core/outlook.h"

namespace qv {

// How many critical days after today a glance names.
inline constexpr int kGlanceAhead = 3;

struct Glance {
  // critical: today is a critical day; eve: tomorrow is one (and today is
  // not); normal: neither.
  enum class Class { kNormal, kEve, kCritical };
  OutlookDay today;
  // Tomorrow; nothing when today is kLastOutlookDate.
  std::optional<OutlookDay> tomorrow;
  // The first critical days after today, in order, at most kGlanceAhead;
  // fewer only when they would lie after kLastOutlookDate.
  std::vector<OutlookDay> ahead;

  Class DayClass() const;
  // The days a notification tells of: today when it is critical, tomorrow
  // when it is; empty on other days.
  std::vector<OutlookDay> Told() const;
};

// The glance of a chart's day.
Glance ComputeGlance(const ChartData& chart);

}  // namespace qv
