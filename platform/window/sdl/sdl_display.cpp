// SPDX-License-Identifier: MIT
#include "platform/window/sdl/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

namespace {

constexpr int kWindowWidth = 640;  // the 4:3 shape of the monitor
constexpr int kWindowHeight = 480;
// Drawing on the shown page without a page switch is shown this often.
constexpr uint64_t kRefreshMs = 30;

uint8_t ScanFor(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_F1: return kScanF1;
    case SDLK_F2: return kScanF2;
    case SDLK_F3: return kScanF3;
    case SDLK_F4: return kScanF4;
    case SDLK_F5: return kScanF5;
    case SDLK_F6: return kScanF6;
    case SDLK_F7: return kScanF7;
    case SDLK_F8: return kScanF8;
    case SDLK_F9: return kScanF9;
    case SDLK_F10: return kScanF10;
    case SDLK_F11: return kScanF11;
    case SDLK_F12: return kScanF12;
    case SDLK_HOME: return kScanHome;
    case SDLK_UP: return kScanUp;
    case SDLK_PAGEUP: return kScanPgUp;
    case SDLK_LEFT: return kScanLeft;
    case SDLK_RIGHT: return kScanRight;
    case SDLK_END: return kScanEnd;
    case SDLK_DOWN: return kScanDown;
    case SDLK_PAGEDOWN: return kScanPgDn;
    case SDLK_INSERT: return kScanIns;
    case SDLK_DELETE: return kScanDel;
    default: return 0;
  }
}

// SDL only, never the invisible stand-ins it falls back to without a screen.
bool IsVisibleVideoDriver(const char* name) {
  return name != nullptr && (std::strcmp(name, "x11") == 0 || std::strcmp(name, "wayland") == 0);
}

// Leaves SDL's video; when nothing else of SDL is in use (the speaker may
// be), SDL is shut down whole so its helpers (the session bus) go too.
void QuitVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

}  // namespace

bool KeyCodesForSdlKey(int32_t sym, uint16_t mod, KeyQueue& out, const std::function<void()>& on_break) {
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
  if (ctrl && sym >= SDLK_a && sym <= SDLK_z) {
    PushControlLetter(static_cast<char>('a' + (sym - SDLK_a)), out, on_break);
    return true;
  }
  return false;  // text keys come with the text event
}

void KeyCodesForSdlText(const char* utf8, KeyQueue& out) { PushTypedText(utf8, out); }

SdlDisplay::SdlDisplay(ProgramControl& control, std::function<void()> on_break)
    : control_(control), on_break_(std::move(on_break)) {}

SdlDisplay::~SdlDisplay() {
  Close();
  if (video_) QuitVideo();
}

int SdlDisplay::Detect() {
  if (!video_) {
    if (!DisplayNamed()) {
      not_detected_ = "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
      return grNotDetected;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      not_detected_ = std::string("the display cannot be opened: ") + SDL_GetError();
      if (SDL_WasInit(0) == 0) SDL_Quit();
      return grNotDetected;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver(); !IsVisibleVideoDriver(driver)) {
      // SDL2 falls back to a driver that shows nothing when the named
      // display cannot be opened.
      const char* x = std::getenv("DISPLAY");
      const char* wayland = std::getenv("WAYLAND_DISPLAY");
      const std::string named = x && *x ? std::string("DISPLAY=") + x : std::string("WAYLAND_DISPLAY=") + wayland;
      not_detected_ = "the display " + named + " cannot be opened (SDL2 found only its \"" +
                      (driver ? driver : "none") + "\" driver)";
      QuitVideo();
      return grNotDetected;
    }
    video_ = true;
  }
  return kVGA;
}

namespace {

// True when the renderer draws with the processor: SDL's own software
// renderer, or OpenGL on a software rasteriser (no graphics processor).
bool DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (std::string_view(info.name).rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  const unsigned char* name = get_string(0x1F01);  // GL_RENDERER
  if (!name) return false;
  const std::string_view gl(reinterpret_cast<const char*>(name));
  return gl.find("llvmpipe") != gl.npos || gl.find("softpipe") != gl.npos || gl.find("Software") != gl.npos ||
         gl.find("swrast") != gl.npos;
}

}  // namespace

SDL_Window* SdlDisplay::CreateWindow() {
  SDL_Window* window = SDL_CreateWindow("Quorvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth,
                                        kWindowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window) SDL_SetWindowMinimumSize(window, kScreenWidth / 2, kScreenHeight / 2);
  return window;
}

bool SdlDisplay::Open() {
  if (window_) return true;
  if (!video_ && Detect() < 0) return false;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  window_ = CreateWindow();
  if (!window_) return false;
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ && DrawsInSoftware(renderer_)) {
    // Without a graphics processor the renderer would redraw the whole
    // window for every palette step; the window's own surface takes just
    // the rows that changed. A new window, since a window that had a
    // renderer may not use its surface.
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_DestroyWindow(window_);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = CreateWindow();
    if (!window_) return false;
    surface_mode_ = SDL_GetWindowSurface(window_) != nullptr;
  }
  if (!renderer_ && !surface_mode_) {
    Close();
    return false;
  }
  SDL_StartTextInput();
  if (renderer_) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
  }
  return true;
}

