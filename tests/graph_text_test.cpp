// SPDX-License-Identifier: MIT
// Stroked fonts: registration of the images held in the program, sizes,
// placement, widths, and that the chart's texts fit their places.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "chart/core/reading.h"
#include "common/notice.h"
#include "platform/graphics/bgi_image.h"
#include "tests/graph_fixture.h"

namespace qv {
namespace {

using test::GraphTest;

// Copies the image's bytes into a vector, so a test can damage its own copy while the built-in
// image stays as it is.
std::vector<unsigned char> Copy(BgiImage image) { return {image.data, image.data + image.size}; }

// ---- registration ------------------------------------------------------------------

TEST(FontImages, BuiltInImagesRegisterUnderTheirNumbers) {
  Graph g;
  // Each built-in font image must come back as its own font number. The driver only has to give a
  // value that is not negative. GraphResult is checked once at the end, so no registration may
  // leave an error behind.
  EXPECT_EQ(g.RegisterBGIfont(TriplexFontImage().data, TriplexFontImage().size), kTriplexFont);
  EXPECT_EQ(g.RegisterBGIfont(SmallFontImage().data, SmallFontImage().size), kSmallFont);
  EXPECT_EQ(g.RegisterBGIfont(SansSerifFontImage().data, SansSerifFontImage().size), kSansSerifFont);
  EXPECT_EQ(g.RegisterBGIfont(GothicFontImage().data, GothicFontImage().size), kGothicFont);
  EXPECT_GE(g.RegisterBGIdriver(EgaVgaDriverImage().data, EgaVgaDriverImage().size), 0);
  EXPECT_EQ(g.GraphResult(), grOk);
}

TEST(FontImages, DamagedFontImagesAreRefused) {
  // Each case starts from a copy of the intact Gothic image and breaks one thing in it.
  const std::vector<unsigned char> good = Copy(GothicFontImage());
  struct Case {
    const char* what;
    std::vector<unsigned char> image;
  };
  std::vector<Case> cases;
  // XOR with 0x40 always changes the byte: 0x41 becomes 0x01 and 0x01 becomes 0x41.
  auto flipped = [&](size_t at) {
    auto v = good;
    v[at] ^= 0x40;
    return v;
  };
  cases.push_back({"magic", flipped(0)});
  cases.push_back({"version", flipped(4)});
  // An offset just past kFontHeaderSize falls in what follows the header. good.size() - 7 falls
  // near the end of the stroke data.
  cases.push_back({"glyph table", flipped(kFontHeaderSize + 3)});
  cases.push_back({"stroke data", flipped(good.size() - 7)});
  // Bytes 24 to 27 hold the checksum that the next test rewrites, so flipping one of them leaves
  // the sum stored in the image wrong.
  cases.push_back({"checksum", flipped(24)});
  cases.push_back({"truncated", {good.begin(), good.end() - 1}});
  cases.push_back({"header only", {good.begin(), good.begin() + kFontHeaderSize}});
  cases.push_back({"too short", {good.begin(), good.begin() + 10}});
  cases.push_back({"empty", {}});
  auto longer = good;
  longer.push_back(0);
  // A single extra byte must be refused too, so the image's length has to agree exactly.
  cases.push_back({"trailing byte", longer});
  for (const Case& c : cases) {
    // A fresh Graph for each case keeps an error from one case out of the next case's GraphResult.
    Graph g;
    EXPECT_EQ(g.RegisterBGIfont(c.image.data(), c.image.size()), grInvalidFont) << c.what;
    EXPECT_EQ(g.GraphResult(), grInvalidFont) << c.what;
  }
  Graph g;
  // A null pointer is refused even when it comes with a nonzero size.
  EXPECT_EQ(g.RegisterBGIfont(nullptr, 100), grInvalidFont);
}

// Damage that keeps the checksum right (as a bad build step might) reaches
// the structure checks: the image is refused or, if it still reads as a font,
// draws inside the screen without harm.
TEST(FontImages, StructurallyDamagedImagesAreRefusedOrHarmless) {
  const std::vector<unsigned char> good = Copy(SmallFontImage());
  // The fixed seed makes all 3000 rounds the same on every run.
  std::mt19937 random(12345);
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    auto image = good;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int c = 0; c < changes; ++c) {
      size_t at = random() % image.size();
      // On every third round the changes land in offsets 6 up to kFontHeaderSize + 569, so they
      // hit the header and glyph table more often.
      if (round % 3 == 0) at = 6 + random() % (kFontHeaderSize - 6 + 6 * 95);  // header and glyph table
      image[at] = static_cast<unsigned char>(random());
    }
    // On every fifth round the image is cut to a random length below its size. That length can be
    // zero.
    if (round % 5 == 0) image.resize(random() % image.size());
    if (image.size() >= kFontHeaderSize) {
      // The sum over the bytes after the header is stored little-endian at offsets 24 to 27, so
      // the damage gets past the checksum.
      uint32_t sum = BgiChecksum(image.data() + kFontHeaderSize, image.size() - kFontHeaderSize);
      for (int i = 0; i < 4; ++i) image[24 + i] = static_cast<unsigned char>(sum >> (8 * i));
      // On even rounds offsets 28 to 31 also get the new length after the header. On odd rounds
      // they keep the old value.
      uint32_t size = static_cast<uint32_t>(image.size() - kFontHeaderSize);
      if (round % 2 == 0)
        for (int i = 0; i < 4; ++i) image[28 + i] = static_cast<unsigned char>(size >> (8 * i));
    }
    Graph g;
    int r = g.RegisterBGIfont(image.data(), image.size());
    // A refusal must be grInvalidFont and not some other error.
    if (r < 0) {
      EXPECT_EQ(r, grInvalidFont);
      ++refused;
      continue;
    }
    // An accepted image is drawn large at the top left and small near the bottom right. The round
    // passes if these calls return.
    g.SetTextStyle(r, 0, 10);
    g.OutTextXY(0, 0, "AaBbGgJy 0123 ~!");
    g.SetTextStyle(r, 0, 1);
    g.OutTextXY(630, 340, "Wq");
    EXPECT_GE(g.TextWidth("Wq"), -100000);
  }
  // More than 100 refusals in 3000 rounds shows that the structure checks still catch damage once
  // the checksum has been made right.
  EXPECT_GT(refused, 100);
}

