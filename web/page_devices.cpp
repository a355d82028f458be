// SPDX-License-Identifier: MIT
#include "web/page_devices.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "platform/graphics/ega.h"
#include "platform/program/control.h"
#include "platform/textscreen/text_page.h"

// The page's script (site/page.js) holds the other side of each call.
// (The JavaScript in EM_JS is not C++: the formatter leaves it alone.)
// clang-format off
EM_JS(void, qv_js_show_rows, (const uint32_t* rgba, int first, int end), {
  QvPage.showRows(HEAPU8.subarray(rgba + first * 640 * 4, rgba + end * 640 * 4), first, end);
});
EM_JS(void, qv_js_presented, (const uint8_t* palette), { QvPage.presented(HEAPU8.slice(palette, palette + 16)); });
EM_ASYNC_JS(void, qv_js_sleep_until_key, (int ms), { await QvPage.sleepUntilKey(ms); });
EM_JS(void, qv_js_audio_queue, (const int16_t* samples, int count), {
  QvPage.audio.queue(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
EM_JS(int, qv_js_audio_queued, (), { return QvPage.audio.queued(); });
// clang-format on

namespace qv {

namespace {

// Browsers hold a timer set from within a timer for at least 4 ms, so
// shorter delays add up until they are worth a sleep; their sum keeps time.
constexpr long kShortestSleepMs = 4;

}  // namespace

// ---- the canvas --------------------------------------------------------------

namespace {

// Red, green, blue and alpha in memory order.
uint32_t CanvasColour(uint8_t palette_value) {
  const uint32_t rgb = EgaToRgb(palette_value);
  return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace

CanvasDisplay::CanvasDisplay() { Blank(); }

void CanvasDisplay::Blank() {
  const size_t pixels = static_cast<size_t>(kScreenWidth) * kScreenHeight;
  const std::vector<uint8_t> black(pixels, 0);
  diff_.Forget();
  diff_.Take(black.data(), Palette{});
  rgba_.assign(pixels, CanvasColour(0));
  qv_js_show_rows(rgba_.data(), 0, kScreenHeight);
}

void CanvasDisplay::Present(const uint8_t* pixels, const Palette& palette) {
  uint32_t colours[16];
  for (size_t i = 0; i < 16; ++i) colours[i] = CanvasColour(palette[i]);
  // Only the rows that look different go to the canvas: while the heading
  // pulses, those that hold its colour.
  const PageChanges changes = diff_.Take(pixels, palette);
  for (const RowRun& run : changes.Runs()) {
    for (size_t at = static_cast<size_t>(run.first) * kScreenWidth; at < static_cast<size_t>(run.end) * kScreenWidth;
         ++at) {
      rgba_[at] = colours[pixels[at] & 15];
    }
    qv_js_show_rows(rgba_.data(), run.first, run.end);
  }
  qv_js_presented(palette.data());
}

void CanvasDisplay::Poll(KeyQueue& queue) {
  while (!inbox_.Empty()) queue.Push(inbox_.Pop());
}

// ---- the keys ----------------------------------------------------------------

bool PageKeyboard::WaitForKey(int ms) {
  const uint64_t deadline = clock_.Millis() + static_cast<uint64_t>(std::max(ms, 0));
  for (;;) {
    if (KeyPressed()) return true;
    if (Ended() || BreakPending()) return false;
    const uint64_t now = clock_.Millis();
    if (now >= deadline) return false;
    const uint64_t wake = std::min(deadline, NextBlinkTurn(now));
    qv_js_sleep_until_key(static_cast<int>(wake - now));
  }
}

// ---- the clock ---------------------------------------------------------------

void PageClock::SleepUntil(std::chrono::steady_clock::time_point due) {
  using namespace std::chrono;
  const auto left = duration_cast<milliseconds>(due - steady_clock::now()).count();
  if (left >= kShortestSleepMs) emscripten_sleep(static_cast<unsigned>(left));
}

// ---- the sound ---------------------------------------------------------------

void PageAudio::Queue(const int16_t* samples, size_t count) { qv_js_audio_queue(samples, static_cast<int>(count)); }

size_t PageAudio::Queued() const { return static_cast<size_t>(std::max(0, qv_js_audio_queued())); }

}  // namespace qv
