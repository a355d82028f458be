// SPDX-License-Identifier: MIT
#pragma once
// qvjournal's command line.
#include <array>
#include <optional>
#include <string>

#include "common/date.h"

namespace qv {

enum class JournalMode { kForm, kRate, kReport, kJson, kCsv };

struct JournalOptions {
  JournalMode mode = JournalMode::kForm;
  std::optional<Date> date;      // --date: the day rated instead of today
  std::array<int, 3> ratings{};  // --rate: body, mood, mind
  std::string record_path;       // --file: the record instead of QV_CYC.CFG
  bool desktop = false;          // --desktop: the record in the desktop data folder
  bool help = false;
  bool version = false;
};

// The options, or a message for a wrong command line (exit code 2).
struct ParsedJournalOptions {
  JournalOptions options;
  std::string error;
};
ParsedJournalOptions ParseJournalOptions(int argc, const char* const* argv);

extern const char* const kJournalUsage;

}  // namespace qv
