// SPDX-License-Identifier: MIT
// Runs the built qvchart as a person runs it, in a scratch folder: the report
// modes, the snapshot, and the start-up without a window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "common/record.h"
#include "support/ical_calendar.h"
#include "support/program_test.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using RunResult = test::ProgramResult;
using test::Slurp;

// Record writes a record image into the scratch folder, by default under QV_CYC.CFG, the name the
// program reads when no --file is given. Chart runs the built program at QVCHART_PATH with the
// given arguments and returns its exit code, stdout and stderr.
class QvchartRun : public test::ProgramTest {
 protected:
  void Record(const std::string& bytes, const std::string& name = "QV_CYC.CFG") const { Write(name, bytes); }
  RunResult Chart(const std::string& args) const { return Run(QVCHART_PATH, args); }
};

TEST_F(QvchartRun, SampleRecordAsJson) {
  Record(RecordFileImage("05051960xSample Name"));
  const RunResult r = Chart("--json --date 1993-06-10");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["name"], "Sample Name");
  // From 1960-05-05 to 1993-05-05 is 33 × 365 + 8 leap days (1964 to 1992) = 12053. Another 26 +
  // 10 days to June 10 gives 12089.
  EXPECT_EQ(j["days_alive"], 12089);
  EXPECT_EQ(j["today"]["weekday"], "Thursday");
  EXPECT_EQ(j["birth"]["weekday"], "Thursday");
  EXPECT_EQ(j["cycles"][0]["percentage"], -50);
  EXPECT_EQ(j["cycles"][1]["percentage"], -100);
  EXPECT_EQ(j["cycles"][2]["percentage"], 63);
  EXPECT_EQ(j["state_code"], "MMP");
  EXPECT_EQ(j["age_days_line"], "Age in days = 12,089");
  EXPECT_EQ(j["sign_line"], "Astrological sign: Taurus");
  EXPECT_TRUE(r.err.empty());
}

TEST_F(QvchartRun, SampleRecordAsText) {
  Record(RecordFileImage("05051960xSample Name"));
  // The value is attached with '=' here, while the JSON test separates it with a space; both
  // spellings must be accepted.
  const RunResult r = Chart("--report --date=1993-06-10");
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* part : {"Sample Name", "Thursday", "Age in days = 12,089", "MMP", "Astrological sign: Taurus"}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
  }
}

TEST_F(QvchartRun, DamagedRecordFiles) {
  struct Case {
    const char* what;
    std::string image;
    bool read_only;
    int code;
    std::string err_start;  // how the telling lines on stderr begin
  };
  // The exact stderr text for a record whose content cannot be used; such cases must start with
  // it.
  const std::string error_stat = "\nErrorStat = TRUE --- LINE 160\n";
  // "40 bytes" is a good record image plus four bytes. That makes a record image 36 bytes, and one
  // of any other length fails with runtime error 100.
  const Case cases[] = {
      {"empty", "", false, 1, error_stat},
      {"40 bytes", RecordFileImage("05051960xSample Name") + "abcd", false, 100, "Runtime error 100 at "},
      {"field", RecordFileImage("05x51960xSample Name"), false, 1, error_stat},
      {"month 13", RecordFileImage("13051960xSample Name"), false, 1, error_stat},
      {"later birth", RecordFileImage("06111993xSample Name"), false, 1, "The birth date"},
      {"read-only", RecordFileImage("05051960xSample Name"), true, 5, "Runtime error 005 at "},
  };
  for (const Case& c : cases) {
    Record(c.image);
    // The mode is set again for every case, so a read-only file from one case cannot carry into
    // the next.
    chmod((dir_ / "QV_CYC.CFG").c_str(), c.read_only ? 0444 : 0644);
    // Every damaged record must fail the same way in all four modes, including both snapshots,
    // with nothing on stdout and no picture written.
    for (const char* mode : {"--json", "--report", "--snapshot o.png", "--outlook --snapshot o.png"}) {
      const RunResult r = Chart(std::string(mode) + " --date 1993-06-10");
      EXPECT_EQ(r.code, c.code) << c.what << " " << mode;
      EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start) << c.what << " " << mode;
      EXPECT_EQ(r.out, "") << c.what << " " << mode << ": the output holds a whole report or nothing";
      EXPECT_FALSE(fs::exists(dir_ / "o.png")) << c.what << " " << mode;
    }
  }
}

TEST_F(QvchartRun, MissingRecordFile) {
  // No record was written, so QV_CYC.CFG is missing. The run exits 2 and names the file it looked
  // for.
  const RunResult r = Chart("--json --date 1993-06-10");
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find("QV_CYC.CFG"), std::string::npos);
}

