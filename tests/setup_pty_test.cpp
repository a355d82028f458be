// The real qvsetup in a pseudo-terminal of 80 x 25: typing an entry, the
// break key, a closed terminal, ended input and a terminal that is too small.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pty_run.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

PtyRun RunSetup(const fs::path& dir, unsigned short cols, unsigned short rows, bool stdin_closed = false) {
  PtyOptions options;
  options.cols = cols;
  options.rows = rows;
  options.stdin_closed = stdin_closed;
  return PtyRun(dir, QVSETUP_PATH, std::move(options));
}

class SetupPtyTest : public ::testing::Test {
 protected:
  SetupPtyTest() {
    dir_ = fs::temp_directory_path() / ("qvsetup_pty_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~SetupPtyTest() override { fs::remove_all(dir_); }
  std::string Record() {
    std::ifstream in(dir_ / "QV_CYC.CFG", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool RecordExists() { return fs::exists(dir_ / "QV_CYC.CFG"); }
  fs::path dir_;
};

TEST_F(SetupPtyTest, TypedEntryBecomesTheRecord) {
  PtyRun run = RunSetup(dir_, 80, 25);
  ASSERT_TRUE(run.WaitFor("Please enter your first & last name: ")) << run.Output();
  // Backspace, a cursor key and a function key on the way.
  run.Send("Xy\x7f\x7fSample\x1b[D\x1bOP Name\r");
  ASSERT_TRUE(run.WaitFor("Please enter your Birth Month (2 digits): "));
  run.Send("05\r");
  ASSERT_TRUE(run.WaitFor("Please enter your Birth Date (2 digits): "));
  run.Send("05\r");
  ASSERT_TRUE(run.WaitFor("Please enter your Birth Year (4 digits): "));
  run.Send("1960\r");
  ASSERT_TRUE(run.WaitFor("Operation Complete!"));
  run.Send("x");
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string want(36, '\0');
  want[0] = 20;
  want.replace(1, 20, "05051960xSample Name");
  EXPECT_EQ(Record(), want);
  EXPECT_TRUE(run.ModesRestored());
  const std::string& out = run.Output();
  EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos);  // the normal screen, not the alternate one
  EXPECT_EQ(out.substr(out.size() - 10), "\x1b[0m\x1b[?25h");
}

TEST_F(SetupPtyTest, CtrlCEndsWith255AndWritesNothing) {
  PtyRun run = RunSetup(dir_, 80, 25);
  ASSERT_TRUE(run.WaitFor("first & last name"));
  run.Send("Sam\x03");
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_NE(run.Output().find("^C"), std::string::npos);
  EXPECT_FALSE(RecordExists());
  EXPECT_TRUE(run.ModesRestored());
}

TEST_F(SetupPtyTest, EndedInputEndsWithoutARecord) {
  PtyRun run = RunSetup(dir_, 80, 25, /*stdin_closed=*/true);
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(run.Output().find("qvsetup: input ended, nothing was written"), std::string::npos);
  EXPECT_FALSE(RecordExists());
}

TEST_F(SetupPtyTest, ClosedTerminalEndsTheProgram) {
  PtyRun run = RunSetup(dir_, 80, 25);
  ASSERT_TRUE(run.WaitFor("first & last name"));
  run.Send("Sam");
  run.CloseTerminal();
  const int status = run.Finish();
  ASSERT_NE(status, -1);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(RecordExists());
}

TEST_F(SetupPtyTest, TerminationSignalsPutTheTerminalBack) {
  for (int sig : {SIGTERM, SIGSEGV}) {
    PtyRun run = RunSetup(dir_, 80, 25);
    ASSERT_TRUE(run.WaitFor("first & last name"));
    run.Signal(sig);
    const int status = run.Finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(run.ModesRestored()) << sig;
  }
}

TEST_F(SetupPtyTest, SmallTerminalGetsOneMessageAndNothingDrawn) {
  PtyRun run = RunSetup(dir_, 70, 20);
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(run.Output().find("at least 80 columns by 25 rows"), std::string::npos) << run.Output();
  EXPECT_EQ(run.Output().find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace qv
