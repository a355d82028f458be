// SPDX-License-Identifier: MIT
#include "common/command_line.h"

namespace qv {

// The cursor starts at 0, so argv[0] is never read. Only an argument that begins with "--" is
// split at its first '=': "--date=1993-06-10" gives the name "--date" and the value "1993-06-10".
// "-d=x" stays whole as its name.
bool CommandLine::Next() {
  if (at_ + 1 >= argc_) return false;
  ++at_;
  name_ = argv_[at_];
  value_.clear();
  inline_value_ = false;
  if (const auto eq = name_.find('='); name_.rfind("--", 0) == 0 && eq != std::string::npos) {
    value_ = name_.substr(eq + 1);
    name_.resize(eq);
    inline_value_ = true;
  }
  return true;
}

// A value given after '=' is returned without moving the cursor. Otherwise the next argument is
// used up whatever it looks like, even "--help". This is why callers must call it only for options
// that take a value.
bool CommandLine::TakeValue(std::string& value) {
  if (inline_value_) {
    value = value_;
    return true;
  }
  if (at_ + 1 >= argc_) {
    value.clear();
    return false;
  }
  value = argv_[++at_];
  return true;
}

std::string CommandLine::TakeFileName(std::string& path) {
  // "--out=" gives an empty value, so it counts as no file name at all.
  if (!TakeValue(path) || path.empty()) return "option " + name_ + " needs a file name";
  return "";
}

std::string CommandLine::TakeDate(std::optional<Date>& date) {
  std::string value;
  if (!TakeValue(value)) return "option " + name_ + " needs a date (YYYY-MM-DD)";
  date = ParseIsoDate(value);
  // The text is checked whole, so "1993-6-10" or a trailing blank is refused here.
  if (!date) return "'" + value + "' is not a real date of the form YYYY-MM-DD (years 1 to 9999)";
  return "";
}

std::string UsageErrorText(std::string_view program, std::string_view message) {
  return std::string(program) + ": " + std::string(message) + "\nTry '" + std::string(program) +
         " --help' for more information.\n";
}

}  // namespace qv
