// SPDX-License-Identifier: MIT
#pragma once
// What the web page decides in plain C++, so that the tests run it
// natively: the browser's keys as the programs' key codes, the options the
// address gives, records loaded into the page, and the URL-safe base64 in
// which the address and the browser's storage carry a record.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/core/chart_data.h"
#include "chart/draw/curve_palette.h"
#include "common/date.h"
#include "platform/keyboard/keyboard.h"

namespace qv {

// One key press in the page, by its DOM `key` value ("a", "É", "Enter",
// "F1", "ArrowUp"), as the window gives it: text keys as their code page 437
// byte ('?' for a character code page 437 lacks), Enter 13, Esc 27,
// Backspace 8, Tab 9, Ctrl with a letter its control code, function and
// cursor keys 0 and their scan code. Ctrl-C calls `on_break`. Returns false
// for keys that give nothing (Shift alone, a dead key, Ctrl with other keys).
bool KeyCodesForPageKey(std::string_view key, bool ctrl, bool alt, KeyQueue& out,
                        const std::function<void()>& on_break);

// Text typed into the page's text field by a phone's keyboard, which
// composes each word as it is typed and may correct it afterwards: the
// field held `before` and holds `after` now. Gives the keys that turn the
// one into the other as typed: a Backspace for each character taken away
// from the end of what both share, then each new character as its text
// key, and a line break as Enter. True when a line break was typed (the
// field then starts afresh).
bool KeyCodesForTyping(std::string_view before, std::string_view after, KeyQueue& out);

// A click or tap on the screen: two codes like a function key, 0 and 0.
// It ends every wait for a key, and the set-up form's line input passes
// over it as it passes over function keys.
void KeyCodesForClick(KeyQueue& out);

// URL-safe base64 (RFC 4648 section 5) without padding, and back: nothing
// for a text with other characters or of an impossible length (padding
// may be given).
std::string ToBase64Url(std::string_view bytes);
std::optional<std::string> FromBase64Url(std::string_view text);
// One record's 36 bytes from URL-safe base64; nothing for any other text.
std::optional<std::string> RecordFromBase64Url(std::string_view text);

// A record file brought into the page (loaded, or from the address), read
// as the chart reads it: its last whole 36-byte record.
struct PageRecord {
  std::string error;  // empty when it is usable
  std::string bytes;  // the 36 bytes of that record, as they were
  std::string name;   // UTF-8
  std::string born;   // the birth date fields as stored: "05/05/1960"
};
PageRecord ReadPageRecord(std::string_view image);
// The same for one record in URL-safe base64 (from a link, or kept in the
// browser's storage).
PageRecord ReadPageRecordBase64(std::string_view text);
// {"name":..,"born":..,"record":<base64url>} or {"error":..}, for the page.
std::string PageRecordJson(const PageRecord& record);

// The next critical day of the person of a record (its 36 bytes) as the
// start screen shows it under the name, counted from the address's date
// (`date`, YYYY-MM-DD) or, when that is empty or wrong, from `today`:
// "Next critical day: Thursday, 2026-12-17 (emotional)", "Critical day
// today (physical, emotional)". Empty for a record that gives no chart that
// day (a birth date after it).
std::string NextCriticalOfRecord(std::string_view record, std::string_view date, const Date& today);

// The options of the address: ?date=YYYY-MM-DD, ?outlook, &days=N,
// &palette=NAME (empty texts for those not given).
struct PageAddress {
  std::string_view date;
  bool outlook = false;            // the outlook asked for: ?outlook, or the start screen's box
  std::string_view outlook_value;  // what follows "outlook=" in the address: nothing
  std::string_view days;
  std::string_view palette;
};
// The options checked against `today`.
struct PageOptions {
  std::string error;         // empty when they fit
  std::optional<Date> date;  // the day to show instead of today
  int outlook_days = 0;      // not zero: the outlook page of so many days
  CurvePalette palette = CurvePalette::kStandard;
};
PageOptions CheckPageOptions(const PageAddress& address, const Date& today);

// What the chart on view shows, for the page to give as text: the report's
// JSON of the day (qvchart --json), or of the outlook's days (qvchart --json
// --days N) when `outlook_days` is not zero.
std::string ChartFactsJson(const ChartData& chart, int outlook_days);

// The people the page shows together: the chosen one first, then those
// ticked with it. An empty text when so many fit (the outlook draws up to
// three, the finder takes up to eight), else what to do.
std::string CheckPageGroup(size_t people, bool outlook);

// The charts of kept records (URL-safe base64) for a day, in order, or what
// is wrong with the first one that cannot be used.
struct PageCharts {
  std::string error;
  std::vector<ChartData> charts;
};
PageCharts PageChartsOf(const std::vector<std::string>& records, const Date& day);

// The page's finder: the days of `what` ("clear", "best", "critical")
// among `days` days (1 to 3660) from the address's date (or `today`) for
// the records, the chosen one first; `top` counts for "best" (empty: 5).
// One JSON object: {"error": ..} or the keys find and found as --json
// --find gives them, with title and range (the first lines of the text
// report) and names (one a person, in order).
std::string PageFindJson(const std::vector<std::string>& records, std::string_view what, std::string_view days,
                         std::string_view top, std::string_view date, const Date& today);

}  // namespace qv
