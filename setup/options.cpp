// SPDX-License-Identifier: MIT
#include "setup/options.h"

#include <utility>

#include "common/command_line.h"

namespace qv {

const char* const kSetupUsage =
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

// Walks the arguments in order through CommandLine. The first help or version flag returns at once
// with that flag set and no error, so anything after it is never checked: "--help --bogus" gives
// the usage text. An unknown option or a bad --file value ends parsing with the options filled in
// so far.
ParsedSetupOptions ParseSetupOptions(int argc, const char* const* argv) {
  ParsedSetupOptions parsed;
  SetupOptions& o = parsed.options;
  // Stores the message and returns a copy of the whole result, so every early exit carries a
  // non-empty error, which main turns into the usage text on stderr and exit code 2.
  auto fail = [&parsed](std::string message) {
    parsed.error = std::move(message);
    return parsed;
  };
  for (CommandLine line(argc, argv); line.Next();) {
    const std::string& arg = line.Name();
    const bool has_value = line.HasInlineValue();
    if (line.IsHelp() || line.IsVersion()) {
      (line.IsHelp() ? o.help : o.version) = true;
      return parsed;
    }
    // Only a bare --desktop is taken. With an inline value ("--desktop=x") it falls through to the
    // unknown-option branch below.
    if (arg == "--desktop" && !has_value) {
      o.desktop = true;
    } else if (arg == "--file") {
      if (std::string error = line.TakeFileName(o.record_path); !error.empty()) return fail(error);
    } else {
      // Given() supplies the argument as typed for the message.
      return fail("unknown option '" + std::string(line.Given()) + "'");
    }
  }
  return parsed;
}

}  // namespace qv
