// SPDX-License-Identifier: MIT
// The real qvsetup in a pseudo-terminal of 80 x 25: typing an entry, the
// break key, a closed terminal, ended input and a terminal that is too small.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pty_run.h"
#include "support/scratch_dir.h"

namespace {

using qv::PtyOptions;
using qv::PtyRun;

namespace fs = std::filesystem;

class SetupPtyTest : public ::testing::Test {
 protected:
  // Reads the whole default record; only meaningful once the program has ended and closed it.
  std::string Record() { return qv::test::Slurp(dir_ / "QV_CYC.CFG"); }
  bool RecordExists() { return fs::exists(dir_ / "QV_CYC.CFG"); }
  // With the name entered: types the birth month, day and year at their
  // prompts and waits for the form's completion.
  static ::testing::AssertionResult TypeBirthDate(PtyRun& run, const char* month, const char* day, const char* year) {
    // Full prompt texts are matched; each answer is sent only after its prompt has appeared, so no
    // key is typed ahead of the field that reads it.
    const std::pair<const char*, const char*> fields[] = {{"Please enter your Birth Month (2 digits): ", month},
                                                          {"Please enter your Birth Date (2 digits): ", day},
                                                          {"Please enter your Birth Year (4 digits): ", year}};
    for (const auto& [prompt, typed] : fields) {
      if (!run.WaitFor(prompt)) return ::testing::AssertionFailure() << "no prompt " << prompt << "\n" << run.Output();
      run.Send(std::string(typed) + "\r");
    }
    // Returning success here means the record is written but the program still waits for a key;
    // callers send one and then Finish.
    if (!run.WaitFor("Operation Complete!")) return ::testing::AssertionFailure() << "not completed\n" << run.Output();
    return ::testing::AssertionSuccess();
  }
  // dir_ refers into scratch_, so scratch_ must stay declared first: members are initialised in
  // declaration order.
  qv::test::ScratchDir scratch_{"qvsetup_pty"};
  const fs::path& dir_ = scratch_.path();
};

TEST_F(SetupPtyTest, TypedEntryBecomesTheRecord) {
  // Default options give the 80 x 25 terminal, and the scratch folder is the working directory, so
  // the record lands at dir_/QV_CYC.CFG.
  PtyRun run(dir_, QVSETUP_PATH, PtyOptions{});
  ASSERT_TRUE(run.WaitFor("Please enter your first & last name: ")) << run.Output();
  // Backspace, a cursor key and a function key on the way.
  run.Send("Xy\x7f\x7fSample\x1b[D\x1bOP Name\r");
  ASSERT_TRUE(TypeBirthDate(run, "05", "05", "1960"));
  // Any key ends the completion wait.
  run.Send("x");
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Expected 36-byte record: byte 0 is the entry's length (20, the size of "05051960xSample
  // Name"), then the entry, the rest zeros. "Xy" and two backspaces leave nothing, and the test
  // expects the cursor key and the F1 sequence to add nothing.
  std::string want(36, '\0');
  want[0] = 20;
  want.replace(1, 20, "05051960xSample Name");
  EXPECT_EQ(Record(), want);
  EXPECT_TRUE(run.ModesRestored());
  const std::string& out = run.Output();
  EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos);  // the normal screen, not the alternate one
  // The last 10 bytes must be exactly the attribute reset (4 bytes) and show-cursor (6 bytes), so
  // nothing is drawn after the terminal is put back.
  EXPECT_EQ(out.substr(out.size() - 10), "\x1b[0m\x1b[?25h");
}

// Types the four fields, each when its prompt has come.
void TypeEntry(PtyRun& run, const char* name, const char* month, const char* day, const char* year) {
  // Prompts are matched by their endings. ASSERT_TRUE in this void helper returns from the helper
  // only; the failure is recorded and the caller goes on.
  for (const auto& [prompt, value] : {std::pair{"first & last name: ", name}, std::pair{"Month (2 digits): ", month},
                                      std::pair{"Date (2 digits): ", day}, std::pair{"Year (4 digits): ", year}}) {
    ASSERT_TRUE(run.WaitFor(prompt)) << run.Output();
    run.Send(std::string(value) + "\r");
  }
}

