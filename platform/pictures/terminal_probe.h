// SPDX-License-Identifier: MIT
#pragma once
// Asking the terminal what it shows: the picture protocols, the queries and
// their answers, and the protocol chosen from them and the environment.
#include <string>
#include <string_view>

#include "platform/terminal/terminal.h"

namespace qv {

enum class PictureProtocol { kNone, kKitty, kSixel, kIterm2 };

// "kitty", "sixel", "iterm2" ("none").
const char* ProtocolName(PictureProtocol protocol);

// Protocols as a set of bits, for what the environment names.
constexpr unsigned ProtocolBit(PictureProtocol p) { return 1u << static_cast<unsigned>(p); }

// What the terminal says about itself.
struct TerminalGraphics {
  bool answered = false;        // it answered the device attributes at all
  bool kitty = false;           // it answered the kitty graphics query
  bool sixel = false;           // its device attributes include sixel graphics
  bool status_reports = false;  // it answers the status report (CSI 5 n)
  int cell_width = 0;           // a cell in pixels (CSI 16 t), 0 when not told
  int cell_height = 0;
  int width_px = 0;  // the text area in pixels (CSI 14 t)
  int height_px = 0;
  std::string version;       // its name and version (XTVERSION), "" when not told
  bool multiplexer = false;  // asked through tmux or GNU screen (InMultiplexer)
};

// A terminal multiplexer (tmux, GNU screen) stands between the program and
// the terminal: TERM names one, or TMUX or STY is set. It takes a kitty
// graphics command for a title and passes on neither kitty nor iTerm2
// pictures, so none is sent; sixel only where it says it shows them.
bool InMultiplexer(const char* term, const char* tmux, const char* sty);

// Ends a kitty image upload left unfinished (cut off by this program, or by
// some other program killed in the middle): an empty last piece, without an
// answer (q=2); harmless where no upload is under way.
inline constexpr std::string_view kEndKittyUpload = "\x1b_Gq=2,m=0;\x1b\\";

// The queries, sent at once. First what ends anything a program left half
// sent (a string terminator, and outside a multiplexer an empty last piece
// of a kitty image upload, so that the kitty query is not taken for more of
// it), then the kitty graphics query (not in a multiplexer), the cell and
// text area sizes, the terminal's name and version, a status report, and
// last the device attributes, which every terminal answers, so that their
// answer closes the list.
std::string GraphicsQueries(bool multiplexer);

// Notes what one answer says. Returns true for the device attributes (the
// last answer to wait for).
bool TakeGraphicsAnswer(std::string_view answer, TerminalGraphics& info);

// The terminal said, by answering, that it does not show pictures of this
// kind: it answered the device attributes, but not the kitty query (for
// kitty) or without sixel among them (for sixel). iTerm2 pictures cannot be
// asked about, so the terminal never denies them; nor does a terminal that
// answered nothing at all. A multiplexer denies kitty and iTerm2 pictures.
bool TerminalDenies(const TerminalGraphics& info, PictureProtocol protocol);

// The terminal draws the pixels of a sixel picture over what it shows and
// leaves the rest as it was (a picture with a transparent background over an
// earlier one), instead of blanking the cells the picture covers. Known of
// xterm (by its version answer); other terminals are not trusted with it.
bool SixelDrawsOver(const TerminalGraphics& info);

// The terminal as the pictures and the queries need it. The real one is
// TerminalLink; tests give their own.
class PictureTerminal {
 public:
  virtual ~PictureTerminal() = default;
  // Writes bytes as they are; false once the terminal is gone. With
  // `wait_ms` 0 it writes only what the terminal takes at once and returns
  // the count written through `written`.
  virtual bool Write(std::string_view bytes, int wait_ms, size_t* written) = 0;
  // Reads what has arrived: answers go to the listener, keys are kept for
  // the keyboard.
  virtual void ReadInput() = 0;
  // Waits until input may have arrived (true) or `ms` have passed; with
  // `for_output` also until the terminal can take output.
  virtual bool Wait(int ms, bool for_output) = 0;
  virtual void SetReplyListener(std::function<void(std::string_view)> listener) = 0;
  // While held, the text screen is not drawn (the pictures own the
  // screen); let go, it is drawn whole again at the next chance.
  virtual void HoldTextScreen(bool hold) = 0;
  // Bytes written when the terminal is put back on any way out; see
  // SetRestorePrefix in platform/terminal/terminal.h.
  virtual void SetRestorePrefix(const char* bytes) = 0;
  virtual TerminalSize Size() const = 0;
  // True once after the terminal was resized.
  virtual bool TakeResize() = 0;
  virtual uint64_t Millis() = 0;  // monotonic
};

// The user's terminal.
class TerminalLink : public PictureTerminal {
 public:
  explicit TerminalLink(Terminal& terminal) : terminal_(terminal) {}
  bool Write(std::string_view bytes, int wait_ms, size_t* written) override;
  void ReadInput() override { terminal_.ReadInput(); }
  bool Wait(int ms, bool for_output) override;
  void SetReplyListener(std::function<void(std::string_view)> listener) override {
    terminal_.SetReplyListener(std::move(listener));
  }
  void HoldTextScreen(bool hold) override { terminal_.HoldTextScreen(hold); }
  void SetRestorePrefix(const char* bytes) override { qv::SetRestorePrefix(bytes); }
  TerminalSize Size() const override { return terminal_.Size(); }
  bool TakeResize() override;
  uint64_t Millis() override;

 private:
  Terminal& terminal_;
  bool gone_ = false;
};

// Sends the queries and gathers the answers until the device attributes
// have come or `timeout_ms` have passed.
TerminalGraphics ProbeTerminalGraphics(PictureTerminal& terminal, int timeout_ms, bool multiplexer);

// The protocol to use: kitty where the terminal answered for it (or where
// only the environment names it and the terminal did not answer at all),
// else iTerm2 where the environment names it, else sixel where the device
// attributes list it; kNone otherwise. In a multiplexer the environment
// (the outer terminal's) counts for nothing.
PictureProtocol ChooseProtocol(const TerminalGraphics& info, unsigned environment);

}  // namespace qv
