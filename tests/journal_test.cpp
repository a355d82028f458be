// SPDX-License-Identifier: MIT
// qvjournal's form and runs driven headless: the banner and the fields in
// the set-up program's look, every refusal with its message and sounds, the
// ratings kept (and a day rated again replaced), nothing of the day's chart
// on the screen, the ends by a break or by the input, a journal that will not
// take the day; the command line and the days that may be rated.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "journal/options.h"
#include "platform/clock/virtual_clock.h"
#include "platform/console/console.h"
#include "platform/journal/memory_journal_store.h"
#include "platform/keyboard/scripted_keyboard.h"
#include "platform/sound/recording_speaker.h"
#include "tests/console_test_util.h"

namespace qv {
namespace {

constexpr TextAttr kNormal{7, 0, false};

class JournalFormTest : public ::testing::Test {
 protected:
  // The speaker joins the clock's listeners before any run, the same way the watches in later
  // tests are attached, so it hears the clock's elapsing during the form.
  JournalFormTest() { clock_.AddListener(&speaker_); }

  void Type(std::string_view line) { test::TypeLine(keys_.Queue(), line); }
  // The control and the message are reset before each run, so a second Run in one test (as in
  // BreakAndEndedInputKeepNothing) does not inherit the first run's end reason or problem text.
  // The return value is the form's exit code: 0 when the day was kept, 1 when the keys ran out.
  int Run() {
    control_ = ProgramControl();
    problem_.clear();
    // The devices hold pointers to fixture members, which outlive the run.
    FormDevices devices{&con_, &speaker_, &clock_, &control_};
    return RunJournalForm(devices, store_, day_, problem_);
  }
  std::string Row(int y) const { return con_.RowText(y); }
  // Reads back what the store holds for the fixture's person; the store's result is ignored, so a
  // failed read shows as an empty list.
  std::vector<JournalEntry> Entries() {
    std::vector<JournalEntry> out;
    store_.Entries(day_.person, out);
    return out;
  }

