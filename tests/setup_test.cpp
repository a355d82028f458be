// SPDX-License-Identifier: MIT
// The set-up program driven headless: banner, every refused entry with its
// message and sounds, the record written, the outcome screens and the ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/record.h"
#include "platform/clock/virtual_clock.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/keyboard/scripted_keyboard.h"
#include "platform/sound/recording_speaker.h"
#include "setup/setup.h"
#include "support/scratch_dir.h"
#include "tests/console_test_util.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The console's starting attribute; a finished run leaves the console back on it.
constexpr TextAttr kNormal{7, 0, false};

using test::Slurp;

// Drives RunSetup headless: scripted keys feed a Console, the speaker listens to a virtual clock
// so tone lengths are counted in clock milliseconds without real waiting, and the file services
// point at a scratch folder.
class SetupTest : public ::testing::Test {
 protected:
  SetupTest() {
    record_ = (dir_ / kRecordFileName).string();
    clock_.AddListener(&speaker_);
    // The program's file services, on the record in the test's folder.
    files_.write_record = [this](std::string_view text) { return WriteBirthRecord(text, record_).error; };
    files_.get_dir = [this] { return dir_.string(); };
    // The completion check's lookup; an empty result means the file was not found.
    files_.fsearch = [](std::string_view name, std::string_view dirs) { return FSearch(name, dirs); };
  }

  void Type(std::string_view line) { test::TypeLine(keys_.Queue(), line); }
  // One valid entry: a line for each field in the order they are asked.
  void TypeValid() {
    Type("Sample Name");
    Type("05");
    Type("05");
    Type("1960");
  }
  // Runs the program; when the typed keys run out, the run ends there (exit 1)
  // and the screen stays as it was at that wait.
  // Runs the program. When the typed keys run out the input has ended; the
  // screen as it was at that wait is kept for the checks (the program's last
  // wait ends with the input and goes on to clear the screen).
  int Run() {
    // Reset so a break or end request from an earlier Run in the same test does not carry over.
    control_ = ProgramControl();  // a fresh run
    wait_screen_.clear();
    keys_.at_end = [this] {
      for (int y = 1; y <= kConsoleRows; ++y)
        for (int x = 1; x <= kConsoleCols; ++x) wait_screen_.push_back(con_.At(x, y));
      wait_x_ = con_.WhereX();
      wait_y_ = con_.WhereY();
    };
    // tell collects every FormSaid in the order the form gives them.
    SetupDevices devices{&con_, &speaker_, &clock_, &control_};
    devices.tell = [this](const FormSaid& said) { told_.push_back(said); };
    return RunSetup(devices, files_);
  }
  // The screen at the wait where the keys ran out (else as it is now).
  const Cell& At(int x, int y) const {
    // Row-major snapshot: cell (x, y) is at (y-1)*kConsoleCols + (x-1), so with 80 columns (1,1)
    // is 0, (80,1) is 79 and (1,2) is 80.
    return wait_screen_.empty() ? con_.At(x, y) : wait_screen_[static_cast<size_t>((y - 1) * kConsoleCols + (x - 1))];
  }
  std::string Row(int y) const {
    std::string row;
    for (int x = 1; x <= kConsoleCols; ++x) row.push_back(static_cast<char>(At(x, y).ch));
    return row;
  }
  int WhereX() const { return wait_screen_.empty() ? con_.WhereX() : wait_x_; }
  int WhereY() const { return wait_screen_.empty() ? con_.WhereY() : wait_y_; }

  // Scripted keys that note the moment they run out.
  class Keys : public ScriptedKeyboard {
   public:
    std::function<void()> at_end;
    // std::exchange empties at_end before calling it, so the snapshot is taken only at the first
    // Ended() that reports true, even when the program asks again.
    bool Ended() override {
      const bool ended = ScriptedKeyboard::Ended();
      if (ended && at_end) std::exchange(at_end, nullptr)();
      return ended;
    }
  };
  bool RecordExists() { return fs::exists(record_); }

