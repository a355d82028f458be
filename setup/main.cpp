// SPDX-License-Identifier: MIT
// qvsetup: asks for the person's name and birth date and writes QV_CYC.CFG.
// This is where its devices are assembled and handed to the form.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "common/command_line.h"
#include "common/record.h"
#include "common/version.h"
#include "form/form_host.h"
#include "platform/files/data_folder.h"
#include "platform/files/files.h"
#include "platform/program/output.h"
#include "setup/options.h"
#include "setup/setup.h"

namespace {

// Writes a text for the user to stdout; a failed write is said on stderr.
int Say(const std::string& text) { return qv::WriteOutput(text, stdout, stderr, "qvsetup"); }

// The record file services; why a write failed is kept in `reason`, to be
// said on stderr once the terminal is back.
qv::SetupFiles RecordFileServices(const std::string& path, std::string& reason) {
  qv::SetupFiles files;
  files.write_record = [path, &reason](std::string_view text) {
    const qv::WriteResult written = qv::WriteBirthRecord(text, path);
    reason = written.reason;
    return written.error;
  };
  files.get_dir = [] { return qv::GetDir(); };
  files.fsearch = [](std::string_view name, std::string_view dirs) { return qv::FSearch(name, dirs); };
  files.record_name = path;
  return files;
}

int UsageError(const std::string& message) {
  std::fputs(qv::UsageErrorText("qvsetup", message).c_str(), stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const qv::ParsedSetupOptions parsed = qv::ParseSetupOptions(argc, argv);
  if (!parsed.error.empty()) return UsageError(parsed.error);
  const qv::SetupOptions& options = parsed.options;
  if (options.help) return Say(qv::kSetupUsage);
  if (options.version) return Say(std::string("qvsetup (Quorvale) ") + qv::kVersion + "\n");
  std::string record_path = options.record_path;  // else QV_CYC.CFG in the current (or data) folder
  const bool desktop = options.desktop;
  if (desktop) {
    if (const std::string problem = qv::EnterDesktopDataFolder("qvsetup", {&record_path}); !problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return 1;
    }
  }
  if (record_path.empty()) record_path = qv::kRecordFileName;

  std::string problem;
  std::unique_ptr<qv::FormHost> host =
      qv::FormHost::Open("qvsetup", "qvsetup: input ended, nothing was written", problem);
  if (!host) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  std::string write_failure;
  const int code = host->Finish(qv::RunSetup(host->Devices(), RecordFileServices(record_path, write_failure)));
  if (!write_failure.empty()) {
    std::fprintf(stderr, "qvsetup: cannot write %s: %s\n", record_path.c_str(), write_failure.c_str());
  }
  return code;
}
