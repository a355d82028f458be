// SPDX-License-Identifier: MIT
#include "chart/core/report.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "chart/core/rhythm.h"
#include "common/cp437.h"

namespace qv {

// The name is taken by value, so only this copy changes. Each NUL byte becomes a blank before the
// code page 437 to UTF-8 conversion, so a stored "Ann" followed by two zero bytes prints as "Ann"
// and two blanks.
std::string NameForTerminal(std::string name) {
  for (char& c : name)
    if (c == '\0') c = ' ';
  return Cp437ToUtf8(name);
}

// Layout: the title left-justified in 13 columns, the percentage right-aligned in 4, two blanks,
// then the label. For -50 that is "Physical", six blanks, "-50", two blanks and the label.
// snprintf truncates anything past the 96-byte buffer.
std::string CycleRow(const ChartData& data, int cycle) {
  const size_t i = static_cast<size_t>(cycle);
  const std::string title(kCycleShapes[i].title);
  char row[96];
  std::snprintf(row, sizeof row, "%-13s %4d  %s", title.c_str(), data.rhythms.percent[i],
                data.captions.cycles[i].label.c_str());
  return row;
}

std::string FormatReport(const ChartData& data) {
  const Captions& c = data.captions;
  std::string out;
  auto line = [&out](const std::string& text) { out += text + "\n"; };
  line("Name: " + NameForTerminal(data.person.name));
  line("Today: " + data.day.weekday_name + ", " + c.date_line);
  line("Born: " + data.day.birth_weekday_name + ", " + Cp437ToUtf8(c.birth_date_line));
  line(c.age_days_line);
  line(c.age_years_line);
  line(c.sign_line);
  for (int i = 0; i < kCycles; ++i) line(CycleRow(data, i));
  line("State code: " + data.rhythms.code);
  line("Reading:");
  for (const std::string& text : data.reading.lines) line(text);
  return out;
}

// ordered_json keeps keys in insertion order, so the object comes out in the order built here. A
// plain json object would sort them.
std::string FormatJson(const ChartData& data) {
  using json = nlohmann::ordered_json;
  const BirthRecord& p = data.person;
  const Day& d = data.day;
  const Captions& c = data.captions;
  json cycles = json::array();
  for (int i = 0; i < kCycles; ++i) {
    cycles.push_back({
        {"name", kCycleShapes[i].name},
        {"position", data.rhythms.position[i]},
        {"percentage", data.rhythms.percent[i]},
        {"state", std::string(1, data.rhythms.state[i])},
        {"label", c.cycles[i].label},
        {"marker", c.cycles[i].marker},
        {"fill", c.cycles[i].fill},
        {"edge", c.cycles[i].edge},
        {"ink", c.cycles[i].ink},
    });
  }
  json reading = json::array();
  for (const std::string& text : data.reading.lines) reading.push_back(text);
  const json out = {
      {"name", Cp437ToUtf8(p.name)},
      {"birth",
       {{"month", p.month},
        {"day", p.day},
        {"year", p.year},
        {"day_field", Cp437ToUtf8(p.day_field)},
        {"year_field", Cp437ToUtf8(p.year_field)},
        {"weekday", d.birth_weekday_name}}},
      {"today", {{"year", d.year}, {"month", d.month}, {"day", d.day}, {"weekday", d.weekday_name}}},
      {"days_alive", d.days_alive},
      {"cycles", cycles},
      {"state_code", data.rhythms.code},
      {"reading", reading},
      {"date_line", c.date_line},
      {"birth_date_line", Cp437ToUtf8(c.birth_date_line)},
      {"age_days_line", c.age_days_line},
      {"age_years_line", c.age_years_line},
      {"sign_line", c.sign_line},
  };
  // dump(2) indents nested values by two spaces. The added newline makes the output end with a
  // line end, like FormatReport.
  return out.dump(2) + "\n";
}

}  // namespace qv
