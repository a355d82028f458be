// SPDX-License-Identifier: MIT
#include "platform/pictures/terminal_probe.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/program/signals.h"

namespace qv {

const char* ProtocolName(PictureProtocol protocol) {
  switch (protocol) {
    case PictureProtocol::kKitty: return "kitty";
    case PictureProtocol::kSixel: return "sixel";
    case PictureProtocol::kIterm2: return "iterm2";
    case PictureProtocol::kNone: break;
  }
  return "none";
}

bool InMultiplexer(const char* term, const char* tmux, const char* sty) {
  const std::string_view type = term ? term : "";
  if (type.substr(0, 6) == "screen" || type.substr(0, 4) == "tmux") return true;
  return (tmux != nullptr && *tmux != '\0') || (sty != nullptr && *sty != '\0');
}

std::string GraphicsQueries(bool multiplexer) {
  std::string q = "\x1b\\";  // ends a string (an image, a title) left unfinished
  if (!multiplexer) {
    q += kEndKittyUpload;
    q += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";  // kitty graphics: a 1 x 1 image, only checked
  }
  q += "\x1b[16t";  // cell size in pixels
  q += "\x1b[14t";  // text area in pixels
  q += "\x1b[>0q";  // name and version
  q += "\x1b[5n";   // status report
  q += "\x1b[c";    // device attributes
  return q;
}

namespace {

// The numbers of an answer, separated by ';' (an empty one counts as 0).
std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers(1, 0);
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& n = numbers.back();
      if (n < 100000) n = n * 10 + (c - '0');
    }
  }
  return numbers;
}

}  // namespace

bool TakeGraphicsAnswer(std::string_view answer, TerminalGraphics& info) {
  if (answer.substr(0, 3) == "\x1b_G") {
    // OK; or EILSEQ, the answer of a terminal whose last upload was cut off
    // (the query was taken for more of it): it speaks the protocol all the
    // same.
    const size_t semi = answer.find(';');
    if (answer.find("i=31") < semi && semi != std::string_view::npos) {
      const std::string_view status = answer.substr(semi + 1);
      if (status.substr(0, 2) == "OK" || status.substr(0, 6) == "EILSEQ") info.kitty = true;
    }
    return false;
  }
  if (answer.substr(0, 4) == "\x1bP>|") {
    const size_t end = answer.find('\x1b', 4);
    info.version = std::string(answer.substr(4, end == std::string_view::npos ? std::string_view::npos : end - 4));
    return false;
  }
  if (answer.size() < 3 || answer.substr(0, 2) != "\x1b[") return false;
  const char final_byte = answer.back();
  const std::string_view body = answer.substr(2, answer.size() - 3);
  if (final_byte == 'c' && !body.empty() && body[0] == '?') {
    info.answered = true;
    const std::vector<int> numbers = Numbers(body.substr(1));
    // The first number is the terminal's class; 4 among the rest is sixel.
    info.sixel = std::find(numbers.begin() + 1, numbers.end(), 4) != numbers.end();
    return true;
  }
  if (final_byte == 'n' && body == "0") {
    info.status_reports = true;
  } else if (final_byte == 't') {
    const std::vector<int> n = Numbers(body);
    if (n.size() == 3 && n[0] == 6) {
      info.cell_height = n[1];
      info.cell_width = n[2];
    } else if (n.size() == 3 && n[0] == 4) {
      info.height_px = n[1];
      info.width_px = n[2];
    }
  }
  return false;
}

bool TerminalDenies(const TerminalGraphics& info, PictureProtocol protocol) {
  if (info.multiplexer && protocol != PictureProtocol::kSixel) return true;
  if (!info.answered) return false;
  switch (protocol) {
    case PictureProtocol::kKitty: return !info.kitty;
    case PictureProtocol::kSixel: return !info.sixel;
    case PictureProtocol::kIterm2:
    case PictureProtocol::kNone: break;
  }
  return false;
}

bool SixelDrawsOver(const TerminalGraphics& info) { return info.version.rfind("XTerm(", 0) == 0; }

bool TerminalLink::TakeResize() { return TakeResized(); }

bool TerminalLink::Write(std::string_view bytes, int wait_ms, size_t* written) {
  const int fd = terminal_.OutputFd();
  const uint64_t deadline = Millis() + static_cast<uint64_t>(std::max(wait_ms, 0));
  size_t done = 0;
  while (done < bytes.size() && !gone_) {
    pollfd p{fd, POLLOUT, 0};
    int timeout = -1;
    if (wait_ms >= 0) {
      const uint64_t now = Millis();
      timeout = now >= deadline ? 0 : static_cast<int>(deadline - now);
    }
    const int r = ::poll(&p, 1, timeout);
    if (r < 0) {
      if (errno == EINTR) continue;
      gone_ = true;
      break;
    }
    if (r == 0) break;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
      gone_ = true;
      break;
    }
    // Small pieces, so that a write the terminal is ready for ends soon.
    if (!BeginTerminalWrite()) {
      gone_ = true;  // the terminal is being put back
      break;
    }
    const ssize_t n = ::write(fd, bytes.data() + done, std::min<size_t>(bytes.size() - done, 4096));
    EndTerminalWrite();
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      gone_ = true;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (written) *written = done;
  return !gone_;
}

bool TerminalLink::Wait(int ms, bool for_output) {
  pollfd fds[2] = {{terminal_.WaitFd(), POLLIN, 0}, {terminal_.OutputFd(), POLLOUT, 0}};
  return ::poll(fds, for_output ? 2 : 1, std::max(ms, 0)) > 0;
}

uint64_t TerminalLink::Millis() { return static_cast<uint64_t>(MonotonicMs()); }

TerminalGraphics ProbeTerminalGraphics(PictureTerminal& terminal, int timeout_ms, bool multiplexer) {
  TerminalGraphics info;
  info.multiplexer = multiplexer;
  bool done = false;
  terminal.SetReplyListener([&](std::string_view answer) { done = TakeGraphicsAnswer(answer, info) || done; });
  if (terminal.Write(GraphicsQueries(multiplexer), timeout_ms, nullptr)) {
    const uint64_t deadline = terminal.Millis() + static_cast<uint64_t>(timeout_ms);
    terminal.ReadInput();
    while (!done) {
      const uint64_t now = terminal.Millis();
      if (now >= deadline) break;
      terminal.Wait(static_cast<int>(deadline - now), false);
      terminal.ReadInput();
    }
  }
  // Answers that come later are dropped by the key decoder, never taken
  // for keys.
  terminal.SetReplyListener(nullptr);
  return info;
}

PictureProtocol ChooseProtocol(const TerminalGraphics& info, unsigned environment) {
  if (info.multiplexer) environment = 0;
  if (info.kitty || (!info.answered && (environment & ProtocolBit(PictureProtocol::kKitty))))
    return PictureProtocol::kKitty;
  if (environment & ProtocolBit(PictureProtocol::kIterm2)) return PictureProtocol::kIterm2;
  if (info.sixel || (!info.answered && (environment & ProtocolBit(PictureProtocol::kSixel))))
    return PictureProtocol::kSixel;
  return PictureProtocol::kNone;
}

}  // namespace qv
