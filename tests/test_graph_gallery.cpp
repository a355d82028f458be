// The gallery: small drawings of every primitive, style, fill and font size,
// compared with reviewed reference pictures in tests/gallery/. After a
// deliberate change, regenerate them with QV_UPDATE_GALLERY=1 and look at
// them before committing.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/notice.h"
#include "platform/graph.h"
#include "platform/headless_display.h"
#include "platform/png.h"

#ifndef QV_GALLERY_DIR
#error "QV_GALLERY_DIR must name the reference picture folder"
#endif

namespace qv {
namespace {

void Label(Graph& g, int x, int y, const std::string& text) {
  g.SetTextStyle(kSmallFont, 0, 4);
  g.SetColor(7);
  g.OutTextXY(x, y, text);
}

// Four panels of eight spokes plus a flat and a sloped line, one panel per (style, thickness)
// pair, starting at x = 20, 175, 330 and 485.
void DrawLines(Graph& g) {
  Label(g, 10, 2, "Line: solid, dotted; thickness 1 and 3");
  int x = 20;
  for (int style : {0, 1}) {
    for (int thick : {1, 3}) {
      g.SetLineStyle(style, 0, thick);
      // Each panel gets its own colour: style 0 gives 9 (thin) and 10 (thick), style 1 gives 12
      // and 13.
      g.SetColor(9 + style * 3 + (thick == 3));
      for (int i = 0; i < 8; ++i) {
        double a = i * 3.14159265 / 8;
        // Spokes at angles i·π/8 for i = 0..7 span a half circle of radius 55 around (x+60, 90); y
        // is subtracted so they fan upward, e.g. i = 4 ends at (x+60, 35).
        g.Line(x + 60, 90, x + 60 + static_cast<int>(55 * std::cos(a)), 90 - static_cast<int>(55 * std::sin(a)));
      }
      g.Line(x, 110, x + 120, 110);
      g.Line(x, 120, x + 120, 150);
      x += 155;
    }
  }
  // Reset to a thin solid line, because the label and later shapes would otherwise inherit the
  // last panel's style.
  g.SetLineStyle(0, 0, 1);
  Label(g, 10, 160, "Rectangle thin and thick, PutPixel, clipping");
  g.SetColor(14);
  g.Rectangle(20, 180, 120, 240);
  g.SetLineStyle(0, 0, 3);
  g.SetColor(1);
  g.Rectangle(150, 180, 250, 240);
  g.SetColor(9);
  // A second, thin outline two pixels larger is drawn in another colour over the right and bottom
  // sides of the thick one.
  g.Rectangle(150, 180, 252, 242);
  g.SetLineStyle(0, 0, 1);
  // Every one of the 16 colours in eight rows, two pixels apart, from (290, 180).
  for (int c = 0; c < 16; ++c)
    for (int i = 0; i < 8; ++i) g.PutPixel(290 + 2 * c, 180 + 2 * i, c);
  g.SetColor(13);
  g.SetLineStyle(0, 0, 3);
  g.Rectangle(600, 300, 700, 400);  // runs off the bottom right corner
  // Both ends lie off the 640-wide screen, so clipping at the left edge is drawn as well.
  g.Line(-20, 345, 700, 345);
}

void DrawFills(Graph& g) {
  Label(g, 10, 2, "Bar with fill patterns 0..11 (1 solid, 11 close dots)");
  // A solid strip behind the pattern bars, so the gaps in each pattern show this colour rather
  // than the page background.
  g.SetFillStyle(1, 6);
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
  // A diamond outlined one pixel per column: h shrinks from 40 at d = 0 to 0 at d = ±40, giving
  // tips at (240, 140), (240, 220), (200, 180) and (280, 180).
  for (int d = -40; d <= 40; ++d) {
    int h = 40 - std::abs(d);
    g.PutPixel(240 + d, 180 - h, 12);
    g.PutPixel(240 + d, 180 + h, 12);
  }
  g.SetFillStyle(11, 10);
  g.FloodFill(240, 180, 12);
  g.SetColor(15);
  g.Rectangle(340, 250, 420, 300);
  // A pixel of colour 0 opens a gap in the small rectangle's right side, so the fill seeded inside
  // it at (380, 275) runs out into the larger rectangle around it.
  g.PutPixel(420, 275, 0);
  g.Rectangle(330, 140, 630, 320);
  g.SetFillStyle(11, 9);
  g.FloodFill(380, 275, 15);
}

// Fonts first..last, each at sizes 1, 3, 4 and 5, with names indexed by font number. The break
// ends only the current font's sizes, so the next font still starts at size 1 if that size fits.
void DrawFonts(Graph& g, int first, int last) {
  const char* names[] = {"", "Triplex", "Small", "SansSerif", "Gothic"};
  int y = 2;
  for (int font = first; font <= last; ++font) {
    for (int size : {1, 3, 4, 5}) {
      g.SetTextStyle(font, 0, size);
      if (y + g.TextHeight("H") > 345) break;
      g.SetColor(8);
      const std::string text = std::string(names[font]) + " " + std::to_string(size) + ": AaBbGgJy 0123 Quorvale";
      // A grey rule under each line at y plus the height of "H", running from x = 4 to the text's
      // end.
      g.Line(4, y + g.TextHeight("H"), 8 + g.TextWidth(text), y + g.TextHeight("H"));
      g.SetColor(font == 4 ? 11 : 15);
      g.OutTextXY(8, y, text);
      // Steps down one and a half text heights plus 2, e.g. 32 pixels for a height of 20.
      y += g.TextHeight("H") * 3 / 2 + 2;
    }
  }
}

void DrawChartTexts(Graph& g) {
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
  // Centres text on column 497 and then shifts it by dx.
  auto centred = [&g](int font, int size, int colour, int dx, int y, const char* text) {
    g.SetTextStyle(font, 0, size);
    g.SetColor(colour);
    g.OutTextXY(497 - g.TextWidth(text) / 2 + dx, y, text);
  };
  // Each grey call drawn one pixel up and usually left of a white one forms a shadow under it.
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

// name is both the reference file's stem and the test's name; palette, when set, runs after draw.
struct Picture {
  const char* name;
  std::function<void(Graph&)> draw;
  std::function<void(Graph&)> palette;
};

bool ReadRgb(const std::string& path, std::vector<uint8_t>& rgb, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = image.message;
    return false;
  }
  // Setting the format after the header is read makes libpng convert any stored format to 8-bit
  // RGB in finish_read.
  image.format = PNG_FORMAT_RGB;
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    png_image_free(&image);
    error = "not 640 x 350";
    return false;
  }
  // For RGB with a zero row stride this is 640 × 350 × 3 bytes.
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    error = image.message;
    return false;
  }
  return true;
}

