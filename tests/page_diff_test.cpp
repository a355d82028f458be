// SPDX-License-Identifier: MIT
// The one rule every display uses to decide what to show again, and the one
// 4:3 fit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/ega.h"
#include "platform/graphics/page_diff.h"
#include "platform/graphics/picture_fit.h"

namespace qv {
namespace {

constexpr size_t kPage = static_cast<size_t>(kScreenWidth) * kScreenHeight;

// A page of colour 1 with a band of colour 14 on rows 20..29, columns
// 100..199 (the glowing heading), and the default palette.
struct Scene {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kPage, 1);
  Palette palette = kDefaultPalette;
  Scene() {
    for (int y = 20; y < 30; ++y)
      for (int x = 100; x < 200; ++x) Set(x, y, 14);
  }
  void Set(int x, int y, uint8_t c) { pixels[static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x)] = c; }
};

struct DiffCase {
  std::string name;
  std::function<void(Scene&)> change;
  std::vector<RowRun> runs;
  uint16_t recoloured;
  bool pixels_changed;
  int row;  // a row to check the columns of (-1: none)
  int x0, x1;
};

class PageDiffTable : public ::testing::TestWithParam<DiffCase> {};

TEST_P(PageDiffTable, GivesTheRowsThatLookDifferent) {
  const DiffCase& c = GetParam();
  Scene scene;
  PageDiff diff;
  const PageChanges first = diff.Take(scene.pixels.data(), scene.palette);
  EXPECT_TRUE(first.everything);
  EXPECT_EQ(first.Runs(), (std::vector<RowRun>{{0, kScreenHeight}}));

  c.change(scene);
  const PageChanges changes = diff.Take(scene.pixels.data(), scene.palette);
  EXPECT_FALSE(changes.everything);
  EXPECT_EQ(changes.Runs(), c.runs);
  EXPECT_EQ(changes.Any(), !c.runs.empty());
  EXPECT_EQ(changes.recoloured, c.recoloured);
  EXPECT_EQ(changes.pixels_changed, c.pixels_changed);
  if (c.row >= 0) {
    EXPECT_EQ(changes.x0[static_cast<size_t>(c.row)], c.x0);
    EXPECT_EQ(changes.x1[static_cast<size_t>(c.row)], c.x1);
  }
  // Taken as shown: the same page again changes nothing.
  EXPECT_FALSE(diff.Take(scene.pixels.data(), scene.palette).Any());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PageDiffTable,
    ::testing::Values(
        DiffCase{"Nothing", [](Scene&) {}, {}, 0, false, -1, 0, 0},
        DiffCase{"OnePixel", [](Scene& s) { s.Set(300, 200, 4); }, {{200, 201}}, 0, true, 200, 300, 300},
        DiffCase{"TwoPixelsOnARow",
                 [](Scene& s) {
                   s.Set(10, 5, 4);
                   s.Set(600, 5, 4);
                 },
                 {{5, 6}},
                 0,
                 true,
                 5,
                 10,
                 600},
        DiffCase{"TwoRowsApart",
                 [](Scene& s) {
                   s.Set(0, 0, 2);
                   s.Set(639, 349, 2);
                 },
                 {{0, 1}, {349, 350}},
                 0,
                 true,
                 349,
                 639,
                 639},
        // The pulse: only the palette entry of the heading's colour changes,
        // and only the rows that hold it are shown again, only its columns.
        DiffCase{"PaletteOnly", [](Scene& s) { s.palette[14] = 0x07; }, {{20, 30}}, 1u << 14, false, 25, 100, 199},
        DiffCase{"PaletteOfAnUnusedColour", [](Scene& s) { s.palette[9] = 0x3F; }, {}, 1u << 9, false, -1, 0, 0},
        DiffCase{"PixelAndPalette",
                 [](Scene& s) {
                   s.palette[14] = 0x07;
                   s.Set(5, 100, 3);
                 },
                 {{20, 30}, {100, 101}},
                 1u << 14,
                 true,
                 100,
                 5,
                 5}),
    [](const ::testing::TestParamInfo<DiffCase>& p) { return p.param.name; });

TEST(PageDiff, ForgetShowsEverythingAgain) {
  Scene scene;
  PageDiff diff;
  diff.Take(scene.pixels.data(), scene.palette);
  diff.Forget();
  const PageChanges again = diff.Take(scene.pixels.data(), scene.palette);
  EXPECT_TRUE(again.everything);
  EXPECT_EQ(again.Runs(), (std::vector<RowRun>{{0, kScreenHeight}}));
}

TEST(PageDiff, ColoursInIsTheSetOfIndices) {
  const uint8_t row[] = {0, 3, 3, 15, 0x13};  // the high bits are no colour
  EXPECT_EQ(ColoursIn(row, 5), (1u << 0) | (1u << 3) | (1u << 15));
}

struct FitCase {
  int room_w, room_h;
  FitBox box;
};

TEST(PictureFit, LargestCentredFourByThree) {
  const FitCase cases[] = {
      {640, 480, {0, 0, 640, 480}},        // exactly 4:3
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: as high as the room
      {390, 844, {0, 276, 390, 292}},      // a phone upright: as wide as the room
      {1000, 750, {0, 0, 1000, 750}},
      {5, 3, {0, 0, 4, 3}},  // wider than 4:3 by a little
      {0, 0, {0, 0, 1, 1}},  // no room: still a pixel
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(FitFourByThree(c.room_w, c.room_h), c.box) << c.room_w << " x " << c.room_h;
  }
}

}  // namespace
}  // namespace qv