TEST_F(QvchartRun, CommandLine) {
  struct Case {
    const char* args;
    int code;
  };
  // Every usage error exits 2 and points to --help. The cases cover an unknown option, a missing
  // value, an impossible date (February 30), a two-digit or zero year, conflicting modes, a stray
  // argument, and --show with a bad or conflicting value.
  for (const Case c :
       {Case{"--bogus", 2}, Case{"--date", 2}, Case{"--date 1993-02-30 --json", 2}, Case{"--date 93-06-10 --json", 2},
        Case{"--date 0000-01-01 --json", 2}, Case{"--report --json", 2}, Case{"--snapshot", 2}, Case{"extra", 2},
        Case{"--show", 2}, Case{"--show film", 2}, Case{"--show text --json", 2},
        Case{"--show sixel --snapshot x.png", 2}}) {
    const RunResult r = Chart(c.args);
    EXPECT_EQ(r.code, c.code) << c.args;
    EXPECT_NE(r.err.find("--help"), std::string::npos) << c.args;
  }
  RunResult r = Chart("--version");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "qvchart (Quorvale) 2.2\n");
  r = Chart("--help");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("--json"), std::string::npos);
  EXPECT_NE(r.out.find("--show HOW"), std::string::npos);
  // The terminal asked for where there is none.
  r = Chart("--show text");
  // The program runs with stdout and stderr captured, so --show text exits 1 and says it needs a
  // terminal.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("needs a terminal"), std::string::npos) << r.err;
  // A birth in year 1 with today on 9999-12-31 spans the whole date range, and the JSON report
  // must still succeed.
  Record(RecordFileImage("01010001xA"));
  r = Chart("--json --date 9999-12-31");
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(QvchartRun, SnapshotsOfTheSampleAreTheReadmePictures) {
  Record(RecordFileImage("05051960xSample Name"));
  struct Case {
    const char* args;
    const char* picture;
  };
  // An empty argument list gives the chart, and --outlook gives the outlook page. Each snapshot
  // must match its picture byte for byte.
  for (const Case& c : {Case{"", QV_SAMPLE_CHART}, Case{"--outlook", QV_SAMPLE_OUTLOOK}}) {
    const RunResult r = Chart(std::string(c.args) + " --date 1993-06-10 --snapshot got.png");
    ASSERT_EQ(r.code, 0) << c.args << r.err;
    const std::string got = Slurp(dir_ / "got.png");
    const std::string want = Slurp(c.picture);
    ASSERT_FALSE(want.empty()) << c.picture;
    EXPECT_TRUE(got == want) << "the snapshot differs from " << c.picture << "; see "
                             << fs::temp_directory_path() / "qv-sample-actual.png";
    // On a mismatch, the actual picture is copied to the temporary directory named in the failure
    // message, so it can be compared by eye.
    if (got != want) {
      fs::copy_file(dir_ / "got.png", fs::temp_directory_path() / "qv-sample-actual.png",
                    fs::copy_options::overwrite_existing);
    }
  }
}

TEST_F(QvchartRun, WithoutItsWindowModuleTheChartEndsWithTheGraphicsError) {
  Record(RecordFileImage("05051960xSample Name"));
  // A screen to show on, but no window module (as where SDL2 is missing).
  const std::string cmd = "cd '" + dir_.string() +
                          "' && DISPLAY=:4093 QV_MODULE_DIR=/nonexistent '" QVCHART_PATH
                          "' --date 1993-06-10 </dev/null >out.txt 2>err.txt";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(Slurp(dir_ / "out.txt"), "") << "errors go to stderr";
  const std::string err = Slurp(dir_ / "err.txt");
  // The graphics error must be the first thing on stderr, followed by a hint that names
  // --snapshot.
  EXPECT_EQ(err.rfind("Graphics init error: Graphics hardware not detected\n", 0), 0u) << err;
  EXPECT_NE(err.find("--snapshot"), std::string::npos);
  // The report modes never need it.
  const std::string json = "cd '" + dir_.string() +
                           "' && QV_MODULE_DIR=/nonexistent '" QVCHART_PATH
                           "' --json --date 1993-06-10 >out.txt 2>err.txt";
  // The same missing module with --json must still exit 0, so the report modes never load it.
  EXPECT_EQ(std::system(json.c_str()), 0);
}

