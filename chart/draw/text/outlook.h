// SPDX-License-Identifier: MIT
#pragma once
// The days ahead as an 80 x 25 text screen, for terminals that show no
// pictures: the outlook's table in colour, one line a day, a page at a time,
// under a heading that glows as the chart's does.
#include <string>
#include <vector>

#include "chart/core/outlook_report.h"
#include "platform/console/console.h"

namespace qv {

// One table of the screen: one or two people.
struct TextOutlookTable {
  std::vector<OutlookRow> header;  // the table's header rows
  std::vector<OutlookRow> days;    // one row a day
  std::string summary;             // its first person's critical days by kind and next triple one
  int RowsPerPage() const;
  int Pages() const;
};

// The outlook cut into pages of the screen's table rows: one table, or with
// a third person a second table after the first one's pages.
struct TextOutlook {
  std::vector<TextOutlookTable> tables;
  std::string title;  // who
  std::string range;  // which days
  int Pages() const;
};
TextOutlook MakeTextOutlook(const People& people);
TextOutlook MakeTextOutlook(const PersonOutlook& first, const PersonOutlook* second = nullptr);

// Draws page `page` (from 0): the glowing heading (light cyan, 11), the
// title, the header rows and that page's days, the summary and the prompt:
// the next page, or the end on the last one.
void DrawTextOutlookPage(Console& console, const TextOutlook& outlook, int page);

// Recolours the heading to show an EGA palette value.
void GlowTextOutlook(Console& console, int palette_value);

}  // namespace qv
