// SPDX-License-Identifier: MIT
#include "web/page_logic.h"

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <utility>

#include "chart/core/compute.h"
#include "chart/core/finder.h"
#include "chart/core/glance.h"
#include "chart/core/glance_report.h"
#include "chart/core/outlook.h"
#include "chart/core/outlook_report.h"
#include "chart/core/report.h"
#include "chart/run/options.h"
#include "common/cp437.h"
#include "common/record.h"

namespace qv {

namespace {

// A DOM key name and what it sends: the plain code when `code` is not 0, else an extended key
// carrying `scan`.
struct NamedKey {
  std::string_view name;
  uint8_t code;      // the plain key's code, or 0 for an extended key
  uint8_t scan = 0;  // the extended key's scan code
};

// Searched in order by KeyCodesForPageKey with exact, case-sensitive names, so every entry must
// spell the DOM `key` value as the browser gives it.
constexpr std::array<NamedKey, 26> kNamedKeys{{
    {"Enter", 13},
    {"Escape", 27},
    {"Backspace", 8},
    {"Tab", 9},
    {"F1", 0, kScanF1},
    {"F2", 0, kScanF2},
    {"F3", 0, kScanF3},
    {"F4", 0, kScanF4},
    {"F5", 0, kScanF5},
    {"F6", 0, kScanF6},
    {"F7", 0, kScanF7},
    {"F8", 0, kScanF8},
    {"F9", 0, kScanF9},
    {"F10", 0, kScanF10},
    {"F11", 0, kScanF11},
    {"F12", 0, kScanF12},
    {"Home", 0, kScanHome},
    {"ArrowUp", 0, kScanUp},
    {"PageUp", 0, kScanPgUp},
    {"ArrowLeft", 0, kScanLeft},
    {"ArrowRight", 0, kScanRight},
    {"End", 0, kScanEnd},
    {"ArrowDown", 0, kScanDown},
    {"PageDown", 0, kScanPgDn},
    {"Insert", 0, kScanIns},
    {"Delete", 0, kScanDel},
}};

// The number of code points of a UTF-8 text (its lead bytes).
size_t CodePoints(std::string_view text) {
  size_t n = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "É" is C3 89, and only C3
  // counts, giving 1.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// A count of 1 to `most` (ParseCount); 0 for anything else.
int CountIn(std::string_view text, int most) {
  const std::optional<int> n = ParseCount(text);
  // Callers treat 0 as a refusal, so a text that parses but lies outside 1..most is refused the
  // same way as one that does not parse.
  return n && *n >= 1 && *n <= most ? *n : 0;
}

// Index in this alphabet is the 6-bit value; FromBase64Url uses find() on it, so '+' and '/' of
// plain base64 are refused.
constexpr std::string_view kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

}  // namespace

bool KeyCodesForPageKey(std::string_view key, bool ctrl, bool alt, KeyQueue& out,
                        const std::function<void()>& on_break) {
  // Named keys are matched before the modifiers are looked at, so Ctrl-Enter still gives 13 and
  // Ctrl-F1 its scan code.
  for (const NamedKey& k : kNamedKeys) {
    if (k.name != key) continue;
    if (k.code != 0) {
      out.Push(k.code);
    } else {
      out.PushExtended(k.scan);
    }
    return true;
  }
  // Multi-character names such as "Shift" or "Dead" end here; a single character of any length in
  // bytes goes on.
  if (CodePoints(key) != 1) return false;  // Shift, Dead, Unidentified, ...
  // Ctrl with a letter is its control code; Ctrl with Alt is AltGr typing text.
  if (ctrl && !alt) {
    // Only one-byte (ASCII) characters can become control codes; Ctrl with "É" gives nothing.
    if (key.size() != 1) return false;
    // OR 0x20 lowercases an ASCII letter ('C' 0x43 becomes 'c' 0x63); non-letters such as '@'
    // become '`', which the range test rejects.
    const char letter = static_cast<char>(key[0] | 0x20);
    if (letter < 'a' || letter > 'z') return false;
    PushControlLetter(letter, out, on_break);
    return true;
  }
  // Reached with no modifier, with Alt alone, or with Ctrl and Alt together, so AltGr characters
  // arrive as typed text.
  PushTypedText(key, out);
  return true;
}

bool KeyCodesForTyping(std::string_view before, std::string_view after, KeyQueue& out) {
  // The whole characters both begin with.
  auto ends_character = [](std::string_view text, size_t at) {
    return at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
  };
  // `same` ends up as the byte length of the shared start, cut back to a whole character in both
  // texts: "café" to "cafe" share "caf", so same is 3.
  size_t same = 0;
  for (size_t i = 0; i < before.size() && i < after.size() && before[i] == after[i]; ++i) {
    if (ends_character(before, i + 1) && ends_character(after, i + 1)) same = i + 1;
  }
  // One Backspace per character after the shared start: in the example "é" is one code point, so
  // one Backspace, then 'e' is typed.
  for (size_t n = CodePoints(before.substr(same)); n > 0; --n) out.Push(8);
  bool line_ended = false;
  const std::string_view added = after.substr(same);
  for (size_t i = 0; i < added.size(); ++i) {
    const char c = added[i];
    if (c == '\r' || c == '\n') {
      // CR LF is one Enter; a lone CR or a lone LF is also one Enter each.
      if (c == '\r' && i + 1 < added.size() && added[i + 1] == '\n') ++i;  // one line break
      out.Push(13);
      line_ended = true;
      continue;
    }
    size_t end = i + 1;
    while (end < added.size() && (static_cast<unsigned char>(added[end]) & 0xC0) == 0x80) ++end;
    PushTypedText(added.substr(i, end - i), out);
    i = end - 1;
  }
  // True when any line break appeared, even one in the middle of `added`.
  return line_ended;
}

void KeyCodesForClick(KeyQueue& out) { out.PushExtended(0); }

std::string ToBase64Url(std::string_view bytes) {
  std::string out;
  // `bits` keeps only its low `held` bits meaningful; shifting past 32 bits drops old bits that
  // were already emitted.
  uint32_t bits = 0;
  int held = 0;
  for (char c : bytes) {
    bits = (bits << 8) | static_cast<unsigned char>(c);
    held += 8;
    while (held >= 6) {
      held -= 6;
      // Emits the oldest 6 unread bits: the byte 0xFF gives index 63 ('_') and leaves 2 bits held.
      out += kBase64Url[(bits >> held) & 63];
    }
  }
  // The leftover bits are padded with zeros on the right: for 0xFF the held 11 becomes 110000,
  // index 48, 'w', so one byte encodes as "_w".
  if (held > 0) out += kBase64Url[(bits << (6 - held)) & 63];
  return out;
}

std::optional<std::string> FromBase64Url(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  // A length of 4n+1 leaves 6 spare bits, too few for a byte, so no byte string encodes to it.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  uint32_t bits = 0;
  int held = 0;
  for (char c : text) {
    const size_t value = kBase64Url.find(c);
    if (value == std::string_view::npos) return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    held += 6;
    // A byte is emitted once 8 bits are held; the 2 or 4 bits left at the end are dropped without
    // a check that they are zero.
    if (held >= 8) {
      held -= 8;
      out += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  return out;
}

std::optional<std::string> RecordFromBase64Url(std::string_view text) {
  std::optional<std::string> bytes = FromBase64Url(text);
  // Anything that decodes but is not exactly kRecordSize bytes is refused.
  if (!bytes || bytes->size() != kRecordSize) return std::nullopt;
  return bytes;
}

PageRecord ReadPageRecord(std::string_view image) {
  PageRecord r;
  // An empty image gets its own message before LastRecordFromImage is asked.
  if (image.empty()) {
    r.error = "The file is empty: it holds no record.";
    return r;
  }
  const RecordImage read = LastRecordFromImage(image);
  if (read.error != 0) {
    r.error = "The file holds " + std::to_string(image.size()) + " bytes, not whole records of " +
              std::to_string(kRecordSize) + " bytes: it is not a QV_CYC.CFG.";
    return r;
  }
  const std::optional<BirthRecord> person = SplitBirthRecord(read.text);
  if (!person) {
    r.error = "The record's birth month, day or year is not a number: it is not a QV_CYC.CFG.";
    return r;
  }
  // Keeps the image's last kRecordSize bytes unchanged, so PageRecordJson can hand the same record
  // back as base64.
  r.bytes = std::string(image.substr(image.size() - kRecordSize));
  r.name = Cp437ToUtf8(person->name);
  const std::string_view text = read.text;
  // The first eight characters of the record text are sliced as month, day and year with slashes:
  // "05051960" gives "05/05/1960".
  r.born = std::string(text.substr(0, 2)) + "/" + std::string(text.substr(2, 2)) + "/" + std::string(text.substr(4, 4));
  return r;
}

PageRecord ReadPageRecordBase64(std::string_view text) {
  const std::optional<std::string> bytes = RecordFromBase64Url(text);
  // Either decode failure (bad base64 or wrong size) gives this one message; ReadPageRecord's own
  // errors pass through as they are.
  if (bytes) return ReadPageRecord(*bytes);
  PageRecord r;
  r.error = "The record is not the 36 bytes of a QV_CYC.CFG in URL-safe base64.";
  return r;
}

std::string PageRecordJson(const PageRecord& record) {
  using json = nlohmann::ordered_json;
  // An error hides every other field; ordered_json keeps name, born and record in this order.
  if (!record.error.empty()) return json{{"error", record.error}}.dump();
  return json{{"name", record.name}, {"born", record.born}, {"record", ToBase64Url(record.bytes)}}.dump();
}

std::string NextCriticalOfRecord(std::string_view record, std::string_view date, const Date& today) {
  const RecordImage read = LastRecordFromImage(record);
  if (read.error != 0) return {};
  // A date that does not parse falls back to `today` rather than refusing.
  const ChartOutcome chart = ComputeChartFromRecord(read.text, ParseIsoDate(date).value_or(today));
  if (!chart.ok) return {};
  return NextCriticalText(ComputeGlance(chart.data));
}

// Checks run in a fixed order and return at the first error, so fields already set (such as
// palette) stay in the returned options.
PageOptions CheckPageOptions(const PageAddress& address, const Date& today) {
  const std::string_view date = address.date, days = address.days;
  const bool outlook = address.outlook;
  PageOptions o;
  if (!address.palette.empty()) {
    const std::optional<CurvePalette> palette = CurvePaletteNamed(address.palette);
    if (!palette) {
      o.error = "The address asks for palette=" + std::string(address.palette) +
                ": write palette=colour-blind, or leave it out for the standard colours.";
      return o;
    }
    o.palette = *palette;
  }
  if (!address.outlook_value.empty()) {
    o.error = "The address gives outlook=" + std::string(address.outlook_value) +
              ": write ?outlook for the days ahead, or leave it out for the day's chart.";
    return o;
  }
  if (!date.empty()) {
    o.date = ParseIsoDate(date);
    if (!o.date) {
      o.error = "The address asks for the day \"" + std::string(date) +
                "\": write it as date=YYYY-MM-DD, a day of the years 1 to 9999.";
      return o;
    }
  }
  if (!days.empty() && !outlook) {
    o.error = "The address gives days=" + std::string(days) + " without outlook: write ?outlook&days=N.";
    return o;
  }
  // Without outlook, outlook_days stays 0, which tells callers to show the day's chart.
  if (!outlook) return o;
  o.outlook_days = kOutlookPageDaysDefault;
  if (!days.empty()) {
    // At most four digits: the address's days=0031 is taken, days=00031 not.
    const int n = days.size() <= 4 ? CountIn(days, kOutlookPageDaysMax) : 0;
    if (n < kOutlookPageDaysMin) {
      o.error = "The outlook shows " + std::to_string(kOutlookPageDaysMin) + " to " +
                std::to_string(kOutlookPageDaysMax) + " days; the address asks for days=" + std::string(days) + ".";
      return o;
    }
    o.outlook_days = n;
  }
  const Date start = o.date ? *o.date : today;
  // Here the error is set but `o` still carries the date and day count.
  if (!OutlookFits(start, o.outlook_days)) {
    o.error = "The outlook of " + OutlookPastTheEnd(start, o.outlook_days) + ".";
  }
  return o;
}

std::string CheckPageGroup(size_t people, bool outlook) {
  const size_t most = static_cast<size_t>(outlook ? kMaxOutlookPagePeople : kMaxPeople);
  // The refusal counts the chosen one apart: with a limit of 8 it reads "up to 8 people: the
  // chosen one and 7 ticked with it".
  if (people <= most) return {};
  return std::string(outlook ? "The outlook draws" : "The finder takes") + " up to " + std::to_string(most) +
         " people: the chosen one and " + std::to_string(most - 1) + " ticked with it (" + std::to_string(people) +
         " now). Untick some.";
}

PageCharts PageChartsOf(const std::vector<std::string>& records, const Date& day) {
  PageCharts out;
  // Stops at the first bad record; charts of the records before it remain in `charts` beside the
  // error.
  for (const std::string& text : records) {
    const PageRecord record = ReadPageRecordBase64(text);
    if (!record.error.empty()) {
      out.error = "A person kept in this browser is not a usable record.";
      return out;
    }
    ChartOutcome chart = ComputeChartFromRecord(LastRecordFromImage(record.bytes).text, day);
    if (!chart.ok) {
      out.error = "The record of " + record.name + " cannot be used: ";
      for (const std::string& line : chart.failure_lines) {
        // Failure lines are joined with nothing between them, and empty ones skipped.
        if (!line.empty()) out.error += line;
      }
      return out;
    }
    out.charts.push_back(std::move(chart.data));
  }
  return out;
}

std::string PageFindJson(const std::vector<std::string>& records, std::string_view what, std::string_view days,
                         std::string_view top, std::string_view date, const Date& today) {
  using json = nlohmann::ordered_json;
  auto refuse = [](const std::string& error) { return json{{"error", error}}.dump(); };
  const std::optional<FindKind> kind = FindKindNamed(what);
  if (!kind) return refuse("Find clear, best or critical days.");
  const int count = CountIn(days, kOutlookDaysMax);
  if (count == 0) return refuse("The finder looks through 1 to " + std::to_string(kOutlookDaysMax) + " days.");
  int best = kFindTopDefault;
  if (*kind == FindKind::kBest && !top.empty()) {
    best = CountIn(top, kFindTopMax);
    if (best == 0) return refuse("Ask for 1 to " + std::to_string(kFindTopMax) + " best days.");
  }
  // Guarantees at least one chart below, so charts.front() is valid.
  if (records.empty()) return refuse("Choose a person first.");
  if (const std::string problem = CheckPageGroup(records.size(), false); !problem.empty()) return refuse(problem);
  // Only the date is given, so the outlook and days checks of CheckPageOptions always pass here.
  const PageOptions options = CheckPageOptions({.date = date}, today);
  if (!options.error.empty()) return refuse(options.error);
  const Date start = options.date ? *options.date : today;
  if (!OutlookFits(start, count)) {
    return refuse(OutlookPastTheEnd(start, count) + ".");
  }
  PageCharts charts = PageChartsOf(records, start);
  if (!charts.error.empty()) return refuse(charts.error);
  const ChartData first = std::move(charts.charts.front());
  // The first chart was moved out above; subspan(1) starts after it, so the moved-from element is
  // never read.
  const Outlooks outlooks = OutlooksOf(first, std::span<const ChartData>(charts.charts).subspan(1), count);
  const People people = outlooks.All();
  const Found found = FindDays(people, *kind, best);
  // The finder's JSON is parsed back so that title, range and names come first and update() then
  // adds its keys after them.
  json out = json::parse(FormatFoundJson(people, found));
  json names = json::array();
  for (const PersonOutlook* p : people) names.push_back(Cp437ToUtf8(p->chart.person.name));
  json page = {{"title", FoundTitle(people, found)}, {"range", FoundRange(people)}, {"names", names}};
  page.update(out);
  return page.dump();
}

std::string ChartFactsJson(const ChartData& chart, int outlook_days) {
  if (outlook_days == 0) return FormatJson(chart);
  // The outlook of this one chart alone, with no others beside it.
  return FormatOutlookJson(OutlooksOf(chart, {}, outlook_days).first);
}

}  // namespace qv
