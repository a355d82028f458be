/*
 * Turns the console's text cells into a page of pixels, one colour index per byte, from a glyph
 * table made from the console font. CellsOf flattens a console into the cell array that
 * RenderTextPage, AnyBlinking and AnyText read; blink phases come from elapsed milliseconds, and
 * the cursor is two solid rows of a cell.
 */
#include "platform/text_page.h"

namespace qv {

extern const uint8_t kConsoleGlyphs[256][14];  // made at build time from the console font

namespace {

constexpr uint64_t kFramesPerSecond = 70;
constexpr uint64_t kCharacterBlinkFrames = 16;
constexpr uint64_t kCursorBlinkFrames = 8;
constexpr int kCursorFirstRow = 11;
constexpr int kCursorLastRow = 12;

bool IsBlank(uint8_t ch) { return ch == 0 || ch == ' ' || ch == 255; }

}  // namespace

std::span<const uint8_t, kCellHeight> GlyphRows(uint8_t ch) {
  return std::span<const uint8_t, kCellHeight>(kConsoleGlyphs[ch], kCellHeight);
}

// Frames run at 70 a second; characters swap every 16 frames, the cursor every 8. At 1000 ms,
// frame 70: 70/16 is 4 and 70/8 is 8, both even, so both show.
BlinkPhase BlinkPhaseAt(uint64_t ms) {
  const uint64_t frame = ms * kFramesPerSecond / 1000;
  return BlinkPhase{(frame / kCharacterBlinkFrames) % 2 == 0, (frame / kCursorBlinkFrames) % 2 == 0};
}

TextCells CellsOf(const Console& console) {
  TextCells cells;
  for (int y = 1; y <= kConsoleRows; ++y)
    for (int x = 1; x <= kConsoleCols; ++x) cells[static_cast<size_t>((y - 1) * kConsoleCols + (x - 1))] = console.At(x, y);
  return cells;
}

void RenderTextPage(const TextCells& cells, TextCursor cursor, BlinkPhase phase, uint8_t* page) {
  for (int row = 0; row < kConsoleRows; ++row) {
    for (int col = 0; col < kConsoleCols; ++col) {
      const Cell& cell = cells[static_cast<size_t>(row * kConsoleCols + col)];
      const auto fg = static_cast<uint8_t>(cell.attr.fg & 15);
      const auto bg = static_cast<uint8_t>(cell.attr.bg & 7);
      const bool ink = !cell.attr.blink || phase.characters;
      const bool has_cursor = cursor.visible && phase.cursor && cursor.x == col + 1 && cursor.y == row + 1;
      const std::span<const uint8_t, kCellHeight> glyph = GlyphRows(cell.ch);
      uint8_t* to = page + static_cast<ptrdiff_t>(row * kCellHeight) * kScreenWidth + col * kCellWidth;
      for (int y = 0; y < kCellHeight; ++y, to += kScreenWidth) {
        // In the off phase a blinking cell is solid background, though the cursor rows still draw
        // over it.
        unsigned bits = ink ? glyph[static_cast<size_t>(y)] : 0u;
        if (has_cursor && y >= kCursorFirstRow && y <= kCursorLastRow) bits = 0xFF;
        // Bit 7 is the leftmost pixel.
        for (int x = 0; x < kCellWidth; ++x) to[x] = (bits & (0x80u >> x)) ? fg : bg;
      }
    }
  }
}

bool AnyBlinking(const TextCells& cells) {
  for (const Cell& c : cells)
    if (c.attr.blink) return true;
  return false;
}

bool AnyText(const TextCells& cells) {
  for (const Cell& c : cells)
    if (!IsBlank(c.ch)) return true;
  return false;
}

}  // namespace qv
