// SPDX-License-Identifier: MIT
// Legibility of the chart's text: every glyph the chart writes, drawn alone
// at each font and size the chart uses, must keep the shape that tells it
// from its neighbours: no two digits and none of the pairs a reader mixes up
// come out the same or nearly the same, counters stay open, the dots of i
// and j stay apart from their stems, and = keeps two bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/graph_fixture.h"

namespace qv {
namespace {

using test::GraphTest;

// A glyph as drawn: its ink pixels relative to the point of OutTextXY.
struct Shape {
  std::set<std::pair<int, int>> ink;
  int left = 0, top = 0, right = -1, bottom = -1;  // ink box, relative
  int Width() const { return right - left + 1; }
};

// The place of each glyph: well inside the page, apart from the edges.
constexpr int kX = 100, kY = 100;

// Pixels set in one shape and not in the other, with the second shape moved
// by (dx, dy).
int Difference(const Shape& a, const Shape& b, int dx, int dy) {
  int n = 0;
  for (auto [x, y] : a.ink) n += b.ink.count({x - dx, y - dy}) == 0;
  for (auto [x, y] : b.ink) n += a.ink.count({x + dx, y + dy}) == 0;
  return n;
}

// How far apart two glyphs look: the smallest difference when one is moved
// by up to a pixel either way, so that a shape merely set one pixel aside
// does not count as different.
int Distance(const Shape& a, const Shape& b) {
  int best = 1 << 30;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) best = std::min(best, Difference(a, b, dx, dy));
  return best;
}

// Regions of the ink (pieces touching at a corner count as one) and enclosed
// regions of background (counters), the background taken as joined only
// through edges, as usual for one-pixel strokes.
struct Topology {
  int pieces = 0, counters = 0;
};

Topology TopologyOf(const Shape& s) {
  const int w = s.Width() + 2, h = s.bottom - s.top + 3;
  std::vector<int> grid(static_cast<size_t>(w * h), 0);  // 1 ink, 0 background
  auto at = [&](int x, int y) -> int& { return grid[static_cast<size_t>(y * w + x)]; };
  for (auto [x, y] : s.ink) at(x - s.left + 1, y - s.top + 1) = 1;
  auto flood = [&](int x0, int y0, int value, bool corners) {
    std::vector<std::pair<int, int>> stack{{x0, y0}};
    const int mark = value + 2;
    at(x0, y0) = mark;
    while (!stack.empty()) {
      auto [x, y] = stack.back();
      stack.pop_back();
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          if ((dx == 0 && dy == 0) || (!corners && dx != 0 && dy != 0)) continue;
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h || at(nx, ny) != value) continue;
          at(nx, ny) = mark;
          stack.emplace_back(nx, ny);
        }
    }
  };
  Topology t;
  flood(0, 0, 0, false);  // the background around the glyph (the frame is blank)
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (at(x, y) == 1) {
        ++t.pieces;
        flood(x, y, 1, true);
      } else if (at(x, y) == 0) {
        ++t.counters;
        flood(x, y, 0, false);
      }
    }
  return t;
}

std::string Picture(const Shape& s) {
  std::ostringstream out;
  for (int y = s.top; y <= s.bottom; ++y) {
    out << "\n    ";
    for (int x = s.left; x <= s.right; ++x) out << (s.ink.count({x, y}) ? '#' : '.');
  }
  return out.str();
}

// The fonts and sizes of the chart's texts, with the characters each one
// writes. Small writes names, numbers and the readings: all of ASCII.
struct Use {
  int font, size;
  const char* where;
  std::string chars;
};

std::string Printable() {
  std::string all;
  for (int c = 33; c < 127; ++c) all += static_cast<char>(c);
  return all;
}

const std::vector<Use>& Uses() {
  static const std::vector<Use> uses = {
      {kSmallFont, 4, "day panel, labels, markers, footer, intro", Printable()},
      {kSmallFont, 5, "date line, captions, reading", Printable()},
      {kTriplexFont, 1, "weekday", "MondayTuesWnhFrittSu"},
      {kTriplexFont, 4, "intro word", "Quorvale"},
      {kGothicFont, 3, "heading", "Quorvale2."},
  };
  return uses;
}

// Pairs a reader mixes up at small sizes, beyond the digits among themselves.
const char* const kConfusable[] = {"8906", "sae", "il1I", "-+=", "ceo", "ij", "vy", "uv",
                                   "rn",   "OQ",  "EF",   "PR",  "BR",  "S5", "Z2", "G6"};