TEST_F(QvchartRun, SnapshotNeverHarmsAPathItCannotWrite) {
  Record(RecordFileImage("05051960xSample Name"));
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0644), 0);
  const bool root = geteuid() == 0;
  // Creating a character device needs root. Major 1, minor 7 matches /dev/full, where every write
  // fails with "no space".
  if (root) {
    ASSERT_EQ(mknod((dir_ / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);  // like /dev/full
  }
  struct Case {
    const char* what;
    std::string target;
    int code;
  };
  // Targets that cannot hold a file exit 1. The record, under any spelling, exits 2 because it is
  // refused before any writing starts.
  std::vector<Case> cases = {
      {"a folder", "folder", 1},
      {"a pipe", "pipe", 1},
      {"a missing folder", "nowhere/chart.png", 1},
      {"the record itself", "QV_CYC.CFG", 2},
      {"the record by another path", "../" + dir_.filename().string() + "/./QV_CYC.CFG", 2},
  };
  if (root) cases.push_back({"a device", "full", 1});
  // A symlink whose name looks like a picture still leads to the record and must be refused like
  // the record itself.
  fs::create_symlink(dir_ / "QV_CYC.CFG", dir_ / "link.png");
  cases.push_back({"a link to the record", "link.png", 2});
  for (const Case& c : cases) {
    const RunResult r = Chart("--date 1993-06-10 --snapshot '" + c.target + "'");
    EXPECT_EQ(r.code, c.code) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find("qvchart: "), std::string::npos) << c.what;
    // After every case the record must still hold its original bytes.
    EXPECT_EQ(Slurp(dir_ / "QV_CYC.CFG"), RecordFileImage("05051960xSample Name")) << c.what;
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
  if (root) {
    EXPECT_TRUE(fs::is_character_file(dir_ / "full"));
  }
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
  // Any name containing ".png." would be a temporary left beside the target.
  for (const std::string& n : names) EXPECT_EQ(n.find(".png."), std::string::npos) << n << " left behind";
}

TEST_F(QvchartRun, OptionsThatCannotGoTogetherAreRefused) {
  Record(RecordFileImage("05051960xSample Name"));
  for (const char* args : {"--report --snapshot x.png", "--snapshot y.png --json"}) {
    const RunResult r = Chart(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_NE(r.err.find("--snapshot"), std::string::npos) << args;
    // A refused combination must not create the picture it names.
    EXPECT_FALSE(fs::exists(dir_ / "x.png") || fs::exists(dir_ / "y.png")) << args;
  }
}

TEST_F(QvchartRun, AFailedWriteToTheOutputIsAnError) {
  Record(RecordFileImage("05051960xSample Name"));
  for (const char* args : {"--report --date 1993-06-10", "--json --date 1993-06-10", "--help", "--version"}) {
    // Writing stdout to /dev/full makes every write fail. Even --help and --version must notice
    // this, exit non-zero and report it on stderr.
    const std::string cmd = "cd '" + dir_.string() + "' && '" QVCHART_PATH "' " + args + " >/dev/full 2>err.txt";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << args;
    EXPECT_NE(WEXITSTATUS(status), 0) << args;
    EXPECT_NE(Slurp(dir_ / "err.txt").find("cannot write the output"), std::string::npos) << args;
  }
}

TEST_F(QvchartRun, ZeroBytesInANameShowAsBlanks) {
  std::string image = RecordFileImage("05051960xAnn");
  // The first byte of the image holds the name length. Setting it to 35 makes the zero bytes that
  // pad the name part of the name.
  image[0] = 35;  // the length byte counts the zero filler too
  Record(image);
  const RunResult r = Chart("--report --date 1993-06-10");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find('\0'), std::string::npos);
  // The zeros must turn into blanks rather than being dropped, so "Ann" keeps its padded width of
  // 22 blanks before the line ends.
  EXPECT_NE(r.out.find("Name: Ann" + std::string(22, ' ') + "\n"), std::string::npos) << r.out;
  // The days ahead, a comparison and a calendar file show them as blanks too.
  for (const char* args : {"--report --days 3 --date 1993-06-10", "--report --compare QV_CYC.CFG --date 1993-06-10",
                           "--report --days 3 --compare QV_CYC.CFG --date 1993-06-10"}) {
    const RunResult more = Chart(args);
    ASSERT_EQ(more.code, 0) << args << more.err;
    EXPECT_EQ(more.out.find('\0'), std::string::npos) << args;
    EXPECT_NE(more.out.find("Ann" + std::string(22, ' ')), std::string::npos) << args << more.out;
  }
  // The calendar summary carries the same blanks, followed by ": single critical day".
  ASSERT_EQ(Chart("--ics crit.ics --days 31 --date 1993-06-10").code, 0);
  const std::string ics = Slurp(dir_ / "crit.ics");
  EXPECT_EQ(ics.find('\0'), std::string::npos);
  EXPECT_NE(ics.find("SUMMARY:Ann" + std::string(22, ' ') + ": single critical day"), std::string::npos) << ics;
}

// ---- the days ahead, several people, the calendar file -------------------------

TEST_F(QvchartRun, OutlookAsTableAndAsJson) {
  Record(RecordFileImage("05051960xSample Name"));
  RunResult r = Chart("--report --days 31 --date 1993-06-10");
  ASSERT_EQ(r.code, 0) << r.err;
  // An outlook row holds the date, the weekday, the three cycle percentages, the state code and,
  // on a critical day, "*" and the letter of the critical cycle. 1993-06-15 is the single
  // intellectual critical day.
  for (const char* part :
       {"Outlook for Sample Name", "\n1993-06-10  Thu   -50 -100   63  MMP\n",
        "\n1993-06-15  Tue   -67  -29    0  MMC  *   I\n", "\n1993-07-10  Sat ",
        "Critical days: 6 (6 single, 0 double, 0 triple)", "Next triple critical day: Thursday, 2009-03-05"}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
  }
  // 3660 is the longest --days allows. Day 3659 after 1993-06-10 is ten years (3652 days, with
  // leap days in 1996 and 2000) plus 7 days: 2003-06-17.
  r = Chart("--json --days 3660 --date 1993-06-10");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["days"].size(), 3660u);
  EXPECT_EQ(j["days"][3659]["date"], "2003-06-17");
  EXPECT_EQ(j["summary"]["single"], 685);
  EXPECT_EQ(j["summary"]["double"], 58);
  // The one-day report stays as it was.
  r = Chart("--json --date 1993-06-10");
  // Without --days the JSON has no "days" key.
  EXPECT_FALSE(nlohmann::json::parse(r.out).contains("days"));
}

