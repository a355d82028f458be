// SPDX-License-Identifier: MIT
#pragma once
// The fanfare that announces the finished chart, and the pulse of the
// heading's colour that keeps the chart alive until a key is pressed.
#include <array>
#include <cstdint>
#include <functional>

#include "platform/clock/clock.h"
#include "platform/graphics/graph.h"
#include "platform/keyboard/keyboard.h"
#include "platform/program/control.h"
#include "platform/sound/speaker.h"

namespace qv {

// The palette entry that glows: the heading and the box letters.
inline constexpr int kPulseEntry = 11;
// EGA palette values.
inline constexpr int kPaletteLightGreen = 58;
inline constexpr int kPaletteLightCyan = 59;
inline constexpr int kPaletteYellow = 62;
inline constexpr int kPaletteWhite = 63;

// One pulse cycle: the values palette entry 11 shows, 150 ms each.
inline constexpr std::array<int, 6> kPulseCycle{63, 62, 59, 58, 59, 62};
inline constexpr int kPulseStepMs = 150;

// What glows: given each EGA palette value in turn. On the graphics screen
// it is palette entry 11; the text screen recolours its heading.
using Glow = std::function<void(int palette_value)>;
// The graphics screen's glow: palette entry 11 of `graph`.
Glow PaletteGlow(Graph& graph);

// Two frequency sweeps of 1 ms tones (2000 down to 1700 Hz, then 1600 up to
// 2100 Hz) framed by palette flashes; ends in silence with entry 11 yellow.
void PlayFanfare(Graph& graph, Speaker& speaker, Clock& clock);
void PlayFanfare(const Glow& glow, Speaker& speaker, Clock& clock);

// Pulses palette entry 11 through whole cycles, sleeping between steps,
// until a key is waiting after a cycle; reads that key and returns it. It
// also stops after a cycle when no key can come any more, or a `control`
// holds a request to end (a closed window); then it reads nothing and
// gives 0.
uint8_t PulseUntilKey(Graph& graph, Clock& clock, Keyboard& keyboard, const ProgramControl* control = nullptr);
uint8_t PulseUntilKey(const Glow& glow, Clock& clock, Keyboard& keyboard, const ProgramControl* control = nullptr);

}  // namespace qv
