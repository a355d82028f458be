// SPDX-License-Identifier: MIT
// Whole chart runs on headless devices: the text screen, the window, the
// keys, the clock, the speaker and the record are all twins, so each path of
// the run is checked from the presence check to the last line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "chart/core/compute.h"
#include "chart/core/outlook.h"
#include "chart/draw/outlook_screen.h"
#include "chart/run/options.h"
#include "chart/run/run.h"
#include "chart/run/snapshot.h"
#include "common/record.h"
#include "platform/clock/virtual_clock.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/files/memory_record.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/headless_display.h"
#include "platform/keyboard/scripted_keyboard.h"
#include "platform/program/control.h"
#include "platform/sound/recording_speaker.h"
#include "support/scratch_dir.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A display that keeps a copy of every page it was shown.
class KeepingDisplay : public HeadlessDisplay {
 public:
  // Keeps a copy of each page presented, one byte per pixel; a page whose pixel at (300, 60) has
  // the text panel fill is taken as the outlook page and kept apart, so later pages do not
  // overwrite it.
  void Present(const uint8_t* pixels, const Palette& palette) override {
    HeadlessDisplay::Present(pixels, palette);
    shown_.assign(pixels, pixels + kScreenWidth * kScreenHeight);
    if (shown_[60 * kScreenWidth + 300] == kTextPanelFill) outlook_ = shown_;
  }
  // The last page shown with the outlook's title panel, or nothing.
  const std::vector<uint8_t>& Outlook() const { return outlook_; }
  // Reads the kept outlook page; at() throws when no outlook page was kept, so the test fails
  // instead of reading an empty vector.
  int At(int x, int y) const { return outlook_.at(static_cast<size_t>(y * kScreenWidth + x)); }

 private:
  std::vector<uint8_t> shown_, outlook_;
};

// Each test gets virtual devices wired together: the keyboard runs on the virtual clock, the
// console reads that keyboard and the program control, and the graph draws on the keeping display.
// Members are initialised in declaration order, so scratch_ precedes dir_, clock_ precedes keys_,
// and keys_ and control_ precede console_.
class ChartRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The break request is set through free functions, not through the fixture, so it is cleared
    // before and after each test to keep one test's break out of the next.
    ClearBreak();
    // The speaker is added to the clock's listeners; the test that builds its own devices repeats
    // this step.
    clock_.AddListener(&speaker_);
  }
  void TearDown() override { ClearBreak(); }
  // Replaces the in-memory record with these raw bytes; runs read it while source_ points at
  // memory_, which is the default.
  void WriteRecord(const std::string& bytes) { memory_ = MemoryRecord(bytes); }
  // A real record file in a folder of the test's own.
  RecordFile& FileRecord() {
    // Points runs at a file named QV_CYC.CFG in the scratch folder; nothing is written here, so a
    // test writes the file or leaves it missing.
    file_ = RecordFile((dir_ / "QV_CYC.CFG").string());
    source_ = &file_;
    return file_;
  }
  int Run(int adapter = kVGA, std::string snapshot = {}, bool text_chart = false) {
    // The adapter is what the display reports when detected; kVGA is the normal case and other
    // values take the failure paths.
    display_.SetDetect(adapter);
    // An empty snapshot path gives no snapshot writer, so the run waits for a key as a person
    // would; the other fields come from the fixture's members, which tests set before calling Run.
    ChartDevices d{.console = &console_,
                   .keys = &keys_,
                   .clock = &clock_,
                   .speaker = &speaker_,
                   .graph = &graph_,
                   .record = source_,
                   .control = &control_,
                   .snapshot = snapshot.empty() ? nullptr : PngSnapshot(std::move(snapshot), stderr),
                   .outlook_days = outlook_days_,
                   .compare = compare_,
                   .palette = palette_,
                   .shown = shown_,
                   .text_chart = text_chart};
    return RunChart(d);
  }
  int RunText() { return Run(kVGA, {}, /*text_chart=*/true); }

  // Zero days leaves the outlook out and shows the chart; tests set 31, 40 or 62 for the outlook.
  int outlook_days_ = 0;
  // Other people's charts for the outlook; the span does not own them, so they must outlive the
  // run.
  std::span<const ChartData> compare_;
  CurvePalette palette_ = CurvePalette::kStandard;
  std::function<void(const ChartData&)> shown_;
  test::ScratchDir scratch_{"qv_run"};
  const fs::path& dir_ = scratch_.path();
  MemoryRecord memory_;
  RecordFile file_;
  RecordSource* source_ = &memory_;
  ProgramControl control_;
  // The clock's day and the sample birth record give 12089 days alive, as LoadChart confirms
  // below.
  VirtualClock clock_{Date{1993, 6, 10, 4}};
  RecordingSpeaker speaker_;
  // Keys come from a queue the tests fill before running; StayOpen is used where no key is
  // scripted and something else must end the run.
  ScriptedKeyboard keys_{&clock_};
  Console console_{keys_, control_};
  KeepingDisplay display_;
  Graph graph_{&display_};
};

