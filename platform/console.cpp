/*
 * Keeps the in-memory 80 x 25 text console and the process-wide break and end-of-input flags that
 * end a program. The two flags are sig_atomic_t globals so that a signal handler can set them,
 * while the end-of-input message and the end function sit in function-local statics. Console
 * writes put cells at the cursor, wrap, scroll, then call Show so that a backend, when one is set,
 * presents the model. Every read and write starts with CheckBreak, which, when a break is pending,
 * prints ^C and ends the program through EndProgram. Key waits loop in 100 ms steps and end the
 * program when input ends.
 */
#include "platform/console.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace qv {

// ---- process-wide events -------------------------------------------------

namespace {
// volatile sig_atomic_t is the type a signal handler may write portably; the SIGINT path sets
// g_break through RequestBreak.
volatile std::sig_atomic_t g_break = 0;
volatile std::sig_atomic_t g_input_ended = 0;

// Function-local statics are built on first use, so calls made from other files' static
// initializers still find them ready.
std::string& EndedMessage() {
  static std::string message = "input ended";
  return message;
}
ProgramEndFn& EndFn() {
  static ProgramEndFn fn;
  return fn;
}
}  // namespace

void RequestBreak() noexcept { g_break = 1; }
bool BreakPending() noexcept { return g_break != 0; }
void ClearBreak() noexcept { g_break = 0; }

void MarkInputEnded() noexcept { g_input_ended = 1; }
bool InputEnded() noexcept { return g_input_ended != 0; }
void ClearInputEnded() noexcept { g_input_ended = 0; }

void SetInputEndedMessage(std::string message) { EndedMessage() = std::move(message); }
const std::string& InputEndedMessage() { return EndedMessage(); }

void SetProgramEnd(ProgramEndFn fn) { EndFn() = std::move(fn); }

void EndProgram(int code, std::string_view message) {
  // The installed function runs first; only if it returns does the default path flush, print and
  // exit.
  if (EndFn()) EndFn()(code, message);  // may throw (tests) or exit
  // stdout is flushed before the message goes to stderr, so pending screen output comes first.
  std::fflush(stdout);
  // %.*s with the size, because a string_view need not end in a terminator.
  if (!message.empty()) std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::exit(code);
}

// ---- the console -----------------------------------------------------------

Console::Console(Keyboard& keys, ConsoleBackend* backend, ConsoleOptions options)
    : keys_(keys), backend_(backend), options_(options), normal_(options.normal), current_(options.normal) {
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
  if (backend_) backend_->Present(*this);
}

void Console::CheckBreak() {
  if (!BreakPending()) return;
  ClearBreak();
  // ^C is written at the cursor in the current attribute and shown before the exit, with code 255.
  PutChar('^');
  PutChar('C');
  LineBreak();
  Show();
  EndProgram(kBreakExitCode);
}

void Console::ClrScr() {
  CheckBreak();
  // The screen is cleared with the current attribute, so a background set earlier fills the whole
  // screen.
  cells_.fill(Cell{' ', current_});
  x_ = 1;
  y_ = 1;
  Show();
}

void Console::TextColor(int t) {
  // Example: TextColor(30) gives colour 14, blinking; TextColor(7) gives colour 7, steady.
  current_.fg = static_cast<uint8_t>(t & 15);
  current_.blink = t >= 16;
}

// Only the low three bits are kept: TextBackground(9) gives background 1.
void Console::TextBackground(int b) { current_.bg = static_cast<uint8_t>(b & 7); }

void Console::NormVideo() { current_ = normal_; }

void Console::GotoXY(int x, int y) {
  // A position off the screen leaves the cursor where it is and shows nothing.
  if (x < 1 || x > kConsoleCols || y < 1 || y > kConsoleRows) return;
  x_ = x;
  y_ = y;
  Show();
}

// Each row takes the contents of the row below; the bottom row is blanked in the current
// attribute; the cursor is left to the caller.
void Console::ScrollUp() {
  for (int y = 1; y < kConsoleRows; ++y)
    for (int x = 1; x <= kConsoleCols; ++x) cells_[Index(x, y)] = cells_[Index(x, y + 1)];
  for (int x = 1; x <= kConsoleCols; ++x) cells_[Index(x, kConsoleRows)] = Cell{' ', current_};
}

void Console::LineBreak() {
  x_ = 1;
  // Past row 25 the screen scrolls and the cursor stays on the bottom row.
  if (++y_ > kConsoleRows) {
    ScrollUp();
    y_ = kConsoleRows;
  }
}

void Console::PutChar(uint8_t ch) {
  cells_[Index(x_, y_)] = Cell{ch, current_};
  // Writing in column 80 wraps to column 1 of the next row, scrolling when that was row 25.
  if (++x_ > kConsoleCols) LineBreak();
}

// At column 1 the cursor moves to column 80 of the row above; at 1,1 it stays put.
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
  for (char c : text) {
    auto ch = static_cast<uint8_t>(c);
    switch (ch) {
      // CR and LF act separately: LF moves down without going back to column 1, BS moves without
      // erasing, BEL is dropped.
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

void Console::WriteLn(std::string_view text) {
  Write(text);
  // The line end after the text goes to column 1 of the next row, unlike a bare LF.
  LineBreak();
  Show();
}

std::string Console::RowText(int y) const {
  std::string row;
  row.reserve(kConsoleCols);
  // Code page 437 bytes are copied unchanged into the string.
  for (int x = 1; x <= kConsoleCols; ++x) row.push_back(static_cast<char>(At(x, y).ch));
  return row;
}

void Console::WaitForKey() {
  for (;;) {
    CheckBreak();
    if (keys_.KeyPressed()) return;
    // KeyPressed may itself have seen Ctrl-C and requested a break, so the flag is checked again
    // before the end-of-input test.
    CheckBreak();  // the key source may have just seen Ctrl-C
    // The end of input, or any empty wait in headless mode, ends the program with code 1 and the
    // set message.
    if (InputEnded() || options_.no_key_is_end_of_input) EndProgram(kInputEndedExitCode, InputEndedMessage());
    // Each wait lasts at most 100 ms, so a break or the end of input is noticed within that time.
    keys_.WaitForKey(100);
  }
}

bool Console::KeyPressed() {
  CheckBreak();
  return keys_.KeyPressed();
}

uint8_t Console::ReadKey() {
  WaitForKey();
  uint8_t code = keys_.ReadKey();
  CheckBreak();
  return code;
}

std::string Console::ReadLn() {
  CheckBreak();
  std::string line;
  for (;;) {
    uint8_t key = ReadKey();
    // An extended key arrives as 0 followed by a second code; both are skipped.
    if (key == 0) {  // an extended key: its second code is dropped too
      ReadKey();
      continue;
    }
    // 13 (Enter) ends the line, 8 removes one character, 27 clears the whole entry; other codes
    // below 32, and any typed past 126 characters, are ignored.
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
  // Enter moves the cursor to the next line; the returned text holds no line end.
  LineBreak();
  Show();
  return line;
}

}  // namespace qv
