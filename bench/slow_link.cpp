// SPDX-License-Identifier: MIT
// bench_slow_link: runs a program in a terminal of its own, behind a slow
// link like SSH, in the real terminal it is started from: what the program
// writes waits in the link's buffer and reaches the terminal at the rate
// given; keys (and the terminal's answers) reach the program after the
// latency. With --rate 0 the link takes everything at once and only counts.
// At the end it writes what it measured: the bytes the program wrote, second
// by second, and the time from the last key to the program's end.
//
//   bench_slow_link [--rate BYTES_A_SECOND] [--buffer BYTES] [--latency MS]
//                   [--log FILE] -- PROGRAM [ARGUMENTS...]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/slow_link.h"

namespace {

volatile sig_atomic_t g_resized = 0;
extern "C" void OnResize(int) { g_resized = 1; }

double Since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  qv::SlowLink link{0, 256 * 1024, 50};
  const char* log_path = nullptr;
  int first = 1;
  for (; first < argc; ++first) {
    const std::string a = argv[first];
    if (a == "--") {
      ++first;
      break;
    }
    if (first + 1 >= argc) break;
    if (a == "--rate")
      link.bytes_per_second = std::atoi(argv[++first]);
    else if (a == "--buffer")
      link.buffer = std::atoi(argv[++first]);
    else if (a == "--latency")
      link.latency_ms = std::atoi(argv[++first]);
    else if (a == "--log")
      log_path = argv[++first];
  }
  if (first >= argc) {
    std::fprintf(stderr,
                 "usage: bench_slow_link [--rate B/s] [--buffer B] [--latency MS] [--log FILE] -- PROGRAM...\n");
    return 2;
  }
  const bool limited = link.bytes_per_second > 0;
  if (!limited) link = {1 << 30, 1 << 20, 0};

  winsize ws{};
  ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws);
  termios saved{};
  const bool tty = tcgetattr(STDIN_FILENO, &saved) == 0;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, tty ? &saved : nullptr, &ws);
  if (child < 0) return 1;
  if (child == 0) {
    execvp(argv[first], argv + first);
    _exit(127);
  }
  if (tty) {
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  signal(SIGWINCH, OnResize);
  signal(SIGPIPE, SIG_IGN);

  using Clock = std::chrono::steady_clock;
  const Clock::time_point t0 = Clock::now();
  qv::LinkPacer pacer(link);
  std::vector<uint64_t> per_second;  // bytes the program wrote, second by second
  uint64_t total = 0;
  double last_key = -1, ended = -1;
  int status = 0;
  bool child_done = false, master_done = false;
  for (;;) {
    if (g_resized) {
      g_resized = 0;
      if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) ioctl(master, TIOCSWINSZ, &ws);
    }
    const std::string arrived = pacer.Arrived();
    if (!arrived.empty()) WriteAll(STDOUT_FILENO, arrived);
    const std::string input = pacer.Delivered();
    if (!input.empty() && !master_done) WriteAll(master, input);
    if (!child_done && waitpid(child, &status, WNOHANG) == child) {
      child_done = true;
      ended = Since(t0);
    }
    if (master_done && pacer.Empty()) break;
    pollfd fds[2] = {{master_done ? -1 : master, static_cast<short>(pacer.Room() > 0 ? POLLIN : 0), 0},
                     {STDIN_FILENO, POLLIN, 0}};
    int wait = static_cast<int>(pacer.UntilDelivery().count());
    if (!pacer.Empty()) wait = std::min(wait, 2);
    if (child_done) wait = std::min(wait, 20);
    if (poll(fds, 2, wait) < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      char buf[65536];
      const ssize_t n = read(master, buf, std::min(sizeof buf, pacer.Room()));
      if (n > 0) {
        pacer.Take(std::string_view(buf, static_cast<size_t>(n)));
        const size_t second = static_cast<size_t>(Since(t0));
        if (per_second.size() <= second) per_second.resize(second + 1, 0);
        per_second[second] += static_cast<uint64_t>(n);
        total += static_cast<uint64_t>(n);
      }
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      if (child_done) master_done = true;
    }
    if (child_done && !(fds[0].revents & POLLIN)) master_done = true;
    if (fds[1].revents & POLLIN) {
      char buf[4096];
      const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n > 0) {
        pacer.Send(std::string(buf, static_cast<size_t>(n)));
        // A key, not one of the terminal's answers: when it reaches the program.
        if (buf[0] != '\x1b') last_key = Since(t0) + link.latency_ms / 1000.0;
      }
    }
  }
  const double drained = Since(t0);
  if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);

  std::FILE* log = log_path ? std::fopen(log_path, "w") : stderr;
  if (!log) return 1;
  if (limited) {
    std::fprintf(log, "link: %d bytes a second, a buffer of %d bytes, %d ms each way\n", link.bytes_per_second,
                 link.buffer, link.latency_ms);
  } else {
    std::fprintf(log, "link: none (counted only)\n");
  }
  uint64_t first20 = 0;
  for (size_t s = 0; s < per_second.size() && s < 20; ++s) first20 += per_second[s];
  std::fprintf(log, "program wrote %llu bytes, %llu in its first 20 s\n", static_cast<unsigned long long>(total),
               static_cast<unsigned long long>(first20));
  std::fprintf(log, "bytes a second:");
  for (uint64_t b : per_second) std::fprintf(log, " %llu", static_cast<unsigned long long>(b));
  std::fprintf(log, "\n");
  if (last_key >= 0)
    std::fprintf(log, "the last key reached the program at %.2f s; it ended at %.2f s: %.0f ms\n", last_key, ended,
                 (ended - last_key) * 1000);
  std::fprintf(log, "ended at %.2f s, the terminal had all of it at %.2f s; exit status %d\n", ended, drained,
               WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  if (log != stderr) std::fclose(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
