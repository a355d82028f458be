#include "chart/core/outlook_report.h"

#include <charconv>
#include <cstdio>
#include <set>
#include <nlohmann/json.hpp>
#include <string_view>

#include "chart/core/calendar.h"
#include "chart/core/captions.h"
#include "chart/core/report.h"
#include "chart/core/rhythm.h"
#include "chart/core/text_layout.h"
#include "common/cp437.h"

namespace qv {

namespace {

constexpr const char* kCycleLetters = "PEI";

// The name in text people read; JSON keeps the stored bytes.
std::string Name(const ChartData& chart) { return NameForTerminal(chart.person.name); }

std::string WeekdayAbbrev(const Date& d) { return std::string(WeekdayName(d.weekday).substr(0, 3)); }

// "Thursday, June 10,  1993": the weekday and the chart's date line.
std::string LongDate(const Date& d) {
  return std::string(WeekdayName(d.weekday)) + ", " +
         DateLine(d.month, std::to_string(d.day), std::to_string(d.year));
}

// Characters of a UTF-8 text, for lining up columns.
size_t Width(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

std::string PadRight(std::string text, size_t width) {
  const size_t w = Width(text);
  if (w < width) text.append(width - w, ' ');
  return text;
}

// The critical cycles of a day, in cycle order, joined by `separator`.
std::string CriticalNames(const OutlookDay& day, std::string_view separator) {
  std::string out;
  for (int c = 0; c < kCycles; ++c) {
    if (!day.Critical(c)) continue;
    if (!out.empty()) out += separator;
    out += kCycleShapes[static_cast<size_t>(c)].name;
  }
  return out;
}

// One person's columns of a table row: percentages, code, critical mark.
constexpr int kBlockWidth = 29;
std::string Block(const OutlookDay& day) {
  char text[64];
  std::snprintf(text, sizeof text, "%5d%5d%5d  %-4s %-7s", day.rhythms.percent[0], day.rhythms.percent[1],
                day.rhythms.percent[2], day.rhythms.code.c_str(), CriticalMark(day).c_str());
  return text;
}
std::string BlockHeader(const char* last) {
  char text[64];
  std::snprintf(text, sizeof text, "%5s%5s%5s  %-4s %-7s", "Phys", "Emot", "Intl", "Code", last);
  return text;
}

std::string KindCounts(const Outlook& o) {
  return std::to_string(o.singles + o.doubles + o.triples) + " (" + std::to_string(o.singles) + " single, " +
         std::to_string(o.doubles) + " double, " + std::to_string(o.triples) + " triple)";
}

std::string NextTripleText(const PersonOutlook& p) {
  const std::optional<OutlookDay>& next = p.outlook.next_triple;
  if (!next) return "none before the year 10000";
  const int32_t ahead = next->days_alive - p.chart.day.days_alive;
  std::string text = std::string(WeekdayName(next->date.weekday)) + ", " + IsoDate(next->date);
  if (ahead == 0) return text + ", the first day";
  return text + ", " + std::to_string(ahead) + (ahead == 1 ? " day" : " days") + " from the start";
}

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
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  out.append(text, end);
}

// Digits of a date part, zero-filled to `width`.
void AppendPadded(std::string& out, int value, int width) {
  char text[12];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  const int length = static_cast<int>(end - text);
  if (length < width) out.append(static_cast<size_t>(width - length), '0');
  out.append(text, end);
}

// {"date": "1993-06-10", "weekday": "Thursday"  (the object stays open).
void AppendDateAndWeekday(std::string& out, const Date& d) {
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

std::string BirthJson(const ChartData& c) {
  const BirthRecord& p = c.person;
  return "{\"month\": " + std::to_string(p.month) + ", \"day\": " + std::to_string(p.day) +
         ", \"year\": " + std::to_string(p.year) + ", \"day_field\": " + Quote(Cp437ToUtf8(p.day_field)) +
         ", \"year_field\": " + Quote(Cp437ToUtf8(p.year_field)) + ", \"weekday\": \"" +
         c.day.birth_weekday_name + "\"}";
}

// The keys of one person's outlook, one a line at `pad`, without braces.
void AppendPerson(std::string& out, const PersonOutlook& p, const std::string& pad) {
  const Outlook& o = p.outlook;
  const std::string in = pad + "  ";
  out.reserve(out.size() + o.days.size() * 170);
  out += pad + "\"name\": " + Quote(Cp437ToUtf8(p.chart.person.name)) + ",\n";
  out += pad + "\"birth\": " + BirthJson(p.chart) + ",\n";
  out += pad + "\"start\": \"" + IsoDate(o.days.front().date) + "\",\n";
  out += pad + "\"end\": \"" + IsoDate(o.days.back().date) + "\",\n";
  out += pad + "\"day_count\": " + std::to_string(o.days.size()) + ",\n";
  out += pad + "\"days\": [\n";
  for (size_t i = 0; i < o.days.size(); ++i) {
    out += in;
    AppendDay(out, o.days[i]);
    out += i + 1 < o.days.size() ? ",\n" : "\n";
  }
  out += pad + "],\n";
  out += pad + "\"summary\": {\n";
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
  if (o.next_triple) {
    const OutlookDay& n = *o.next_triple;
    AppendDateAndWeekday(out, n.date);
    out += ", \"days_alive\": " + std::to_string(n.days_alive) +
           ", \"days_from_start\": " + std::to_string(n.days_alive - p.chart.day.days_alive) + "}\n";
  } else {
    out += "null\n";
  }
  out += pad + "}";
}

std::string InStepJson(const ChartData& first, const ChartData& second) {
  const InStep s = ComputeInStep(first.rhythms, second.rhythms);
  std::string out = "{";
  for (int c = 0; c < kCycles; ++c) {
    out += "\"";
    out += kCycleShapes[static_cast<size_t>(c)].name;
    out += "\": " + std::to_string(s.percent[static_cast<size_t>(c)]) + ", ";
  }
  return out + "\"mean\": " + std::to_string(s.mean) + "}";
}

// FNV-1a, 64 bits: a short stable name for a person.
uint64_t Fnv1a(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

Outlooks OutlooksOf(const ChartData& first, const ChartData* second, int days) {
  Outlooks o{PersonOutlook{first, ComputeOutlook(first, days)}, std::nullopt};
  if (second) {
    const Day& start = first.day;
    const Day& other = second->day;
    const int64_t shift = DayNumber(start.year, start.month, start.day) - DayNumber(other.year, other.month, other.day);
    o.second = PersonOutlook{*second, ComputeOutlook(MakeDate(start.year, start.month, start.day),
                                                     other.days_alive + static_cast<int32_t>(shift), days)};
  }
  return o;
}

std::string IsoDate(const Date& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

std::string CriticalMark(const OutlookDay& day) {
  if (day.critical == 0) return std::string(7, ' ');
  std::string mark(static_cast<size_t>(day.critical), '*');
  mark.resize(4, ' ');
  for (int c = 0; c < kCycles; ++c) {
    if (day.Critical(c)) mark += kCycleLetters[c];
  }
  mark.resize(7, ' ');
  return mark;
}

std::vector<OutlookRow> OutlookTable(const PersonOutlook& first, const PersonOutlook* second) {
  std::vector<OutlookRow> rows;
  const std::string lead(16, ' ');
  if (second) {
    rows.push_back({std::string(TrimRight(lead + PadRight(Name(first.chart), kBlockWidth) + "  " + Name(second->chart)))});
  }
  rows.push_back({std::string(TrimRight("Date        Day " + BlockHeader(second ? "Crit" : "Critical") +
                                        (second ? "  " + BlockHeader("Crit") : "")))});
  const std::vector<OutlookDay>& days = first.outlook.days;
  for (size_t i = 0; i < days.size(); ++i) {
    OutlookRow row;
    row.is_day = true;
    row.critical = days[i].critical;
    row.text = IsoDate(days[i].date) + "  " + WeekdayAbbrev(days[i].date) + " " + Block(days[i]);
    if (second && i < second->outlook.days.size()) {
      row.compare_critical = second->outlook.days[i].critical;
      row.text += "  " + Block(second->outlook.days[i]);
    }
    row.text.resize(TrimRight(row.text).size());
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string FormatOutlookReport(const PersonOutlook& first, const PersonOutlook* second) {
  const std::vector<OutlookDay>& days = first.outlook.days;
  auto born = [](const ChartData& c) {
    return Name(c) + ", born " + c.day.birth_weekday_name + ", " + Cp437ToUtf8(c.captions.birth_date_line);
  };
  std::string out = "Outlook for " + born(first.chart) + "\n";
  if (second) out += "Compared with " + born(second->chart) + "\n";
  out += std::to_string(days.size()) + (days.size() == 1 ? " day: " : " days from ") + LongDate(days.front().date);
  if (days.size() > 1) out += " to " + LongDate(days.back().date);
  out += "\n\n";
  for (const OutlookRow& row : OutlookTable(first, second)) out += row.text + "\n";
  out += "\nCritical: * single, ** double, *** triple; P physical, E emotional, I intellectual\n\n";
  auto summary = [&out](const PersonOutlook& p, const std::string& indent) {
    out += indent + "Critical days: " + KindCounts(p.outlook) + "\n";
    out += indent + "Next triple critical day: " + NextTripleText(p) + "\n";
  };
  if (!second) {
    summary(first, "");
    return out;
  }
  for (const PersonOutlook* p : {&first, second}) {
    out += Name(p->chart) + ":\n";
    summary(*p, "  ");
  }
  return out + "\n" + InStepLines(first.chart, second->chart);
}

std::string FormatOutlookJson(const PersonOutlook& first, const PersonOutlook* second) {
  std::string out = "{\n";
  AppendPerson(out, first, "  ");
  if (second) {
    out += ",\n  \"compare\": {\n";
    AppendPerson(out, *second, "    ");
    out += "\n  },\n  \"in_step\": " + InStepJson(first.chart, second->chart);
  }
  return out + "\n}\n";
}

std::string FormatCompareReport(const ChartData& first, const ChartData& second) {
  return FormatReport(first) + "\n" + FormatReport(second) + "\n" + InStepLines(first, second);
}

std::string FormatCompareJson(const ChartData& first, const ChartData& second) {
  using json = nlohmann::ordered_json;
  json out = json::parse(FormatJson(first));
  out["compare"] = json::parse(FormatJson(second));
  out["in_step"] = json::parse(InStepJson(first, second));
  return out.dump(2) + "\n";
}

std::vector<CalendarEntry> CriticalDayEntries(const PersonOutlook& person) {
  const ChartData& c = person.chart;
  const std::string name = Name(c);
  char id[24];
  std::snprintf(id, sizeof id, "%016llx",
                static_cast<unsigned long long>(Fnv1a(std::to_string(c.person.month) + "/" + c.person.day_field + "/" +
                                                      c.person.year_field + "/" + c.person.name)));
  std::vector<CalendarEntry> entries;
  for (const OutlookDay& day : person.outlook.days) {
    if (day.critical == 0) continue;
    CalendarEntry e;
    e.date = day.date;
    std::string compact = IsoDate(day.date);
    std::erase(compact, '-');
    e.uid = "critical-" + compact + "-" + id + "@quorvale";
    e.summary = name + ": " + std::string(CriticalKind(day.critical)) + " critical day (" +
                CriticalNames(day, ", ") + ")";
    std::string crossing = day.critical == 3 ? "All three rhythms cross"
                           : day.critical == 2
                               ? "The " + CriticalNames(day, " and ") + " rhythms cross"
                               : "The " + CriticalNames(day, "") + " rhythm crosses";
    e.description = crossing + " the zero line. Physical " + std::to_string(day.rhythms.percent[0]) +
                    "%, emotional " + std::to_string(day.rhythms.percent[1]) + "%, intellectual " +
                    std::to_string(day.rhythms.percent[2]) + "% (state code " + day.rhythms.code + "). " + name +
                    ", born " + Cp437ToUtf8(c.captions.birth_date_line) + ", is " +
                    GroupedDays(day.days_alive) + " days old.";
    entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<CalendarEntry> CriticalDayEntries(const std::vector<const PersonOutlook*>& people) {
  std::vector<CalendarEntry> entries;
  std::set<std::string> uids;
  for (const PersonOutlook* person : people) {
    for (CalendarEntry& e : CriticalDayEntries(*person)) {
      if (uids.insert(e.uid).second) entries.push_back(std::move(e));
    }
  }
  return entries;
}

}  // namespace qv
