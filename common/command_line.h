// SPDX-License-Identifier: MIT
#pragma once
// Walking a program's command line, the same way in every program: an option
// takes its value as "--name=value" or as the next argument; and the one
// wording of a usage error.
#include <optional>
#include <string>
#include <string_view>

#include "common/date.h"

namespace qv {

class CommandLine {
 public:
  CommandLine(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}
  // Moves to the next argument; false when there is none.
  bool Next();
  // The option as named, without a value given with '=': "--date".
  const std::string& Name() const { return name_; }
  // The argument as given: "--date=1993-06-10".
  std::string_view Given() const { return argv_[at_]; }
  // True when the value came with the option, after '='. An option that
  // takes no value is wrong then.
  bool HasInlineValue() const { return inline_value_; }
  // The option's value: the text after '=', else the next argument (which
  // is then used up). False, leaving `value` empty, when there is none.
  bool TakeValue(std::string& value);
  // The option's value as a file name. Gives the usage error, naming the
  // option, when there is none or it is empty; else "".
  std::string TakeFileName(std::string& path);
  // The option's value as a date YYYY-MM-DD. Gives the usage error when
  // there is none or it is not a real date; else "".
  std::string TakeDate(std::optional<Date>& date);
  // -h or --help, --version: what every program answers before reading
  // anything else.
  bool IsHelp() const { return !inline_value_ && (name_ == "--help" || name_ == "-h"); }
  bool IsVersion() const { return !inline_value_ && name_ == "--version"; }

 private:
  int argc_;
  const char* const* argv_;
  int at_ = 0;
  std::string name_;
  std::string value_;
  bool inline_value_ = false;
};

// "qvchart: <message>\nTry 'qvchart --help' for more information.\n": what
// every program says on stderr before ending with exit code 2.
std::string UsageErrorText(std::string_view program, std::string_view message);

}  // namespace qv