TEST_F(QvchartRun, RecordsOfSeveralPeople) {
  fs::create_directory(dir_ / "people");
  Record(RecordFileImage("05051960xSample Name"), "people/sample.cfg");
  Record(RecordFileImage("03141971xAnna Example"), "anna.cfg");
  // --file reads a record from another path, and the default QV_CYC.CFG is never created in its
  // place.
  RunResult r = Chart("--json --file people/sample.cfg --date 1993-06-10");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["name"], "Sample Name");
  EXPECT_FALSE(fs::exists(dir_ / "QV_CYC.CFG"));

  r = Chart("--json --file people/sample.cfg --compare anna.cfg --date 1993-06-10");
  ASSERT_EQ(r.code, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["compare"]["name"], "Anna Example");
  EXPECT_EQ(j["in_step"]["mean"], 38);
  r = Chart("--report --days 3 --file people/sample.cfg --compare=anna.cfg --date 1993-06-10");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Mean            38%"), std::string::npos);
  // A two-person outlook snapshot must be written.
  r = Chart("--outlook --days 14 --file people/sample.cfg --compare anna.cfg --date 1993-06-10 --snapshot two.png");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "two.png"));
}

// Every wrong value ends with exit code 2 and a line that says what is wrong.
TEST_F(QvchartRun, WrongOutlookValuesEndWithTwo) {
  // The bad files are: a record with a broken field, one born after the given date, one four bytes
  // too long, a read-only calendar, and a folder named like a calendar file.
  Record(RecordFileImage("05051960xSample Name"));
  Record(RecordFileImage("05x51960xBroken"), "broken.cfg");
  Record(RecordFileImage("06111993xLater"), "later.cfg");
  Record(RecordFileImage("05051960xSample Name") + "abcd", "short.cfg");
  Record("old calendar", "kept.ics");
  chmod((dir_ / "kept.ics").c_str(), 0444);
  fs::create_directory(dir_ / "folder.ics");
  struct Case {
    const char* args;
    const char* says;
  };
  // Each case exits 2, names the problem on stderr and prints nothing on stdout. The ranges
  // checked are --days 1 to 3660, --outlook 7 to 62, and --top 1 to 3660.
  const Case cases[] = {
      {"--json --days 0", "--days"},
      {"--json --days 99999", "1 to 3660"},
      {"--report --days x", "'x' is not a number of days"},
      {"--outlook --days 63", "7 to 62"},
      {"--days 5", "--days needs"},
      {"--compare QV_CYC.CFG", "--compare needs"},
      {"--json --days 3660 --date 9999-01-01", "past 9999-12-31"},
      {"--json --compare missing.cfg",
       "the record to compare with, missing.cfg, cannot be used:\nqvchart: no missing.cfg"},
      {"--outlook --compare missing.cfg --snapshot o.png", "the record to compare with, missing.cfg"},
      {"--report --compare folder.ics", "the record to compare with, folder.ics"},
      {"--report --days 3 --compare broken.cfg", "broken.cfg"},
      {"--json --compare later.cfg --date 1993-06-10", "The birth date in later.cfg lies after"},
      {"--json --compare short.cfg --date 1993-06-10", "Runtime error 100"},
      {"--ics nowhere/crit.ics --days 31", "cannot write nowhere/crit.ics"},
      {"--ics kept.ics --days 31", "cannot write kept.ics: the file is read-only"},
      {"--ics folder.ics --days 31", "cannot write folder.ics"},
      {"--ics crit.ics", "--ics needs --days"},
      {"--report --find best", "--find needs --days N"},
      {"--json --days 31 --top 3", "--top needs --find best"},
      {"--json --days 31 --find clear --top 3", "--top needs --find best"},
      {"--json --days 31 --find best --top 0", "--top takes 1 to 3660"},
      {"--report --days 31 --find worst", "'worst' is not a kind of day for --find"},
      {"--outlook --find clear --snapshot o.png", "--find cannot be used with --outlook"},
      {"--report --days 3 --find critical --compare QV_CYC.CFG --compare missing.cfg", "no missing.cfg"},
      {"--ics crit.ics --days 31 --find best --compare broken.cfg", "broken.cfg"},
  };
  for (const Case& c : cases) {
    const RunResult r = Chart(c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_TRUE(r.out.empty()) << c.args << "\n" << r.out;
  }
  // After all cases, the read-only calendar keeps its text, no picture exists, and no ".ics."
  // temporary remains.
  EXPECT_EQ(Slurp(dir_ / "kept.ics"), "old calendar");
  EXPECT_FALSE(fs::exists(dir_ / "o.png"));
  for (const auto& e : fs::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().filename().string().find(".ics."), std::string::npos) << "a temporary was left";
  }
  // The first record's failures stay what they were; a missing --file is
  // named.
  RunResult r = Chart("--json --days 3 --file broken.cfg --date 1993-06-10");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "\nErrorStat = TRUE --- LINE 160\n");
  r = Chart("--report --file people/nobody.cfg");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("no people/nobody.cfg; run qvsetup first"), std::string::npos) << r.err;
}