TEST_F(ChartRun, NormalRunEndsOnAClearScreenAtRowFour) {
  // The normal run: the 'x' key ends the wait, then the window closes, text mode returns, the
  // screen is cleared and the cursor is left at column 1, row 4.
  WriteRecord(RecordFileImage("05051960xSample Name"));
  keys_.Queue().Push('x');
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(display_.IsOpen());
  EXPECT_FALSE(graph_.InGraphicsMode());
  EXPECT_EQ(console_.WhereX(), 1);
  EXPECT_EQ(console_.WhereY(), 4);
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(console_.RowText(y), std::string(80, ' ')) << "row " << y;
  // The fanfare sounded: 802 tones and the silence after them.
  ASSERT_GE(speaker_.Calls().size(), 803u);
  // 2000 is the fanfare's first tone; the last recorded call, 0, is the silence that ends it.
  EXPECT_EQ(speaker_.Calls().front(), 2000);
  EXPECT_EQ(speaker_.Calls().back(), 0);
  // Graphics defaults gave palette entry 11 its normal value back.
  EXPECT_EQ(graph_.CurrentPalette()[11], 59);
}

TEST_F(ChartRun, AnExtendedKeyEndsTheWaitAndLeavesItsSecondCode) {
  WriteRecord(RecordFileImage("05051960xSample Name"));
  // An extended key enters the queue as two codes; the wait takes only the first, so 59 is still
  // queued for whatever reads the keyboard next.
  keys_.Queue().PushExtended(59);  // F1
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(keys_.Queue().Size(), 1u);
  EXPECT_EQ(keys_.Queue().Pop(), 59);
}

TEST_F(ChartRun, MissingRecordShowsTheBoxAndNoGraphics) {
  // With no record written, memory_ is empty and counts as missing: no window opens, the box's
  // text stands on row 4 and the cursor ends on row 11 after the space ends the wait.
  keys_.Queue().Push(' ');
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(display_.Opens(), 0);
  EXPECT_EQ(console_.RowText(4), "    CFG File not found, please run QVSETUP.EXE before using this program...     ");
  EXPECT_EQ(console_.WhereX(), 1);
  EXPECT_EQ(console_.WhereY(), 11);
}

TEST_F(ChartRun, ADirectoryOfTheRecordsNameCountsAsMissing) {
  FileRecord();
  // A directory where the record file should be counts as missing, giving the same ending on row
  // 11 without a window.
  fs::create_directory(dir_ / "QV_CYC.CFG");
  keys_.Queue().Push(' ');
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(display_.Opens(), 0);
  EXPECT_EQ(console_.WhereY(), 11);
}

TEST_F(ChartRun, WrongVideoPulsesOnAnEmptyScreenThenExplains) {
  WriteRecord(RecordFileImage("05051960xSample Name"));
  keys_.Queue().Push('x');
  // Adapter 1 is neither VGA nor EGA: the queued key ends the pulse on the empty screen, the two
  // lines on rows 2 and 3 explain, and nothing sounds.
  EXPECT_EQ(Run(/*CGA*/ 1), 0);
  EXPECT_TRUE(speaker_.Calls().empty());  // no chart, no fanfare
  EXPECT_EQ(console_.RowText(2).substr(0, 59), "QVCHART.EXE requires either a VGA or EGA graphics driver...");
  EXPECT_EQ(console_.RowText(3).substr(0, 64), "Please use the correct Quorvale program for your video driver...");
  EXPECT_EQ(console_.WhereY(), 4);
}

