// SPDX-License-Identifier: MIT
#include "setup/setup.h"

#include <algorithm>

#include "common/record.h"
#include "common/runtime_error.h"
#include "common/version.h"

namespace qv {

namespace {

// Where the record write is reported from in the error report.
constexpr uint16_t kWriteSegment = 0x0000;
// The segment and offset are used only as the location passed to RuntimeErrorReport when
// write_record fails.
constexpr uint16_t kWriteOffset = 0x0327;

// Shown when the completion search after a successful write finds no record file.
constexpr std::string_view kNotCreated = "CFG File not created, please run this program again...";

// The order must match the Field enum: LayoutOf indexes this array by the enum's value, and
// RunEntryForm asks entries 0..3 in turn and passes them to ComposeRecordText by index.
constexpr FieldLayout kLayouts[] = {
    {{17, "Please enter your first & last name: ", 27, 27, 16, 1}, Field::kName},
    {{19, "Please enter your Birth Month (2 digits): ", 2, 3, 18, 0, true}, Field::kMonth},
    {{21, "Please enter your Birth Date (2 digits): ", 2, 3, 20, 0, true}, Field::kDay},
    {{23, "Please enter your Birth Year (4 digits): ", 4, 5, 22, 0, true}, Field::kYear},
};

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
  // Precondition: v holds at least two characters. CheckField calls this only after checking that
  // the size is exactly 2.
  const char a = v[0], b = v[1];
  // Worked cases for a month (hi_first '1', max_after_hi '2'): "13" fails the next test because
  // '3' > '2'. "00" fails the test after that. "09" and "12" pass.
  if (a < '0' || a > hi_first || !IsDigit(b)) return false;
  // For a day (hi_first '3', max_after_hi '1'), "31" passes and "32" fails. The month is not
  // consulted, so 31 passes for every month.
  if (a == hi_first && b > max_after_hi) return false;
  if (a == '0' && b < '1') return false;
  return true;
}

}  // namespace

const FieldLayout& LayoutOf(Field field) { return kLayouts[static_cast<int>(field)]; }

// Size is tested before content, so "1" gives kTwoTooShort and "123" gives kTwoTooLong before the
// range is looked at. A name passes with 1 to 26 characters of any kind.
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
      // Any four digits pass, including "0000". No range is applied to the year.
      if (!std::all_of(v.begin(), v.end(), IsDigit)) return kYearLetters;
      return std::nullopt;
  }
  // Reached only for a Field value outside the four enumerators.
  return std::nullopt;
}

void DrawBanner(Console& con) {
  Banner banner;
  banner.title = "        QUORVALE v" QV_VERSION_TEXT " CONFIGURATION GENERATOR     ";
  banner.rows = {
      {{"The configuration file, \"QV_CYC.CFG\" will now be created for the"}},
      {{"program "}, {"QUORVALE v" QV_VERSION_TEXT ".", 15}},
      {},
      {{"(The configuration file stores the information that is needed by"}},
      {{"Quorvale to compute your daily reading.  QVSetup.exe only"}},
      {{"needs to be run this one time,  unless changes to the Birth Date"}},
      {{"information are desired..."}},
  };
  DrawBanner(con, banner);
}

// Fields are asked in order. For field i > 0, the previous field's error_row is passed as the row
// to clear, so a refusal left there disappears when the next field starts; the first field passes
// row 0. An empty result from AskField (break or end of input) ends the form before any record is
// composed.
std::optional<std::string> RunEntryForm(SetupDevices& d) {
  Console& con = *d.console;
  std::string values[4];
  for (int i = 0; i < 4; ++i) {
    const FieldLayout& f = kLayouts[i];
    const int clear_row = i > 0 ? kLayouts[i - 1].error_row : 0;
    std::optional<std::string> value =
        AskField(d, f, clear_row, [&f](std::string_view v) { return CheckField(f.field, v); });
    if (!value) return std::nullopt;
    values[i] = std::move(*value);
  }
  // The argument order is month, day, year, name, not the order in which the fields are asked.
  std::string record = ComposeRecordText(values[1], values[2], values[3], values[0]);
  con.WriteLn();
  // Blanks row 22 from column 9 with 80 spaces before the record text is handed back.
  con.GotoXY(9, 22);
  con.Write(std::string(80, ' '));
  return record;
}

int RunSetup(SetupDevices& d, const SetupFiles& files) {
  Console& con = *d.console;
  ProgramControl& control = *d.control;
  con.ClrScr();
  DrawBanner(con);
  const std::optional<std::string> record = RunEntryForm(d);
  // The form ended early: nothing is written, and the exit code comes from the program control.
  if (!record) return control.ExitCode();

  // A nonzero error number is reported on the console and through Tell, then becomes the exit
  // code. The completion search is skipped.
  if (int error = files.write_record(*record); error != 0) {
    const std::string report = RuntimeErrorReport(error, kWriteSegment, kWriteOffset);
    con.WriteLn(report);
    Tell(d, report);
    return error;
  }
  con.WriteLn();

  // The completion check searches for record_name in the directory list from get_dir. An empty
  // result shows kNotCreated instead of the completion screen.
  std::string found = files.fsearch(files.record_name, files.get_dir());
  if (found.size() > 12) found.resize(12);
  if (!found.empty()) {
    ShowOperationComplete(d);
  } else {
    ShowNotDone(d, kNotCreated);
  }
  // Both outcome screens end through EndForm, which gives the exit code.
  return EndForm(d);
}

}  // namespace qv
