// SPDX-License-Identifier: MIT
#pragma once
// qvsetup's command line.
#include <string>

namespace qv {

struct SetupOptions {
  std::string record_path;  // --file: the record instead of QV_CYC.CFG (empty: QV_CYC.CFG)
  bool desktop = false;     // --desktop: the record in the desktop data folder
  bool help = false;
  bool version = false;
};

// The options, or a message for a wrong command line (exit code 2).
struct ParsedSetupOptions {
  SetupOptions options;
  std::string error;
};
ParsedSetupOptions ParseSetupOptions(int argc, const char* const* argv);

extern const char* const kSetupUsage;

}  // namespace qv