class Gallery : public ::testing::TestWithParam<Picture> {};

TEST_P(Gallery, MatchesTheReviewedPicture) {
  const Picture& p = GetParam();
  HeadlessDisplay display;
  Graph g(&display);
  int driver = kDetect, mode = 0;
  g.InitGraph(driver, mode, "");
  g.SetGraphMode(1);
  p.draw(g);
  // The palette hook runs after drawing, and the PNG is written with the current palette, so the
  // "palette" picture is the fills drawing with entries remapped.
  if (p.palette) p.palette(g);

  const std::string name = std::string(p.name) + ".png";
  const std::filesystem::path reference = std::filesystem::path(QV_GALLERY_DIR) / name;
  const char* update = std::getenv("QV_UPDATE_GALLERY");
  std::string error;
  // Only the exact value "1" rewrites the references; GTEST_SKIP then ends the test before any
  // comparison.
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(WritePng(reference.string(), g.PagePixels(0), g.CurrentPalette(), &error)) << error;
    GTEST_SKIP() << "wrote " << reference;
  }
  // This run's picture is also written and read back, so both sides pass through the same PNG
  // round trip, and the file stays available for inspection on failure.
  const std::filesystem::path actual = std::filesystem::path(::testing::TempDir()) / ("gallery_" + name);
  ASSERT_TRUE(WritePng(actual.string(), g.PagePixels(0), g.CurrentPalette(), &error)) << error;

  std::vector<uint8_t> want, got;
  ASSERT_TRUE(ReadRgb(reference.string(), want, error))
      << reference << ": " << error << " (regenerate with QV_UPDATE_GALLERY=1)";
  ASSERT_TRUE(ReadRgb(actual.string(), got, error)) << error;
  size_t differing = 0;
  // Counts whole pixels, three bytes each; both buffers have the same size because ReadRgb accepts
  // only 640 × 350.
  for (size_t i = 0; i < want.size(); i += 3)
    if (want[i] != got[i] || want[i + 1] != got[i + 1] || want[i + 2] != got[i + 2]) ++differing;
  EXPECT_EQ(differing, 0u) << "pixels differ from " << reference << "; this run's picture: " << actual;
}

// The lambda turns each Picture's name into the test's name, so names must be unique and usable as
// test names.
INSTANTIATE_TEST_SUITE_P(
    Pictures, Gallery,
    ::testing::Values(Picture{"lines", DrawLines, nullptr}, Picture{"fills", DrawFills, nullptr},
                      Picture{"fonts_triplex_small", [](Graph& g) { DrawFonts(g, 1, 2); }, nullptr},
                      Picture{"fonts_sans_gothic", [](Graph& g) { DrawFonts(g, 3, 4); }, nullptr}, Picture{"chart_texts", DrawChartTexts, nullptr},
                      Picture{"palette", DrawFills,
                              [](Graph& g) {
                                g.SetPalette(14, 36);  // bright red
                                g.SetPalette(7, 9);
                                // The background colour is changed too, so the picture also covers
                                // the background entry.
                                g.SetBkColor(1);
                              }}),
    [](const ::testing::TestParamInfo<Picture>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace qv
