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

qv::SetupFiles RecordFileServices(const std::string& path) {
  qv::SetupFiles files;
  files.write_record = [path](std::string_view text) { return qv::WriteBirthRecord(text, path); };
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
  const std::string record_path = options.record_path.empty() ? qv::kRecordFileName : options.record_path;
  const bool desktop = options.desktop;
  if (desktop) {
    if (const std::string problem = qv::EnterDesktopDataFolder("qvsetup"); !problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return 1;
    }
  }

  // Temp files that a killed earlier run left beside the record go first.
  qv::RemoveStaleTempFiles(record_path, qv::kRecordSize);

  std::string problem;
  std::unique_ptr<qv::FormHost> host =
      qv::FormHost::Open("qvsetup", "qvsetup: input ended, nothing was written", problem);
  if (!host) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  return host->Finish(qv::RunSetup(host->Devices(), RecordFileServices(record_path)));
}
