// SPDX-License-Identifier: MIT
#pragma once
// The day at a glance in words: the one line for status bars and prompts,
// its JSON object for a status bar's custom module, the desktop
// notification of a critical day and of the day before one, and the next
// critical day as the web page's start screen shows it. Names are code page
// 437 bytes and come out as UTF-8.
#include <optional>
#include <string>

#include "chart/core/chart_data.h"
#include "chart/core/glance.h"

namespace qv {

// "critical", "eve" or "normal".
std::string_view GlanceClassName(Glance::Class c);

// One line of at most 80 characters, without a line end:
// "Sample Name  P -100 E -57 I +88  next critical 2026-12-17 E"; on a
// critical day "... critical today E", on the day before one "... critical
// tomorrow E".
std::string GlanceLine(const ChartData& chart, const Glance& glance);

// The day's chart in a few lines and the next critical days, without a
// final line end.
std::string GlanceTooltip(const ChartData& chart, const Glance& glance);

// {"text": ..., "tooltip": ..., "class": ...} on one line, with a line end.
std::string GlanceJson(const ChartData& chart, const Glance& glance);

// What a desktop notification says of a critical day today and of one
// tomorrow: nothing on other days. `critical` is the most cycles critical
// on one of the days told of (1 single, 2 double, 3 triple).
struct Notice {
  std::string summary;  // one line
  std::string body;     // a line for each day told of
  int critical = 0;
};
std::optional<Notice> CriticalNotice(const ChartData& chart, const Glance& glance);

// The next critical day in a few words, for a list of people:
// "Critical day today (emotional)", "Next critical day: tomorrow, Monday,
// 2026-12-14 (physical, emotional)", "Next critical day: Thursday,
// 2026-12-17 (emotional)".
std::string NextCriticalText(const Glance& glance);

}  // namespace qv