  // Declared first, so it is built before and destroyed after every other member.
  test::BreakGuard break_guard_;
  ProgramControl control_;
  ScriptedKeyboard keys_;
  // The console takes references to keys_ and control_, which must therefore be declared above it;
  // C++ builds members in declaration order.
  Console con_{keys_, control_, nullptr, ConsoleOptions{kNormal}};
  VirtualClock clock_;
  RecordingSpeaker speaker_;
  MemoryJournalStore store_;
  // Sample Name on 10 June 1993: the chart says -50, -100 and 63.
  JournalDay day_{{"Sample Name", "1960-05-05"}, "Sample Name", MakeDate(1993, 6, 10), "1993-06-10T20:00:00Z"};
  std::string problem_;
};

TEST_F(JournalFormTest, ThreeRatingsAreKeptAndTheScreenShowsNothingOfTheChart) {
  Type("4");
  Type("2");
  Type("5");
  // The input ends at the last wait, which ends it like a key.
  EXPECT_EQ(Run(), 0);
  // One entry per day: the date comes from day_'s date and the stamp from its last field, not from
  // the clock.
  EXPECT_EQ(Entries(), (std::vector<JournalEntry>{{"1993-06-10", 4, 2, 5, "1993-06-10T20:00:00Z"}}));
  EXPECT_FALSE(control_.EndRequested());
  EXPECT_EQ(Row(1), std::string(80, ' '));  // the screen cleared at the end
}

TEST_F(JournalFormTest, TheScreenBeforeTheFirstRating) {
  Run();  // no keys: ends at the first field, the screen as it was then
  // RowText is indexed from 0 while At and WhereX count from 1, so substr(8) starts at column 9.
  EXPECT_EQ(Row(3).substr(8, 64), "-                 QUORVALE v2.2 DAILY JOURNAL                  -");
  EXPECT_EQ(con_.At(27, 3).attr, (TextAttr{14, 1, false}));
  EXPECT_EQ(Row(7).substr(8, 59), "The journal, \"journal.sqlite\" will now keep how you felt on");
  EXPECT_EQ(Row(8).substr(8, 36), "Thursday, June 10, 1993, Sample Name");
  EXPECT_EQ(con_.At(9, 8).attr, (TextAttr{15, 1, false}));
  EXPECT_EQ(Row(17).substr(8, 31), "Please rate your Body (1 - 5): ");
  // The prompt fills columns 9 to 39 (31 characters from column 9), so the box and the cursor sit
  // at column 40, just after it.
  EXPECT_EQ(con_.At(40, 17).attr, (TextAttr{0, 7, false}));  // the one-cell box
  EXPECT_EQ(con_.WhereX(), 40);
  EXPECT_EQ(con_.WhereY(), 17);
  // Nothing of the day's chart anywhere: no percentages, no state words.
  for (int y = 1; y <= kConsoleRows; ++y) {
    // Every row is searched for the chart's figures and state words; any hit means the form leaked
    // the chart.
    for (const char* shown : {"-50", "-100", "63", "HIGH", "LOW", "CRITICAL", "%"}) {
      EXPECT_EQ(Row(y).find(shown), std::string::npos) << y << ": " << Row(y);
    }
  }
  // The chirp played and the form waits.
  EXPECT_EQ(speaker_.Calls().front(), 1100);
}

using test::Refused;

// Each parameter is one list of typed lines that ends with a refused entry, plus the row, colour
// and text of the message it must raise.
class JournalRefusalTest : public JournalFormTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(JournalRefusalTest, ShowsTheBlinkingMessageWithTheWarbleAndAsksAgain) {
  const Refused& c = GetParam();
  for (const char* line : c.lines) Type(line);
  EXPECT_EQ(Run(), 1);  // the keys ran out at the field asked again
  test::ExpectRefusalShown(con_, c.error_row, c.colour, c.message);
  // The refused line's field is the one asked again: for {"3", "x"} the index is 1, the mood
  // field, and the cursor must be back on that field's prompt row.
  const FormField& f = RatingField(static_cast<int>(c.lines.size()) - 1);
  EXPECT_EQ(con_.WhereY(), f.prompt_row);
  EXPECT_TRUE(Entries().empty());
  test::ExpectWarbleThenChirp(speaker_.Calls());
}

// Error rows 16, 18 and 20 follow the body, mood and mind fields, and each message keeps its own
// colour (140, 141 or 142). Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    EveryMessage, JournalRefusalTest,
    ::testing::Values(Refused{"body_empty", {""}, 16, 140, "Nothing was typed in, please redo..."},
                      Refused{"body_two_digits", {"45"}, 16, 141, "More than 1 digit was typed in, please redo..."},
                      Refused{"body_long", {"very good"}, 16, 141, "More than 1 digit was typed in, please redo..."},
                      Refused{"body_zero", {"0"}, 16, 142, "One digit is needed, (1 - 5)....   Please redo..."},
                      Refused{"body_six", {"6"}, 16, 142, "One digit is needed, (1 - 5)....   Please redo..."},
                      Refused{"mood_letter", {"3", "x"}, 18, 142, "One digit is needed, (1 - 5)....   Please redo..."},
                      Refused{"mood_blank", {"3", " "}, 18, 142, "One digit is needed, (1 - 5)....   Please redo..."},
                      Refused{"mind_empty", {"3", "3", ""}, 20, 140, "Nothing was typed in, please redo..."},
                      Refused{
                          "mind_nine", {"3", "3", "9"}, 20, 142, "One digit is needed, (1 - 5)....   Please redo..."}),
    [](const ::testing::TestParamInfo<Refused>& p) { return std::string(p.param.name); });

TEST_F(JournalFormTest, RefusedFirstThenAcceptedKeepsOnlyTheAcceptedRatings) {
  // Traced: "" and "12" are refused at body, "2" is accepted; "0" is refused at mood, "5" is
  // accepted; "x" is refused at mind, "1" is accepted. That leaves ratings 2, 5, 1.
  for (const char* line : {"", "12", "2", "0", "5", "x", "1"}) Type(line);
  // A space answers the final wait, so the run ends by a key rather than by running out of input.
  keys_.Queue().Push(' ');
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Entries(), (std::vector<JournalEntry>{{"1993-06-10", 2, 5, 1, "1993-06-10T20:00:00Z"}}));
}

