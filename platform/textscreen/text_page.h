// SPDX-License-Identifier: MIT
#pragma once
// The 80 x 25 text screen as the EGA showed it in its 350-line text mode:
// each cell a code page 437 glyph of 8 x 14 pixels in its text colour on its
// background, 640 x 350 pixels in all. The renderer is pure (cells in,
// colour indices out), so a window, a picture or a web canvas can show the
// same screen with the default palette.
#include <array>
#include <cstdint>
#include <span>

#include "platform/console/console.h"
#include "platform/graphics/display.h"

namespace qv {

inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 14;
static_assert(kCellWidth * kConsoleCols == kScreenWidth && kCellHeight * kConsoleRows == kScreenHeight);

// The glyph of a code page 437 character: 14 rows, top row first, bit 7 the
// leftmost pixel.
std::span<const uint8_t, kCellHeight> GlyphRows(uint8_t ch);

// What blinks, counted in frames of the adapter's 70 Hz refresh: blinking
// characters are shown for 16 frames and hidden for 16; the cursor is shown
// for 8 and hidden for 8.
struct BlinkPhase {
  bool characters = true;  // blinking characters shown
  bool cursor = true;      // the cursor shown
  bool operator==(const BlinkPhase&) const = default;
};
BlinkPhase BlinkPhaseAt(uint64_t ms);
// The first millisecond after `ms` at which the blink phase turns (the
// cursor turns every 8 frames): what shows can stay as it is until then.
uint64_t NextBlinkTurn(uint64_t ms);

// The cursor: an underline on the cell's rows 11 and 12 in the cell's text
// colour.
struct TextCursor {
  int x = 1;
  int y = 1;
  bool visible = true;
};

using TextCells = std::array<Cell, kConsoleCols * kConsoleRows>;  // row by row
TextCells CellsOf(const Console& console);

// Draws the whole screen into `page` (640 * 350 colour indices). A blinking
// cell in its hidden phase shows its background only.
void RenderTextPage(const TextCells& cells, TextCursor cursor, BlinkPhase phase, uint8_t* page);

// What one cell shows: its character and colours, with blinking and the
// cursor applied. Equal looks draw equal pixels.
struct CellLook {
  uint8_t ch = ' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool cursor = false;
  bool operator==(const CellLook&) const = default;
};
CellLook LookOf(const Cell& cell, bool cursor_here, BlinkPhase phase);
// Draws one cell (column x, row y from 1).
void RenderCell(const CellLook& look, int x, int y, uint8_t* page);

// True when some cell blinks.
bool AnyBlinking(const TextCells& cells);

// True when some cell shows a character (anything but a blank).
bool AnyText(const TextCells& cells);

}  // namespace qv
