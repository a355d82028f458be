// qvsetup: asks for the person's name and birth date and writes QV_CYC.CFG.
// This is where its devices are assembled and handed to the form.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "common/record.h"
#include "common/version.h"
#include "form/form_host.h"
#include "platform/files/data_folder.h"
#include "platform/files/files.h"
#include "platform/program/output.h"
#include "setup/setup.h"

namespace {

constexpr const char* kUsage =
    "Usage: qvsetup [--file FILE] [--desktop]\n"
    "Asks for your name and birth date and writes them to QV_CYC.CFG in the\n"
    "current folder, for qvchart to read. Needs a terminal of at least 80 x 25;\n"
    "started without a terminal, it runs in a window of its own.\n"
    "  --file FILE  write the record to FILE instead (one file per person;\n"
    "               qvchart --file FILE reads it)\n"
    "  --desktop    keep the record in $XDG_DATA_HOME/quorvale instead of the\n"
    "               current folder, as the desktop menu entry does\n"
    "  -h, --help   this text\n"
    "  --version    the version\n";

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
  std::fprintf(stderr, "qvsetup: %s; try qvsetup --help\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string record_path = qv::kRecordFileName;
  bool desktop = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return Say(kUsage);
    if (arg == "--version") return Say(std::string("qvsetup (Quorvale) ") + qv::kVersion + "\n");
    if (arg == "--desktop") {
      desktop = true;
      continue;
    }
    std::string value;
    if (arg.rfind("--file=", 0) == 0) {
      value = arg.substr(7);
    } else if (arg == "--file") {
      if (i + 1 < argc) value = argv[++i];
    } else {
      return UsageError("unknown argument " + std::string(arg));
    }
    if (value.empty()) return UsageError("option --file needs a file name");
    record_path = value;
  }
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
