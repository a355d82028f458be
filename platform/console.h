#pragma once
// The 80 x 25 text console: a screen of cells (code page 437 character,
// text colour 0..15, background 0..7, blink), a cursor, the current and the
// normal attribute, line input and key reading. The model lives in memory; a
// ConsoleBackend shows it (the terminal), or nothing does (tests read the
// cells).
//
// The break key (Ctrl-C) and the end of input are process-wide events: the
// next console read or write acts on them and ends the program through
// EndProgram, which a test can make throw instead.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace qv {

inline constexpr int kConsoleCols = 80;
inline constexpr int kConsoleRows = 25;
inline constexpr size_t kReadLnMax = 126;
inline constexpr int kBreakExitCode = 255;
inline constexpr int kInputEndedExitCode = 1;

struct TextAttr {
  uint8_t fg = 7;   // 0..15
  uint8_t bg = 0;   // 0..7
  bool blink = false;
  bool operator==(const TextAttr&) const = default;
};

struct Cell {
  uint8_t ch = ' ';  // code page 437
  TextAttr attr;
  bool operator==(const Cell&) const = default;
};

class Console;

// Shows the console model somewhere. Called after every change; a backend
// draws only what differs from what it showed last.
class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  virtual void Present(const Console& console) = 0;
};

// ---- process-wide events -------------------------------------------------

// Set by the terminal key source when Ctrl-C arrives and by SIGINT.
// Async-signal-safe.
void RequestBreak() noexcept;
bool BreakPending() noexcept;
void ClearBreak() noexcept;

// Set when the keyboard input is closed or fails: no key will ever come.
void MarkInputEnded() noexcept;
bool InputEnded() noexcept;
void ClearInputEnded() noexcept;

// The line written to stderr when the input ended during a key wait.
void SetInputEndedMessage(std::string message);
const std::string& InputEndedMessage();

// How the program ends after a break or the end of input: `message` (may be
// empty) is for stderr. The terminal program installs a function that
// restores the terminal first; tests install one that throws.
using ProgramEndFn = std::function<void(int code, std::string_view message)>;
void SetProgramEnd(ProgramEndFn fn);
[[noreturn]] void EndProgram(int code, std::string_view message = {});

// ---- the console -----------------------------------------------------------

struct ConsoleOptions {
  // The attribute under the cursor when the program starts (blink cleared).
  TextAttr normal{7, 0, false};
  // Headless runs: a key wait that finds no key waiting counts as the end of
  // input instead of sleeping (scripted keys that ran out).
  bool no_key_is_end_of_input = false;
};

class Console {
 public:
  explicit Console(Keyboard& keys, ConsoleBackend* backend = nullptr, ConsoleOptions options = {});

  void SetBackend(ConsoleBackend* backend);

  // The classic operations. Columns and rows count from 1.
  void ClrScr();
  void TextColor(int t);       // 16 and above: colour t mod 16, blinking
  void TextBackground(int b);  // 0..7; text colour and blink kept
  void NormVideo();
  void GotoXY(int x, int y);   // ignored when outside the screen
  int WhereX() const { return x_; }
  int WhereY() const { return y_; }
  // Characters in code page 437; CR, LF, BS and BEL act as controls.
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});
  // Line input at the cursor: at most 126 characters, Backspace, Esc and
  // Enter; the text without the line end.
  std::string ReadLn();
  uint8_t ReadKey();
  bool KeyPressed();

  // The model, for backends and tests.
  const Cell& At(int x, int y) const { return cells_[Index(x, y)]; }
  std::string RowText(int y) const;  // the 80 characters of row y
  TextAttr Current() const { return current_; }
  TextAttr Normal() const { return normal_; }
  // Acts on a pending break now (also done by every read and write).
  void CheckBreak();

 private:
  static size_t Index(int x, int y) { return static_cast<size_t>((y - 1) * kConsoleCols + (x - 1)); }
  void PutChar(uint8_t ch);
  void LineBreak();
  void ScrollUp();
  void BackOne();
  void EraseBack();
  void WaitForKey();
  void Show();

  Keyboard& keys_;
  ConsoleBackend* backend_;
  ConsoleOptions options_;
  TextAttr normal_;
  TextAttr current_;
  int x_ = 1;
  int y_ = 1;
  std::array<Cell, kConsoleCols * kConsoleRows> cells_{};
};

}  // namespace qv
