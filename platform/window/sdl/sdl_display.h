// SPDX-License-Identifier: MIT
#pragma once
// The graphics window: shows the visual page with the current palette at the
// 4:3 shape a 640 x 350 picture had on a monitor, sharply scaled, resizable
// with letterboxing. Keys pressed in the window go to the same key queue as
// the terminal's. Closing the window asks the program to end; the run acts
// on it at its next step.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/display.h"
#include "platform/graphics/page_diff.h"
#include "platform/graphics/picture_fit.h"
#include "platform/graphics/sharp_scale.h"
#include "platform/keyboard/keyboard.h"
#include "platform/program/control.h"
#include "platform/window/window_display.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace qv {

// Turns one SDL key press into key codes: text keys as their code, Enter 13,
// Esc 27, Backspace 8, Tab 9, Ctrl with a letter as its control code,
// function and cursor keys as 0 and the scan code. Ctrl-C calls `on_break`
// when given, else gives 3. Returns false for keys that give nothing (Shift
// alone, or a text key whose code arrives with the text event).
bool KeyCodesForSdlKey(int32_t sym, uint16_t mod, KeyQueue& out, const std::function<void()>& on_break);

// Turns the text of a text event (UTF-8) into key codes: each character as
// its code page 437 byte, as the terminal gives it; characters that code
// page 437 lacks as '?'.
void KeyCodesForSdlText(const char* utf8, KeyQueue& out);

class SdlDisplay : public Window {
 public:
  SdlDisplay(ProgramControl& control, std::function<void()> on_break);
  ~SdlDisplay() override;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  // kVGA when a window can be shown on a real screen; grNotDetected when
  // there is none (no DISPLAY or WAYLAND_DISPLAY, or only SDL's invisible
  // drivers).
  int Detect() override;
  std::string WhyNotDetected() const override { return not_detected_; }
  bool Open() override;
  void Close() override;
  void Present(const uint8_t* pixels, const Palette& palette) override;

  // Moves the keys pressed in the window into `queue`; also redraws the
  // visual page when drawing may have changed it.
  void Poll(KeyQueue& queue) override;
  // Closed: no key can come from it any more.
  bool Ended() const override { return close_requested_; }

 private:
  // Handles the window's events; keys wait in the display until taken.
  void Pump();
  // Shows the picture; only when it changed unless `force` (the window was
  // uncovered or resized).
  void Render(bool force = false);
  SDL_Window* CreateWindow();

  ProgramControl& control_;
  std::function<void()> on_break_;
  bool video_ = false;
  std::string not_detected_;  // why Detect found no screen
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;  // the picture at the size it is shown at
  SharpScaler scaler_;
  std::vector<uint32_t> frame_pixels_;  // what the texture holds
  bool surface_mode_ = false;           // drawing into the window's own surface
  bool surface_changed_ = true;         // the window's surface is new: nothing of the picture is on it
  const uint8_t* pixels_ = nullptr;
  Palette palette_{};
  PageDiff diff_;  // the page last rendered, and what changed since
  uint64_t last_render_ms_ = 0;
  bool close_requested_ = false;
  std::deque<uint8_t> keys_;
};

}  // namespace qv
