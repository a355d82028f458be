// qvsetup: asks for the person's name and birth date and writes QV_CYC.CFG.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/real_clock.h"
#include "platform/sdl_speaker.h"
#include "platform/terminal.h"
#include "setup/setup.h"

namespace {

constexpr const char* kUsage =
    "Usage: qvsetup\n"
    "Asks for your name and birth date and writes them to QV_CYC.CFG in the\n"
    "current folder, for qvchart to read. Needs a terminal of at least 80 x 25.\n"
    "  --help     this text\n"
    "  --version  the version\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "--help") == 0 && argc == 2) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0 && argc == 2) {
      std::puts("qvsetup 2.2");
      return 0;
    }
    std::fprintf(stderr, "qvsetup: takes no arguments (unknown: %s); try qvsetup --help\n", argv[1]);
    return 2;
  }

  std::string problem;
  std::unique_ptr<qv::Terminal> terminal = qv::Terminal::Open("qvsetup", problem);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  qv::SetInputEndedMessage("qvsetup: input ended, nothing was written");
  qv::SetProgramEnd(qv::TerminalProgramEnd);

  qv::InputHub keys;
  keys.AddSource(terminal.get());
  std::unique_ptr<qv::SdlSpeaker> speaker = qv::SdlSpeaker::Open();
  qv::RealClock clock(std::nullopt, speaker.get());
  qv::Console console(keys, terminal.get());

  const int code = qv::RunSetup(console, *speaker, clock, qv::RealSetupFiles());
  speaker.reset();
  terminal.reset();  // puts the terminal back
  return code;
}
