// SPDX-License-Identifier: MIT
// The real qvchart in a pseudo-terminal without a display, as a person
// runs it over SSH or on a console: the test plays the terminal, answering
// its queries as a terminal that shows sixel or kitty pictures, or none,
// would (and keeping a kitty terminal's images as it would); reads what the
// program draws, directly or through a slow link like SSH; types keys and
// sends signals.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pty_run.h"
#include "support/kitty_command.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A kitty terminal's images as far as the program can leave something
// behind: the images it holds, those it shows, an upload in progress (the
// image more pieces go to), and a graphics command not yet ended. Commands
// are taken as kitty takes them: while an upload is in progress, any command
// that sends data is more of it.
struct KittyImages {
  std::set<uint32_t> images;
  std::set<uint32_t> shown;
  uint32_t loading = 0;
  std::string open;  // an APC begun and not ended; "" when none
  bool Clean() const { return images.empty() && shown.empty() && loading == 0 && open.empty(); }

  // Takes one command (between ESC _ G and ESC \); gives its answer.
  std::string Take(const std::string& command) {
    const test::KittyCommand keys(command);
    auto num = [&](const char* k) { return keys.Number(k); };
    const std::string a = keys.Text("a", "t");
    const uint32_t id = num("i");
    const bool more = keys.Text("m") == "1";
    if (a == "t" || a == "T" || a == "q") {
      if (loading != 0) {  // more of the upload in progress
        const bool exists = images.count(loading) != 0;
        std::string answer;
        if (!exists) answer = "EILSEQ:More payload loading refers to non-existent image";
        if (exists && !more) {
          images.erase(loading);  // ended short: the data does not fit
          answer = "ENODATA:Insufficient image data";
        }
        if (!exists || !more) loading = 0;
        return a == "q" && id ? "\x1b_Gi=" + std::to_string(id) + ";" + answer + "\x1b\\" : "";
      }
      if (a == "q") return id ? "\x1b_Gi=" + std::to_string(id) + ";OK\x1b\\" : "";
      if (id == 0) return "";  // no image to load (the empty last piece, when nothing is loading)
      images.insert(id);
      if (more) loading = id;
      if (a == "T") shown.insert(id);
    } else if (a == "p") {
      if (images.count(id)) shown.insert(id);
    } else if (a == "d") {
      const std::string d = keys.Text("d");
      if (d == "a" || d == "A") shown.clear();
      if (d == "i" || d == "I") shown.erase(id);
      if (d == "I") images.erase(id);
      if (d == "A") std::erase_if(images, [&](uint32_t i) { return !shown.count(i) && i != loading; });
    }
    return "";
  }
  // Takes the output as it arrives; gives the answers.
  std::string Feed(std::string_view piece) {
    const std::string text = open + std::string(piece);
    open.clear();
    std::string answers;
    size_t at = 0;
    for (;;) {
      const size_t apc = text.find("\x1b_G", at);
      const size_t clear = text.find("\x1b[2J", at);
      if (clear < apc) {
        shown.clear();  // a cleared screen shows no image
        at = clear + 4;
        continue;
      }
      if (apc == std::string::npos) break;
      const size_t end = text.find("\x1b\\", apc);
      if (end == std::string::npos) {
        open = text.substr(apc);  // ended by a later piece
        return answers;
      }
      answers += Take(text.substr(apc + 3, end - apc - 3));
      at = end + 2;
    }
    // A sequence cut off at the end of the piece is looked at again with
    // the next.
    const size_t esc = text.rfind('\x1b');
    if (esc != std::string::npos && esc >= at) {
      const std::string tail = text.substr(esc);
      if (std::string_view("\x1b_G").starts_with(tail) || std::string_view("\x1b[2J").starts_with(tail)) open = tail;
    }
    return answers;
  }
};

// What a terminal answers to the queries it understands.
struct TerminalKind {
  bool answers = true;  // false: a terminal that says nothing at all
  bool sixel = false;
  bool kitty = false;
  std::string version;     // the answer to XTVERSION, "" for none
  std::string attributes;  // the device attributes, when not the usual ones
  std::shared_ptr<KittyImages> images = std::make_shared<KittyImages>();
};

