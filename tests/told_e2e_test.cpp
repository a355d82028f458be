// SPDX-License-Identifier: MIT
// qvchart --glance and the reminders of --ics, run as a person runs them,
// in a scratch folder. The alarms are read back with libical's parser.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ical_calendar.h"
#include "support/program_test.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using RunResult = test::ProgramResult;
using test::Slurp;

class Told : public test::ProgramTest {
 protected:
  // Every test starts from this one person's record, so all the percentages, critical dates and
  // alarm texts expected below follow from it.
  void SetUp() override { WriteRecord("05051960xSample Name"); }
  RunResult Chart(const std::string& args, const std::string& env = "") const { return Run(QVCHART_PATH, args, env); }
};

TEST_F(Told, GlanceLineAndJson) {
  // The glance line gives the name, the three signed percentages, then the next critical date and
  // its cycle's letter: from 2026-12-13 that is 2026-12-17, emotional.
  RunResult r = Chart("--glance --date 2026-12-13");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Sample Name  P -100 E -57 I +88  next critical 2026-12-17 E\n");
  // The same percentages as the day's own report.
  const RunResult day = Chart("--json --date 2026-12-13");
  const auto chart = nlohmann::json::parse(day.out);
  EXPECT_EQ(chart["cycles"][0]["percentage"], -100);
  EXPECT_EQ(chart["cycles"][1]["percentage"], -57);
  EXPECT_EQ(chart["cycles"][2]["percentage"], 88);

  // On 2026-12-16 the emotional critical day is one day away. The text therefore says "critical
  // tomorrow E" in place of a date, and the class is "eve".
  r = Chart("--glance --json --date 2026-12-16");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["class"], "eve");
  EXPECT_EQ(j["text"], "Sample Name  P -50 E -14 I +75  critical tomorrow E");
  // rfind with position 0 returns 0 only when the tooltip starts with the given prefix, so this is
  // a starts-with test.
  EXPECT_EQ(j["tooltip"].get<std::string>().rfind("Sample Name, Wednesday, 2026-12-16\nPhysical", 0), 0u);
}

// The glance, and --notify on a day with nothing to tell, start like the
// report modes: no module, no GLib.
TEST_F(Told, TheGlanceAndAQuietDayLoadNoModule) {
  for (const char* args :
       {"--glance --date 2026-12-17", "--glance --json --date 2026-12-16", "--notify --date 2026-12-13"}) {
    // LD_DEBUG=files makes glibc's dynamic loader report each file it opens on stderr. A module or
    // GLib library missing from stderr shows it was never loaded.
    const RunResult r = Chart(args, "LD_DEBUG=files");
    EXPECT_EQ(r.code, 0) << args;
    EXPECT_EQ(r.err.find("qv-notify"), std::string::npos) << args;
    EXPECT_EQ(r.err.find("libglib"), std::string::npos) << args;
    EXPECT_EQ(r.err.find("libgio"), std::string::npos) << args;
  }
}