// The report modes of one and two people write what they wrote before more
// people could be given, byte for byte (tests/golden).
TEST_F(QvchartRun, OneAndTwoPeopleKeepTheirOutputByteForByte) {
  Record(RecordFileImage("05051960xSample Name"));
  Record(RecordFileImage("03141971xAnna Example"), "anna.cfg");
  struct Case {
    const char* args;
    const char* golden;
  };
  for (const Case& c :
       {Case{"--report --days 31", "one-report-days-31.txt"}, Case{"--json --days 31", "one-json-days-31.txt"},
        Case{"--report --days 40 --compare anna.cfg", "two-report-days-40.txt"},
        Case{"--json --days 40 --compare anna.cfg", "two-json-days-40.txt"},
        Case{"--report --compare anna.cfg", "two-report-day.txt"},
        Case{"--json --compare anna.cfg", "two-json-day.txt"}}) {
    // Every case runs on 1993-06-10, so its output can match the stored golden file exactly.
    const RunResult r = Chart(std::string(c.args) + " --date 1993-06-10");
    ASSERT_EQ(r.code, 0) << c.args << r.err;
    const std::string want = Slurp(fs::path(QV_GOLDEN_DIR) / c.golden);
    ASSERT_FALSE(want.empty()) << c.golden;
    EXPECT_TRUE(r.out == want) << c.args << " differs from tests/golden/" << c.golden;
  }
}

// The family: the record and seven more in every report, one more refused.
class FamilyRun : public QvchartRun {
 protected:
  // Nine records in all: QV_CYC.CFG plus p1.cfg to p8.cfg. Compares(7) gives eight people, and
  // Compares(8) gives the refused ninth.
  void SetUp() override {
    QvchartRun::SetUp();
    Record(RecordFileImage("05051960xSample Name"));
    const char* others[] = {"03141971xAnna Example", "11231985xBob Example", "07041999xCleo", "02291988xDan",
                            "12311950xEve Grand",    "01012001xFinn",        "09091975xGus",  "06061966xIvo"};
    for (size_t i = 0; i < std::size(others); ++i) {
      Record(RecordFileImage(others[i]), "p" + std::to_string(i + 1) + ".cfg");
    }
  }
  // For n = 2 this gives " --compare p1.cfg --compare p2.cfg". The leading blank lets it be
  // appended to the arguments directly.
  static std::string Compares(int n) {
    std::string args;
    for (int i = 1; i <= n; ++i) args += " --compare p" + std::to_string(i) + ".cfg";
    return args;
  }
};

TEST_F(FamilyRun, EightPeopleAndNotNine) {
  // With eight people, "compare" holds the first compared person and "others" the remaining six.
  // Pair scores cover 8 × 7 / 2 = 28 pairs.
  RunResult r = Chart("--json --days 30 --date 2026-12-13" + Compares(7));
  ASSERT_EQ(r.code, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["compare"]["name"], "Anna Example");
  ASSERT_EQ(j["others"].size(), 6u);
  EXPECT_EQ(j["others"][5]["name"], "Gus");
  EXPECT_EQ(j["in_step_pairs"].size(), 28u);
  r = Chart("--report --days 30 --date 2026-12-13" + Compares(7));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Outlook for 8 people:\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n  8  Gus, born Tuesday, September 09,  1975\n"), std::string::npos) << r.out;
  r = Chart("--report --date 2026-12-13" + Compares(7));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Name: Gus"), std::string::npos);

  // Nine people are refused in every mode, with the count in the message, and no calendar file is
  // written.
  for (const char* mode :
       {"--json --days 30", "--report", "--ics nine.ics --days 30", "--report --days 30 --find best"}) {
    r = Chart(std::string(mode) + " --date 2026-12-13" + Compares(8));
    EXPECT_EQ(r.code, 2) << mode;
    EXPECT_EQ(r.out, "") << mode;
    EXPECT_EQ(r.err.rfind("qvchart: at most 8 people: the record and up to 7 --compare (9 people given)\n", 0), 0u)
        << mode << "\n"
        << r.err;
  }
  EXPECT_FALSE(fs::exists(dir_ / "nine.ics"));
}

TEST_F(FamilyRun, TheOutlookPageTakesThree) {
  // Two --compare give three people, which the outlook draws. A third --compare is refused with
  // exit 2 and no picture.
  RunResult r = Chart("--outlook --date 1993-06-10 --snapshot three.png" + Compares(2));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "three.png"));
  r = Chart("--outlook --date 1993-06-10 --snapshot four.png" + Compares(3));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("the outlook draws at most 3 people"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(4 people given)"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "four.png"));
}

using test::ParseCalendar;
using test::ParsedCalendar;

