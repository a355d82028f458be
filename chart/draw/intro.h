// SPDX-License-Identifier: MIT
#pragma once
// The intro: three dotted sine curves scrolling left along a dotted baseline
// under the product word, for 200 timer ticks (about eleven seconds). Every
// frame is drawn on the hidden page and shown with one page switch.
#include <array>
#include <cstdint>

#include "platform/clock/clock.h"
#include "platform/graphics/graph.h"
#include "platform/program/control.h"

namespace qv {

inline constexpr int kIntroTableSize = 640;
inline constexpr int kIntroBaseline = 280;
inline constexpr int kIntroAmplitude = 55;
inline constexpr double kCyanStep = 0.041;
inline constexpr double kBlueStep = 0.038;
inline constexpr double kGreenStep = 0.034;
// Where the value that scrolls in at the right end is copied from: 4, 2 and
// 1 whole periods of each sine further left.
inline constexpr int kCyanRepeatFrom = 26;
inline constexpr int kBlueRepeatFrom = 308;
inline constexpr int kGreenRepeatFrom = 454;
// How long the intro lasts, in timer ticks.
inline constexpr int32_t kIntroTicks = 200;
// Frames a second: the refresh rate of the 350-line mode. The curves move
// one table entry a frame, so this fixes their speed on every machine.
inline constexpr int kIntroFramesPerSecond = 70;

using IntroTable = std::array<int16_t, kIntroTableSize>;

// Screen y values of the three curves, named by the colour they are drawn in.
struct IntroTables {
  IntroTable cyan{};
  IntroTable blue{};
  IntroTable green{};
};

// One table: entry i is 280 + Round(55 * sin(-i * step)).
IntroTable BuildIntroTable(double step);
// The three tables of the first frame.
IntroTables BuildIntroTables();
// One frame's scroll: every table moves one entry left and the new last
// entry repeats the value one whole number of periods further left.
void ScrollIntroTables(IntroTables& tables);

// The tick window the intro runs in: it goes on while the count lies
// strictly between `lower` and `upper` (signed 32-bit compares). A reset of
// the count at midnight falls below `lower` and so ends it too.
struct IntroTickWindow {
  int32_t lower = 0;
  int32_t upper = 0;
  bool Contains(uint32_t ticks) const {
    const auto t = static_cast<int32_t>(ticks);
    return t > lower && t < upper;
  }
};
IntroTickWindow MakeIntroTickWindow(uint32_t start_ticks);

// Paces frames at a steady rate. After a frame is shown, WaitAfterFrame says
// how many milliseconds to sleep until the next frame is due. A frame that
// ran late starts a new schedule from now instead of being made up for with
// a burst of quick frames.
class FramePacer {
 public:
  FramePacer(uint64_t start_ms, int frames_per_second) : anchor_(start_ms), fps_(frames_per_second) {}
  int WaitAfterFrame(uint64_t now_ms);

 private:
  uint64_t anchor_;
  uint64_t frames_ = 0;
  int fps_;
};

// The x of the blue and green table entry drawn at screen column x.
int BlueIndexAt(int x);
int GreenIndexAt(int x);

// Draws one frame of the intro on the active page (not shown yet).
void DrawIntroFrame(Graph& graph, const IntroTables& tables);

// Plays the whole intro. On return the last frame is on view. With a
// `control`, a request to end (a closed window) stops it after the frame
// being drawn.
void RunIntroAnimation(Graph& graph, Clock& clock, const ProgramControl* control = nullptr);

}  // namespace qv
