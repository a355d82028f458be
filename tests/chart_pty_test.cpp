// The real qvchart in a pseudo-terminal without a display, as a person
// runs it over SSH or on a console: the test plays the terminal, answering
// its queries as a terminal that shows sixel or kitty pictures, or none,
// would; reads what the program draws; types keys and sends signals.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pty_run.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// What a terminal answers to the queries it understands.
struct TerminalKind {
  bool answers = true;  // false: a terminal that says nothing at all
  bool sixel = false;
  bool kitty = false;
};

std::function<std::string(std::string_view)> Answering(TerminalKind t) {
  auto carry = std::make_shared<std::string>();
  return [t, carry](std::string_view piece) {
    if (!t.answers) return std::string();
    const std::string text = *carry + std::string(piece);
    std::string reply;
    size_t done = 0;
    auto answer = [&](std::string_view query, std::string_view with) {
      for (size_t at = text.find(query); at != std::string::npos; at = text.find(query, at + 1)) {
        if (at + query.size() <= carry->size()) continue;  // answered with the last piece
        reply += with;
        done = std::max(done, at + query.size());
      }
    };
    answer("\x1b_Gi=31,", t.kitty ? "\x1b_Gi=31;OK\x1b\\" : "");
    answer("\x1b[16t", t.kitty ? "\x1b[6;20;9t" : "");
    answer("\x1b[5n", "\x1b[0n");
    answer("\x1b[c", t.sixel ? "\x1b[?63;1;2;4;6;9;15;16;22;28c" : t.kitty ? "\x1b[?62;c" : "\x1b[?64;1;2;6;22c");
    const size_t keep = std::max(done, text.size() > 16 ? text.size() - 16 : 0);
    *carry = text.substr(keep);
    return reply;
  };
}

