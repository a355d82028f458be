// SPDX-License-Identifier: MIT
// What the days ahead cost: the one-day JSON report against a ten-year
// outlook in JSON (record read, computed, formatted, written), and the
// search for the next triple critical day at its longest.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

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
  for (auto _ : state) benchmark::DoNotOptimize(RunOutlookReport(report, record, {}, kJune10, sink.file, sink.file));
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
  RecordSource* const others[] = {&other};
  for (auto _ : state)
    benchmark::DoNotOptimize(RunOutlookReport(report, record, others, kJune10, sink.file, sink.file));
}
BENCHMARK(BM_OutlookJsonOfTwo)->Unit(benchmark::kMillisecond);

// Eight people over ten years: the outlooks, the pairs in step and the best
// days among the clear ones, as JSON (the text report of the days found is
// the smaller part).
void BM_FindBestOfEight(benchmark::State& state) {
  Sink sink;
  MemoryRecord record = MemoryRecord::WithText("05051960xSample Name");
  std::vector<MemoryRecord> people;
  for (const char* text : {"03141971xAnna Example", "11231985xBob Example", "07041980xCleo", "02291988xDan",
                           "12311950xEve Grand", "01011979xFinn", "09091975xGus"}) {
    people.push_back(MemoryRecord::WithText(text));
  }
  std::vector<RecordSource*> others;
  for (MemoryRecord& p : people) others.push_back(&p);
  OutlookReport report;
  report.form = state.range(0) != 0 ? OutlookReport::Form::kJson : OutlookReport::Form::kText;
  report.days = 3660;
  report.find = FindKind::kBest;
  for (auto _ : state)
    benchmark::DoNotOptimize(RunOutlookReport(report, record, others, kJune10, sink.file, sink.file));
}
BENCHMARK(BM_FindBestOfEight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The day after a triple critical day: the next one is 7,209 days away, the
// longest gap of the 21,252-day round.
void BM_NextTripleCritical(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(NextTripleCritical(kJune10, 1));
}
BENCHMARK(BM_NextTripleCritical)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