TEST(FontImages, DamagedDriverImageIsRefused) {
  auto image = Copy(EgaVgaDriverImage());
  // The low bit is flipped at the first byte, at offset 9 and at the last byte, and each change
  // must be refused.
  for (size_t at : {size_t{0}, size_t{9}, image.size() - 1}) {
    auto bad = image;
    bad[at] ^= 1;
    Graph g;
    EXPECT_EQ(g.RegisterBGIdriver(bad.data(), bad.size()), grInvalidDriver) << at;
  }
  Graph g;
  EXPECT_EQ(g.RegisterBGIdriver(image.data(), image.size() - 1), grInvalidDriver);
  // An intact driver image must not pass as a font.
  EXPECT_EQ(g.RegisterBGIfont(image.data(), image.size()), grInvalidFont) << "a driver is no font";
}

// ---- sizes and placement --------------------------------------------------------------

TEST_F(GraphTest, SizesScaleTheDesignSize) {
  struct Ratio {
    int size, num, den;
  } ratios[] = {{1, 3, 5}, {3, 3, 4}, {5, 4, 3}, {4, 1, 1}, {2, 2, 3}, {8, 3, 1}};
  const std::string text = "Quorvale BioRhythm";
  for (int font : {kTriplexFont, kSmallFont, kSansSerifFont, kGothicFont}) {
    g.SetTextStyle(font, 0, 4);
    // These are kept as doubles, so w4 * num / den is not cut down to an integer before the
    // comparison.
    const double w4 = g.TextWidth(text), h4 = g.TextHeight(text);
    for (const Ratio& r : ratios) {
      g.SetTextStyle(font, 0, r.size);
      EXPECT_NEAR(g.TextWidth(text), w4 * r.num / r.den, 1.0) << font << " size " << r.size;
      EXPECT_NEAR(g.TextHeight(text), h4 * r.num / r.den, 1.0) << font << " size " << r.size;
    }
  }
}

