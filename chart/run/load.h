// SPDX-License-Identifier: MIT
#pragma once
// The record read and the chart computed for a day: what the chart's run,
// its report modes and the journal share.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "chart/core/chart_data.h"
#include "common/date.h"

namespace qv {

class RecordSource;

struct ChartLoad {
  enum class Status { kOk, kMissing, kFailed };
  Status status = Status::kFailed;
  ChartData data;                  // kOk
  std::vector<std::string> lines;  // kFailed: the lines to write, in order
  int exit_code = 0;               // kMissing and kFailed
};

// Presence, read, compute: a missing record gives kMissing (exit code 2);
// a record that cannot be read gives the run-time error report and its
// number; a record that does not compute gives its failure lines and 1.
ChartLoad LoadChart(RecordSource& record, const Date& today);

// The one line that says the record is missing, for the modes without a
// text screen, naming the program that says it.
std::string MissingRecordLine(const RecordSource& record, std::string_view program = "qvchart");

// What the report modes write for a record that did not load: the missing
// record line or a failure's lines, on `err`. Gives the exit code.
int ReportLoadFailure(const ChartLoad& load, const RecordSource& record, std::FILE* err,
                      std::string_view program = "qvchart");

}  // namespace qv
