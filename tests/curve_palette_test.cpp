// SPDX-License-Identifier: MIT
// The outlook's curve colours as eyes with a colour deficiency see them.
// Each colour is turned into what a person with protanopia, deuteranopia or
// tritanopia sees (the simulation of Machado, Oliveira and Fernandes 2009
// at full severity: a 3 x 3 matrix on linear RGB), and the distances
// between the curves are measured in CIELAB (CIE 1976 delta E, D65 white).
// The palette for colour-blind eyes must keep every two curves at least 40
// apart under each, and apart from the plot's grey. The figures are printed
// (docs/outlook.md quotes them).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "chart/draw/chart_screen.h"
#include "chart/draw/curve_palette.h"
#include "chart/draw/intro.h"
#include "chart/draw/outlook_screen.h"
#include "platform/graphics/ega.h"
#include "tests/draw_support.h"

namespace qv {
namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

struct Vision {
  const char* name;
  Matrix m;
};

// Machado et al. 2009, severity 1.0; the identity for normal vision.
constexpr Vision kVisions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

struct Lab {
  double l, a, b;
};

double Linear(uint32_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// An EGA value as the vision sees it, in CIELAB.
Lab Seen(uint8_t ega, const Vision& vision) {
  const uint32_t rgb = EgaToRgb(ega);
  const double in[3] = {Linear(rgb >> 16), Linear((rgb >> 8) & 0xFF), Linear(rgb & 0xFF)};
  double c[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = std::clamp(vision.m[i][0] * in[0] + vision.m[i][1] * in[1] + vision.m[i][2] * in[2], 0.0, 1.0);
  }
  const double x = (0.4124564 * c[0] + 0.3575761 * c[1] + 0.1804375 * c[2]) / 0.95047;
  const double y = 0.2126729 * c[0] + 0.7151522 * c[1] + 0.0721750 * c[2];
  const double z = (0.0193339 * c[0] + 0.1191920 * c[1] + 0.9503041 * c[2]) / 1.08883;
  auto f = [](double t) {
    constexpr double d = 6.0 / 29.0;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
  };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Distance(uint8_t a, uint8_t b, const Vision& vision) {
  const Lab p = Seen(a, vision), q = Seen(b, vision);
  return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b);
}

// The nearest two curves of a palette under a vision, and the curve nearest
// the plot's grey.
struct Nearest {
  double curves = 1e9;
  double grey = 1e9;
};
Nearest NearestOf(const CurveColours& colours, const Vision& vision) {
  Nearest n;
  const uint8_t grey = kDefaultPalette[kValuePanelFill];
  for (int i = 0; i < kCycles; ++i) {
    n.grey = std::min(n.grey, Distance(colours.values[i], grey, vision));
    for (int j = i + 1; j < kCycles; ++j)
      n.curves = std::min(n.curves, Distance(colours.values[i], colours.values[j], vision));
  }
  return n;
}

TEST(CurvePalette, TheSimulationSeesTheKnownColours) {
  // White stays white; pure red and pure green fall close together for
  // deuteranopes and far apart for normal vision.
  EXPECT_NEAR(Seen(63, kVisions[2]).l, 100, 0.5);
  EXPECT_GT(Distance(36, 18, kVisions[0]), 150);  // #FF0000 and #00FF00
  EXPECT_LT(Distance(36, 18, kVisions[2]), 40);
}

TEST(CurvePalette, ColourBlindCurvesStandApartForEveryVision) {
  const CurveColours& blind = CurveColoursOf(CurvePalette::kColourBlind);
  const CurveColours& standard = CurveColoursOf(CurvePalette::kStandard);
  std::printf("nearest two curves / nearest curve to the plot's grey, CIELAB delta E:\n");
  for (const Vision& v : kVisions) {
    const Nearest b = NearestOf(blind, v), s = NearestOf(standard, v);
    std::printf("  %-13s colour-blind %5.1f / %5.1f   standard %5.1f / %5.1f\n", v.name, b.curves, b.grey, s.curves,
                s.grey);
    EXPECT_GE(b.curves, 40) << v.name;
    EXPECT_GE(b.grey, 30) << v.name;
  }
  // The fault the palette is for: the standard red and green under
  // deuteranopia.
  EXPECT_LT(Distance(standard.values[0], standard.values[1], kVisions[2]), 25);
}

TEST(CurvePalette, NamesAndEntries) {
  EXPECT_EQ(CurvePaletteNamed("standard"), CurvePalette::kStandard);
  EXPECT_EQ(CurvePaletteNamed("colour-blind"), CurvePalette::kColourBlind);
  EXPECT_EQ(CurvePaletteNamed("color-blind"), CurvePalette::kColourBlind);
  for (const char* wrong : {"", "Colour-blind", "blind", "standard "}) EXPECT_FALSE(CurvePaletteNamed(wrong)) << wrong;
  // The standard palette is the page's own entries as they are.
  const CurveColours& standard = CurveColoursOf(CurvePalette::kStandard);
  for (int c = 0; c < kCycles; ++c) {
    EXPECT_EQ(standard.entries[c], kCycleColours[c]);
    EXPECT_EQ(standard.values[c], kDefaultPalette[standard.entries[c]]);
  }
}

// The entries the colour-blind palette sets are used by nothing else on the
// outlook page, nor by the intro's frame that is on view while the page is
// drawn: setting them changes only the curves.
TEST(CurvePalette, ItsEntriesAreTheCurvesAlone) {
  test::StartedGraph g;
  PersonOutlook p{ComputeChartFromRecord("05051960xSample Name", MakeDate(1993, 6, 10)).data, {}};
  p.outlook = ComputeOutlook(p.chart, 31);
  DrawOutlookScreen(g.graph, p, nullptr, CurvePalette::kStandard);
  const IntroTables tables = BuildIntroTables();
  g.graph.SetActivePage(0);
  DrawIntroFrame(g.graph, tables);
  const CurveColours& blind = CurveColoursOf(CurvePalette::kColourBlind);
  for (int page : {0, 1}) {
    const uint8_t* pixels = g.graph.PagePixels(page);
    for (int c = 0; c < kCycles; ++c) {
      if (blind.entries[c] == kCycleColours[c]) continue;
      EXPECT_EQ(std::count(pixels, pixels + kScreenWidth * kScreenHeight, blind.entries[c]), 0)
          << "entry " << blind.entries[c] << " on page " << page;
    }
  }
}

}  // namespace
}  // namespace qv
