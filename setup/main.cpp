// qvsetup: asks for the person's name and birth date and writes QV_CYC.CFG.
// This is where its devices are assembled and handed to the form.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "common/record.h"
#include "common/version.h"
#include "platform/console.h"
#include "platform/control.h"
#include "platform/files.h"
#include "platform/input_hub.h"
#include "platform/real_clock.h"
#include "platform/sdl_module.h"
#include "platform/square_wave.h"
#include "platform/terminal.h"
#include "setup/setup.h"

namespace {

constexpr const char* kUsage =
    "Usage: qvsetup [--file FILE]\n"
    "Asks for your name and birth date and writes them to QV_CYC.CFG in the\n"
    "current folder, for qvchart to read. Needs a terminal of at least 80 x 25.\n"
    "  --file FILE  write the record to FILE instead (one file per person;\n"
    "               qvchart --file FILE reads it)\n"
    "  --help       this text\n"
    "  --version    the version\n";

// Writes a text for the user to stdout; a failed write is said on stderr.
int Say(const std::string& text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written) return 0;
  const int cause = errno;
  std::fprintf(stderr, "qvsetup: cannot write the output: %s\n", cause != 0 ? std::strerror(cause) : "write error");
  return 1;
}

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
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" && argc == 2) return Say(kUsage);
    if (arg == "--version" && argc == 2) return Say(std::string("qvsetup ") + qv::kVersion + "\n");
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

  // Temp files that a killed earlier run left beside the record go first.
  qv::RemoveStaleTempFiles(record_path, qv::kRecordSize);

  std::string problem;
  std::unique_ptr<qv::Terminal> terminal = qv::Terminal::Open("qvsetup", problem);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  qv::ProgramControl control;
  control.SetInputEnded(1, "qvsetup: input ended, nothing was written");

  qv::InputHub keys;
  keys.AddSource(terminal.get());
  qv::SoundDevice sound;
  qv::SquareWaveSpeaker speaker(&sound);
  qv::RealClock clock;
  clock.AddListener(&speaker);
  qv::Console console(keys, control, terminal.get());

  qv::SetupDevices devices{&console, &speaker, &clock, &control};
  const int code = qv::RunSetup(devices, RecordFileServices(record_path));
  speaker.NoSound();
  terminal.reset();  // puts the terminal back
  if (!control.Message().empty()) std::fprintf(stderr, "%s\n", control.Message().c_str());
  return code;
}
