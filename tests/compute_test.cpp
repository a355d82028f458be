// SPDX-License-Identifier: MIT
#include "chart/core/compute.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chart/core/report.h"

namespace qv {
namespace {

// One fixed "today" for every case, so day counts, weekdays and ages below do not move with the
// real date.
const Date kJune10 = MakeDate(1993, 6, 10);

// The expected values can be checked by hand. From 1960-05-05 to 1993-05-05 is 33 years of 365
// days plus 8 leap days (1964 to 1992), which is 12053 days, and 36 more days to June 10 give
// 12089. The positions 14, 21 and 11 equal 12089 modulo 23, 28 and 33, and 33.10 years is 12089 /
// 365.25 rounded to two places.
TEST(ComputeChart, SampleRecordOnTenthOfJune1993) {
  const ChartOutcome out = ComputeChartFromRecord("05051960xSample Name", kJune10);
  ASSERT_TRUE(out.ok);
  const ChartData& d = out.data;
  EXPECT_EQ(d.person.name, "Sample Name");
  EXPECT_EQ(d.day.days_alive, 12089);
  EXPECT_EQ(d.day.weekday_name, "Thursday");
  EXPECT_EQ(d.day.birth_weekday_name, "Thursday");
  EXPECT_EQ(d.rhythms.position, (std::array<int, 3>{14, 21, 11}));
  EXPECT_EQ(d.rhythms.percent, (std::array<int16_t, 3>{-50, -100, 63}));
  EXPECT_EQ(d.rhythms.code, "MMP");
  EXPECT_EQ(d.reading.lines[0], "The low Physical and Emotional rhythms make you feel tired and down ");
  EXPECT_EQ(d.captions.cycles[0].label, "- LOW -");
  EXPECT_EQ(d.captions.cycles[1].label, "- LOW -");
  EXPECT_EQ(d.captions.cycles[2].label, "+ HIGH +");
  EXPECT_EQ(d.captions.date_line, "June 10,  1993");
  EXPECT_EQ(d.captions.birth_date_line, "May 05,  1960");
  EXPECT_EQ(d.captions.birth_weekday_name, "Thursday");
  EXPECT_EQ(d.captions.age_days_line, "Age in days = 12,089");
  EXPECT_EQ(d.captions.age_years_line, "Age in years = 33.10");
  EXPECT_EQ(d.captions.sign_line, "Astrological sign: Taurus");
}

TEST(ComputeChart, StoredFieldsAreShownAsStored) {
  // The day field " 5" keeps its blank in the caption line "May  5", yet it still converts to 5
  // and gives the same 12089 days as "05".
  const ChartOutcome out = ComputeChartFromRecord(" 5 51960xA", kJune10);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.data.captions.birth_date_line, "May  5,  1960");
  EXPECT_EQ(out.data.day.days_alive, 12089);
}

TEST(ComputeChart, FailuresAndTheirLines) {
  // An error-stat failure carries two lines, an empty one and then kErrorStatLine; a birth after
  // today carries only kBirthAfterTodayLine; both kinds exit with code 1.
  const std::vector<std::string> error_stat = {"", kErrorStatLine};
  struct Case {
    const char* text;
    bool error_stat;  // else the birth-after-today line
  };
  const Case cases[] = {
      {"", true},             // empty file
      {"0x051960xA", true},   // month does not convert
      {"055 1960xA", true},   // day does not convert
      {"05051x60xA", true},   // year does not convert
      {"0505", true},         // no year field
      {"13051960xA", true},   // month 13
      {"00051960xA", true},   // month 0
      {"05001960xA", true},   // day 0
      {"05321960xA", true},   // day 32
      {"0505-960xA", true},   // negative year
      {"05051994xA", false},  // born next year
      {"06111993xA", false},  // born tomorrow
  };
  for (const Case& c : cases) {
    const ChartOutcome out = ComputeChartFromRecord(c.text, kJune10);
    EXPECT_FALSE(out.ok) << c.text;
    EXPECT_EQ(out.exit_code, 1) << c.text;
    if (c.error_stat) {
      EXPECT_EQ(out.failure_lines, error_stat) << c.text;
    } else {
      EXPECT_EQ(out.failure_lines, std::vector<std::string>{kBirthAfterTodayLine}) << c.text;
    }
  }
}

TEST(ComputeChart, EdgeRecordsThatWork) {
  // Year 0000 is a valid year; born today gives 0 days and "CCC".
  ChartOutcome out = ComputeChartFromRecord("01010000xOld", MakeDate(1, 1, 1));
  ASSERT_TRUE(out.ok);
  // Today 0001-01-01 is 366 days after 0000-01-01, so year 0 counts as a leap year.
  EXPECT_EQ(out.data.day.days_alive, 366);
  out = ComputeChartFromRecord("06101993xNew", kJune10);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.data.day.days_alive, 0);
  EXPECT_EQ(out.data.rhythms.code, "CCC");
  EXPECT_EQ(out.data.captions.age_years_line, "Age in years = 0.00");
  // Hexadecimal and signed fields convert.
  out = ComputeChartFromRecord("$5+5$7A8xHex", kJune10);
  ASSERT_TRUE(out.ok);
  // "$5" and "+5" convert to 5, and "$7A8" converts to 7·256 + 10·16 + 8 = 1960, the same birth as
  // "05051960", hence the same 12089 days.
  EXPECT_EQ(out.data.day.days_alive, 12089);
}