  test::BreakGuard break_guard_;
  test::ScratchDir scratch_{"qvsetup_test"};
  const fs::path& dir_ = scratch_.path();
  std::string record_;
  ProgramControl control_;
  Keys keys_;
  // Built from keys_ and control_, which are declared above it and so exist first.
  Console con_{keys_, control_, nullptr, ConsoleOptions{kNormal}};
  std::vector<Cell> wait_screen_;
  int wait_x_ = 0, wait_y_ = 0;
  VirtualClock clock_;
  RecordingSpeaker speaker_;
  SetupFiles files_;
  std::vector<FormSaid> told_;
};

TEST_F(SetupTest, ValidEntryWritesOneRecordAndEndsOnABlankScreen) {
  TypeValid();
  keys_.Queue().PushExtended(59);  // F1 ends the final wait with its first code
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Slurp(record_), RecordFileImage("05051960xSample Name"));
  EXPECT_EQ(keys_.Queue().Size(), 1u);  // the second code of F1 is not read
  // The final screen is all blanks.
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(Row(y), std::string(80, ' '));
  EXPECT_EQ(At(40, 12).attr, kNormal);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(con_.Current(), kNormal);
}

TEST_F(SetupTest, InputThatEndsAfterTheWriteEndsTheLastWaitLikeAKey) {
  TypeValid();  // and then the input ends, as a pipe does
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Slurp(record_), RecordFileImage("05051960xSample Name"));
  // Input ending at the final wait is not an end request.
  EXPECT_FALSE(control_.EndRequested()) << control_.Message();
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(con_.RowText(y), std::string(80, ' ')) << y;
}

TEST_F(SetupTest, InputThatEndsInTheFormWritesNothing) {
  Type("Sample Name");
  Type("05");
  // The keys run out at the day prompt: exit 1 and no file.
  EXPECT_EQ(Run(), 1);
  EXPECT_FALSE(RecordExists());
}

// What the form tells besides its screen, in order: each prompt with the
// field it asks, each refusal, the outcome.
TEST_F(SetupTest, TellsEachPromptRefusalAndTheOutcome) {
  Type("Sample Name");
  // "13" is refused for the month, so the month prompt is told twice.
  Type("13");
  Type("05");
  Type("05");
  Type("1960");
  EXPECT_EQ(Run(), 0);
  struct Want {
    std::string text;
    FormSaid::Asking asking;
    bool refusal;
  };
  using A = FormSaid::Asking;
  const std::vector<Want> want{
      {"Please enter your first & last name:", A::kText, false},
      {"Please enter your Birth Month (2 digits):", A::kDigits, false},
      {"Two digits are needed, (01 - 12)....   Please redo...", A::kNothing, true},
      {"Please enter your Birth Month (2 digits):", A::kDigits, false},
      {"Please enter your Birth Date (2 digits):", A::kDigits, false},
      {"Please enter your Birth Year (4 digits):", A::kDigits, false},
      {"Operation Complete! Press ANY KEY to return to DOS...", A::kNothing, false},
  };
  ASSERT_EQ(told_.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(told_[i].text, want[i].text) << i;
    EXPECT_EQ(told_[i].asking, want[i].asking) << i;
    EXPECT_EQ(told_[i].refusal, want[i].refusal) << i;
  }
  // A failed write tells its report.
  told_.clear();
  // A write that fails with 5: Run returns 5 and the last thing told is the runtime error line.
  files_.write_record = [](std::string_view) { return 5; };
  TypeValid();
  EXPECT_EQ(Run(), 5);
  ASSERT_FALSE(told_.empty());
  EXPECT_EQ(told_.back().text, "Runtime error 005 at 0000:0327.");
}

