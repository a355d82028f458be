// SPDX-License-Identifier: MIT
// The web page's own decisions, run natively: its keys, the records brought
// into the page, URL-safe base64 and the options of the address.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "chart/core/compute.h"
#include "chart/core/outlook_report.h"
#include "chart/core/report.h"
#include "common/record.h"
#include "console_test_util.h"
#include "platform/console/console.h"
#include "platform/keyboard/scripted_keyboard.h"
#include "platform/program/control.h"
#include "web/page_logic.h"

namespace qv {
namespace {

// Pops every code the queue holds, oldest first, so that a test can compare a whole sequence at
// once; the queue is left empty.
std::vector<int> Codes(KeyQueue& q) {
  std::vector<int> codes;
  while (!q.Empty()) codes.push_back(q.Pop());
  return codes;
}

// Each case is a key name as the browser reports it, with the Ctrl and Alt state. Characters
// become their code page 437 byte, or '?' when that code page lacks them. Named keys give a 0
// followed by a scan code. Ctrl with a letter gives its place in the alphabet, either case: Ctrl+a
// is 1 and Ctrl+Z is 26.
TEST(PageKeys, GiveTheCodesTheWindowGives) {
  struct Case {
    const char* key;
    bool ctrl;
    bool alt;
    std::vector<int> codes;
  };
  // The '@' case has Ctrl and Alt both down, as AltGr reports itself, so it stays a plain
  // character rather than a control code.
  const std::vector<Case> cases = {
      {"a", false, false, {'a'}},
      {"A", false, false, {'A'}},
      {" ", false, false, {' '}},
      {"\xC3\xA9", false, false, {0x82}},     // é
      {"\xC3\x91", false, false, {0xA5}},     // Ñ
      {"\xE2\x82\xAC", false, false, {'?'}},  // € is not in code page 437
      {"@", true, true, {'@'}},               // AltGr is Ctrl and Alt
      {"Enter", false, false, {13}},
      {"Escape", false, false, {27}},
      {"Backspace", false, false, {8}},
      {"Tab", false, false, {9}},
      {"F1", false, false, {0, kScanF1}},
      {"F12", false, false, {0, kScanF12}},
      {"ArrowUp", false, false, {0, kScanUp}},
      {"PageDown", false, false, {0, kScanPgDn}},
      {"Delete", false, false, {0, kScanDel}},
      {"a", true, false, {1}},
      {"Z", true, false, {26}},
  };
  // A fresh queue per case keeps one case's codes out of the next; the null break callback means
  // Ctrl+C would be queued rather than handled.
  for (const Case& c : cases) {
    KeyQueue q;
    EXPECT_TRUE(KeyCodesForPageKey(c.key, c.ctrl, c.alt, q, nullptr)) << c.key;
    EXPECT_EQ(Codes(q), c.codes) << c.key;
  }
}

// Keys that produce no character return false and push nothing, and so does Ctrl with a
// non-letter.
TEST(PageKeys, ModifiersAloneAndDeadKeysGiveNothing) {
  for (const char* key : {"Shift", "Control", "Alt", "Dead", "Unidentified", "CapsLock", ""}) {
    KeyQueue q;
    EXPECT_FALSE(KeyCodesForPageKey(key, false, false, q, nullptr)) << key;
    EXPECT_TRUE(q.Empty()) << key;
  }
  KeyQueue q;
  EXPECT_FALSE(KeyCodesForPageKey("1", true, false, q, nullptr)) << "Ctrl with a digit";
  EXPECT_TRUE(q.Empty());
}

// With a break callback, Ctrl+C in either case calls it and queues nothing; without one, the same
// key queues code 3 like any other Ctrl letter.
TEST(PageKeys, CtrlCIsTheBreakKey) {
  int breaks = 0;
  KeyQueue q;
  EXPECT_TRUE(KeyCodesForPageKey("c", true, false, q, [&] { ++breaks; }));
  EXPECT_TRUE(KeyCodesForPageKey("C", true, false, q, [&] { ++breaks; }));
  EXPECT_EQ(breaks, 2);
  EXPECT_TRUE(q.Empty());
  EXPECT_TRUE(KeyCodesForPageKey("c", true, false, q, nullptr));
  EXPECT_EQ(Codes(q), std::vector<int>{3});
}

// A click must wake ReadKey, which returns 0 for it, but ReadLn must skip the click's codes both
// before and between typed characters; the line is then "ab" and no end of the program is asked
// for.
TEST(PageKeys, AClickEndsAKeyWaitAndTheFormsLineInputPassesOverIt) {
  test::BreakGuard guard;
  ProgramControl control;
  ScriptedKeyboard keys;
  Console console(keys, control);
  KeyCodesForClick(keys.Queue());
  EXPECT_EQ(console.ReadKey(), 0) << "a click ends a key wait";
  // Empties the queue so the line read below sees only the codes pushed after this point.
  keys.Queue().Clear();
  KeyCodesForClick(keys.Queue());
  keys.Queue().Push('a');
  KeyCodesForClick(keys.Queue());
  test::TypeLine(keys.Queue(), "b");
  EXPECT_EQ(console.ReadLn(), "ab");
  EXPECT_FALSE(control.EndRequested());
}

// Output uses '-' and '_' for values 62 and 63 and never pads. Worked: 0xFB 0xFF is 111110 111111
// 1111, padded with two zero bits; that gives 62, 63 and 60, so "-_8".
TEST(PageBase64, FollowsTheUrlSafeAlphabetWithoutPadding) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  for (const Case& c : {Case{"", ""}, Case{"f", "Zg"}, Case{"fo", "Zm8"}, Case{"foo", "Zm9v"}, Case{"foob", "Zm9vYg"},
                        Case{"fooba", "Zm9vYmE"}, Case{"foobar", "Zm9vYmFy"}, Case{"\xFB\xFF", "-_8"}}) {
    EXPECT_EQ(ToBase64Url(c.bytes), c.text);
    EXPECT_EQ(FromBase64Url(c.text), c.bytes) << c.text;
  }
  // Decoding also accepts the padded form of the same text.
  EXPECT_EQ(FromBase64Url("Zg=="), "f") << "padding may be given";
  // A 36-byte record encodes to exactly 48 characters, since 36 bytes make 12 whole groups of 3
  // and need no padding.
  EXPECT_EQ(ToBase64Url(RecordFileImage("05051960xSample Name")), "FDA1MDUxOTYweFNhbXBsZSBOYW1lAAAAAAAAAAAAAAAAAAAA");
  // Rejected inputs: '!' and a space are outside the alphabet, '+' and '/' belong only to the
  // standard alphabet, and five characters leave one character over, which cannot hold a whole
  // byte.
  for (const char* bad : {"Zm9v!", "Zm9vY", "Zm+v", "Zm/v", "Z m9"}) EXPECT_EQ(FromBase64Url(bad), std::nullopt) << bad;
  std::string all;
  // Every byte value 0 to 255 must survive a round trip.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(FromBase64Url(ToBase64Url(all)), all);
  // A record is 36 bytes, no more and no fewer.
  const std::string record = RecordFileImage("05051960xSample Name");
  // RecordFromBase64Url takes exactly 36 decoded bytes; 35, 37 and 0 all give nullopt.
  EXPECT_EQ(RecordFromBase64Url(ToBase64Url(record)), record);
  for (const std::string& bad : {record.substr(1), record + "x", std::string()})
    EXPECT_EQ(RecordFromBase64Url(ToBase64Url(bad)), std::nullopt) << bad.size();
}

// ReadPageRecord gives the record's name, its birth date turned from MMDDYYYY into MM/DD/YYYY, and
// the raw bytes; PageRecordJson adds the bytes in URL-safe base64.
TEST(PageRecords, AreReadAsTheChartReadsTheFile) {
  const std::string sample = RecordFileImage("05051960xSample Name");
  PageRecord r = ReadPageRecord(sample);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.name, "Sample Name");
  EXPECT_EQ(r.born, "05/05/1960");
  EXPECT_EQ(r.bytes, sample);
  EXPECT_EQ(
      PageRecordJson(r),
      R"({"name":"Sample Name","born":"05/05/1960","record":"FDA1MDUxOTYweFNhbXBsZSBOYW1lAAAAAAAAAAAAAAAAAAAA"})");

