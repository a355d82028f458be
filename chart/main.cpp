// qvchart: the chart program, and its report modes for scripts and for
// people without a display.
#include <cstdio>
#include <string>
#include <string_view>

#include "chart/calendar.h"
#include "chart/compute.h"
#include "chart/report.h"
#include "chart/run.h"
#include "platform/files.h"
#include "platform/real_clock.h"

namespace {

constexpr const char* kUsage =
    "Usage: qvchart [--date YYYY-MM-DD] [--report | --json] [--snapshot FILE.png]\n"
    "\n"
    "Shows the day's biorhythm chart for the person stored in QV_CYC.CFG in the\n"
    "current folder (written by qvsetup).\n"
    "\n"
    "  --date YYYY-MM-DD   use this date instead of today's (years 1 to 9999)\n"
    "  --report            print the day's chart as text, no graphics\n"
    "  --json              print the day's chart as one JSON object, no graphics\n"
    "  --snapshot FILE     draw the chart without a window and save it as a PNG\n"
    "  --help              show this help\n"
    "  --version           show the version\n";

constexpr const char* kVersion = "qvchart (Quorvale) 2.2";

enum class Mode { kChart, kReport, kJson };

int UsageError(const std::string& message) {
  std::fprintf(stderr, "qvchart: %s\nTry 'qvchart --help' for more information.\n",
               message.c_str());
  return 2;
}

bool Digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

// YYYY-MM-DD, a real calendar date of the years 1 to 9999.
bool ParseDate(std::string_view text, qv::Date& date) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  if (!Digits(y) || !Digits(m) || !Digits(d)) return false;
  const int year = std::stoi(std::string(y));
  const int month = std::stoi(std::string(m));
  const int day = std::stoi(std::string(d));
  if (!qv::IsRealDate(year, month, day)) return false;
  date = qv::MakeDate(year, month, day);
  return true;
}

int RunReport(Mode mode, const qv::Date& today) {
  if (!qv::RecordFilePresent()) {
    std::fprintf(stderr, "qvchart: no %s in the current folder; run qvsetup first\n",
                 qv::kRecordFileName);
    return 2;
  }
  const qv::RecordRead record = qv::ReadBirthRecord();
  if (record.error != 0) {
    std::printf("%s\n", qv::RuntimeErrorReport(record.error, record.segment, record.offset).c_str());
    return record.error;
  }
  const qv::ChartOutcome outcome = qv::ComputeChartFromRecord(record.text, today);
  if (!outcome.ok) {
    for (const std::string& line : outcome.failure_lines) std::printf("%s\n", line.c_str());
    return outcome.exit_code;
  }
  const std::string text =
      mode == Mode::kJson ? qv::FormatJson(outcome.data) : qv::FormatReport(outcome.data);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  qv::ChartOptions options;
  Mode mode = Mode::kChart;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool has_value = false;
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      has_value = true;
    }
    auto take_value = [&]() {
      if (has_value) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    if (arg == "--help" && !has_value) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version" && !has_value) {
      std::printf("%s\n", kVersion);
      return 0;
    }
    if ((arg == "--report" || arg == "--json") && !has_value) {
      const Mode wanted = arg == "--json" ? Mode::kJson : Mode::kReport;
      if (mode != Mode::kChart && mode != wanted) {
        return UsageError("--report and --json cannot be used together");
      }
      mode = wanted;
    } else if (arg == "--date") {
      if (!take_value()) return UsageError("option --date needs a date (YYYY-MM-DD)");
      qv::Date date;
      if (!ParseDate(value, date)) {
        return UsageError("'" + value + "' is not a real date of the form YYYY-MM-DD (years 1 to 9999)");
      }
      options.date = date;
    } else if (arg == "--snapshot") {
      if (!take_value() || value.empty()) {
        return UsageError("option --snapshot needs a file name");
      }
      options.snapshot_path = value;
    } else {
      return UsageError("unknown option '" + std::string(argv[i]) + "'");
    }
  }
  if (mode == Mode::kChart) return qv::RunChartProgram(options);
  return RunReport(mode, qv::RealClock(options.date).GetDate());
}
