// SPDX-License-Identifier: MIT
#include "chart/core/captions.h"

#include <array>
#include <cstdio>

#include "chart/core/calendar.h"
#include "chart/core/rhythm.h"
#include "common/shortstr.h"

namespace qv {
namespace {

// Rows run in month order from January: a day before `boundary` is in sign `before`, and the
// boundary day and later are in `from`.
struct SignRow {
  std::string_view before;
  int boundary;
  std::string_view from;
};

constexpr std::array<SignRow, 12> kSigns = {{
    {"Capricorn", 20, "Aquarius"},
    {"Aquarius", 19, "Pisces"},
    {"Pisces", 21, "Aries"},
    {"Aries", 20, "Taurus"},
    {"Taurus", 21, "Gemini"},
    {"Gemini", 21, "Cancer"},
    {"Cancer", 23, "Leo"},
    {"Leo", 23, "Virgo"},
    {"Virgo", 23, "Libra"},
    {"Libra", 23, "Scorpio"},
    {"Scorpio", 22, "Sagittarius"},
    {"Sagittarius", 22, "Capricorn"},
}};

}  // namespace

// Any state besides 'P' and 'C', 'M' included, gets the low caption.
CycleCaption StateCaption(char state) {
  switch (state) {
    case 'P': return {"+ HIGH +", "+", 10, 15, 2};
    case 'C': return {"* CRITICAL *", "c", 12, 13, 4};
    default: return {"- LOW -", "-", 14, 15, 6};
  }
}

// Each append is cut again, so the line never passes kDateLineMax; a long month name leaves less
// room for the day and year.
std::string DateLine(int month, std::string_view day, std::string_view year) {
  std::string line = Cut(MonthName(month), kDateLineMax);
  line = Cut(line + " ", kDateLineMax);
  line = Cut(line + std::string(day), kDateLineMax);
  line = Cut(line + ",  ", kDateLineMax);
  line = Cut(line + std::string(year), kDateLineMax);
  return line;
}

// At most two commas: 12089 gives "12,089" and 123456789 gives "123,456,789". The second comma
// goes seven places from the end because the first has already added a character.
std::string GroupedDays(int32_t days_alive) {
  std::string digits = std::to_string(days_alive);
  if (digits.size() > 3) {
    digits.insert(digits.size() - 3, ",");
    if (digits.size() > 7) digits.insert(digits.size() - 7, ",");
  }
  return digits;
}

std::string AgeDaysLine(int32_t days_alive) { return "Age in days = " + GroupedDays(days_alive); }

std::string AgeYearsLine(int32_t days_alive) {
  // Days x 100 in 64 bits, divided by 365.25 and rounded to whole hundredths: 12089 days gives
  // 3309.79, so 3310, which is 33.10 years.
  const int32_t hundredths = RoundHalfAway(static_cast<double>(int64_t{days_alive} * 100) / 365.25);
  const double years = hundredths / 100.0;
  // The width equals the number's own length up to 9999.99, so no blanks go in front: 33.10 takes
  // width 5.
  int width = 8;
  if (years < 10) {
    width = 4;
  } else if (years < 100) {
    width = 5;
  } else if (years < 1000) {
    width = 6;
  } else if (years < 10000) {
    width = 7;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%*.2f", width, years);
  return std::string("Age in years = ") + text;
}

std::string_view SignName(int month, int day) {
  const SignRow& row = kSigns[month - 1];
  return day < row.boundary ? row.before : row.from;
}

std::string SignLine(int month, int day) { return "Astrological sign: " + std::string(SignName(month, day)); }

Captions PrepareCaptions(const BirthRecord& person, const Day& day, const Rhythms& rhythms) {
  Captions c;
  for (int i = 0; i < kCycles; ++i) c.cycles[i] = StateCaption(rhythms.state[i]);
  // Today's line takes the calendar's texts, while the birth line takes the record's day and year
  // fields as written, so "05" keeps its zero.
  c.date_line = DateLine(day.month, day.day_text, day.year_text);
  c.birth_weekday_name = Cut(day.birth_weekday_name, kWeekdayNameMax);
  c.birth_date_line = DateLine(person.month, person.day_field, person.year_field);
  c.age_days_line = AgeDaysLine(day.days_alive);
  c.age_years_line = AgeYearsLine(day.days_alive);
  c.sign_line = SignLine(person.month, person.day);
  return c;
}

}  // namespace qv