TEST_F(SetupTest, BannerRows) {
  // No keys: the input ends at the first wait, so the snapshot holds the banner and the first
  // prompt.
  keys_.Queue().Clear();
  Run();  // ends at the first field
  const std::string sq(1, static_cast<char>(254)), bl(1, static_cast<char>(219));
  std::string edge;
  // 40 pairs of the two characters make the 80-cell top and bottom edges; the sides alternate with
  // row parity, odd rows having 254 on the left and 219 on the right.
  for (int i = 0; i < 40; ++i) edge += sq + bl;
  EXPECT_EQ(Row(1), edge);
  EXPECT_EQ(Row(15), edge);
  for (int y = 2; y <= 14; ++y) {
    EXPECT_EQ(At(1, y).ch, y % 2 ? 254 : 219) << y;
    EXPECT_EQ(At(80, y).ch, y % 2 ? 219 : 254) << y;
  }
  // Columns 2 to 79, inside the frame.
  auto inner = [&](int y) { return Row(y).substr(1, 78); };
  EXPECT_EQ(inner(3), "       -          QUORVALE v2.2 CONFIGURATION GENERATOR               -       ");
  EXPECT_EQ(inner(7), "       The configuration file, \"QV_CYC.CFG\" will now be created for the       ");
  EXPECT_EQ(inner(8), "       program QUORVALE v2.2.                                                 ");
  EXPECT_EQ(inner(10).substr(7), "(The configuration file stores the information that is needed by       ");
  EXPECT_EQ(inner(11).substr(7), "Quorvale to compute your daily reading.  QVSetup.exe only              ");
  EXPECT_EQ(inner(12).substr(7), "needs to be run this one time,  unless changes to the Birth Date       ");
  EXPECT_EQ(inner(13).substr(7), "information are desired...                                             ");
  for (int y : {2, 6, 9, 14}) EXPECT_EQ(inner(y), std::string(78, ' ')) << y;
  for (int y : {4, 5}) {
    EXPECT_EQ(At(9, y).ch, '-');
    EXPECT_EQ(At(72, y).ch, '-');
    EXPECT_EQ(At(40, y).attr, (TextAttr{3, 1, false}));
  }
  struct Spot {
    int x, y;
    uint8_t fg;
  };
  // Spots whose foreground differs; the background is 1 at each.
  for (Spot s : {Spot{1, 1, 11},
                 {9, 3, 11},
                 {20, 3, 14},
                 {72, 3, 11},
                 {9, 8, 11},
                 {17, 8, 15},
                 {30, 8, 15},
                 {31, 8, 11},
                 {9, 13, 11},
                 {80, 15, 11}})
    EXPECT_EQ(At(s.x, s.y).attr, (TextAttr{s.fg, 1, false})) << s.x << "," << s.y;
  // The row below the frame stays blank.
  EXPECT_EQ(Row(16), std::string(80, ' '));
}

TEST_F(SetupTest, SuccessScreenAtTheFinalWait) {
  TypeValid();
  EXPECT_EQ(Run(), 0);  // the input ended at the final key wait, which ends it like a key
  // n characters from column x (1-based) of row y.
  auto field = [&](int y, int x, size_t n) { return Row(y).substr(static_cast<size_t>(x - 1), n); };
  EXPECT_EQ(field(17, 9, 64), "Please enter your first & last name:  Sample Name" + std::string(15, ' '));
  EXPECT_EQ(field(19, 9, 44), "Please enter your Birth Month (2 digits): 05");
  EXPECT_EQ(field(21, 9, 43), "Please enter your Birth Date (2 digits): 05");
  EXPECT_EQ(field(23, 9, 45), "Please enter your Birth Year (4 digits): 1960");
  for (int y : {16, 18, 20, 22, 24}) EXPECT_EQ(Row(y), std::string(80, ' ')) << y;
  EXPECT_EQ(field(25, 1, 72), "         Operation Complete!          Press ANY KEY to return to DOS... ");
  EXPECT_EQ(At(8, 25).attr, (TextAttr{10, 1, false}));
  EXPECT_EQ(At(9, 25).attr, (TextAttr{15, 3, true}));
  EXPECT_EQ(At(28, 25).attr, (TextAttr{15, 3, true}));
  EXPECT_EQ(At(29, 25).attr, (TextAttr{1, 3, false}));
  EXPECT_EQ(At(72, 25).attr, (TextAttr{1, 3, false}));
  EXPECT_EQ(At(73, 25).attr, (TextAttr{11, 1, false}));  // as the banner cleared it
  // Boxes: the name box 46..72, typed text black on light grey.
  EXPECT_EQ(At(46, 17).attr, (TextAttr{0, 7, false}));
  EXPECT_EQ(At(47, 17), (Cell{'S', {0, 7, false}}));
  EXPECT_EQ(At(72, 17).attr, (TextAttr{0, 7, false}));
  // Past the box the background is 1 again.
  EXPECT_EQ(At(73, 17).attr.bg, 1);
  EXPECT_EQ(At(53, 23), (Cell{'0', {0, 7, false}}));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 14);
}

