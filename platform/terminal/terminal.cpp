// SPDX-License-Identifier: MIT
#include "platform/terminal/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <langinfo.h>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/cp437.h"
#include "platform/program/control.h"
#include "platform/program/signals.h"

namespace qv {

namespace {

constexpr char kRestore[] = "\x1b[0m\x1b[?25h";

struct termios g_saved;
struct termios g_raw;
volatile std::sig_atomic_t g_have_saved = 0;
volatile std::sig_atomic_t g_active = 0;
volatile std::sig_atomic_t g_drain = 0;
std::atomic<const char*> g_restore_prefix{nullptr};
std::atomic<bool> g_restoring{false};
std::atomic<int> g_writers{0};
int g_in_fd = 0;
int g_out_fd = 1;

void WriteAll(int fd, const char* bytes, size_t size) noexcept {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

// Asks for the device attributes and reads until their answer has come: the
// terminal answers in order, so every answer it still owed has come before.
// Only calls that are safe in a signal handler.
void DrainReplies() noexcept {
  static constexpr char kAsk[] = "\x1b[c";
  WriteAll(g_out_fd, kAsk, sizeof kAsk - 1);
  const int64_t end = MonotonicMs() + g_drain;
  int state = 0;  // 0 nothing, 1 after ESC, 2 after ESC [, 3 inside ESC [ ?
  for (;;) {
    const int64_t left = end - MonotonicMs();
    if (left <= 0) return;
    pollfd p{g_in_fd, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || !(p.revents & POLLIN)) return;
    char buf[256];
    const ssize_t n = ::read(g_in_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (c == '\x1b') {
        state = 1;
      } else if (state == 1) {
        state = c == '[' ? 2 : 0;
      } else if (state == 2) {
        state = c == '?' ? 3 : 0;
      } else if (state == 3) {
        if (c == 'c') return;
        if (!((c >= '0' && c <= '9') || c == ';')) state = 0;
      }
    }
  }
}

void RestoreAtExit() { RestoreTerminal(); }

// Suspended: the terminal as the shell had it; continued: raw again.
void LeaveRawMode() noexcept {
  if (!g_active) return;
  ssize_t r = ::write(g_out_fd, kRestore, sizeof kRestore - 1);
  (void)r;
  if (g_have_saved) tcsetattr(g_in_fd, TCSANOW, &g_saved);
}
void EnterRawMode() noexcept {
  if (g_active && g_have_saved) tcsetattr(g_in_fd, TCSANOW, &g_raw);
}

// An Esc with nothing behind it for this long is the Esc key itself.
constexpr int64_t kEscWaitMs = 30;

bool SizeInCells(int fd, int& cols, int& rows) {
  winsize ws{};
  if (!isatty(fd) || ioctl(fd, TIOCGWINSZ, &ws) != 0) return false;
  cols = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

// The locale's character set, read without changing the program's locale.
std::string LocaleCharset() {
  const char* current = setlocale(LC_CTYPE, nullptr);
  const std::string saved = current ? current : "C";
  setlocale(LC_CTYPE, "");
  const std::string charset = nl_langinfo(CODESET);
  setlocale(LC_CTYPE, saved.c_str());
  return charset;
}

}  // namespace

int64_t MonotonicMs() noexcept {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void RestoreTerminal() noexcept {
  if (!g_active) return;
  g_active = 0;
  // No other thread writes from now on; a piece it is writing ends first.
  g_restoring = true;
  for (int i = 0; i < 200 && g_writers > 0; ++i) {
    timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
  if (const char* prefix = g_restore_prefix.load()) WriteAll(g_out_fd, prefix, std::strlen(prefix));
  WriteAll(g_out_fd, kRestore, sizeof kRestore - 1);
  if (g_drain) DrainReplies();
  // After a drain, whatever came in unread is dropped too.
  if (g_have_saved) tcsetattr(g_in_fd, g_drain ? TCSAFLUSH : TCSANOW, &g_saved);
}

void SetRestorePrefix(const char* bytes) noexcept { g_restore_prefix.store(bytes); }

bool BeginTerminalWrite() noexcept {
  ++g_writers;
  if (!g_restoring) return true;
  --g_writers;
  return false;
}

void EndTerminalWrite() noexcept { --g_writers; }

void SetDrainRepliesOnRestore(int max_ms) noexcept { g_drain = max_ms > 0 ? max_ms : 0; }

std::string TerminalSizeProblem(int out_fd, std::string_view program) {
  const std::string name(program);
  int cols = 0, rows = 0;
  if (!SizeInCells(out_fd, cols, rows)) return name + ": needs a terminal of at least 80 columns by 25 rows to draw on";
  if (cols < kConsoleCols || rows < kConsoleRows)
    return name + ": the terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
           "; it needs at least 80 columns by 25 rows";
  return {};
}

std::string TerminalTypeProblem(const char* term, std::string_view program) {
  const std::string type = term ? term : "";
  if (type.empty() || type == "dumb" || type == "unknown")
    return std::string(program) + ": this terminal" + (type.empty() ? "" : " (TERM=" + type + ")") +
           " cannot place the cursor; run it in a terminal such as xterm";
  return {};
}

std::unique_ptr<Terminal> Terminal::Open(std::string_view program, std::string& problem, int in_fd, int out_fd,
                                         bool need_console_size) {
  problem = need_console_size || !isatty(out_fd) ? TerminalSizeProblem(out_fd, program) : std::string();
  if (problem.empty()) problem = TerminalTypeProblem(std::getenv("TERM"), program);
  if (!problem.empty()) return nullptr;
  g_in_fd = in_fd;
  g_out_fd = out_fd;
  g_restoring = false;
  if (isatty(in_fd) && tcgetattr(in_fd, &g_saved) == 0) {
    g_raw = g_saved;
    g_raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    g_raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    g_raw.c_cc[VMIN] = 1;
    g_raw.c_cc[VTIME] = 0;
    if (tcsetattr(in_fd, TCSANOW, &g_raw) != 0) {
      problem = std::string(program) + ": cannot set up the terminal for single keys";
      return nullptr;
    }
    g_have_saved = 1;
  }
  g_active = 1;
  static bool at_exit_set = false;
  if (!at_exit_set) {
    std::atexit(RestoreAtExit);
    at_exit_set = true;
  }
  AddEndHook(RestoreTerminal);
  AddSuspendHooks(LeaveRawMode, EnterRawMode);
  InstallTerminalSignalHandlers();
  return std::unique_ptr<Terminal>(new Terminal(program, in_fd, out_fd, ColourModeFromEnv(std::getenv("COLORTERM")),
                                                GlyphModeForCharset(LocaleCharset())));
}

Terminal::Terminal(std::string_view program, int in_fd, int out_fd, ColourMode mode, GlyphMode glyphs)
    : program_(program),
      in_fd_(in_fd),
      out_fd_(out_fd),
      painter_(mode, glyphs),
      decoder_(glyphs == GlyphMode::kUtf8, glyphs == GlyphMode::kCp437) {}

Terminal::~Terminal() { RestoreTerminal(); }

void Terminal::Output(std::string_view bytes) {
  while (!bytes.empty() && !output_failed_) {
    ssize_t n = ::write(out_fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      output_failed_ = true;  // the terminal is gone: no key will come either
      ended_ = true;
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void Terminal::CheckScreen() {
  // Until the text screen has been shown, or while pictures hold the
  // terminal, there is nothing of ours to draw again.
  if (!shown_ || held_screen_) return;
  const bool resumed = TakeResumed();
  const bool resized = TakeResized();
  if (!resumed && !resized) return;
  int cols = 0, rows = 0;
  const bool small = SizeInCells(out_fd_, cols, rows) && (cols < kConsoleCols || rows < kConsoleRows);
  painter_.Invalidate();
  if (small) {
    // One line, cut to the width there is, and nothing else until it grows.
    std::string notice = program_ + ": make the terminal 80 x 25 or more (now " + std::to_string(cols) + " x " +
                         std::to_string(rows) + ")";
    if (cols > 0 && notice.size() > static_cast<size_t>(cols)) notice.resize(static_cast<size_t>(cols));
    // The cursor goes below it, so that what comes after the program (the
    // shell's prompt) starts on a line of its own.
    Output("\x1b[0m\x1b[H\x1b[2J" + notice + "\r\n");
    too_small_ = true;
    return;
  }
  too_small_ = false;
  Paint();
}

void Terminal::Paint() {
  if (shown_ && !too_small_ && !held_screen_) Output(painter_.Paint(*shown_));
}

void Terminal::Present(const Console& console) {
  shown_ = &console;
  CheckScreen();
  Paint();
}

TerminalSize Terminal::Size() const {
  winsize ws{};
  TerminalSize size;
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) != 0) return size;
  size.cols = ws.ws_col;
  size.rows = ws.ws_row;
  size.width_px = ws.ws_xpixel;
  size.height_px = ws.ws_ypixel;
  return size;
}

void Terminal::Poll(KeyQueue& queue) {
  CheckScreen();
  ReadInput();
  while (!held_.Empty()) queue.Push(held_.Pop());
}

void Terminal::ReadInput() {
  KeyQueue& queue = held_;
  for (;;) {
    pollfd p{in_fd_, POLLIN, 0};
    int r = ::poll(&p, 1, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      ended_ = true;
      break;
    }
    if (r == 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) break;
    if (p.revents & POLLNVAL) {
      ended_ = true;
      break;
    }
    char buf[256];
    ssize_t n = ::read(in_fd_, buf, sizeof buf);
    if (n > 0) {
      // An Esc that waited long enough by itself was the Esc key, whatever
      // comes now.
      if (decoder_.Pending() && pending_since_ms_ != 0 && MonotonicMs() - pending_since_ms_ >= kEscWaitMs) {
        decoder_.Expire(queue);
      }
      decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), queue);
      if (decoder_.Pending() && pending_since_ms_ == 0) pending_since_ms_ = MonotonicMs();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    ended_ = true;  // end of file or a read error
    break;
  }
  if (!decoder_.Pending()) {
    pending_since_ms_ = 0;
  } else if (ended_) {
    decoder_.Expire(queue);
  } else if (pending_since_ms_ == 0) {
    pending_since_ms_ = MonotonicMs();
  } else if (MonotonicMs() - pending_since_ms_ >= kEscWaitMs) {
    decoder_.Expire(queue);
    pending_since_ms_ = 0;
  }
}

}  // namespace qv
