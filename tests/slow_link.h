// SPDX-License-Identifier: MIT
#pragma once
// A slow link between a program and its terminal, as over SSH: what the
// program writes waits in a buffer (the program is held up only while it is
// full) and reaches the terminal at a limited rate; what the terminal sends
// (keys, answers) arrives a while later. Used by the tests that play the
// terminal (pty_run.h) and by bench_slow_link, which puts a real terminal
// at the far end.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

namespace qv {

struct SlowLink {
  int bytes_per_second = 0;  // 0: no link, the terminal takes everything at once
  int buffer = 256 * 1024;
  int latency_ms = 50;
};

class LinkPacer {
 public:
  using Clock = std::chrono::steady_clock;
  explicit LinkPacer(SlowLink link) : link_(link) {}

  // Room left in the buffer for what the program writes.
  size_t Room() const {
    return static_cast<size_t>(link_.buffer) - std::min(waiting_.size(), static_cast<size_t>(link_.buffer));
  }
  void Take(std::string_view bytes) { waiting_.append(bytes); }
  bool Empty() const { return waiting_.empty(); }
  // What reaches the terminal now, at the link's rate (never more than
  // 20 ms of it at once).
  std::string Arrived() {
    const Clock::time_point now = Clock::now();
    credit_ += std::chrono::duration<double>(now - last_).count() * link_.bytes_per_second;
    credit_ = std::min(credit_, link_.bytes_per_second / 50.0);
    last_ = now;
    const size_t n = std::min(waiting_.size(), static_cast<size_t>(std::max(credit_, 0.0)));
    credit_ -= static_cast<double>(n);
    std::string piece = waiting_.substr(0, n);
    waiting_.erase(0, n);
    return piece;
  }

  // The other way: bytes from the terminal, given on after the latency.
  void Send(std::string bytes) {
    if (!bytes.empty()) back_.push_back({Clock::now() + std::chrono::milliseconds(link_.latency_ms), std::move(bytes)});
  }
  bool Sending() const { return !back_.empty(); }
  // What has arrived at the program by now.
  std::string Delivered() {
    std::string out;
    while (!back_.empty() && back_.front().first <= Clock::now()) {
      out += back_.front().second;
      back_.pop_front();
    }
    return out;
  }
  // Until the next of those arrives (0 when one has; a long time when none waits).
  std::chrono::milliseconds UntilDelivery() const {
    if (back_.empty()) return std::chrono::milliseconds(1000);
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(back_.front().first - Clock::now()));
  }

 private:
  SlowLink link_;
  std::string waiting_;  // from the program, not yet at the terminal
  double credit_ = 0;
  Clock::time_point last_ = Clock::now();
  std::deque<std::pair<Clock::time_point, std::string>> back_;
};

}  // namespace qv
