// SPDX-License-Identifier: MIT
#include "chart/run/load.h"

#include "chart/core/compute.h"
#include "common/runtime_error.h"
#include "platform/files/record_source.h"

namespace qv {

// A name without a slash is taken as a file in the current folder and gets that remark: program
// "qvchart" and name "QV_CYC.CFG" give "qvchart: no QV_CYC.CFG in the current folder; run qvsetup
// first". A name such as "data/me.cfg" gets no remark.
std::string MissingRecordLine(const RecordSource& record, std::string_view program) {
  const std::string name = record.Name();
  const bool here = name.find('/') == std::string::npos;
  return std::string(program) + ": no " + name + (here ? " in the current folder" : "") + "; run qvsetup first";
}

// Each step returns at its first failure. Read and compute failures keep the default status
// kFailed, and only a full success sets kOk.
ChartLoad LoadChart(RecordSource& record, const Date& today) {
  ChartLoad load;
  if (!record.Present()) {
    load.status = ChartLoad::Status::kMissing;
    load.exit_code = 2;
    return load;
  }
  const RecordRead read = record.Read();
  if (read.error != 0) {
    load.lines = {RuntimeErrorReport(read.error, read.segment, read.offset)};
    // The run-time error number of the read is also the exit code.
    load.exit_code = read.error;
    return load;
  }
  ChartOutcome outcome = ComputeChartFromRecord(read.text, today, record.Name());
  if (!outcome.ok) {
    load.lines = std::move(outcome.failure_lines);
    load.exit_code = outcome.exit_code;
    return load;
  }
  load.status = ChartLoad::Status::kOk;
  load.data = std::move(outcome.data);
  return load;
}

int ReportLoadFailure(const ChartLoad& load, const RecordSource& record, std::FILE* err, std::string_view program) {
  if (load.status == ChartLoad::Status::kMissing) {
    std::fprintf(err, "%s\n", MissingRecordLine(record, program).c_str());
  } else {
    // Scripts read the output: it holds a whole report or nothing.
    for (const std::string& line : load.lines) std::fprintf(err, "%s\n", line.c_str());
  }
  // A kOk load would give its exit code 0 and write nothing.
  return load.exit_code;
}

}  // namespace qv
