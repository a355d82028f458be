// SPDX-License-Identifier: MIT
#pragma once
// Small drawings of every primitive, style, fill and font size: the gallery
// test compares them with reviewed pictures, the window demo shows them.
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/notice.h"
#include "platform/graphics/graph.h"

namespace qv::test {

// Leaves the small font at size 4 and colour 7 set, so each drawing after a label sets its own
// style and colour.
inline void Label(Graph& g, int x, int y, const std::string& text) {
  g.SetTextStyle(kSmallFont, 0, 4);
  g.SetColor(7);
  g.OutTextXY(x, y, text);
}

// Four passes, solid or dotted times thickness 1 or 3, in colours 9, 10, 12 and 13 at x = 20, 175,
// 330 and 485; each pass draws a fan of eight spokes of length 55 and a level and a slanting line.
inline void DrawLines(Graph& g) {
  Label(g, 10, 2, "Line: solid, dotted; thickness 1 and 3");
  int x = 20;
  for (int style : {0, 1}) {
    for (int thick : {1, 3}) {
      g.SetLineStyle(style, 0, thick);
      g.SetColor(9 + style * 3 + (thick == 3));
      for (int i = 0; i < 8; ++i) {
        // The spokes run from 0 to 7π/8 in steps of π/8, so the fan covers the upper half only.
        double a = i * 3.14159265 / 8;
        // The sine is subtracted because screen y grows downward.
        g.Line(x + 60, 90, x + 60 + static_cast<int>(55 * std::cos(a)), 90 - static_cast<int>(55 * std::sin(a)));
      }
      g.Line(x, 110, x + 120, 110);
      g.Line(x, 120, x + 120, 150);
      x += 155;
    }
  }
  // Back to a solid thin line before the rectangles.
  g.SetLineStyle(0, 0, 1);
  Label(g, 10, 160, "Rectangle thin and thick, PutPixel, clipping");
  g.SetColor(14);
  g.Rectangle(20, 180, 120, 240);
  g.SetLineStyle(0, 0, 3);
  g.SetColor(1);
  g.Rectangle(150, 180, 250, 240);
  g.SetColor(9);
  // A thin outline, one pixel taller and wider per side, drawn over the thick one so both edges
  // show.
  g.Rectangle(150, 180, 252, 242);
  g.SetLineStyle(0, 0, 1);
  // Each of the 16 colours fills a column of 8 dots, two pixels apart, from x 290 to 320.
  for (int c = 0; c < 16; ++c)
    for (int i = 0; i < 8; ++i) g.PutPixel(290 + 2 * c, 180 + 2 * i, c);
  g.SetColor(13);
  g.SetLineStyle(0, 0, 3);
  // The rectangle and the line run past the screen's right and bottom edges, and the line also
  // starts left of x = 0.
  g.Rectangle(600, 300, 700, 400);  // runs off the bottom right corner
  g.Line(-20, 345, 700, 345);
}

inline void DrawFills(Graph& g) {
  Label(g, 10, 2, "Bar with fill patterns 0..11 (1 solid, 11 close dots)");
  g.SetFillStyle(1, 6);
  // A solid colour-6 band behind the twelve pattern bars, which sit 52 pixels apart from x = 10 up
  // to x = 627.
  g.Bar(0, 20, 639, 100);
  for (int p = 0; p < 12; ++p) {
    g.SetFillStyle(p, 14);
    g.Bar(10 + p * 52, 30, 55 + p * 52, 90);
  }
  Label(g, 10, 110, "FloodFill: rectangle, diamond, leak through a gap");
  g.SetColor(1);
  g.SetLineStyle(0, 0, 3);
  g.Rectangle(20, 140, 140, 220);
  g.SetFillStyle(1, 7);
  g.FloodFill(40, 160, 1);
  g.SetLineStyle(0, 0, 1);
  g.SetColor(12);
  // The diamond is drawn point by point: for d from -40 to 40, h = 40 - |d| sets its top and
  // bottom points, giving corners 40 pixels from (240, 180).
  for (int d = -40; d <= 40; ++d) {
    int h = 40 - std::abs(d);
    g.PutPixel(240 + d, 180 - h, 12);
    g.PutPixel(240 + d, 180 + h, 12);
  }
  g.SetFillStyle(11, 10);
  g.FloodFill(240, 180, 12);
  g.SetColor(15);
  g.Rectangle(340, 250, 420, 300);
  // Clearing one pixel of the inner rectangle's right edge opens a gap, so the fill started inside
  // at (380, 275) spreads into the outer rectangle, bounded only by colour 15.
  g.PutPixel(420, 275, 0);
  g.Rectangle(330, 140, 630, 320);
  g.SetFillStyle(11, 9);
  g.FloodFill(380, 275, 15);
}

inline void DrawFonts(Graph& g, int first, int last) {
  const char* names[] = {"", "Triplex", "Small", "SansSerif", "Gothic"};
  int y = 2;
  for (int font = first; font <= last; ++font) {
    for (int size : {1, 3, 4, 5}) {
      g.SetTextStyle(font, 0, size);
      // The break ends only this font's sizes once a line would pass y = 345; the next font then
      // starts at the same y.
      if (y + g.TextHeight("H") > 345) break;
      g.SetColor(8);
      const std::string text = std::string(names[font]) + " " + std::to_string(size) + ": AaBbGgJy 0123 Quorvale";
      // A colour-8 line at the text's height below y, from x = 4 to four pixels past the text's
      // end.
      g.Line(4, y + g.TextHeight("H"), 8 + g.TextWidth(text), y + g.TextHeight("H"));
      g.SetColor(font == 4 ? 11 : 15);
      g.OutTextXY(8, y, text);
      // The next line starts one and a half text heights plus two pixels lower.
      y += g.TextHeight("H") * 3 / 2 + 2;
    }
  }
}

inline void DrawChartTexts(Graph& g) {
  g.SetFillStyle(11, 9);
  g.Bar(0, 0, 639, 349);
  g.SetFillStyle(1, 8);
  g.Bar(40, 30, 599, 319);
  g.SetColor(11);
  g.SetTextStyle(kGothicFont, 0, 3);
  g.OutTextXY(207, 4, "Quorvale v2.2");
  g.SetFillStyle(1, 3);
  g.Bar(408, 40, 582, 200);
  g.Bar(54, 225, 582, 305);
  auto centred = [&g](int font, int size, int colour, int dx, int y, const char* text) {
    g.SetTextStyle(font, 0, size);
    g.SetColor(colour);
    // Centred on x = 497 by subtracting half the text width (integer division); a grey copy drawn
    // first with dx -1 sits one pixel left and one pixel up of the white one.
    g.OutTextXY(497 - g.TextWidth(text) / 2 + dx, y, text);
  };
  centred(1, 1, 8, -1, 40, "Wednesday");
  centred(1, 1, 15, 0, 41, "Wednesday");
  centred(2, 5, 8, -1, 60, "September 30, 1993");
  centred(2, 5, 15, 0, 61, "September 30, 1993");
  centred(2, 5, 8, 2, 82, "BioRhythm Chart for");
  centred(2, 4, 0, 0, 99, "Sample Name");
  centred(2, 4, 0, 0, 111, "Born Thursday");
  centred(2, 4, 0, 0, 123, "May 5, 1960");
  centred(2, 4, 8, 0, 148, "Age in years = 33.10");
  centred(2, 4, 8, 0, 163, "Age in days = 12,089");
  centred(2, 4, 8, -1, 178, "Astrological sign: Taurus");
  g.SetTextStyle(kSmallFont, 0, 5);
  g.SetColor(0);
  const char* reading[] = {
      "TRIPLE HIGH -- TODAY IS YOUR DAY!  Today is an outstanding period of",
      "time with all three rhythms in the positive part of their cycles.   ",
      "You can take full advantage of this day by seizing the moment and   ",
      "going all out in all that you do.                                  ",
  };
  for (int i = 0; i < 4; ++i) g.OutTextXY(62, 238 + 12 * i, reading[i]);
  g.SetTextStyle(kSmallFont, 0, 4);
  g.SetColor(2);
  g.OutTextXY(150, 321, kNoticeLine);
}

// The built-in font 0 in its 8 x 8 cells, upward text, clipping at the edges.
inline void DrawTextMisc(Graph& g) {
  Label(g, 10, 2, "Default font sizes 1..3, upward text, text clipped at the edges");
  int y = 24;
  for (int size = 1; size <= 3; ++size) {
    g.SetTextStyle(kDefaultFont, 0, size);
    g.SetColor(14);
    g.OutTextXY(10, y, "Quorvale 0123 AaBbGgJy");
    // The default font's cells are 8 pixels high times the size, with a 6-pixel gap: lines start
    // at y = 24, 38 and 60.
    y += 8 * size + 6;
  }
  g.SetColor(10);
  // Direction 1 draws the text upward from its starting point.
  g.SetTextStyle(kTriplexFont, 1, 4);
  g.OutTextXY(40, 330, "Upward");
  g.SetTextStyle(kSmallFont, 1, 5);
  g.OutTextXY(110, 330, "Small upward text");
  g.SetColor(12);
  g.SetTextStyle(kSansSerifFont, 0, 5);
  // These three strings run past the right edge, start at a negative x, and start 15 pixels above
  // the bottom row, so each is cut at an edge.
  g.OutTextXY(560, 300, "Clipped right");
  g.OutTextXY(-60, 110, "Clipped left");
  g.OutTextXY(300, 335, "Clipped bottom");
}

}  // namespace qv::test
