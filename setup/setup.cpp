#include "setup/setup.h"

#include <algorithm>

#include "common/notice.h"
#include "common/version.h"
#include "common/record.h"
#include "common/runtime_error.h"

namespace qv {

namespace {

constexpr char kBlock = static_cast<char>(219);   // full block
constexpr char kSquare = static_cast<char>(254);  // small square

// Where the record write is reported from in the error report.
constexpr uint16_t kWriteSegment = 0x0000;
constexpr uint16_t kWriteOffset = 0x0327;

constexpr FieldLayout kLayouts[] = {
    {Field::kName, 17, "Please enter your first & last name: ", 27, 27, 16},
    {Field::kMonth, 19, "Please enter your Birth Month (2 digits): ", 2, 3, 18},
    {Field::kDay, 21, "Please enter your Birth Date (2 digits): ", 2, 3, 20},
    {Field::kYear, 23, "Please enter your Birth Year (4 digits): ", 4, 5, 22},
};

constexpr std::string_view kComplete = " Operation Complete!";
constexpr std::string_view kPressAnyKey = "          Press ANY KEY to return to DOS... ";
constexpr std::string_view kNotCreated = "CFG File not created, please run this program again...";
constexpr std::string_view kPressEnter = "Press ENTER to return to DOS...";

// The text without the blanks around it.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

void Tell(const SetupDevices& d, std::string_view text, std::optional<Field> asking = std::nullopt,
          bool refusal = false) {
  if (d.tell) d.tell(FormSaid{Trimmed(text), asking, refusal});
}

constexpr Refusal kNothingTyped{140, "Nothing was typed in, please redo..."};
constexpr Refusal kNameTooLong{141, "More than 26 letters & spaces were typed in, please redo..."};
constexpr Refusal kTwoTooShort{140, "Less than 2 digits were typed in, please redo..."};
constexpr Refusal kTwoTooLong{141, "More than 2 digits were typed in, please redo..."};
constexpr Refusal kMonthRange{142, "Two digits are needed, (01 - 12)....   Please redo..."};
constexpr Refusal kDayRange{142, "Two digits are needed, (01 - 31)....    Please redo..."};
constexpr Refusal kFourTooShort{140, "Less than 4 digits were typed in, please redo..."};
constexpr Refusal kFourTooLong{141, "More than 4 digits were typed in, please redo..."};
constexpr Refusal kYearLetters{142, "Four digits are needed, letters will not work.... please redo..."};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Two digits in the range 01 .. `hi_first``max_after_hi` (12 for a month,
// 31 for a day): the first is '0'..`hi_first`, the second a digit, at most
// `max_after_hi` after `hi_first` and at least 1 after a 0.
bool TwoDigitsInRange(std::string_view v, char hi_first, char max_after_hi) {
  const char a = v[0], b = v[1];
  if (a < '0' || a > hi_first || !IsDigit(b)) return false;
  if (a == hi_first && b > max_after_hi) return false;
  if (a == '0' && b < '1') return false;
  return true;
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

}  // namespace

const FieldLayout& LayoutOf(Field field) { return kLayouts[static_cast<int>(field)]; }

std::optional<Refusal> CheckField(Field field, std::string_view v) {
  switch (field) {
    case Field::kName:
      if (v.empty()) return kNothingTyped;
      if (v.size() > 26) return kNameTooLong;
      return std::nullopt;
    case Field::kMonth:
    case Field::kDay:
      if (v.size() < 2) return kTwoTooShort;
      if (v.size() > 2) return kTwoTooLong;
      if (field == Field::kMonth) return TwoDigitsInRange(v, '1', '2') ? std::nullopt : std::optional(kMonthRange);
      return TwoDigitsInRange(v, '3', '1') ? std::nullopt : std::optional(kDayRange);
    case Field::kYear:
      if (v.size() < 4) return kFourTooShort;
      if (v.size() > 4) return kFourTooLong;
      if (!std::all_of(v.begin(), v.end(), IsDigit)) return kYearLetters;
      return std::nullopt;
  }
  return std::nullopt;
}

void PlayReadyChirp(Speaker& speaker, Clock& clock) {
  for (int f = 1100; f <= 1250; ++f) {
    speaker.Sound(f);
    clock.Delay(1);
  }
  speaker.NoSound();
}

void PlayErrorWarble(Speaker& speaker, Clock& clock) {
  // 80,080 steps in one second: a millisecond passes whenever the steps
  // done so far reach the next whole millisecond of that second.
  constexpr int kSteps = 40 * 2 * 1001;
  int steps = 0;
  int ms = 0;
  auto step = [&](int f) {
    speaker.Sound(f);
    ++steps;
    if (steps * 1000 / kSteps > ms) {
      ++ms;
      clock.Delay(1);
    }
  };
  for (int n = 0; n < 40; ++n) {
    for (int f = 500; f <= 1500; ++f) step(f);
    for (int f = 1500; f >= 500; --f) step(f);
  }
  speaker.NoSound();
}

void PlayCompletionTune(Speaker& speaker, Clock& clock) {
  auto step = [&](int f) {
    speaker.Sound(f);
    clock.Delay(1);
  };
  for (int f = 2000; f >= 1700; --f) step(f);
  for (int f = 1500; f <= 1800; ++f) step(f);
  for (int f = 1400; f <= 2200; ++f) step(f);
  speaker.Sound(100);
  clock.Delay(200);
  speaker.NoSound();
}

void DrawBanner(Console& con) {
  con.TextBackground(1);
  con.TextColor(11);
  con.ClrScr();

  auto left = [](int row) { return row % 2 == 1 ? kSquare : kBlock; };
  auto right = [](int row) { return row % 2 == 1 ? kBlock : kSquare; };
  std::string edge;
  for (int col = 1; col <= 80; ++col) edge.push_back(col % 2 == 1 ? kSquare : kBlock);

  // A framed row: `inner` fills columns 2 to 79 (padded with blanks).
  auto framed = [&](int row, std::string_view inner) {
    std::string s(1, left(row));
    s += inner;
    s.resize(79, ' ');
    s.push_back(right(row));
    con.Write(s);
  };
  // Rows 3 to 5: the dashes in columns 9 and 72, a coloured text between.
  auto dashed = [&](int row, int text_col, std::string_view text, int colour) {
    std::string head(1, left(row));
    head += "       -";
    head.resize(static_cast<size_t>(text_col - 1), ' ');
    con.Write(head);
    con.TextColor(colour);
    con.Write(text);
    con.TextColor(11);
    std::string tail(static_cast<size_t>(71 - (text_col - 1 + static_cast<int>(text.size()))), ' ');
    tail += "-       ";
    tail.push_back(right(row));
    con.Write(tail);
  };
  // The notice rows sit centred between the dashes (columns 10 to 71).
  auto notice = [&](int row, std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    text = text.substr(0, 62);
    dashed(row, 10 + static_cast<int>(62 - text.size()) / 2, text, 3);
  };
  const std::string indent(7, ' ');  // columns 2 to 8

  con.Write(edge);
  framed(2, "");
  dashed(3, 12, "        QUORVALE v" QV_VERSION_TEXT " CONFIGURATION GENERATOR     ", 14);
  notice(4, kNoticeRows[0]);
  notice(5, kNoticeRows[1]);
  framed(6, "");
  framed(7, indent + "The configuration file, \"QV_CYC.CFG\" will now be created for the");
  {
    std::string s(1, left(8));
    s += indent + "program ";
    con.Write(s);
    constexpr std::string_view kProduct = "QUORVALE v" QV_VERSION_TEXT ".";
    con.TextColor(15);
    con.Write(kProduct);
    con.TextColor(11);
    std::string tail(79 - s.size() - kProduct.size(), ' ');
    tail.push_back(right(8));
    con.Write(tail);
  }
  framed(9, "");
  framed(10, indent + "(The configuration file stores the information that is needed by");
  framed(11, indent + "Quorvale to compute your daily reading.  QVSetup.exe only");
  framed(12, indent + "needs to be run this one time,  unless changes to the Birth Date");
  framed(13, indent + "information are desired...");
  framed(14, "");
  con.Write(edge);
}

std::optional<std::string> RunEntryForm(SetupDevices& d) {
  Console& con = *d.console;
  std::string values[4];
  for (int i = 0; i < 4; ++i) {
    const FieldLayout& f = kLayouts[i];
    for (;;) {
      con.TextBackground(1);
      con.TextColor(10);
      if (i > 0) {
        con.GotoXY(9, kLayouts[i - 1].error_row);
        con.Write(Repeat(' ', 80));
      }
      con.GotoXY(9, f.prompt_row);
      con.Write(f.prompt);
      con.TextBackground(7);
      con.TextColor(0);
      int x = con.WhereX();
      const int y = con.WhereY();
      con.Write(Repeat(' ', static_cast<size_t>(f.box_cells)));
      con.TextBackground(1);
      con.Write(Repeat(' ', 58));
      con.TextBackground(7);
      if (f.field == Field::kName) ++x;
      con.GotoXY(x, y);
      Tell(d, f.prompt, f.field);
      PlayReadyChirp(*d.speaker, *d.clock);
      std::string value = con.ReadLn();
      if (d.control->Aborted()) return std::nullopt;
      if (value.size() > f.capacity) value.resize(f.capacity);
      con.TextBackground(1);
      con.TextColor(10);
      const std::optional<Refusal> refusal = CheckField(f.field, value);
      if (!refusal) {
        values[i] = value;
        break;
      }
      con.GotoXY(9, f.error_row);
      con.TextColor(refusal->colour);
      con.Write(Repeat(' ', 80));
      con.GotoXY(9, f.error_row);
      con.Write(refusal->message);
      Tell(d, refusal->message, std::nullopt, true);
      PlayErrorWarble(*d.speaker, *d.clock);
    }
  }
  std::string record = ComposeRecordText(values[1], values[2], values[3], values[0]);
  con.WriteLn();
  con.GotoXY(9, 22);
  con.Write(Repeat(' ', 80));
  return record;
}

int RunSetup(SetupDevices& d, const SetupFiles& files) {
  Console& con = *d.console;
  ProgramControl& control = *d.control;
  con.ClrScr();
  DrawBanner(con);
  const std::optional<std::string> record = RunEntryForm(d);
  if (!record) return control.ExitCode();

  if (int error = files.write_record(*record); error != 0) {
    const std::string report = RuntimeErrorReport(error, kWriteSegment, kWriteOffset);
    con.WriteLn(report);
    Tell(d, report);
    return error;
  }
  con.WriteLn();

  std::string found = files.fsearch(files.record_name, files.get_dir());
  if (found.size() > 12) found.resize(12);
  if (!found.empty()) {
    con.WriteLn();
    con.Write(Repeat(' ', 8));
    con.TextBackground(3);
    con.TextColor(143);
    con.Write(kComplete);
    con.TextColor(1);
    con.Write(kPressAnyKey);
    con.GotoXY(1, 14);
    Tell(d, Trimmed(kComplete) + " " + Trimmed(kPressAnyKey));
    PlayCompletionTune(*d.speaker, *d.clock);
  } else {
    con.Write(kNotCreated);
    con.WriteLn();
    con.Write(kPressEnter);
    Tell(d, std::string(kNotCreated) + " " + std::string(kPressEnter));
  }
  // The record is written: the end of the input now ends the wait as a key.
  if (!con.AwaitAnyKey()) return control.ExitCode();
  con.NormVideo();
  con.ClrScr();
  return 0;
}

}  // namespace qv