TEST_F(QvchartRun, CriticalDaysAsACalendarFile) {
  // A name with letters beyond ASCII and the characters iCalendar escapes:
  // "Zoë; Fox, Jr." in code page 437 (ë is 0x89).
  Record(RecordFileImage("05051960xZo\x89; Fox, Jr."));
  Record(RecordFileImage("03141971xAnna Example"), "anna.cfg");
  RunResult r = Chart("--ics crit.ics --days 31 --date 1993-06-10");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Wrote 6 critical days to crit.ics\n");
  const std::string text = Slurp(dir_ / "crit.ics");
  // Lines end in CR LF and hold at most 75 octets; a folded line goes on
  // after one blank and never in the middle of a character.
  size_t start = 0;
  int folded = 0;
  // The file is walked line by line, each line ending at CR LF. A folded line starts with one
  // blank, and the byte after it must not be a UTF-8 continuation byte (top bits 10), which would
  // mean a character was split.
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF";
    const std::string line = text.substr(start, end - start);
    EXPECT_LE(line.size(), 75u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    if (!line.empty() && line[0] == ' ') {
      ++folded;
      ASSERT_GT(line.size(), 1u);
      EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << "a character split by the fold";
    }
    start = end + 2;
  }
  EXPECT_GT(folded, 0) << "the descriptions are long enough to fold";
  // In the file, ë appears as its UTF-8 bytes C3 AB, and ';' and ',' appear escaped with a
  // backslash.
  EXPECT_NE(text.find("Zo\xC3\xAB\\; Fox\\, Jr."), std::string::npos) << "escaped in the file";

  const ParsedCalendar cal = ParseCalendar(text);
  EXPECT_EQ(cal.problems, 0);
  ASSERT_EQ(cal.uids.size(), 6u);
  // Each event covers one whole day, ending on the following date.
  EXPECT_EQ(cal.starts[0], "19930615");
  EXPECT_EQ(cal.ends[0], "19930616");
  EXPECT_EQ(cal.summaries[0], "Zo\xC3\xAB; Fox, Jr.: single critical day (intellectual)");
  // 12,094 is the age on the critical day 1993-06-15: 12,089 on June 10 plus five days.
  EXPECT_NE(cal.descriptions[0].find("is 12,094 days old."), std::string::npos) << cal.descriptions[0];
  EXPECT_EQ(std::set<std::string>(cal.uids.begin(), cal.uids.end()).size(), 6u);

  // Another range over the same days gives the same UIDs, so a calendar
  // program updates its events; the old file is replaced whole. With a
  // second person, that person's critical days join in with UIDs of their own.
  r = Chart("--ics crit.ics --days 20 --date 1993-06-15 --compare anna.cfg --report");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Outlook for ", 0), 0u) << "the report as well";
  const ParsedCalendar again = ParseCalendar(Slurp(dir_ / "crit.ics"));
  EXPECT_EQ(again.problems, 0);
  // The same day must give the same UID in both runs, even though the range and the people differ.
  EXPECT_EQ(again.uids[0], cal.uids[0]);
  EXPECT_EQ(again.starts[0], "19930615");
  std::set<std::string> anna;
  for (size_t i = 0; i < again.uids.size(); ++i) {
    if (again.summaries[i].rfind("Anna Example: ", 0) == 0) anna.insert(again.uids[i]);
  }
  EXPECT_EQ(anna.size(), 4u);  // 16, 20, 28 June and 4 July
  for (const std::string& uid : anna) {
    // Anna's UIDs must not match any of the first file's UIDs, even on days both files cover.
    EXPECT_EQ(std::find(cal.uids.begin(), cal.uids.end(), uid), cal.uids.end());
  }
}

