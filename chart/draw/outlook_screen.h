// SPDX-License-Identifier: MIT
#pragma once
// The outlook page: the days ahead as three curves of the daily
// percentages, in the chart's own look (dotted background, dark panel,
// Gothic heading, thick-rimmed panels, shadowed captions, footer). Drawn on
// the hidden page 1 and then shown at once, like the chart.
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "chart/core/outlook_report.h"
#include "chart/draw/chart_screen.h"
#include "chart/draw/curve_palette.h"
#include "platform/graphics/graph.h"

namespace qv {

// The title panel with the name and the range, the plot panel with the
// curves, and the legend row under it.
inline constexpr Rect kOutlookTitlePanel{54, 40, 582, 76};
inline constexpr Rect kOutlookPlotPanel{54, 86, 582, 268};
// The curves: the zero line, and 0.73 pixels a percent as the chart's bars.
inline constexpr int kOutlookZeroY = 171;
inline constexpr double kOutlookPixelsPerPercent = 0.73;
// The first and the last day's x.
inline constexpr int kOutlookFirstX = 100;
inline constexpr int kOutlookLastX = 568;
// Rows of the weekday initials and of the day numbers under the curves.
inline constexpr int kOutlookInitialsY = 246;
inline constexpr int kOutlookNumbersY = 256;
// The legend row under the plot panel, and the second person's row.
inline constexpr int kOutlookLegendY = 273;
inline constexpr int kOutlookCompareY = 289;
// Each cycle's curve colour in the standard palette: physical red,
// emotional green, intellectual blue (curve_palette.h has the other one);
// the critical marks are filled in the critical colour of the chart.
inline constexpr std::array<int, kCycles> kCycleColours{4, 2, 1};
// The curves' letters stand in the panel right of the last day, at least
// this many rows apart beyond their height.
inline constexpr int kCurveLetterX = kOutlookLastX + 4;
inline constexpr int kCurveLetterSize = 5;
inline constexpr int kCurveLetterGap = 1;
inline constexpr int kCriticalFill = 12;
// The start day's line and arrow glow with the heading.
inline constexpr int kStartMarkColour = 11;

// The x of day `index` of `count` days, and the y of a percentage.
int OutlookX(int index, int count);
int OutlookY(int percent);
// Every how many days a label this wide can stand without touching its
// neighbours: 1, 2 or 7 (a week).
int OutlookLabelStep(int count, int label_width);
// "June 10 - 16,  1993", "June 10 - July 10,  1993",
// "December 20,  1993 - January 19,  1994".
std::string OutlookRangeLine(const Date& first, const Date& last);
// Where labels stand beside points at the rows `wanted`: each as near its
// row as it can be, at least `gap` rows from the next, all within `low` ..
// `high` (when they fit there). In the order given.
std::vector<int> SpreadLabels(const std::vector<int>& wanted, int gap, int low, int high);

// Draws the outlook of the first person (and, in the same colours, dotted
// of a second and dashed of a third) on page 1 while page 0 stays on view,
// then shows it. People past the third are not drawn. Each curve ends in
// its cycle's letter; `palette` gives the curves' colours.
void DrawOutlookScreen(Graph& graph, const People& people, CurvePalette palette = CurvePalette::kStandard);
void DrawOutlookScreen(Graph& graph, const PersonOutlook& first, const PersonOutlook* second = nullptr,
                       CurvePalette palette = CurvePalette::kStandard);

// The outlook page of `days` days from the chart's day on, with the curves
// of the people in `compare` (up to two).
void DrawOutlookPage(Graph& graph, const ChartData& chart, int days, std::span<const ChartData> compare = {},
                     CurvePalette palette = CurvePalette::kStandard);

}  // namespace qv
