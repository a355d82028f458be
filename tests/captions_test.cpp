// SPDX-License-Identifier: MIT
#include "chart/core/captions.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Each state letter must map to its own label, marker and three colour numbers.
TEST(Captions, StateRows) {
  struct Case {
    char state;
    const char* label;
    const char* marker;
    int fill, edge, ink;
  };
  for (const Case& c : {Case{'P', "+ HIGH +", "+", 10, 15, 2}, Case{'C', "* CRITICAL *", "c", 12, 13, 4},
                        Case{'M', "- LOW -", "-", 14, 15, 6}}) {
    const CycleCaption cap = StateCaption(c.state);
    EXPECT_EQ(cap.label, c.label);
    EXPECT_EQ(cap.marker, c.marker);
    EXPECT_EQ(cap.fill, c.fill);
    EXPECT_EQ(cap.edge, c.edge);
    EXPECT_EQ(cap.ink, c.ink);
  }
}

TEST(Captions, DateLines) {
  // The month is spelled out and the day text is used as given ("7" unpadded, "05" kept), then a
  // comma and two spaces come before the year.
  EXPECT_EQ(DateLine(3, "7", "1994"), "March 7,  1994");
  EXPECT_EQ(DateLine(9, "30", "1993"), "September 30,  1993");
  EXPECT_EQ(DateLine(5, "05", "1960"), "May 05,  1960");
  // The line is cut to 20 characters: "September 30,  199300" is 21 characters, and the final "0"
  // is dropped.
  EXPECT_EQ(DateLine(9, "30", "199300"), "September 30,  19930");  // cut to 20
}

TEST(Captions, AgeInDays) {
  struct Case {
    int32_t days;
    const char* line;
  };
  for (const Case& c :
       {Case{0, "Age in days = 0"}, Case{999, "Age in days = 999"}, Case{1000, "Age in days = 1,000"},
        Case{12089, "Age in days = 12,089"}, Case{12345, "Age in days = 12,345"}, Case{123456, "Age in days = 123,456"},
        Case{1234567, "Age in days = 1,234,567"}, Case{999999999, "Age in days = 999,999,999"}}) {
    // Thousands are grouped with commas from 1,000 up, e.g. 1234567 gives "1,234,567".
    EXPECT_EQ(AgeDaysLine(c.days), c.line);
  }
}

TEST(Captions, AgeInYears) {
  struct Case {
    int32_t days;
    const char* line;
  };
  for (const Case& c :
       {Case{0, "Age in years = 0.00"}, Case{365, "Age in years = 1.00"}, Case{366, "Age in years = 1.00"},
        Case{3652, "Age in years = 10.00"}, Case{3650, "Age in years = 9.99"}, Case{12089, "Age in years = 33.10"},
        Case{12345, "Age in years = 33.80"}, Case{36525, "Age in years = 100.00"},
        Case{3652424, "Age in years = 9999.79"}}) {
    // Every expected line matches the days divided by 365.25 and rounded to hundredths. For
    // example, 12089 / 365.25 = 33.098 gives 33.10, 365 / 365.25 = 0.9993 gives 1.00, and 3650 /
    // 365.25 = 9.993 gives 9.99.
    EXPECT_EQ(AgeYearsLine(c.days), c.line) << c.days;
  }
}

TEST(Captions, SignBoundaries) {
  struct Case {
    int month, day;
    const char* sign;
  };
  // Each pair is the last day of one sign and the first day of the next. Capricorn spans the
  // year's end, so 12/22, 12/31 and 1/1 all give it.
  const Case cases[] = {
      {1, 19, "Capricorn"}, {1, 20, "Aquarius"},     {2, 18, "Aquarius"},     {2, 19, "Pisces"},
      {3, 20, "Pisces"},    {3, 21, "Aries"},        {4, 19, "Aries"},        {4, 20, "Taurus"},
      {5, 20, "Taurus"},    {5, 21, "Gemini"},       {6, 20, "Gemini"},       {6, 21, "Cancer"},
      {7, 22, "Cancer"},    {7, 23, "Leo"},          {8, 22, "Leo"},          {8, 23, "Virgo"},
      {9, 22, "Virgo"},     {9, 23, "Libra"},        {10, 22, "Libra"},       {10, 23, "Scorpio"},
      {11, 21, "Scorpio"},  {11, 22, "Sagittarius"}, {12, 21, "Sagittarius"}, {12, 22, "Capricorn"},
      {5, 5, "Taurus"},     {12, 31, "Capricorn"},   {1, 1, "Capricorn"},
  };
  for (const Case& c : cases) EXPECT_EQ(SignName(c.month, c.day), c.sign) << c.month << "/" << c.day;
  // SignLine puts "Astrological sign: " before the sign's name.
  EXPECT_EQ(SignLine(7, 23), "Astrological sign: Leo");
}

}  // namespace
}  // namespace qv
