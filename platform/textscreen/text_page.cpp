// SPDX-License-Identifier: MIT
#include "platform/textscreen/text_page.h"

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

BlinkPhase BlinkPhaseAt(uint64_t ms) {
  const uint64_t frame = ms * kFramesPerSecond / 1000;
  return BlinkPhase{(frame / kCharacterBlinkFrames) % 2 == 0, (frame / kCursorBlinkFrames) % 2 == 0};
}

// The first millisecond, rounded up, at which the cursor phase turns after `ms`. At 1000 ms: frame
// 70 lies in cursor period 8, the next period starts at frame 72, and 72 * 1000 / 70 rounds up to
// 1029. Character turns fall on every other cursor turn, so this covers them too.
uint64_t NextBlinkTurn(uint64_t ms) {
  const uint64_t next_frame = (ms * kFramesPerSecond / 1000 / kCursorBlinkFrames + 1) * kCursorBlinkFrames;
  return (next_frame * 1000 + kFramesPerSecond - 1) / kFramesPerSecond;
}

// Row-major from 1-based console positions: with 80 columns, (3,2) lands at index 82.
TextCells CellsOf(const Console& console) {
  TextCells cells;
  for (int y = 1; y <= kConsoleRows; ++y)
    for (int x = 1; x <= kConsoleCols; ++x)
      cells[static_cast<size_t>((y - 1) * kConsoleCols + (x - 1))] = console.At(x, y);
  return cells;
}

// A blinking cell in its off phase shows as a space in its own colours; the cursor shows only in
// its on phase.
CellLook LookOf(const Cell& cell, bool cursor_here, BlinkPhase phase) {
  CellLook look;
  look.ch = !cell.attr.blink || phase.characters ? cell.ch : ' ';
  look.fg = static_cast<uint8_t>(cell.attr.fg & 15);
  // The background keeps 3 bits, so only 8 background colours exist.
  look.bg = static_cast<uint8_t>(cell.attr.bg & 7);
  look.cursor = cursor_here && phase.cursor;
  return look;
}

void RenderCell(const CellLook& look, int x, int y, uint8_t* page) {
  const std::span<const uint8_t, kCellHeight> glyph = GlyphRows(look.ch);
  uint8_t* to = page + static_cast<ptrdiff_t>((y - 1) * kCellHeight) * kScreenWidth + (x - 1) * kCellWidth;
  for (int row = 0; row < kCellHeight; ++row, to += kScreenWidth) {
    unsigned bits = glyph[static_cast<size_t>(row)];
    // Rows 11 and 12 become solid foreground, an underline cursor over the glyph.
    if (look.cursor && row >= kCursorFirstRow && row <= kCursorLastRow) bits = 0xFF;
    for (int px = 0; px < kCellWidth; ++px) to[px] = (bits & (0x80u >> px)) ? look.fg : look.bg;
  }
}

void RenderTextPage(const TextCells& cells, TextCursor cursor, BlinkPhase phase, uint8_t* page) {
  for (int y = 1; y <= kConsoleRows; ++y) {
    for (int x = 1; x <= kConsoleCols; ++x) {
      const bool cursor_here = cursor.visible && cursor.x == x && cursor.y == y;
      RenderCell(LookOf(cells[static_cast<size_t>((y - 1) * kConsoleCols + (x - 1))], cursor_here, phase), x, y, page);
    }
  }
}

bool AnyBlinking(const TextCells& cells) {
  for (const Cell& c : cells)
    if (c.attr.blink) return true;
  return false;
}

// Bytes 0, space and 255 count as blank whatever their colours, so a page of coloured spaces has
// no text.
bool AnyText(const TextCells& cells) {
  for (const Cell& c : cells)
    if (!IsBlank(c.ch)) return true;
  return false;
}

}  // namespace qv
