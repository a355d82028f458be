/*
 * Shows a palette-indexed page in a resizable SDL window and turns SDL key and text events into
 * the program's key codes. Detect starts SDL video only when DISPLAY or WAYLAND_DISPLAY is set and
 * the driver is x11 or wayland, and Open then builds the window, renderer and streaming page
 * texture. Present keeps a pointer to the caller's pixels and a copy of the palette, drains
 * events, and renders. TakeKeys hands on the gathered keys and turns a window close into one Esc.
 * While keys are polled, it also redraws the shown page if its bytes changed. A close that no key
 * poll will see ends the program from Present.
 */
#include "platform/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"

namespace qv {

namespace {

// The window starts at this 4:3 size whatever the page size, since Render always fits a 4:3
// rectangle.
constexpr int kWindowWidth = 640;   // the 4:3 shape of the monitor
constexpr int kWindowHeight = 480;
// A key wait polls at least this often: a window closed within this time of
// the last poll is taken as the key that ends the wait.
constexpr uint64_t kKeyWaitGraceMs = 1500;
// Drawing on the shown page without a page switch is shown this often.
constexpr uint64_t kRefreshMs = 30;
// One byte per pixel: the size that shown_ copies and TakeKeys compares.
constexpr size_t kPageBytes = static_cast<size_t>(kScreenWidth) * kScreenHeight;

// Extended scan codes for keys that send no text; 0 means none, so the caller's `if (uint8_t scan
// = ...)` falls through.
uint8_t ScanFor(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_F1: return 59;
    case SDLK_F2: return 60;
    case SDLK_F3: return 61;
    case SDLK_F4: return 62;
    case SDLK_F5: return 63;
    case SDLK_F6: return 64;
    case SDLK_F7: return 65;
    case SDLK_F8: return 66;
    case SDLK_F9: return 67;
    case SDLK_F10: return 68;
    case SDLK_F11: return 133;
    case SDLK_F12: return 134;
    case SDLK_HOME: return 71;
    case SDLK_UP: return 72;
    case SDLK_PAGEUP: return 73;
    case SDLK_LEFT: return 75;
    case SDLK_RIGHT: return 77;
    case SDLK_END: return 79;
    case SDLK_DOWN: return 80;
    case SDLK_PAGEDOWN: return 81;
    case SDLK_INSERT: return 82;
    case SDLK_DELETE: return 83;
    default: return 0;
  }
}

// SDL only, never the invisible stand-ins it falls back to without a screen.
bool IsVisibleVideoDriver(const char* name) {
  return name != nullptr && (std::strcmp(name, "x11") == 0 || std::strcmp(name, "wayland") == 0);
}

// Checked before any SDL call, so a machine without a display gives grNotDetected without starting
// SDL.
bool HasScreen() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Leaves SDL's video; when nothing else of SDL is in use (the speaker may
// be), SDL is shut down whole so its helpers (the session bus) go too.
void QuitVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // SDL_WasInit(0) returns the mask of subsystems still running; 0 means none, so SDL can go
  // whole.
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

}  // namespace

bool KeyCodesForSdlKey(int32_t sym, uint16_t mod, KeyQueue& out, const std::function<void()>& on_break) {
  // Ctrl together with Alt is not taken as Ctrl, so such keys fall through and return false.
  const bool ctrl = (mod & KMOD_CTRL) != 0 && (mod & KMOD_ALT) == 0;
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out.Push(13); return true;
    case SDLK_ESCAPE: out.Push(27); return true;
    case SDLK_BACKSPACE: out.Push(8); return true;
    case SDLK_TAB: out.Push(9); return true;
    default: break;
  }
  if (uint8_t scan = ScanFor(sym)) {
    out.PushExtended(scan);
    return true;
  }
  // Ctrl+letter gives 1 to 26: Ctrl+A is SDLK_a - SDLK_a + 1 = 1, Ctrl+Z is 26; Ctrl+C instead
  // calls the break handler, or pushes 3 when there is none.
  if (ctrl && sym >= SDLK_a && sym <= SDLK_z) {
    if (sym == SDLK_c) {
      if (on_break) {
        on_break();
      } else {
        out.Push(3);
      }
      return true;
    }
    out.Push(static_cast<uint8_t>(sym - SDLK_a + 1));
    return true;
  }
  // Returning false here keeps printable keys from being queued twice.
  return false;  // text keys come with the text event
}

