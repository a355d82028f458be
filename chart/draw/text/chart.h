// SPDX-License-Identifier: MIT
#pragma once
// The day's chart as an 80 x 25 text screen, for terminals that show no
// pictures: the heading over a dotted background, the three value panels
// with bars of half rows and their labels, the day panel, the P, E and I
// markers, the reading, the exit prompt and the footer, in the colours of
// the graphics chart as far as a text screen has them.
#include "chart/core/chart_data.h"
#include "platform/console/console.h"

namespace qv {

// Draws the whole screen; the heading and the letters P, E and I are light
// cyan (11), the colour the graphics chart pulses. The cursor is left just
// after the exit prompt.
void DrawTextChart(Console& console, const ChartData& data);

// Recolours the heading and the letters P, E and I to show an EGA palette
// value: on the text screen what palette entry 11 does on the graphics one.
void GlowTextChart(Console& console, int palette_value);

// The text colour (0 .. 15) that shows an EGA palette value: the one whose
// standard colour it is, else the nearest.
int TextColourForPalette(int palette_value);

}  // namespace qv
