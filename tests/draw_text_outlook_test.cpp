// SPDX-License-Identifier: MIT
// The days ahead as a text screen: the pages, the rows, their colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/core/compute.h"
#include "chart/core/outlook.h"
#include "chart/draw/text/outlook.h"
#include "platform/keyboard/scripted_keyboard.h"

namespace qv {
namespace {

PersonOutlook Sample(int days) {
  const ChartData chart = ComputeChartFromRecord("05051960xSample Name", MakeDate(1993, 6, 10)).data;
  return PersonOutlook{chart, ComputeOutlook(chart, days)};
}

// The cases fit a page of at most 17 days: 17 days fill one page and 18 need two, 40 days need
// three and 62 need four.
TEST(TextOutlook, PagesHoldEveryDayOnceInOrder) {
  struct Case {
    int days;
    int pages;
  };
  for (const Case c : {Case{1, 1}, Case{17, 1}, Case{18, 2}, Case{40, 3}, Case{62, 4}}) {
    // Each case builds its own outlook of c.days days, all starting on 1993-06-10.
    const TextOutlook t = MakeTextOutlook(Sample(c.days));
    EXPECT_EQ(t.Pages(), c.pages) << c.days;
    // A fresh console for each case, so rows left over from a longer case cannot add dates to a
    // shorter one.
    ScriptedKeyboard keys;
    ProgramControl control;
    Console con(keys, control);
    std::string seen;
    // Every page is drawn into the same console. A row counts as a day when it starts with
    // "1993-", and its first ten characters are that day's ISO date. Joining the dates of all
    // pages must give each outlook day once and in order, with no day lost at a page break.
    for (int page = 0; page < t.Pages(); ++page) {
      DrawTextOutlookPage(con, t, page);
      for (int y = 1; y <= kConsoleRows; ++y)
        if (con.RowText(y).rfind("1993-", 0) == 0) seen += con.RowText(y).substr(0, 10) + " ";
    }
    std::string want;
    // The expected list comes from a second Sample of the same length, which relies on the same
    // record and date giving the same outlook days.
    for (const OutlookDay& d : Sample(c.days).outlook.days) want += IsoDate(d.date) + " ";
    EXPECT_EQ(seen, want) << c.days;
  }
}

TEST(TextOutlook, AScreenOfColouredColumnsAndMarkedCriticalDays) {
  ScriptedKeyboard keys;
  ProgramControl control;
  Console con(keys, control);
  // 31 days are more than one page of 17, so the outlook has two pages and the footer reads "Page
  // 1 of 2".
  const TextOutlook t = MakeTextOutlook(Sample(31));
  DrawTextOutlookPage(con, t, 0);
  EXPECT_NE(con.RowText(1).find("Quorvale v2.2"), std::string::npos);
  EXPECT_NE(con.RowText(2).find("BioRhythm Outlook for Sample Name"), std::string::npos);
  EXPECT_NE(con.RowText(3).find("1993-06-10 to 1993-07-10, 31 days"), std::string::npos);
  // The footer on row 25 must start at 0-based column 13, not just appear somewhere on the row.
  EXPECT_EQ(con.RowText(25).find("Page 1 of 2"), 13u);
  // 1993-06-15: the intellectual cycle is critical (row 6 + 5 of the days).
  int row = 0;
  // The row is found by its leading date. A later match replaces an earlier one, and a row of 0
  // means the date was not drawn.
  for (int y = 1; y <= kConsoleRows; ++y)
    if (con.RowText(y).rfind("1993-06-15", 0) == 0) row = y;
  ASSERT_GT(row, 0);
  const std::string text = con.RowText(row);
  // find gives a 0-based offset while At takes 1-based columns, hence the + 1. Each value's first
  // cell is checked for the colour its message names.
  EXPECT_EQ(con.At(static_cast<int>(text.find("-67")) + 1, row).attr.fg, 12) << "physical in light red";
  EXPECT_EQ(con.At(static_cast<int>(text.find("-29")) + 1, row).attr.fg, 10) << "emotional in light green";
  EXPECT_EQ(con.At(static_cast<int>(text.find('*')) + 1, row).attr.fg, 14) << "a single critical day in yellow";
  // No cell in the normal attribute, which a terminal would show in its own colours.
  for (int y = 1; y <= kConsoleRows; ++y)
    for (int x = 1; x <= kConsoleCols; ++x) ASSERT_FALSE(con.At(x, y).attr == con.Normal()) << x << "," << y;
  // The last page asks for the key that ends it.
  DrawTextOutlookPage(con, t, 1);
  // On the last page, here page index 1 of 2, the footer asks for the key that ends the program
  // instead of naming a page.
  EXPECT_NE(con.RowText(25).find("Press <ANY KEY> to exit Quorvale"), std::string::npos);
}

// Control bytes in a name show as their symbols in the title, never as
// cursor moves: the page is the same as for a name of plain letters but for
// those cells.
TEST(TextOutlook, ControlBytesOfANameAreItsGlyphsNotCursorMoves) {
  // The explicit length 6 is needed to keep the trailing NUL and ESC, because a plain literal
  // would end at the \0.
  const std::string controls("\b\r\n\a\0\x1b", 6);
  // The name is 13 characters. The x's sit at odd offsets 1, 3, 5, 7, 9 and 11, exactly where the
  // six control bytes go, so both names have the same length and layout.
  const std::string plain_name = "AxBxCxDxExFxG";
  std::string name = plain_name;
  // 2 * i + 1 for i from 0 to 5 gives offsets 1 to 11, each replacing one x.
  for (size_t i = 0; i < controls.size(); ++i) name[2 * i + 1] = controls[i];
  // The lambda renders page 0 of a 31-day outlook for the given name and returns every cell row by
  // row, top to bottom.
  auto page = [](const std::string& who) {
    const ChartData chart = ComputeChartFromRecord("05051960x" + who, MakeDate(1993, 6, 10)).data;
    auto keys = std::make_unique<ScriptedKeyboard>();
    auto control = std::make_unique<ProgramControl>();
    Console con(*keys, *control);
    DrawTextOutlookPage(con, MakeTextOutlook(PersonOutlook{chart, ComputeOutlook(chart, 31)}), 0);
    std::vector<Cell> cells;
    for (int y = 1; y <= kConsoleRows; ++y)
      for (int x = 1; x <= kConsoleCols; ++x) cells.push_back(con.At(x, y));
    return cells;
  };
  const std::vector<Cell> plain = page(plain_name), shown = page(name);
  int differing = 0;
  std::string glyphs;
  for (size_t i = 0; i < plain.size(); ++i) {
    if (plain[i] == shown[i]) continue;
    ++differing;
    // i / kConsoleCols + 1 turns the row-major cell index into a 1-based row. Only row 2, the
    // title with the name, may differ.
    EXPECT_EQ(i / kConsoleCols + 1, 2u) << "cell " << i << ": only the title's name cells differ";
    // The cells are gathered in row order, so the differing characters appear in the order they
    // have in the name and must equal the control bytes themselves.
    glyphs.push_back(static_cast<char>(shown[i].ch));
  }
  EXPECT_EQ(glyphs, controls);
  // The exact count means the control bytes moved nothing: no other cell on the page changed.
  EXPECT_EQ(differing, static_cast<int>(controls.size()));
}

TEST(TextOutlook, BothPeoplesMarksAreColouredAndTheGlowLeavesTheCursorBe) {
  ScriptedKeyboard keys;
  ProgramControl control;
  Console con(keys, control);
  const ChartData anna = ComputeChartFromRecord("03141971xAnna Example", MakeDate(1993, 6, 10)).data;
  const PersonOutlook second{anna, ComputeOutlook(anna, 31)};
  // The second person is passed by pointer to MakeTextOutlook next to the first person's outlook.
  DrawTextOutlookPage(con, MakeTextOutlook(Sample(31), &second), 0);
  // 1993-06-20: Anna's emotional and intellectual cycles are critical.
  int row = 0;
  for (int y = 1; y <= kConsoleRows; ++y)
    if (con.RowText(y).rfind("1993-06-20", 0) == 0) row = y;
  ASSERT_GT(row, 0);
  // "**" marks a double critical day, a different mark from the single "*".
  EXPECT_EQ(con.At(static_cast<int>(con.RowText(row).find("**")) + 1, row).attr.fg, 13)
      << "a double one in light magenta";

  // The cursor position and current attribute are saved before the glow so the test can show the
  // glow changes neither.
  const int x = con.WhereX(), y = con.WhereY();
  const TextAttr attr = con.Current();
  GlowTextOutlook(con, 63);
  // After the glow, the first cell of "Quorvale" on row 1 has foreground 15.
  EXPECT_EQ(con.At(static_cast<int>(con.RowText(1).find("Quorvale")) + 1, 1).attr.fg, 15);
  EXPECT_EQ(con.WhereX(), x);
  EXPECT_EQ(con.WhereY(), y);
  EXPECT_EQ(con.Current(), attr);
}

// Three people: the first two side by side, then the third, each table's
// days once and in order, under the names of its people.
TEST(TextOutlook, ThreePeopleInTwoTables) {
  // Builds one person's outlook from a record, dated 1993-06-10, with the given number of days.
  auto outlook_of = [](const char* record, int days) {
    const ChartData chart = ComputeChartFromRecord(record, MakeDate(1993, 6, 10)).data;
    return PersonOutlook{chart, ComputeOutlook(chart, days)};
  };
  for (int days : {7, 31}) {
    const PersonOutlook a = outlook_of("05051960xSample Name", days);
    const PersonOutlook b = outlook_of("03141971xAnna Example", days);
    const PersonOutlook c = outlook_of("11231985xBob Example", days);
    // Three people give two tables: the first two side by side, then the third.
    const TextOutlook t = MakeTextOutlook({&a, &b, &c});
    ASSERT_EQ(t.tables.size(), 2u);
    // The tables are paged one after another, so the page count is the sum of both tables' page
    // counts.
    EXPECT_EQ(t.Pages(), t.tables[0].Pages() + t.tables[1].Pages());
    EXPECT_EQ(t.title, "BioRhythm Outlook for Sample Name, Anna Example and Bob Example");
    ScriptedKeyboard keys;
    ProgramControl control;
    Console con(keys, control);
    std::string seen;
    std::vector<std::string> names;
    for (int page = 0; page < t.Pages(); ++page) {
      DrawTextOutlookPage(con, t, page);
      // Row 5 of each page holds the names of the people in the table being drawn.
      names.push_back(con.RowText(5));
      for (int y = 1; y <= kConsoleRows; ++y)
        if (con.RowText(y).rfind("1993-", 0) == 0) seen += con.RowText(y).substr(0, 10) + " ";
    }
    std::string dates;
    for (const OutlookDay& d : a.outlook.days) dates += IsoDate(d.date) + " ";
    // All three outlooks cover the same dates, so every date appears once per table, that is twice
    // in all.
    EXPECT_EQ(seen, dates + dates) << days;
    EXPECT_NE(names.front().find("Anna Example"), std::string::npos) << names.front();
    EXPECT_NE(names.back().find("Bob Example"), std::string::npos) << names.back();
    // The last page belongs to the second table, which holds only the third person, so Anna's name
    // must not appear there.
    EXPECT_EQ(names.back().find("Anna Example"), std::string::npos) << names.back();
  }
}

}  // namespace
}  // namespace qv
