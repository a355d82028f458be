/*
 * Feeds one key queue from every registered source: each check polls all sources, and waits sleep
 * in poll() on the sources' descriptors, in slices of at most 10 ms when a source has none.
 * ReadKey loops on WaitForKey until a key is queued and calls EndProgram once InputEnded reports
 * true.
 */
#include "platform/keyboard.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/console.h"

namespace qv {

namespace {
// Sources without a descriptor (a window) are polled in slices this long.
constexpr int kSliceMs = 10;
}  // namespace

void InputHub::AddSource(KeySource* source) {
  // A null source or one already added is ignored, so no source is polled twice.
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

uint8_t InputHub::ReadKey() {
  while (!KeyPressed()) {
    if (InputEnded()) EndProgram(kInputEndedExitCode, InputEndedMessage());
    WaitForKey(1000);
  }
  return queue_.Pop();
}

bool InputHub::WaitForKey(int ms) {
  using Clock = std::chrono::steady_clock;
  // A negative wait counts as zero: one check, then false.
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
  for (;;) {
    if (KeyPressed()) return true;
    // Nothing will come: a caller's key wait must not turn into a busy loop.
    if (InputEnded() || BreakPending()) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;

    std::vector<pollfd> fds;
    bool any_without_fd = false;
    for (KeySource* s : sources_) {
      int fd = s->WaitFd();
      if (fd >= 0)
        fds.push_back({fd, POLLIN, 0});
      else
        any_without_fd = true;
    }
    int timeout = static_cast<int>(left);
    // Sources without a descriptor are only seen at the next poll, so the sleep is cut to a slice.
    if (any_without_fd || fds.empty()) timeout = std::min(timeout, kSliceMs);
    int r = ::poll(fds.data(), fds.size(), timeout);
    if (r < 0 && errno != EINTR) {
      // Any failure but an interrupting signal marks the input ended; the last poll still gives a
      // key that already came.
      MarkInputEnded();
      return KeyPressed();
    }
  }
}

}  // namespace qv
