#include "platform/pictures/terminal_probe.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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

const char kGraphicsQueries[] =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"  // kitty graphics: a 1 x 1 image, only checked
    "\x1b[16t"                                     // cell size in pixels
    "\x1b[14t"                                     // text area in pixels
    "\x1b[5n"                                      // status report
    "\x1b[c";                                      // device attributes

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
    if (answer.find("i=31") != std::string_view::npos && answer.find(";OK") != std::string_view::npos)
      info.kitty = true;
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

TerminalGraphics ProbeTerminalGraphics(PictureTerminal& terminal, int timeout_ms) {
  TerminalGraphics info;
  bool done = false;
  terminal.SetReplyListener([&](std::string_view answer) { done = TakeGraphicsAnswer(answer, info) || done; });
  if (terminal.Write(kGraphicsQueries, timeout_ms, nullptr)) {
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
  if (info.kitty || (!info.answered && (environment & ProtocolBit(PictureProtocol::kKitty))))
    return PictureProtocol::kKitty;
  if (environment & ProtocolBit(PictureProtocol::kIterm2)) return PictureProtocol::kIterm2;
  if (info.sixel || (!info.answered && (environment & ProtocolBit(PictureProtocol::kSixel))))
    return PictureProtocol::kSixel;
  return PictureProtocol::kNone;
}

}  // namespace qv
