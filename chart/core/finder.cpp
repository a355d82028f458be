// SPDX-License-Identifier: MIT
#include "chart/core/finder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace qv {

namespace {

constexpr std::array<std::string_view, 3> kKindNames{"clear", "best", "critical"};

}  // namespace

std::string_view FindKindName(FindKind kind) { return kKindNames[static_cast<size_t>(kind)]; }

std::optional<FindKind> FindKindNamed(std::string_view name) {
  for (size_t i = 0; i < kKindNames.size(); ++i) {
    if (kKindNames[i] == name) return static_cast<FindKind>(i);
  }
  return std::nullopt;
}

int FoundDay::MeanTenths() const {
  if (values == 0) return 0;
  // Whole numbers only: 10 x sum / values, halves away from zero.
  const long n = 10L * sum;
  long q = n / values;
  const long r = n % values;
  if (2 * std::labs(r) >= values) q += n < 0 ? -1 : 1;
  return static_cast<int>(q);
}

std::string MeanText(int tenths) {
  const int whole = std::abs(tenths) / 10, tenth = std::abs(tenths) % 10;
  return (tenths < 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(tenth);
}

Found FindDays(const std::vector<const Outlook*>& people, FindKind kind, int top) {
  Found found;
  found.kind = kind;
  found.top = top;
  if (people.empty()) return found;
  size_t count = people.front()->days.size();
  for (const Outlook* o : people) count = std::min(count, o->days.size());
  for (size_t i = 0; i < count; ++i) {
    FoundDay day;
    day.index = i;
    day.date = people.front()->days[i].date;
    bool critical = false;
    for (const Outlook* o : people) {
      const OutlookDay& d = o->days[i];
      critical = critical || d.critical > 0;
      for (int16_t percent : d.rhythms.percent) day.sum += percent;
      day.values += kCycles;
    }
    found.clear_days += critical ? 0 : 1;
    const bool wanted = kind == FindKind::kCritical ? critical : !critical;
    if (wanted) found.days.push_back(day);
  }
  if (kind == FindKind::kBest) {
    // The sums of one group all count the same number of values: the
    // larger sum is the larger mean, exactly. The stable sort keeps the
    // earlier day first on the same sum.
    std::stable_sort(found.days.begin(), found.days.end(),
                     [](const FoundDay& a, const FoundDay& b) { return a.sum > b.sum; });
    if (top >= 0 && found.days.size() > static_cast<size_t>(top)) found.days.resize(static_cast<size_t>(top));
  }
  return found;
}

}  // namespace qv
