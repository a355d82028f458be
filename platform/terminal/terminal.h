// SPDX-License-Identifier: MIT
#pragma once
// The console on the user's real terminal: the 80 x 25 model drawn on the
// normal screen (what is left there stays after the program ends), code page
// 437 shown as Unicode, the 16 EGA colours, blink and the cursor; keys read
// raw and turned into the classic one- or two-code form.
//
// The terminal's own state (modes, cursor, colours) is put back on every way
// out: a normal end, an error exit, the break key, a closed terminal,
// SIGTERM, and crash signals (which are raised again afterwards).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/console/console.h"
#include "platform/keyboard/keyboard.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/screen_painter.h"

namespace qv {

// Empty when the output is a terminal of at least 80 x 25; else the one-line
// message for the user (`program` names the program).
std::string TerminalSizeProblem(int out_fd, std::string_view program);

// Empty when a terminal of this type can place the cursor; else the one-line
// message (a dumb terminal, or none named).
std::string TerminalTypeProblem(const char* term, std::string_view program);

// Puts the terminal back: modes, colours, cursor shown. Idempotent and safe
// to call from a signal handler.
void RestoreTerminal() noexcept;

// Bytes written first when the terminal is put back, on every way out (for
// example the sequences that remove pictures from the screen); null for
// none. The text must stay valid while it is set.
void SetRestorePrefix(const char* bytes) noexcept;

// For writing to the terminal from a thread of its own: each piece is
// written between BeginTerminalWrite() (false once the terminal is being put
// back: write nothing more) and EndTerminalWrite(). Putting the terminal back
// waits for a piece in progress, so that nothing lands after it.
bool BeginTerminalWrite() noexcept;
void EndTerminalWrite() noexcept;

// When set (not 0), putting the terminal back also waits (at most `max_ms`)
// for answers the terminal still owes to queries and drops them, so that
// none is echoed at the shell prompt after the program ends. The wait ends
// as soon as the last answer has come.
void SetDrainRepliesOnRestore(int max_ms) noexcept;

// Milliseconds of a monotonic clock; safe in a signal handler.
int64_t MonotonicMs() noexcept;

// The terminal's size in cells and, where it tells, in pixels (0 when not).
struct TerminalSize {
  int cols = 0;
  int rows = 0;
  int width_px = 0;
  int height_px = 0;
};

// Takes over the terminal on `in_fd`/`out_fd` (raw keys, handlers for every
// way out) and shows the console there. After a suspend (Ctrl-Z, SIGTSTP)
// and `fg` it takes raw mode back and draws the whole screen again; when the
// window is resized it draws again at once, and while it is smaller than
// 80 x 25 it shows a one-line notice instead, keeping what was typed.
class Terminal : public ConsoleBackend, public KeySource {
 public:
  // Nothing and `problem` set when the terminal cannot be used (too small
  // for the 80 x 25 console, when `need_console_size`; no cursor
  // addressing; not a terminal).
  static std::unique_ptr<Terminal> Open(std::string_view program, std::string& problem, int in_fd = 0, int out_fd = 1,
                                        bool need_console_size = true);
  ~Terminal() override;

  void Present(const Console& console) override;
  void Invalidate() override { painter_.Invalidate(); }
  // While held, presenting only remembers the console (pictures own the
  // screen); let go, the whole screen is drawn at the next present.
  void HoldTextScreen(bool hold) {
    held_screen_ = hold;
    if (!hold) painter_.Invalidate();
  }
  void Poll(KeyQueue& queue) override;
  int WaitFd() const override { return in_fd_; }
  bool Ended() const override { return ended_; }
  bool Partial() const override { return decoder_.Pending(); }

  // For programs that also talk to the terminal directly (pictures):
  // bytes written as they are (false once the terminal is gone); what has
  // arrived read now, answers to the reply listener, keys kept for the next
  // Poll; a wait of at most `ms` for input; the size.
  void ReadInput();
  void SetReplyListener(KeyDecoder::ReplyListener listener) { decoder_.SetReplyListener(std::move(listener)); }
  TerminalSize Size() const;
  int OutputFd() const { return out_fd_; }

 private:
  Terminal(std::string_view program, int in_fd, int out_fd, ColourMode mode, GlyphMode glyphs);
  void Output(std::string_view bytes);
  // Acts on a resize or a return from a suspend: draws everything again, or
  // the notice while the terminal is too small.
  void CheckScreen();
  void Paint();

  std::string program_;
  int in_fd_;
  int out_fd_;
  ScreenPainter painter_;
  KeyDecoder decoder_;
  const Console* shown_ = nullptr;  // what was last presented
  bool too_small_ = false;
  bool held_screen_ = false;
  KeyQueue held_;  // keys read by ReadInput, not yet taken by Poll
  int64_t pending_since_ms_ = 0;
  bool output_failed_ = false;
  bool ended_ = false;  // no key can come any more
};

}  // namespace qv
