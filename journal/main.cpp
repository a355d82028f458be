// SPDX-License-Identifier: MIT
// qvjournal: asks how the person felt on a day, blind to the day's chart,
// keeps it in journal.sqlite beside the record, and reports after some
// weeks whether the rated days followed the cycles. This is where its
// devices and its journal file are assembled and handed to the runs.
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "chart/draw/text/messages.h"
#include "chart/run/load.h"
#include "common/command_line.h"
#include "common/version.h"
#include "form/form_host.h"
#include "journal/journal.h"
#include "journal/options.h"
#include "platform/clock/real_clock.h"
#include "platform/files/data_folder.h"
#include "platform/files/files.h"
#include "platform/journal/sqlite_journal_store.h"
#include "platform/program/output.h"

namespace {

int UsageError(const std::string& message) {
  std::fputs(qv::UsageErrorText("qvjournal", message).c_str(), stderr);
  return 2;
}

// The journal beside the record: in the record's folder.
std::string JournalPathBeside(const std::string& record) {
  const auto slash = record.rfind('/');
  if (slash == std::string::npos) return qv::kJournalFileName;
  return record.substr(0, slash + 1) + qv::kJournalFileName;
}

// Now, in UTC.
std::string WrittenNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::unique_ptr<qv::SqliteJournalStore> OpenJournal(const std::string& path, qv::SqliteJournalStore::Access access) {
  std::string problem;
  std::unique_ptr<qv::SqliteJournalStore> store = qv::SqliteJournalStore::Open(path, access, problem);
  if (!store) std::fprintf(stderr, "qvjournal: %s\n", problem.c_str());
  return store;
}

}  // namespace

int main(int argc, char** argv) {
  const qv::ParsedJournalOptions parsed = qv::ParseJournalOptions(argc, argv);
  if (!parsed.error.empty()) return UsageError(parsed.error);
  qv::JournalOptions options = parsed.options;
  if (options.help) return qv::WriteOutput(qv::kJournalUsage, stdout, stderr, "qvjournal");
  if (options.version) {
    return qv::WriteOutput(std::string("qvjournal (Quorvale) ") + qv::kVersion + "\n", stdout, stderr, "qvjournal");
  }
  if (options.desktop) {
    // A record named on the command line stays the shell's folder's.
    if (const std::string problem = qv::EnterDesktopDataFolder("qvjournal", {&options.record_path}); !problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return 1;
    }
  }

  // The person, as the chart reads them today.
  qv::RecordFile record(options.record_path.empty() ? qv::kRecordFileName : options.record_path);
  const qv::Date today = qv::RealClock().GetDate();
  const qv::ChartLoad load = qv::LoadChart(record, today);
  if (load.status == qv::ChartLoad::Status::kMissing && options.mode == qv::JournalMode::kForm) {
    // The form's screen says it too, as the chart does: started from a
    // desktop menu there is nobody to read stderr.
    std::string problem;
    if (std::unique_ptr<qv::FormHost> host = qv::FormHost::Open("qvjournal", "", problem)) {
      qv::RunMissingRecordPath(*host->Devices().console);
      if (host->Control().Reason() == qv::EndReason::kBreak) return host->Finish(qv::kBreakExitCode);
      host->Finish(0);
    }
  }
  if (load.status != qv::ChartLoad::Status::kOk) return qv::ReportLoadFailure(load, record, stderr, "qvjournal");
  const qv::BirthRecord& person = load.data.person;
  const std::string journal_path = JournalPathBeside(record.Name());

  if (options.mode != qv::JournalMode::kForm && options.mode != qv::JournalMode::kRate) {
    std::unique_ptr<qv::SqliteJournalStore> store = OpenJournal(journal_path, qv::SqliteJournalStore::Access::kRead);
    if (!store) return qv::kJournalUnusable;
    const qv::JournalReportForm form = options.mode == qv::JournalMode::kJson  ? qv::JournalReportForm::kJson
                                       : options.mode == qv::JournalMode::kCsv ? qv::JournalReportForm::kCsv
                                                                               : qv::JournalReportForm::kText;
    return qv::RunJournalReport(*store, person, form, stdout, stderr);
  }

  const qv::Date day = options.date.value_or(today);
  if (const std::string problem = qv::CheckRatedDay(day, today, person); !problem.empty()) {
    std::fprintf(stderr, "qvjournal: %s; nothing was kept\n", problem.c_str());
    return 2;
  }
  if (options.mode == qv::JournalMode::kRate) {
    std::unique_ptr<qv::SqliteJournalStore> store = OpenJournal(journal_path, qv::SqliteJournalStore::Access::kWrite);
    if (!store) return qv::kJournalUnusable;
    const qv::JournalDay subject{qv::JournalPersonOf(person), person.name, day, WrittenNow()};
    return qv::RunRate(*store, subject, options.ratings, stderr);
  }

  std::string problem;
  std::unique_ptr<qv::FormHost> host =
      qv::FormHost::Open("qvjournal", "qvjournal: input ended, nothing was kept", problem);
  if (!host) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  // The journal is opened before the form: a file that cannot be used is
  // said before anything is typed.
  std::unique_ptr<qv::SqliteJournalStore> store =
      qv::SqliteJournalStore::Open(journal_path, qv::SqliteJournalStore::Access::kWrite, problem);
  int code = qv::kJournalUnusable;
  if (store) {
    const qv::JournalDay subject{qv::JournalPersonOf(person), person.name, day, WrittenNow()};
    code = qv::RunJournalForm(host->Devices(), *store, subject, problem);
  }
  code = host->Finish(code);
  if (!problem.empty()) std::fprintf(stderr, "qvjournal: %s\n", problem.c_str());
  return code;
}
