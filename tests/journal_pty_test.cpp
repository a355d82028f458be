// SPDX-License-Identifier: MIT
// The real qvjournal as a person and a script run it: the form typed in a
// pseudo-terminal of 80 x 25, Ctrl-C, ended input, the script mode and its
// refusals, a day rated again, the reports, a missing record and a file
// that is not a journal.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pty_run.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace {

using qv::PtyOptions;
using qv::PtyRun;
namespace fs = std::filesystem;

// Each test gets its own scratch folder with a record file written in it before the test runs.
class JournalPtyTest : public ::testing::Test {
 protected:
  JournalPtyTest() { WriteRecord(dir_ / "QV_CYC.CFG", "05051960xSample Name"); }

  static void WriteRecord(const fs::path& path, const std::string& text) {
    // The record is 36 bytes: the first byte holds the text's length, the text follows from byte
    // 1, and the rest stays zero.
    std::string bytes(36, '\0');
    bytes[0] = static_cast<char>(text.size());
    bytes.replace(1, text.size(), text);
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Runs qvjournal with these arguments, no terminal; its exit code, with
  // stdout and stderr kept.
  int Script(const std::vector<std::string>& args) {
    // The program runs in the scratch folder, with no terminal attached.
    const qv::test::ProgramResult r = qv::test::RunProgram(QVJOURNAL_PATH, args, {.dir = dir_});
    out_ = r.out;
    err_ = r.err;
    return r.code;
  }
  // The rows of the journal as "day body mood mind", in day order.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // The database is opened read-only, so a journal that does not exist is not created and the
    // result is an empty list.
    if (sqlite3_open_v2((dir_ / "journal.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_exec(
          db, "SELECT day || ' ' || body || mood || mind FROM days ORDER BY day",
          [](void* r, int, char** v, char**) {
            // The callback adds column 0 of each row to the list passed in as r.
            static_cast<std::vector<std::string>*>(r)->push_back(v[0]);
            return 0;
          },
          &rows, nullptr);
    }
    // The handle is closed even when the open failed.
    sqlite3_close(db);
    return rows;
  }
  qv::test::ScratchDir scratch_{"qvjournal_pty"};
  // dir_ refers to scratch_'s path and is declared after scratch_, so scratch_ already exists when
  // dir_ is bound to it.
  const fs::path& dir_ = scratch_.path();
  std::string out_, err_;
};

TEST_F(JournalPtyTest, TypedRatingsAreKeptAndTheTerminalIsPutBack) {
  PtyRun run(dir_, QVJOURNAL_PATH, PtyOptions{});
  ASSERT_TRUE(run.WaitFor("Please rate your Body (1 - 5): ")) << run.Output();
  // A rating of 7 is out of range, so Body is asked again and then rated 4.
  run.Send("7\r");  // refused
  ASSERT_TRUE(run.WaitFor("5)....")) << "the refusal, drawn word by word";
  run.Send("4\r");
  ASSERT_TRUE(run.WaitFor("Please rate your Mood (1 - 5): "));
  run.Send("2\r");
  ASSERT_TRUE(run.WaitFor("Please rate your Mind (1 - 5): "));
  run.Send("5\r");
  ASSERT_TRUE(run.WaitFor("Operation Complete!"));
  run.Send("x");
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(Rows().size(), 1u);
  // The first 10 characters are the date. What remains is body 4, mood 2 and mind 5.
  EXPECT_EQ(Rows()[0].substr(10), " 425");
  EXPECT_TRUE(run.ModesRestored());
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "journal.sqlite").c_str(), &st), 0);
  // Only the owner may read and write the journal file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing of the day's chart was drawn.
  for (const char* shown : {"HIGH", "LOW", "CRITICAL", "Physical", "%"}) {
    EXPECT_EQ(run.Output().find(shown), std::string::npos) << shown;
  }
}

