// SPDX-License-Identifier: MIT
// Build-time tool: draws the programs' icon with the chart's own graphics
// device, fonts and colours, and writes it at the sizes desktops ask for.
//
//   qv_iconmake OUT_DIR SIZE...
//
// The icon is the Gothic "Q" of the chart's heading, in the heading's
// yellow, on the chart's dark panel with its blue rims. It is drawn once on a 640 x 350 page and then
// sampled for each size at the 4:3 shape the page has on a monitor, so the
// letter keeps the form it has in the chart. Writes OUT_DIR/quorvale-N.png
// for each size N.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chart/draw/chart_screen.h"
#include "chart/draw/fanfare.h"
#include "chart/draw/startup.h"
#include "platform/graphics/ega.h"
#include "platform/graphics/fonts/generated_file.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/png.h"

namespace {

using qv::Graph;
using qv::kSolidFill;

// The icon's square on the page, in page pixels: 300 columns wide and as many
// rows as make a square on a 4:3 monitor (350 rows show as tall as 480 columns).
constexpr double kSide = 300;
constexpr double kRowsPerColumn = 350.0 / 480.0;
constexpr double kLeft = (640 - kSide) / 2;
constexpr double kTop = (350 - kSide * kRowsPerColumn) / 2;
constexpr double kCornerRadius = 0.16 * kSide;  // of the rounded square, in columns

constexpr int kLetterSize = 10;
constexpr int kLetterShiftX = 0;
constexpr int kLetterShiftY = -12;
constexpr int kStroke = 4;  // half the added stroke width, in columns
// The rims along the rounded edge, as the chart's panels have them: light
// blue outside, dark blue inside (in columns).
constexpr double kOuterRim = 0.03 * kSide;
constexpr double kInnerRim = 0.05 * kSide;

// Draws `text` thickened: once at every offset of a small ellipse (taller
// than wide in page pixels, round on the monitor).
void ThickText(Graph& g, int x, int y, const char* text, int radius) {
  const int rows = static_cast<int>(radius * kRowsPerColumn + 0.5);
  for (int dy = -rows; dy <= rows; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      const double ex = static_cast<double>(dx) / radius, ey = rows ? static_cast<double>(dy) / rows : 0;
      if (ex * ex + ey * ey <= 1.0) g.OutTextXY(x + dx, y + dy, text);
    }
  }
}

void DrawIcon(Graph& g) {
  const int left = static_cast<int>(kLeft), right = static_cast<int>(kLeft + kSide) - 1;
  const int top = static_cast<int>(kTop), bottom = static_cast<int>(kTop + kSide * kRowsPerColumn) - 1;
  // The chart's dark panel.
  g.SetFillStyle(kSolidFill, 8);
  g.Bar(left, top, right, bottom);

  // The letter, as large as the font goes, centred on the panel, its
  // strokes thickened so that it reads at small sizes; a dark shadow to
  // the lower right.
  g.SetTextStyle(qv::kGothicFont, 0, kLetterSize);
  const char* q = "Q";
  const int w = g.TextWidth(q), h = g.TextHeight(q);
  const int x = (left + right) / 2 - w / 2 + kLetterShiftX, y = (top + bottom) / 2 - h / 2 + kLetterShiftY;
  g.SetColor(0);
  ThickText(g, x + 6, y + 4, q, kStroke);
  g.SetColor(qv::kPulseEntry);
  ThickText(g, x, y, q, kStroke);
}

// How far a point of the square (in columns from its top left corner) lies
// inside its rounded outline; negative outside.
double DepthInRoundedSquare(double sx, double sy) {
  const double r = kCornerRadius;
  const double cx = std::clamp(sx, r, kSide - r), cy = std::clamp(sy, r, kSide - r);
  const double from_corner = r - std::hypot(sx - cx, sy - cy);
  const double from_side = std::min({sx, sy, kSide - sx, kSide - sy});
  return (sx - cx != 0 || sy - cy != 0) ? from_corner : from_side;
}

// Samples the square into size x size pixels: 8 x 8 samples a pixel, each
// the colour of the page pixel under it or of the rims, outside the outline
// transparent.
std::vector<uint8_t> Sample(const uint8_t* page, const qv::Palette& palette, int size) {
  constexpr int kSub = 8;
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sj = 0; sj < kSub; ++sj) {
        for (int si = 0; si < kSub; ++si) {
          const double sx = (i + (si + 0.5) / kSub) * kSide / size;
          const double sy = (j + (sj + 0.5) / kSub) * kSide / size;
          const double depth = DepthInRoundedSquare(sx, sy);
          if (depth < 0) continue;
          const int px = static_cast<int>(kLeft + sx);
          const int py = static_cast<int>(kTop + sy * kRowsPerColumn);
          const int colour = depth < kOuterRim ? 9 : depth < kInnerRim ? 1 : page[py * qv::kScreenWidth + px] & 15;
          const uint32_t rgb = qv::EgaToRgb(palette[static_cast<size_t>(colour)]);
          r += (rgb >> 16) & 0xFF;
          g += (rgb >> 8) & 0xFF;
          b += rgb & 0xFF;
          a += 1;
        }
      }
      uint8_t* out = &rgba[(static_cast<size_t>(j) * static_cast<size_t>(size) + static_cast<size_t>(i)) * 4];
      if (a > 0) {
        out[0] = static_cast<uint8_t>(std::lround(r / a));
        out[1] = static_cast<uint8_t>(std::lround(g / a));
        out[2] = static_cast<uint8_t>(std::lround(b / a));
      }
      out[3] = static_cast<uint8_t>(std::lround(255.0 * a / (kSub * kSub)));
    }
  }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_iconmake OUT_DIR SIZE...\n");
    return 2;
  }
  Graph g;
  const qv::StartupResult start = qv::StartChartGraphics(g);
  if (!start.ok) {
    std::fprintf(stderr, "qv_iconmake: %s\n", start.failure.c_str());
    return 1;
  }
  g.SetPalette(qv::kPulseEntry, qv::kPaletteYellow);
  DrawIcon(g);
  const uint8_t* page = g.PagePixels(g.ActivePage());
  for (int k = 2; k < argc; ++k) {
    const int size = std::atoi(argv[k]);
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "qv_iconmake: '%s' is not a size from 8 to 1024\n", argv[k]);
      return 2;
    }
    const std::string path = std::string(argv[1]) + "/quorvale-" + std::to_string(size) + ".png";
    std::string error;
    const std::string png = qv::EncodePngRgba(size, size, Sample(page, g.CurrentPalette(), size).data(), &error);
    if (png.empty()) {
      std::fprintf(stderr, "qv_iconmake: %s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
    if (!qv::WriteGeneratedFile(path, png, "qv_iconmake")) return 1;
  }
  return 0;
}
