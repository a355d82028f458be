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

// The largest picture shown: enough for sharp text, small enough to send.
inline constexpr int kMaxPictureWidth = 1280;

struct PictureLayout {
  CellSize cell;
  int col = 0, row = 0;    // top left cell of the canvas, from 0
  int cols = 0, rows = 0;  // the canvas in cells
  // The 4:3 picture inside the canvas, in pixels from the canvas's corner.
  int pic_x = 0, pic_y = 0, pic_w = 0, pic_h = 0;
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

// Fits the 4:3 picture, centred, into the terminal's cells less the
// reserved rows at the bottom, in a canvas of whole cells whose rows are a
// multiple of `row_unit`. Nothing when not even a small picture fits.
std::optional<PictureLayout> LayoutPicture(const TerminalSize& size, CellSize cell, int reserved_rows,
                                           int row_unit = 1);

}  // namespace qv
