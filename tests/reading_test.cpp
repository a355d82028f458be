// SPDX-License-Identifier: MIT
#include "chart/core/reading.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <set>

namespace qv {
namespace {

// All 27 arrangements of the letters P, C and M, the first letter changing slowest; every test
// below walks this list so no reading is skipped.
constexpr const char* kCodes[27] = {"PPP", "PPC", "PPM", "PCP", "PCC", "PCM", "PMP", "PMC", "PMM",
                                    "CPP", "CPC", "CPM", "CCP", "CCC", "CCM", "CMP", "CMC", "CMM",
                                    "MPP", "MPC", "MPM", "MCP", "MCC", "MCM", "MMP", "MMC", "MMM"};

// Counts a reading's text lines: an entry that is exactly one blank fills an unused line and is
// not counted, so four text lines and two fillers give 4.
int TextLines(const Reading& r) {
  int n = 0;
  for (const std::string& line : r.lines) n += line != " " ? 1 : 0;
  return n;
}

TEST(Reading, LineCountsPerCode) {
  const std::set<std::string> four = {"PPP", "PPM", "PMP", "PMM", "CPP", "CCP", "CCC", "CMP", "CMM", "MPP", "MMM"};
  const std::set<std::string> six = {"CPM", "CMC", "MPC", "MCM", "MMP"};
  for (const char* code : kCodes) {
    const Reading r = ChooseReading(code);
    // Codes in neither set have five lines; for example "CPM" is in six and expects 6, while "PPC"
    // is in neither and expects 5.
    const int expected = four.count(code) ? 4 : six.count(code) ? 6 : 5;
    EXPECT_EQ(TextLines(r), expected) << code;
    // Unused lines are exactly one blank and only at the end.
    for (int i = 0; i < 6; ++i) {
      if (i < expected) {
        // Text lines are padded with trailing blanks to 67 or 68 characters; the loop to index 5
        // assumes lines holds at least six entries.
        EXPECT_TRUE(r.lines[i].size() == 67 || r.lines[i].size() == 68) << code << " " << i;
      } else {
        EXPECT_EQ(r.lines[i], " ") << code << " " << i;
      }
    }
  }
}

// Each text is compared character for character, trailing blanks and spelling included, so an edit
// to the table must keep both; the accident line occurs with and without a hyphen in different
// readings.
TEST(Reading, ExactTextsWithTrailingBlanks) {
  struct Case {
    const char* code;
    int line;
    const char* text;
  };
  const Case cases[] = {
      {"PPP", 0, "TRIPLE HIGH -- TODAY IS YOUR DAY!  Today is an outstanding period of"},
      {"PPP", 3, "going all out in all that you do.                                  "},
      {"MMP", 0, "The low Physical and Emotional rhythms make you feel tired and down "},
      {"MMP", 5, "stimulation such as a good book, a movie, or being with friends.    "},
      {"CCC", 0, "All three rhythms are passing through zero today as each begins a   "},
      {"CMC", 5, "This is an accident prone day.                                     "},
      {"PCC", 4, "This is an accident-prone day.                                     "},
      {"PPC", 3, "the critical day Intellectualy it is most important that you keep a "},
      {"MCC", 4, "int he undertaking of all activities. This is an accident-prone day."},
      {"CMP", 1, "new phase.  You will be operating under a Intellectual plus, however"},
      {"MPC", 4, "can assist you through the day If you allow it to.                  "},
      {"MPM", 4, "rhythm.                                                            "},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseReading(c.code).lines[c.line], c.text) << c.code;
}

TEST(Reading, SharedLinesAndDistinctCount) {
  const std::string accident = "This is an accident-prone day.                                     ";
  int ending = 0;
  std::set<std::string> distinct;
  for (const char* code : kCodes) {
    const Reading r = ChooseReading(code);
    const int n = TextLines(r);
    // TextLines is at least 4 for every code, so n - 1 indexes a text line; only the hyphenated,
    // padded form of the accident line is counted here.
    ending += r.lines[n - 1] == accident ? 1 : 0;
    for (int i = 0; i < n; ++i) distinct.insert(r.lines[i]);
  }
  EXPECT_EQ(ending, 9);
  // 112 distinct lines across 27 readings of 4 to 6 lines each means lines are shared between
  // readings, as the PCP and MCM check shows; DistinctReadingLines must report the same number.
  EXPECT_EQ(distinct.size(), 112u);
  EXPECT_EQ(DistinctReadingLines(), 112u);
  EXPECT_EQ(ChooseReading("PCP").lines[0], ChooseReading("MCM").lines[0]);
}

// All 27 readings against the golden text (tests/golden/readings.txt): a
// code, then its lines between bars so that trailing blanks show. A changed
// character is reported at its line. QV_UPDATE_GOLDEN=1 writes the file anew.
TEST(Reading, WholeTableMatchesTheGoldenText) {
  std::string now;
  for (const char* code : kCodes) {
    // Each code is followed by all of its lines, fillers included, each between bars, so a filler
    // shows as "| |" and trailing blanks stay visible.
    now += std::string(code) + "\n";
    for (const std::string& line : ChooseReading(code).lines) now += "|" + line + "|\n";
  }
  const std::string path = QV_GOLDEN_DIR "/readings.txt";
  // After an update the file is read back and compared, so that run matches by construction;
  // binary mode keeps the bytes as written.
  if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << now;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::istringstream got(now);
  std::string want_line, got_line;
  // Lines are compared one at a time so the first differing line is reported with its number;
  // ASSERT stops the test there.
  for (int n = 1; std::getline(in, want_line); ++n) {
    ASSERT_TRUE(std::getline(got, got_line)) << "the readings end before line " << n << " of " << path;
    ASSERT_EQ(got_line, want_line) << "line " << n << " of " << path;
  }
  EXPECT_FALSE(std::getline(got, got_line)) << "more readings than " << path << " holds: " << got_line;
}

}  // namespace
}  // namespace qv
