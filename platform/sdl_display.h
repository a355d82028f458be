#pragma once
// The graphics window: shows the visual page with the current palette at the
// 4:3 shape a 640 x 350 picture had on a monitor, sharply scaled, resizable
// with letterboxing. Keys pressed in the window go to the same key queue as
// the terminal's.
//
// Closing the window ends a key wait like a key (Esc); at any other time
// (the intro, the fanfare) it ends the program at once with exit code 0.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/sharp_scale.h"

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

// Turns the text of a text event (UTF-8) into key codes: ASCII as itself,
// other characters as '?'.
void KeyCodesForSdlText(const char* utf8, KeyQueue& out);

class SdlDisplay : public Display {
 public:
  SdlDisplay();
  ~SdlDisplay() override;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  // kVGA (or the adapter set below) when a window can be shown on a real
  // screen; grNotDetected when there is none (no DISPLAY or WAYLAND_DISPLAY,
  // or only SDL's invisible drivers).
  int Detect() override;
  bool Open() override;
  void Close() override;
  void Present(const uint8_t* pixels, const Palette& palette) override;

  // Lets a run pretend another adapter was found.
  void SetAdapter(int adapter) { adapter_ = adapter; }
  // What Ctrl-C in the window does (the console's break, by default 3).
  void SetBreakHandler(std::function<void()> on_break) { on_break_ = std::move(on_break); }

  // Handles the window's events; keys wait in the display until taken.
  void Pump();
  // Moves waiting keys into `queue`; a closed window gives Esc once. Also
  // redraws the visual page when drawing may have changed it.
  void TakeKeys(KeyQueue& queue);
  bool CloseRequested() const { return close_requested_; }

 private:
  // Shows the picture; only when it changed unless `force` (the window was
  // uncovered or resized).
  void Render(bool force = false);
  void EndIfClosedOutsideKeyWait();

  int adapter_ = kVGA;
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;  // the picture at the size it is shown at
  SharpScaler scaler_;
  std::vector<uint32_t> frame_pixels_;       // what the texture holds
  std::array<uint16_t, kScreenHeight> row_colours_{};  // colours used in each row
  Palette shown_palette_{};
  bool surface_mode_ = false;            // drawing into the window's own surface
  const void* last_surface_ = nullptr;  // the surface the picture was last drawn into
  const uint8_t* pixels_ = nullptr;
  Palette palette_{};
  std::vector<uint8_t> shown_;  // the pixels last rendered
  uint64_t last_render_ms_ = 0;
  uint64_t last_key_poll_ms_ = 0;
  bool close_requested_ = false;
  bool close_reported_ = false;
  std::deque<uint8_t> keys_;
  std::function<void()> on_break_;
};

// The window's keys as a source for the key hub.
class SdlKeySource : public KeySource {
 public:
  explicit SdlKeySource(SdlDisplay& display) : display_(display) {}
  void Poll(KeyQueue& queue) override { display_.TakeKeys(queue); }

 private:
  SdlDisplay& display_;
};

}  // namespace qv