std::function<std::string(std::string_view)> Answering(TerminalKind t) {
  auto carry = std::make_shared<std::string>();
  return [t, carry](std::string_view piece) {
    if (!t.answers) return std::string();
    std::string reply = t.kitty ? t.images->Feed(piece) : std::string();
    const std::string text = *carry + std::string(piece);
    size_t done = 0;
    auto answer = [&](std::string_view query, std::string_view with) {
      for (size_t at = text.find(query); at != std::string::npos; at = text.find(query, at + 1)) {
        if (at + query.size() <= carry->size()) continue;  // answered with the last piece
        reply += with;
        done = std::max(done, at + query.size());
      }
    };
    answer("\x1b[16t", t.kitty ? "\x1b[6;20;9t" : "");
    answer("\x1b[>0q", t.version.empty() ? "" : "\x1bP>|" + t.version + "\x1b\\");
    answer("\x1b[5n", "\x1b[0n");
    const std::string da = !t.attributes.empty() ? t.attributes
                           : t.sixel             ? "\x1b[?63;1;2;4;6;9;15;16;22;28c"
                           : t.kitty             ? "\x1b[?62;c"
                                                 : "\x1b[?64;1;2;6;22c";
    answer("\x1b[c", da);
    const size_t keep = std::max(done, text.size() > 16 ? text.size() - 16 : 0);
    *carry = text.substr(keep);
    return reply;
  };
}

TerminalKind Xterm() {
  TerminalKind t;
  t.sixel = true;
  t.version = "XTerm(379)";
  return t;
}
TerminalKind Kitty() {
  TerminalKind t;
  t.kitty = true;
  t.version = "kitty(0.26.5)";
  return t;
}

// SSH over a slow line: 100 kB a second, 50 ms each way, a 256 kB buffer.
constexpr SlowLink kSlowLink{100 * 1000, 256 * 1024, 50};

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
             unsigned short rows = 35, SlowLink link = {}, std::vector<std::pair<std::string, std::string>> env = {},
             const char* term = "xterm-256color") {
    PtyOptions o;
    o.cols = cols;
    o.rows = rows;
    o.width_px = static_cast<unsigned short>(cols * 6 + 4);  // xterm's 6 x 13 font and border
    o.height_px = static_cast<unsigned short>(rows * 13 + 4);
    o.args = {"--date", "1993-06-10"};
    o.args.insert(o.args.end(), args.begin(), args.end());
    o.answer = Answering(terminal);
    o.link = link;
    o.env = std::move(env);
    o.term = term;
    return PtyRun(dir_, QVCHART_PATH, std::move(o));
  }
  fs::path dir_;
};