// 'H' has neither ascender nor descender: it stands on the baseline at y
// plus the text height, and the text height holds some room above it, so
// that text placed under a line or rim at y sits clear of it.
TEST_F(GraphTest, CapitalsSitBelowYAndOnTheBaselineAtYPlusHeight) {
  for (int font : {kTriplexFont, kSmallFont, kSansSerifFont, kGothicFont}) {
    for (int size : {1, 3, 4, 5}) {
      g.ClearDevice();
      g.SetColor(15);
      g.SetTextStyle(font, 0, size);
      g.OutTextXY(100, 120, "HIH");
      // The box covers what "HIH" drew on a screen that was just cleared.
      Box b = Ink();
      const int h = g.TextHeight("HIH");
      SCOPED_TRACE(::testing::Message() << "font " << font << " size " << size);
      EXPECT_GE(b.top, 120 + 1) << "room above the capitals";
      // For h = 24 the top of the capitals must lie between rows 121 and 136.
      EXPECT_LE(b.top, 120 + h * 2 / 3);
      EXPECT_NEAR(b.bottom, 120 + h, 1);
      EXPECT_GE(b.left, 100);
      // The left edge may start up to h / 3 in from x. The right edge ends inside TextWidth and no
      // more than h / 2 short of it.
      EXPECT_LE(b.left, 100 + h / 3);
      EXPECT_LE(b.right, 100 + g.TextWidth("HIH"));
      EXPECT_GE(b.right, 100 + g.TextWidth("HIH") - h / 2);
    }
  }
}

// With the justification left and top, (x, y) is the text's top left:
// no letter or digit of any font rises above y.
TEST_F(GraphTest, LettersAndDigitsStayBelowY) {
  std::string text;
  for (char c = 'A'; c <= 'Z'; ++c) text += c;
  for (char c = 'a'; c <= 'z'; ++c) text += c;
  // Sixty-two characters: all the capitals, all the small letters and the digits.
  text += "0123456789";
  for (int font : {kTriplexFont, kSmallFont, kSansSerifFont, kGothicFont}) {
    for (int size : {1, 3, 4, 5}) {
      g.ClearDevice();
      g.SetColor(15);
      g.SetTextStyle(font, 0, size);
      g.OutTextXY(0, 120, text);
      // Only the top is checked, because descenders may go below y + height.
      EXPECT_GE(Ink().top, 120) << "font " << font << " size " << size;
    }
  }
}

TEST_F(GraphTest, TextWidthAddsUpAndMatchesTheDrawnExtent) {
  g.SetTextStyle(kSmallFont, 0, 5);
  const std::string line = "time with all three rhythms in the positive part of their cycles.";
  // Splitting the line at 30 must give the same width within a pixel, so widths add up per
  // character and carry nothing extra per call.
  EXPECT_NEAR(g.TextWidth(line), g.TextWidth(line.substr(0, 30)) + g.TextWidth(line.substr(30)), 1);
  EXPECT_EQ(g.TextWidth(""), 0);
  EXPECT_GT(g.TextWidth(" "), 0);
  g.SetColor(1);
  g.OutTextXY(10, 10, line);
  Box b = Ink();
  // The ink ends inside TextWidth and at most 8 pixels short of it, which leaves room for the
  // spacing after the last glyph.
  EXPECT_LE(b.right - 10, g.TextWidth(line));
  EXPECT_GE(b.right - 10, g.TextWidth(line) - 8);
}

TEST_F(GraphTest, DescendersHangBelowTheBaseline) {
  g.SetTextStyle(kSmallFont, 0, 4);
  g.SetColor(2);
  g.OutTextXY(50, 50, "gy");
  // The baseline is y + TextHeight, as the capitals test shows, so the tails of g and y must end
  // below it.
  EXPECT_GT(Ink().bottom, 50 + g.TextHeight("gy"));
}