// Each character outside ASCII becomes one '?': lead bytes push it and continuation bytes
// (10xxxxxx) are skipped, so "é" (C3 A9) gives a single '?'.
void KeyCodesForSdlText(const char* utf8, KeyQueue& out) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
    if (*p < 0x80) {
      out.Push(*p);
    } else if ((*p & 0xC0) != 0x80) {
      out.Push('?');  // the lead byte of a character outside ASCII
    }
  }
}

SdlDisplay::SdlDisplay() : on_break_([] { RequestBreak(); }) {}

SdlDisplay::~SdlDisplay() {
  Close();
  // video_ is set only by a successful Detect, so SDL video is left only if this object started
  // it.
  if (video_) QuitVideo();
}

int SdlDisplay::Detect() {
  if (!video_) {
    if (!HasScreen()) return grNotDetected;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      // A failed start shuts SDL down only when no other subsystem, such as audio, is running.
      if (SDL_WasInit(0) == 0) SDL_Quit();
      return grNotDetected;
    }
    if (!IsVisibleVideoDriver(SDL_GetCurrentVideoDriver())) {
      QuitVideo();
      return grNotDetected;
    }
    video_ = true;
  }
  return adapter_;
}

bool SdlDisplay::Open() {
  // Open can be called again; a second call keeps the window it has.
  if (window_) return true;
  if (!video_ && Detect() < 0) return false;
  // The hint applies to textures made after it, so it is set before the page texture is created.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  window_ = SDL_CreateWindow("Quorvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth,
                             kWindowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) return false;
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
  // Each try drops one demand: accelerated with vsync, then any renderer with vsync, then any
  // renderer at all.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_) {
    page_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                              kScreenHeight);
  }
  if (!page_) {
    // Close also undoes a window or renderer that was created, so no half-built state is left.
    Close();
    return false;
  }
  SDL_SetTextureScaleMode(page_, SDL_ScaleModeNearest);
  SDL_StartTextInput();
  // A new window starts with no close pending from an earlier one.
  close_requested_ = close_reported_ = false;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  return true;
}

void SdlDisplay::Close() {
  if (sharp_) SDL_DestroyTexture(sharp_);
  if (page_) SDL_DestroyTexture(page_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) {
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
  }
  sharp_ = page_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  sharp_factor_ = 0;
  pixels_ = nullptr;
}

void SdlDisplay::Present(const uint8_t* pixels, const Palette& palette) {
  // Only the pointer is kept: TakeKeys and expose events read these pixels again later, until
  // Close or the next Present.
  pixels_ = pixels;
  palette_ = palette;
  Pump();
  EndIfClosedOutsideKeyWait();
  Render();
}

void SdlDisplay::Pump() {
  if (!window_) return;
  SDL_Event e;
  KeyQueue q;
  bool redraw = false;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: close_requested_ = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) close_requested_ = true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          redraw = true;
        break;
      case SDL_KEYDOWN: KeyCodesForSdlKey(e.key.keysym.sym, e.key.keysym.mod, q, on_break_); break;
      case SDL_TEXTINPUT: KeyCodesForSdlText(e.text.text, q); break;
      default: break;
    }
  }
  while (!q.Empty()) keys_.push_back(q.Pop());
  // Expose and resize events lead to a single redraw after the queue is drained, not one per
  // event.
  if (redraw) Render();
}

