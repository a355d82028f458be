// What the days ahead cost: the one-day JSON report against a ten-year
// outlook in JSON (record read, computed, formatted, written), and the
// search for the next triple critical day at its longest.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "chart/core/outlook.h"
#include "chart/run/outlook_run.h"
#include "chart/run/run.h"
#include "platform/files/memory_record.h"

namespace qv {
namespace {

const Date kJune10 = MakeDate(1993, 6, 10);

struct Sink {
  std::FILE* file = std::fopen("/dev/null", "w");
  ~Sink() { std::fclose(file); }
};

void BM_DayReportJson(benchmark::State& state) {
  Sink sink;
  MemoryRecord record = MemoryRecord::WithText("05051960xSample Name");
  for (auto _ : state) benchmark::DoNotOptimize(RunReport(record, kJune10, true, sink.file, sink.file));
}
BENCHMARK(BM_DayReportJson)->Unit(benchmark::kMicrosecond);

void BM_OutlookJson(benchmark::State& state) {
  Sink sink;
  MemoryRecord record = MemoryRecord::WithText("05051960xSample Name");
  OutlookReport report;
  report.form = OutlookReport::Form::kJson;
  report.days = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(RunOutlookReport(report, record, nullptr, kJune10, sink.file, sink.file));
}
BENCHMARK(BM_OutlookJson)->Arg(31)->Arg(3660)->Unit(benchmark::kMillisecond);

// The same with a second person: two outlooks and the in-step values.
void BM_OutlookJsonOfTwo(benchmark::State& state) {
  Sink sink;
  MemoryRecord record = MemoryRecord::WithText("05051960xSample Name");
  MemoryRecord other = MemoryRecord::WithText("03141971xAnna Example");
  OutlookReport report;
  report.form = OutlookReport::Form::kJson;
  report.days = 3660;
  for (auto _ : state) benchmark::DoNotOptimize(RunOutlookReport(report, record, &other, kJune10, sink.file, sink.file));
}
BENCHMARK(BM_OutlookJsonOfTwo)->Unit(benchmark::kMillisecond);

// The day after a triple critical day: the next one is 7,209 days away, the
// longest gap of the 21,252-day round.
void BM_NextTripleCritical(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(NextTripleCritical(kJune10, 1));
}
BENCHMARK(BM_NextTripleCritical)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