// 60 letters, far over the 26 allowed.
constexpr const char* kSixtyLetters = "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn";

using test::Refused;

class SetupRefusalTest : public SetupTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(SetupRefusalTest, ShowsTheBlinkingMessageWithTheWarbleAndAsksAgain) {
  const Refused& c = GetParam();
  // The last line is the refused one; the keys run out when that field is asked again, hence 1.
  for (const char* line : c.lines) Type(line);
  EXPECT_EQ(Run(), 1);  // keys ran out at the field asked again
  test::ExpectRefusalShown(con_, c.error_row, c.colour, c.message);
  // The field is asked again: prompt and empty box redrawn, cursor in it.
  const FieldLayout& f = LayoutOf(static_cast<Field>(c.lines.size() - 1));
  // The prompt starts at column 9 (index 8) and the rest of the row is blank, so the refused entry
  // is wiped.
  EXPECT_EQ(Row(f.prompt_row).substr(8, std::string(f.prompt).size()), f.prompt);
  EXPECT_EQ(Row(f.prompt_row).substr(8 + std::string(f.prompt).size()),
            std::string(80 - 8 - std::string(f.prompt).size(), ' '));
  EXPECT_EQ(WhereY(), f.prompt_row);
  EXPECT_FALSE(RecordExists());
  test::ExpectWarbleThenChirp(speaker_.Calls());
}

TEST(ErrorWarble, KeepsTheProgramBusyForAboutASecondOfSound) {
  VirtualClock clock;
  RecordingSpeaker speaker;
  clock.AddListener(&speaker);
  PlayErrorWarble(speaker, clock);
  // The warble advances the clock by 1000 ms, all of it sounding, and leaves the speaker silent.
  EXPECT_EQ(clock.Millis(), 1000u);
  uint64_t sounding = 0;
  for (const Tone& t : speaker.Tones()) sounding += t.hz != 0 ? t.ms : 0;
  EXPECT_EQ(sounding, 1000u);
  EXPECT_EQ(speaker.Current(), 0);
}

// Each case gives its name, the lines typed, the error row (16, 18, 20, 22: the row above the
// prompts at 17, 19, 21, 23), the colour and the message.
INSTANTIATE_TEST_SUITE_P(
    EveryMessage, SetupRefusalTest,
    ::testing::Values(
        Refused{"name_empty", {""}, 16, 140, "Nothing was typed in, please redo..."},
        Refused{"name_27",
                {"abcdefghijklmnopqrstuvwxyz!"},
                16,
                141,
                "More than 26 letters & spaces were typed in, please redo..."},
        Refused{"name_long", {kSixtyLetters}, 16, 141, "More than 26 letters & spaces were typed in, please redo..."},
        Refused{"month_one_digit", {"A", "7"}, 18, 140, "Less than 2 digits were typed in, please redo..."},
        Refused{"month_empty", {"A", ""}, 18, 140, "Less than 2 digits were typed in, please redo..."},
        Refused{"month_three", {"A", "123"}, 18, 141, "More than 2 digits were typed in, please redo..."},
        Refused{"month_00", {"A", "00"}, 18, 142, "Two digits are needed, (01 - 12)....   Please redo..."},
        Refused{"month_13", {"A", "13"}, 18, 142, "Two digits are needed, (01 - 12)....   Please redo..."},
        Refused{"month_1a", {"A", "1a"}, 18, 142, "Two digits are needed, (01 - 12)....   Please redo..."},
        Refused{"month_blank_digit", {"A", " 5"}, 18, 142, "Two digits are needed, (01 - 12)....   Please redo..."},
        Refused{"day_one_digit", {"A", "01", "9"}, 20, 140, "Less than 2 digits were typed in, please redo..."},
        Refused{"day_long", {"A", "01", "1234"}, 20, 141, "More than 2 digits were typed in, please redo..."},
        Refused{"day_00", {"A", "01", "00"}, 20, 142, "Two digits are needed, (01 - 31)....    Please redo..."},
        Refused{"day_32", {"A", "01", "32"}, 20, 142, "Two digits are needed, (01 - 31)....    Please redo..."},
        Refused{"day_40", {"A", "01", "40"}, 20, 142, "Two digits are needed, (01 - 31)....    Please redo..."},
        Refused{"year_short", {"A", "01", "01", "196"}, 22, 140, "Less than 4 digits were typed in, please redo..."},
        Refused{"year_five", {"A", "01", "01", "19600"}, 22, 141, "More than 4 digits were typed in, please redo..."},
        Refused{"year_letter",
                {"A", "01", "01", "19a0"},
                22,
                142,
                "Four digits are needed, letters will not work.... please redo..."}),
    [](const ::testing::TestParamInfo<Refused>& p) { return std::string(p.param.name); });

