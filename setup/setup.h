#pragma once
// The set-up program: the banner, the four-field entry form, writing the
// birth record, the completion check and the outcome screens. It talks only
// to the console, speaker and clock it is given, so tests run it headless.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock/clock.h"
#include "platform/console/console.h"
#include "platform/program/control.h"
#include "platform/sound/speaker.h"

namespace qv {

// The record file services the program uses; main.cpp hands in the real
// ones, tests their own.
struct SetupFiles {
  std::function<int(std::string_view text)> write_record;  // 0 or the error number
  std::function<std::string()> get_dir;
  std::function<std::string(std::string_view name, std::string_view dirs)> fsearch;
  std::string record_name = "QV_CYC.CFG";  // the name the completion check looks for
};

// The entry form's four fields, in the order they are asked.
enum class Field { kName, kMonth, kDay, kYear };

struct FieldLayout {
  Field field;
  int prompt_row;
  const char* prompt;
  int box_cells;
  size_t capacity;  // characters kept of the typed line
  int error_row;
};
const FieldLayout& LayoutOf(Field field);

// A refused value: the TextColor to show the message in, and the message.
struct Refusal {
  int colour;
  const char* message;
  bool operator==(const Refusal&) const = default;
};
// The first test the value (already cut to the field's capacity) fails, or
// nothing when it passes.
std::optional<Refusal> CheckField(Field field, std::string_view value);

void PlayReadyChirp(Speaker& speaker, Clock& clock);
// 40 sweeps of 500 Hz up to 1500 Hz and back in steps of 1 Hz. The program
// is busy with it for a second, as it was on the old machines: a
// millisecond passes every 80 or so steps.
void PlayErrorWarble(Speaker& speaker, Clock& clock);
void PlayCompletionTune(Speaker& speaker, Clock& clock);

// Rows 1 to 15; the cursor ends at (1, 16).
void DrawBanner(Console& console);

// What the form says, as it appears on the screen: each field's prompt as
// the field waits for its line, each refusal's message, and the outcome.
// Code page 437 text, without the screen's padding.
struct FormSaid {
  std::string text;
  std::optional<Field> asking;  // the field whose line is typed now
  bool refusal = false;         // a value was refused; `text` says why
};

// What the set-up program runs on.
struct SetupDevices {
  Console* console = nullptr;
  Speaker* speaker = nullptr;
  Clock* clock = nullptr;
  ProgramControl* control = nullptr;
  // Set: told each thing the form says, for a screen that cannot be read
  // aloud or typed on as it is (the web page's screen reader and phone
  // keyboards).
  std::function<void(const FormSaid&)> tell;
};

// Asks the four fields until each is valid and gives the record text; the
// cursor ends at (9, 23). Nothing when the program is to end (a break, the
// end of the input).
std::optional<std::string> RunEntryForm(SetupDevices& devices);

// The whole program after the console has started; gives the exit code. A
// break or the end of the input ends it at the next console read or write.
int RunSetup(SetupDevices& devices, const SetupFiles& files);

}  // namespace qv
