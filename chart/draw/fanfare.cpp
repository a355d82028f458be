#include "chart/draw/fanfare.h"

namespace qv {

void PlayFanfare(Graph& graph, Speaker& speaker, Clock& clock) {
  graph.SetPalette(kPulseEntry, kPaletteLightGreen);
  for (int hz = 2000; hz >= 1700; --hz) {
    speaker.Sound(hz);
    clock.Delay(1);
  }
  graph.SetPalette(kPulseEntry, kPaletteLightCyan);
  for (int hz = 1600; hz <= 2100; ++hz) {
    speaker.Sound(hz);
    clock.Delay(1);
  }
  graph.SetPalette(kPulseEntry, kPaletteYellow);
  clock.Delay(1);
  speaker.NoSound();
}

uint8_t PulseUntilKey(Graph& graph, Clock& clock, Keyboard& keyboard, const ProgramControl* control) {
  // The key is looked at only between whole cycles; Delay sleeps, so the
  // wait costs next to no processor time.
  for (;;) {
    for (int value : kPulseCycle) {
      graph.SetPalette(kPulseEntry, value);
      clock.Delay(kPulseStepMs);
    }
    if (keyboard.KeyPressed()) return keyboard.ReadKey();
    if (keyboard.Ended() || (control && control->EndRequested())) return 0;
  }
}

}  // namespace qv
