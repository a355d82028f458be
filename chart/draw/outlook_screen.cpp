// SPDX-License-Identifier: MIT
#include "chart/draw/outlook_screen.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chart/core/calendar.h"
#include "chart/core/captions.h"
#include "chart/core/outlook.h"
#include "chart/core/rhythm.h"
#include "common/round.h"

namespace qv {

namespace {

// Each person's line: the first solid, the second dotted, the third dashed.
constexpr std::array<int, kMaxOutlookPagePeople> kPersonLines{kSolidLine, kDottedLine, kDashedLine};
constexpr int kPlotFill = kValuePanelFill;
constexpr int kTitleFill = kTextPanelFill;
constexpr int kScaleColour = 8;

// A legend swatch: a small box in the marker boxes' style, 24 x 10.
constexpr int kSwatchWidth = 24;
constexpr int kSwatchHeight = 10;

std::string MonthAbbrev(int month) { return std::string(MonthName(month).substr(0, 3)); }

// The nested squares that mark a day's critical cycles on the zero line,
// the first critical cycle innermost. The second person's marks are hollow.
void CriticalMark(Graph& g, int x, const OutlookDay& day, bool hollow, const CurveColours& colours) {
  std::vector<int> cycles;
  for (int c = 0; c < kCycles; ++c) {
    if (day.Critical(c)) cycles.push_back(c);
  }
  g.SetLineStyle(kSolidLine, 0, kNormalWidth);
  for (size_t k = cycles.size(); k-- > 0;) {
    const int half = 3 + 2 * static_cast<int>(k);
    const int colour = colours.entries[static_cast<size_t>(cycles[k])];
    if (!hollow) {
      g.SetFillStyle(kSolidFill, kCriticalFill);
      g.Bar(x - half, kOutlookZeroY - half, x + half, kOutlookZeroY + half);
    }
    g.SetColor(colour);
    g.Rectangle(x - half, kOutlookZeroY - half, x + half, kOutlookZeroY + half);
  }
}

// The dashes of a third person's curves, and the pattern turned on by
// `bits` pixels: the dashes run on from one day's stretch to the next
// instead of starting anew at each day.
constexpr unsigned kDashPattern = 0xFFC0;
unsigned TurnedPattern(unsigned pattern, int bits) {
  const int k = bits & 15;
  return k == 0 ? pattern : ((pattern << k) | (pattern >> (16 - k))) & 0xFFFF;
}

void Curve(Graph& g, const Outlook& o, int cycle, int style, const CurveColours& colours) {
  const int count = static_cast<int>(o.days.size());
  g.SetColor(colours.entries[static_cast<size_t>(cycle)]);
  g.SetLineStyle(style, 0, style == kSolidLine ? kThickWidth : kNormalWidth);
  int bits = 0;
  for (int i = 1; i < count; ++i) {
    const auto& a = o.days[static_cast<size_t>(i - 1)].rhythms.percent[static_cast<size_t>(cycle)];
    const auto& b = o.days[static_cast<size_t>(i)].rhythms.percent[static_cast<size_t>(cycle)];
    const int x1 = OutlookX(i - 1, count), y1 = OutlookY(a), x2 = OutlookX(i, count), y2 = OutlookY(b);
    if (style == kDashedLine) {
      g.SetLineStyle(kUserBitLine, TurnedPattern(kDashPattern, bits), kNormalWidth);
      bits += std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    }
    g.Line(x1, y1, x2, y2);
  }
}

// The grid: the +100 and -100 lines dotted, the zero line solid, their
// labels on the left, a tick under each day, and a dotted line with the
// month's name where a month begins.
void Grid(Graph& g, const Outlook& o) {
  const int count = static_cast<int>(o.days.size());
  const int left = kOutlookFirstX - 6, right = kOutlookLastX + 6;
  const int top = OutlookY(100), bottom = OutlookY(-100);
  g.SetColor(kScaleColour);
  g.SetLineStyle(kDottedLine, 0, kNormalWidth);
  g.Line(left, top, right, top);
  g.Line(left, bottom, right, bottom);
  g.SetLineStyle(kSolidLine, 0, kNormalWidth);
  g.Line(left, kOutlookZeroY, right, kOutlookZeroY);
  for (int i = 0; i < count; ++i) g.Line(OutlookX(i, count), bottom + 1, OutlookX(i, count), bottom + 2);

  g.SetTextStyle(kSmallFont, 0, 4);
  g.SetColor(0);
  for (const auto& [percent, text] : {std::pair{100, "+100"}, std::pair{0, "0"}, std::pair{-100, "-100"}}) {
    g.OutTextXY(left - 4 - g.TextWidth(text), OutlookY(percent) - 6, text);
  }

  g.OutTextXY(kOutlookFirstX + 7, kOutlookPlotPanel.top + 1, MonthAbbrev(o.days.front().date.month));
  for (int i = 1; i < count; ++i) {
    const Date& d = o.days[static_cast<size_t>(i)].date;
    if (d.day != 1) continue;
    const int x = (OutlookX(i - 1, count) + OutlookX(i, count)) / 2;
    g.SetColor(kScaleColour);
    g.SetLineStyle(kDottedLine, 0, kNormalWidth);
    g.Line(x, top - 8, x, bottom);
    g.SetColor(0);
    g.OutTextXY(x + 3, kOutlookPlotPanel.top + 1, MonthAbbrev(d.month));
  }
}

// The start day: a line down the first day that glows with the heading,
// and a small arrow on it above the curves.
void StartMark(Graph& g) {
  const int x = kOutlookFirstX;
  g.SetColor(kStartMarkColour);
  g.SetLineStyle(kSolidLine, 0, kNormalWidth);
  g.Line(x, OutlookY(100) - 2, x, OutlookY(-100));
  for (int k = 0; k < 4; ++k) g.Line(x - k, OutlookY(100) - 6 + k, x + k, OutlookY(100) - 6 + k);
}

// The weekday initials and day numbers under the curves, centred on their
// days, as many as fit; the start day's always. Critical days' numbers are
// red.
void DayLabels(Graph& g, const Outlook& o) {
  const int count = static_cast<int>(o.days.size());
  g.SetTextStyle(kSmallFont, 0, 4);
  const int initial_step = OutlookLabelStep(count, g.TextWidth("W"));
  const int number_step = OutlookLabelStep(count, g.TextWidth("30"));
  for (int i = 0; i < count; ++i) {
    const OutlookDay& day = o.days[static_cast<size_t>(i)];
    const int x = OutlookX(i, count);
    if (i % initial_step == 0) {
      const std::string initial(1, WeekdayName(day.date.weekday)[0]);
      g.SetColor(day.date.weekday == 0 ? 15 : 0);
      g.OutTextXY(x - g.TextWidth(initial) / 2, kOutlookInitialsY, initial);
    }
    if (i % number_step == 0) {
      const std::string number = std::to_string(day.date.day);
      g.SetColor(day.critical > 0 ? 4 : 0);
      g.OutTextXY(x - g.TextWidth(number) / 2, kOutlookNumbersY, number);
    }
  }
}

// A swatch box of the legend with its light blue rim, filled grey, holding
// what `inside` draws.
template <typename Inside>
void Swatch(Graph& g, int x, int y, Inside inside) {
  g.SetFillStyle(kSolidFill, kPlotFill);
  g.Bar(x, y, x + kSwatchWidth, y + kSwatchHeight);
  inside(x, y + kSwatchHeight / 2);
  g.SetColor(9);
  g.SetLineStyle(kSolidLine, 0, kNormalWidth);
  g.Rectangle(x, y, x + kSwatchWidth, y + kSwatchHeight);
}

// One row of legend items, each a swatch (none without `inside`) and a
// shadowed caption, spread evenly over the width of the panels; in the
// smaller size when the larger does not fit, and when that does not fit
// either (long names) with the longest captions cut short, ending in "..".
struct LegendItem {
  std::string caption;
  std::function<void(int x, int mid)> inside;
};
void LegendRow(Graph& g, int y, std::vector<LegendItem> items) {
  const int span = kOutlookPlotPanel.right - kOutlookPlotPanel.left;
  auto width = [&g](const LegendItem& item) {
    return (item.inside ? kSwatchWidth + 6 : 0) + g.TextWidth(item.caption);
  };
  auto fits = [&](int total) { return total + 8 * static_cast<int>(items.size() + 1) <= span; };
  int total = 0;
  for (int size : {5, 4}) {
    g.SetTextStyle(kSmallFont, 0, size);
    total = 0;
    for (const LegendItem& item : items) total += width(item);
    if (fits(total)) break;
  }
  std::vector<bool> cut(items.size(), false);
  while (!fits(total)) {
    size_t widest = 0;
    for (size_t i = 1; i < items.size(); ++i) {
      if (width(items[i]) > width(items[widest])) widest = i;
    }
    std::string& caption = items[widest].caption;
    if (caption.size() <= (cut[widest] ? 5u : 3u)) break;
    if (!cut[widest]) caption += "..";
    cut[widest] = true;
    caption.erase(caption.size() - 3, 1);
    total = 0;
    for (const LegendItem& item : items) total += width(item);
  }
  const int gap = std::max(8, (span - total) / static_cast<int>(items.size() + 1));
  int x = kOutlookPlotPanel.left + gap;
  for (const LegendItem& item : items) {
    int text_x = x;
    if (item.inside) {
      Swatch(g, x, y + 3, item.inside);
      text_x += kSwatchWidth + 6;
    }
    ShadowedText(g, text_x, y, item.caption, 15);
    x += width(item) + gap;
  }
}

void Legend(Graph& g, const People& people, const CurveColours& colours) {
  std::vector<LegendItem> items;
  for (int c = 0; c < kCycles; ++c) {
    items.push_back({std::string(kCycleShapes[static_cast<size_t>(c)].title), [&g, &colours, c](int x, int mid) {
                       g.SetColor(colours.entries[static_cast<size_t>(c)]);
                       g.SetLineStyle(kSolidLine, 0, 3);
                       g.Line(x + 4, mid, x + kSwatchWidth - 4, mid);
                     }});
  }
  items.push_back({"Critical", [&g](int x, int mid) {
                     g.SetFillStyle(kSolidFill, kCriticalFill);
                     g.Bar(x + 9, mid - 3, x + 15, mid + 3);
                     g.SetColor(0);
                     g.SetLineStyle(kSolidLine, 0, kNormalWidth);
                     g.Rectangle(x + 9, mid - 3, x + 15, mid + 3);
                   }});
  // Alone, the row stands in the middle between the panel and the prompt.
  LegendRow(g, people.size() > 1 ? kOutlookLegendY : (kOutlookLegendY + kOutlookCompareY) / 2, items);
  if (people.size() < 2) return;
  auto sample = [&g](int style) {
    return [&g, style](int x, int mid) {
      g.SetColor(0);
      if (style == kDashedLine) {
        g.SetLineStyle(kUserBitLine, kDashPattern, kNormalWidth);
      } else {
        g.SetLineStyle(style, 0, kNormalWidth);
      }
      g.Line(x + 3, mid, x + kSwatchWidth - 3, mid);
    };
  };
  // Each person by the line of their curves; two people also with how far
  // they are in step.
  std::vector<LegendItem> who;
  for (size_t p = 0; p < people.size() && p < kPersonLines.size(); ++p) {
    who.push_back({people[p]->chart.person.name, sample(kPersonLines[p])});
  }
  if (people.size() == 2) {
    const InStep in_step = ComputeInStep(people[0]->chart.rhythms, people[1]->chart.rhythms);
    who.push_back({"In step " + std::to_string(in_step.mean) + "%", nullptr});
  }
  LegendRow(g, kOutlookCompareY, who);
}

// Each curve's letter beside its last day, in the curve's colour over a
// black shadow, as near its end as the other letters leave room for.
void CurveLetters(Graph& g, const People& people, const CurveColours& colours) {
  g.SetTextStyle(kSmallFont, 0, kCurveLetterSize);
  const int height = g.TextHeight("P");
  std::vector<int> wanted;
  for (const PersonOutlook* p : people) {
    for (int c = 0; c < kCycles; ++c)
      wanted.push_back(OutlookY(p->outlook.days.back().rhythms.percent[static_cast<size_t>(c)]));
  }
  const std::vector<int> at = SpreadLabels(wanted, height + kCurveLetterGap, OutlookY(100) - 2, OutlookY(-100) + 2);
  for (size_t i = 0; i < at.size(); ++i) {
    const size_t c = i % kCycles;
    ShadowedText(g, kCurveLetterX, at[i] - height / 2 - 1, std::string(1, kCycleLetters[c]), colours.entries[c]);
  }
}

}  // namespace

std::vector<int> SpreadLabels(const std::vector<int>& wanted, int gap, int low, int high) {
  std::vector<size_t> order(wanted.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&wanted](size_t a, size_t b) { return wanted[a] < wanted[b]; });
  std::vector<int> at(wanted.size());
  // Downwards from the top, each at least `gap` below the one before; then,
  // where that ran past the bottom, upwards from it.
  int previous = low - gap;
  for (size_t i : order) {
    at[i] = std::max({wanted[i], previous + gap, low});
    previous = at[i];
  }
  int next = high + gap;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    at[*it] = std::min(at[*it], next - gap);
    next = at[*it];
  }
  return at;
}

