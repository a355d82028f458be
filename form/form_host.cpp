// SPDX-License-Identifier: MIT
#include "form/form_host.h"

#include <unistd.h>

#include <cstdio>

#include "platform/clock/real_clock.h"
#include "platform/console/console.h"
#include "platform/keyboard/input_hub.h"
#include "platform/program/control.h"
#include "platform/sound/square_wave.h"
#include "platform/terminal/terminal.h"
#include "platform/textscreen/window_screen.h"
#include "platform/window/window_display.h"

namespace qv {

// Members are built in declaration order and destroyed in reverse. The sound device, window, keys
// and clock therefore exist before the speaker, screen and console that refer to them, and they
// outlive them.
struct FormHost::Parts {
  std::unique_ptr<Terminal> terminal;
  ProgramControl window_control;
  WindowDisplay window{window_control, [] { RequestBreak(); }};
  ProgramControl control;
  InputHub keys;
  SoundDevice sound;
  SquareWaveSpeaker speaker{&sound};
  RealClock clock;
  std::unique_ptr<WindowScreen> screen;
  std::unique_ptr<Console> console;
  FormDevices devices;
};

std::unique_ptr<FormHost> FormHost::Open(const std::string& program, const std::string& input_ended,
                                         std::string& problem) {
  auto p = std::make_unique<Parts>();
  p->terminal = Terminal::Open(program, problem);
  // Open fails only when there is no terminal and either stdout is a terminal or no window display
  // is found; problem then keeps what Terminal::Open set.
  if (!p->terminal && (isatty(STDOUT_FILENO) || p->window.Detect() < 0)) return nullptr;
  // A failed terminal open may have set a problem that the window now makes moot.
  problem.clear();
  p->control.SetInputEnded(1, input_ended);
  p->clock.AddListener(&p->speaker);
  if (p->terminal) {
    p->keys.AddSource(p->terminal.get());
  } else {
    p->screen = std::make_unique<WindowScreen>(p->window, p->window, p->clock);
    p->clock.AddListener(p->screen.get());
    p->keys.AddSource(p->screen.get());
  }
  // The cast gives both branches of the conditional the common type ConsoleBackend*.
  ConsoleBackend* shown = p->terminal ? static_cast<ConsoleBackend*>(p->terminal.get()) : p->screen.get();
  p->console = std::make_unique<Console>(p->keys, p->control, shown);
  p->devices = FormDevices{p->console.get(), &p->speaker, &p->clock, &p->control};
  // new is used rather than make_unique, since the constructor is private.
  return std::unique_ptr<FormHost>(new FormHost(std::move(p)));
}

FormHost::FormHost(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
FormHost::~FormHost() = default;

FormDevices& FormHost::Devices() { return parts_->devices; }
ProgramControl& FormHost::Control() { return parts_->control; }

int FormHost::Finish(int code) {
  Parts& p = *parts_;
  p.speaker.NoSound();
  // A message the window shows last (a failed write) stays until it is read.
  if (p.screen && !p.control.Aborted()) p.screen->WaitWhileUnread();
  // The terminal is reset before writing to stderr, so the message goes out on the restored
  // terminal.
  p.terminal.reset();  // puts the terminal back
  if (!p.control.Message().empty()) std::fprintf(stderr, "%s\n", p.control.Message().c_str());
  return code;
}

}  // namespace qv
