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
  bool kitty = false;           // it confirmed the kitty graphics protocol
  bool sixel = false;           // its device attributes include sixel graphics
  bool status_reports = false;  // it answers the status report (CSI 5 n)
  int cell_width = 0;           // a cell in pixels (CSI 16 t), 0 when not told
  int cell_height = 0;
  int width_px = 0;             // the text area in pixels (CSI 14 t)
  int height_px = 0;
};

// The queries, sent at once: a kitty graphics query, the cell and text area
// sizes, a status report, and last the device attributes, which every
// terminal answers, so that their answer closes the list.
extern const char kGraphicsQueries[];

// Notes what one answer says. Returns true for the device attributes (the
// last answer to wait for).
bool TakeGraphicsAnswer(std::string_view answer, TerminalGraphics& info);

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
  uint64_t Millis() override;

 private:
  Terminal& terminal_;
  bool gone_ = false;
};

// Sends the queries and gathers the answers until the device attributes
// have come or `timeout_ms` have passed.
TerminalGraphics ProbeTerminalGraphics(PictureTerminal& terminal, int timeout_ms);

// The protocol to use: kitty where the terminal confirmed it (or where only
// the environment names it and the terminal did not answer at all), else
// iTerm2 where the environment names it, else sixel where the device
// attributes list it; kNone otherwise.
PictureProtocol ChooseProtocol(const TerminalGraphics& info, unsigned environment);

}  // namespace qv
