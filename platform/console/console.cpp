// SPDX-License-Identifier: MIT
#include "platform/console/console.h"

namespace qv {

// ---- the console -----------------------------------------------------------

Console::Console(Keyboard& keys, ProgramControl& control, ConsoleBackend* backend, ConsoleOptions options)
    : keys_(keys), control_(control), backend_(backend), normal_(options.normal), current_(options.normal) {
  // The normal attribute never blinks, even when the options ask for it; the current attribute
  // starts equal to it and the screen starts as spaces in it.
  normal_.blink = false;
  current_ = normal_;
  cells_.fill(Cell{' ', normal_});
}

void Console::SetBackend(ConsoleBackend* backend) {
  backend_ = backend;
  Show();
}

void Console::Show() {
  // While a batch is open (batches_ > 0) a change is only recorded in held_change_, not presented;
  // once the program has been aborted nothing reaches the backend.
  held_change_ = batches_ > 0;
  if (held_change_) return;
  if (backend_ && !control_.Aborted()) backend_->Present(*this);
}

void Console::Redraw() {
  // The backend is told to invalidate before the console presents itself again.
  if (backend_) backend_->Invalidate();
  Show();
}

void Console::CheckBreak() {
  // Once the control has been aborted, a pending break is left alone: the end has already been
  // requested.
  if (!BreakPending() || control_.Aborted()) return;
  ClearBreak();
  PutChar('^');
  PutChar('C');
  LineBreak();
  // Shown at once, in a batch or not: nothing is shown after the end.
  if (backend_) backend_->Present(*this);
  // RequestEnd returns here; each caller checks control_.Aborted() after CheckBreak and stops, so
  // the screen changes no further.
  control_.RequestEnd(EndReason::kBreak, kBreakExitCode);
}

void Console::ClrScr() {
  CheckBreak();
  if (control_.Aborted()) return;
  cells_.fill(Cell{' ', current_});
  x_ = 1;
  y_ = 1;
  Show();
}

void Console::TextColor(int t) {
  current_.fg = static_cast<uint8_t>(t & 15);
  current_.blink = t >= 16;
}

void Console::TextBackground(int b) { current_.bg = static_cast<uint8_t>(b & 7); }

void Console::NormVideo() { current_ = normal_; }

void Console::GotoXY(int x, int y) {
  if (x < 1 || x > kConsoleCols || y < 1 || y > kConsoleRows) return;
  x_ = x;
  y_ = y;
  Show();
}

void Console::ScrollUp() {
  for (int y = 1; y < kConsoleRows; ++y)
    for (int x = 1; x <= kConsoleCols; ++x) cells_[Index(x, y)] = cells_[Index(x, y + 1)];
  for (int x = 1; x <= kConsoleCols; ++x) cells_[Index(x, kConsoleRows)] = Cell{' ', current_};
}

void Console::LineBreak() {
  x_ = 1;
  if (++y_ > kConsoleRows) {
    ScrollUp();
    y_ = kConsoleRows;
  }
}

void Console::PutChar(uint8_t ch) {
  cells_[Index(x_, y_)] = Cell{ch, current_};
  if (++x_ > kConsoleCols) LineBreak();
}

void Console::BackOne() {
  if (x_ > 1) {
    --x_;
  } else if (y_ > 1) {
    x_ = kConsoleCols;
    --y_;
  }
}

void Console::EraseBack() {
  BackOne();
  cells_[Index(x_, y_)] = Cell{' ', current_};
}

void Console::Write(std::string_view text) {
  CheckBreak();
  if (control_.Aborted()) return;
  for (char c : text) {
    auto ch = static_cast<uint8_t>(c);
    switch (ch) {
      case '\r': x_ = 1; break;
      case '\n':
        if (++y_ > kConsoleRows) {
          ScrollUp();
          y_ = kConsoleRows;
        }
        break;
      case '\b': BackOne(); break;
      case '\a': break;
      default: PutChar(ch);
    }
  }
  Show();
}

// Every byte is drawn as a glyph, CR, LF, BS and BEL included, so their code page 437 characters
// show instead of acting as controls.
void Console::WriteGlyphs(std::string_view text) {
  CheckBreak();
  if (control_.Aborted()) return;
  for (char c : text) PutChar(static_cast<uint8_t>(c));
  Show();
}

void Console::WriteLn(std::string_view text) {
  Write(text);
  // A Write stopped by an abort gets no line end either.
  if (control_.Aborted()) return;
  LineBreak();
  Show();
}

std::string Console::RowText(int y) const {
  std::string row;
  row.reserve(kConsoleCols);
  for (int x = 1; x <= kConsoleCols; ++x) row.push_back(static_cast<char>(At(x, y).ch));
  return row;
}

bool Console::WaitForKey() {
  for (;;) {
    CheckBreak();
    if (control_.Aborted()) return false;
    if (keys_.KeyPressed()) return true;
    CheckBreak();  // the key source may have just seen Ctrl-C
    if (control_.Aborted()) return false;
    // An input that has ended requests the program's end and makes ReadKey return 0 without
    // reading.
    if (keys_.Ended()) {
      control_.RequestInputEnded();
      return false;
    }
    keys_.WaitForKey(100);
  }
}

bool Console::KeyPressed() {
  CheckBreak();
  return keys_.KeyPressed();
}

uint8_t Console::ReadKey() {
  if (!WaitForKey()) return 0;
  uint8_t code = keys_.ReadKey();
  CheckBreak();
  // After an abort the code is 0; callers such as ReadLn check Aborted() to tell this from the 0
  // of an extended key.
  return control_.Aborted() ? 0 : code;
}

// Reads and discards one key. Returns true when a key was read or the input has ended (no end is
// requested then), and false only when aborted.
bool Console::AwaitAnyKey() {
  for (;;) {
    CheckBreak();
    if (control_.Aborted()) return false;
    if (keys_.KeyPressed()) {
      keys_.ReadKey();
      CheckBreak();
      return !control_.Aborted();
    }
    if (keys_.Ended()) return true;
    keys_.WaitForKey(100);
  }
}

std::string Console::ReadLn() {
  CheckBreak();
  std::string line;
  for (;;) {
    uint8_t key = ReadKey();
    // An abort returns an empty line at once, with no line break written.
    if (control_.Aborted()) return {};
    if (key == 0) {  // an extended key: its second code is dropped too
      ReadKey();
      continue;
    }
    if (key == 13) break;
    if (key == 8) {
      if (!line.empty()) {
        line.pop_back();
        EraseBack();
        Show();
      }
    } else if (key == 27) {
      while (!line.empty()) {
        line.pop_back();
        EraseBack();
      }
      Show();
    } else if (key >= 32 && line.size() < kReadLnMax) {
      line.push_back(static_cast<char>(key));
      PutChar(key);
      Show();
    }
  }
  LineBreak();
  Show();
  return line;
}

}  // namespace qv
