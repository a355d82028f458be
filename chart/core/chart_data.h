// SPDX-License-Identifier: MIT
#pragma once
// The values one chart run computes, handed from the computing steps to the
// drawing and report code. Cycle order is always physical, emotional,
// intellectual.
#include <array>
#include <cstdint>
#include <string>

#include "common/record.h"

namespace qv {

// From the calendar.
struct Day {
  int year = 0, month = 0, day = 0, weekday = 0;  // today
  int32_t days_alive = 0;
  int birth_weekday = 0;
  std::string weekday_name;        // today's, e.g. "Thursday"
  std::string birth_weekday_name;  // e.g. "Thursday"
  std::string day_text;            // today's day, e.g. "10"
  std::string year_text;           // today's year, e.g. "1993"
};

inline constexpr int kCycles = 3;

// From the rhythm values.
struct Rhythms {
  std::array<int, kCycles> position{};
  std::array<int16_t, kCycles> percent{};
  std::array<char, kCycles> state{};  // 'P', 'C' or 'M'
  std::string code;                   // e.g. "MMP"
};

// Reading lines 1..6; lines 5 and 6 are a single blank when unused.
struct Reading {
  std::array<std::string, 6> lines;
  // Lines in use, 4 to 6: lines 5 and 6 may each be a single blank.
  int LinesInUse() const {
    if (lines[5] != " ") return 6;
    return lines[4] == " " ? 4 : 5;
  }
};

struct CycleCaption {
  std::string label;   // "+ HIGH +", "* CRITICAL *", "- LOW -"
  std::string marker;  // "+", "c", "-"
  int fill = 0, edge = 0, ink = 0;
};

struct Captions {
  std::array<CycleCaption, kCycles> cycles;
  std::string date_line;           // "June 10,  1993"
  std::string birth_date_line;     // "May 05,  1960"
  std::string birth_weekday_name;  // at most 10 characters
  std::string age_days_line;       // "Age in days = 12,089"
  std::string age_years_line;      // "Age in years = 33.10"
  std::string sign_line;           // "Astrological sign: Taurus"
};

struct ChartData {
  BirthRecord person;
  Day day;
  Rhythms rhythms;
  Reading reading;
  Captions captions;
};

}  // namespace qv
