// SPDX-License-Identifier: MIT
#pragma once
// The chart screen: three value panels with bars, the marker boxes, the day
// panel, the reading panel, the Gothic heading and the footer, drawn on the
// hidden page 1 and then shown at once.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/core/chart_data.h"
#include "common/version.h"
#include "platform/graphics/graph.h"

namespace qv {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

inline constexpr Rect kDarkPanel{40, 30, 599, 319};
inline constexpr std::array<Rect, kCycles> kValuePanels{{{54, 40, 154, 200}, {172, 40, 272, 200}, {290, 40, 390, 200}}};
inline constexpr Rect kDayPanel{408, 40, 582, 200};
inline constexpr Rect kReadingPanel{54, 225, 582, 305};
inline constexpr std::array<Rect, kCycles> kMarkerBoxes{
    {{428, 208, 460, 218}, {484, 208, 516, 218}, {540, 208, 572, 218}}};
// The x range of each cycle's bar.
inline constexpr std::array<int, kCycles> kBarLeft{56, 174, 292};
inline constexpr std::array<int, kCycles> kBarRight{154, 272, 390};
// The scale lines that mark the zero band of each value panel.
inline constexpr int kUpperScaleY = 115;
inline constexpr int kLowerScaleY = 125;
inline constexpr int kValuePanelFill = 7;
inline constexpr int kTextPanelFill = 3;
// Centre line of the day panel's texts.
inline constexpr int kDayPanelCentre = 497;
// Where the heading starts.
inline constexpr int kHeadingX = 207;
inline constexpr int kHeadingY = 4;
inline constexpr const char* kProductWord = "Quorvale";
inline constexpr const char* kHeadingVersion = "v" QV_VERSION_TEXT;
inline constexpr const char* kExitPrompt = "Press <ANY KEY> to exit Quorvale";

// One cycle's bar for a percentage of -100 .. 100: 0.73 pixels a percent,
// standing on y 115 when positive, hanging from y 127 when negative, filling
// the zero band at 0.
struct BarShape {
  int top = 0;
  int bottom = 0;
  int outline = 0;         // 10 above zero, 12 at zero, 14 below
  bool ink_lines = false;  // two ink lines at top - 2 and top - 1
  bool operator==(const BarShape&) const = default;
};
BarShape BarFor(int percent);

// The y of a marker box's state letter: 206 for "c", else 207.
int MarkerY(std::string_view marker);
// Left end of a text of this width centred in a marker box or bar column.
int CentredIn(int left, int right, int text_width);
// Left end of a day panel text of this width, before its row's adjustment.
int DayPanelX(int text_width);
// The first row of the reading: 226 for six lines, 232 for five, 238 for four.
int ReadingStartY(const Reading& reading);
// "Born " and the weekday, cut to 14 characters.
std::string BornCaption(std::string_view weekday_name);

// How the heading is drawn in pieces. The letters whose descenders reach
// into the dark panel are drawn first, each alone, and then clipped by a bar
// over the panel's top rows; the rest follows with blanks in their slots,
// and the product word's last letter with the version comes last.
struct TextPiece {
  int x = 0;
  std::string text;
  bool operator==(const TextPiece&) const = default;
};
struct HeadingPlan {
  std::vector<TextPiece> clipped;  // drawn before the clipping bar
  std::vector<TextPiece> middle;   // the rest of the product word
  TextPiece last;                  // last letter, a blank and the version
};
// `width` gives a text's width in the heading's style, to a fraction of a
// pixel; `reaches_panel` tells whether a letter drawn alone at the
// heading's y hangs into the panel. Each piece gets the count of leading
// blanks that brings its first letter closest to its exact slot.
HeadingPlan PlanHeading(std::string_view word, std::string_view version, int x,
                        const std::function<double(std::string_view)>& width,
                        const std::function<bool(char)>& reaches_panel);

// Pieces the outlook page shares with the chart. A panel with a thick light
// blue rim, a blue inner edge on the right and bottom, and the fill inside;
// value panels also get the two scale lines of the zero band. Without
// `flood` the inside is filled with one bar instead of the flood fill: the
// same pixels on an empty panel, in a fraction of the time.
void FramePanel(Graph& graph, const Rect& r, int fill, bool scale_lines, bool flood = true);
// A text in black at (x, y) with the same text one pixel down and right in
// `colour` over it: the black shows as a shadow to the upper left.
void ShadowedText(Graph& graph, int x, int y, std::string_view text, int colour);
// On the active page: the dotted background, the dark panel and the Gothic
// heading. Ends in copy mode.
void DrawBackgroundAndHeading(Graph& graph);
// The notice line in green and the exit prompt with its shadow.
void DrawFooter(Graph& graph);

// Draws the whole chart on page 1 while page 0 stays on view, then shows it.
void DrawChartScreen(Graph& graph, const ChartData& data);

}  // namespace qv