// One way the run fails: the record bytes, the adapter reported, the exit code, and the row and
// opening of the line that tells why.
struct FailureCase {
  const char* name;
  std::string bytes;
  int adapter;
  int exit_code;
  int row;             // where the telling line stands
  const char* prefix;  // how it begins
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ChartRunFailure : public ChartRun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ChartRunFailure, WritesItsLineAndEndsWithItsCode) {
  const FailureCase& c = GetParam();
  WriteRecord(c.bytes);
  EXPECT_EQ(Run(c.adapter), c.exit_code);
  EXPECT_FALSE(display_.IsOpen()) << "the window closes before the line is written";
  // rfind(prefix, 0) is 0 only when the row begins with the prefix.
  EXPECT_EQ(console_.RowText(c.row).rfind(c.prefix, 0), 0u) << console_.RowText(c.row);
  EXPECT_TRUE(speaker_.Calls().empty());
}

// A non-digit field, an empty file and month 13 share the line-160 message on row 2, so a month
// that ConvertField accepts is still rejected here; a 40-byte file is a short read and exits with
// 100; a birth date after the clock's day exits with 1 and explains on row 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChartRunFailure,
    ::testing::Values(FailureCase{"NoGraphicsHardware", RecordFileImage("05051960xSample Name"), grNotDetected, 1, 1,
                                  "Graphics init error: Graphics hardware not detected"},
                      FailureCase{"FieldNotANumber", RecordFileImage("0a051960xSample Name"), kVGA, 1, 2,
                                  "ErrorStat = TRUE --- LINE 160"},
                      FailureCase{"EmptyFile", "", kVGA, 1, 2, "ErrorStat = TRUE --- LINE 160"},
                      FailureCase{"MonthOutOfRange", RecordFileImage("13051960xSample Name"), kVGA, 1, 2,
                                  "ErrorStat = TRUE --- LINE 160"},
                      FailureCase{"PartialRecord", RecordFileImage("05051960xSample Name") + "abcd", kVGA, 100, 1,
                                  "Runtime error 100 at "},
                      FailureCase{"BirthAfterToday", RecordFileImage("06111993xSample Name"), kVGA, 1, 1,
                                  "The birth date"}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

TEST_F(ChartRun, ReadOnlyRecordFailsWithFive) {
  // A real record file made read-only: the run ends with 5 and row 1 starts with runtime error
  // 005.
  FileRecord();
  std::ofstream(dir_ / "QV_CYC.CFG", std::ios::binary) << RecordFileImage("05051960xSample Name");
  fs::permissions(dir_ / "QV_CYC.CFG", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(Run(), 5);
  EXPECT_EQ(console_.RowText(1).rfind("Runtime error 005 at ", 0), 0u);
}

TEST_F(ChartRun, SnapshotWritesThePictureInsteadOfWaiting) {
  // FileRecord only sets up the file member; source_ is pointed back at memory_ so the run reads
  // the bytes written there.
  FileRecord();
  WriteRecord(RecordFileImage("05051960xSample Name"));
  source_ = &memory_;
  const fs::path picture = dir_ / "chart.png";
  EXPECT_EQ(Run(kVGA, picture.string()), 0);
  EXPECT_FALSE(keys_.exhausted()) << "a snapshot run takes no key";
  ASSERT_TRUE(fs::exists(picture));
  std::ifstream in(picture, std::ios::binary);
  std::array<char, 8> magic{};
  in.read(magic.data(), magic.size());
  // A PNG file begins with one byte and then the letters "PNG", so bytes 1 to 3 identify the
  // picture's format.
  EXPECT_EQ(std::string(magic.data() + 1, 3), "PNG");
}

// ---- requests to end, acted on at the run's next step ------------------------

// A display whose window a person closes at a given moment.
class ClosingDisplay : public HeadlessDisplay {
 public:
  ClosingDisplay(ProgramControl& control, VirtualClock& clock, uint64_t at_ms)
      : control_(control), clock_(clock), at_ms_(at_ms) {}
  // Every page presented once the virtual clock reaches at_ms asks the program to end as a closed
  // window with code 0; the request repeats on later pages.
  void Present(const uint8_t* pixels, const Palette& palette) override {
    HeadlessDisplay::Present(pixels, palette);
    if (clock_.Millis() >= at_ms_) control_.RequestEnd(EndReason::kClosed, 0);
  }

 private:
  ProgramControl& control_;
  VirtualClock& clock_;
  uint64_t at_ms_;
};

TEST_F(ChartRun, ClosingTheWindowEndsTheRunInOrderAtItsNextStep) {
  struct Case {
    const char* name;
    uint64_t at_ms;
    bool fanfare;
  };
  // 2000 ms falls in the intro, before the fanfare, so no tone is recorded; 20000 ms falls in the
  // pulse, after the fanfare.
  const Case cases[] = {{"during the intro", 2000, false}, {"during the pulse", 20000, true}};
  for (const Case& c : cases) {
    // Each case builds its own devices, so its clock starts afresh and the fixture's devices stay
    // untouched.
    ProgramControl control;
    VirtualClock clock{Date{1993, 6, 10, 4}};
    RecordingSpeaker speaker;
    clock.AddListener(&speaker);
    ScriptedKeyboard keys{&clock};
    keys.StayOpen();  // no key comes: only the window ends it
    Console console{keys, control};
    ClosingDisplay display(control, clock, c.at_ms);
    Graph graph(&display);
    MemoryRecord record = MemoryRecord::WithText("05051960xSample Name");
    ChartDevices d{.console = &console,
                   .keys = &keys,
                   .clock = &clock,
                   .speaker = &speaker,
                   .graph = &graph,
                   .record = &record,
                   .control = &control};
    EXPECT_EQ(RunChart(d), 0) << c.name;
    EXPECT_FALSE(display.IsOpen()) << c.name;
    EXPECT_EQ(console.WhereY(), 4) << c.name << ": the end lines follow as after a key";
    // The request is made at a Present, and the run must act on it within one second of virtual
    // time.
    EXPECT_LT(clock.Millis(), c.at_ms + 1000) << c.name << ": acted on within a step";
    EXPECT_EQ(!speaker.Calls().empty(), c.fanfare) << c.name;
  }
}

TEST_F(ChartRun, BreakDuringThePulseEndsWith255AndTheCaretC) {
  WriteRecord(RecordFileImage("05051960xSample Name"));
  keys_.StayOpen();
  // The break is requested before the run starts and acted on during the pulse: exit 255, the
  // control marked aborted and "^C" at the start of row 1.
  RequestBreak();
  EXPECT_EQ(Run(), 255);
  EXPECT_FALSE(display_.IsOpen());
  EXPECT_TRUE(control_.Aborted());
  EXPECT_EQ(console_.RowText(1).substr(0, 2), "^C");
}

TEST_F(ChartRun, InputThatEndsDuringThePulseEndsTheRun) {
  WriteRecord(RecordFileImage("05051960xSample Name"));
  // The control reports that input ended with code 1 and this message; with the keyboard ended the
  // run stops with that code and keeps the message.
  control_.SetInputEnded(1, "qvchart: input ended");
  EXPECT_EQ(Run(), 1);  // no key scripted: the keyboard has ended
  EXPECT_FALSE(display_.IsOpen());
  EXPECT_EQ(control_.Message(), "qvchart: input ended");
}

// ---- the chart as a text screen ---------------------------------------------

// Notes the heading's colour at every delay of the clock.
class HeadingWatch : public TimeListener {
 public:
  // Watches the console cell at column 34, row 1 on each clock delay.
  explicit HeadingWatch(const Console& console) : console_(console) {}
  void Elapse(int ms) override {
    const int colour = console_.At(34, 1).attr.fg;
    // A colour is noted only while the cell holds 'Q' and only when it differs from the last one
    // noted, so the list holds each change once.
    if (console_.At(34, 1).ch == 'Q' && (colours.empty() || colours.back() != colour)) colours.push_back(colour);
    // Each 150 ms delay counts as one pulse step; with break_at_step at 0 no break is made, since
    // the count is at least 1 when compared.
    if (ms == 150 && ++pulse_steps == break_at_step) RequestBreak();
  }
  std::vector<int> colours;  // each change
  int pulse_steps = 0;
  int break_at_step = 0;  // the break key during this pulse step

 private:
  const Console& console_;
};

TEST_F(ChartRun, TheTextChartSoundsPulsesAndEndsLikeTheWindowRun) {
  WriteRecord(RecordFileImage("05051960xSample Name"));
  HeadingWatch watch(console_);
  clock_.AddListener(&watch);
  keys_.Queue().Push('x');
  EXPECT_EQ(RunText(), 0);
  EXPECT_EQ(display_.Opens(), 0) << "no graphics";
  // The fanfare as in the window, and one pulse cycle for the waiting key,
  // the heading in the pulse's colours: green, cyan, yellow, then white,
  // yellow, cyan, green, cyan, yellow.
  ASSERT_GE(speaker_.Calls().size(), 803u);
  EXPECT_EQ(speaker_.Calls().front(), 2000);
  // Six 150 ms steps make the one pulse cycle that the key ends.
  EXPECT_EQ(watch.colours, (std::vector<int>{10, 11, 14, 15, 14, 11, 10, 11, 14}));
  EXPECT_EQ(watch.pulse_steps, 6);
  // Then a clear screen and the two empty end lines.
  EXPECT_EQ(console_.WhereX(), 1);
  EXPECT_EQ(console_.WhereY(), 4);
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(console_.RowText(y), std::string(80, ' ')) << "row " << y;
}

TEST_F(ChartRun, ABreakDuringTheTextPulseEndsWith255AfterThePrompt) {
  WriteRecord(RecordFileImage("05051960xSample Name"));
  keys_.StayOpen();
  HeadingWatch watch(console_);
  // The break comes at the second step but is acted on only after the sixth, when the cycle ends.
  watch.break_at_step = 2;
  clock_.AddListener(&watch);
  EXPECT_EQ(RunText(), 255);
  EXPECT_EQ(watch.pulse_steps, 6) << "the cycle is finished first";
  // The chart stays, the break mark after the prompt, nothing scrolled.
  EXPECT_NE(console_.RowText(24).find("Press <ANY KEY> to exit Quorvale^C"), std::string::npos);
  EXPECT_NE(console_.RowText(1).find("Quorvale v2.2"), std::string::npos);
}

TEST_F(ChartRun, AFaultyRecordEndsTheTextChartWithItsLine) {
  // A field that does not convert ends the text chart with exit 1 and the line-160 message on row
  // 2, before any tone.
  WriteRecord(RecordFileImage("0a051960xSample Name"));
  EXPECT_EQ(RunText(), 1);
  EXPECT_EQ(console_.RowText(2).rfind("ErrorStat = TRUE --- LINE 160", 0), 0u);
  EXPECT_TRUE(speaker_.Calls().empty());
}

TEST(LoadChart, GivesTheChartOrWhatStopsIt) {
  MemoryRecord missing;
  // No record gives kMissing; the sample record gives kOk with 12089 days alive up to that day.
  EXPECT_EQ(LoadChart(missing, MakeDate(1993, 6, 10)).status, ChartLoad::Status::kMissing);
  MemoryRecord good = MemoryRecord::WithText("05051960xSample Name");
  const ChartLoad ok = LoadChart(good, MakeDate(1993, 6, 10));
  ASSERT_EQ(ok.status, ChartLoad::Status::kOk);
  EXPECT_EQ(ok.data.day.days_alive, 12089);
  MemoryRecord bad = MemoryRecord::WithText("0a051960xSample Name");
  const ChartLoad failed = LoadChart(bad, MakeDate(1993, 6, 10));
  EXPECT_EQ(failed.status, ChartLoad::Status::kFailed);
  EXPECT_EQ(failed.exit_code, 1);
  // The failed load's lines start with an empty one, matching the message's place on row 2 in the
  // failing runs above.
  EXPECT_EQ(failed.lines, (std::vector<std::string>{"", "ErrorStat = TRUE --- LINE 160"}));
  MemoryRecord unreadable = MemoryRecord::WithText("05051960xSample Name");
  // A source failing with 5 turns into exit code 5 and a single runtime-error line.
  unreadable.FailWith(5);
  const ChartLoad denied = LoadChart(unreadable, MakeDate(1993, 6, 10));
  EXPECT_EQ(denied.exit_code, 5);
  ASSERT_EQ(denied.lines.size(), 1u);
  EXPECT_EQ(denied.lines[0].rfind("Runtime error 005 at ", 0), 0u);
}

// ---- the outlook page in the run ----------------------------------------------

TEST_F(ChartRun, OutlookRunShowsTheOutlookPageThenPulses) {
  // With 31 outlook days the display keeps the page whose title panel matched; Sample Name's
  // critical day is filled on the zero line in day 5's column.
  WriteRecord(RecordFileImage("05051960xSample Name"));
  keys_.Queue().Push('x');
  outlook_days_ = 31;
  EXPECT_EQ(Run(), 0);
  ASSERT_FALSE(display_.Outlook().empty()) << "the outlook page was shown";
  EXPECT_GE(speaker_.Calls().size(), 803u) << "the fanfare";
  EXPECT_EQ(console_.WhereY(), 4) << "the end lines as after the chart";
  // Sample Name's first critical day, 15 June (intellectual).
  EXPECT_EQ(display_.At(OutlookX(5, 31), kOutlookZeroY), kCriticalFill);
  // With one person this spot beside day 6 must not have the physical colour; the next test
  // expects the second person's mark there.
  EXPECT_NE(display_.At(OutlookX(6, 31) + 3, kOutlookZeroY - 3), kCycleColours[0]);
}

TEST_F(ChartRun, OutlookRunOfTwoDrawsTheSecondPerson) {
  WriteRecord(RecordFileImage("05051960xSample Name"));
  keys_.Queue().Push('x');
  // Anna's chart is computed for the same day; compare_ points at this local, which lives until
  // the test ends.
  const ChartData anna = ComputeChartFromRecord("03141971xAnna Example", MakeDate(1993, 6, 10)).data;
  outlook_days_ = 31;
  compare_ = {&anna, 1};
  EXPECT_EQ(Run(), 0);
  ASSERT_FALSE(display_.Outlook().empty());
  // Anna Example's 16 June (physical): a hollow mark of hers.
  EXPECT_EQ(display_.At(OutlookX(6, 31) + 3, kOutlookZeroY - 3), kCycleColours[0]);
}

// The page is told once what the chart shows, as it comes on view: after
// the intro, before the fanfare; the outlook in its palette.
TEST_F(ChartRun, TheChartOnViewIsToldOnceWithItsData) {
  WriteRecord(RecordFileImage("05051960xSample Name"));
  // Days 0 show the chart and 31 the outlook; both runs share the fixture, so the speaker's calls
  // carry over from the first iteration to the second.
  for (const int days : {0, 31}) {
    keys_.Queue().Push('x');
    outlook_days_ = days;
    palette_ = CurvePalette::kColourBlind;
    std::vector<long> told;  // the days alive told, each with the sounds made since the start
    // The number of calls so far, so that only tones since this run's start are counted.
    const size_t sounds = speaker_.Calls().size();
    // The callback notes the days alive, how many tones this run has made (0: before the fanfare)
    // and palette entry 5, and checks that visual page 1 is on view.
    shown_ = [&](const ChartData& data) {
      told.push_back(data.day.days_alive);
      EXPECT_EQ(graph_.VisualPage(), 1) << "the drawn page is on view";
      told.push_back(static_cast<long>(speaker_.Calls().size() - sounds));
      told.push_back(graph_.CurrentPalette()[5]);
    };
    EXPECT_EQ(Run(), 0);
    // Entry 5 is the emotional curve's lime on the outlook; the chart
    // keeps its own colours.
    const long entry5 = days > 0 ? CurveColoursOf(CurvePalette::kColourBlind).values[1] : kDefaultPalette[5];
    // One call per run: a second call would add three more entries.
    EXPECT_EQ(told, (std::vector<long>{12089, 0, entry5})) << days << " days";
  }
}

// The cases show that --outlook defaults to 31 days and takes 7 to 62; --report, --json and --ics
// take 1 to 3660 and --ics needs --days; --days alone fails; --compare passes with --json or
// --outlook but not alone or with --snapshot only; --outlook cannot join --json or --report;
// --palette passes alone, with --outlook or with --snapshot and fails with --report, --json or
// --ics.
TEST(ChartOptions, OutlookOptionsAndTheirLimits) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    int days = 0;
  };
  const Case cases[] = {
      {{"--outlook"}, true, 31},
      {{"--outlook", "--days", "7"}, true, 7},
      {{"--outlook", "--days=62", "--snapshot", "o.png"}, true, 62},
      {{"--outlook", "--days", "6"}, false},
      {{"--outlook", "--days", "63"}, false},
      {{"--report", "--days", "3660"}, true, 3660},
      {{"--json", "--days", "1"}, true, 1},
      {{"--json", "--days", "3661"}, false},
      {{"--json", "--days", "99999"}, false},
      {{"--json", "--days", "0"}, false},
      {{"--json", "--days", "x"}, false},
      {{"--json", "--days", "-5"}, false},
      {{"--json", "--days", "12345678901"}, false},
      {{"--json", "--days"}, false},
      {{"--days", "5"}, false},
      {{"--ics", "a.ics", "--days", "5"}, true, 5},
      {{"--ics", "a.ics", "--days", "5", "--report"}, true, 5},
      {{"--ics", "a.ics"}, false},
      {{"--ics", "a.ics", "--days", "5", "--outlook"}, false},
      {{"--ics", "a.ics", "--days", "5", "--snapshot", "x.png"}, false},
      {{"--ics", "--days", "5"}, false},
      {{"--compare", "b.cfg"}, false},
      {{"--compare", "b.cfg", "--snapshot", "x.png"}, false},
      {{"--compare", "b.cfg", "--json"}, true},
      {{"--compare", "b.cfg", "--outlook"}, true, 31},
      {{"--compare="}, false},
      {{"--outlook", "--json"}, false},
      {{"--report", "--outlook"}, false},
      {{"--file", "x.cfg"}, true},
      {{"--file"}, false},
      {{"--file="}, false},
      {{"--outlook", "--palette", "colour-blind"}, true, 31},
      {{"--palette=standard"}, true},
      {{"--palette", "colour-blind", "--snapshot", "c.png"}, true},
      {{"--palette", "colour-blind", "--report"}, false},
      {{"--json", "--palette", "standard"}, false},
      {{"--ics", "a.ics", "--days", "5", "--palette", "colour-blind"}, false},
      {{"--outlook", "--palette", "red"}, false},
      {{"--outlook", "--palette"}, false},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"qvchart"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // argv starts with the program name, as main would receive it.
    const ParsedOptions parsed = ParseChartOptions(static_cast<int>(argv.size()), argv.data());
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_EQ(parsed.error.empty(), c.ok) << line << parsed.error;
    if (c.ok) {
      // Accepted cases with neither --days nor --outlook expect 0 days.
      EXPECT_EQ(parsed.options.days, c.days) << line;
    }
  }
  // --file and --compare take their value either after a blank or after '='.
  const char* argv[] = {"qvchart", "--file", "people/anna.cfg", "--compare=bob.cfg", "--json"};
  const ParsedOptions parsed = ParseChartOptions(5, argv);
  EXPECT_EQ(parsed.options.record_path, "people/anna.cfg");
  EXPECT_EQ(parsed.options.compare_paths, std::vector<std::string>{"bob.cfg"});
}