// One calendar for the family: every person's critical days, each event
// naming its person, every UID once, also with a person given twice.
TEST_F(FamilyRun, OneCalendarForEveryone) {
  // The expected critical-day count for each name is taken from the JSON report of the same 60
  // days.
  RunResult r = Chart("--json --days 60 --date 2026-12-13" + Compares(7));
  ASSERT_EQ(r.code, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  std::map<std::string, size_t> want;  // critical days by name
  want[j["name"]] = j["summary"]["critical_days"].size();
  want[j["compare"]["name"]] = j["compare"]["summary"]["critical_days"].size();
  for (const auto& p : j["others"]) want[p["name"]] = p["summary"]["critical_days"].size();

  for (const std::string& more : {std::string(), std::string(" --compare QV_CYC.CFG --compare p3.cfg")}) {
    // The second pass gives the record and p3 twice, and each must still add its events only once.
    const std::string compares = more.empty() ? Compares(7) : Compares(5) + more;
    r = Chart("--ics family.ics --days 60 --date 2026-12-13" + compares);
    ASSERT_EQ(r.code, 0) << r.err;
    const ParsedCalendar cal = ParseCalendar(Slurp(dir_ / "family.ics"));
    EXPECT_EQ(cal.problems, 0);
    EXPECT_EQ(std::set<std::string>(cal.uids.begin(), cal.uids.end()).size(), cal.uids.size()) << more;
    std::map<std::string, size_t> got;
    // Events are counted by the name before ": " in their summary.
    for (const std::string& summary : cal.summaries) ++got[summary.substr(0, summary.find(": "))];
    if (more.empty()) {
      EXPECT_EQ(got, want);
    } else {
      EXPECT_EQ(got.size(), 6u) << "the record and p1 to p5; p3 and the record given twice";
      EXPECT_EQ(got["Sample Name"], want["Sample Name"]);
      EXPECT_EQ(got["Bob Example"], want["Bob Example"]);
    }
  }
}

// The days found: the same days in the text, the JSON and the calendar.
TEST_F(FamilyRun, DaysFoundAsTextJsonAndCalendar) {
  // Four people over 90 days: the record and p1 to p3.
  const std::string group = " --days 90 --date 2026-12-13" + Compares(3);
  for (const char* kind : {"clear", "best", "critical"}) {
    RunResult r = Chart(std::string("--json --find ") + kind + group);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["find"]["what"], kind);
    std::vector<std::string> dates;
    for (const auto& f : j["found"]) {
      dates.push_back(f["date"]);
      // Every found day carries four codes, one for each person.
      ASSERT_EQ(f["codes"].size(), 4u);
    }
    // Without --top, best returns five days.
    if (std::string(kind) == "best") {
      EXPECT_EQ(dates.size(), 5u);
    }
    ASSERT_FALSE(dates.empty());

    r = Chart(std::string("--report --find ") + kind + group);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines;
    // Each found day is a report line starting with a date in the 2000s, after a newline. The
    // first ten characters after that newline are its date.
    for (size_t at = r.out.find("\n20"); at != std::string::npos; at = r.out.find("\n20", at + 1)) {
      lines.push_back(r.out.substr(at + 1, 10));
    }
    EXPECT_EQ(lines, dates) << kind << "\n" << r.out;

    r = Chart(std::string("--ics found.ics --find ") + kind + group);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Wrote " + std::to_string(dates.size()) + " " + kind + " days to found.ics\n");
    const ParsedCalendar cal = ParseCalendar(Slurp(dir_ / "found.ics"));
    EXPECT_EQ(cal.problems, 0);
    std::vector<std::string> starts;
    // DTSTART is YYYYMMDD and is rewritten as YYYY-MM-DD to compare with the JSON dates.
    for (const std::string& s : cal.starts)
      starts.push_back(s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2));
    EXPECT_EQ(starts, dates) << kind;
    EXPECT_EQ(std::set<std::string>(cal.uids.begin(), cal.uids.end()).size(), cal.uids.size());
    for (const std::string& summary : cal.summaries) {
      // Clear and best days name the whole group, critical days who is critical.
      const std::string names =
          std::string(kind) == "critical" ? "Critical day: " : "Sample Name, Anna Example, Bob Example and Cleo";
      EXPECT_NE(summary.find(names), std::string::npos) << summary;
    }
  }
  // Three best days, and as many as there are when more are asked for.
  RunResult r = Chart("--json --find best --top 3" + group);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["found"].size(), 3u);
  // With a --top larger than the range, best returns as many days as there are clear days, so the
  // best days are taken from among the clear days.
  r = Chart("--json --find best --top 3660" + group);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto all = nlohmann::json::parse(r.out);
  EXPECT_EQ(all["found"].size(), all["find"]["clear_days"].get<size_t>());
}

// The picture and the calendar file never land on a record the run reads:
// the person's, the one given with --file, the one to compare with, by any
// spelling of the path or through a symbolic or hard link.
TEST_F(QvchartRun, OutputsNeverLandOnARecordTheRunReads) {
  fs::create_directory(dir_ / "people");
  const std::string records[] = {"QV_CYC.CFG", "anna.cfg", "people/bob.cfg"};
  Record(RecordFileImage("05051960xSample Name"));
  Record(RecordFileImage("03141971xAnna Example"), "anna.cfg");
  Record(RecordFileImage("07071977xBob Example"), "people/bob.cfg");
  // Each record can also be reached by a symlink and a hard link, which adds a second name to the
  // same file.
  fs::create_symlink("QV_CYC.CFG", dir_ / "rec.lnk");
  fs::create_hard_link(dir_ / "QV_CYC.CFG", dir_ / "rec.hard");
  fs::create_symlink("anna.cfg", dir_ / "anna.lnk");
  fs::create_hard_link(dir_ / "anna.cfg", dir_ / "anna.hard");
  fs::create_symlink("people/bob.cfg", dir_ / "bob.lnk");
  fs::create_hard_link(dir_ / "people" / "bob.cfg", dir_ / "bob.hard");
  struct Read {
    const char* args;  // how the run comes to read the record
    std::vector<std::string> targets;
  };
  const Read reads[] = {
      {"", {"QV_CYC.CFG", "./QV_CYC.CFG", "people/../QV_CYC.CFG", "rec.lnk", "rec.hard"}},
      {"--compare anna.cfg", {"anna.cfg", "anna.lnk", "anna.hard"}},
      {"--file people/bob.cfg", {"people/bob.cfg", "bob.lnk", "bob.hard"}},
  };
  // Both --ics and the outlook snapshot must refuse every path that reaches a record the run
  // reads: direct, relative, through .., by symlink or by hard link.
  for (const char* output : {"--ics", "--outlook --snapshot"}) {
    for (const Read& read : reads) {
      for (const std::string& target : read.targets) {
        const std::string args = std::string(read.args) + " " + output + " " + target + " --days 30";
        const RunResult r = Chart(args);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.err;
        EXPECT_NE(r.err.find("would overwrite the record"), std::string::npos) << args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << args;
      }
    }
  }
  EXPECT_EQ(Slurp(dir_ / "QV_CYC.CFG"), RecordFileImage("05051960xSample Name"));
  EXPECT_EQ(Slurp(dir_ / "anna.cfg"), RecordFileImage("03141971xAnna Example"));
  EXPECT_EQ(Slurp(dir_ / "people" / "bob.cfg"), RecordFileImage("07071977xBob Example"));
  // A link count of 2 shows each record is still the same file its hard link points to. Replacing
  // it with a new file under the same name would drop the count to 1.
  for (const std::string& record : records) EXPECT_EQ(fs::hard_link_count(dir_ / record), 2u) << record;
  EXPECT_TRUE(fs::is_symlink(dir_ / "rec.lnk"));
  // Another file beside them is written as asked.
  EXPECT_EQ(Chart("--compare anna.cfg --ics people/bob.ics --days 30").code, 0);
}