  // The last whole record counts, kept byte for byte (what follows the text too).
  std::string second = RecordFileImage("12311999x\x82mile \"Q\"");
  // Byte 35 is the record's last byte, past its text; changing it shows that bytes are kept
  // exactly as read, not rebuilt from the fields.
  second[35] = 'z';
  // Two records back to back make 72 bytes, and the later one is the one read.
  r = ReadPageRecord(sample + second);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.bytes, second);
  // The name goes from code page 437 to UTF-8, so byte 0x82 becomes é; in the JSON its quotes are
  // escaped.
  EXPECT_EQ(r.name, "\xC3\xA9mile \"Q\"");
  EXPECT_EQ(r.born, "12/31/1999");
  EXPECT_NE(PageRecordJson(r).find("\"name\":\"\xC3\xA9mile \\\"Q\\\"\""), std::string::npos) << PageRecordJson(r);

  // Errors: no bytes, 35 bytes, 37 bytes (not a whole number of records), and a birth date with
  // letters. Each error's JSON starts with an "error" key.
  for (const std::string& bad :
       {std::string(), sample.substr(0, 35), sample + "x", RecordFileImage("ab051960xSample Name")}) {
    r = ReadPageRecord(bad);
    EXPECT_NE(r.error, "") << bad.size() << " bytes";
    EXPECT_EQ(PageRecordJson(r).rfind("{\"error\":", 0), 0u);
  }

  // From a link or the browser's storage: the same record in URL-safe base64.
  EXPECT_EQ(ReadPageRecordBase64(ToBase64Url(second)).bytes, second);
  // The base64 form fails for a character outside the alphabet, for a length that is not whole
  // records, and for a record whose date cannot be read.
  for (const std::string& bad :
       {std::string("Zm9v!"), ToBase64Url(sample + "x"), ToBase64Url(RecordFileImage("ab051960xSample Name"))})
    EXPECT_NE(ReadPageRecordBase64(bad).error, "") << bad;
}

