// SPDX-License-Identifier: MIT
#include "chart/draw/intro.h"

#include <cmath>

#include "common/notice.h"
#include "common/round.h"
#include "common/version.h"

namespace qv {

namespace {

// Drops entry 0 and refills the last entry from repeat_from, which after the shift holds the value
// 613 entries behind the new one; for cyan, 613 × 0.041 ≈ 25.13, four periods of 2π, so the curve
// runs on without a seam.
void ShiftLeft(IntroTable& table, int repeat_from) {
  for (int i = 0; i + 1 < kIntroTableSize; ++i) table[i] = table[i + 1];
  table[kIntroTableSize - 1] = table[repeat_from];
}

}  // namespace

// Screen y grows downward, so the negative angle lifts the curve above the 280 baseline first:
// with cyan's 0.041, entry 38 gives 280 + Round(55 × sin(−1.558)) = 225.
IntroTable BuildIntroTable(double step) {
  IntroTable table{};
  for (int i = 0; i < kIntroTableSize; ++i) {
    const double angle = static_cast<double>(-i) * step;
    table[i] = static_cast<int16_t>(kIntroBaseline + RoundHalfAway(kIntroAmplitude * std::sin(angle)));
  }
  return table;
}

IntroTables BuildIntroTables() {
  IntroTables t;
  t.cyan = BuildIntroTable(kCyanStep);
  t.blue = BuildIntroTable(kBlueStep);
  t.green = BuildIntroTable(kGreenStep);
  return t;
}

void ScrollIntroTables(IntroTables& tables) {
  ShiftLeft(tables.cyan, kCyanRepeatFrom);
  ShiftLeft(tables.blue, kBlueRepeatFrom);
  ShiftLeft(tables.green, kGreenRepeatFrom);
}

// A start of 1000 ticks gives lower 800 and upper 1200, so the intro runs while the count is 801
// to 1199.
IntroTickWindow MakeIntroTickWindow(uint32_t start_ticks) {
  IntroTickWindow w;
  w.upper = static_cast<int32_t>(start_ticks) + kIntroTicks;
  w.lower = w.upper - 2 * kIntroTicks;
  return w;
}

int FramePacer::WaitAfterFrame(uint64_t now_ms) {
  ++frames_;
  // At 70 frames a second, frame 3 is due 3000/70 = 42 ms after the anchor (integer division); at
  // 30 ms the wait is 12.
  const uint64_t due = anchor_ + frames_ * 1000u / static_cast<uint64_t>(fps_);
  if (now_ms < due) return static_cast<int>(due - now_ms);
  // Late: the next frame gets a full frame time from now.
  anchor_ = now_ms;
  frames_ = 0;
  return 0;
}

// For x up to 638 these give at most 510 and 447, inside the 640 entries.
int BlueIndexAt(int x) { return RoundHalfAway(x * 0.8); }
int GreenIndexAt(int x) { return RoundHalfAway(x * 0.7); }

void DrawIntroFrame(Graph& graph, const IntroTables& tables) {
  graph.ClearDevice();
  graph.SetColor(3);
  graph.SetTextStyle(kTriplexFont, 0, 4);
  graph.OutTextXY(180, 70, "Quorvale");
  graph.SetTextStyle(kSmallFont, 0, 4);
  graph.OutTextXY(295, 113, "v" QV_VERSION_TEXT);
  graph.OutTextXY(230, 132, kNoticeLine);

  graph.SetColor(12);
  // Only even columns, 0 to 638, are plotted, so each curve shows dotted.
  for (int j = 0; j < kIntroTableSize / 2; ++j) {
    const int x = 2 * j;
    graph.PutPixel(x, tables.cyan[x], 11);
    graph.PutPixel(x, tables.blue[BlueIndexAt(x)], 9);
    graph.PutPixel(x, tables.green[GreenIndexAt(x)], 10);
  }
  // The baseline, dotted in the line style set before the first frame.
  graph.Line(0, kIntroBaseline, graph.GetMaxX(), kIntroBaseline);
}

void RunIntroAnimation(Graph& graph, Clock& clock, const ProgramControl* control) {
  graph.SetBkColor(0);
  graph.SetLineStyle(kDottedLine, 0, kNormalWidth);
  const IntroTickWindow window = MakeIntroTickWindow(clock.Ticks());

  int16_t show_page = 1;
  int16_t draw_page = 0;
  int16_t toggle = 1;
  graph.SetVisualPage(show_page);

  IntroTables tables;
  bool tables_built = false;
  FramePacer pacer(clock.Millis(), kIntroFramesPerSecond);
  do {
    graph.SetActivePage(draw_page);
    // The toggle flips each frame: the first frame draws page 0 and then shows it, the second page
    // 1, so SetVisualPage always shows the page just drawn.
    toggle = static_cast<int16_t>(-toggle);
    show_page = static_cast<int16_t>(show_page + toggle);
    draw_page = static_cast<int16_t>(draw_page - toggle);

    if (!tables_built) {
      tables = BuildIntroTables();
      tables_built = true;
    } else {
      ScrollIntroTables(tables);
    }
    DrawIntroFrame(graph, tables);
    graph.SetVisualPage(show_page);

    // The frame stays on view until the next one is due.
    const int wait = pacer.WaitAfterFrame(clock.Millis());
    if (wait > 0) clock.Delay(wait);
  } while (window.Contains(clock.Ticks()) && !(control && control->EndRequested()));
}

}  // namespace qv