TEST_F(GraphTest, TextIsClippedAtTheScreenEdgeAndOddCodesAreSafe) {
  g.SetTextStyle(kTriplexFont, 0, 10);
  g.SetColor(4);
  struct Case {
    const char* what;
    int x, y;
    std::string text;
    bool visible;
  };
  // Triplex at size 10 makes large glyphs. "far away" starts at INT_MAX and INT_MIN and must draw
  // nothing at all.
  const Case cases[] = {
      {"runs off the bottom right", 600, 300, "Clipped text runs off the screen", true},
      {"comes in from the top left", -500, -20, "and in from the left", true},
      {"codes the font lacks", 10, 10, "\x01\x7f\x80\xff\t", true},
      {"far away", 2147483647, -2147483647 - 1, "far away", false},
      {"a very long text", 0, 100, std::string(100000, 'W'), true},
  };
  for (const Case& c : cases) {
    g.ClearDevice();
    g.OutTextXY(c.x, c.y, c.text);
    const Box b = Ink();
    if (!c.visible) {
      // A right edge of -1 is how the inked box reads when nothing was drawn.
      EXPECT_EQ(b.right, -1) << c.what << ": nothing drawn";
      continue;
    }
    // ASSERT ends the test here, so the bounds below are never checked against an empty box.
    ASSERT_GE(b.right, 0) << c.what << ": something drawn";
    // Nothing wraps round or lands left of or above where the text starts.
    EXPECT_GE(b.left, std::max(c.x, 0) - 2) << c.what;
    EXPECT_GE(b.top, std::max(c.y, 0)) << c.what;
    // The sum is done in long, so c.x plus the width of 100,000 W's is not added in int.
    EXPECT_LE(static_cast<long>(b.right), static_cast<long>(c.x) + g.TextWidth(c.text)) << c.what;
  }
}

TEST_F(GraphTest, TextIgnoresTheLineStyleAndWriteMode) {
  g.SetTextStyle(kSmallFont, 0, 4);
  g.SetColor(3);
  g.OutTextXY(20, 20, "Physical");
  // thin is the number of pixels drawn in colour 3 under the default line style and write mode.
  int thin = CountColor(3);
  g.ClearDevice();
  g.SetLineStyle(1, 0, 3);
  g.SetWriteMode(1);
  g.OutTextXY(20, 20, "Physical");
  // A different line style, thickness 3 and write mode 1 must give the same pixel count, so text
  // drawing reads none of them.
  EXPECT_EQ(CountColor(3), thin);
}

TEST_F(GraphTest, UnknownFontFallsBackToTheDefaultFont) {
  // Font 9 is refused with grInvalidFontNum. The text then falls back to 8 by 8 cells: the height
  // is 8 and "AB" is 16 wide, with ink in rows 0 to 7 and columns 0 to 15.
  g.SetTextStyle(9, 0, 1);
  EXPECT_EQ(g.GraphResult(), grInvalidFontNum);
  EXPECT_EQ(g.TextHeight("A"), 8);
  EXPECT_EQ(g.TextWidth("AB"), 16);
  g.SetColor(7);
  g.OutTextXY(0, 0, "AB");
  Box b = Ink();
  EXPECT_GE(b.top, 0);
  EXPECT_LE(b.bottom, 7);
  EXPECT_LE(b.right, 15);
}

// ---- the chart's texts fit their places ---------------------------------------------------

TEST_F(GraphTest, ReadingLinesFitThePanelWithoutTouching) {
  // Every line of all 27 readings ends inside the reading panel (its inner
  // edge is at x = 580), as drawn from x = 62 in Small 5.
  g.SetTextStyle(kSmallFont, 0, 5);
  g.SetColor(0);
  int lines = 0;
  // P, C and M in each of three places give 27 codes. The count check below expects six lines in
  // each reading.
  for (char p : {'P', 'C', 'M'})
    for (char e : {'P', 'C', 'M'})
      for (char i : {'P', 'C', 'M'}) {
        const Reading reading = ChooseReading(std::string{p, e, i});
        for (const std::string& line : reading.lines) {
          // Each line starts at x 62 and must end no further right than 580.
          EXPECT_LE(62 + g.TextWidth(line), 580) << line;
          ++lines;
        }
      }
  EXPECT_EQ(lines, 27 * 6);
  // Two rows 12 pixels apart: the descenders of one stay clear of the next.
  g.SetColor(1);
  g.OutTextXY(62, 226, "gjpqy gjpqy gjpqy");
  g.SetColor(2);
  g.OutTextXY(62, 238, "THE BOLD fHk(1)");
  for (int x = 0; x < kScreenWidth; ++x) {
    // For each column, lowest1 is the lowest row of colour 1 and highest2 is the highest row of
    // colour 2, both within rows 200 to 299. A column that holds neither gives -1 and
    // kScreenHeight, which passes.
    int lowest1 = -1, highest2 = kScreenHeight;
    for (int y = 200; y < 300; ++y) {
      if (g.GetPixel(x, y) == 1) lowest1 = y;
      if (g.GetPixel(x, y) == 2 && highest2 == kScreenHeight) highest2 = y;
    }
    // lowest1 + 1 < highest2 means at least one blank row lies between the two rows of text.
    EXPECT_LT(lowest1 + 1, highest2) << "rows touch at x " << x;
  }
}

