// Whole chart runs on headless devices: the text screen, the window, the
// keys, the clock and the speaker are all twins, so each path of the run is
// checked from the presence check to the last line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "chart/run.h"
#include "common/record.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/headless_display.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string RecordImage(const std::string& text) {
  const auto bytes = RecordBytesFromText(text);
  return std::string(bytes.begin(), bytes.end());
}

class ChartRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qv_run_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_ = fs::current_path();
    fs::current_path(dir_);
    clock_.SetListener(&speaker_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  void WriteRecord(const std::string& bytes) {
    std::ofstream(dir_ / "QV_CYC.CFG", std::ios::binary) << bytes;
  }
  int Run(int adapter = kVGA, std::string snapshot = {}) {
    display_.SetDetect(adapter);
    ChartDevices d;
    d.console = &console_;
    d.keys = &keys_;
    d.clock = &clock_;
    d.speaker = &speaker_;
    d.graph = &graph_;
    d.snapshot_path = std::move(snapshot);
    return RunChart(d);
  }

  fs::path dir_, old_;
  VirtualClock clock_{Date{1993, 6, 10, 4}};
  RecordingSpeaker speaker_;
  ScriptedKeyboard keys_{&clock_};
  Console console_{keys_};
  HeadlessDisplay display_;
  Graph graph_{&display_};
};

TEST_F(ChartRun, NormalRunEndsOnAClearScreenAtRowFour) {
  WriteRecord(RecordImage("05051960xSample Name"));
  keys_.Queue().Push('x');
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(display_.IsOpen());
  EXPECT_FALSE(graph_.InGraphicsMode());
  EXPECT_EQ(console_.WhereX(), 1);
  EXPECT_EQ(console_.WhereY(), 4);
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(console_.RowText(y), std::string(80, ' ')) << "row " << y;
  // The fanfare sounded: 802 tones and the silence after them.
  ASSERT_GE(speaker_.Calls().size(), 803u);
  EXPECT_EQ(speaker_.Calls().front(), 2000);
  EXPECT_EQ(speaker_.Calls().back(), 0);
  // Graphics defaults gave palette entry 11 its normal value back.
  EXPECT_EQ(graph_.CurrentPalette()[11], 59);
}

TEST_F(ChartRun, AnExtendedKeyEndsTheWaitAndLeavesItsSecondCode) {
  WriteRecord(RecordImage("05051960xSample Name"));
  keys_.Queue().PushExtended(59);  // F1
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(keys_.Queue().Size(), 1u);
  EXPECT_EQ(keys_.Queue().Pop(), 59);
}

TEST_F(ChartRun, MissingRecordShowsTheBoxAndNoGraphics) {
  keys_.Queue().Push(' ');
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(display_.Opens(), 0);
  EXPECT_EQ(console_.RowText(4), "    CFG File not found, please run QVSETUP.EXE before using this program...     ");
  EXPECT_EQ(console_.WhereX(), 1);
  EXPECT_EQ(console_.WhereY(), 11);
}

TEST_F(ChartRun, ADirectoryOfTheRecordsNameCountsAsMissing) {
  fs::create_directory(dir_ / "QV_CYC.CFG");
  keys_.Queue().Push(' ');
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(display_.Opens(), 0);
  EXPECT_EQ(console_.WhereY(), 11);
}

TEST_F(ChartRun, WrongVideoPulsesOnAnEmptyScreenThenExplains) {
  WriteRecord(RecordImage("05051960xSample Name"));
  keys_.Queue().Push('x');
  EXPECT_EQ(Run(/*CGA*/ 1), 0);
  EXPECT_TRUE(speaker_.Calls().empty());  // no chart, no fanfare
  EXPECT_EQ(console_.RowText(2).substr(0, 59), "QVCHART.EXE requires either a VGA or EGA graphics driver...");
  EXPECT_EQ(console_.RowText(3).substr(0, 64),
            "Please use the correct Quorvale program for your video driver...");
  EXPECT_EQ(console_.WhereY(), 4);
}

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
  EXPECT_EQ(console_.RowText(c.row).rfind(c.prefix, 0), 0u) << console_.RowText(c.row);
  EXPECT_TRUE(speaker_.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChartRunFailure,
    ::testing::Values(
        FailureCase{"NoGraphicsHardware", RecordImage("05051960xSample Name"), grNotDetected, 1, 1,
                    "Graphics init error: Graphics hardware not detected"},
        FailureCase{"FieldNotANumber", RecordImage("0a051960xSample Name"), kVGA, 1, 2,
                    "ErrorStat = TRUE --- LINE 160"},
        FailureCase{"EmptyFile", "", kVGA, 1, 2, "ErrorStat = TRUE --- LINE 160"},
        FailureCase{"MonthOutOfRange", RecordImage("13051960xSample Name"), kVGA, 1, 2,
                    "ErrorStat = TRUE --- LINE 160"},
        FailureCase{"PartialRecord", RecordImage("05051960xSample Name") + "abcd", kVGA, 100, 1,
                    "Runtime error 100 at "},
        FailureCase{"BirthAfterToday", RecordImage("06111993xSample Name"), kVGA, 1, 1, "The birth date"}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

TEST_F(ChartRun, ReadOnlyRecordFailsWithFive) {
  WriteRecord(RecordImage("05051960xSample Name"));
  fs::permissions(dir_ / "QV_CYC.CFG", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(Run(), 5);
  EXPECT_EQ(console_.RowText(1).rfind("Runtime error 005 at ", 0), 0u);
}

TEST_F(ChartRun, SnapshotWritesThePictureInsteadOfWaiting) {
  WriteRecord(RecordImage("05051960xSample Name"));
  const fs::path picture = dir_ / "chart.png";
  EXPECT_EQ(Run(kVGA, picture.string()), 0);
  EXPECT_FALSE(keys_.exhausted()) << "a snapshot run takes no key";
  ASSERT_TRUE(fs::exists(picture));
  std::ifstream in(picture, std::ios::binary);
  std::array<char, 8> magic{};
  in.read(magic.data(), magic.size());
  EXPECT_EQ(std::string(magic.data() + 1, 3), "PNG");
}

}  // namespace
}  // namespace qv
