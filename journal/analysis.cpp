// SPDX-License-Identifier: MIT
#include "journal/analysis.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "chart/core/calendar.h"
#include "chart/core/rhythm.h"
#include "journal/stats.h"

namespace qv {

namespace {

constexpr size_t kWidth = 76;

std::string Format(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// For example, 0.456 becomes "+0.46" and -0.1 becomes "-0.10"; the sign is always shown.
std::string RText(double r) { return Format("%+.2f", r); }
std::string PText(double p) {
  // Below 0.001 the text is "<" and a hard space before 0.001, which Plain turns into "< 0.001";
  // otherwise it has three places, as 0.0423 gives "0.042".
  return p < 0.001 ? "<\x1f"
                     "0.001"
                   : Format("%.3f", p);
}

// r rounded to four places, for JSON.
double Rounded(double value) { return std::round(value * 10000.0) / 10000.0; }

std::string Title(std::string_view cycle) {
  std::string t(cycle);
  // Shifts the first letter to upper case, as "mind" becomes "Mind".
  if (!t.empty()) t[0] = static_cast<char>(t[0] - 'a' + 'A');
  return t;
}

// A blank that keeps its two words on one line.
constexpr char kHardSpace = '\x1f';

// Run after wrapping, so a figure such as "r = +0.46" counts as one word in Wrap and only then
// gets ordinary blanks.
std::string Plain(std::string text) {
  for (char& c : text) c = c == kHardSpace ? ' ' : c;
  return text;
}

// Words of `text` in lines of at most kWidth characters.
std::string Wrap(const std::string& text) {
  std::string out, line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // A word starts a new line when it and a blank would take the line past kWidth: a 70-character
    // line and a 6-character word make 77, so the line is closed. A word longer than kWidth still
    // goes whole onto a line of its own, and a run of blanks gives empty words.
    if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) out += line + "\n";
  return Plain(out);
}

std::string CycleSentence(const CycleFinding& c) {
  const std::string ratings = "Your " + std::string(c.rating) + " ratings";
  // The cases are tried in this order: unvarying ratings, a missing r or p, a positive r with p
  // below kJournalAlpha, any other r below it, p below 0.05, and then the rest.
  if (!c.ratings_vary) {
    return ratings + " are all the same, so they cannot follow the " + std::string(c.cycle) +
           " cycle or any other: r is undefined. Use the whole scale from 1 to 5 as the days differ.";
  }
  if (!c.r || !c.p)
    return "The " + std::string(c.cycle) + " cycle took the same value on every day rated: r is undefined.";
  const std::string h(1, kHardSpace);
  const std::string figures =
      "(r" + h + "=" + h + RText(*c.r) + ", p" + h + (*c.p < 0.001 ? "" : "=" + h) + PText(*c.p) + ")";
  if (*c.r > 0 && *c.p < kJournalAlpha) {
    // This is r squared as a rounded percentage; r = 0.5 gives 25%.
    const int share = static_cast<int>(std::lround(*c.r * *c.r * 100));
    return ratings + " rose and fell with the " + std::string(c.cycle) + " cycle more closely than chance alone " +
           "usually gives " + figures + ": the cycle goes with about " + std::to_string(share) +
           "% of how they varied. That holds for these days; keep rating to see whether it lasts.";
  }
  // This case is reached with r at or below 0, so a small p here means the ratings ran against the
  // cycle.
  if (*c.p < kJournalAlpha) {
    return ratings + " ran against the " + std::string(c.cycle) + " cycle " + figures +
           ": higher on its low days and lower on its high ones, the opposite of what the chart claims.";
  }
  if (*c.p < 0.05) {
    return ratings + " went a little " + (*c.r > 0 ? "with" : "against") + " the " + std::string(c.cycle) + " cycle " +
           figures + ", but with three cycles compared, chance alone gives a figure like this too " +
           "often for it to count.";
  }
  return ratings + " show no sign of following the " + std::string(c.cycle) + " cycle " + figures +
         ": chance alone gives a figure like this often.";
}

}  // namespace

std::optional<std::array<int, kCycles>> PercentsOn(const BirthRecord& person, const Date& date) {
  const std::optional<Day> day = ComputeCalendar(person, date);
  // Nothing is returned when ComputeCalendar gives no day for the date; otherwise the rhythms come
  // from the days alive.
  if (!day) return std::nullopt;
  const Rhythms rhythms = ComputeRhythms(day->days_alive);
  return std::array<int, kCycles>{rhythms.percent[0], rhythms.percent[1], rhythms.percent[2]};
}

std::string BirthText(const BirthRecord& person) {
  char text[24];
  // The year, month and day are zero-padded, as in 1968-03-07.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", person.year, person.month, person.day);
  return text;
}

JournalFindings Analyse(const std::vector<RatedDay>& days) {
  JournalFindings f;
  f.days = static_cast<int>(days.size());
  f.too_early = f.days < kJournalMinDays;
  for (size_t c = 0; c < kCycles; ++c) {
    CycleFinding& finding = f.cycles[c];
    finding.cycle = kCycleShapes[c].name;
    finding.rating = kRatingNames[c];
    finding.days = f.days;
    std::vector<int> x, y;
    for (const RatedDay& d : days) {
      // x holds the cycle's percent and y the rating, paired by day in the order given.
      x.push_back(d.percent[c]);
      y.push_back(d.ratings[c]);
    }
    bool vary = false;
    for (int v : y) vary = vary || v != y.front();
    // An empty journal counts as varying, so it is not reported as all the same.
    finding.ratings_vary = y.empty() || vary;
    // Before kJournalMinDays, r and p stay empty, and the JSON writes them as null.
    if (f.too_early) continue;
    finding.r = PearsonR(x, y);
    finding.p = PermutationP(x, y);
  }
  return f;
}

namespace {

// The sentences, with hard spaces in the figures.
std::vector<std::string> SummarySentences(const JournalFindings& f) {
  std::vector<std::string> out;
  if (f.too_early) {
    // to_go is how many more rated days reach kJournalMinDays; the sentence says "1 day" only for
    // exactly one.
    const int to_go = kJournalMinDays - f.days;
    out.push_back(std::to_string(f.days) + (f.days == 1 ? " day" : " days") +
                  " rated so far: too early to tell. The figures are given from " + std::to_string(kJournalMinDays) +
                  " rated days on (" + std::to_string(to_go) + " to go). Rate each day before you look at its chart.");
    return out;
  }
  for (const CycleFinding& c : f.cycles) out.push_back(CycleSentence(c));
  out.push_back(
      "What the figures do not show: a small r or a large p is no sign of a fit, hidden or otherwise. Three "
      "cycles are compared, so one of them comes out below p = 0.05 by chance alone about one time in seven; "
      "that is why only p below 0.017 counts here. Nor is a small p a proof: days rated after looking at the "
      "chart, or a mood that follows the weekdays, can make one. More days, rated blind, tell more.");
  return out;
}

}  // namespace

std::vector<std::string> JournalSummary(const JournalFindings& f) {
  std::vector<std::string> out = SummarySentences(f);
  // These sentences are never wrapped, so the hard spaces become plain blanks here instead of in
  // Wrap.
  for (std::string& sentence : out) sentence = Plain(sentence);
  return out;
}

std::string FormatJournalReport(const JournalHolder& who, const std::vector<RatedDay>& days, const JournalFindings& f) {
  std::string out = "Journal of " + who.name + ", born " + who.birth + ": " + std::to_string(f.days) +
                    (f.days == 1 ? " day" : " days") + " rated";
  // The range takes the first and last entries in the order days holds them.
  if (!days.empty()) out += ", " + IsoDate(days.front().date) + " to " + IsoDate(days.back().date);
  out += ".\n\n";
  if (!f.too_early) {
    out += "Cycle          Rating   Days       r        p\n";
    for (const CycleFinding& c : f.cycles) {
      char row[96];
      // The fixed widths line up under the heading. A missing r or p prints "-", and p is made
      // plain because no wrapping follows.
      std::snprintf(row, sizeof row, "%-14s %-6s %6d %7s %8s\n", Title(c.cycle).c_str(), std::string(c.rating).c_str(),
                    c.days, c.r ? RText(*c.r).c_str() : "-", c.p ? Plain(PText(*c.p)).c_str() : "-");
      out += row;
    }
    out += "\n";
    out += Wrap(
        "r runs from -1 to +1: 0 when the ratings do not go with the cycle at all, +1 when they rise and fall "
        "with it exactly. p is the share of 10,000 shufflings of the ratings across the days that give an r at "
        "least as far from 0: how often chance alone does as well.");
    out += "\n";
  }
  const std::vector<std::string> summary = SummarySentences(f);
  // Each sentence is wrapped alone. The newline put before every one after the first, together
  // with the newline Wrap ends each paragraph with, leaves a blank line between them.
  for (size_t i = 0; i < summary.size(); ++i) out += (i > 0 ? "\n" : "") + Wrap(summary[i]);
  return out;
}

std::string FormatJournalJson(const JournalHolder& who, const JournalFindings& f) {
  // ordered_json keeps the keys in the order they are set here.
  nlohmann::ordered_json j;
  j["name"] = who.name;
  j["birth"] = who.birth;
  j["days"] = f.days;
  j["min_days"] = kJournalMinDays;
  j["too_early"] = f.too_early;
  j["cycles"] = nlohmann::ordered_json::array();
  for (const CycleFinding& c : f.cycles) {
    nlohmann::ordered_json cycle;
    cycle["name"] = c.cycle;
    cycle["rating"] = c.rating;
    cycle["days"] = c.days;
    // r and p are rounded to four places, or written as null when missing.
    cycle["r"] = c.r ? nlohmann::ordered_json(Rounded(*c.r)) : nlohmann::ordered_json(nullptr);
    cycle["p"] = c.p ? nlohmann::ordered_json(Rounded(*c.p)) : nlohmann::ordered_json(nullptr);
    j["cycles"].push_back(cycle);
  }
  j["summary"] = JournalSummary(f);
  // The text is indented by two and ends with a newline.
  return j.dump(2) + "\n";
}

namespace {

// A CSV field, quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text) {
  // For example, the text a"b,c is written as "a""b,c", with its quote doubled.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

std::string FormatJournalCsv(const JournalHolder& who, const std::vector<RatedDay>& days) {
  std::string out = "name,birth,date,body,mood,mind,written,physical,emotional,intellectual\r\n";
  for (const RatedDay& d : days) {
    // Only the name and the written text go through CsvField; birth and date are written as they
    // are.
    out += CsvField(who.name) + "," + who.birth + "," + IsoDate(d.date);
    for (int r : d.ratings) out += "," + std::to_string(r);
    out += "," + CsvField(d.written);
    for (int p : d.percent) out += "," + std::to_string(p);
    // CRLF ends every row, as it ends the heading.
    out += "\r\n";
  }
  return out;
}

}  // namespace qv