TEST(SetupChecks, AcceptsExactlyTheValidValues) {
  struct Case {
    Field field;
    const char* value;
    bool ok;
  };
  const Case cases[] = {
      {Field::kName, "A", true},     {Field::kName, "   ", true},   {Field::kName, "", false},
      {Field::kMonth, "01", true},   {Field::kMonth, "09", true},   {Field::kMonth, "10", true},
      {Field::kMonth, "12", true},   {Field::kMonth, "00", false},  {Field::kMonth, "13", false},
      {Field::kMonth, "20", false},  {Field::kMonth, "1/", false},  {Field::kMonth, "/1", false},
      {Field::kDay, "01", true},     {Field::kDay, "29", true},     {Field::kDay, "30", true},
      {Field::kDay, "31", true},     {Field::kDay, "32", false},    {Field::kDay, "3:", false},
      {Field::kDay, "00", false},    {Field::kYear, "0000", true},  {Field::kYear, "9999", true},
      {Field::kYear, "196 ", false}, {Field::kYear, "-196", false},
  };
  // CheckField gives nullopt for an accepted value, so !CheckField is true exactly when accepted.
  // '/' and ':' sit just either side of the digits in ASCII, so they test the digit range edges.
  for (const Case& c : cases) EXPECT_EQ(!CheckField(c.field, c.value), c.ok) << c.value;
  // 26 characters is the longest name accepted; 27 is refused.
  EXPECT_TRUE(CheckField(Field::kName, std::string(26, 'x')) == std::nullopt);
  EXPECT_FALSE(CheckField(Field::kName, std::string(27, 'x')) == std::nullopt);
}

TEST_F(SetupTest, RecordHoldsTheValuesAsTyped) {
  struct Case {
    std::vector<const char*> lines;
    std::string record;
  };
  const std::string name26 = "Abcdefghij Klmnopqrst Uvwx";
  const Case cases[] = {
      {{"Sample Name", "04", "07", "1960"}, "04071960xSample Name"},
      {{name26.c_str(), "12", "31", "0000"}, "12310000x" + name26},
      {{"Z", "02", "29", "1999"}, "02291999xZ"},
      {{"  Two  Blanks  ", "01", "01", "2001"}, "01012001x  Two  Blanks  "},
      // Refused first, then accepted: only the accepted values count.
      {{"", "Al", "7", "11", "x1", "03", "19x9", "1984"}, "11031984xAl"},
  };
  for (const Case& c : cases) {
    keys_.Queue().Clear();
    for (const char* line : c.lines) Type(line);
    // The space ends the final wait.
    keys_.Queue().Push(' ');
    EXPECT_EQ(Run(), 0) << c.record;
    EXPECT_EQ(Slurp(record_), RecordFileImage(c.record)) << c.record;
  }
}