// The start screen's next critical day is the glance's, from the address's
// date when it is right, else from today.
TEST(PageRecords, NextCriticalDayFromTheAddresssDateOrToday) {
  // An empty date, or one that cannot be a real date such as month 13, falls back to today,
  // 2026-12-13. A date one day before the critical day words it as "tomorrow". An unusable record
  // gives empty text: a partial record, a birth after the date, or an unreadable birth date.
  const std::string sample = RecordFileImage("05051960xSample Name");
  const Date today = MakeDate(2026, 12, 13);
  struct Case {
    std::string record;
    const char* date;
    const char* text;
  };
  const Case cases[] = {
      {sample, "", "Next critical day: Thursday, 2026-12-17 (emotional)"},
      {sample, "2026-12-16", "Next critical day: tomorrow, Thursday, 2026-12-17 (emotional)"},
      {sample, "2027-05-06", "Critical day today (physical, emotional)"},
      {sample, "2026-13-01", "Next critical day: Thursday, 2026-12-17 (emotional)"},
      {sample + sample.substr(0, 10), "", ""},                // not whole records
      {RecordFileImage("06111993xLater"), "1993-06-10", ""},  // born after the day
      {RecordFileImage("05x51960xBroken"), "", ""},           // no birth date
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextCriticalOfRecord(c.record, c.date, today), c.text) << c.date;
  }
}

// The days are checked only with the outlook, from 7 to 62, and default to 31. "000031" fails
// although its value, 31, is in range, so the text is checked and not only its number. An outlook
// of 31 days from 9999-12-01 ends on 9999-12-31 and is allowed; from 9999-12-20 it would pass that
// day.
TEST(PageOptions, AreCheckedAsTheCommandLineIs) {
  // The fourth field moves with the day: 10 June carries 4, and 11 June carries 5 further down.
  const Date today{1993, 6, 10, 4};
  struct Case {
    const char* date;
    bool outlook;
    const char* days;
    bool ok;
    int outlook_days;
  };
  for (const Case& c :
       {Case{"", false, "", true, 0}, Case{"1993-06-10", false, "", true, 0}, Case{"", true, "", true, 31},
        Case{"", true, "7", true, 7}, Case{"", true, "62", true, 62}, Case{"9999-12-01", true, "31", true, 31},
        Case{"1993-02-30", false, "", false, 0}, Case{"10-06-1993", false, "", false, 0},
        Case{"", false, "14", false, 0}, Case{"", true, "6", false, 0}, Case{"", true, "63", false, 0},
        Case{"", true, "1x", false, 0}, Case{"", true, "000031", false, 0}, Case{"9999-12-20", true, "", false, 0}}) {
    // Designated initializers set only the three fields under test; the rest keep their defaults.
    const PageOptions o = CheckPageOptions({.date = c.date, .outlook = c.outlook, .days = c.days}, today);
    EXPECT_EQ(o.error.empty(), c.ok) << c.date << " " << c.outlook << " " << c.days << ": " << o.error;
    if (c.ok) {
      EXPECT_EQ(o.outlook_days, c.outlook_days) << c.date << " " << c.days;
    }
  }
  EXPECT_EQ(CheckPageOptions({.date = "1993-06-11"}, today).date, (Date{1993, 6, 11, 5}));
  // With no date given, the date stays unset rather than becoming today.
  EXPECT_EQ(CheckPageOptions({}, today).date, std::nullopt);
  EXPECT_EQ(CheckPageOptions({.date = "9999-12-20", .outlook = true}, today).error,
            "The outlook of 31 days from 9999-12-20 would run past 9999-12-31.");
}