class Legibility : public GraphTest {
 protected:
  Shape Draw(const Use& use, char c) {
    g.ClearDevice();
    g.SetTextStyle(use.font, 0, use.size);
    g.SetColor(15);
    g.OutTextXY(kX, kY, std::string(1, c));
    Shape s;
    s.left = s.top = 1 << 20;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (g.GetPixel(x, y) != 0) {
          s.ink.insert({x - kX, y - kY});
          s.left = std::min(s.left, x - kX);
          s.right = std::max(s.right, x - kX);
          s.top = std::min(s.top, y - kY);
          s.bottom = std::max(s.bottom, y - kY);
        }
    return s;
  }
};

// Two glyphs count as nearly the same when moving one by a pixel leaves
// fewer than 3 pixels, or less than a fifth of the smaller glyph, between them.
bool TooClose(const Shape& a, const Shape& b, int& distance) {
  distance = Distance(a, b);
  const int smaller = static_cast<int>(std::min(a.ink.size(), b.ink.size()));
  return distance < std::max(3, smaller / 5);
}

TEST_F(Legibility, ConfusablePairsLookDifferent) {
  for (const Use& use : Uses()) {
    std::vector<std::string> groups = {"0123456789"};
    groups.insert(groups.end(), std::begin(kConfusable), std::end(kConfusable));
    for (const std::string& group : groups) {
      for (size_t i = 0; i < group.size(); ++i)
        for (size_t j = i + 1; j < group.size(); ++j) {
          const char a = group[i], b = group[j];
          if (use.chars.find(a) == std::string::npos || use.chars.find(b) == std::string::npos) continue;
          const Shape sa = Draw(use, a), sb = Draw(use, b);
          int distance = 0;
          EXPECT_FALSE(TooClose(sa, sb, distance))
              << use.where << " (font " << use.font << " size " << use.size << "): '" << a << "' and '" << b
              << "' differ in only " << distance << " pixels" << Picture(sa) << "\n"
              << Picture(sb);
        }
    }
  }
}

// Counters that must stay open (and the ones that must not be closed by a
// stroke running into its neighbour), and marks that must stay apart.
struct Expected {
  char c;
  int pieces, counters;
};

const Expected kSmallShapes[] = {
    {'0', 1, 1}, {'1', 1, 0}, {'2', 1, 0}, {'3', 1, 0}, {'4', 1, 1}, {'5', 1, 0}, {'6', 1, 1}, {'7', 1, 0}, {'8', 1, 2},
    {'9', 1, 1}, {'a', 1, 1}, {'b', 1, 1}, {'c', 1, 0}, {'d', 1, 1}, {'e', 1, 1}, {'g', 1, 1}, {'o', 1, 1}, {'p', 1, 1},
    {'q', 1, 1}, {'s', 1, 0}, {'i', 2, 0}, {'j', 2, 0}, {'=', 2, 0}, {':', 2, 0}, {';', 2, 0}, {'!', 2, 0}, {'A', 1, 1},
    {'B', 1, 2}, {'P', 1, 1}, {'R', 1, 1}, {'S', 1, 0}, {'-', 1, 0}, {'+', 1, 0}, {'"', 2, 0},
};

TEST_F(Legibility, SmallGlyphsKeepTheirCountersAndMarks) {
  for (const Use& use : Uses()) {
    if (use.font != kSmallFont) continue;
    for (const Expected& e : kSmallShapes) {
      const Shape s = Draw(use, e.c);
      const Topology t = TopologyOf(s);
      EXPECT_EQ(t.pieces, e.pieces) << "size " << use.size << " '" << e.c << "'" << Picture(s);
      EXPECT_EQ(t.counters, e.counters) << "size " << use.size << " '" << e.c << "'" << Picture(s);
    }
  }
}

// The weekday in Triplex: its letters with counters keep them open.
TEST_F(Legibility, WeekdayLettersKeepTheirCounters) {
  const Use weekday = Uses()[2];
  for (const Expected& e : {Expected{'a', 1, 1}, Expected{'d', 1, 1}, Expected{'e', 1, 1}, Expected{'o', 1, 1},
                            Expected{'s', 1, 0}, Expected{'n', 1, 0}, Expected{'u', 1, 0}}) {
    const Shape s = Draw(weekday, e.c);
    const Topology t = TopologyOf(s);
    EXPECT_EQ(t.counters, e.counters) << "'" << e.c << "'" << Picture(s);
  }
}

// A hyphen is shorter than the plus and the equals sign, so that
// "accident-prone" does not read as two words with a dash between.
TEST_F(Legibility, HyphenIsNarrowerThanPlusAndEquals) {
  for (const Use& use : Uses()) {
    if (use.font != kSmallFont) continue;
    const int hyphen = Draw(use, '-').Width();
    EXPECT_LE(hyphen * 4, Draw(use, '+').Width() * 3) << "size " << use.size;
    EXPECT_LE(hyphen * 4, Draw(use, '=').Width() * 3) << "size " << use.size;
  }
}

}  // namespace
}  // namespace qv
