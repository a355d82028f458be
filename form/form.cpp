// SPDX-License-Identifier: MIT
#include "form/form.h"

#include "common/notice.h"

namespace qv {

namespace {

constexpr char kBlock = static_cast<char>(219);   // full block
constexpr char kSquare = static_cast<char>(254);  // small square

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// The text without the blanks around it.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

constexpr std::string_view kComplete = " Operation Complete!";
constexpr std::string_view kPressAnyKey = "          Press ANY KEY to return to DOS... ";
constexpr std::string_view kPressEnter = "Press ENTER to return to DOS...";

}  // namespace

// Does nothing when no listener is set; the text is trimmed first, so screen padding such as the
// blanks that lead kPressAnyKey never reaches the listener.
void Tell(const FormDevices& d, std::string_view text, FormSaid::Asking asking, bool refusal) {
  if (d.tell) d.tell(FormSaid{Trimmed(text), asking, refusal});
}

// Each pass redraws the whole lead-in, so a refused value is typed over in a fresh box. The loop
// ends only by returning a value that passed, or by an abort seen right after the line is read.
std::optional<std::string> AskField(FormDevices& d, const FormField& f, int clear_row, const FieldCheck& check) {
  Console& con = *d.console;
  for (;;) {
    con.TextBackground(1);
    con.TextColor(10);
    if (clear_row > 0) {
      con.GotoXY(9, clear_row);
      con.Write(Repeat(' ', 80));
    }
    con.GotoXY(9, f.prompt_row);
    con.Write(f.prompt);
    con.TextBackground(7);
    con.TextColor(0);
    const int x = con.WhereX();
    const int y = con.WhereY();
    con.Write(Repeat(' ', static_cast<size_t>(f.box_cells)));
    con.TextBackground(1);
    con.Write(Repeat(' ', 58));
    con.TextBackground(7);
    con.GotoXY(x + f.typing_offset, y);
    Tell(d, f.prompt, f.digits ? FormSaid::Asking::kDigits : FormSaid::Asking::kText);
    PlayReadyChirp(*d.speaker, *d.clock);
    std::string value = con.ReadLn();
    // Checked before the cut and the check, so a break or the end of the input during the read
    // never shows a refusal.
    if (d.control->Aborted()) return std::nullopt;
    if (value.size() > f.capacity) value.resize(f.capacity);
    con.TextBackground(1);
    con.TextColor(10);
    const std::optional<Refusal> refusal = check(value);
    if (!refusal) return value;
    // The row is blanked for 80 columns from column 9 before the message is written, so a shorter
    // message leaves nothing of an older one.
    con.GotoXY(9, f.error_row);
    con.TextColor(refusal->colour);
    con.Write(Repeat(' ', 80));
    con.GotoXY(9, f.error_row);
    con.Write(refusal->message);
    Tell(d, refusal->message, FormSaid::Asking::kNothing, true);
    PlayErrorWarble(*d.speaker, *d.clock);
  }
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
    // steps*1000/kSteps counts the whole milliseconds reached. Step 81 gives 81000/80080 = 1 > 0,
    // which is the first delay; step 161 gives 160160/80080 = 2, which is the second. The last
    // step gives exactly 1000, so the sweeps wait 1000 ms in all.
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

void DrawBanner(Console& con, const Banner& banner) {
  con.TextBackground(1);
  con.TextColor(11);
  con.ClrScr();

  // Odd rows open with a small square and close with a block, and even rows do the reverse,
  // matching the edge rows that start with a square in column 1.
  auto left = [](int row) { return row % 2 == 1 ? kSquare : kBlock; };
  auto right = [](int row) { return row % 2 == 1 ? kBlock : kSquare; };
  std::string edge;
  for (int col = 1; col <= 80; ++col) edge.push_back(col % 2 == 1 ? kSquare : kBlock);

  // Rows 3 to 5: the dashes in columns 9 and 72, a coloured text between.
  auto dashed = [&](int row, int text_col, std::string_view text, int colour) {
    std::string head(1, left(row));
    // The side character, seven blanks and the dash make nine characters, so the dash lands in
    // column 9; resize then pads with blanks to just before text_col.
    head += "       -";
    head.resize(static_cast<size_t>(text_col - 1), ' ');
    con.Write(head);
    con.TextColor(colour);
    con.Write(text);
    con.TextColor(11);
    // Blanks run to column 71, the dash sits in 72, and seven blanks and the side character fill
    // to 80. For example, title_column 12 and a 20-character title give 40 blanks in columns 32 to
    // 71.
    std::string tail(static_cast<size_t>(71 - (text_col - 1 + static_cast<int>(text.size()))), ' ');
    tail += "-       ";
    tail.push_back(right(row));
    con.Write(tail);
  };
  // The notice rows sit centred between the dashes (columns 10 to 71).
  auto notice = [&](int row, std::string_view text) {
    const std::string shown = Trimmed(text).substr(0, 62);
    // A 40-character notice starts at 10 + 22 / 2 = 21 and fills columns 21 to 60, with 11 blanks
    // on each side.
    dashed(row, 10 + static_cast<int>(62 - shown.size()) / 2, shown, 3);
  };
  // A framed row: the pieces from column 9, each in its colour, blanks to
  // column 79.
  auto framed = [&](int row, const std::vector<BannerPiece>& pieces) {
    std::string head(1, left(row));
    if (!pieces.empty()) head += "       ";  // columns 2 to 8
    size_t used = head.size();
    con.Write(head);
    for (const BannerPiece& p : pieces) {
      // Each piece is cut to what is left before column 80, so the pieces together never push the
      // side character off the row.
      const std::string_view text = std::string_view(p.text).substr(0, 79 - used);
      con.TextColor(p.colour);
      con.Write(text);
      used += text.size();
    }
    con.TextColor(11);
    std::string tail(79 - used, ' ');
    tail.push_back(right(row));
    con.Write(tail);
  };

  con.Write(edge);
  framed(2, {});
  // The title is cut so that it ends by column 71; at column 12 it keeps at most 60 characters.
  const std::string_view title =
      std::string_view(banner.title).substr(0, static_cast<size_t>(72 - banner.title_column));
  dashed(3, banner.title_column, title, 14);
  notice(4, kNoticeRows[0]);
  notice(5, kNoticeRows[1]);
  framed(6, {});
  for (int row = 7; row <= 13; ++row) {
    const size_t i = static_cast<size_t>(row - 7);
    // Seven rows come from banner.rows[0] to [6]: rows the vector lacks are drawn blank, and any
    // beyond the seventh are ignored.
    framed(row, i < banner.rows.size() ? banner.rows[i] : std::vector<BannerPiece>{});
  }
  framed(14, {});
  con.Write(edge);
}

void ShowOperationComplete(FormDevices& d) {
  Console& con = *d.console;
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
}

void ShowNotDone(FormDevices& d, std::string_view message) {
  Console& con = *d.console;
  con.Write(message);
  con.WriteLn();
  con.Write(kPressEnter);
  Tell(d, std::string(message) + " " + std::string(kPressEnter));
}

int EndForm(FormDevices& d) {
  Console& con = *d.console;
  // The work is done: the end of the input now ends the wait as a key.
  if (!con.AwaitAnyKey()) return d.control->ExitCode();
  // When the wait gives false, the control's exit code has already been returned and the screen
  // stays as drawn; only a finished wait restores the normal attribute and clears the screen.
  con.NormVideo();
  con.ClrScr();
  return 0;
}

}  // namespace qv
