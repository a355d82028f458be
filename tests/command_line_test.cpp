// SPDX-License-Identifier: MIT
// The one way the programs read their command lines, and qvsetup's options.
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "setup/options.h"

namespace qv {
namespace {

// What CommandLine gives for each argument: name, then the value taken when
// the test asks for one ("-" when none could be taken).
std::vector<std::string> Walk(std::vector<const char*> args, const std::vector<std::string>& with_value) {
  args.insert(args.begin(), "prog");
  std::vector<std::string> seen;
  for (CommandLine line(static_cast<int>(args.size()), args.data()); line.Next();) {
    seen.push_back(line.Name());
    if (std::find(with_value.begin(), with_value.end(), line.Name()) != with_value.end()) {
      std::string value;
      seen.push_back(line.TakeValue(value) ? "=" + value : "-");
    } else if (line.HasInlineValue()) {
      seen.push_back("(inline)");
    }
  }
  return seen;
}

TEST(CommandLine, ValuesAfterEqualsOrAsTheNextArgument) {
  struct Case {
    std::vector<const char*> args;
    std::vector<std::string> seen;
  };
  const std::vector<std::string> takes = {"--file", "--date"};
  const Case cases[] = {
      {{}, {}},
      {{"--file", "a.cfg", "--desktop"}, {"--file", "=a.cfg", "--desktop"}},
      {{"--file=a.cfg"}, {"--file", "=a.cfg"}},
      {{"--file="}, {"--file", "="}},                       // an empty value, given
      {{"--file"}, {"--file", "-"}},                        // none at the end
      {{"--file", "--desktop"}, {"--file", "=--desktop"}},  // the next argument, whatever it is
      {{"--desktop=yes"}, {"--desktop", "(inline)"}},       // a value where none belongs shows
      {{"-h", "x=y"}, {"-h", "x=y"}},                       // only options split at '='
      {{"--date=1993-06-10=x"}, {"--date", "=1993-06-10=x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Walk(c.args, takes), c.seen) << (c.args.empty() ? "" : c.args[0]);
}

// A file name or a date as an option's value, and the usage error when
// there is none or it is no date: worded alike in every program.
TEST(CommandLine, FileNamesAndDates) {
  struct Case {
    std::vector<const char*> args;
    std::string error;  // "" when taken
    std::string taken;  // the file name, or the date as ISO; "" when refused
  };
  const Case cases[] = {
      {{"--file", "a.cfg"}, "", "a.cfg"},
      {{"--ics=c.ics"}, "", "c.ics"},
      {{"--file"}, "option --file needs a file name", ""},
      {{"--snapshot="}, "option --snapshot needs a file name", ""},
      {{"--date", "1993-06-10"}, "", "1993-06-10"},
      {{"--date=2024-02-29"}, "", "2024-02-29"},
      {{"--date"}, "option --date needs a date (YYYY-MM-DD)", ""},
      {{"--date", "2023-02-29"}, "'2023-02-29' is not a real date of the form YYYY-MM-DD (years 1 to 9999)", ""},
      {{"--date="}, "'' is not a real date of the form YYYY-MM-DD (years 1 to 9999)", ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> args = c.args;
    args.insert(args.begin(), "prog");
    CommandLine line(static_cast<int>(args.size()), args.data());
    ASSERT_TRUE(line.Next());
    std::string taken;
    std::string error;
    if (line.Name() == "--date") {
      std::optional<Date> date;
      error = line.TakeDate(date);
      if (date) taken = IsoDate(*date);
    } else {
      error = line.TakeFileName(taken);
    }
    EXPECT_EQ(error, c.error) << c.args[0];
    EXPECT_EQ(taken, c.taken) << c.args[0];
    EXPECT_FALSE(line.Next()) << c.args[0] << ": the value was used up";
  }
}

TEST(CommandLine, UsageErrorsAreWordedAlike) {
  EXPECT_EQ(UsageErrorText("qvsetup", "unknown option '--x'"),
            "qvsetup: unknown option '--x'\nTry 'qvsetup --help' for more information.\n");
}

TEST(SetupOptions, Table) {
  struct Case {
    std::vector<const char*> args;
    std::string record_path;
    bool desktop;
    std::string error;  // a part of it; empty when none
  };
  const Case cases[] = {
      {{}, "", false, ""},
      {{"--file", "anna.cfg"}, "anna.cfg", false, ""},
      {{"--file=anna.cfg", "--desktop"}, "anna.cfg", true, ""},
      {{"--desktop"}, "", true, ""},
      {{"--file"}, "", false, "option --file needs a file name"},
      {{"--file="}, "", false, "option --file needs a file name"},
      {{"--desktop=1"}, "", false, "unknown option '--desktop=1'"},
      {{"--bogus"}, "", false, "unknown option '--bogus'"},
      {{"anna.cfg"}, "", false, "unknown option 'anna.cfg'"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = c.args;
    argv.insert(argv.begin(), "qvsetup");
    const ParsedSetupOptions p = ParseSetupOptions(static_cast<int>(argv.size()), argv.data());
    const std::string name = c.args.empty() ? "(none)" : c.args[0];
    if (c.error.empty()) {
      EXPECT_EQ(p.error, "") << name;
      EXPECT_EQ(p.options.record_path, c.record_path) << name;
      EXPECT_EQ(p.options.desktop, c.desktop) << name;
    } else {
      EXPECT_NE(p.error.find(c.error), std::string::npos) << name << ": " << p.error;
    }
  }
  const char* help[] = {"qvsetup", "--desktop", "-h", "--bogus"};
  EXPECT_TRUE(ParseSetupOptions(4, help).options.help) << "help ends the reading";
  const char* version[] = {"qvsetup", "--version"};
  EXPECT_TRUE(ParseSetupOptions(2, version).options.version);
}

}  // namespace
}  // namespace qv