int OutlookX(int index, int count) {
  if (count < 2) return kOutlookFirstX;
  return kOutlookFirstX + RoundHalfAway(static_cast<double>(index) * (kOutlookLastX - kOutlookFirstX) / (count - 1));
}

int OutlookY(int percent) { return kOutlookZeroY - RoundHalfAway(percent * kOutlookPixelsPerPercent); }

int OutlookLabelStep(int count, int label_width) {
  const double spacing =
      count < 2 ? kOutlookLastX - kOutlookFirstX : static_cast<double>(kOutlookLastX - kOutlookFirstX) / (count - 1);
  for (int step : {1, 2, 7}) {
    if (step * spacing >= label_width + 4) return step;
  }
  return 7;
}

std::string OutlookRangeLine(const Date& first, const Date& last) {
  const std::string end = DateLine(last.month, std::to_string(last.day), std::to_string(last.year));
  if (first.year != last.year) {
    return DateLine(first.month, std::to_string(first.day), std::to_string(first.year)) + " - " + end;
  }
  if (first.month == last.month) {
    return std::string(MonthName(first.month)) + " " + std::to_string(first.day) + " - " + std::to_string(last.day) +
           ",  " + std::to_string(last.year);
  }
  return std::string(MonthName(first.month)) + " " + std::to_string(first.day) + " - " + end;
}