void SdlDisplay::Close() {
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) {
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
  }
  frame_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  surface_mode_ = false;
  surface_changed_ = true;
  frame_pixels_.clear();
  diff_.Forget();
  pixels_ = nullptr;
}

void SdlDisplay::Present(const uint8_t* pixels, const Palette& palette) {
  pixels_ = pixels;
  palette_ = palette;
  Pump();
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
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) surface_changed_ = true;  // the old one is gone
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) redraw = true;
        break;
      case SDL_KEYDOWN: KeyCodesForSdlKey(e.key.keysym.sym, e.key.keysym.mod, q, on_break_); break;
      case SDL_TEXTINPUT: KeyCodesForSdlText(e.text.text, q); break;
      default: break;
    }
  }
  while (!q.Empty()) keys_.push_back(q.Pop());
  if (close_requested_) control_.RequestEnd(EndReason::kClosed, 0);
  if (redraw) Render(/*force=*/true);
}

void SdlDisplay::Poll(KeyQueue& queue) {
  Pump();
  while (!keys_.empty()) {
    queue.Push(keys_.front());
    keys_.pop_front();
  }
  // Drawing on the shown page (no page switch) is shown while keys are
  // polled, at a modest rate and only when the page changed.
  if (window_ && pixels_ && SDL_GetTicks64() - last_render_ms_ >= kRefreshMs) Render();
}

void SdlDisplay::Render(bool force) {
  if (!window_ || !pixels_ || (!renderer_ && !surface_mode_)) return;
  last_render_ms_ = SDL_GetTicks64();

  int out_w = 0, out_h = 0;
  SDL_Surface* surface = nullptr;
  if (surface_mode_) {
    surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    out_w = surface->w;
    out_h = surface->h;
  } else {
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  }
  // The 4:3 picture, as large as the window allows, centred.
  const FitBox box = FitFourByThree(out_w, out_h);
  const SDL_Rect dst{box.x, box.y, box.w, box.h};

  // The picture is scaled on the CPU to exactly the size it is shown at,
  // so the screen only copies it. When only the palette changed (the
  // pulse), only the rows that hold a changed colour are made again and
  // sent on.
  bool full = dst.w != scaler_.OutWidth() || dst.h != scaler_.OutHeight() || frame_pixels_.empty() ||
              (surface_mode_ ? surface_changed_ : frame_ == nullptr);
  if (full) {
    if (!surface_mode_) {
      if (frame_) SDL_DestroyTexture(frame_);
      frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, dst.w, dst.h);
      if (!frame_) return;
    }
    surface_changed_ = false;
    scaler_.Resize(kScreenWidth, kScreenHeight, dst.w, dst.h);
    frame_pixels_.assign(static_cast<size_t>(dst.w) * static_cast<size_t>(dst.h), 0);
  }
  // Rows of the picture that look different (a blinking cursor changes two;
  // a palette step, the rows that hold its colour).
  if (full) diff_.Forget();
  const PageChanges changes = diff_.Take(pixels_, palette_);
  if (!changes.Any() && !force) return;  // what is shown is what would be drawn
  uint32_t colours[16];
  for (size_t i = 0; i < 16; ++i) colours[i] = 0xFF000000u | EgaToRgb(palette_[i]);

  // Rows made again, as runs of neighbouring rows of the picture.
  std::vector<SDL_Rect> runs;
  int run_start = -1;
  for (int y = 0; y <= dst.h; ++y) {
    bool redo = false;
    if (y < dst.h) {
      const auto first = static_cast<size_t>(scaler_.FirstSourceRow(y));
      const auto second = static_cast<size_t>(scaler_.SecondSourceRow(y));
      redo = changes.rows[first] || changes.rows[second];
      if (redo) {
        scaler_.ScaleRow(diff_.Shown(), colours, &frame_pixels_[static_cast<size_t>(y) * static_cast<size_t>(dst.w)],
                         y);
      }
    }
    if (redo && run_start < 0) run_start = y;
    if (!redo && run_start >= 0) {
      runs.push_back(SDL_Rect{0, run_start, dst.w, y - run_start});
      run_start = -1;
    }
  }
  const auto run_pixels = [&](const SDL_Rect& run) {
    return &frame_pixels_[static_cast<size_t>(run.y) * static_cast<size_t>(dst.w)];
  };

  if (surface_mode_) {
    if (full) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    std::vector<SDL_Rect> rects;
    for (const SDL_Rect& run : runs) {
      auto* to = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(dst.y + run.y) * surface->pitch +
                 static_cast<ptrdiff_t>(dst.x) * surface->format->BytesPerPixel;
      SDL_ConvertPixels(run.w, run.h, SDL_PIXELFORMAT_ARGB8888, run_pixels(run), dst.w * 4, surface->format->format, to,
                        surface->pitch);
      rects.push_back(SDL_Rect{dst.x, dst.y + run.y, run.w, run.h});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (full || rects.empty()) {
      SDL_UpdateWindowSurface(window_);  // also repaints after the window was uncovered
    } else {
      SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }
    return;
  }

  for (const SDL_Rect& run : runs) SDL_UpdateTexture(frame_, &run, run_pixels(run), dst.w * 4);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, frame_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

}  // namespace qv