TEST_F(SetupTest, SecondRunReplacesTheRecord) {
  TypeValid();
  keys_.Queue().Push(' ');
  ASSERT_EQ(Run(), 0);
  Type("B");
  Type("12");
  Type("31");
  Type("2000");
  keys_.Queue().Push(' ');
  ASSERT_EQ(Run(), 0);
  // The second run's record replaces the first entirely.
  EXPECT_EQ(Slurp(record_), RecordFileImage("12312000xB"));
}

TEST_F(SetupTest, ErrorStaysWhileAskedAgainAndGoesWithTheNextPrompt) {
  Type("A");
  Type("13");
  Type("05");
  Run();  // ends at the day
  // "13" was refused on row 18; once the month was accepted and the day asked, the message is
  // gone, though the cell keeps the attribute it was cleared with.
  EXPECT_EQ(Row(18), std::string(80, ' '));
  EXPECT_EQ(At(9, 18).attr, (TextAttr{10, 1, false}));
  // Row 21 holds the day prompt.
  EXPECT_EQ(WhereY(), 21);
}

TEST_F(SetupTest, ALongEntryIsWipedWhenAskedAgain) {
  Type(std::string(100, 'w'));
  Run();
  // From column 47 the 100 letters fill row 17 (columns 47 to 80, 34 letters) and row 18 up to
  // column 66 (66 letters).
  EXPECT_EQ(Row(17).substr(45), std::string(35, ' '));
  EXPECT_EQ(Row(18).substr(0, 50), std::string(50, ' '));
  // The 58 blanks stop at column 50 of row 18; the rest of the long entry stays.
  EXPECT_EQ(Row(18).substr(50, 16), std::string(16, 'w'));
}

TEST_F(SetupTest, SoundsOfACleanRun) {
  TypeValid();
  keys_.Queue().Push(' ');
  ASSERT_EQ(Run(), 0);
  std::vector<int> chirp;
  // One chirp: 151 steps from 1100 to 1250 and a closing 0, 152 calls; four of them, then three
  // sweeps of 301, 301 and 801 steps and the 100 Hz buzz.
  for (int f = 1100; f <= 1250; ++f) chirp.push_back(f);
  chirp.push_back(0);
  std::vector<int> want;
  for (int i = 0; i < 4; ++i) want.insert(want.end(), chirp.begin(), chirp.end());
  for (int f = 2000; f >= 1700; --f) want.push_back(f);
  for (int f = 1500; f <= 1800; ++f) want.push_back(f);
  for (int f = 1400; f <= 2200; ++f) want.push_back(f);
  want.push_back(100);
  want.push_back(0);
  EXPECT_EQ(speaker_.Calls(), want);
  // Every chirp and tune step lasts 1 ms; the low buzz 200 ms.
  const std::vector<Tone>& tones = speaker_.Tones();
  ASSERT_EQ(tones.size(), want.size());
  EXPECT_EQ(tones[0], (Tone{1100, 1}));
  // Index 151 is the silence closing the first chirp, lasting 0 ms.
  EXPECT_EQ(tones[151], (Tone{0, 0}));
  EXPECT_EQ(tones[tones.size() - 2], (Tone{100, 200}));
  uint64_t total = 0;
  for (const Tone& t : tones) total += t.ms;
  // Sum: 4 chirps of 151 ms, sweeps of 301, 301 and 801 ms, and the 200 ms buzz.
  EXPECT_EQ(total, 4 * 151 + 301 + 301 + 801 + 200u);
}

TEST_F(SetupTest, WriteFailureReportsAtTheCursorAndEndsWithTheNumber) {
  for (int error : {101, 5, 150}) {
    keys_.Queue().Clear();
    files_.write_record = [error](std::string_view) { return error; };
    TypeValid();
    EXPECT_EQ(Run(), error);
    char want[40];
    std::snprintf(want, sizeof want, "Runtime error %03d at 0000:0327.", error);
    // The runtime line is printed from column 9 of row 23, the year prompt's row, with the number
    // in three digits.
    EXPECT_EQ(Row(23).substr(8, 31), want);
    EXPECT_EQ(WhereY(), 24);
    EXPECT_EQ(Row(25), std::string(80, ' '));  // no outcome screen
    // Every queued key was read by the form; no key is waited for after a failed write.
    EXPECT_TRUE(keys_.Queue().Empty());
  }
}

