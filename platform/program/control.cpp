// SPDX-License-Identifier: MIT
#include "platform/program/control.h"

#include <csignal>

namespace qv {

namespace {
// Set from the SIGINT handler, hence sig_atomic_t; it stays set until ClearBreak.
volatile std::sig_atomic_t g_break = 0;
}  // namespace

void RequestBreak() noexcept { g_break = 1; }
bool BreakPending() noexcept { return g_break != 0; }
void ClearBreak() noexcept { g_break = 0; }

}  // namespace qv
