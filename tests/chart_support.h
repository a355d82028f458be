// SPDX-License-Identifier: MIT
#pragma once
// Helpers of the tests of what the chart computes: a record's chart for a
// day and its outlook, made by the chart's own code.
#include <gtest/gtest.h>

#include <string_view>

#include "chart/core/chart_data.h"
#include "chart/core/compute.h"
#include "chart/core/outlook_report.h"
#include "common/date.h"

namespace qv::test {

// The chart of a record's text on a day; the test fails when it gives none.
inline ChartData Chart(std::string_view record, const Date& day) {
  const ChartOutcome out = ComputeChartFromRecord(record, day);
  EXPECT_TRUE(out.ok) << record;
  return out.data;
}

// The outlook of `days` days from `start` of the person of a record.
inline PersonOutlook OutlookOf(std::string_view record, const Date& start, int days) {
  PersonOutlook p{Chart(record, start), {}};
  p.outlook = ComputeOutlook(p.chart, days);
  return p;
}

}  // namespace qv::test