// Up to eight people in the reports and three on the outlook; --find and
// --top only where they mean something, with the message that says why.
TEST(ChartOptions, PeopleFindAndTopAndTheirLimits) {
  // Builds n options --compare=p0.cfg, --compare=p1.cfg and so on.
  auto compares = [](int n) {
    std::vector<std::string> args;
    for (int i = 0; i < n; ++i) args.push_back("--compare=p" + std::to_string(i) + ".cfg");
    return args;
  };
  struct Case {
    std::vector<std::string> args;
    std::string says;  // empty: accepted
    std::optional<FindKind> find = std::nullopt;
    int top = 0;
  };
  // Appends b to a copy of a.
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The record counts as one person: 7 compares make 8 and pass, 8 make 9 and fail; the outlook
  // takes the record and 2 more. --top takes 1 to 3660 and only with --find best; --find values
  // match exactly, and repeating the same value is allowed while a different one is not.
  const std::vector<Case> cases = {
      {with({"--json", "--days", "3"}, compares(7)), ""},
      {with({"--report"}, compares(7)), ""},
      {with({"--ics", "a.ics", "--days", "3"}, compares(7)), ""},
      {with({"--json", "--days", "3"}, compares(8)),
       "at most 8 people: the record and up to 7 --compare (9 people given)"},
      {with({"--report"}, compares(12)), "(13 people given)"},
      {with({"--outlook"}, compares(2)), ""},
      {with({"--outlook", "--snapshot", "o.png"}, compares(2)), ""},
      {with({"--outlook"}, compares(3)), "the outlook draws at most 3 people"},
      {with({"--outlook", "--show", "text"}, compares(3)), "the outlook draws at most 3 people"},
      {{"--report", "--days", "31", "--find", "clear"}, "", FindKind::kClear},
      {{"--json", "--days=31", "--find=critical"}, "", FindKind::kCritical},
      {{"--ics", "a.ics", "--days", "31", "--find", "best"}, "", FindKind::kBest},
      {{"--report", "--days", "31", "--find", "best", "--top", "1"}, "", FindKind::kBest, 1},
      {{"--report", "--days", "31", "--top", "3660", "--find", "best"}, "", FindKind::kBest, 3660},
      {{"--report", "--days", "31", "--find", "best", "--find", "best"}, "", FindKind::kBest},
      {{"--report", "--days", "31", "--find", "best", "--top", "0"}, "--top takes 1 to 3660 days (0 given)"},
      {{"--report", "--days", "31", "--find", "best", "--top", "3661"}, "--top takes 1 to 3660 days (3661 given)"},
      {{"--report", "--days", "31", "--find", "best", "--top", "-1"}, "'-1' is not a number of days for --top"},
      {{"--report", "--days", "31", "--find", "best", "--top"}, "option --top needs a number"},
      {{"--report", "--days", "31", "--top", "3"}, "--top needs --find best"},
      {{"--report", "--days", "31", "--find", "clear", "--top", "3"}, "--top needs --find best"},
      {{"--report", "--days", "31", "--find", "worst"}, "'worst' is not a kind of day for --find"},
      {{"--report", "--days", "31", "--find", "Best"}, "'Best' is not a kind of day for --find"},
      {{"--report", "--days", "31", "--find"}, "option --find needs one of clear, best or critical"},
      {{"--report", "--days", "31", "--find", "best", "--find", "clear"}, "--find is given twice"},
      {{"--report", "--find", "clear"}, "--find needs --days N"},
      {{"--ics", "a.ics", "--find", "clear"}, "--ics needs --days"},
      {{"--outlook", "--find", "clear"}, "--find cannot be used with --outlook"},
      {{"--find", "clear"}, "--find needs --report, --json or --ics"},
      {{"--find", "clear", "--snapshot", "x.png"}, "--find needs --report, --json or --ics"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"qvchart"};
    std::string line;
    for (const std::string& a : c.args) {
      // The pointers stay valid because c.args is not changed while argv is in use.
      argv.push_back(a.c_str());
      line += a + " ";
    }
    const ParsedOptions parsed = ParseChartOptions(static_cast<int>(argv.size()), argv.data());
    if (c.says.empty()) {
      EXPECT_EQ(parsed.error, "") << line;
      EXPECT_EQ(parsed.options.find, c.find) << line;
      EXPECT_EQ(parsed.options.top, c.top) << line;
    } else {
      // Only a part of the message is matched, so the wording around that part may change.
      EXPECT_NE(parsed.error.find(c.says), std::string::npos) << line << "\n" << parsed.error;
    }
  }
  const std::vector<std::string> eight = with({"--report"}, compares(7));
  std::vector<const char*> argv{"qvchart"};
  for (const std::string& a : eight) argv.push_back(a.c_str());
  const ParsedOptions parsed = ParseChartOptions(static_cast<int>(argv.size()), argv.data());
  ASSERT_EQ(parsed.options.compare_paths.size(), 7u);
  EXPECT_EQ(parsed.options.compare_paths[0], "p0.cfg");
  EXPECT_EQ(parsed.options.compare_paths[6], "p6.cfg") << "in the order given";

  const char* blind[] = {"qvchart", "--outlook", "--palette", "colour-blind"};
  EXPECT_EQ(ParseChartOptions(4, blind).options.palette, CurvePalette::kColourBlind);
  const char* plain[] = {"qvchart", "--outlook"};
  // Without --palette the option is left unset.
  EXPECT_FALSE(ParseChartOptions(2, plain).options.palette);
}