// Each refused option must end with exit code 2, a message on stderr and nothing on stdout. No
// file may be written either, which is checked after the loop.
TEST_F(Told, WrongValuesEndWithTwo) {
  struct Case {
    const char* args;
    const char* says;
  };
  // --remind takes HH:MM from 00:00 to 23:59 with two-digit minutes, or none. --remind-days takes
  // 0 to 31. Both need --ics, and --glance and --notify refuse the report-only options.
  const Case cases[] = {
      {"--ics c.ics --days 31 --remind 24:00", "'24:00' is not a time for --remind"},
      {"--ics c.ics --days 31 --remind 8", "'8' is not a time for --remind"},
      {"--ics c.ics --days 31 --remind 08:5", "'08:5' is not a time"},
      {"--ics c.ics --days 31 --remind", "option --remind needs"},
      {"--ics c.ics --days 31 --remind-days 32", "--remind-days takes 0 to 31 days (32 given)"},
      {"--ics c.ics --days 31 --remind-days -1", "'-1' is not a number of days for --remind-days"},
      {"--ics c.ics --days 31 --remind none --remind-days 1", "--remind none has none"},
      {"--report --days 3 --remind 08:00", "need --ics"},
      {"--remind-days 1", "need --ics"},
      {"--glance --report", "cannot be used with --report"},
      {"--glance --days 3", "cannot be used with --days"},
      {"--glance --compare QV_CYC.CFG", "cannot be used with --compare"},
      {"--notify --json", "cannot be used with --json"},
      {"--notify --ics c.ics --days 3", "cannot be used with --ics"},
      {"--notify --glance", "cannot be used together"},
      {"--notify --outlook", "cannot be used with --outlook"},
      {"--glance --snapshot g.png", "cannot be used with --snapshot"},
      {"--glance --show text", "cannot be used with --show"},
  };
  for (const Case& c : cases) {
    const RunResult r = Chart(c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_TRUE(r.out.empty()) << c.args;
  }
  // Several cases name c.ics or g.png, so their absence shows refusal happens before any output
  // file is opened.
  EXPECT_FALSE(fs::exists(dir_ / "c.ics"));
  EXPECT_FALSE(fs::exists(dir_ / "g.png"));
}

using Alarm = test::CalendarAlarm;

// The alarms of a calendar file, read with libical; fails on anything
// libical marks as an error.
std::vector<Alarm> AlarmsOf(const std::string& text, size_t* events) {
  // Any parse problem libical reports fails the test here, but the alarms are still returned so
  // the caller's checks run too.
  const test::ParsedCalendar cal = test::ParseCalendar(text);
  EXPECT_EQ(cal.problems, 0);
  *events = cal.uids.size();
  return cal.alarms;
}

TEST_F(Told, EveryEventCarriesItsReminder) {
  struct Case {
    const char* options;
    // Minutes from the start of the event's day; negative means the day before. For --remind 18:30
    // --remind-days 1: 18:30 minus 24 hours is -(24*60 - 18*60 - 30) = -330.
    int minutes;              // the trigger from the day's start; unused without alarms
    const char* first_alarm;  // "" for no alarms
  };
  // With no options the reminder is 08:00 on the day itself (480). With --remind-days 2 it is 480
  // - 2*1440 = -2400.
  const Case cases[] = {
      {"", 8 * 60, "Sample Name: single critical day today (emotional)"},
      {"--remind 07:15", 7 * 60 + 15, "Sample Name: single critical day today (emotional)"},
      {"--remind 18:30 --remind-days 1", -(5 * 60 + 30),
       "Sample Name: single critical day tomorrow, Thursday, 2026-12-17 (emotional)"},
      {"--remind-days 2", 8 * 60 - 2 * 24 * 60,
       "Sample Name: single critical day in 2 days, Thursday, 2026-12-17 (emotional)"},
      {"--remind 0:00 --remind-days 31", -31 * 24 * 60,
       "Sample Name: single critical day in 31 days, Thursday, 2026-12-17 (emotional)"},
      {"--remind=23:59", 23 * 60 + 59, "Sample Name: single critical day today (emotional)"},
      {"--remind none", 0, ""},
  };
  for (const Case& c : cases) {
    const RunResult r = Chart(std::string("--ics c.ics --days 365 --date 2026-12-13 ") + c.options);
    ASSERT_EQ(r.code, 0) << c.options << ": " << r.err;
    size_t events = 0;
    const std::vector<Alarm> alarms = AlarmsOf(Slurp(dir_ / "c.ics"), &events);
    // A year of three cycles gives well over 70 critical days, so this catches a file that was cut
    // short.
    EXPECT_GT(events, 70u) << "a year of critical days";
    // An empty first_alarm marks --remind none: the events are still written, but without alarms.
    if (*c.first_alarm == '\0') {
      EXPECT_TRUE(alarms.empty()) << c.options;
      continue;
    }
    // Exactly one alarm per event, counted against the unique IDs the parser found.
    ASSERT_EQ(alarms.size(), events) << c.options << ": one alarm an event";
    EXPECT_EQ(alarms[0].description, c.first_alarm) << c.options;
    for (const Alarm& a : alarms) {
      EXPECT_EQ(a.trigger_minutes, c.minutes) << c.options;
      // The alarm names the same person, kind and cycles as its event.
      const std::string what = a.event_summary.substr(0, a.event_summary.find(" ("));
      EXPECT_EQ(a.description.rfind(what, 0), 0u) << a.description << " / " << a.event_summary;
    }
  }
}

// The days --find writes as events are reminded of too, and so are a
// group's critical days: each alarm names its event.
TEST_F(Told, FoundDaysAndAGroupAreRemindedOf) {
  // A second record, read by the --compare runs so that a group's critical days also become
  // events.
  WriteRecord("03141971xAnna Example", "anna.cfg");
  const char* const runs[] = {"--find best --top 3", "--find clear", "--find critical --compare anna.cfg",
                              "--compare anna.cfg"};
  for (const char* run : runs) {
    const RunResult r =
        Chart(std::string("--ics c.ics --days 60 --date 2026-12-13 --remind 18:30 --remind-days 1 ") + run);
    ASSERT_EQ(r.code, 0) << run << ": " << r.err;
    size_t events = 0;
    const std::vector<Alarm> alarms = AlarmsOf(Slurp(dir_ / "c.ics"), &events);
    EXPECT_GT(events, 0u) << run;
    ASSERT_EQ(alarms.size(), events) << run << ": one alarm an event";
    for (const Alarm& a : alarms) {
      // Every run uses 18:30 one day ahead, so every trigger is -330 and every description says
      // "tomorrow, ".
      EXPECT_EQ(a.trigger_minutes, -(5 * 60 + 30)) << run;
      const std::string what = a.event_summary.substr(0, a.event_summary.find(" ("));
      EXPECT_EQ(a.description.rfind(what, 0), 0u) << a.description << " / " << a.event_summary;
      EXPECT_NE(a.description.find("tomorrow, "), std::string::npos) << a.description;
    }
  }
}

// A second parser, Python's icalendar, reads the same file (where it is
// installed): tests/check-ics-alarms.
TEST_F(Told, ASecondParserReadsTheAlarms) {
  // The script needs the icalendar module, so the test is skipped rather than failed when python3
  // cannot import it.
  if (std::system("/usr/bin/python3 -c 'import icalendar' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3-icalendar is not installed";
  }
  const RunResult r = Chart("--ics c.ics --days 365 --date 2026-12-13 --remind 18:30 --remind-days 1");
  ASSERT_EQ(r.code, 0) << r.err;
  // The script receives the file and the trigger every alarm must have (-330). Its stderr is
  // merged into the same pipe so any complaint lands in `said`.
  const std::string cmd = "/usr/bin/python3 '" QV_CHECK_ICS "' '" + (dir_ / "c.ics").string() + "' -330 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string said;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) said += buf;
  const int status = pclose(p);
  // pclose returns a wait status, so the exit code is read with WIFEXITED and WEXITSTATUS; a
  // signal-killed script fails here.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  EXPECT_NE(said.find(" events, each with one display alarm at -330 minutes"), std::string::npos) << said;
}

}  // namespace
}  // namespace qv
