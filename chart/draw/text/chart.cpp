// SPDX-License-Identifier: MIT
#include "chart/draw/text/chart.h"

#include <array>
#include <string>
#include <string_view>

#include "chart/core/rhythm.h"
#include "chart/core/text_layout.h"
#include "chart/draw/chart_screen.h"
#include "chart/draw/fanfare.h"
#include "chart/draw/text/common.h"
#include "common/notice.h"
#include "platform/graphics/ega.h"

namespace qv {

namespace {

using namespace text_screen;

// Code page 437 characters.
constexpr char kShade = static_cast<char>(176);  // light shade: the dotted background
// Half blocks draw the panels' thin rims and the half-row tips of the bars.
constexpr char kFullBlock = static_cast<char>(219);
constexpr char kLowerHalf = static_cast<char>(220);
constexpr char kLeftHalf = static_cast<char>(221);
constexpr char kRightHalf = static_cast<char>(222);
constexpr char kUpperHalf = static_cast<char>(223);
constexpr char kDoubleRule = static_cast<char>(205);
constexpr char kRule = static_cast<char>(196);

// Text attribute colours, 0 .. 15.
constexpr int kBlack = 0, kCyan = 3, kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kWhite = 15;

// Columns and rows on the console, counted from 1.
struct Box {
  int left, top, right, bottom;  // the rim included
};
// Three value boxes side by side, each 14 columns with its rim, so 12 inside.
constexpr std::array<Box, kCycles> kValueBoxes{{{3, 2, 16, 14}, {17, 2, 30, 14}, {31, 2, 44, 14}}};
constexpr Box kDayBox{46, 2, 78, 14};
constexpr Box kReadingBox{3, 16, 78, 23};
// Rows 3 .. 13 lie inside the value boxes; row 8 leaves five rows above it for positive bars and
// five below for negative ones.
constexpr int kZeroRow = 8;
constexpr int kCaptionRow = 15;
constexpr int kPromptRow = 24;
constexpr int kFooterRow = 25;
constexpr int kReadingColumn = 7;
// Each marker: its letter, a blank, and the state's sign in brackets.
constexpr int kMarkerWidth = 5;
constexpr int kMarkerGap = 3;
// 3 * 5 + 2 * 3 = 21 columns for the three markers.
constexpr int kMarkersWidth = kCycles * kMarkerWidth + (kCycles - 1) * kMarkerGap;

int MarkerColumn(int cycle) {
  // Each marker starts 8 columns after the one before, so the third starts 16 columns after the
  // first.
  return CentredColumn(kDayBox.left, kDayBox.right, kMarkersWidth) + cycle * (kMarkerWidth + kMarkerGap);
}

// A panel: a light blue rim of half blocks around a fill colour.
void DrawPanel(Console& con, const Box& b, int fill) {
  const auto width = static_cast<size_t>(b.right - b.left + 1);
  // Lower half blocks on the top row and upper half blocks on the bottom row, with the side halves
  // facing inwards, draw a rim that hugs the fill.
  Put(con, b.left, b.top, kLightBlue, kBlack, std::string(width, kLowerHalf));
  Put(con, b.left, b.bottom, kLightBlue, kBlack, std::string(width, kUpperHalf));
  for (int y = b.top + 1; y < b.bottom; ++y) {
    Put(con, b.left, y, kLightBlue, kBlack, std::string(1, kRightHalf));
    // The width includes both rims, so the fill is two columns narrower.
    Put(con, b.left + 1, y, kBlack, fill, std::string(width - 2, ' '));
    Put(con, b.right, y, kLightBlue, kBlack, std::string(1, kLeftHalf));
  }
}

void DrawBar(Console& con, const Box& b, int percent, const CycleCaption& caption) {
  const int left = b.left + 1;
  const auto width = static_cast<size_t>(b.right - b.left - 1);
  const int halves = TextBarHalves(percent);
  // Positive bars grow upwards, towards smaller row numbers.
  const int step = percent > 0 ? -1 : 1;  // rows away from the zero row
  // Each pair of halves is a full row. For example, 5 halves of a positive bar fill rows 7 and 6
  // and put a lower half block on row 5.
  for (int i = 0; i < halves / 2; ++i)
    Put(con, left, kZeroRow + step * (i + 1), caption.fill, kLightGrey, std::string(width, kFullBlock));
  if (halves % 2 == 1) {
    const char tip = percent > 0 ? kLowerHalf : kUpperHalf;
    Put(con, left, kZeroRow + step * (halves / 2 + 1), caption.fill, kLightGrey, std::string(width, tip));
  }
  // The label, in a dark band across the bar (beyond the tip of a bar of
  // half a row) in the bar's colour: a text screen has no light
  // backgrounds, and light text on dark reads on every terminal's colours.
  // The zero bar is the band itself, in its darker shade.
  const int row = TextBarLabelRow(percent, kZeroRow);
  // A zero bar gets the band in the caption's ink colour with white text; any other bar gets its
  // fill colour on black.
  const int bg = percent == 0 ? caption.ink : kBlack;
  const int fg = percent == 0 ? kWhite : caption.fill;
  Put(con, left, row, fg, bg, std::string(width, ' '));
  PutCentred(con, left, b.right - 1, row, fg, bg, caption.label);
}

void DrawDayPanel(Console& con, const ChartData& data) {
  const Captions& c = data.captions;
  const int l = kDayBox.left + 1, r = kDayBox.right - 1, bg = kCyan;
  // The dividing line is 16 single-line rule characters, centred in the day panel.
  const std::string rule(16, kRule);
  PutCentred(con, l, r, 3, kWhite, bg, data.day.weekday_name);
  PutCentred(con, l, r, 4, kWhite, bg, c.date_line);
  PutCentred(con, l, r, 5, kWhite, bg, rule);
  PutCentred(con, l, r, 6, kDarkGrey, bg, "BioRhythm Chart for");
  PutCentred(con, l, r, 7, kBlack, bg, data.person.name);
  PutCentred(con, l, r, 8, kBlack, bg, BornCaption(c.birth_weekday_name));
  PutCentred(con, l, r, 9, kBlack, bg, c.birth_date_line);
  PutCentred(con, l, r, 10, kBlack, bg, rule);
  PutCentred(con, l, r, 11, kDarkGrey, bg, c.age_years_line);
  PutCentred(con, l, r, 12, kDarkGrey, bg, c.age_days_line);
  PutCentred(con, l, r, 13, kDarkGrey, bg, c.sign_line);
}

void DrawMarkers(Console& con, const ChartData& data) {
  for (int i = 0; i < kCycles; ++i) {
    const CycleCaption& c = data.captions.cycles[static_cast<size_t>(i)];
    const int x = MarkerColumn(i);
    // The letter is drawn in kPulseEntry's colour, which GlowTextChart later recolours; the
    // brackets take x+2 .. x+4, and the state's sign sits between them at x+3.
    Put(con, x, kCaptionRow, kPulseEntry, kBlack, std::string(1, kCycleLetters[static_cast<size_t>(i)]));
    Put(con, x + 2, kCaptionRow, kLightBlue, kBlack, "[ ]");
    Put(con, x + 3, kCaptionRow, c.fill, kBlack, c.marker);
  }
}

void DrawReading(Console& con, const Reading& reading) {
  // 23 - 16 - 1 = 6 rows inside the reading box.
  const int inner_rows = kReadingBox.bottom - kReadingBox.top - 1;
  const int first = TextReadingFirstRow(reading, kReadingBox.top + 1, inner_rows);
  for (size_t i = 0; i < reading.lines.size(); ++i) {
    const int y = first + static_cast<int>(i);
    // Lines past the last inner row are dropped rather than written over the rim.
    if (y >= kReadingBox.bottom) break;
    Put(con, kReadingColumn, y, kBlack, kCyan, TrimRight(reading.lines[i]));
  }
}

}  // namespace

int TextColourForPalette(int palette_value) {
  // The palette value is masked to its six bits (0 .. 63) and turned into RGB.
  const uint32_t want = EgaToRgb(static_cast<uint8_t>(palette_value & 63));
  int best = 0;
  // -1 means no candidate yet. Only a strictly smaller distance replaces the best, so ties go to
  // the lower colour number, and an exact match (distance 0) always wins.
  long best_distance = -1;
  for (int i = 0; i < 16; ++i) {
    const uint32_t have = TextColourRgb(i);
    long distance = 0;
    for (int shift : {16, 8, 0}) {
      // The distance is the sum of the squared differences of the red, green and blue bytes.
      const long d = static_cast<long>((want >> shift) & 0xFF) - static_cast<long>((have >> shift) & 0xFF);
      distance += d * d;
    }
    if (best_distance < 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

void DrawTextChart(Console& con, const ChartData& data) {
  // The whole screen is drawn as one batch.
  const Console::Batch whole(con);
  con.TextColor(kLightGrey);
  con.TextBackground(kBlack);
  con.ClrScr();
  // The dotted background, then the dark panel over it. The bottom right
  // cell stays empty: writing it would scroll the screen.
  for (int y = 1; y <= kConsoleRows; ++y) {
    // The last row stops one column short.
    const int cols = y == kConsoleRows ? kConsoleCols - 1 : kConsoleCols;
    Put(con, 1, y, kLightBlue, kBlack, std::string(static_cast<size_t>(cols), kShade));
  }
  // The dark panel covers columns 2 .. 79 of rows 2 .. 24, leaving a dotted border on the left and
  // right and row 25 for the footer.
  for (int y = 2; y <= kPromptRow; ++y) Put(con, 2, y, kBlack, kBlack, std::string(kConsoleCols - 2, ' '));
  Put(con, HeadingColumn(), 1, kPulseEntry, kBlack, Heading());

  for (int i = 0; i < kCycles; ++i) {
    const Box& b = kValueBoxes[static_cast<size_t>(i)];
    DrawPanel(con, b, kLightGrey);
    Put(con, b.left + 1, kZeroRow, kDarkGrey, kLightGrey,
        std::string(static_cast<size_t>(b.right - b.left - 1), kDoubleRule));
    PutCentred(con, b.left, b.right, kCaptionRow, kWhite, kBlack, kCycleShapes[static_cast<size_t>(i)].title);
  }
  // The panels are drawn before their contents because DrawPanel clears everything inside its rim.
  DrawPanel(con, kDayBox, kCyan);
  DrawPanel(con, kReadingBox, kCyan);

  for (int i = 0; i < kCycles; ++i) {
    const auto c = static_cast<size_t>(i);
    DrawBar(con, kValueBoxes[c], data.rhythms.percent[c], data.captions.cycles[c]);
  }
  DrawDayPanel(con, data);
  DrawMarkers(con, data);
  DrawReading(con, data.reading);

  const std::string notice = std::string(" ") + kNoticeLine + " ";
  // The footer is drawn in colour 2 on black, padded with a blank on each side.
  PutCentred(con, 1, kConsoleCols, kFooterRow, 2, kBlack, notice);
  // The cursor waits after the prompt.
  PutCentred(con, 1, kConsoleCols, kPromptRow, kLightGrey, kBlack, kExitPrompt);
  // The prompt is written last so the cursor is left after it; NormVideo then restores the normal
  // attribute.
  con.NormVideo();
}

void GlowTextChart(Console& con, int palette_value) {
  const int colour = TextColourForPalette(palette_value);
  // Only the heading and the three letters are redrawn; RedrawAroundCursor puts the cursor and
  // colours back.
  RedrawAroundCursor(con, [&] {
    Put(con, HeadingColumn(), 1, colour, kBlack, Heading());
    for (int i = 0; i < kCycles; ++i)
      Put(con, MarkerColumn(i), kCaptionRow, colour, kBlack, std::string(1, kCycleLetters[static_cast<size_t>(i)]));
  });
}

}  // namespace qv