int Count(const std::string& text, std::string_view what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The updates sent, each from the start of its synchronized output to its
// status query, by size.
std::vector<size_t> Updates(const std::string& out, size_t from = 0) {
  std::vector<size_t> sizes;
  for (size_t at = out.find("\x1b[?2026h", from); at != std::string::npos; at = out.find("\x1b[?2026h", at + 1)) {
    const size_t end = out.find("\x1b[5n", at);
    if (end == std::string::npos) break;
    sizes.push_back(end - at);
  }
  return sizes;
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

// The text screen's notice for a terminal made too small ends its line, so
// that the shell's prompt after the program starts on a line of its own.
TEST_F(ChartPty, TheTextScreensResizeNoticeLeavesTheNextLineFree) {
  PtyRun run = Run(TerminalKind{});
  ASSERT_TRUE(run.WaitFor("Press <ANY KEY> to exit Quorvale"));
  run.Resize(70, 20);
  const std::string notice = "qvchart: make the terminal 80 x 25 or more (now 70 x 20)";
  ASSERT_TRUE(run.WaitFor(notice));
  run.Send("x");
  ASSERT_NE(run.Finish(), -1);
  // (The terminal's own output processing may add a carriage return.)
  const std::string& out = run.Output();
  const size_t after = out.find(notice) + notice.size();
  EXPECT_EQ(out.find_first_not_of('\r', after), out.find('\n', after)) << out.substr(after, 20);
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
  const std::vector<size_t> updates = Updates(out);
  EXPECT_GT(updates.size(), 20u) << "the intro's frames, the chart, the fanfare and the pulse";
  EXPECT_GE(Count(out, "\x1bP"), static_cast<int>(updates.size()));
  // The last update (a pulse step) is small beside the largest (the chart).
  EXPECT_LT(updates.back() * 3, *std::max_element(updates.begin(), updates.end()));
  // Then the screen is cleared and the text screen's end lines follow.
  const std::string tail = out.substr(out.rfind("\x1b[5n"));
  EXPECT_EQ(tail.find("\x1bP"), std::string::npos);
  EXPECT_NE(tail.find("\x1b[H\x1b[2J"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 10 - 3), "\x1b[0m\x1b[?25h\x1b[c") << "the answers still owed are read";
  EXPECT_EQ(out.find("Press <ANY KEY>"), std::string::npos) << "no text screen";
}

TEST_F(ChartPty, AKittyTerminalGetsCompressedImagesItIsToldToForget) {
  const TerminalKind t = Kitty();
  PtyRun run = Run(t);
  ASSERT_TRUE(run.WaitFor("\x1b_Ga=t,"));
  run.Send("x");
  const int status = run.Finish(60000);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string& out = run.Output();
  const size_t image = out.find("\x1b_Ga=t,");
  EXPECT_NE(out.find("o=z", image), std::string::npos);
  EXPECT_NE(out.find("q=2", image), std::string::npos);
  EXPECT_EQ(out.find("\x1b_Ga=T,"), std::string::npos);
  EXPECT_TRUE(t.images->Clean()) << t.images->images.size() << " images, " << t.images->shown.size() << " shown, "
                                 << *t.images->images.begin() << " " << out.substr(out.rfind("\x1b[5n"));
  EXPECT_TRUE(run.ModesRestored());
}

// Over a slow link as over SSH: the intro's frames and the pulse's steps
// are small, the pulse keeps to what such a link carries, and a key ends
// the run with little more written, leaving nothing on the screen.
TEST_F(ChartPty, OverASlowLinkOnlyChangesTravelAndAKeyEndsItSoon) {
  struct Case {
    const char* name;
    TerminalKind terminal;
    size_t intro_frame;  // the most an intro frame may take
    size_t pulse_step;   // the most a pulse step may take, its colour seen before
  };
  const Case cases[] = {{"kitty", Kitty(), 64 * 1024, 1024}, {"xterm", Xterm(), 64 * 1024, 4 * 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyRun run = Run(c.terminal, {}, 100, 35, kSlowLink);
    // The intro's eleven seconds, the chart, the fanfare and the pulse.
    run.Pump(17000);
    const std::vector<size_t> updates = Updates(run.Output());
    const size_t chart = static_cast<size_t>(std::max_element(updates.begin(), updates.end()) - updates.begin());
    ASSERT_GT(chart, 2u) << "intro frames came first";
    ASSERT_GT(updates.size(), chart + 15) << "the pulse goes on " << chart << " " << updates.size();
    for (size_t i = 1; i < chart; ++i) EXPECT_LE(updates[i], c.intro_frame) << "intro frame " << i;
    // (After the fanfare's three colours and the pulse's first cycle, each
    // colour has been seen.)
    for (size_t i = chart + 10; i < updates.size(); ++i) EXPECT_LE(updates[i], c.pulse_step) << "pulse step " << i;
    // A key: little more is written, and the program ends. What follows the
    // key is at most the update in progress (finished where the link takes
    // it at once: the relay's buffer does) and the removal of the pictures.
    const size_t before = run.BytesWritten();
    run.Send("x");
    run.WaitSent();
    const auto sent = std::chrono::steady_clock::now();
    const int status = run.Finish(20000);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_LE(run.BytesWritten() - before, c.intro_frame);
    RecordProperty(std::string(c.name) + "_key_to_exit_ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(run.Ended() - sent).count()));
    EXPECT_TRUE(c.terminal.images->Clean());
    EXPECT_EQ(run.LateInput(), "") << "an answer left for the shell";
    const std::string& out = run.Output();
    EXPECT_NE(out.find("\x1b[H\x1b[2J", out.rfind("\x1b[5n")), std::string::npos) << "the screen cleared last";
  }
}

// A run ended any way while an image is on its way over a slow link: over
// one with little buffer the program is still writing it, and cuts it off
// the way the protocol allows; over one with a large buffer (as SSH has) it
// has written it all, and waits for the terminal's last answers, which come
// after it. Either way nothing is left on the screen, and no answer comes
// after the program has ended, for the shell to read.
TEST_F(ChartPty, EndedMidUploadNothingIsLeft) {
  constexpr SlowLink kShortBuffer{30 * 1000, 8 * 1024, 50};
  struct Case {
    const char* name;
    int signal;  // 0: Ctrl-C typed
    SlowLink link;
  };
  const Case cases[] = {{"SIGTERM, cut off", SIGTERM, kShortBuffer},
                        {"SIGTERM, answers awaited", SIGTERM, kSlowLink},
                        {"SIGHUP", SIGHUP, kSlowLink},
                        {"SIGQUIT", SIGQUIT, kShortBuffer},
                        {"Ctrl-C (seen when the intro is over)", 0, kShortBuffer}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalKind t = Kitty();
    PtyRun run = Run(t, {}, 100, 35, c.link);
    for (int i = 0; i < 4000 && t.images->loading == 0; ++i) run.Pump(5);
    ASSERT_NE(t.images->loading, 0u) << "an upload on its way";
    if (c.signal) {
      run.Signal(c.signal);
    } else {
      run.Send("\x03");
    }
    const int status = run.Finish(20000);
    ASSERT_NE(status, -1);
    if (c.signal) {
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), c.signal);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 255);
    }
    EXPECT_TRUE(t.images->Clean()) << t.images->images.size() << " images, " << t.images->shown.size()
                                   << " shown, loading " << t.images->loading;
    EXPECT_TRUE(run.ModesRestored());
    EXPECT_EQ(run.LateInput(), "") << "an answer left for the shell";
  }
}

// A kitty terminal left in the middle of an upload by some other program
// (killed outright, or after it had the image deleted): the run ends that
// upload and shows its pictures, not the text screen.
TEST_F(ChartPty, ATerminalLeftMidUploadStillShowsPictures) {
  struct Case {
    const char* name;
    bool image_deleted;  // the other program deleted the image being loaded
    bool in_a_piece;     // it stopped in the middle of a piece
  };
  const Case cases[] = {
      {"killed between pieces", false, false}, {"killed in a piece", false, true}, {"its image deleted", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalKind t = Kitty();
    t.images->loading = 5;
    if (!c.image_deleted) t.images->images.insert(5);
    if (c.in_a_piece) t.images->open = "\x1b_Gm=1;AAAAAAAA";
    PtyRun run = Run(t);
    ASSERT_TRUE(run.WaitFor("\x1b_Ga=p,", 15000)) << run.Output().substr(0, 300);
    run.Signal(SIGTERM);
    ASSERT_NE(run.Finish(), -1);
    EXPECT_TRUE(t.images->Clean());
  }
}

TEST_F(ChartPty, TerminationDuringThePicturesLeavesNothingBehind) {
  TerminalKind t;
  t.sixel = true;
  PtyRun run = Run(t);
  ASSERT_TRUE(run.WaitFor("\x1b[?2026h"));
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

// A terminal resized while it pulses gets the picture laid out again at its
// new size, whole, at once.
TEST_F(ChartPty, AResizeLaysThePictureOutAgain) {
  PtyRun run = Run(Xterm());
  run.Pump(13000);  // the intro's eleven seconds, the chart, the fanfare: it pulses
  const std::vector<size_t> updates = Updates(run.Output());
  const size_t chart = *std::max_element(updates.begin(), updates.end());
  run.Resize(130, 45);
  ASSERT_TRUE(run.WaitFor("\x1b[H\x1b[2J", 5000, run.Output().size()));
  const size_t cleared = run.Output().rfind("\x1b[H\x1b[2J");
  ASSERT_TRUE(run.WaitFor("\x1b[5n", 5000, cleared));
  // Sent whole at once: larger than the chart was at the old size.
  const std::string whole = run.Output().substr(cleared, run.Output().find("\x1b[5n", cleared) - cleared);
  EXPECT_GT(whole.size(), chart);
  int pixel_rows = 0;  // the sixel parts, in pixel rows, left to right
  for (size_t at = whole.find("\"1;1;"); at != std::string::npos; at = whole.find("\"1;1;", at + 1))
    pixel_rows += std::stoi(whole.substr(whole.find(';', at + 5) + 1));
  EXPECT_GE(pixel_rows, (45 - 2) * 13 - 13) << "all its rows";
  run.Signal(SIGTERM);
  EXPECT_NE(run.Finish(), -1);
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
  {  // a kind the terminal answers without: told so, nothing drawn, 1
    struct Case {
      const char* kind;
      TerminalKind terminal;
      const char* line;
    };
    const Case cases[] = {{"sixel", TerminalKind{}, "qvchart: this terminal does not show sixel pictures"},
                          {"sixel", Kitty(), "qvchart: this terminal does not show sixel pictures"},
                          {"kitty", Xterm(), "qvchart: this terminal does not show kitty pictures"}};
    for (const Case& c : cases) {
      PtyRun run = Run(c.terminal, {"--show", c.kind});
      const int status = run.Finish();
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 1) << c.kind;
      EXPECT_NE(run.Output().find(c.line), std::string::npos) << run.Output();
      EXPECT_EQ(run.Output().find("\x1b[2J"), std::string::npos) << "nothing drawn";
      EXPECT_TRUE(run.ModesRestored());
    }
  }
  {  // the kind named is used where the terminal says nothing
    TerminalKind silent;
    silent.answers = false;
    PtyRun run = Run(silent, {"--show", "sixel"});
    ASSERT_TRUE(run.WaitFor("\x1bP0"));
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

// Under tmux or GNU screen: nothing that they take for a title is sent, the
// text screen is shown as anywhere, and kitty pictures asked for by name
// are refused with a line.
TEST_F(ChartPty, UnderAMultiplexerNoKittyQueryAndTheTextScreen) {
  TerminalKind tmux;
  tmux.version = "tmux 3.3a";
  tmux.attributes = "\x1b[?1;2c";
  struct Case {
    const char* term;
    std::vector<std::pair<std::string, std::string>> env;
  };
  const Case cases[] = {{"tmux-256color", {{"TMUX", "/tmp/tmux-0/default,1,0"}, {"TERM_PROGRAM", "iTerm.app"}}},
                        {"screen-256color", {{"STY", "1234.pts-0.host"}, {"KITTY_WINDOW_ID", "1"}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    {
      PtyRun run = Run(tmux, {}, 100, 35, {}, c.env, c.term);
      ASSERT_TRUE(run.WaitFor("Press <ANY KEY> to exit Quorvale"));
      run.Send("x");
      ASSERT_NE(run.Finish(), -1);
      EXPECT_EQ(run.Output().find("\x1b_"), std::string::npos);
      EXPECT_EQ(run.Output().find("\x1bP"), std::string::npos);
    }
    for (const char* kind : {"kitty", "iterm2"}) {
      PtyRun run = Run(tmux, {"--show", kind}, 100, 35, {}, c.env, c.term);
      const int status = run.Finish();
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 1);
      EXPECT_NE(run.Output().find(std::string(kind) + " pictures do not pass through a terminal multiplexer"),
                std::string::npos)
          << run.Output();
      EXPECT_EQ(run.Output().find("\x1b_"), std::string::npos);
    }
  }
}

// Pictures need pixels, not 80 x 25 cells: xterm's own 80 x 24 shows them;
// the text screen still needs 80 x 25 and says so, having drawn nothing.
TEST_F(ChartPty, PicturesAt80x24AndTheTextScreenNeeds80x25) {
  {
    PtyRun run = Run(Xterm(), {}, 80, 24);
    ASSERT_TRUE(run.WaitFor("\x1bP0"));
    run.Signal(SIGTERM);
    EXPECT_NE(run.Finish(), -1);
    EXPECT_EQ(run.Output().find("at least 80 columns"), std::string::npos);
  }
  PtyRun run = Run(TerminalKind{}, {}, 70, 20);
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(run.Output().find("at least 80 columns by 25 rows"), std::string::npos) << run.Output();
  EXPECT_EQ(run.Output().find("\x1b[2J"), std::string::npos) << "nothing drawn";
  EXPECT_EQ(run.Output().find("BioRhythm"), std::string::npos);
  EXPECT_TRUE(run.ModesRestored());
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
