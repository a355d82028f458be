// SPDX-License-Identifier: MIT
#pragma once
// The text-mode form that qvsetup and qvjournal share: the framed banner,
// fields asked one by one until they pass, refusals in blinking colours
// with the error warble, the ready chirp, the "Operation Complete!" outcome
// with its tune, and the last key wait. It talks only to the console,
// speaker and clock it is given, so tests run it headless.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/console/console.h"
#include "platform/program/control.h"
#include "platform/sound/speaker.h"

namespace qv {

// What the form says, as it appears on the screen: each field's prompt as
// the field waits for its line, each refusal's message, and the outcome.
// Code page 437 text, without the screen's padding.
struct FormSaid {
  enum class Asking { kNothing, kText, kDigits };
  std::string text;
  Asking asking = Asking::kNothing;  // what the line typed now is to hold
  bool refusal = false;              // a value was refused; `text` says why
};

// What a form runs on.
struct FormDevices {
  Console* console = nullptr;
  Speaker* speaker = nullptr;
  Clock* clock = nullptr;
  ProgramControl* control = nullptr;
  // Set: told each thing the form says, for a screen that cannot be read
  // aloud or typed on as it is (the web page's screen reader and phone
  // keyboards).
  std::function<void(const FormSaid&)> tell;
};

// Tells the devices' listener, if any, what the form says (trimmed).
void Tell(const FormDevices& devices, std::string_view text, FormSaid::Asking asking = FormSaid::Asking::kNothing,
          bool refusal = false);

// A refused value: the TextColor to show the message in (140 blinking light
// red: too little typed, 141 blinking light magenta: too much, 142 blinking
// yellow: wrong characters or out of range), and the message.
struct Refusal {
  int colour;
  const char* message;
  bool operator==(const Refusal&) const = default;
};

// The message for an empty entry, the same in every form.
inline constexpr Refusal kNothingTyped{140, "Nothing was typed in, please redo..."};

// One field of a form: its prompt from column 9 of `prompt_row`, the box of
// `box_cells` light grey cells right after it, how many characters of the
// typed line it keeps (one more than the longest valid value, so that a
// full field means too much was typed), the row its refusals are shown on,
// and how many columns into the box the typing starts.
struct FormField {
  int prompt_row;
  const char* prompt;
  int box_cells;
  size_t capacity;
  int error_row;
  int typing_offset = 0;
  bool digits = false;  // only digits are valid (a phone then offers its number keys)
};

// The first test a value (already cut to the field's capacity) fails, or
// nothing when it passes.
using FieldCheck = std::function<std::optional<Refusal>(std::string_view value)>;

// Asks one field until `check` passes and gives the value. The lead-in
// clears `clear_row` (the previous field's error row; 0 for none) from
// column 9; then the prompt in light green on blue, the empty box, 58 blanks
// that wipe what a longer attempt left, the ready chirp and one line of
// input. A refusal is written on the error row in its colour, the warble
// plays and the field is asked again. Nothing when the program is to end
// (a break, the end of the input).
std::optional<std::string> AskField(FormDevices& devices, const FormField& field, int clear_row,
                                    const FieldCheck& check);

// Rising chirp before every line input: 1100 Hz to 1250 Hz, 1 ms a step.
void PlayReadyChirp(Speaker& speaker, Clock& clock);
// 40 sweeps of 500 Hz up to 1500 Hz and back in steps of 1 Hz. The program
// is busy with it for a second, as it was on the old machines: a
// millisecond passes every 80 or so steps.
void PlayErrorWarble(Speaker& speaker, Clock& clock);
// Three sweeps and a low buzz, about 1.6 s.
void PlayCompletionTune(Speaker& speaker, Clock& clock);

// A piece of a banner row in its own colour.
struct BannerPiece {
  std::string text;
  int colour = 11;
};

// The framed banner on rows 1 to 15: the frame of small squares and full
// blocks in light cyan, on row 3 the title piece written from `title_column`
// in yellow between dashes in columns 9 and 72, the two notice rows centred
// between the dashes in cyan, and rows 7 to 13 from column 9 (blank rows
// where a row has no pieces).
struct Banner {
  std::string title;
  int title_column = 12;
  std::vector<std::vector<BannerPiece>> rows;  // rows 7, 8, ... 13
};
// Draws it on a cleared blue screen; the cursor ends at (1, 16).
void DrawBanner(Console& console, const Banner& banner);

// The outcome of a form whose work is done, from the cursor at (1, 24):
// " Operation Complete!" blinking white on cyan from (9, 25), the blue
// "Press ANY KEY to return to DOS..." behind it, the cursor to (1, 14) and
// the completion tune.
void ShowOperationComplete(FormDevices& devices);

// The outcome of a form whose work could not be done, from the cursor:
// `message`, and on the next row "Press ENTER to return to DOS...".
void ShowNotDone(FormDevices& devices, std::string_view message);

// The program's last key wait: any key, or the end of the input (the work
// is done, nothing is left to wait for), ends it; the screen is cleared in
// the normal attribute. Gives 0, or the exit code of a break.
int EndForm(FormDevices& devices);

}  // namespace qv
