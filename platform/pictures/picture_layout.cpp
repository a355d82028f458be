// SPDX-License-Identifier: MIT
#include "platform/pictures/picture_layout.h"

#include "platform/graphics/picture_fit.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

namespace qv {

CellSize CellSizeFor(const TerminalSize& size, const TerminalGraphics& info) {
  if (info.cell_width > 0 && info.cell_height > 0) return {info.cell_width, info.cell_height, true};
  if (size.cols > 0 && size.rows > 0) {
    for (const auto& [w, h] : {std::pair{size.width_px, size.height_px}, std::pair{info.width_px, info.height_px}}) {
      const int cw = w / size.cols;
      const int ch = h / size.rows;
      if (cw > 0 && ch > 0) return {cw, ch, true};
    }
  }
  return {8, 16, false};
}

CellSize CellSizeAfterResize(const TerminalSize& size, CellSize before) {
  const CellSize now = CellSizeFor(size, TerminalGraphics{});
  return now.measured ? now : before;
}

int ReservedRows(PictureProtocol protocol) {
  return protocol == PictureProtocol::kSixel || protocol == PictureProtocol::kIterm2 ? 1 : 0;
}

int RowUnit(PictureProtocol protocol, int cell_height) {
  if (protocol != PictureProtocol::kSixel || cell_height < 1) return 1;
  return 6 / std::gcd(cell_height, 6);
}

int SixelPartHeight(const PictureLayout& layout, int top, int height) {
  const int needed = std::min(height, layout.pic_y + layout.pic_h - top);
  return std::max(needed + 5, 6) / 6 * 6;
}

std::optional<PictureLayout> LayoutPicture(const TerminalSize& size, CellSize cell, PictureProtocol protocol) {
  const int reserved = ReservedRows(protocol);
  const int cols = size.cols;
  const int rows = size.rows - reserved;
  if (cols < 1 || rows < 1 || cell.width < 1 || cell.height < 1) return std::nullopt;
  const int64_t room_w = static_cast<int64_t>(cols) * cell.width;
  const int64_t room_h = static_cast<int64_t>(rows) * cell.height;
  // No wider than the largest picture shown (nor higher than any screen).
  constexpr int64_t kHuge = 1 << 20;
  const FitBox fit = FitFourByThree(static_cast<int>(std::min<int64_t>(room_w, kMaxPictureWidth)),
                                    static_cast<int>(std::min(room_h, kHuge)));
  int64_t w = fit.w;
  int64_t h = fit.h;
  PictureLayout l;
  l.cell = cell;
  l.row_unit = RowUnit(protocol, cell.height);
  l.rows = static_cast<int>((h + cell.height - 1) / cell.height);
  if (protocol == PictureProtocol::kSixel) {
    // The last part is whole sixel rows that must end inside the canvas:
    // the picture gives up the few pixel rows beyond the last whole one.
    const int64_t whole = static_cast<int64_t>(l.rows) * cell.height / 6 * 6;
    if (h > whole) {
      h = whole;
      w = std::min<int64_t>(w, h * 4 / 3);
    }
  }
  if (w < 160 || h < 120) return std::nullopt;  // too small to read
  l.pic_w = static_cast<int>(w);
  l.pic_h = static_cast<int>(h);
  l.cols = (l.pic_w + cell.width - 1) / cell.width;
  l.col = (cols - l.cols) / 2;
  // Centred in the whole terminal, with the reserved rows still free below.
  l.row = std::min((size.rows - l.rows) / 2, rows - l.rows);
  l.pic_x = (l.CanvasWidth() - l.pic_w) / 2;
  l.pic_y = (l.CanvasHeight() - l.pic_h) / 2;
  if (protocol == PictureProtocol::kSixel) l.pic_y = std::min(l.pic_y, l.CanvasHeight() / 6 * 6 - l.pic_h);
  return l;
}

}  // namespace qv
