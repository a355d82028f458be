// SPDX-License-Identifier: MIT
#include "chart/core/outlook_report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>
#include <utility>

#include "chart/core/calendar.h"
#include "chart/core/captions.h"
#include "chart/core/report.h"
#include "chart/core/rhythm.h"
#include "chart/core/text_layout.h"
#include "common/cp437.h"

namespace qv {

namespace {

// The name in text people read; JSON keeps the stored bytes.
std::string Name(const ChartData& chart) { return NameForTerminal(chart.person.name); }

std::string WeekdayAbbrev(const Date& d) { return std::string(WeekdayName(d.weekday).substr(0, 3)); }

// "Thursday, June 10,  1993": the weekday and the chart's date line.
std::string LongDate(const Date& d) {
  // Used by RangeInWords and FoundRange; DateLine receives the day and year already turned into
  // text.
  return std::string(WeekdayName(d.weekday)) + ", " + DateLine(d.month, std::to_string(d.day), std::to_string(d.year));
}

// Characters of a UTF-8 text, for lining up columns.
size_t Width(std::string_view utf8) {
  size_t n = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each code point counts
  // once whatever its length. For example, "Zoë" is four bytes but has width 3.
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Pads with spaces up to `width` characters and never truncates, so text already that wide or
// wider comes back unchanged.
std::string PadRight(std::string text, size_t width) {
  const size_t w = Width(text);
  if (w < width) text.append(width - w, ' ');
  return text;
}

// One person's columns of a table row: percentages, code, critical mark.
constexpr int kBlockWidth = 29;
// The format's widths add up to 3×5 + 2 + 4 + 1 + 7 = 29, which is kBlockWidth. That is what lets
// Table pad a name to the same width and set it over this block.
std::string Block(const OutlookDay& day) {
  char text[64];
  std::snprintf(text, sizeof text, "%5d%5d%5d  %-4s %-7s", day.rhythms.percent[0], day.rhythms.percent[1],
                day.rhythms.percent[2], day.rhythms.code.c_str(), CriticalMark(day).c_str());
  return text;
}
// Uses the same field widths as Block so each title sits over its figures. "Critical" is one
// character wider than its 7-wide field, but it is the last column of a one-person row, so it only
// lengthens that line.
std::string BlockHeader(const char* last) {
  char text[64];
  std::snprintf(text, sizeof text, "%5s%5s%5s  %-4s %-7s", "Phys", "Emot", "Intl", "Code", last);
  return text;
}

// For example, singles 3, doubles 1 and triples 0 give "4 (3 single, 1 double, 0 triple)".
std::string KindCounts(const Outlook& o) {
  return std::to_string(o.singles + o.doubles + o.triples) + " (" + std::to_string(o.singles) + " single, " +
         std::to_string(o.doubles) + " double, " + std::to_string(o.triples) + " triple)";
}

// The distance is the difference of the two days_alive counts. For example, a chart day at 10000
// days alive and a triple at 10012 gives "…, 12 days from the start". A distance of zero means the
// triple falls on the outlook's first day.
std::string NextTripleText(const PersonOutlook& p) {
  const std::optional<OutlookDay>& next = p.outlook.next_triple;
  if (!next) return "none before the year 10000";
  const int32_t ahead = next->days_alive - p.chart.day.days_alive;
  std::string text = WeekdayAndIsoDate(next->date);
  if (ahead == 0) return text + ", the first day";
  return text + ", " + std::to_string(ahead) + (ahead == 1 ? " day" : " days") + " from the start";
}

// Rows follow kCycleShapes order. Each title is left-aligned in 13 columns and each percentage
// right-aligned in 4, then a Mean row closes the block.
std::string InStepLines(const ChartData& first, const ChartData& second) {
  const InStep s = ComputeInStep(first.rhythms, second.rhythms);
  std::string out = "In step (" + Name(first) + " and " + Name(second) + "):\n";
  char row[64];
  for (int c = 0; c < kCycles; ++c) {
    const std::string title(kCycleShapes[static_cast<size_t>(c)].title);
    std::snprintf(row, sizeof row, "%-13s %4d%%\n", title.c_str(), s.percent[static_cast<size_t>(c)]);
    out += row;
  }
  std::snprintf(row, sizeof row, "%-13s %4d%%\n", "Mean", s.mean);
  return out + row;
}

// ---- JSON -------------------------------------------------------------------
// Written straight into one text: an outlook of ten years has 3,660 days.
// Keys, dates, weekdays and codes are plain ASCII; only the texts of the
// record are escaped.

std::string Quote(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

// Writes a JSON array of the names of the cycles critical on the day, in cycle order, or [] when
// none is. The names are written without escaping because they are fixed ASCII.
void AppendCycleList(std::string& out, const OutlookDay& day) {
  out += '[';
  bool first = true;
  for (int c = 0; c < kCycles; ++c) {
    if (!day.Critical(c)) continue;
    if (!first) out += ", ";
    first = false;
    out += '"';
    out += kCycleShapes[static_cast<size_t>(c)].name;
    out += '"';
  }
  out += ']';
}

void AppendInt(std::string& out, long value) {
  char text[24];
  // 24 bytes hold the digits and sign of any long.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  out.append(text, end);
}

// Digits of a date part, zero-filled to `width`.
void AppendPadded(std::string& out, int value, int width) {
  // Zero-fills only up to `width`; a longer value is written whole. For example, month 6 at width
  // 2 gives "06", and year 10000 at width 4 gives "10000".
  char text[12];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  const int length = static_cast<int>(end - text);
  if (length < width) out.append(static_cast<size_t>(width - length), '0');
  out.append(text, end);
}

// {"date": "1993-06-10", "weekday": "Thursday"  (the object stays open).
void AppendDateAndWeekday(std::string& out, const Date& d) {
  // The brace is left open so each caller can add its own keys and then close the object.
  out += "{\"date\": \"";
  AppendPadded(out, d.year, 4);
  out += '-';
  AppendPadded(out, d.month, 2);
  out += '-';
  AppendPadded(out, d.day, 2);
  out += "\", \"weekday\": \"";
  out += WeekdayName(d.weekday);
  out += '"';
}

// Key order is date, weekday, days_alive, one key per cycle named from kCycleShapes, state_code,
// then the critical list. The final brace closes the object AppendDateAndWeekday opened.
void AppendDay(std::string& out, const OutlookDay& day) {
  AppendDateAndWeekday(out, day.date);
  out += ", \"days_alive\": ";
  AppendInt(out, day.days_alive);
  for (int c = 0; c < kCycles; ++c) {
    out += ", \"";
    out += kCycleShapes[static_cast<size_t>(c)].name;
    out += "\": ";
    AppendInt(out, day.rhythms.percent[static_cast<size_t>(c)]);
  }
  out += ", \"state_code\": \"";
  out += day.rhythms.code;
  out += "\", \"critical\": ";
  AppendCycleList(out, day);
  out += '}';
}

// Numbers are written bare. The day and year fields are the record's own texts, so they are
// converted from CP437 and quoted. The weekday name is inserted as is.
std::string BirthJson(const ChartData& c) {
  const BirthRecord& p = c.person;
  return "{\"month\": " + std::to_string(p.month) + ", \"day\": " + std::to_string(p.day) +
         ", \"year\": " + std::to_string(p.year) + ", \"day_field\": " + Quote(Cp437ToUtf8(p.day_field)) +
         ", \"year_field\": " + Quote(Cp437ToUtf8(p.year_field)) + ", \"weekday\": \"" + c.day.birth_weekday_name +
         "\"}";
}

// The keys of one person's outlook, one a line at `pad`, without braces.
void AppendPerson(std::string& out, const PersonOutlook& p, const std::string& pad) {
  const Outlook& o = p.outlook;
  const std::string in = pad + "  ";
  // Reserves about 170 bytes per day up front, so a ten-year outlook is not copied again and again
  // as the text grows.
  out.reserve(out.size() + o.days.size() * 170);
  out += pad + "\"name\": " + Quote(Cp437ToUtf8(p.chart.person.name)) + ",\n";
  out += pad + "\"birth\": " + BirthJson(p.chart) + ",\n";
  // Start and end come from the first and last day, so the outlook must hold at least one day.
  out += pad + "\"start\": \"" + IsoDate(o.days.front().date) + "\",\n";
  out += pad + "\"end\": \"" + IsoDate(o.days.back().date) + "\",\n";
  out += pad + "\"day_count\": " + std::to_string(o.days.size()) + ",\n";
  out += pad + "\"days\": [\n";
  for (size_t i = 0; i < o.days.size(); ++i) {
    out += in;
    AppendDay(out, o.days[i]);
    // A comma follows every day but the last, which keeps the array valid JSON.
    out += i + 1 < o.days.size() ? ",\n" : "\n";
  }
  out += pad + "],\n";
  out += pad + "\"summary\": {\n";
  // Lists only days with a critical cycle. The `first` flag decides whether an entry opens the
  // list or follows a comma, and an empty list prints as "[]" on one line.
  out += in + "\"critical_days\": [";
  bool first = true;
  for (const OutlookDay& day : o.days) {
    if (day.critical == 0) continue;
    out += first ? "\n" : ",\n";
    first = false;
    out += in + "  ";
    AppendDateAndWeekday(out, day.date);
    out += ", \"kind\": \"";
    out += CriticalKind(day.critical);
    out += "\", \"cycles\": ";
    AppendCycleList(out, day);
    out += '}';
  }
  out += first ? "],\n" : "\n" + in + "],\n";
  out += in + "\"single\": " + std::to_string(o.singles) + ",\n";
  out += in + "\"double\": " + std::to_string(o.doubles) + ",\n";
  out += in + "\"triple\": " + std::to_string(o.triples) + ",\n";
  out += in + "\"next_triple\": ";
  // days_from_start is measured as in NextTripleText, from the chart's own day; the key is null
  // when no triple was found.
  if (o.next_triple) {
    const OutlookDay& n = *o.next_triple;
    AppendDateAndWeekday(out, n.date);
    out += ", \"days_alive\": " + std::to_string(n.days_alive) +
           ", \"days_from_start\": " + std::to_string(n.days_alive - p.chart.day.days_alive) + "}\n";
  } else {
    out += "null\n";
  }
  // The closing brace has no comma or newline after it; callers add what follows.
  out += pad + "}";
}

// "physical": 100, "emotional": 57, "intellectual": 88, "mean": 82
std::string InStepKeys(const ChartData& first, const ChartData& second) {
  // Keys follow kCycleShapes order and end with mean. There are no braces, so InStepJson and
  // InStepPairsJson can each embed them in their own object.
  const InStep s = ComputeInStep(first.rhythms, second.rhythms);
  std::string out;
  for (int c = 0; c < kCycles; ++c) {
    out += "\"";
    out += kCycleShapes[static_cast<size_t>(c)].name;
    out += "\": " + std::to_string(s.percent[static_cast<size_t>(c)]) + ", ";
  }
  return out + "\"mean\": " + std::to_string(s.mean);
}

std::string InStepJson(const ChartData& first, const ChartData& second) {
  return "{" + InStepKeys(first, second) + "}";
}

// FNV-1a, 64 bits: a short stable name for a person.
uint64_t Fnv1a(std::string_view bytes) {
  // These are the standard 64-bit FNV offset basis and prime. Each byte is XORed in and then
  // multiplied, with the product wrapping modulo 2^64.
  uint64_t h = 14695981039346656037ull;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// The person's stable name in UIDs: birth date and name as stored.
std::string PersonKey(const ChartData& c) {
  // Joins the month number, the stored day and year fields and the stored name with '/'. It uses
  // the raw stored bytes, so two records that differ in any of them get different keys. The key
  // serves both for dropping duplicate people and as the basis of calendar UIDs.
  return std::to_string(c.person.month) + "/" + c.person.day_field + "/" + c.person.year_field + "/" + c.person.name;
}

std::string HexId(uint64_t h) {
  char id[24];
  // Always 16 lowercase hex digits, zero-filled on the left.
  std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(h));
  return id;
}

std::string CompactDate(const Date& d) {
  std::string compact = IsoDate(d);
  // For example, "1993-06-10" becomes "19930610" for use inside UIDs.
  std::erase(compact, '-');
  return compact;
}

// Gives "name, born weekday, birth date line", with the date line converted from CP437.
std::string Born(const ChartData& c) {
  return Name(c) + ", born " + c.day.birth_weekday_name + ", " + Cp437ToUtf8(c.captions.birth_date_line);
}

std::vector<std::string> NamesOf(const People& people) {
  std::vector<std::string> names;
  for (const PersonOutlook* p : people) names.push_back(Name(p->chart));
  return names;
}

// "31 days from Thursday, June 10,  1993 to Saturday, July 10,  1993", or
// "1 day: Thursday, June 10,  1993".
std::string RangeInWords(const std::vector<OutlookDay>& days) {
  // Reads the first and last day, so `days` must not be empty.
  std::string out =
      std::to_string(days.size()) + (days.size() == 1 ? " day: " : " days from ") + LongDate(days.front().date);
  if (days.size() > 1) out += " to " + LongDate(days.back().date);
  return out;
}

// The people numbered as the columns of the tables of everyone name them.
std::string NumberedPeople(const People& people) {
  std::string out;
  // Numbering starts at 1, matching the code columns, the numbers in WhoIsCritical and the person
  // numbers in the JSON.
  for (size_t i = 0; i < people.size(); ++i) out += "  " + std::to_string(i + 1) + "  " + Born(people[i]->chart) + "\n";
  return out;
}

// A row of everyone's state codes: "1993-06-10  Thu  MMP  PPP  PMC", and
// its header "Date        Day  1    2    3".
std::string CodesHeader(size_t count) {
  std::string out = "Date        Day";
  // Each label is padded to 3 and preceded by two spaces, giving 5-wide columns that match the "
  // " plus three-letter code in CodesRow. Trailing spaces are trimmed, so for 3 people the header
  // is "Date        Day  1    2    3".
  for (size_t i = 0; i < count; ++i) out += "  " + PadRight(std::to_string(i + 1), 3);
  return std::string(TrimRight(out));
}
std::string CodesRow(const People& people, size_t index) {
  // The date comes from the first person. `index` must be valid for every person, which holds
  // because OutlooksOf starts all outlooks on the same date with the same length.
  const Date& d = people.front()->outlook.days[index].date;
  std::string out = IsoDate(d) + "  " + WeekdayAbbrev(d);
  for (const PersonOutlook* p : people) out += "  " + p->outlook.days[index].rhythms.code;
  return out;
}

// A table of one or two people; `names` puts the names over the columns.
std::vector<OutlookRow> Table(const PersonOutlook& first, const PersonOutlook* second, bool names) {
  std::vector<OutlookRow> rows;
  // Sixteen spaces is the width of "1993-06-10  Thu ", and of "Date        Day ", so the names
  // line up over the blocks.
  const std::string lead(16, ' ');
  if (names) {
    // The first name is padded to kBlockWidth, then two spaces stand in for the gap between the
    // two blocks.
    rows.push_back({std::string(
        TrimRight(lead + PadRight(Name(first.chart), kBlockWidth) + (second ? "  " + Name(second->chart) : "")))});
  }
  rows.push_back({std::string(TrimRight("Date        Day " + BlockHeader(second ? "Crit" : "Critical") +
                                        (second ? "  " + BlockHeader("Crit") : "")))});
  const std::vector<OutlookDay>& days = first.outlook.days;
  for (size_t i = 0; i < days.size(); ++i) {
    OutlookRow row;
    row.is_day = true;
    // The critical counts ride along with the text so callers can mark the row without parsing it.
    row.critical = days[i].critical;
    row.text = IsoDate(days[i].date) + "  " + WeekdayAbbrev(days[i].date) + " " + Block(days[i]);
    // The second person's block is added only while they have a day at this index; past that, the
    // row shows the first person alone.
    if (second && i < second->outlook.days.size()) {
      row.compare_critical = second->outlook.days[i].critical;
      row.text += "  " + Block(second->outlook.days[i]);
    }
    // Cuts the trailing spaces left by an empty critical column.
    row.text.resize(TrimRight(row.text).size());
    rows.push_back(std::move(row));
  }
  return rows;
}

// How far each two of several people are in step, a line a pair.
std::string InStepTable(const std::vector<const ChartData*>& people) {
  // Collects every pair first so the widest pair of names is known before any line is padded.
  std::vector<std::pair<std::string, InStep>> pairs;
  size_t width = 0;
  for (size_t i = 0; i < people.size(); ++i) {
    for (size_t j = i + 1; j < people.size(); ++j) {
      std::string who = Name(*people[i]) + " and " + Name(*people[j]);
      width = std::max(width, Width(who));
      pairs.emplace_back(std::move(who), ComputeInStep(people[i]->rhythms, people[j]->rhythms));
    }
  }
  std::string out = "In step, each two (per cycle and the mean of the three):\n";
  out += std::string(TrimRight(PadRight("", width) + "   Phys  Emot  Intl  Mean")) + "\n";
  for (const auto& [who, s] : pairs) {
    char figures[64];
    // Each figure is 5 digits plus '%' after a single space. This ends each column where the
    // header's titles end.
    std::snprintf(figures, sizeof figures, " %5d%%%5d%%%5d%%%5d%%", s.percent[0], s.percent[1], s.percent[2], s.mean);
    out += PadRight(who, width) + figures + "\n";
  }
  return out;
}

std::vector<const ChartData*> ChartsOf(const People& people) {
  std::vector<const ChartData*> charts;
  // The pointers point into `people`, so they are valid only while those outlooks live.
  for (const PersonOutlook* p : people) charts.push_back(&p->chart);
  return charts;
}

// The in_step_pairs list: every two people, numbered from 1.
std::string InStepPairsJson(const std::vector<const ChartData*>& people, const std::string& pad) {
  // Pairs run i < j, numbered from 1; for example, three people give [1, 2], [1, 3] and [2, 3].
  // Names are converted from CP437 and quoted.
  std::string out = "[";
  bool first = true;
  for (size_t i = 0; i < people.size(); ++i) {
    for (size_t j = i + 1; j < people.size(); ++j) {
      out += first ? "\n" : ",\n";
      first = false;
      out += pad + "  {\"people\": [" + std::to_string(i + 1) + ", " + std::to_string(j + 1) + "], \"names\": [" +
             Quote(Cp437ToUtf8(people[i]->person.name)) + ", " + Quote(Cp437ToUtf8(people[j]->person.name)) + "], " +
             InStepKeys(*people[i], *people[j]) + "}";
    }
  }
  return out + "\n" + pad + "]";
}

// Who has which critical cycles on a day found: "1 I, 3 PE" for people, the
// names for calendars.
std::string WhoIsCritical(const People& people, size_t index) {
  std::string out;
  // People with no critical cycle on the day are skipped, so the text lists only those who have
  // one.
  for (size_t p = 0; p < people.size(); ++p) {
    const OutlookDay& day = people[p]->outlook.days[index];
    if (day.critical == 0) continue;
    if (!out.empty()) out += ", ";
    out += std::to_string(p + 1) + " " + CriticalLetters(day);
  }
  return out;
}

std::string FoundJson(const People& people, const Found& found) {
  // "top" is written only for best-day searches, and clear_days for every search.
  std::string out = "  \"find\": {\"what\": \"" + std::string(FindKindName(found.kind)) + "\"";
  if (found.kind == FindKind::kBest) out += ", \"top\": " + std::to_string(found.top);
  out += ", \"clear_days\": " + std::to_string(found.clear_days) + "},\n";
  out += "  \"found\": [";
  bool first = true;
  // Each found day lists every person's code in people order. It adds a mean only for best days,
  // and the critical people only for critical days.
  for (const FoundDay& f : found.days) {
    out += first ? "\n    " : ",\n    ";
    first = false;
    AppendDateAndWeekday(out, f.date);
    out += ", \"codes\": [";
    for (size_t p = 0; p < people.size(); ++p) {
      out += p == 0 ? "\"" : ", \"";
      out += people[p]->outlook.days[f.index].rhythms.code;
      out += '"';
    }
    out += ']';
    if (found.kind == FindKind::kBest) out += ", \"mean\": " + MeanText(f.MeanTenths());
    if (found.kind == FindKind::kCritical) {
      out += ", \"critical\": [";
      bool any = false;
      for (size_t p = 0; p < people.size(); ++p) {
        const OutlookDay& day = people[p]->outlook.days[f.index];
        if (day.critical == 0) continue;
        out += any ? ", " : "";
        any = true;
        out += "{\"person\": " + std::to_string(p + 1) +
               ", \"name\": " + Quote(Cp437ToUtf8(people[p]->chart.person.name)) + ", \"cycles\": ";
        AppendCycleList(out, day);
        out += '}';
      }
      out += ']';
    }
    out += '}';
  }
  // An empty result prints as "[]".
  return out + (first ? "]" : "\n  ]");
}

}  // namespace

// Aligns everyone to the first person's chart day. `shift` is the number of days from the other's
// chart day to that day; adding it to the other's days_alive gives their age there. For example,
// if the other's day is 9 days earlier at 5000 days alive, they are 5009 on the first's day. All
// outlooks then share dates, so one index names the same date for everyone.
Outlooks OutlooksOf(const ChartData& first, std::span<const ChartData> others, int days) {
  Outlooks o{PersonOutlook{first, ComputeOutlook(first, days)}, {}};
  const Day& start = first.day;
  for (const ChartData& other : others) {
    const Day& day = other.day;
    const int64_t shift = DayNumber(start.year, start.month, start.day) - DayNumber(day.year, day.month, day.day);
    o.others.push_back(PersonOutlook{other, ComputeOutlook(MakeDate(start.year, start.month, start.day),
                                                           day.days_alive + static_cast<int32_t>(shift), days)});
  }
  return o;
}

std::string WeekdayAndIsoDate(const Date& date) {
  // For example, "Thursday, 1993-06-10".
  return std::string(WeekdayName(date.weekday)) + ", " + IsoDate(date);
}

std::string CriticalCycleNames(const OutlookDay& day, std::string_view separator) {
  std::string out;
  // Names are joined with `separator` in cycle order; the result is empty when nothing is
  // critical.
  for (int c = 0; c < kCycles; ++c) {
    if (!day.Critical(c)) continue;
    if (!out.empty()) out += separator;
    out += kCycleShapes[static_cast<size_t>(c)].name;
  }
  return out;
}

People Outlooks::All() const {
  // The pointers refer into this object and stay valid only while it lives and `others` is not
  // changed.
  People all{&first};
  for (const PersonOutlook& p : others) all.push_back(&p);
  return all;
}

std::string NamesInWords(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    // "A, B and C" for three names, "A and B" for two, the name alone for one, and empty for none.
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

std::string CriticalLetters(const OutlookDay& day) {
  std::string letters;
  for (int c = 0; c < kCycles; ++c) {
    // One letter per critical cycle, in cycle order; for example, "PE" when physical and emotional
    // cross.
    if (day.Critical(c)) letters += kCycleLetters[c];
  }
  return letters;
}

std::string CrossingText(const OutlookDay& day) {
  // The sentence is chosen by count: 3 gives all three, 2 joins both names with " and ", and
  // anything else names one rhythm. Only critical days are meant to reach it.
  const std::string crossing = day.critical == 3   ? "All three rhythms cross"
                               : day.critical == 2 ? "The " + CriticalCycleNames(day, " and ") + " rhythms cross"
                                                   : "The " + CriticalCycleNames(day, "") + " rhythm crosses";
  return crossing + " the zero line. Physical " + std::to_string(day.rhythms.percent[0]) + "%, emotional " +
         std::to_string(day.rhythms.percent[1]) + "%, intellectual " + std::to_string(day.rhythms.percent[2]) + "%";
}

std::string CriticalMark(const OutlookDay& day) {
  if (day.critical == 0) return std::string(7, ' ');
  std::string mark(static_cast<size_t>(day.critical), '*');
  mark.resize(4, ' ');
  mark += CriticalLetters(day);
  mark.resize(7, ' ');
  return mark;
}

std::vector<OutlookRow> OutlookTable(const PersonOutlook& first, const PersonOutlook* second) {
  // Names go over the columns only when there are two people to tell apart.
  return Table(first, second, second != nullptr);
}

std::vector<std::vector<OutlookRow>> OutlookTables(const People& people) {
  std::vector<std::vector<OutlookRow>> tables;
  // One or two people share a single table. More people are split into two-column tables, each
  // named, and the last may hold one person when the count is odd.
  if (people.size() <= 2) {
    if (!people.empty()) tables.push_back(OutlookTable(*people[0], people.size() == 2 ? people[1] : nullptr));
    return tables;
  }
  for (size_t i = 0; i < people.size(); i += 2) {
    tables.push_back(Table(*people[i], i + 1 < people.size() ? people[i + 1] : nullptr, true));
  }
  return tables;
}

std::string FormatOutlookReport(const PersonOutlook& first, const PersonOutlook* second) {
  return FormatOutlookReport(second ? People{&first, second} : People{&first});
}

std::string FormatOutlookReport(const People& people) {
  // `people` must not be empty. More than two people switch to numbered people, a table of state
  // codes and an in-step table for every pair.
  const PersonOutlook& first = *people.front();
  const bool group = people.size() > 2;
  std::string out;
  if (group) {
    out = "Outlook for " + std::to_string(people.size()) + " people:\n" + NumberedPeople(people);
  } else {
    out = "Outlook for " + Born(first.chart) + "\n";
    if (people.size() == 2) out += "Compared with " + Born(people[1]->chart) + "\n";
  }
  out += RangeInWords(first.outlook.days) + "\n\n";
  if (group) {
    out += "State codes (P high, C critical, M low), a column a person:\n" + CodesHeader(people.size()) + "\n";
    // The codes table can index everyone by the first person's day, because the outlooks are
    // aligned.
    for (size_t i = 0; i < first.outlook.days.size(); ++i) out += CodesRow(people, i) + "\n";
    out += "\n";
  }
  const std::vector<std::vector<OutlookRow>> tables = OutlookTables(people);
  for (size_t t = 0; t < tables.size(); ++t) {
    if (t > 0) out += "\n";
    for (const OutlookRow& row : tables[t]) out += row.text + "\n";
  }
  out += "\nCritical: * single, ** double, *** triple; P physical, E emotional, I intellectual\n\n";
  auto summary = [&out](const PersonOutlook& p, const std::string& indent) {
    out += indent + "Critical days: " + KindCounts(p.outlook) + "\n";
    out += indent + "Next triple critical day: " + NextTripleText(p) + "\n";
  };
  // A lone person gets an unindented summary and no in-step section.
  if (people.size() == 1) {
    summary(first, "");
    return out;
  }
  for (const PersonOutlook* p : people) {
    out += Name(p->chart) + ":\n";
    summary(*p, "  ");
  }
  if (!group) return out + "\n" + InStepLines(first.chart, people[1]->chart);
  return out + "\n" + InStepTable(ChartsOf(people));
}

std::string FormatOutlookJson(const PersonOutlook& first, const PersonOutlook* second) {
  return FormatOutlookJson(second ? People{&first, second} : People{&first});
}

// The second person goes under "compare" with their in-step figures. Everyone from the third on
// goes under "others", and in_step_pairs covers all pairs, including the first two.
std::string FormatOutlookJson(const People& people, const Found* found) {
  const PersonOutlook& first = *people.front();
  std::string out = "{\n";
  AppendPerson(out, first, "  ");
  if (people.size() >= 2) {
    out += ",\n  \"compare\": {\n";
    AppendPerson(out, *people[1], "    ");
    // No comma is written after the value; each following section begins with ",\n".
    out += "\n  },\n  \"in_step\": " + InStepJson(first.chart, people[1]->chart);
  }
  if (people.size() >= 3) {
    out += ",\n  \"others\": [";
    for (size_t i = 2; i < people.size(); ++i) {
      out += i == 2 ? "\n    {\n" : ",\n    {\n";
      AppendPerson(out, *people[i], "      ");
      out += "\n    }";
    }
    out += "\n  ],\n  \"in_step_pairs\": " + InStepPairsJson(ChartsOf(people), "  ");
  }
  if (found) out += ",\n" + FoundJson(people, *found);
  return out + "\n}\n";
}

std::string FormatCompareReport(const ChartData& first, const ChartData& second) {
  return FormatCompareReport(std::vector<const ChartData*>{&first, &second});
}

std::string FormatCompareReport(const std::vector<const ChartData*>& people) {
  std::string out;
  for (const ChartData* c : people) out += FormatReport(*c) + "\n";
  if (people.size() == 2) return out + InStepLines(*people[0], *people[1]);
  return out + InStepTable(people);
}

std::string FormatCompareJson(const ChartData& first, const ChartData& second) {
  return FormatCompareJson(std::vector<const ChartData*>{&first, &second});
}

std::string FormatCompareJson(const std::vector<const ChartData*>& people) {
  using json = nlohmann::ordered_json;
  // Parses each person's JSON into ordered_json, so keys keep the order in which FormatJson wrote
  // them, and dump(2) re-indents the whole result.
  json out = json::parse(FormatJson(*people[0]));
  if (people.size() >= 2) {
    out["compare"] = json::parse(FormatJson(*people[1]));
    out["in_step"] = json::parse(InStepJson(*people[0], *people[1]));
  }
  if (people.size() >= 3) {
    json others = json::array();
    for (size_t i = 2; i < people.size(); ++i) others.push_back(json::parse(FormatJson(*people[i])));
    out["others"] = std::move(others);
    out["in_step_pairs"] = json::parse(InStepPairsJson(people, ""));
  }
  return out.dump(2) + "\n";
}

Found FindDays(const People& people, FindKind kind, int top) {
  std::vector<const Outlook*> outlooks;
  // Outlook pointers follow people order, so each FoundDay index picks the same date in every
  // person's days.
  for (const PersonOutlook* p : people) outlooks.push_back(&p->outlook);
  return FindDays(outlooks, kind, top);
}

std::string FoundTitle(const People& people, const Found& found) {
  const std::vector<OutlookDay>& days = people.front()->outlook.days;
  const std::string all = std::to_string(days.size()) + (days.size() == 1 ? " day" : " days");
  // A single person is named; a group is counted.
  const std::string who = people.size() == 1 ? Name(people.front()->chart) : std::to_string(people.size()) + " people";
  const std::string count = std::to_string(found.days.size());
  switch (found.kind) {
    case FindKind::kClear: return "Clear days for " + who + " (nobody has a critical cycle): " + count + " of " + all;
    case FindKind::kBest:
      // Best days are counted against the clear days, not against all days of the outlook.
      return "Best days for " + who + " (the clear days with the highest mean percentage): " + count + " of " +
             std::to_string(found.clear_days) + (found.clear_days == 1 ? " clear day" : " clear days") + ", best first";
    case FindKind::kCritical:
      return "Critical days for " + who + " (somebody has a critical cycle): " + count + " of " + all;
  }
  return {};
}

std::string FoundRange(const People& people) {
  const std::vector<OutlookDay>& days = people.front()->outlook.days;
  // "On" for a single day, otherwise "From … to …".
  std::string out = std::string(days.size() == 1 ? "On " : "From ") + LongDate(days.front().date);
  if (days.size() > 1) out += " to " + LongDate(days.back().date);
  return out;
}

std::string FormatFoundReport(const People& people, const Found& found) {
  std::string out = FoundTitle(people, found) + "\n" + FoundRange(people) + ":\n" + NumberedPeople(people) + "\n";
  if (found.days.empty()) return out + "No such day.\n";
  std::string header = CodesHeader(people.size());
  // "Date        Day" is 15 characters and each code column is 5, so the extra column starts just
  // after the last code even when the header is trimmed. For example, 2 people give 25.
  header.resize(15 + 5 * people.size(), ' ');
  if (found.kind == FindKind::kBest) header += "  Mean";
  if (found.kind == FindKind::kCritical) header += "  Critical";
  out += std::string(TrimRight(header)) + "\n";
  for (const FoundDay& f : found.days) {
    std::string row = CodesRow(people, f.index);
    if (found.kind == FindKind::kBest) {
      const std::string mean = MeanText(f.MeanTenths());
      // The mean is right-aligned in 6 columns, the width of "  Mean".
      row += std::string(mean.size() < 6 ? 6 - mean.size() : 0, ' ') + mean;
    }
    if (found.kind == FindKind::kCritical) row += "  " + WhoIsCritical(people, f.index);
    out += row + "\n";
  }
  out += "\nState codes: P high, C critical, M low; physical, emotional, intellectual.\n";
  if (found.kind == FindKind::kBest) out += "Mean: the mean of everyone's three percentages on the day.\n";
  if (found.kind == FindKind::kCritical) out += "Critical: the person's number and the letters of the cycles.\n";
  return out;
}

std::string FormatFoundJson(const People& people, const Found& found) {
  return "{\n" + FoundJson(people, found) + "\n}\n";
}

// When a reminder comes, as its text says it: "today", "tomorrow, Thursday,
// 1993-06-10", "in 3 days, ...".
std::string ReminderWhen(const Reminder& reminder, const Date& date) {
  const int before = reminder.days_before;
  // `date` is the date of the event, not of the reminder.
  return before == 0   ? "today"
         : before == 1 ? "tomorrow, " + WeekdayAndIsoDate(date)
                       : "in " + std::to_string(before) + " days, " + WeekdayAndIsoDate(date);
}

std::vector<CalendarEntry> CriticalDayEntries(const PersonOutlook& person, const Reminder& reminder) {
  const ChartData& c = person.chart;
  const std::string name = Name(c);
  // UIDs combine the compact date with a hash of the person key. The same person and day therefore
  // give the same UID from one run to the next.
  const std::string id = HexId(Fnv1a(PersonKey(c)));
  std::vector<CalendarEntry> entries;
  for (const OutlookDay& day : person.outlook.days) {
    // Only days with a critical cycle become entries.
    if (day.critical == 0) continue;
    CalendarEntry e;
    e.date = day.date;
    e.uid = "critical-" + CompactDate(day.date) + "-" + id + "@quorvale";
    const std::string kind = std::string(CriticalKind(day.critical)) + " critical day";
    const std::string cycles = " (" + CriticalCycleNames(day, ", ") + ")";
    e.summary = name + ": " + kind + cycles;
    e.description = CrossingText(day) + " (state code " + day.rhythms.code + "). " + name + ", born " +
                    Cp437ToUtf8(c.captions.birth_date_line) + ", is " + GroupedDays(day.days_alive) + " days old.";
    if (reminder.on) e.alarm = name + ": " + kind + " " + ReminderWhen(reminder, day.date) + cycles;
    entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<CalendarEntry> CriticalDayEntries(const People& people, const Reminder& reminder) {
  std::vector<CalendarEntry> entries;
  std::set<std::string> seen;
  for (const PersonOutlook* p : people) {
    // A person listed twice by the same key is written once, so no UID appears twice.
    if (!seen.insert(PersonKey(p->chart)).second) continue;
    for (CalendarEntry& e : CriticalDayEntries(*p, reminder)) entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<CalendarEntry> FoundDayEntries(const People& people, const Found& found, const Reminder& reminder) {
  // The group: its people's keys in order, each once.
  std::set<std::string> keys;
  // The set sorts the keys and keeps each only once, so the group's id does not depend on the
  // order of people or on repeats. Newlines keep neighbouring keys from running together.
  for (const PersonOutlook* p : people) keys.insert(PersonKey(p->chart));
  std::string group;
  for (const std::string& key : keys) group += key + "\n";
  const std::string id = HexId(Fnv1a(group));
  const std::string kind(FindKindName(found.kind));
  const std::string names = NamesInWords(NamesOf(people));
  std::vector<CalendarEntry> entries;
  int rank = 0;
  for (const FoundDay& f : found.days) {
    // The rank is the day's 1-based position in found.days.
    ++rank;
    CalendarEntry e;
    e.date = f.date;
    e.uid = kind + "-day-" + CompactDate(f.date) + "-" + id + "@quorvale";
    std::string codes;
    for (const PersonOutlook* p : people) {
      const OutlookDay& day = p->outlook.days[f.index];
      codes += (codes.empty() ? "" : ", ") + Name(p->chart) + " " + day.rhythms.code;
    }
    codes = "State codes (P high, C critical, M low): " + codes + ".";
    switch (found.kind) {
      case FindKind::kClear:
        e.summary = "Clear day for " + names;
        e.description = "Nobody has a critical cycle. " + codes;
        break;
      case FindKind::kBest:
        e.summary = "Best day for " + names + " (mean " + MeanText(f.MeanTenths()) + "%)";
        e.description = "Best day " + std::to_string(rank) + " of " + std::to_string(found.days.size()) + " among " +
                        std::to_string(found.clear_days) + " clear days: the mean of everyone's percentages is " +
                        MeanText(f.MeanTenths()) + "%. " + codes;
        break;
      case FindKind::kCritical: {
        std::string who;
        for (const PersonOutlook* p : people) {
          const OutlookDay& day = p->outlook.days[f.index];
          if (day.critical == 0) continue;
          who += (who.empty() ? "" : "; ") + Name(p->chart) + " (" + CriticalCycleNames(day, ", ") + ")";
        }
        e.summary = "Critical day: " + who;
        e.description = "A rhythm crosses the zero line for " + who + ", of the group of " + names + ". " + codes;
        break;
      }
    }
    // The alarm reuses the summary and adds when the reminder falls.
    if (reminder.on) e.alarm = e.summary + " " + ReminderWhen(reminder, f.date);
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace qv
