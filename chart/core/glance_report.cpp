// SPDX-License-Identifier: MIT
#include "chart/core/glance_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "chart/core/outlook_report.h"
#include "chart/core/report.h"
#include "chart/core/rhythm.h"
#include "chart/core/text_layout.h"

namespace qv {

namespace {

// The name as people read it, without the blanks behind it.
std::string Name(const ChartData& chart) { return std::string(TrimRight(NameForTerminal(chart.person.name))); }

// "+88", "-57", and "0" on the zero line.
std::string Signed(int percent) { return percent > 0 ? "+" + std::to_string(percent) : std::to_string(percent); }

// Days alive rise by one per calendar day, so the day after today is the one exactly one day
// older.
bool IsTomorrow(const Glance& g, const OutlookDay& day) { return day.days_alive == g.today.days_alive + 1; }

// "Today" or "Tomorrow": the days a notice tells of.
std::string WhenWord(const Glance& g, const OutlookDay& day, bool capital) {
  // Only today and tomorrow reach here, through the notice's days, so any day that is not today is
  // tomorrow.
  const char* word = day.days_alive == g.today.days_alive ? "today" : "tomorrow";
  std::string w = word;
  // Shifts the first ASCII letter to its capital: "today" becomes "Today".
  if (capital) w[0] = static_cast<char>(w[0] - 'a' + 'A');
  return w;
}

}  // namespace

std::string_view GlanceClassName(Glance::Class c) {
  switch (c) {
    case Glance::Class::kCritical: return "critical";
    case Glance::Class::kEve: return "eve";
    default: return "normal";
  }
}

std::string GlanceLine(const ChartData& chart, const Glance& g) {
  std::string line = Name(chart) + " ";
  for (int c = 0; c < kCycles; ++c) {
    line += ' ';
    line += kCycleLetters[c];
    line += ' ' + Signed(g.today.rhythms.percent[static_cast<size_t>(c)]);
  }
  line += "  ";
  // Today's critical state wins over what lies ahead. The days ahead hold only days after today,
  // so the front is the next critical day, and the list is empty only when the search met
  // kLastOutlookDate.
  if (g.today.critical > 0) return line + "critical today " + CriticalLetters(g.today);
  if (g.ahead.empty()) return line + "no critical day ahead";
  const OutlookDay& next = g.ahead.front();
  if (IsTomorrow(g, next)) return line + "critical tomorrow " + CriticalLetters(next);
  return line + "next critical " + IsoDate(next.date) + " " + CriticalLetters(next);
}

std::string GlanceTooltip(const ChartData& chart, const Glance& g) {
  std::string out = Name(chart) + ", " + WeekdayAndIsoDate(g.today.date) + "\n";
  for (int c = 0; c < kCycles; ++c) out += CycleRow(chart, c) + "\n";
  // The search stops at kLastOutlookDate, 9999-12-31, hence the year named here.
  if (g.ahead.empty()) return out + "No critical day ahead before the year 10000";
  out += "Next critical days:";
  for (const OutlookDay& day : g.ahead) {
    out += "\n" + WeekdayAndIsoDate(day.date) + "  " + std::string(CriticalKind(day.critical)) + " (" +
           CriticalCycleNames(day, ", ") + ")";
  }
  return out;
}

std::string GlanceJson(const ChartData& chart, const Glance& g) {
  // ordered_json keeps the keys in the written order, and dump without an indent gives a single
  // line.
  const nlohmann::ordered_json out = {
      {"text", GlanceLine(chart, g)},
      {"tooltip", GlanceTooltip(chart, g)},
      {"class", GlanceClassName(g.DayClass())},
  };
  return out.dump() + "\n";
}

std::optional<Notice> CriticalNotice(const ChartData& chart, const Glance& g) {
  const std::vector<OutlookDay> told = g.Told();
  if (told.empty()) return std::nullopt;
  Notice n;
  n.summary = Name(chart) + ": ";
  // Told yields one or two days; with two, they are today then tomorrow in that order, so told[0]
  // and told[1] fit the words around them.
  if (told.size() == 1) {
    const OutlookDay& day = told.front();
    n.summary += std::string(CriticalKind(day.critical)) + " critical day " + WhenWord(g, day, false) + " (" +
                 CriticalCycleNames(day, ", ") + ")";
  } else {
    n.summary += "critical days today (" + CriticalCycleNames(told[0], ", ") + ") and tomorrow (" +
                 CriticalCycleNames(told[1], ", ") + ")";
  }
  for (const OutlookDay& day : told) {
    if (!n.body.empty()) n.body += "\n";
    n.body += WhenWord(g, day, true) + ", " + WeekdayAndIsoDate(day.date) + ": " + CrossingText(day) + ".";
    // The notice's level is the largest count of critical cycles among the days told of: a single
    // today and a double tomorrow give 2.
    n.critical = std::max(n.critical, day.critical);
  }
  return n;
}

std::string NextCriticalText(const Glance& g) {
  // Same order as the status line: today first, then the front of the days ahead.
  if (g.today.critical > 0) {
    return "Critical day today (" + CriticalCycleNames(g.today, ", ") + ")";
  }
  if (g.ahead.empty()) return "No critical day ahead";
  const OutlookDay& next = g.ahead.front();
  return "Next critical day: " + std::string(IsTomorrow(g, next) ? "tomorrow, " : "") + WeekdayAndIsoDate(next.date) +
         " (" + CriticalCycleNames(next, ", ") + ")";
}

}  // namespace qv
