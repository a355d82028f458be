// SPDX-License-Identifier: MIT
#pragma once
// A real program run in a pseudo-terminal, as a person runs it in a
// terminal window: the test reads what it draws, types keys, sends
// signals, closes the terminal, and can answer the terminal queries the
// program sends the way a terminal program would.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "slow_link.h"

namespace qv {

struct PtyOptions {
  unsigned short cols = 80;
  unsigned short rows = 25;
  unsigned short width_px = 0;  // the terminal's size in pixels, 0 for untold
  unsigned short height_px = 0;
  bool stdin_closed = false;              // input from /dev/null
  std::optional<std::string> stdin_text;  // input from a pipe holding this
  const char* term = "xterm-256color";
  const char* locale = "C.UTF-8";
  // Run as a job of its own under a stand-in shell, as a shell with job
  // control runs it, so that it can be stopped (SIGTSTP) and continued.
  bool as_job = false;
  std::vector<std::string> args;                         // after the program name
  std::vector<std::pair<std::string, std::string>> env;  // set in the child
  std::vector<std::string> unset = {"DISPLAY", "WAYLAND_DISPLAY", "COLORTERM"};
  // Given each piece of output, gives what the terminal answers (may be
  // empty). Answers are written back as the terminal's input.
  std::function<std::string(std::string_view)> answer;
  SlowLink link;
};

class PtyRun {
 public:
  PtyRun(const std::filesystem::path& dir, const std::string& program, PtyOptions options)
      : answer_(std::move(options.answer)), link_(options.link), pacer_(options.link) {
    winsize ws{};
    ws.ws_col = options.cols;
    ws.ws_row = options.rows;
    ws.ws_xpixel = options.width_px;
    ws.ws_ypixel = options.height_px;
    int in[2] = {-1, -1};
    if (options.stdin_text && pipe(in) != 0) return;
    int job[2] = {-1, -1};
    if (options.as_job && pipe(job) != 0) return;
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ == 0 && options.as_job) {
      // The stand-in shell: the program in a process group of its own, in
      // the foreground; the shell waits and passes its end on.
      const pid_t program_pid = fork();
      if (program_pid > 0) {
        if (write(job[1], &program_pid, sizeof program_pid) != sizeof program_pid) _exit(125);
        int status = 0;
        while (waitpid(program_pid, &status, 0) == program_pid && !WIFEXITED(status) && !WIFSIGNALED(status)) {
        }
        if (WIFSIGNALED(status)) {
          signal(WTERMSIG(status), SIG_DFL);
          raise(WTERMSIG(status));
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 124);
      }
      setpgid(0, 0);
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(0, getpid());
      signal(SIGTTOU, SIG_DFL);
    }
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      setenv("TERM", options.term, 1);
      setenv("LC_ALL", options.locale, 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      for (const std::string& name : options.unset) unsetenv(name.c_str());
      for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
      if (options.stdin_closed) {
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
      }
      if (options.stdin_text) {
        close(in[1]);
        dup2(in[0], 0);
      }
      std::vector<char*> argv;
      std::string name = std::filesystem::path(program).filename().string();
      argv.push_back(name.data());
      for (std::string& a : options.args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    if (options.as_job) {
      close(job[1]);
      if (read(job[0], &job_, sizeof job_) != sizeof job_) job_ = -1;
      close(job[0]);
    }
    if (options.stdin_text) {
      close(in[0]);
      const std::string& text = *options.stdin_text;
      if (write(in[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) ADD_FAILURE() << "pipe";
      close(in[1]);
    }
  }
  ~PtyRun() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  // Reads output until `text` has appeared after `from` (true) or the time
  // is up.
  bool WaitFor(std::string_view text, int timeout_ms = 15000, size_t from = 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (out_.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      ReadSome(50);
    }
    return true;
  }
  // Reads output (and passes answers on) for `ms`.
  void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) ReadSome(20);
  }
  void Send(std::string_view keys) {
    if (link_.bytes_per_second > 0) {
      pacer_.Send(std::string(keys));
      return;
    }
    ASSERT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Over a slow link: waits until what was sent has reached the program.
  void WaitSent() {
    while (pacer_.Sending()) ReadSome(5);
  }
  // Bytes the program has written (over a slow link, not all of them may
  // have reached the terminal yet).
  size_t BytesWritten() const { return read_total_; }
  // Signals the program (run as a job: the job, not the stand-in shell).
  void Signal(int sig) { kill(job_ > 0 ? job_ : pid_, sig); }
  // Resizes the terminal as a window manager does, with the signal.
  void Resize(unsigned short cols, unsigned short rows) {
    winsize ws{};
    ws.ws_col = cols;
    ws.ws_row = rows;
    ioctl(fd_, TIOCSWINSZ, &ws);
    Signal(SIGWINCH);
  }
  // Waits until the program, run as a job, has stopped (after SIGTSTP).
  bool WaitStopped(int timeout_ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    const std::string stat = "/proc/" + std::to_string(job_) + "/stat";
    while (std::chrono::steady_clock::now() < end) {
      std::ifstream in(stat);
      std::string pid, name, state;
      in >> pid >> name >> state;
      if (state == "T") return true;
      ReadSome(20);
    }
    return false;
  }
  // Forgets what was read so far, to look at what comes next.
  void ClearOutput() { out_.clear(); }
  // Raw mode as the program sets it: no line editing, no echo.
  bool Raw() {
    termios t{};
    return fd_ >= 0 && tcgetattr(fd_, &t) == 0 && !(t.c_lflag & ICANON) && !(t.c_lflag & ECHO);
  }
  void CloseTerminal() {
    close(fd_);
    fd_ = -1;
  }

  // Waits for the program to end; its wait status, or -1 on a time-out.
  // Over a slow link, also until the terminal has had all it wrote.
  int Finish(int timeout_ms = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        ended_ = Clock::now();
        while (ReadSome(0) || !pacer_.Empty() || pacer_.Sending()) {
          if (std::chrono::steady_clock::now() > end) break;
          ReadSome(5);
        }
        return status;
      }
      if (std::chrono::steady_clock::now() > end) return -1;
      if (!ReadSome(20)) usleep(20000);
    }
  }
  // The terminal modes as the program left them.
  bool ModesRestored() {
    termios t{};
    if (fd_ < 0 || tcgetattr(fd_, &t) != 0) return false;
    return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG);
  }
  const std::string& Output() const { return out_; }
  // Over a slow link: what the terminal sent (answers, keys) that arrived
  // only after the program had ended, for the shell to read.
  const std::string& LateInput() const { return late_input_; }
  // When the program ended (after Finish).
  std::chrono::steady_clock::time_point Ended() const { return ended_; }

