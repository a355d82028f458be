// SPDX-License-Identifier: MIT
#include "chart/draw/fanfare.h"

namespace qv {

Glow PaletteGlow(Graph& graph) {
  return [&graph](int value) { graph.SetPalette(kPulseEntry, value); };
}

void PlayFanfare(Graph& graph, Speaker& speaker, Clock& clock) { PlayFanfare(PaletteGlow(graph), speaker, clock); }

void PlayFanfare(const Glow& glow, Speaker& speaker, Clock& clock) {
  glow(kPaletteLightGreen);
  for (int hz = 2000; hz >= 1700; --hz) {
    speaker.Sound(hz);
    clock.Delay(1);
  }
  glow(kPaletteLightCyan);
  for (int hz = 1600; hz <= 2100; ++hz) {
    speaker.Sound(hz);
    clock.Delay(1);
  }
  glow(kPaletteYellow);
  clock.Delay(1);
  speaker.NoSound();
}

uint8_t PulseUntilKey(Graph& graph, Clock& clock, Keyboard& keyboard, const ProgramControl* control) {
  return PulseUntilKey(PaletteGlow(graph), clock, keyboard, control);
}

uint8_t PulseUntilKey(const Glow& glow, Clock& clock, Keyboard& keyboard, const ProgramControl* control) {
  // The key is looked at only between whole cycles; Delay sleeps, so the
  // wait costs next to no processor time.
  for (;;) {
    for (int value : kPulseCycle) {
      glow(value);
      clock.Delay(kPulseStepMs);
    }
    if (keyboard.KeyPressed()) return keyboard.ReadKey();
    if (keyboard.Ended() || (control && control->EndRequested())) return 0;
  }
}

}  // namespace qv