TEST_F(SetupPtyTest, FileOptionWritesTheRecordThere) {
  fs::create_directory(dir_ / "people");
  // The relative path is resolved against dir_, the program's working directory.
  PtyRun run(dir_, QVSETUP_PATH, PtyOptions{.args = {"--file", "people/anna.cfg"}});
  TypeEntry(run, "Anna Example", "03", "14", "1971");
  ASSERT_TRUE(run.WaitFor("Operation Complete!")) << "the completion check finds the file it wrote";
  run.Send("x");
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string record = qv::test::Slurp(dir_ / "people" / "anna.cfg");
  ASSERT_EQ(record.size(), 36u);
  EXPECT_EQ(record.substr(1, 21), "03141971xAnna Example");
  // With --file given, the default record is not written at all.
  EXPECT_FALSE(RecordExists());

  // A folder that is not there: the old error number, nothing written.
  PtyRun lost(dir_, QVSETUP_PATH, PtyOptions{.args = {"--file=nowhere/bob.cfg"}});
  TypeEntry(lost, "Bob", "01", "02", "1980");
  const int lost_status = lost.Finish();
  ASSERT_TRUE(WIFEXITED(lost_status)) << lost_status;
  EXPECT_EQ(WEXITSTATUS(lost_status), 3);
  EXPECT_NE(lost.Output().find("Runtime error 003"), std::string::npos);

  // The current folder removed while the form is open: the same, and why.
  fs::create_directory(dir_ / "gone");
  // Started inside dir_/gone; removing it after the first prompt leaves the program in a deleted
  // folder, so the later write fails.
  PtyRun gone(dir_ / "gone", QVSETUP_PATH, PtyOptions{});
  ASSERT_TRUE(gone.WaitFor("Please enter your first & last name"));
  fs::remove(dir_ / "gone");
  TypeEntry(gone, "Gone Folder", "05", "05", "1960");
  const int gone_status = gone.Finish();
  ASSERT_TRUE(WIFEXITED(gone_status)) << gone_status;
  EXPECT_EQ(WEXITSTATUS(gone_status), 3);
  EXPECT_NE(gone.Output().find("Runtime error 003"), std::string::npos);
  // Besides the number, a line naming the cause.
  EXPECT_NE(gone.Output().find("qvsetup: cannot write QV_CYC.CFG: no such folder"), std::string::npos);
}

TEST_F(SetupPtyTest, WrongArgumentsEndWithTwo) {
  // A --file with no path, an empty path, an unknown option and a surplus argument: each is
  // refused before any form, with status 2 and the usage hint, so no prompt is waited for.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--file"}, {"--file="}, {"--bogus"}, {"--file", "a.cfg", "extra"}}) {
    PtyRun run(dir_, QVSETUP_PATH, PtyOptions{.args = args});
    const int status = run.Finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 2) << args[0];
    EXPECT_NE(run.Output().find("Try 'qvsetup --help' for more information."), std::string::npos) << run.Output();
  }
}

TEST_F(SetupPtyTest, CtrlCEndsWith255AndWritesNothing) {
  PtyRun run(dir_, QVSETUP_PATH, PtyOptions{});
  ASSERT_TRUE(run.WaitFor("first & last name"));
  // In raw mode the 0x03 byte reaches the program as the break, after "Sam" is in the field.
  run.Send("Sam\x03");
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 255);
  // The break is echoed as ^C.
  EXPECT_NE(run.Output().find("^C"), std::string::npos);
  EXPECT_FALSE(RecordExists());
  EXPECT_TRUE(run.ModesRestored());
}

TEST_F(SetupPtyTest, EndedInputEndsWithoutARecord) {
  // The input is already ended at start: exit 1 with the message and no record.
  PtyRun run(dir_, QVSETUP_PATH, PtyOptions{.stdin_closed = true});
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(run.Output().find("qvsetup: input ended, nothing was written"), std::string::npos);
  EXPECT_FALSE(RecordExists());
}

TEST_F(SetupPtyTest, ClosedTerminalEndsTheProgram) {
  PtyRun run(dir_, QVSETUP_PATH, PtyOptions{});
  ASSERT_TRUE(run.WaitFor("first & last name"));
  run.Send("Sam");
  // The terminal closes with the name half typed. The test only requires that the run ends without
  // status 0 and writes nothing; exit or signal are both allowed.
  run.CloseTerminal();
  const int status = run.Finish();
  ASSERT_NE(status, -1);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(RecordExists());
}

TEST_F(SetupPtyTest, TerminationSignalsPutTheTerminalBack) {
  // Each signal must still kill the program with that same signal, and the terminal modes must be
  // put back before it dies.
  for (int sig : {SIGTERM, SIGSEGV}) {
    PtyRun run(dir_, QVSETUP_PATH, PtyOptions{});
    ASSERT_TRUE(run.WaitFor("first & last name"));
    run.Signal(sig);
    const int status = run.Finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(run.ModesRestored()) << sig;
  }
}

TEST_F(SetupPtyTest, SmallTerminalGetsOneMessageAndNothingDrawn) {
  // 70 x 20 is under the 80 x 25 minimum: one message, exit 1, and not a single escape byte drawn.
  PtyRun run(dir_, QVSETUP_PATH, PtyOptions{.cols = 70, .rows = 20});
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(run.Output().find("at least 80 columns by 25 rows"), std::string::npos) << run.Output();
  EXPECT_EQ(run.Output().find('\x1b'), std::string::npos);
}

