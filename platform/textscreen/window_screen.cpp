// SPDX-License-Identifier: MIT
#include "platform/textscreen/window_screen.h"

#include <chrono>
#include <thread>

#include "platform/graphics/ega.h"

namespace qv {

// The page starts all colour index 0, and seen_ starts equal to the blank cells, so HasUnreadText
// stays false until Present brings cells that differ.
WindowScreen::WindowScreen(Display& window, KeySource& window_keys, Clock& clock)
    : window_(window),
      window_keys_(window_keys),
      clock_(clock),
      page_(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0) {
  cells_.fill(Cell{});
  seen_ = cells_;
}

// A failed open latches open_failed_: later calls return false without trying again, and Ended
// then reports true.
bool WindowScreen::OpenWindow() {
  if (open_) return true;
  if (open_failed_) return false;
  open_ = window_.Detect() >= 0 && window_.Open();
  open_failed_ = !open_;
  return open_;
}

bool WindowScreen::EnterGraphics() {
  if (!OpenWindow()) return false;
  graphics_mode_ = true;
  return true;
}

void WindowScreen::LeaveGraphics() {
  if (!graphics_mode_) return;
  graphics_mode_ = false;
  ShowText();
}

// While graphics hold the window, nothing is drawn; LeaveGraphics calls this again to show the
// text screen.
void WindowScreen::ShowText() {
  if (graphics_mode_ || !OpenWindow()) return;
  phase_ = BlinkPhaseAt(clock_.Millis());
  // Only the cells that look different are drawn again.
  drawn_.resize(cells_.size());
  for (int y = 1; y <= kConsoleRows; ++y) {
    for (int x = 1; x <= kConsoleCols; ++x) {
      const auto i = static_cast<size_t>((y - 1) * kConsoleCols + (x - 1));
      const CellLook look = LookOf(cells_[i], cursor_.visible && cursor_.x == x && cursor_.y == y, phase_);
      // On the first draw drawn_valid_ is false, so every cell is rendered once; after that only
      // cells whose character, colours, blink state or cursor changed are rendered.
      if (drawn_valid_ && drawn_[i] == look) continue;
      RenderCell(look, x, y, page_.data());
      drawn_[i] = look;
    }
  }
  drawn_valid_ = true;
  window_.Present(page_.data(), kDefaultPalette);
}

void WindowScreen::Present(const Console& console) {
  cells_ = CellsOf(console);
  cursor_ = TextCursor{console.WhereX(), console.WhereY(), true};
  ShowText();
}

// Does nothing until the window has opened.
void WindowScreen::Blink() {
  if (graphics_mode_ || !open_) return;
  const BlinkPhase now = BlinkPhaseAt(clock_.Millis());
  if (now == phase_) return;
  // A turn of the character phase matters only if some cell blinks, and a cursor turn only if the
  // cursor is visible; phase_ is updated either way, so the next call compares with the current
  // phase.
  const bool characters_turned = now.characters != phase_.characters && AnyBlinking(cells_);
  const bool cursor_turned = now.cursor != phase_.cursor && cursor_.visible;
  phase_ = now;
  if (characters_turned || cursor_turned) ShowText();
}

void WindowScreen::Poll(KeyQueue& queue) {
  const size_t before = queue.Size();
  if (open_) window_keys_.Poll(queue);
  // Any new key marks the cells shown now as read.
  if (queue.Size() > before) seen_ = cells_;
  Blink();
}

bool WindowScreen::Ended() const { return open_failed_ || (open_ && window_keys_.Ended()); }

void WindowScreen::Elapse(int) { Blink(); }

bool WindowScreen::HasUnreadText() const {
  return open_ && !graphics_mode_ && !window_keys_.Ended() && cells_ != seen_ && AnyText(cells_);
}

// Polls every 10 ms; keys taken here are dropped, and the loop also ends when the window closes,
// since HasUnreadText then turns false.
void WindowScreen::WaitWhileUnread() {
  KeyQueue keys;
  while (HasUnreadText()) {
    Poll(keys);
    if (!keys.Empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace qv