TEST_F(SetupTest, ReadOnlyRecordFileFailsWith5AndStaysAsItWas) {
  const std::string old = RecordFileImage("01011950xOld");
  { std::ofstream(record_, std::ios::binary) << old; }
  // Read-only, so the real write fails with 5 and the old content stays.
  chmod(record_.c_str(), 0444);
  TypeValid();
  EXPECT_EQ(Run(), 5);
  EXPECT_EQ(Slurp(record_), old);
  EXPECT_EQ(Row(23).substr(8, 17), "Runtime error 005");
}

TEST_F(SetupTest, CompletionCheckThatFindsNothingShowsTheFailureLines) {
  // An empty result means the written file was not found.
  files_.fsearch = [](std::string_view, std::string_view) { return std::string(); };
  TypeValid();
  EXPECT_EQ(Run(), 0);  // the input ended at the final wait
  EXPECT_EQ(Row(24).substr(0, 55), "CFG File not created, please run this program again... ");
  EXPECT_EQ(Row(25).substr(0, 32), "Press ENTER to return to DOS... ");
  EXPECT_EQ(At(1, 24).attr, (TextAttr{10, 1, false}));
  EXPECT_EQ(speaker_.Calls().back(), 0);
  // 4 * 152: only the four chirps, no completion tune.
  EXPECT_EQ(speaker_.Calls().size(), 4 * 152u);  // no completion tune
  keys_.Queue().Clear();
  TypeValid();
  // The text asks for Enter, yet 'x' ends the wait too.
  keys_.Queue().Push('x');
  EXPECT_EQ(Run(), 0);  // any key ends it, exit code 0
}

// Keys as the terminal delivers them; a 3 stands for Ctrl-C, which raises
// the break when it arrives instead of giving a key.
class CtrlCKeyboard : public Keyboard {
 public:
  explicit CtrlCKeyboard(std::string keys) : keys_(std::move(keys)) {}
  bool KeyPressed() override {
    // Each 0x03 is consumed here and raises the break when the keyboard is polled; it never
    // reaches the form as a key.
    while (!keys_.empty() && keys_.front() == 3) {
      keys_.erase(0, 1);
      RequestBreak();
    }
    return !keys_.empty();
  }
  uint8_t ReadKey() override {
    // With no keys left, Enter (13) is returned.
    if (!KeyPressed()) return 13;
    auto c = static_cast<uint8_t>(keys_.front());
    keys_.erase(0, 1);
    return c;
  }
  // Never waits; the timeout is ignored.
  bool WaitForKey(int) override { return KeyPressed(); }

 private:
  std::string keys_;
};

TEST_F(SetupTest, BreakInTheFormEndsWith255AndWritesNothing) {
  // "0" is typed into the month field, then the break arrives before "5".
  CtrlCKeyboard keys(
      "Sample Name\r0\x03"
      "5\r");
  Console con(keys, control_, nullptr, ConsoleOptions{kNormal});
  SetupDevices devices{&con, &speaker_, &clock_, &control_};
  EXPECT_EQ(RunSetup(devices, files_), 255);
  EXPECT_FALSE(RecordExists());
  // The month box on row 19 shows "0" and the echoed ^C, starting at column 51.
  EXPECT_EQ(con.RowText(19).substr(50, 4), "0^C ");
  EXPECT_EQ(con.WhereX(), 1);
  // The cursor is left at the start of the next row.
  EXPECT_EQ(con.WhereY(), 20);
  EXPECT_EQ(con.At(52, 19).attr, (TextAttr{0, 7, false}));  // in the current attribute
}

}  // namespace
}  // namespace qv