// ---- several people: the outlook's limit and the finder ----

std::string Base64Record(std::string_view text) { return ToBase64Url(RecordFileImage(text)); }

// CheckPageGroup gives empty text when the count is allowed, else a message. The limit is 3 people
// with the outlook flag and 8 without.
TEST(PageGroup, TheOutlookDrawsThreeTheFinderTakesEight) {
  EXPECT_EQ(CheckPageGroup(1, true), "");
  EXPECT_EQ(CheckPageGroup(3, true), "");
  EXPECT_NE(CheckPageGroup(4, true).find("The outlook draws up to 3 people"), std::string::npos);
  EXPECT_EQ(CheckPageGroup(8, false), "");
  EXPECT_NE(CheckPageGroup(9, false).find("The finder takes up to 8 people"), std::string::npos);
}

// The finder gives the days the desktop program's --json --find gives, with
// the first lines of its report and the names; wrong values are said.
TEST(PageGroup, TheFinderFindsTheDesktopsDays) {
  // With no date, the range starts today and covers 31 days, 10 June to 10 July inclusive. The
  // names come in the records' order, and each found day gives one code per person.
  const Date today = MakeDate(1993, 6, 10);
  const std::vector<std::string> three = {Base64Record("05051960xSample Name"), Base64Record("03141971xAnna Example"),
                                          Base64Record("11231985xBob Example")};
  auto j = nlohmann::json::parse(PageFindJson(three, "best", "31", "", "", today));
  ASSERT_FALSE(j.contains("error")) << j.dump();
  EXPECT_EQ(j["names"], nlohmann::json({"Sample Name", "Anna Example", "Bob Example"}));
  EXPECT_EQ(j["title"],
            "Best days for 3 people (the clear days with the highest mean percentage): 5 of 14 clear days, best first");
  EXPECT_EQ(j["range"], "From Thursday, June 10,  1993 to Saturday, July 10,  1993");
  ASSERT_EQ(j["found"].size(), 5u);
  EXPECT_EQ(j["found"][0]["date"], "1993-07-08");
  EXPECT_EQ(j["found"][0]["codes"], nlohmann::json({"MMP", "PPP", "PPP"}));
  // The address's date, and the top number.
  j = nlohmann::json::parse(PageFindJson(three, "best", "31", "2", "1993-06-20", today));
  EXPECT_EQ(j["found"].size(), 2u);
  EXPECT_EQ(j["range"], "From Sunday, June 20,  1993 to Tuesday, July 20,  1993");
  // In critical mode each found day lists whose critical day it is, by name.
  j = nlohmann::json::parse(PageFindJson(three, "critical", "1", "", "1993-06-12", today));
  EXPECT_EQ(j["found"][0]["critical"][0]["name"], "Bob Example");

  struct Case {
    std::vector<std::string> records;
    const char *what, *days, *top, *date, *says;
  };
  // Nine copies of one record are enough to pass the finder's limit of 8; the people need not
  // differ.
  const std::vector<std::string> nine(9, three[0]);
  // Each case pairs bad input with a piece of its message. "AAAA" decodes to 3 bytes, too short
  // for a record. "Later" is born after the start day.
  const Case cases[] = {
      {three, "worst", "31", "", "", "clear, best or critical"},
      {three, "clear", "0", "", "", "1 to 3660 days"},
      {three, "clear", "3661", "", "", "1 to 3660 days"},
      {three, "clear", "x", "", "", "1 to 3660 days"},
      {three, "best", "31", "0", "", "1 to 3660 best days"},
      {{}, "clear", "31", "", "", "Choose a person"},
      {nine, "clear", "31", "", "", "The finder takes up to 8 people"},
      {three, "clear", "31", "", "1993-02-30", "date=YYYY-MM-DD"},
      {three, "clear", "31", "", "9999-12-20", "past 9999-12-31"},
      {{three[0], "AAAA"}, "clear", "31", "", "", "not a usable record"},
      {{three[0], Base64Record("06111993xLater")}, "clear", "31", "", "", "The record of Later cannot be used"},
  };
  for (const Case& c : cases) {
    const auto e = nlohmann::json::parse(PageFindJson(c.records, c.what, c.days, c.top, c.date, today));
    ASSERT_TRUE(e.contains("error")) << c.says;
    EXPECT_NE(e["error"].get<std::string>().find(c.says), std::string::npos) << e["error"];
  }
}