// What a killed --ics or --snapshot left behind (the kill that no handler
// sees) is removed by the next run that writes the same file; nothing else
// beside it is.
TEST_F(QvchartRun, LeftoversOfKilledRunsGoWithTheNextRunOfTheSameKind) {
  Record(RecordFileImage("05051960xSample Name"));
  // The leftovers to remove have the form ".<target>.qvchart-<tag>.tmp". The ones to keep differ
  // in their prefix, their target or the tool named, and must survive.
  const char* ours[] = {".c.ics.qvchart-k1ll3d.tmp", ".o.png.qvchart-k1ll3d.tmp"};
  const char* theirs[] = {"c.ics.draft1", "c.ics.XXXXXX", "o.png.aB3xY9", ".c.ics.qvsetup-k1ll3d.tmp",
                          ".other.ics.qvchart-k1ll3d.tmp"};
  for (const char* name : ours) Record("BEGIN:VCALENDAR\r\n", name);
  for (const char* name : theirs) Record("a person's file", name);
  ASSERT_EQ(Chart("--ics c.ics --days 31").code, 0);
  ASSERT_EQ(Chart("--outlook --snapshot o.png").code, 0);
  for (const char* name : ours) EXPECT_FALSE(fs::exists(dir_ / name)) << name;
  for (const char* name : theirs) EXPECT_EQ(Slurp(dir_ / name), "a person's file") << name;
}

// One person given twice gives each event once: a UID is one event.
TEST_F(QvchartRun, OnePersonTwiceGivesEachEventOnce) {
  Record(RecordFileImage("05051960xSample Name"));
  Record(RecordFileImage("05051960xSample Name"), "copy.cfg");
  // The single-person calendar over a year serves as the reference for the runs that give the same
  // person twice.
  ASSERT_EQ(Chart("--ics one.ics --days 365 --date 1993-06-10").code, 0);
  const ParsedCalendar one = ParseCalendar(Slurp(dir_ / "one.ics"));
  for (const char* other : {"QV_CYC.CFG", "copy.cfg"}) {
    const RunResult r = Chart(std::string("--ics two.ics --days 365 --date 1993-06-10 --compare ") + other);
    ASSERT_EQ(r.code, 0) << r.err;
    const ParsedCalendar two = ParseCalendar(Slurp(dir_ / "two.ics"));
    // The same person again, by the same file or by a copy, adds no events, so the UIDs match the
    // single run's.
    EXPECT_EQ(two.uids, one.uids) << other;
    EXPECT_EQ(r.out, "Wrote " + std::to_string(one.uids.size()) + " critical days to two.ics\n");
  }
}

TEST_F(QvchartRun, OnlyTheCalendarFileLoadsItsModule) {
  Record(RecordFileImage("05051960xSample Name"));
  const std::string env = "QV_MODULE_DIR=/nonexistent ";
  const std::string cmd = "cd '" + dir_.string() + "' && " + env + "'" QVCHART_PATH "' ";
  // JSON reports, even long ones with a comparison, succeed without the module directory.
  EXPECT_EQ(std::system((cmd + "--json --days 3660 --compare QV_CYC.CFG >/dev/null 2>&1").c_str()), 0);
  // Only --ics needs the module. Without it the run exits 1 with a message and leaves no calendar
  // file.
  const int status = std::system((cmd + "--ics crit.ics --days 31 >out.txt 2>err.txt").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(Slurp(dir_ / "err.txt").find("cannot write calendar files here"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "crit.ics"));
}

}  // namespace
}  // namespace qv