TEST_F(GraphTest, DayPanelTextsFitTheDayPanel) {
  struct Row {
    int font, size;
    const char* text;
  } rows[] = {
      {kTriplexFont, 1, "Wednesday"},
      {kSmallFont, 5, "September 30, 1993"},
      {kSmallFont, 5, "BioRhythm Chart for"},
      {kSmallFont, 4, "Christopher J. Montgomery"},
      {kSmallFont, 4, "Born Wednesday"},
      {kSmallFont, 4, "September 30, 1960"},
      {kSmallFont, 4, "Age in years = 100.11"},
      {kSmallFont, 4, "Age in days = 36,500"},
      {kSmallFont, 4, "Astrological sign: Sagittarius"},
  };
  for (const Row& r : rows) {
    g.SetTextStyle(r.font, 0, r.size);
    // Each text is centred on x 497. For a width of 150, x is 422: 421 is at least 410 and 422 + 2
    // + 150 = 574 is at most 580.
    int x = 497 - g.TextWidth(r.text) / 2;
    EXPECT_GE(x - 1, 410) << r.text;
    EXPECT_LE(x + 2 + g.TextWidth(r.text), 580) << r.text;
  }
  // The weekday's descenders (y 41) stay clear of the date line's shadow
  // (y 60), a blank row between them.
  g.SetTextStyle(kTriplexFont, 0, 1);
  g.SetColor(15);
  g.OutTextXY(420, 41, "Monday Friday");
  const int weekday_bottom = Ink().bottom;
  g.ClearDevice();
  g.SetTextStyle(kSmallFont, 0, 5);
  g.OutTextXY(419, 60, "September 30, 1993 (J)");
  // The weekday's lowest inked row must lie at least two rows above the top of the date line.
  EXPECT_LT(weekday_bottom + 1, Ink().top);
}

TEST_F(GraphTest, HeadingAndIntroTextsSitWhereTheScreensPutThem) {
  g.SetTextStyle(kGothicFont, 0, 3);
  // The Gothic heading at size 3 drawn from y 4 puts its baseline at row 28.
  EXPECT_EQ(4 + g.TextHeight("Quorvale v2.2"), 28) << "heading baseline";
  g.SetColor(11);
  g.OutTextXY(207, 4, "Quorvale v2.2");
  Box heading = Ink();
  EXPECT_GE(heading.bottom, 31);
  EXPECT_LE(heading.bottom, 36) << "descenders end a few rows into the dark panel";
  EXPECT_LE(heading.right, 599);
  EXPECT_GE(heading.top, 0);
  // Of the product word's letters only the tailed Q hangs into the dark
  // panel (from y 30), so the heading is split around the Q alone.
  std::string reaching;
  // Each letter of the word is drawn alone at the heading's place. Only letters whose ink reaches
  // row 30 are collected.
  for (char letter : std::string("Quorvale")) {
    g.ClearDevice();
    g.OutTextXY(207, 4, std::string(1, letter));
    if (Ink().bottom >= 30) reaching += letter;
  }
  EXPECT_EQ(reaching, "Q");

  g.ClearDevice();
  g.SetTextStyle(kTriplexFont, 0, 4);
  g.OutTextXY(180, 70, "Quorvale");
  Box word = Ink();
  EXPECT_LT(word.bottom, 113) << "the product word stays above the version";
  g.ClearDevice();
  g.SetTextStyle(kSmallFont, 0, 4);
  g.OutTextXY(295, 113, "v2.2");
  EXPECT_LT(Ink().bottom, 132) << "the version stays above the notice";
  // The notice line must fit from x 230 to column 639 and from x 150 to column 599.
  EXPECT_LE(230 + g.TextWidth(kNoticeLine), 639);
  EXPECT_LE(150 + g.TextWidth(kNoticeLine), 599);
}

}  // namespace
}  // namespace qv
