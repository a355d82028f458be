// SPDX-License-Identifier: MIT
#pragma once
// What the chart's and the outlook's text screens share: writing a text in
// colours at a place, the heading, and recolouring while the cursor waits.
#include <string>
#include <string_view>

#include "chart/core/text_layout.h"
#include "chart/draw/chart_screen.h"
#include "platform/console/console.h"

namespace qv::text_screen {

// Names and other stored texts may hold control bytes: they show as their
// symbols, as in the reports, and never move the cursor.
inline void Put(Console& con, int x, int y, int fg, int bg, std::string_view text) {
  con.GotoXY(x, y);
  con.TextColor(fg);
  con.TextBackground(bg);
  con.WriteGlyphs(text);
}

// The text centred in columns left .. right.
inline void PutCentred(Console& con, int left, int right, int y, int fg, int bg, std::string_view text) {
  Put(con, CentredColumn(left, right, static_cast<int>(text.size())), y, fg, bg, text);
}

// " Quorvale <version> ", centred on row 1.
inline const std::string& Heading() {
  static const std::string text = std::string(" ") + kProductWord + " " + kHeadingVersion + " ";
  return text;
}
inline int HeadingColumn() { return CentredColumn(1, kConsoleCols, static_cast<int>(Heading().size())); }

// Runs `draw` (a recolouring while a key is awaited) and puts the cursor and
// the colours back where they were, shown as one change: the cursor never
// visibly leaves its place. A break waiting is acted on first, so its mark
// lands where the cursor waits, not in what is redrawn.
template <typename Draw>
void RedrawAroundCursor(Console& con, Draw draw) {
  const Console::Batch once(con);
  const int x = con.WhereX(), y = con.WhereY();
  const TextAttr attr = con.Current();
  con.CheckBreak();
  draw();
  con.TextColor(attr.fg + (attr.blink ? 16 : 0));
  con.TextBackground(attr.bg);
  con.GotoXY(x, y);
}

}  // namespace qv::text_screen
