// SPDX-License-Identifier: MIT
#include "platform/keyboard/input_hub.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/program/control.h"

namespace qv {

namespace {
// Sources without a descriptor (a window) are polled in slices this long.
constexpr int kSliceMs = 10;
}  // namespace

void InputHub::AddSource(KeySource* source) {
  if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void InputHub::RemoveSource(KeySource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void InputHub::PollAll() {
  for (KeySource* s : sources_) s->Poll(queue_);
}

bool InputHub::KeyPressed() {
  PollAll();
  return !queue_.Empty();
}

bool InputHub::Ended() {
  if (KeyPressed()) return false;
  return std::all_of(sources_.begin(), sources_.end(), [](const KeySource* s) { return s->Ended(); });
}

uint8_t InputHub::ReadKey() {
  while (!KeyPressed()) {
    if (Ended() || BreakPending()) return 0;
    WaitForKey(1000);
  }
  return queue_.Pop();
}

bool InputHub::WaitForKey(int ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
  for (;;) {
    if (KeyPressed()) return true;
    // Nothing will come: a caller's key wait must not turn into a busy loop.
    if (Ended() || BreakPending()) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;

    std::vector<pollfd> fds;
    bool any_without_fd = false;
    for (KeySource* s : sources_) {
      if (s->Ended()) continue;
      int fd = s->WaitFd();
      if (fd >= 0 && !s->Partial())
        fds.push_back({fd, POLLIN, 0});
      else
        any_without_fd = true;  // polled again after a short slice
    }
    int timeout = static_cast<int>(left);
    if (any_without_fd || fds.empty()) timeout = std::min(timeout, kSliceMs);
    // A failed poll (other than a signal) leaves the sources to find out
    // what is wrong at their next read.
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) timeout = 0;
  }
}

}  // namespace qv
