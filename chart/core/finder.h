// SPDX-License-Identifier: MIT
#pragma once
// Days that suit a group: over the outlooks of several people (the same days
// for each), the clear days (nobody has a critical cycle), the best of them
// (the highest mean of everyone's percentages as the chart shows them) and
// the critical days (somebody has a critical cycle). Every value is the
// outlook's own, so every day found is what the chart of that day shows.
#include <optional>
#include <string_view>
#include <vector>

#include "chart/core/outlook.h"

namespace qv {

enum class FindKind { kClear, kBest, kCritical };

// "clear", "best", "critical" and back; nothing for another name.
std::string_view FindKindName(FindKind kind);
std::optional<FindKind> FindKindNamed(std::string_view name);

// How many best days are found when no other number is asked for, and the
// most that may be asked for (as many as an outlook has days).
inline constexpr int kFindTopDefault = 5;
inline constexpr int kFindTopMax = kOutlookDaysMax;

struct FoundDay {
  size_t index = 0;  // the day's place in each outlook
  Date date;
  int sum = 0;     // everyone's percentages of the day added up
  int values = 0;  // how many: three a person
  // The mean of the percentages in tenths, halves away from zero: 417 for
  // 41.7.
  int MeanTenths() const;
};

struct Found {
  FindKind kind = FindKind::kClear;
  int top = kFindTopDefault;  // kBest: at most this many days
  int clear_days = 0;         // how many of the days are clear
  // kClear and kCritical: in date order. kBest: the best first; on the same
  // mean the earlier day first.
  std::vector<FoundDay> days;
};

// Searches the days the outlooks have in common (all have the same days,
// from the same first day). `top` counts only for kBest.
Found FindDays(const std::vector<const Outlook*>& people, FindKind kind, int top = kFindTopDefault);

// "41.7", "-8.3", "100.0": tenths as a number with one decimal.
std::string MeanText(int tenths);

}  // namespace qv