void SdlDisplay::TakeKeys(KeyQueue& queue) {
  // The poll time lets EndIfClosedOutsideKeyWait tell whether a key wait is running to see the
  // Esc.
  last_key_poll_ms_ = SDL_GetTicks64();
  Pump();
  while (!keys_.empty()) {
    queue.Push(keys_.front());
    keys_.pop_front();
  }
  if (close_requested_ && !close_reported_) {
    close_reported_ = true;
    queue.Push(27);
  }
  // Drawing on the shown page (no page switch) is shown while keys are
  // polled, at a modest rate and only when the page changed.
  if (window_ && pixels_ && SDL_GetTicks64() - last_render_ms_ >= kRefreshMs) {
    last_render_ms_ = SDL_GetTicks64();
    // kRefreshMs at 30 allows about 33 redraws a second; memcmp skips a redraw when the page is
    // unchanged.
    if (shown_.size() != kPageBytes || std::memcmp(shown_.data(), pixels_, kPageBytes) != 0) Render();
  }
}

void SdlDisplay::EndIfClosedOutsideKeyWait() {
  if (!close_requested_ || close_reported_) return;
  // If the last poll was at 10000 ms and it is now 12000, then 2000 >= 1500 and the program ends;
  // 0 means keys were never polled.
  if (last_key_poll_ms_ != 0 && SDL_GetTicks64() - last_key_poll_ms_ < kKeyWaitGraceMs) return;
  Close();
  EndProgram(0);
}

void SdlDisplay::Render() {
  if (!renderer_ || !pixels_) return;
  last_render_ms_ = SDL_GetTicks64();
  // The copy is what TakeKeys compares the live page against.
  shown_.assign(pixels_, pixels_ + kPageBytes);
  uint32_t colours[16];
  // Alpha is forced opaque, and `& 15` below keeps each index within the 16 palette entries.
  for (size_t i = 0; i < 16; ++i) colours[i] = 0xFF000000u | EgaToRgb(palette_[i]);
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(page_, nullptr, &texels, &pitch) != 0) return;
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + static_cast<ptrdiff_t>(y) * pitch);
    const uint8_t* src = pixels_ + static_cast<ptrdiff_t>(y) * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) row[x] = colours[src[x] & 15];
  }
  SDL_UnlockTexture(page_);

  // The 4:3 picture, as large as the window allows, centred.
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  SDL_Rect dst;
  // For a 1920x1080 output, 5760 > 4320, so the height limits: dst 1440x1080 at x 240, y 0.
  if (static_cast<int64_t>(out_w) * 3 > static_cast<int64_t>(out_h) * 4) {
    dst.h = out_h;
    dst.w = out_h * 4 / 3;
  } else {
    dst.w = out_w;
    dst.h = out_w * 3 / 4;
  }
  dst.x = (out_w - dst.w) / 2;
  dst.y = (out_h - dst.h) / 2;

  // Sharp scaling: enlarge by a whole factor with hard pixel edges, then
  // smooth only the last, fractional step so rows stay even.
  int factor = std::clamp(std::max((dst.w + kScreenWidth - 1) / kScreenWidth, (dst.h + kScreenHeight - 1) / kScreenHeight), 1, 8);
  // The integer factor is ceil(dst/page) on each axis, clamped to 1..8. The intermediate texture
  // is rebuilt only when the factor changes, and Close resets sharp_factor_ to force a rebuild.
  if (factor != sharp_factor_) {
    if (sharp_) SDL_DestroyTexture(sharp_);
    sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kScreenWidth * factor,
                               kScreenHeight * factor);
    // The page texture scales nearest (set in Open), so the whole-number step keeps hard edges;
    // only this last copy smooths.
    if (sharp_) SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
    sharp_factor_ = factor;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (sharp_ && SDL_SetRenderTarget(renderer_, sharp_) == 0) {
    SDL_RenderCopy(renderer_, page_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, sharp_, nullptr, &dst);
  } else {
    // Without a render-target texture, the page is scaled straight to dst with nearest pixels.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, page_, nullptr, &dst);
  }
  SDL_RenderPresent(renderer_);
}

}  // namespace qv
