// SPDX-License-Identifier: MIT
#pragma once
// The signals that end, stop or resize the program. What must happen before
// the program dies of a signal (the terminal put back, a half-written file
// removed) is registered as hooks that are safe to run in a signal handler.
#include <csignal>

namespace qv {

using SignalHook = void (*)() noexcept;

// SIGHUP, SIGTERM, SIGQUIT, the crash signals, and SIGINT where it is not
// ignored: the end hooks run, then the signal ends the program as it would
// have. Idempotent.
void InstallEndSignalHandlers();
// At most a handful of hooks; each is registered once.
void AddEndHook(SignalHook hook);

// For programs on a terminal, besides the above: SIGINT is the break key;
// SIGWINCH marks a resize; SIGTSTP runs the suspend hooks, stops, and on
// continuing runs the resume hooks and marks that the screen must be drawn
// again (also after a SIGCONT from a stop that could not be caught).
void InstallTerminalSignalHandlers();
void AddSuspendHooks(SignalHook suspend, SignalHook resume);

// Set by the handlers, taken (read and cleared) by the terminal.
bool TakeResized() noexcept;
bool TakeResumed() noexcept;

}  // namespace qv