TEST_F(ChartRun, TheTextOutlookPagesOnAKeyAndEndsAfterTheLast) {
  WriteRecord(RecordFileImage("05051960xSample Name"));
  // 40 days fill three text pages; each page waits for one key and the key on the last page ends
  // the outlook, so 'd' stays queued.
  outlook_days_ = 40;  // three pages
  for (uint8_t k : {'a', 'b', 'c'}) keys_.Queue().Push(k);
  keys_.Queue().Push('d');  // left over: the last page took the third key
  EXPECT_EQ(RunText(), 0);
  EXPECT_EQ(keys_.Queue().Size(), 1u);
  EXPECT_EQ(console_.WhereY(), 4) << "the end lines, as after the chart";
  ASSERT_GE(speaker_.Calls().size(), 803u) << "the fanfare, once";
  // Exactly one 2100 tone: the fanfare sounds once for the run, not once per page.
  EXPECT_EQ(std::count(speaker_.Calls().begin(), speaker_.Calls().end(), 2100), 1);
}

TEST_F(ChartRun, EscEndsTheTextOutlookAtOnce) {
  WriteRecord(RecordFileImage("05051960xSample Name"));
  outlook_days_ = 62;
  // Key 27 is Esc: it ends the 62-day outlook at its first page, and 'x' stays queued.
  keys_.Queue().Push(27);
  keys_.Queue().Push('x');
  EXPECT_EQ(RunText(), 0);
  EXPECT_EQ(keys_.Queue().Size(), 1u);
}

}  // namespace
}  // namespace qv
