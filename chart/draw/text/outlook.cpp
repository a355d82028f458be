// SPDX-License-Identifier: MIT
#include "chart/draw/text/outlook.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "chart/core/outlook.h"
#include "chart/draw/chart_screen.h"
#include "chart/draw/fanfare.h"
#include "chart/draw/text/chart.h"
#include "chart/draw/text/common.h"
#include "common/cp437.h"

namespace qv {

namespace {

using namespace text_screen;

constexpr int kBlack = 0, kBlue = 1, kLightBlue = 9, kLightGreen = 10, kLightRed = 12;
constexpr int kYellow = 14, kWhite = 15, kRed = 4, kLightMagenta = 13;

constexpr int kHeadingRow = 1;
constexpr int kTitleRow = 2;
constexpr int kRangeRow = 3;
constexpr int kTableRow = 5;
constexpr int kSummaryRow = 24;
constexpr int kPromptRow = 25;
// Table rows from kTableRow up to this one.
constexpr int kLastTableRow = 22;

// Plain text is white on black, never the normal attribute (light grey on
// black), which a terminal shows in its own colours: the screen looks the
// same on a light terminal as on a dark one.
constexpr int kText = kWhite;

// A row of the table: white, with each cycle's column in that cycle's
// colour (as the curves of the outlook page) and the critical mark in the
// colour of its kind. The columns are found under the header's words.
struct Columns {
  std::vector<std::pair<int, int>> spans;  // first and last column, cycle colour in `colours`
  std::vector<int> colours;
  std::vector<int> critical_at;  // the first column of each person's critical mark
};

Columns ColumnsOf(const std::vector<OutlookRow>& header) {
  Columns c;
  if (header.empty()) return c;
  const std::string& words = header.back().text;
  static constexpr std::pair<std::string_view, int> kCycleWords[] = {
      {"Phys", kLightRed}, {"Emot", kLightGreen}, {"Intl", kLightBlue}};
  for (const auto& [word, colour] : kCycleWords) {
    for (size_t at = words.find(word); at != std::string::npos; at = words.find(word, at + 1)) {
      c.spans.emplace_back(static_cast<int>(at) - 1, static_cast<int>(at) + 3);
      c.colours.push_back(colour);
    }
  }
  for (size_t at = words.find("Crit"); at != std::string::npos; at = words.find("Crit", at + 1))
    c.critical_at.push_back(static_cast<int>(at));
  return c;
}

int CriticalColour(int critical) {
  switch (critical) {
    case 1: return kYellow;
    case 2: return kLightMagenta;
    default: return kWhite;
  }
}

void DrawDayRow(Console& con, const Columns& columns, const OutlookRow& row, int y) {
  const std::string& text = row.text;
  auto segment = [&](int from, int to) {
    return text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
  };
  const int width = static_cast<int>(std::min<size_t>(text.size(), kConsoleCols));
  Put(con, 1, y, kText, kBlack, text.substr(0, static_cast<size_t>(width)));
  for (size_t i = 0; i < columns.spans.size(); ++i) {
    const auto [from, to] = columns.spans[i];
    if (from < 0 || to >= width) continue;
    Put(con, from + 1, y, columns.colours[i], kBlack, segment(from, to + 1));
  }
  // Each person's mark in the colour of its kind; a triple one blinks on red.
  const int kinds[] = {row.critical, row.compare_critical};
  for (size_t p = 0; p < columns.critical_at.size() && p < 2; ++p) {
    const int from = columns.critical_at[p], kind = kinds[p];
    if (kind == 0 || from >= width) continue;
    const int end = std::min(from + 7, width);
    Put(con, from + 1, y, CriticalColour(kind) + (kind == 3 ? 16 : 0), kind == 3 ? kRed : kBlack, segment(from, end));
  }
  con.TextBackground(kBlack);
}

// The table's texts come as UTF-8 (names may hold more than ASCII); the
// screen takes code page 437.
std::string ForScreen(const std::string& utf8) {
  const std::optional<std::string> bytes = Utf8ToCp437(utf8);
  return bytes ? *bytes : utf8;
}

}  // namespace

int TextOutlookTable::RowsPerPage() const { return kLastTableRow - kTableRow + 1 - static_cast<int>(header.size()); }

int TextOutlookTable::Pages() const {
  const int rows = RowsPerPage();
  if (rows <= 0 || days.empty()) return 1;
  return static_cast<int>((days.size() + static_cast<size_t>(rows) - 1) / static_cast<size_t>(rows));
}

int TextOutlook::Pages() const {
  int pages = 0;
  for (const TextOutlookTable& t : tables) pages += t.Pages();
  return std::max(pages, 1);
}

TextOutlook MakeTextOutlook(const PersonOutlook& first, const PersonOutlook* second) {
  return MakeTextOutlook(second ? People{&first, second} : People{&first});
}

TextOutlook MakeTextOutlook(const People& people) {
  TextOutlook t;
  size_t person = 0;  // the first person of each table
  for (std::vector<OutlookRow>& rows : OutlookTables(people)) {
    TextOutlookTable& table = t.tables.emplace_back();
    for (OutlookRow& row : rows) {
      row.text = ForScreen(row.text);
      (row.is_day ? table.days : table.header).push_back(std::move(row));
    }
    // With more than two people the summary says whose it is.
    const PersonOutlook& p = *people[person];
    const Outlook& o = p.outlook;
    table.summary = (people.size() > 2 ? p.chart.person.name + ": c" : "C") +
                    "ritical days: " + std::to_string(o.singles) + " single, " + std::to_string(o.doubles) +
                    " double, " + std::to_string(o.triples) + " triple";
    if (o.next_triple) table.summary += ";  next triple: " + IsoDate(o.next_triple->date);
    person += 2;
  }
  const Outlook& o = people.front()->outlook;
  if (!o.days.empty()) {
    std::vector<std::string> names;
    for (const PersonOutlook* p : people) names.push_back(p->chart.person.name);
    t.title = "BioRhythm Outlook for " + NamesInWords(names);
    t.range = IsoDate(o.days.front().date) + " to " + IsoDate(o.days.back().date) + ", " +
              std::to_string(o.days.size()) + (o.days.size() == 1 ? " day" : " days");
  }
  return t;
}

void DrawTextOutlookPage(Console& con, const TextOutlook& t, int page) {
  const Console::Batch whole(con);
  con.TextColor(kText);
  con.TextBackground(kBlack);
  con.ClrScr();
  Put(con, 1, kHeadingRow, kText, kBlue, std::string(kConsoleCols, ' '));
  Put(con, HeadingColumn(), kHeadingRow, kPulseEntry, kBlue, Heading());
  auto centred = [&con](int y, int fg, const std::string& text) {
    PutCentred(con, 1, kConsoleCols, y, fg, kBlack, std::string_view(text).substr(0, kConsoleCols));
  };
  centred(kTitleRow, kYellow, t.title);
  centred(kRangeRow, kText, t.range);
  // The table this page belongs to, and the page within it.
  size_t which = 0;
  int within = page;
  while (which + 1 < t.tables.size() && within >= t.tables[which].Pages()) within -= t.tables[which++].Pages();
  int y = kTableRow;
  if (which < t.tables.size()) {
    Put(con, 1, kSummaryRow, kText, kBlack, t.tables[which].summary.substr(0, kConsoleCols));
    const TextOutlookTable& table = t.tables[which];
    for (const OutlookRow& row : table.header) Put(con, 1, y++, kWhite, kBlack, row.text.substr(0, kConsoleCols));
    const Columns columns = ColumnsOf(table.header);
    const size_t first = static_cast<size_t>(within) * static_cast<size_t>(std::max(table.RowsPerPage(), 1));
    for (size_t i = first; i < table.days.size() && y <= kLastTableRow; ++i)
      DrawDayRow(con, columns, table.days[i], y++);
  }
  const bool last = page + 1 >= t.Pages();
  const std::string prompt = last ? kExitPrompt
                                  : "Page " + std::to_string(page + 1) + " of " + std::to_string(t.Pages()) +
                                        ": press <ANY KEY> for the next, Esc to exit";
  centred(kPromptRow, kText, prompt);
}

void GlowTextOutlook(Console& con, int palette_value) {
  const int colour = TextColourForPalette(palette_value);
  RedrawAroundCursor(con, [&] { Put(con, HeadingColumn(), kHeadingRow, colour, kBlue, Heading()); });
}

}  // namespace qv