TEST(Report, JsonKeysAndValues) {
  // The stored name holds the byte 0x81, and the parsed JSON is expected to show it as "ü".
  const ChartOutcome out = ComputeChartFromRecord("05051960xM\x81ller", kJune10);
  ASSERT_TRUE(out.ok);
  // ordered_json keeps the keys in the order FormatJson wrote them, which the key list below
  // checks.
  const auto j = nlohmann::ordered_json::parse(FormatJson(out.data));
  std::vector<std::string> keys;
  for (const auto& item : j.items()) keys.push_back(item.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"name", "birth", "today", "days_alive", "cycles", "state_code", "reading",
                                      "date_line", "birth_date_line", "age_days_line", "age_years_line", "sign_line"}));
  EXPECT_EQ(j["name"], "Müller");
  EXPECT_EQ(j["birth"]["month"], 5);
  // The birth's day and year are compared as the record's text fields, while its month is compared
  // as a number.
  EXPECT_EQ(j["birth"]["day_field"], "05");
  EXPECT_EQ(j["birth"]["year_field"], "1960");
  EXPECT_EQ(j["birth"]["weekday"], "Thursday");
  EXPECT_EQ(j["today"]["weekday"], "Thursday");
  EXPECT_EQ(j["days_alive"], 12089);
  ASSERT_EQ(j["cycles"].size(), 3u);
  EXPECT_EQ(j["cycles"][1]["name"], "emotional");
  EXPECT_EQ(j["cycles"][1]["position"], 21);
  EXPECT_EQ(j["cycles"][1]["percentage"], -100);
  EXPECT_EQ(j["cycles"][2]["state"], "P");
  EXPECT_EQ(j["cycles"][2]["ink"], 2);
  EXPECT_EQ(j["state_code"], "MMP");
  ASSERT_EQ(j["reading"].size(), 6u);
  EXPECT_EQ(j["reading"][5], "stimulation such as a good book, a movie, or being with friends.    ");
  EXPECT_EQ(j["sign_line"], "Astrological sign: Taurus");
}

TEST(Report, TextHoldsTheDaysFacts) {
  const ChartOutcome out = ComputeChartFromRecord("05051960xSample Name", kJune10);
  ASSERT_TRUE(out.ok);
  const std::string text = FormatReport(out.data);
  // The report is searched for pieces rather than compared whole; each padded row pins the label,
  // the right-aligned percentage and the HIGH or LOW caption.
  for (const char* part : {"Sample Name", "June 10,  1993", "Thursday", "May 05,  1960", "Age in days = 12,089",
                           "Age in years = 33.10", "Astrological sign: Taurus", "\nPhysical       -50  - LOW -\n",
                           "\nEmotional     -100  - LOW -\n", "\nIntellectual    63  + HIGH +\n", "\nState code: MMP\n",
                           "in the dumps on this day.  However, your high Intellectual rhythm   \n"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace qv