TEST_F(JournalPtyTest, CtrlCAndEndedInputKeepNothing) {
  {
    PtyRun run(dir_, QVJOURNAL_PATH, PtyOptions{});
    ASSERT_TRUE(run.WaitFor("Please rate your Body"));
    run.Send("3\r");
    ASSERT_TRUE(run.WaitFor("Please rate your Mood"));
    run.Send("\x03");
    const int status = run.Finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // Ctrl-C in the middle of the form ends the program with status 255 and restores the terminal.
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_TRUE(run.ModesRestored());
  }
  {
    // Input that ends after two of the three ratings gives exit code 1 and the message that
    // nothing was kept.
    PtyRun run(dir_, QVJOURNAL_PATH, PtyOptions{.stdin_text = "3\r4\r"});
    const int status = run.Finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(run.Output().find("qvjournal: input ended, nothing was kept"), std::string::npos);
  }
  EXPECT_TRUE(Rows().empty());
  // Piped whole, the ratings are kept.
  PtyRun piped(dir_, QVJOURNAL_PATH, PtyOptions{.stdin_text = "3\r4\r5\r"});
  ASSERT_TRUE(WIFEXITED(piped.Finish()));
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(JournalPtyTest, ScriptModeKeepsAndReplacesADay) {
  EXPECT_EQ(Script({"--rate", "1,2,3", "--date", "2026-01-05"}), 0) << err_;
  EXPECT_EQ(Script({"--rate=5,4,3", "--date=2026-01-04"}), 0) << err_;
  // The options may come in either order, or as --name=value. Rating 2026-01-05 again replaces its
  // row instead of adding a second one.
  EXPECT_EQ(Script({"--date", "2026-01-05", "--rate", "2,2,2"}), 0) << err_;  // rated again
  EXPECT_EQ(Rows(), (std::vector<std::string>{"2026-01-04 543", "2026-01-05 222"}));
  // In script mode, storing ratings prints nothing to stdout.
  EXPECT_EQ(out_, "");
  EXPECT_EQ(Script({"--csv"}), 0);
  EXPECT_NE(out_.find("Sample Name,1960-05-05,2026-01-05,2,2,2,"), std::string::npos) << out_;
}

TEST_F(JournalPtyTest, ScriptRefusalsKeepNothing) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {{"--rate", "6,1,1", "--date", "2026-01-05"}, 2, "--rate takes three ratings from 1 to 5"},
      {{"--rate", "0,1,1", "--date", "2026-01-05"}, 2, "nothing was kept"},
      {{"--rate", "1,1", "--date", "2026-01-05"}, 2, "as B,M,I"},
      {{"--rate", "1,1,1"}, 2, "--rate needs --date"},
      {{"--rate", "1,1,1", "--date", "9999-12-31"}, 2, "lies in the future"},
      {{"--rate", "1,1,1", "--date", "1960-05-04"}, 2, "lies before the birth date 1960-05-05"},
      {{"--rate", "1,1,1", "--date", "2026-13-01"}, 2, "is not a real date"},
      {{"--report", "--csv"}, 2, "cannot be used together"},
      {{"--rate", "1,1,1", "--date", "2026-01-05", "--file", "nobody.cfg"},
       2,
       "qvjournal: no nobody.cfg in the current folder; run qvsetup first"},
  };
  for (const Case& c : cases) {
    // Each refusal must exit with 2, say why on stderr, print nothing to stdout and store nothing.
    EXPECT_EQ(Script(c.args), c.code) << c.args[0] << " " << c.args[1];
    EXPECT_NE(err_.find(c.says), std::string::npos) << err_;
    EXPECT_EQ(out_, "");
  }
  EXPECT_TRUE(Rows().empty());
}

TEST_F(JournalPtyTest, WithoutARecordItSaysSoWithCodeTwo) {
  fs::remove(dir_ / "QV_CYC.CFG");
  // With no record, the plain run, --report and --json all exit with 2 and give the same stderr
  // line. No journal file is made.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--report"}, {"--json"}}) {
    EXPECT_EQ(Script(args), 2);
    EXPECT_EQ(err_, "qvjournal: no QV_CYC.CFG in the current folder; run qvsetup first\n");
  }
  EXPECT_FALSE(fs::exists(dir_ / "journal.sqlite"));
  // On a terminal, the chart's box says it first and waits for a key.
  PtyRun run(dir_, QVJOURNAL_PATH, PtyOptions{});
  // On a terminal the message box comes first and waits for a key before the program exits with 2.
  ASSERT_TRUE(run.WaitFor("CFG File not found, please run QVSETUP.EXE before using this program...")) << run.Output();
  run.Send("x");
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(run.Output().find("qvjournal: no QV_CYC.CFG in the current folder; run qvsetup first"), std::string::npos);
  EXPECT_TRUE(run.ModesRestored());
  EXPECT_FALSE(fs::exists(dir_ / "journal.sqlite"));
}