class ChartPty : public ::testing::Test {
 protected:
  ChartPty() {
    dir_ = fs::temp_directory_path() / ("qvchart_pty_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string record(36, '\0');
    record[0] = 20;
    record.replace(1, 20, "05051960xSample Name");
    std::ofstream(dir_ / "QV_CYC.CFG", std::ios::binary) << record;
  }
  ~ChartPty() override { fs::remove_all(dir_); }

  PtyRun Run(TerminalKind terminal, std::vector<std::string> args = {}, unsigned short cols = 100,
             unsigned short rows = 35) {
    PtyOptions o;
    o.cols = cols;
    o.rows = rows;
    o.width_px = static_cast<unsigned short>(cols * 6 + 4);  // xterm's 6 x 13 font and border
    o.height_px = static_cast<unsigned short>(rows * 13 + 4);
    o.args = {"--date", "1993-06-10"};
    o.args.insert(o.args.end(), args.begin(), args.end());
    o.answer = Answering(terminal);
    return PtyRun(dir_, QVCHART_PATH, std::move(o));
  }
  fs::path dir_;
};

int Count(const std::string& text, std::string_view what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(ChartPty, APlainTerminalGetsTheTextScreen) {
  for (bool answers : {true, false}) {
    TerminalKind t;
    t.answers = answers;
    PtyRun run = Run(t);
    ASSERT_TRUE(run.WaitFor("BioRhythm Chart for")) << answers;
    ASSERT_TRUE(run.WaitFor("Press <ANY KEY> to exit Quorvale")) << answers;
    EXPECT_NE(run.Output().find("Sample"), std::string::npos);
    EXPECT_EQ(run.Output().find("\x1bP"), std::string::npos) << "no pictures";
    run.Send("x");
    const int status = run.Finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(run.ModesRestored());
    const std::string& out = run.Output();
    EXPECT_EQ(out.substr(out.size() - 10), "\x1b[0m\x1b[?25h");
  }
}

TEST_F(ChartPty, CtrlCOnTheTextScreenEndsWith255) {
  PtyRun run = Run(TerminalKind{});
  ASSERT_TRUE(run.WaitFor("Press <ANY KEY> to exit Quorvale"));
  run.Send("\x03");
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_NE(run.Output().find("^C"), std::string::npos);
  EXPECT_TRUE(run.ModesRestored());
}

// The whole run as pictures: a key typed during the intro ends the pulse
// after its first cycle, as in the window.
TEST_F(ChartPty, ASixelTerminalGetsTheRunAsPicturesAndThenItsScreenBack) {
  TerminalKind t;
  t.sixel = true;
  PtyRun run = Run(t);
  ASSERT_TRUE(run.WaitFor("\x1bP"));  // the first sixel picture
  run.Send("x");
  const int status = run.Finish(60000);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(run.ModesRestored());
  const std::string& out = run.Output();
  // Updates paced by the terminal's answers, one status query each.
  const int updates = Count(out, "\x1b[5n");
  EXPECT_GT(updates, 20) << "the intro's frames, the chart, the fanfare and the pulse";
  EXPECT_GE(Count(out, "\x1bP"), updates);
  // The last update (a pulse step) is small beside the largest (the chart).
  size_t largest = 0, last_start = 0, last_end = 0;
  for (size_t at = out.find("\x1b[?2026h"); at != std::string::npos; at = out.find("\x1b[?2026h", at + 1)) {
    last_start = at;
    last_end = out.find("\x1b[5n", at);
    ASSERT_NE(last_end, std::string::npos);
    largest = std::max(largest, last_end - at);
  }
  EXPECT_LT((last_end - last_start) * 3, largest);
  // Then the screen is cleared and the text screen's end lines follow.
  const std::string tail = out.substr(last_end);
  EXPECT_EQ(tail.find("\x1bP"), std::string::npos);
  EXPECT_NE(tail.find("\x1b[H\x1b[2J"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 10 - 3), "\x1b[0m\x1b[?25h\x1b[c") << "the answers still owed are read";
  EXPECT_EQ(out.find("Press <ANY KEY>"), std::string::npos) << "no text screen";
}

TEST_F(ChartPty, AKittyTerminalGetsImagesItIsToldToForget) {
  TerminalKind t;
  t.kitty = true;
  PtyRun run = Run(t);
  ASSERT_TRUE(run.WaitFor("\x1b_Ga=T,"));
  run.Send("x");
  const int status = run.Finish(60000);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string& out = run.Output();
  const size_t image = out.find("\x1b_Ga=T,");
  EXPECT_NE(out.find("q=2", image), std::string::npos);
  const size_t removed = out.rfind("\x1b_Ga=d,d=A");
  ASSERT_NE(removed, std::string::npos);
  EXPECT_EQ(out.find("\x1b_Ga=T,", removed), std::string::npos);
  EXPECT_TRUE(run.ModesRestored());
}

TEST_F(ChartPty, TerminationDuringThePicturesLeavesNothingBehind) {
  TerminalKind t;
  t.sixel = true;
  PtyRun run = Run(t);
  ASSERT_TRUE(run.WaitFor("\x1b[5n"));
  ASSERT_TRUE(run.WaitFor("\x1bP", 15000, run.Output().rfind("\x1b[5n")));  // in the middle of it
  const size_t before = run.Output().size();
  run.Signal(SIGTERM);
  const int status = run.Finish();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(run.ModesRestored());
  const std::string tail = run.Output().substr(before);
  const size_t end = tail.find("\x1b\\\x1b[?2026l");  // the picture cut off is ended first
  ASSERT_NE(end, std::string::npos);
  EXPECT_NE(tail.find("\x1b[H\x1b[2J", end), std::string::npos);
  EXPECT_NE(tail.find("\x1b[?25h", end), std::string::npos);
}

TEST_F(ChartPty, PicturesAskedForByName) {
  {  // a terminal that shows none: told so, nothing drawn
    PtyRun run = Run(TerminalKind{}, {"--show", "pictures"});
    const int status = run.Finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(run.Output().find("--show sixel"), std::string::npos) << run.Output();
    EXPECT_EQ(run.Output().find("BioRhythm"), std::string::npos);
  }
  {  // the kind named is used even where the terminal says nothing
    TerminalKind silent;
    silent.answers = false;
    PtyRun run = Run(silent, {"--show", "sixel"});
    ASSERT_TRUE(run.WaitFor("\x1bP"));
    run.Signal(SIGTERM);
    EXPECT_NE(run.Finish(), -1);
  }
  {  // the text screen, though the terminal shows pictures
    TerminalKind t;
    t.sixel = true;
    PtyRun run = Run(t, {"--show", "text"});
    ASSERT_TRUE(run.WaitFor("BioRhythm Chart for"));
    EXPECT_EQ(run.Output().find("\x1b[c"), std::string::npos) << "nothing asked";
    run.Send("x");
    EXPECT_NE(run.Finish(), -1);
  }
}

TEST_F(ChartPty, ASmallTerminalIsToldSoAndNothingIsDrawn) {
  PtyRun run = Run(TerminalKind{}, {}, 70, 20);
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(run.Output().find("at least 80 columns by 25 rows"), std::string::npos) << run.Output();
  EXPECT_EQ(run.Output().find('\x1b'), std::string::npos);
}

TEST_F(ChartPty, ReportsNeverLoadThePictureModule) {
  for (const char* mode : {"--json", "--report"}) {
    PtyOptions o;
    o.args = {"--date", "1993-06-10", mode};
    o.env = {{"LD_DEBUG", "files"}};
    PtyRun run(dir_, QVCHART_PATH, std::move(o));
    const int status = run.Finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(run.Output().find("Sample Name"), std::string::npos);
    EXPECT_EQ(run.Output().find("qv-chafa"), std::string::npos) << mode;
    EXPECT_EQ(run.Output().find("libglib"), std::string::npos) << mode;
  }
}

}  // namespace
}  // namespace qv
