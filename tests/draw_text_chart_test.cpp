// SPDX-License-Identifier: MIT
// The chart as an 80 x 25 text screen, read back from the console's cells.
#include <gtest/gtest.h>

#include <string>

#include "chart/core/captions.h"
#include "chart/core/compute.h"
#include "chart/core/rhythm.h"
#include "chart/core/text_layout.h"
#include "chart/draw/text/chart.h"
#include "platform/keyboard/scripted_keyboard.h"
#include "tests/draw_support.h"

namespace qv {
namespace {

constexpr uint8_t kFull = 219, kLower = 220, kUpper = 223;

class TextChart : public ::testing::Test {
 protected:
  void Draw(const ChartData& data) { DrawTextChart(console_, data); }
  // The text of row y from column `left` to `right`.
  std::string Text(int y, int left, int right) const {
    return console_.RowText(y).substr(static_cast<size_t>(left - 1), static_cast<size_t>(right - left + 1));
  }
  // Where `text` stands in row y (column from 1), 0 when not there.
  int Find(int y, const std::string& text) const {
    const auto at = console_.RowText(y).find(text);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
  }

  ScriptedKeyboard keys_;
  ProgramControl control_;
  Console console_{keys_, control_};
};

TEST_F(TextChart, TheSampleChartReadsAsTheGraphicsOneDoes) {
  const ChartData data = test::SampleChart();
  Draw(data);
  // The heading, centred on the top row, in the colour that glows.
  const int heading = Find(1, " Quorvale v2.2 ");
  EXPECT_EQ(heading, 33);
  EXPECT_EQ(console_.At(heading + 1, 1).attr.fg, 11);
  // The day panel: every line centred in its columns 47 .. 77.
  const char* day[] = {"Thursday",
                       "June 10,  1993",
                       nullptr,
                       "BioRhythm Chart for",
                       "Sample Name",
                       "Born Thursday",
                       "May 05,  1960",
                       nullptr,
                       "Age in years = 33.10",
                       "Age in days = 12,089",
                       "Astrological sign: Taurus"};
  for (int i = 0; i < 11; ++i) {
    if (day[i] == nullptr) continue;
    const std::string text = day[i];
    const int at = Find(3 + i, text);
    ASSERT_GT(at, 0) << text;
    EXPECT_LE(std::abs((at - 47) - (77 - (at + static_cast<int>(text.size()) - 1))), 1) << text;
    EXPECT_EQ(console_.At(at, 3 + i).attr.bg, 3) << text;
  }
  // The captions and the markers, and the reading of six lines from row 17,
  // black on cyan, without the blanks that pad it.
  EXPECT_GT(Find(15, "Physical"), 0);
  EXPECT_GT(Find(15, "Emotional"), 0);
  EXPECT_GT(Find(15, "Intellectual"), 0);
  EXPECT_GT(Find(15, "P [-]   E [-]   I [+]"), 0);
  for (int i = 0; i < 6; ++i) {
    const std::string line = data.reading.lines[static_cast<size_t>(i)];
    EXPECT_EQ(Text(17 + i, 7, 6 + static_cast<int>(line.find_last_not_of(' ') + 1)),
              line.substr(0, line.find_last_not_of(' ') + 1));
    EXPECT_EQ(console_.At(7, 17 + i).attr.fg, 0);
    EXPECT_EQ(console_.At(7, 17 + i).attr.bg, 3);
  }
  EXPECT_GT(Find(24, "Press <ANY KEY> to exit Quorvale"), 0);
  EXPECT_GT(Find(25, "Quorvale v2.2  (c) 2026 The Quorvale developers"), 0);
  // Nothing scrolled, and the cursor waits after the prompt.
  EXPECT_EQ(console_.WhereX(), Find(24, "Press") + 32);
  EXPECT_EQ(console_.WhereY(), 24);
  EXPECT_EQ(console_.At(80, 25).ch, ' ');
}

TEST_F(TextChart, EachBarIsAsLongAsItsPercentageWithItsLabelOnIt) {
  for (int percent : {100, 63, 50, 13, 0, -13, -50, -100}) {
    ChartData data = test::SampleChart();
    data.rhythms.percent[0] = static_cast<int16_t>(percent);
    data.captions.cycles[0] = test::CaptionFor(percent);
    const CycleCaption& caption = data.captions.cycles[0];
    Draw(data);
    // The physical bar fills columns 4 .. 15; the zero row is row 8.
    int halves = 0;
    int label_row = 0;
    for (int y = 3; y <= 13; ++y) {
      const Cell& cell = console_.At(4, y);
      if (Text(y, 4, 15).find(caption.label) != std::string::npos) {
        label_row = y;
        if (y != 8 && std::abs(y - 8) <= TextBarHalves(percent) / 2) halves += 2;  // the label band is bar
        continue;
      }
      if (cell.ch == kFull && cell.attr.fg == caption.fill) halves += 2;
      if ((cell.ch == kLower || cell.ch == kUpper) && cell.attr.fg == caption.fill) {
        ++halves;
        EXPECT_EQ(cell.ch, percent > 0 ? kLower : kUpper) << percent;  // the half nearer the zero row
      }
    }
    EXPECT_EQ(halves, TextBarHalves(percent)) << percent;
    EXPECT_EQ(label_row, TextBarLabelRow(percent, 8)) << percent;
    // Bars grow up from the zero row when positive, down when negative.
    if (percent != 0) {
      const Cell& next_to_zero = console_.At(4, percent > 0 ? 7 : 9);
      EXPECT_FALSE(next_to_zero.ch == ' ' && next_to_zero.attr.bg == 7) << percent;
    }
  }
}

TEST_F(TextChart, TheGlowRecoloursTheHeadingAndTheLettersOnly) {
  Draw(test::SampleChart());
  Console before = console_;
  GlowTextChart(console_, 63);
  int changed = 0;
  for (int y = 1; y <= kConsoleRows; ++y)
    for (int x = 1; x <= kConsoleCols; ++x) {
      if (console_.At(x, y) == before.At(x, y)) continue;
      ++changed;
      EXPECT_EQ(console_.At(x, y).ch, before.At(x, y).ch);
      EXPECT_EQ(console_.At(x, y).attr.fg, 15);
      EXPECT_TRUE(y == 1 ||
                  (y == 15 && std::string("PEI").find(static_cast<char>(console_.At(x, y).ch)) != std::string::npos))
          << x << "," << y;
    }
  EXPECT_EQ(changed, 15 + 3);  // " Quorvale v2.2 " and P, E, I
  EXPECT_EQ(console_.WhereX(), before.WhereX());
  EXPECT_EQ(console_.WhereY(), before.WhereY());
}

// Control bytes in a name (BS, CR, LF, BEL, NUL, ESC) are the name's
// characters: each fills its own cell, as its code page 437 symbol, and
// the screen around it is the same as for a name of plain letters.
TEST_F(TextChart, ControlBytesOfANameAreItsGlyphsNotCursorMoves) {
  const std::string controls("\b\r\n\a\0\x1b", 6);
  const std::string plain_name = "AxBxCxDxExFxG";
  std::string name = plain_name;
  for (size_t i = 0; i < controls.size(); ++i) name[2 * i + 1] = controls[i];
  Draw(ComputeChartFromRecord("05051960x" + plain_name, MakeDate(1993, 6, 10)).data);
  const Console plain = console_;
  const int at = Find(7, plain_name);
  ASSERT_GT(at, 0);
  Draw(ComputeChartFromRecord("05051960x" + name, MakeDate(1993, 6, 10)).data);
  std::string drawn_name;
  for (int x = at; x < at + static_cast<int>(name.size()); ++x) {
    drawn_name.push_back(static_cast<char>(console_.At(x, 7).ch));
  }
  EXPECT_EQ(drawn_name, name);
  int differing = 0;
  for (int y = 1; y <= kConsoleRows; ++y)
    for (int x = 1; x <= kConsoleCols; ++x) {
      if (console_.At(x, y) == plain.At(x, y)) continue;
      ++differing;
      EXPECT_EQ(y, 7) << x << "," << y << ": only the name's own cells differ";
    }
  EXPECT_EQ(differing, static_cast<int>(controls.size()));
}

TEST(TextChartColours, PaletteValuesShowAsTheirTextColours) {
  struct Case {
    int value, colour;
  };
  const Case cases[] = {{63, 15}, {62, 14}, {59, 11}, {58, 10}, {0, 0}, {20, 6}, {7, 7}, {56, 8}, {6, 6}};
  for (const Case& c : cases) EXPECT_EQ(TextColourForPalette(c.value), c.colour) << c.value;
}

}  // namespace
}  // namespace qv
