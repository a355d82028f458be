// SPDX-License-Identifier: MIT
#include "chart/draw/chart_screen.h"

#include <cmath>

#include "chart/core/rhythm.h"
#include "common/notice.h"
#include "common/round.h"

namespace qv {

namespace {

std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

void MarkerBox(Graph& g, const Rect& r, const CycleCaption& c) {
  g.SetFillStyle(kSolidFill, c.fill);
  g.SetColor(c.edge);
  g.SetLineStyle(kSolidLine, 0, kNormalWidth);
  g.Rectangle(r.left, r.top, r.right - 1, r.bottom - 1);
  g.FloodFill(r.left + 7, r.bottom - 3, c.edge);
  g.SetColor(c.ink);
  g.Rectangle(r.left + 1, r.top + 1, r.right, r.bottom);
  g.SetColor(9);
  g.SetLineStyle(kSolidLine, 0, kNormalWidth);
  g.Rectangle(r.left, r.top, r.right, r.bottom);
  g.SetColor(c.ink);
  g.SetTextStyle(kSmallFont, 0, 4);
  g.OutTextXY(CentredIn(r.left, r.right, g.TextWidth(c.marker)) + 1, MarkerY(c.marker), c.marker);
}

void Bar(Graph& g, int left, int right, int percent, const CycleCaption& c) {
  const BarShape bar = BarFor(percent);
  if (bar.ink_lines) {
    g.SetColor(c.ink);
    g.Line(left, bar.top - 2, right - 2, bar.top - 2);
    g.Line(left, bar.top - 1, right - 1, bar.top - 1);
  }
  g.SetFillStyle(kSolidFill, c.fill);
  g.SetColor(bar.outline);
  g.SetLineStyle(kSolidLine, 0, kNormalWidth);
  g.Rectangle(left, bar.top, right, bar.bottom);
  g.FloodFill(left + 4, bar.top + 4, bar.outline);
  g.SetColor(c.ink);
  g.SetTextStyle(kSmallFont, 0, 4);
  g.OutTextXY(CentredIn(left, right, g.TextWidth(c.label)), (bar.top + bar.bottom) / 2 - 6, c.label);
}

// Whether `letter`, drawn alone where the heading goes, hangs into the dark
// panel. Measured on the hidden page with the heading's style in force.
bool LetterReachesPanel(Graph& g, char letter) {
  g.ClearDevice();
  g.OutTextXY(kHeadingX, kHeadingY, std::string(1, letter));
  const uint8_t* page = g.PagePixels(g.ActivePage());
  const auto colour = static_cast<uint8_t>(g.GetColor());
  for (int y = kDarkPanel.top; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (page[y * kScreenWidth + x] == colour) return true;
  return false;
}

// A text's width to a fraction of a pixel: TextWidth rounds the whole
// width, so measure many copies in a row.
std::function<double(std::string_view)> PreciseWidth(const Graph& g) {
  return [&g](std::string_view s) {
    constexpr int kCopies = 64;
    std::string copies;
    copies.reserve(s.size() * kCopies);
    for (int k = 0; k < kCopies; ++k) copies += s;
    return g.TextWidth(copies) / static_cast<double>(kCopies);
  };
}

void DayPanelText(Graph& g, int font, int size, int colour, int adjust, int y, std::string_view text) {
  g.SetTextStyle(font, 0, size);
  g.SetColor(colour);
  g.OutTextXY(DayPanelX(g.TextWidth(text)) + adjust, y, text);
}

}  // namespace

void FramePanel(Graph& g, const Rect& r, int fill, bool scale_lines, bool flood) {
  g.SetFillStyle(kSolidFill, fill);
  g.SetColor(1);
  g.SetLineStyle(kSolidLine, 0, kThickWidth);
  g.Rectangle(r.left, r.top, r.right, r.bottom);
  if (flood) {
    g.FloodFill(r.left + 20, r.top + 20, 1);
  } else {
    g.Bar(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
  }
  g.SetColor(9);
  g.SetLineStyle(kSolidLine, 0, kThickWidth);
  g.Rectangle(r.left, r.top, r.right + 2, r.bottom + 2);
  if (scale_lines) {
    g.SetColor(8);
    g.SetLineStyle(kSolidLine, 0, kNormalWidth);
    g.Line(r.left + 2, kUpperScaleY, r.right - 2, kUpperScaleY);
    g.Line(r.left + 2, kLowerScaleY, r.right - 2, kLowerScaleY);
  }
}

void ShadowedText(Graph& g, int x, int y, std::string_view text, int colour) {
  g.SetColor(0);
  g.OutTextXY(x, y, text);
  g.SetColor(colour);
  g.OutTextXY(x + 1, y + 1, text);
}

BarShape BarFor(int percent) {
  const double v = percent;
  BarShape b;
  if (percent >= 100) {
    b = {42, 115, 10, false};
  } else if (percent > 0) {
    b = {RoundHalfAway(42 + (73 - (v / 100) * 73)), 115, 10, true};
  } else if (percent == 0) {
    b = {117, 127, 12, true};
  } else {
    b = {127, RoundHalfAway(127 + (73 - (73 + (v / 100) * 73))), 14, true};
  }
  return b;
}

int MarkerY(std::string_view marker) {
  const int y = (208 + 218) / 2 - 6;
  return marker == "c" ? y - 1 : y;
}

int CentredIn(int left, int right, int text_width) { return (left + right) / 2 - text_width / 2; }

int DayPanelX(int text_width) { return kDayPanelCentre - text_width / 2; }

int ReadingStartY(const Reading& reading) { return 226 + 6 * (6 - reading.LinesInUse()); }

std::string BornCaption(std::string_view weekday_name) {
  std::string caption = "Born ";
  caption += weekday_name;
  if (caption.size() > 14) caption.resize(14);
  return caption;
}

HeadingPlan PlanHeading(std::string_view word, std::string_view version, int x,
                        const std::function<double(std::string_view)>& width,
                        const std::function<bool(char)>& reaches_panel) {
  HeadingPlan plan;
  if (word.empty()) return plan;
  const int n = static_cast<int>(word.size());
  const double blank = width(" ");
  // Where letter i starts in the whole heading.
  auto slot = [&](int i) { return x + width(word.substr(0, static_cast<size_t>(i))); };
  // A piece starting with letter i: text drawn after some blanks from a
  // whole-pixel x. Glyph widths carry fractions of a pixel, so the blank
  // count that leaves the smallest rounding error wins; on a tie the more
  // blanks the better.
  auto piece = [&](int i, std::string_view text) {
    const double target = slot(i);
    TextPiece best;
    double best_error = 2.0;
    for (int blanks = i; blanks >= 0; --blanks) {
      const double lead = width(Blanks(blanks));
      const int px = RoundHalfAway(target - lead);
      const double error = std::fabs(px + lead - target);
      if (error < best_error - 1e-9) {
        best_error = error;
        best = {px, Blanks(blanks) + std::string(text)};
      }
    }
    return best;
  };

  std::vector<bool> clipped(static_cast<size_t>(n), false);
  for (int i = 0; i + 1 < n; ++i) {
    if (reaches_panel(word[static_cast<size_t>(i)])) {
      clipped[static_cast<size_t>(i)] = true;
      plan.clipped.push_back(piece(i, word.substr(static_cast<size_t>(i), 1)));
    }
  }

  // The rest of the word up to its last letter. A clipped letter as wide as
  // a blank becomes a blank inside the text; any other one starts a new
  // piece so that every letter keeps its slot.
  int start = -1;
  std::string run;
  auto flush = [&] {
    if (start >= 0) plan.middle.push_back(piece(start, run));
    start = -1;
    run.clear();
  };
  for (int i = 0; i + 1 < n; ++i) {
    const char c = word[static_cast<size_t>(i)];
    if (!clipped[static_cast<size_t>(i)]) {
      if (start < 0) start = i;
      run += c;
    } else if (start >= 0 && std::fabs(width(std::string_view(&c, 1)) - blank) < 1e-9) {
      run += ' ';
    } else {
      flush();
    }
  }
  if (start >= 0) run += ' ';
  flush();

  std::string last(1, word.back());
  last += ' ';
  last += version;
  plan.last = piece(n - 1, last);
  return plan;
}

void DrawBackgroundAndHeading(Graph& g) {
  // The heading's split depends on the Gothic letters' descenders; measure
  // them on the hidden page before anything is drawn there.
  g.SetColor(11);
  g.SetTextStyle(kGothicFont, 0, 3);
  const HeadingPlan heading = PlanHeading(kProductWord, kHeadingVersion, kHeadingX, PreciseWidth(g),
                                          [&g](char c) { return LetterReachesPanel(g, c); });

  // 2. Background and 3. dark panel.
  g.SetFillStyle(kCloseDotFill, 9);
  g.Bar(0, 0, g.GetMaxX(), g.GetMaxY());
  g.SetFillStyle(kSolidFill, 8);
  g.Bar(kDarkPanel.left, kDarkPanel.top, kDarkPanel.right, kDarkPanel.bottom);

  // 4. Heading: clipped letters, the bar that clips them, the rest.
  g.SetColor(11);
  g.SetTextStyle(kGothicFont, 0, 3);
  for (const TextPiece& p : heading.clipped) g.OutTextXY(p.x, kHeadingY, p.text);
  g.Bar(kDarkPanel.left, kDarkPanel.top, kDarkPanel.right, kDarkPanel.top + 10);
  for (const TextPiece& p : heading.middle) g.OutTextXY(p.x, kHeadingY, p.text);
  g.OutTextXY(heading.last.x, kHeadingY, heading.last.text);
  g.SetWriteMode(0);
}

void DrawFooter(Graph& g) {
  g.SetTextStyle(kSmallFont, 0, 4);
  g.SetColor(2);
  g.OutTextXY(150, 321, kNoticeLine);
  g.SetColor(0);
  g.OutTextXY(199, 307, kExitPrompt);
  g.SetColor(7);
  g.OutTextXY(200, 308, kExitPrompt);
}

void DrawChartScreen(Graph& g, const ChartData& data) {
  // 1. Page 0 keeps an intro frame on view while page 1 is drawn.
  g.SetVisualPage(0);
  g.SetActivePage(1);

  // 2. to 4. Background, dark panel and heading.
  DrawBackgroundAndHeading(g);

  // 5. Panels.
  for (const Rect& r : kValuePanels) FramePanel(g, r, kValuePanelFill, true);
  FramePanel(g, kDayPanel, kTextPanelFill, false);
  FramePanel(g, kReadingPanel, kTextPanelFill, false);

  // 6. Captions with a shadow to the upper left.
  g.SetTextStyle(kSmallFont, 0, 5);
  static constexpr std::array<int, kCycles> kCaptionX{75, 190, 301};
  for (int i = 0; i < kCycles; ++i)
    ShadowedText(g, kCaptionX[static_cast<size_t>(i)], 204, kCycleShapes[static_cast<size_t>(i)].title, 15);

  // 7. Marker boxes and 8. their letters.
  for (int i = 0; i < kCycles; ++i) MarkerBox(g, kMarkerBoxes[i], data.captions.cycles[i]);
  static constexpr std::array<std::pair<int, const char*>, kCycles> kBoxLetters{{{414, "P"}, {470, "E"}, {529, "I"}}};
  for (const auto& [x, text] : kBoxLetters) ShadowedText(g, x, 206, text, 11);

  // 9. Bars.
  for (int i = 0; i < kCycles; ++i) {
    g.SetLineStyle(kSolidLine, 0, kNormalWidth);
    Bar(g, kBarLeft[i], kBarRight[i], data.rhythms.percent[i], data.captions.cycles[i]);
  }

  // 10. Day panel.
  const Captions& c = data.captions;
  DayPanelText(g, kTriplexFont, 1, 8, -1, 40, data.day.weekday_name);
  DayPanelText(g, kTriplexFont, 1, 15, 0, 41, data.day.weekday_name);
  DayPanelText(g, kSmallFont, 5, 8, -1, 60, c.date_line);
  DayPanelText(g, kSmallFont, 5, 15, 0, 61, c.date_line);
  g.SetColor(8);
  g.Line(441, 78, 549, 78);
  g.SetColor(15);
  g.Line(442, 79, 550, 79);
  DayPanelText(g, kSmallFont, 5, 8, 2, 82, "BioRhythm Chart for");
  DayPanelText(g, kSmallFont, 4, 0, 0, 99, data.person.name);
  DayPanelText(g, kSmallFont, 4, 0, 0, 111, BornCaption(c.birth_weekday_name));
  DayPanelText(g, kSmallFont, 4, 0, 0, 123, c.birth_date_line);
  g.SetColor(0);
  g.Line(442, 141, 550, 141);
  DayPanelText(g, kSmallFont, 4, 8, 0, 148, c.age_years_line);
  DayPanelText(g, kSmallFont, 4, 8, 0, 163, c.age_days_line);
  DayPanelText(g, kSmallFont, 4, 8, -1, 178, c.sign_line);

  // 11. Reading.
  g.SetTextStyle(kSmallFont, 0, 5);
  g.SetColor(0);
  const int y = ReadingStartY(data.reading);
  for (int i = 0; i < 6; ++i) g.OutTextXY(62, y + 12 * i, data.reading.lines[static_cast<size_t>(i)]);

  // 12. Footer.
  DrawFooter(g);

  // 13. Show.
  g.SetBkColor(0);
  g.SetVisualPage(1);
}

}  // namespace qv
