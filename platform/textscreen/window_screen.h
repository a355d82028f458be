// SPDX-License-Identifier: MIT
#pragma once
// One window for the text screen and the graphics, as one monitor served
// both on the old machines: for a program started without a terminal (from
// a desktop menu). The console is drawn in the window as the 80 x 25 text
// screen, blinking and all; the graphics take the window over while they
// run and hand it back to the text screen when they close.
#include <cstdint>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/console/console.h"
#include "platform/graphics/display.h"
#include "platform/keyboard/keyboard.h"
#include "platform/textscreen/text_page.h"

namespace qv {

class WindowScreen : public ConsoleBackend, public KeySource, public TimeListener {
 public:
  // `window` shows the pages, `window_keys` gives the keys pressed in it
  // (in the programs both are the one window); `clock` times the blinking.
  // The window is opened when the first text or graphics are shown.
  WindowScreen(Display& window, KeySource& window_keys, Clock& clock);

  // The display for the graphics device: opening it gives the window to the
  // graphics, closing it gives the window back to the text screen.
  Display& Graphics() { return graphics_; }

  // The console's screen: drawn now when the text screen has the window.
  void Present(const Console& console) override;

  // The keys pressed in the window. Also keeps the blinking going while the
  // program waits for a key.
  void Poll(KeyQueue& queue) override;
  // The window was closed, or could not be opened.
  bool Ended() const override;

  // Keeps the blinking going during delays (sounds).
  void Elapse(int ms) override;

  // True when the text screen holds text that appeared after the last key
  // was pressed: a message the person has had no time to read.
  bool HasUnreadText() const;
  // While HasUnreadText: waits for a key in the window or for the window to
  // close, so that the last message is read before the program ends and
  // its window goes.
  void WaitWhileUnread();

  bool InGraphics() const { return graphics_mode_; }
  // The text screen as last drawn (640 * 350 colour indices).
  const uint8_t* TextPage() const { return page_.data(); }

 private:
  class GraphicsSide : public Display {
   public:
    explicit GraphicsSide(WindowScreen& owner) : owner_(owner) {}
    int Detect() override { return owner_.window_.Detect(); }
    bool Open() override { return owner_.EnterGraphics(); }
    void Close() override { owner_.LeaveGraphics(); }
    void Present(const uint8_t* pixels, const Palette& palette) override {
      if (owner_.graphics_mode_) owner_.window_.Present(pixels, palette);
    }

   private:
    WindowScreen& owner_;
  };

  bool OpenWindow();
  bool EnterGraphics();
  void LeaveGraphics();
  // Draws the text page and shows it.
  void ShowText();
  // Redraws when the blink phase has turned and something blinks.
  void Blink();

  Display& window_;
  KeySource& window_keys_;
  Clock& clock_;
  GraphicsSide graphics_{*this};
  bool open_ = false;
  bool open_failed_ = false;
  bool graphics_mode_ = false;
  TextCells cells_{};
  TextCells seen_{};  // the cells when the last key was pressed
  TextCursor cursor_;
  BlinkPhase phase_;
  std::vector<uint8_t> page_;
  std::vector<CellLook> drawn_;  // what each cell of page_ shows
  bool drawn_valid_ = false;
};

}  // namespace qv
