// SPDX-License-Identifier: MIT
#include "platform/program/signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/program/control.h"

namespace qv {

namespace {

constexpr int kMaxHooks = 4;

struct Hooks {
  SignalHook list[kMaxHooks] = {};
  volatile std::sig_atomic_t count = 0;

  void Add(SignalHook hook) {
    for (int i = 0; i < count; ++i)
      if (list[i] == hook) return;
    if (count < kMaxHooks) {
      list[count] = hook;
      count = count + 1;
    }
  }
  void Run() const noexcept {
    for (int i = 0; i < count; ++i) list[i]();
  }
};

Hooks g_end;
Hooks g_suspend;
Hooks g_resume;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_resumed = 0;

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

extern "C" void OnEndSignal(int sig) {
  const int saved_errno = errno;
  g_end.Run();
  errno = saved_errno;
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

extern "C" void OnBreakSignal(int) { RequestBreak(); }
extern "C" void OnResize(int) { g_resized = 1; }

extern "C" void OnContinue(int) {
  const int saved_errno = errno;
  g_resume.Run();
  g_resumed = 1;
  errno = saved_errno;
}

extern "C" void OnStop(int) {
  const int saved_errno = errno;
  g_suspend.Run();
  // Stop as the default action would, then carry on here when continued.
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(SIGTSTP);
  Install(SIGTSTP, OnStop, SA_RESTART);
  errno = saved_errno;
}

}  // namespace

void AddEndHook(SignalHook hook) { g_end.Add(hook); }

void AddSuspendHooks(SignalHook suspend, SignalHook resume) {
  g_suspend.Add(suspend);
  g_resume.Add(resume);
}

void InstallEndSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int sig : {SIGHUP, SIGTERM, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
    Install(sig, OnEndSignal, SA_RESETHAND | SA_NODEFER);
  // Ctrl-C ends a program without a terminal of its own (the report modes)
  // the same way, unless it was started to ignore it. On a terminal it is
  // the break key (InstallTerminalSignalHandlers).
  struct sigaction old {};
  if (sigaction(SIGINT, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
    Install(SIGINT, OnEndSignal, SA_RESETHAND | SA_NODEFER);
}

void InstallTerminalSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  InstallEndSignalHandlers();
  Install(SIGINT, OnBreakSignal, 0);
  Install(SIGWINCH, OnResize, SA_RESTART);
  Install(SIGTSTP, OnStop, SA_RESTART);
  Install(SIGCONT, OnContinue, SA_RESTART);
  std::signal(SIGPIPE, SIG_IGN);  // a closed output shows as a failed write
}

bool TakeResized() noexcept {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

bool TakeResumed() noexcept {
  if (!g_resumed) return false;
  g_resumed = 0;
  return true;
}

}  // namespace qv
