// SPDX-License-Identifier: MIT
// The gallery: small drawings of every primitive, style, fill and font size,
// and details of the chart as its own code draws them (the day panel of a
// few dates, the labels of the shortest bars), compared with reviewed
// reference pictures in tests/gallery/. After a deliberate change,
// regenerate them with QV_UPDATE_GALLERY=1 and look at them, enlarged,
// before committing.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "chart/draw/chart_screen.h"
#include "common/notice.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/headless_display.h"
#include "platform/graphics/png.h"
#include "tests/draw_support.h"
#include "tests/graph_gallery_scenes.h"

#ifndef QV_GALLERY_DIR
#error "QV_GALLERY_DIR must name the reference picture folder"
#endif

namespace qv {
namespace {

using namespace test;

struct Picture {
  const char* name;
  std::function<void(Graph&)> draw;
  std::function<void(Graph&)> palette;
};

// Test listings show a picture by its name.
void PrintTo(const Picture& p, std::ostream* os) { *os << p.name; }

bool ReadRgb(const std::string& path, std::vector<uint8_t>& rgb, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    png_image_free(&image);
    error = "not 640 x 350";
    return false;
  }
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    error = image.message;
    return false;
  }
  return true;
}

// The page as a PNG file.
bool WritePage(const std::filesystem::path& path, const Graph& g, std::string& error) {
  const std::string bytes = EncodePng(g.PagePixels(0), g.CurrentPalette(), &error);
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  out.close();
  if (!out) error = "cannot write " + path.string();
  return static_cast<bool>(out);
}

// ---- details of the chart, drawn by the chart's own code ----

// Copies a part of page 1 of a drawn chart to (x, y) of the picture.
void CopyPart(const test::StartedGraph& chart, const Rect& part, Graph& g, int x, int y) {
  for (int py = part.top; py <= part.bottom; ++py)
    for (int px = part.left; px <= part.right; ++px)
      g.PutPixel(x + px - part.left, y + py - part.top, chart.Pixel(1, px, py));
}

ChartData ChartOf(const char* record, int year, int month, int day) {
  return ComputeChartFromRecord(record, MakeDate(year, month, day)).data;
}

// The day panel with the marker boxes under it, for three people and days
// that between them write every digit, the longest weekday and a critical
// marker.
void DrawDayPanels(Graph& g) {
  const ChartData charts[] = {ChartOf("05051960xSample Name", 1993, 6, 10),
                              ChartOf("09301960xChristopher J. Montgomery", 2000, 2, 26),
                              ChartOf("12081947xAda Quill", 2024, 7, 3)};
  const Rect part{kDayPanel.left - 6, kDayPanel.top - 3, kDayPanel.right + 4, kMarkerBoxes[2].bottom + 3};
  int x = 8;
  for (const ChartData& data : charts) {
    test::StartedGraph chart;
    DrawChartScreen(chart.graph, data);
    CopyPart(chart, part, g, x, 10);
    x += part.right - part.left + 12;
  }
}

// The labels of the shortest bars, where they come closest to the ink lines
// and outlines: 13 to 17 above and below zero, and the zero bar.
void DrawBarLabels(Graph& g) {
  const int percents[] = {13, 14, 15, 16, 17, 0, -13, -14, -15, -16, -17, 0};
  const Rect band{0, 96, 0, 144};  // rows of the zero band and the bars around it
  for (int i = 0; i < 12; i += kCycles) {
    ChartData data = ChartOf("05051960xSample Name", 1993, 6, 10);
    for (int c = 0; c < kCycles; ++c) {
      data.rhythms.percent[c] = static_cast<int16_t>(percents[i + c]);
      data.captions.cycles[c] = test::CaptionFor(percents[i + c]);
    }
    test::StartedGraph chart;
    DrawChartScreen(chart.graph, data);
    for (int c = 0; c < kCycles; ++c) {
      const int n = i + c;
      const Rect part{kBarLeft[c] - 4, band.top, kBarRight[c] + 4, band.bottom};
      CopyPart(chart, part, g, 2 + (n % 6) * 105, 10 + (n / 6) * 60);
    }
  }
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
  if (p.palette) p.palette(g);

  const std::string name = std::string(p.name) + ".png";
  const std::filesystem::path reference = std::filesystem::path(QV_GALLERY_DIR) / name;
  const char* update = std::getenv("QV_UPDATE_GALLERY");
  std::string error;
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(WritePage(reference, g, error)) << error;
    GTEST_SKIP() << "wrote " << reference;
  }
  const std::filesystem::path actual = std::filesystem::path(::testing::TempDir()) / ("gallery_" + name);
  ASSERT_TRUE(WritePage(actual, g, error)) << error;

  std::vector<uint8_t> want, got;
  ASSERT_TRUE(ReadRgb(reference.string(), want, error))
      << reference << ": " << error << " (regenerate with QV_UPDATE_GALLERY=1)";
  ASSERT_TRUE(ReadRgb(actual.string(), got, error)) << error;
  size_t differing = 0;
  for (size_t i = 0; i < want.size(); i += 3)
    if (want[i] != got[i] || want[i + 1] != got[i + 1] || want[i + 2] != got[i + 2]) ++differing;
  EXPECT_EQ(differing, 0u) << "pixels differ from " << reference << "; this run's picture: " << actual;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Gallery,
    ::testing::Values(Picture{"lines", DrawLines, nullptr}, Picture{"fills", DrawFills, nullptr},
                      Picture{"fonts_triplex_small", [](Graph& g) { DrawFonts(g, 1, 2); }, nullptr},
                      Picture{"fonts_sans_gothic", [](Graph& g) { DrawFonts(g, 3, 4); }, nullptr},
                      Picture{"chart_texts", DrawChartTexts, nullptr}, Picture{"text_misc", DrawTextMisc, nullptr},
                      Picture{"day_panels", DrawDayPanels, nullptr}, Picture{"bar_labels", DrawBarLabels, nullptr},
                      Picture{"palette", DrawFills,
                              [](Graph& g) {
                                g.SetPalette(14, 36);  // bright red
                                g.SetPalette(7, 9);
                                g.SetBkColor(1);
                              }}),
    [](const ::testing::TestParamInfo<Picture>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace qv