TEST_F(JournalFormTest, ADayRatedAgainIsSaidAndReplaced) {
  // The earlier entry for the same day must be replaced, while the entry for 9 June must stay
  // untouched.
  ASSERT_TRUE(store_.Keep(day_.person, {"1993-06-10", 1, 1, 1, "1993-06-10T08:00:00Z"}).ok);
  ASSERT_TRUE(store_.Keep(day_.person, {"1993-06-09", 2, 2, 2, "1993-06-09T08:00:00Z"}).ok);
  Type("3");
  Type("4");
  Type("5");
  keys_.Queue().Push(' ');
  // The notice is there while the form asks.
  bool noticed = false;
  class Watch : public TimeListener {
   public:
    Watch(Console& c, bool& seen) : c_(c), seen_(seen) {}
    void Elapse(int) override {
      // The flag only ever turns on, so the notice counts even if row 23 is cleared before the run
      // ends.
      seen_ = seen_ || c_.RowText(23).find("This day was rated before; the new rating replaces the old one.") !=
                           std::string::npos;
    }
    Console& c_;
    bool& seen_;
  } watch(con_, noticed);
  clock_.AddListener(&watch);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(noticed);
  EXPECT_EQ(Entries(), (std::vector<JournalEntry>{{"1993-06-09", 2, 2, 2, "1993-06-09T08:00:00Z"},
                                                  {"1993-06-10", 3, 4, 5, "1993-06-10T20:00:00Z"}}));
}

TEST_F(JournalFormTest, TheOutcomeIsTheSetupProgramsWithItsTune) {
  Type("1");
  Type("2");
  Type("3");
  EXPECT_EQ(Run(), 0);
  // The tune ends the sounds: three chirps, then the sweeps and the buzz.
  const std::vector<int>& calls = speaker_.Calls();
  // Three chirps of 152 calls each come first, so index 456 is the first call of the tune.
  ASSERT_EQ(calls.size(), 3 * 152u + 301 + 301 + 801 + 2);
  EXPECT_EQ(calls[3 * 152], 2000);
  EXPECT_EQ(calls[calls.size() - 2], 100);
}

TEST_F(JournalFormTest, OutcomeScreenAtTheFinalWait) {
  Type("1");
  Type("2");
  Type("3");
  // Look at the screen while the tune plays.
  std::string row25;
  class Watch : public TimeListener {
   public:
    Watch(Console& c, std::string& row) : c_(c), row_(row) {}
    // Overwritten on every elapse, so after the run it holds row 25 as it was at the last wait.
    void Elapse(int) override { row_ = c_.RowText(25); }
    Console& c_;
    std::string& row_;
  } watch(con_, row25);
  clock_.AddListener(&watch);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(row25.substr(0, 72), "         Operation Complete!          Press ANY KEY to return to DOS... ");
}

TEST_F(JournalFormTest, BreakAndEndedInputKeepNothing) {
  Type("3");
  // Only the body was typed, so the input ends while the mood is being asked, and nothing is kept.
  EXPECT_EQ(Run(), 1);  // the input ended at the mood
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(control_.Reason(), EndReason::kInputEnded);

  // Leftover keys from the first run are dropped so the second run starts with only its own input.
  keys_.Queue().Clear();
  Type("3");
  Type("4");
  // The break is requested before the run starts; the form must end with the break code and keep
  // nothing.
  RequestBreak();
  EXPECT_EQ(Run(), kBreakExitCode);
  EXPECT_TRUE(Entries().empty());
}

TEST_F(JournalFormTest, AJournalThatWillNotTakeTheDaySaysSoAndEndsWithItsCode) {
  Type("1");
  Type("2");
  Type("3");
  keys_.Queue().Push(13);
  class FailingKeep : public MemoryJournalStore {
   public:
    // Every keep fails with a fixed message, so the test can compare the problem text exactly.
    JournalResult Keep(const JournalPerson&, const JournalEntry&) override {
      return JournalResult::Failed("cannot write the journal journal.sqlite: the disk is full");
    }
  } failing;
  FormDevices devices{&con_, &speaker_, &clock_, &control_};
  std::string problem;
  EXPECT_EQ(RunJournalForm(devices, failing, day_, problem), kJournalUnusable);
  EXPECT_EQ(problem, "cannot write the journal journal.sqlite: the disk is full");
  // Only the three fields' chirps are heard: a failed keep plays no outcome tune.
  EXPECT_EQ(speaker_.Calls().size(), 3 * 152u);  // no tune
}