void DrawOutlookScreen(Graph& g, const PersonOutlook& first, const PersonOutlook* second, CurvePalette palette) {
  DrawOutlookScreen(g, second ? People{&first, second} : People{&first}, palette);
}

void DrawOutlookScreen(Graph& g, const People& all, CurvePalette palette) {
  const People people(all.begin(),
                      all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), kPersonLines.size())));
  const PersonOutlook& first = *people.front();
  const Outlook& o = first.outlook;
  const int count = static_cast<int>(o.days.size());
  const CurveColours& colours = CurveColoursOf(palette);
  g.SetVisualPage(0);
  g.SetActivePage(1);
  // The curves' entries take their colours while the intro's frame, which
  // does not use them, is still on view.
  for (int c = 0; c < kCycles; ++c) {
    const size_t i = static_cast<size_t>(c);
    if (g.CurrentPalette()[static_cast<size_t>(colours.entries[i])] != colours.values[i]) {
      g.SetPalette(colours.entries[i], colours.values[i]);
    }
  }
  DrawBackgroundAndHeading(g);

  // The title panel: who, and which days.
  FramePanel(g, kOutlookTitlePanel, kTitleFill, false, false);
  g.SetTextStyle(kSmallFont, 0, 4);
  g.SetColor(8);
  g.OutTextXY(64, 42, "BioRhythm Outlook for");
  const int right = kOutlookTitlePanel.right - 10;
  g.SetTextStyle(kSmallFont, 0, 5);
  const std::string range = OutlookRangeLine(o.days.front().date, o.days.back().date);
  ShadowedText(g, right - g.TextWidth(range), 42, range, 15);
  g.SetTextStyle(kSmallFont, 0, 4);
  g.SetColor(0);
  const std::string span =
      std::to_string(count) + " days from " + std::string(WeekdayName(o.days.front().date.weekday));
  const int span_x = right - g.TextWidth(span);
  g.OutTextXY(span_x, 59, span);
  // The name large where it fits beside the days, else in the smaller font.
  const std::string& name = first.chart.person.name;
  g.SetTextStyle(kTriplexFont, 0, 1);
  if (63 + g.TextWidth(name) + 12 > span_x) {
    g.SetTextStyle(kSmallFont, 0, 5);
    ShadowedText(g, 63, 57, name, 15);
  } else {
    ShadowedText(g, 63, 52, name, 15);
  }

  // The plot panel: grid, the other people's curves (dashed, then dotted)
  // under the first one's, the critical marks, the start and the days.
  FramePanel(g, kOutlookPlotPanel, kPlotFill, false, false);
  Grid(g, o);
  StartMark(g);
  for (int c = kCycles - 1; c >= 0; --c) {
    for (size_t p = people.size(); p-- > 0;) Curve(g, people[p]->outlook, c, kPersonLines[p], colours);
  }
  for (size_t p = people.size(); p-- > 1;) {
    const std::vector<OutlookDay>& days = people[p]->outlook.days;
    for (int i = 0; i < count && i < static_cast<int>(days.size()); ++i) {
      const OutlookDay& day = days[static_cast<size_t>(i)];
      if (day.critical > 0) CriticalMark(g, OutlookX(i, count), day, true, colours);
    }
  }
  for (int i = 0; i < count; ++i) {
    const OutlookDay& day = o.days[static_cast<size_t>(i)];
    if (day.critical > 0) CriticalMark(g, OutlookX(i, count), day, false, colours);
  }
  CurveLetters(g, people, colours);
  DayLabels(g, o);

  Legend(g, people, colours);
  DrawFooter(g);

  g.SetBkColor(0);
  g.SetVisualPage(1);
}

void DrawOutlookPage(Graph& graph, const ChartData& chart, int days, std::span<const ChartData> compare,
                     CurvePalette palette) {
  const Outlooks outlooks = OutlooksOf(chart, compare, days);
  DrawOutlookScreen(graph, outlooks.All(), palette);
}

}  // namespace qv
