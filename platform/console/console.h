// SPDX-License-Identifier: MIT
#pragma once
// The 80 x 25 text console: a screen of cells (code page 437 character,
// text colour 0..15, background 0..7, blink), a cursor, the current and the
// normal attribute, line input and key reading. The model lives in memory; a
// ConsoleBackend shows it (the terminal), or nothing does (tests read the
// cells).
//
// The break key (Ctrl-C) is acted on at the next console read or write: it
// writes "^C" and a line end and asks the program to end with code 255. A key
// wait that finds that no key can come any more asks it to end too. After
// either request, reads give nothing and writes show nothing; the program
// sees the request in its ProgramControl and returns.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/keyboard/keyboard.h"
#include "platform/program/control.h"

namespace qv {

inline constexpr int kConsoleCols = 80;
inline constexpr int kConsoleRows = 25;
inline constexpr size_t kReadLnMax = 126;
inline constexpr int kBreakExitCode = 255;

struct TextAttr {
  uint8_t fg = 7;  // 0..15
  uint8_t bg = 0;  // 0..7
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
  // Forget what was shown: the next Present draws every cell.
  virtual void Invalidate() {}
};

// ---- the console -----------------------------------------------------------

struct ConsoleOptions {
  // The attribute under the cursor when the program starts (blink cleared).
  TextAttr normal{7, 0, false};
};

class Console {
 public:
  Console(Keyboard& keys, ProgramControl& control, ConsoleBackend* backend = nullptr, ConsoleOptions options = {});

  void SetBackend(ConsoleBackend* backend);

  // The classic operations. Columns and rows count from 1.
  void ClrScr();
  void TextColor(int t);       // 16 and above: colour t mod 16, blinking
  void TextBackground(int b);  // 0..7; text colour and blink kept
  void NormVideo();
  void GotoXY(int x, int y);  // ignored when outside the screen
  int WhereX() const { return x_; }
  int WhereY() const { return y_; }
  // Characters in code page 437; CR, LF, BS and BEL act as controls.
  void Write(std::string_view text);
  // Every byte a character cell, control bytes too: they show as their code
  // page 437 symbols (BS as a bullet in a box), never move the cursor. For
  // texts that come from the user, such as a name.
  void WriteGlyphs(std::string_view text);
  void WriteLn(std::string_view text = {});
  // Line input at the cursor: at most 126 characters, Backspace, Esc and
  // Enter; the text without the line end (empty after an end request).
  std::string ReadLn();
  uint8_t ReadKey();  // 0 after an end request
  // The program's last key wait: any key ends it (one code of it), and so
  // does the end of the input, since nothing is left to wait for. False
  // after a break.
  bool AwaitAnyKey();
  bool KeyPressed();
  // Shows the whole screen again (after the terminal was resized or came
  // back from a suspend).
  void Redraw();

  // The model, for backends and tests.
  const Cell& At(int x, int y) const { return cells_[Index(x, y)]; }
  std::string RowText(int y) const;  // the 80 characters of row y
  TextAttr Current() const { return current_; }
  TextAttr Normal() const { return normal_; }
  // Acts on a pending break now (also done by every read and write).
  void CheckBreak();

  // While one lives, changes reach the backend once, when the last one ends:
  // a screen drawn in many writes is shown whole, the cursor where it ends.
  class Batch {
   public:
    explicit Batch(Console& console) : console_(console) { ++console_.batches_; }
    ~Batch() {
      if (--console_.batches_ == 0 && console_.held_change_) console_.Show();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Console& console_;
  };

 private:
  static size_t Index(int x, int y) { return static_cast<size_t>((y - 1) * kConsoleCols + (x - 1)); }
  void PutChar(uint8_t ch);
  void LineBreak();
  void ScrollUp();
  void BackOne();
  void EraseBack();
  bool WaitForKey();
  void Show();

  Keyboard& keys_;
  ProgramControl& control_;
  ConsoleBackend* backend_;
  TextAttr normal_;
  TextAttr current_;
  int x_ = 1;
  int y_ = 1;
  int batches_ = 0;
  bool held_change_ = false;
  std::array<Cell, kConsoleCols * kConsoleRows> cells_{};
};

}  // namespace qv