// The palette by the names qvchart takes; ?outlook takes no value (an
// "outlook=no" would otherwise show the outlook).
TEST(PageOptions, PaletteAndOutlookValues) {
  // With no palette named, the standard one is used; unknown names give an error. An outlook flag
  // with a value other than none is an error, so "outlook=no" cannot turn the outlook on.
  const Date today{1993, 6, 10, 4};
  EXPECT_EQ(CheckPageOptions({}, today).palette, CurvePalette::kStandard);
  EXPECT_EQ(CheckPageOptions({.outlook = true, .palette = "colour-blind"}, today).palette, CurvePalette::kColourBlind);
  EXPECT_EQ(CheckPageOptions({.palette = "standard"}, today).error, "");
  EXPECT_EQ(CheckPageOptions({.palette = "grey"}, today).error,
            "The address asks for palette=grey: write palette=colour-blind, or leave it out for the standard colours.");
  EXPECT_EQ(CheckPageOptions({.outlook = true, .outlook_value = "no"}, today).error,
            "The address gives outlook=no: write ?outlook for the days ahead, or leave it out for the day's chart.");
}

// The facts the page gives as text are the report modes' own JSON.
TEST(PageFacts, AreTheReportsJson) {
  // Zero days gives the day's chart JSON; a positive count gives the outlook JSON over that many
  // days.
  const ChartData chart = ComputeChartFromRecord("05051960xSample Name", Date{1993, 6, 10, 4}).data;
  EXPECT_EQ(ChartFactsJson(chart, 0), FormatJson(chart));
  EXPECT_EQ(ChartFactsJson(chart, 14), FormatOutlookJson(OutlooksOf(chart, {}, 14).first));
}

// A phone's keyboard composes a word in the field and may change it again:
// the keys are what turns the field's last text into its new one.
TEST(PageTyping, KeysAreTheChangeOfTheField) {
  // The codes are backspaces for each character of the old text after the part both texts share,
  // then the codes for the rest of the new text. A line break, "\n" or "\r\n", becomes one 13 and
  // makes the call return true. Worked: "teh" to "the " shares only "t", so 8, 8, then 'h', 'e', '
  // '.
  struct Case {
    const char* before;
    const char* after;
    std::vector<int> codes;
    bool line_ended;
  };
  // The two-byte cases share their first byte, yet one whole character is removed with a single 8.
  // È is not in code page 437 and becomes '?', while è is 0x8A.
  const Case cases[] = {
      {"", "Z", {'Z'}, false},
      {"Z", "Zo", {'o'}, false},  // a word composed letter by letter
      {"Zo", "Zoe", {'e'}, false},
      {"Zoe", "Zoe", {}, false},  // the word committed as it stood
      {"Zoe", "Zoe ", {' '}, false},
      {"teh", "the ", {8, 8, 'h', 'e', ' '}, false},  // corrected
      {"Zoe A", "Zoe ", {8}, false},                  // Backspace
      {"Zoe Ann", "Zoe Ann\n", {13}, true},           // a line break typed as text is Enter
      {"05", "05\r\n", {13}, true},
      {"ab", "ab\ncd", {13, 'c', 'd'}, true},
      {"", "\xc3\x89mile", {0x90, 'm', 'i', 'l', 'e'}, false},  // code page 437's capital E acute
      {"\xc3\x89", "\xc3\x88", {8, '?'}, false},                // a character the code page lacks
      {"\xc3\xa9", "\xc3\xa8", {8, 0x8A}, false},               // one two-byte character for another
      {"x", "", {8}, false},
  };
  for (const Case& c : cases) {
    KeyQueue q;
    EXPECT_EQ(KeyCodesForTyping(c.before, c.after, q), c.line_ended) << c.before << " -> " << c.after;
    EXPECT_EQ(Codes(q), c.codes) << c.before << " -> " << c.after;
  }
}

}  // namespace
}  // namespace qv