TEST(JournalRatings, CommandLineRatings) {
  struct Case {
    const char* text;
    std::optional<std::array<int, 3>> ratings;
  };
  const Case cases[] = {
      {"1,2,3", std::array<int, 3>{1, 2, 3}},
      {"5,5,5", std::array<int, 3>{5, 5, 5}},
      {"0,2,3", std::nullopt},
      {"1,2,6", std::nullopt},
      {"1,2", std::nullopt},
      {"1,2,3,4", std::nullopt},
      {"1;2;3", std::nullopt},
      {"12,3,4", std::nullopt},
      {"", std::nullopt},
      {"a,b,c", std::nullopt},
      {" 1,2,3", std::nullopt},
  };
  // Only three single digits from 1 to 5, separated by commas and with nothing around them, parse;
  // anything else gives no value.
  for (const Case& c : cases) EXPECT_EQ(ParseRatings(c.text), c.ratings) << c.text;
}

TEST(JournalOptions, WrongCommandLinesAreRefused) {
  struct Case {
    std::vector<const char*> args;
    // A case whose message is empty must be accepted with no error.
    const char* says;  // empty: accepted
  };
  const Case cases[] = {
      {{}, ""},
      {{"--date", "2026-12-01"}, ""},
      {{"--rate", "1,2,3", "--date=2026-12-01", "--file", "anna.cfg"}, ""},
      {{"--report", "--desktop"}, ""},
      {{"--rate", "1,2,3"}, "--rate needs --date"},
      {{"--rate", "1,2,9", "--date", "2026-12-01"}, "--rate takes three ratings from 1 to 5"},
      {{"--rate"}, "option --rate needs three ratings"},
      {{"--report", "--json"}, "cannot be used together"},
      {{"--csv", "--rate", "1,1,1", "--date", "2026-12-01"}, "cannot be used together"},
      {{"--report", "--date", "2026-12-01"}, "the reports cover every rated day"},
      {{"--date", "2026-02-30"}, "is not a real date"},
      {{"--date"}, "option --date needs a date"},
      {{"--file"}, "option --file needs a file name"},
      {{"--file="}, "option --file needs a file name"},
      {{"--json=yes"}, "unknown option"},
      {{"--bogus"}, "unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    // A program name goes in front so the options under test follow it, as they do on a real
    // command line.
    std::vector<const char*> argv = {"qvjournal"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ParsedJournalOptions parsed = ParseJournalOptions(static_cast<int>(argv.size()), argv.data());
    const std::string want = c.says;
    if (want.empty()) {
      // On failure the trace shows the first argument of the case, or nothing when the case has no
      // arguments.
      EXPECT_EQ(parsed.error, "") << (c.args.empty() ? "" : c.args[0]);
    } else {
      EXPECT_NE(parsed.error.find(want), std::string::npos) << parsed.error;
    }
  }
}

TEST(JournalDays, OnlyDaysThatHaveBeenAndFollowTheBirthMayBeRated) {
  BirthRecord sam;
  sam.month = 5;
  sam.day = 5;
  sam.year = 1960;
  const Date today = MakeDate(2026, 12, 13);
  struct Case {
    Date day;
    const char* says;
  };
  // Both ends are inclusive: today and the birth day itself are accepted, while the day after
  // today and the day before the birth are refused.
  const Case cases[] = {
      {today, ""},
      {MakeDate(2026, 12, 12), ""},
      {MakeDate(1960, 5, 5), ""},
      {MakeDate(2026, 12, 14), "2026-12-14 lies in the future (today is 2026-12-13)"},
      {MakeDate(1960, 5, 4), "1960-05-04 lies before the birth date 1960-05-05"},
  };
  for (const Case& c : cases) {
    const std::string problem = CheckRatedDay(c.day, today, sam);
    if (std::string(c.says).empty()) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
  }
}

}  // namespace
}  // namespace qv
