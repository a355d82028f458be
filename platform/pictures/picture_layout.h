// SPDX-License-Identifier: MIT
#pragma once
// Where the picture goes: the terminal's cell size, and the 4:3 picture
// fitted, centred, into the terminal's cells.
#include <optional>

#include "platform/pictures/terminal_probe.h"
#include "platform/terminal/terminal.h"

namespace qv {

struct CellSize {
  int width = 0;
  int height = 0;
  bool measured = false;  // false: the terminal told nothing, a guess
};
// From the cell size the terminal reported, else its pixel size divided by
// its cells (the size of the tty, else the text area it reported), else a
// guess of 8 x 16.
CellSize CellSizeFor(const TerminalSize& size, const TerminalGraphics& info);

// After a resize: the cell size from the terminal's new size in pixels where
// it tells one, else the cell size known before.
CellSize CellSizeAfterResize(const TerminalSize& size, CellSize before);

// The largest picture shown: enough for sharp text, small enough to send.
inline constexpr int kMaxPictureWidth = 1280;

struct PictureLayout {
  CellSize cell;
  int col = 0, row = 0;    // top left cell of the canvas, from 0
  int cols = 0, rows = 0;  // the canvas in cells
  // The 4:3 picture inside the canvas, in pixels from the canvas's corner.
  int pic_x = 0, pic_y = 0, pic_w = 0, pic_h = 0;
  // Cell rows a part of the picture is made of (RowUnit): parts start on
  // these; only the last may be shorter.
  int row_unit = 1;
  int CanvasWidth() const { return cols * cell.width; }
  int CanvasHeight() const { return rows * cell.height; }
};

// Rows kept free below the picture: a protocol that moves the cursor below
// the image scrolls the screen when the image ends on the last row.
int ReservedRows(PictureProtocol protocol);

// The rows that make up a part of the picture for this protocol and cell
// height. A sixel image is a whole number of sixel rows (6 pixels) high,
// and a terminal that keeps pictures per cell blanks the rest of a cell the
// image covers only in part: so its parts are whole cells that are also
// whole sixel rows.
int RowUnit(PictureProtocol protocol, int cell_height);

// The height of a sixel part that starts `top` pixels below the canvas's
// top and covers `height` pixels of it: whole sixel rows, no lower than
// the picture's last pixel row needs.
int SixelPartHeight(const PictureLayout& layout, int top, int height);

// Fits the 4:3 picture, as large as possible, into the terminal's cells less
// the reserved rows at the bottom, in a canvas of whole cells, and centres
// it in the terminal (as far as the reserved rows allow). For sixel, the
// picture ends where a last part of whole sixel rows still ends inside the
// canvas. Nothing when not even a small picture fits.
std::optional<PictureLayout> LayoutPicture(const TerminalSize& size, CellSize cell, PictureProtocol protocol);

}  // namespace qv