TEST_F(JournalPtyTest, TheJournalSitsBesideTheRecordGivenWithFile) {
  fs::create_directory(dir_ / "people");
  WriteRecord(dir_ / "people" / "anna.cfg", "03141971xAnna Example");
  EXPECT_EQ(Script({"--file", "people/anna.cfg", "--rate", "4,4,4", "--date", "2026-01-05"}), 0) << err_;
  // The journal is created in the folder of the record passed with --file, not in the current
  // folder.
  EXPECT_TRUE(fs::exists(dir_ / "people" / "journal.sqlite"));
  EXPECT_FALSE(fs::exists(dir_ / "journal.sqlite"));
  EXPECT_EQ(Script({"--file", "people/anna.cfg", "--report"}), 0);
  EXPECT_NE(out_.find("Journal of Anna Example, born 1971-03-14: 1 day rated"), std::string::npos) << out_;
}

TEST_F(JournalPtyTest, ReportsFromAMonthOfDays) {
  // A report with nothing rated shows 0 days and creates no file.
  EXPECT_EQ(Script({"--json"}), 0);  // nothing rated yet: no file is made
  EXPECT_NE(out_.find("\"days\": 0"), std::string::npos) << out_;
  EXPECT_FALSE(fs::exists(dir_ / "journal.sqlite"));
  for (int d = 1; d <= 31; ++d) {
    char date[16];
    std::snprintf(date, sizeof date, "2026-01-%02d", d);
    // Body is 1 + d % 5 and mood is 1 + 3d % 5: day 1 gives 2 and 4, day 2 gives 3 and 2. Mind is
    // always 3.
    const std::string ratings = std::to_string(1 + d % 5) + "," + std::to_string(1 + d * 3 % 5) + ",3";
    ASSERT_EQ(Script({"--rate", ratings, "--date", date}), 0) << err_;
  }
  EXPECT_EQ(Script({"--report"}), 0);
  EXPECT_NE(out_.find("Journal of Sample Name, born 1960-05-05: 31 days rated, 2026-01-01 to 2026-01-31."),
            std::string::npos)
      << out_;
  EXPECT_NE(out_.find("Your mind ratings are all the same"), std::string::npos) << out_;
  EXPECT_EQ(Script({"--json"}), 0);
  // Since the mind ratings never change, r for the intellectual cycle is null.
  EXPECT_NE(
      out_.find("\"name\": \"intellectual\",\n      \"rating\": \"mind\",\n      \"days\": 31,\n      \"r\": null,"),
      std::string::npos)
      << out_;
  const std::string first = out_;
  EXPECT_EQ(Script({"--json"}), 0);
  // Two runs must print the same JSON, so the p values do not change from one run to the next.
  EXPECT_EQ(out_, first) << "the same figures every time";
}

TEST_F(JournalPtyTest, AFileThatIsNotAJournalIsLeftAloneWithCodeFour) {
  const std::string diary = "Dear diary, today I felt fine.\n";
  // A plain text file stands where the journal should be.
  std::ofstream(dir_ / "journal.sqlite", std::ios::binary) << diary;
  const std::string why = " the journal journal.sqlite: it is not an SQLite database (it was left as it is)";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--rate", "1,1,1", "--date", "2026-01-05"}, {"--report"}}) {
    EXPECT_EQ(Script(args), 4);
    // The four-argument --rate run cannot write, and the one-argument --report run cannot read.
    // Both exit with 4.
    EXPECT_EQ(err_, "qvjournal: cannot " + std::string(args.size() == 1 ? "read" : "write") + why + "\n");
  }
  // The form says so before anything is asked, and puts the terminal back.
  PtyRun run(dir_, QVJOURNAL_PATH, PtyOptions{});
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 4);
  // The interactive form reports the write error before it asks for any rating, and exits with 4.
  EXPECT_NE(run.Output().find("qvjournal: cannot write" + why), std::string::npos) << run.Output();
  EXPECT_EQ(run.Output().find("Please rate"), std::string::npos);
  EXPECT_TRUE(run.ModesRestored());
  // The text file is left exactly as it was.
  EXPECT_EQ(qv::test::Slurp(dir_ / "journal.sqlite"), diary);
}

}  // namespace