TEST_F(SetupPtyTest, PipedEntryWritesTheRecordAndEndsWellWhenTheInputEnds) {
  // All four answers arrive at once; the input then ends at the completion wait, which counts as
  // the key, so exit 0 and no "nothing was written" message.
  PtyRun run(dir_, QVSETUP_PATH, PtyOptions{.stdin_text = "Piped Name\r05\r05\r1960\r"});
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(run.Output().find("nothing was written"), std::string::npos);
  // substr(1, 19) skips the length byte.
  EXPECT_EQ(Record().substr(1, 19), "05051960xPiped Name");
}

TEST_F(SetupPtyTest, AltWithAKeyIsIgnoredByTheFormAndEscStillClears) {
  PtyRun run(dir_, QVSETUP_PATH, PtyOptions{});
  ASSERT_TRUE(run.WaitFor("first & last name"));
  usleep(300000);        // the chirp
  run.Send("Junk\x1b");  // a lone Esc clears the line
  // A second pause so the lone Esc is read by itself; the test takes an Esc arriving with the next
  // byte as one Alt key.
  usleep(300000);
  run.Send("Sam\x1bx\r");  // Esc and x together are Alt-x: ignored
  ASSERT_TRUE(TypeBirthDate(run, "05", "05", "1960"));
  run.Send("x");
  ASSERT_TRUE(WIFEXITED(run.Finish()));
  // Byte 0 is 12, the length of "05051960xSam": "Junk" was cleared and the Alt-x added nothing.
  EXPECT_EQ(Record().substr(0, 13), std::string("\x0c") + "05051960xSam");
}

TEST_F(SetupPtyTest, SuspendAndResumeTakeRawModeBackAndDrawAgain) {
  PtyRun run(dir_, QVSETUP_PATH, PtyOptions{.as_job = true});
  ASSERT_TRUE(run.WaitFor("first & last name"));
  usleep(300000);  // the chirp
  run.Send("Sam");
  usleep(300000);
  run.Signal(SIGTSTP);
  // WaitStopped must see the stop before the modes are checked.
  ASSERT_TRUE(run.WaitStopped());
  EXPECT_TRUE(run.ModesRestored()) << "the shell gets its terminal back while stopped";
  // Cleared so the WaitFor calls below match only what is drawn after SIGCONT, not the first
  // drawing.
  run.ClearOutput();
  run.Signal(SIGCONT);
  ASSERT_TRUE(run.WaitFor("first & last name")) << "the whole form drawn again";
  EXPECT_NE(run.Output().find("Sam"), std::string::npos) << "with what was typed";
  // After the resume the terminal must be in raw mode again.
  EXPECT_TRUE(run.Raw());
  run.Send("\x03");
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
}

TEST_F(SetupPtyTest, ResizingBelow80x25ShowsANoticeAndGrowingBackDrawsTheForm) {
  PtyRun run(dir_, QVSETUP_PATH, PtyOptions{});
  ASSERT_TRUE(run.WaitFor("first & last name"));
  usleep(300000);  // the chirp
  run.Send("Sam");
  usleep(300000);
  run.Resize(60, 20);
  // The notice names the new size.
  ASSERT_TRUE(run.WaitFor("qvsetup: make the terminal 80 x 25 or more (now 60 x 20)")) << run.Output();
  // Cleared so the check below sees only output after the notice.
  run.ClearOutput();
  run.Send("my");  // typed while small: kept
  // Time for the program to draw, were it going to.
  usleep(200000);
  EXPECT_EQ(run.Output().find("my"), std::string::npos) << "nothing drawn while too small";
  run.Resize(100, 30);
  ASSERT_TRUE(run.WaitFor("first & last name"));
  // "Sam" plus "my" typed while small: the kept keys show up in the redrawn field.
  ASSERT_TRUE(run.WaitFor("Sammy"));
  run.Send("\r");
  // Enter accepts the name and moves on, so the field still works after the resize.
  ASSERT_TRUE(run.WaitFor("Birth Month"));
  run.Send("\x03");
  ASSERT_TRUE(WIFEXITED(run.Finish()));
}

TEST_F(SetupPtyTest, TerminalsThatCannotShowTheForm) {
  {
    // A terminal that cannot place the cursor: exit 1 and nothing drawn.
    PtyRun run(dir_, QVSETUP_PATH, PtyOptions{.term = "dumb"});
    const int status = run.Finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(run.Output().find("cannot place the cursor"), std::string::npos) << run.Output();
    EXPECT_EQ(run.Output().find('\x1b'), std::string::npos) << "nothing drawn";
  }
  {
    // A locale without UTF-8: the frame and texts in plain ASCII.
    PtyRun run(dir_, QVSETUP_PATH, PtyOptions{.locale = "C"});
    ASSERT_TRUE(run.WaitFor("first & last name"));
    // In the C locale the frame is drawn with '#'.
    ASSERT_TRUE(run.WaitFor("########"));
    run.Send("\x03");
    ASSERT_TRUE(WIFEXITED(run.Finish()));
    // Every output byte must be below 0x80.
    for (char c : run.Output()) ASSERT_LT(static_cast<unsigned char>(c), 0x80u) << "a byte outside ASCII";
  }
}

}  // namespace
