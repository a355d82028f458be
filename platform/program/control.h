// SPDX-License-Identifier: MIT
#pragma once
// How a run learns that it is to end before its course is done. The break
// key, the end of the input and a closed window are requests: the devices
// that notice them record them here, and the run looks at them between its
// steps and returns, so the stack unwinds and every device is shut down in
// order. Only the break flag, which a signal handler sets, is process-wide.
#include <string>
#include <utility>

namespace qv {

// The break key (Ctrl-C on the terminal or in a window, or SIGINT).
// Async-signal-safe.
void RequestBreak() noexcept;
bool BreakPending() noexcept;
void ClearBreak() noexcept;

enum class EndReason {
  kNone,
  kBreak,       // the break key: "^C", exit code 255
  kInputEnded,  // no key can come any more
  kClosed,      // the window was closed: an orderly end
};

class ProgramControl {
 public:
  // Records a request to end; the first one wins.
  void RequestEnd(EndReason reason, int exit_code, std::string message = {}) {
    if (reason_ != EndReason::kNone || reason == EndReason::kNone) return;
    reason_ = reason;
    exit_code_ = exit_code;
    message_ = std::move(message);
  }
  bool EndRequested() const { return reason_ != EndReason::kNone; }
  // A break or the end of the input: the program stops where it is, with
  // nothing more shown. A closed window asks for the orderly end instead.
  bool Aborted() const { return reason_ == EndReason::kBreak || reason_ == EndReason::kInputEnded; }
  EndReason Reason() const { return reason_; }
  int ExitCode() const { return exit_code_; }
  // For stderr; may be empty.
  const std::string& Message() const { return message_; }

  // What the end of the input is reported as, and with which exit code.
  void SetInputEnded(int exit_code, std::string message) {
    input_ended_code_ = exit_code;
    input_ended_message_ = std::move(message);
  }
  void RequestInputEnded() { RequestEnd(EndReason::kInputEnded, input_ended_code_, input_ended_message_); }

 private:
  EndReason reason_ = EndReason::kNone;
  int exit_code_ = 0;
  std::string message_;
  int input_ended_code_ = 1;
  std::string input_ended_message_ = "input ended";
};

}  // namespace qv
