// qvsetup: asks for the person's name and birth date and writes QV_CYC.CFG.
// This is where its devices are assembled and handed to the form.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "common/record.h"
#include "common/version.h"
#include "platform/console.h"
#include "platform/control.h"
#include "platform/data_folder.h"
#include "platform/files.h"
#include "platform/output.h"
#include "platform/input_hub.h"
#include "platform/real_clock.h"
#include "platform/sdl_module.h"
#include "platform/square_wave.h"
#include "platform/terminal.h"
#include "platform/window_screen.h"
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
  std::fprintf(stderr, "qvsetup: %s; try qvsetup --help\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string record_path;  // --file; else QV_CYC.CFG in the current (or data) folder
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
    if (const std::string problem = qv::EnterDesktopDataFolder("qvsetup", {&record_path}); !problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return 1;
    }
  }
  if (record_path.empty()) record_path = qv::kRecordFileName;

  std::string problem;
  std::unique_ptr<qv::Terminal> terminal = qv::Terminal::Open("qvsetup", problem);
  // Started without a terminal (from a desktop menu), the form runs in a
  // window. Closing that window ends the input, like a closed terminal.
  qv::ProgramControl window_control;
  qv::WindowDisplay window(window_control, [] { qv::RequestBreak(); });
  if (!terminal && (isatty(STDOUT_FILENO) || window.Detect() < 0)) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  qv::ProgramControl control;
  control.SetInputEnded(1, "qvsetup: input ended, nothing was written");

  qv::InputHub keys;
  qv::SoundDevice sound;
  qv::SquareWaveSpeaker speaker(&sound);
  qv::RealClock clock;
  clock.AddListener(&speaker);
  std::unique_ptr<qv::WindowScreen> screen;
  if (terminal) {
    keys.AddSource(terminal.get());
  } else {
    screen = std::make_unique<qv::WindowScreen>(window, window, clock);
    clock.AddListener(screen.get());
    keys.AddSource(screen.get());
  }
  qv::ConsoleBackend* shown = terminal ? static_cast<qv::ConsoleBackend*>(terminal.get()) : screen.get();
  qv::Console console(keys, control, shown);

  qv::SetupDevices devices{&console, &speaker, &clock, &control};
  std::string write_failure;
  const int code = qv::RunSetup(devices, RecordFileServices(record_path, write_failure));
  speaker.NoSound();
  // A message the window shows last (a failed write) stays until it is read.
  if (screen && !control.Aborted()) screen->WaitWhileUnread();
  terminal.reset();  // puts the terminal back
  if (!control.Message().empty()) std::fprintf(stderr, "%s\n", control.Message().c_str());
  if (!write_failure.empty()) {
    std::fprintf(stderr, "qvsetup: cannot write %s: %s\n", record_path.c_str(), write_failure.c_str());
  }
  return code;
}