 private:
  using Clock = std::chrono::steady_clock;

  // Over a slow link: output read into the link's buffer while it has room,
  // passed on at the link's rate; the terminal's answers and keys sent on
  // when their time comes.
  bool PumpLink(int timeout_ms) {
    Deliver();
    auto wait = std::min(std::chrono::milliseconds(timeout_ms), pacer_.UntilDelivery());
    if (!pacer_.Empty()) wait = std::min(wait, std::chrono::milliseconds(2));
    const size_t room = pacer_.Room();
    pollfd p{fd_, static_cast<short>(room > 0 ? POLLIN : 0), 0};
    bool read_any = false;
    if (poll(&p, 1, static_cast<int>(wait.count())) > 0 && (p.revents & POLLIN)) {
      char buf[65536];
      const ssize_t n = read(fd_, buf, std::min(sizeof buf, room));
      if (n > 0) {
        pacer_.Take(std::string_view(buf, static_cast<size_t>(n)));
        read_total_ += static_cast<size_t>(n);
        read_any = true;
      }
    }
    Deliver();
    return read_any;
  }
  void Deliver() {
    const std::string piece = pacer_.Arrived();
    if (!piece.empty()) {
      out_ += piece;
      if (answer_) pacer_.Send(answer_(piece));
    }
    const std::string input = pacer_.Delivered();
    if (reaped_) late_input_ += input;
    if (!input.empty() && write(fd_, input.data(), input.size()) < 0) {
    }
  }

  bool ReadSome(int timeout_ms) {
    if (fd_ < 0) return false;
    if (link_.bytes_per_second > 0) return PumpLink(timeout_ms);
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[65536];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    out_.append(buf, static_cast<size_t>(n));
    read_total_ += static_cast<size_t>(n);
    if (answer_) {
      const std::string reply = answer_(std::string_view(buf, static_cast<size_t>(n)));
      if (!reply.empty() && write(fd_, reply.data(), reply.size()) < 0) return false;
    }
    return true;
  }
  pid_t pid_ = -1;
  pid_t job_ = -1;  // the program, when run as a job
  int fd_ = -1;
  bool reaped_ = false;
  std::string out_;
  std::function<std::string(std::string_view)> answer_;
  SlowLink link_;
  LinkPacer pacer_;
  Clock::time_point ended_;
  size_t read_total_ = 0;
  std::string late_input_;
};

}  // namespace qv
