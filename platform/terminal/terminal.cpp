#include "platform/terminal/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <clocale>
#include <langinfo.h>

#include "common/cp437.h"
#include "platform/program/control.h"
#include "platform/graphics/ega.h"
#include "platform/program/signals.h"

namespace qv {

// ---- key decoding ----------------------------------------------------------

namespace {

// The key for the final byte of "ESC [ ... X" or "ESC O X".
uint8_t ScanForLetter(char c) {
  switch (c) {
    case 'A': return kScanUp;
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    case 'P': return kScanF1;
    case 'Q': return kScanF2;
    case 'R': return kScanF3;
    case 'S': return kScanF4;
    default: return 0;
  }
}

// The key for "ESC [ n ~".
uint8_t ScanForNumber(int n) {
  switch (n) {
    case 1: case 7: return kScanHome;
    case 2: return kScanIns;
    case 3: return kScanDel;
    case 4: case 8: return kScanEnd;
    case 5: return kScanPgUp;
    case 6: return kScanPgDn;
    case 11: return kScanF1;
    case 12: return kScanF2;
    case 13: return kScanF3;
    case 14: return kScanF4;
    case 15: return kScanF5;
    case 17: return kScanF6;
    case 18: return kScanF7;
    case 19: return kScanF8;
    case 20: return kScanF9;
    case 21: return kScanF10;
    case 23: return kScanF11;
    case 24: return kScanF12;
    default: return 0;
  }
}

// The scan code of Alt with a key, as the old keyboard gave it: the letters
// by their place on the keyboard, the digit row, and 0 for the rest.
uint8_t ScanForAlt(char c) {
  static constexpr const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t kFirst[] = {16, 30, 44};
  const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (int r = 0; r < 3; ++r)
    for (int i = 0; kRows[r][i] != '\0'; ++i)
      if (kRows[r][i] == lower) return static_cast<uint8_t>(kFirst[r] + i);
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(120 + (c - '1'));
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return 0;
}

bool OneOf(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 0;
  if (lead >= 0xC2) return 2;
  return 0;
}

}  // namespace

size_t KeyDecoder::DecodeOne(bool final, KeyQueue& out) {
  const std::string& p = pending_;
  const auto b = static_cast<uint8_t>(p[0]);
  const bool after_cr = last_was_cr_;
  last_was_cr_ = false;

  if (b == 0x1b) {
    if (p.size() == 1) {
      if (!final) return 0;
      out.Push(27);
      return 1;
    }
    if (OneOf("P_]^X", p[1])) {  // a string answer: DCS, APC, OSC, PM, SOS
      if (const size_t length = StringReplyLength()) {
        Reply(length);
        return length;
      }
      if (!final) return 0;
      // Never ended: it was Alt with that key, and ordinary keys after.
      out.PushExtended(ScanForAlt(p[1]));
      return 2;
    }
    if (p[1] == 'O') {  // ESC O X
      if (p.size() < 3) {
        if (!final) return 0;
        out.PushExtended(ScanForAlt('O'));  // nothing followed: Alt-O
        return 2;
      }
      if (uint8_t scan = ScanForLetter(p[2])) out.PushExtended(scan);
      return 3;
    }
    if (p[1] == '[') {  // ESC [ params final
      if (p.size() >= 3 && p[2] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
        if (p.size() < 4) return final ? p.size() : 0;
        if (p[3] >= 'A' && p[3] <= 'E') out.PushExtended(static_cast<uint8_t>(kScanF1 + (p[3] - 'A')));
        return 4;
      }
      size_t i = 2;
      while (i < p.size() && static_cast<uint8_t>(p[i]) >= 0x20 && static_cast<uint8_t>(p[i]) <= 0x3F) ++i;
      if (i == p.size()) return final ? p.size() : 0;  // cut off: dropped when it never ends
      const char fin = p[i];
      const bool answer = OneOf("<=>?", p[2]) || OneOf("cnt", fin);
      if (answer) {
        Reply(i + 1);
      } else if (fin == '~') {
        int n = 0;
        for (size_t k = 2; k < i && p[k] >= '0' && p[k] <= '9'; ++k) n = n * 10 + (p[k] - '0');
        if (uint8_t scan = ScanForNumber(n)) out.PushExtended(scan);
      } else if (uint8_t scan = ScanForLetter(fin)) {
        out.PushExtended(scan);
      }
      return i + 1;  // unknown sequences are dropped whole
    }
    if (static_cast<uint8_t>(p[1]) >= 0x20 && static_cast<uint8_t>(p[1]) < 0x7F) {
      out.PushExtended(ScanForAlt(p[1]));  // Esc and a key together: Alt with that key
      return 2;
    }
    out.Push(27);  // Esc followed by a control key
    return 1;
  }
  if (b == 3) {
    RequestBreak();
    return 1;
  }
  if (b == 13) {
    out.Push(13);
    last_was_cr_ = true;
    return 1;
  }
  if (b == 10) {
    if (!after_cr) out.Push(13);
    return 1;
  }
  if (b == 127 || b == 8) {
    out.Push(8);
    return 1;
  }
  if (b == 0) return 1;  // would read as the start of an extended key
  if (b < 0x80) {
    out.Push(b);
    return 1;
  }
  if (!utf8_) {  // the locale's own single bytes: kept where they are code page 437
    if (cp437_) out.Push(b);
    return 1;
  }
  const size_t len = Utf8Length(b);
  if (len == 0) return 1;
  if (p.size() < len) return final ? p.size() : 0;
  char32_t cp = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (size_t k = 1; k < len; ++k) {
    const auto c = static_cast<uint8_t>(p[k]);
    if ((c & 0xC0) != 0x80) return k;  // broken sequence: skip what was read
    cp = (cp << 6) | (c & 0x3F);
  }
  PushTypedCharacter(cp, out);
  return len;
}

size_t KeyDecoder::StringReplyLength() const {
  for (size_t i = 2; i < pending_.size(); ++i) {
    if (pending_[i] == '\a') return i + 1;
    if (pending_[i] == '\x1b' && i + 1 < pending_.size() && pending_[i + 1] == '\\') return i + 2;
  }
  return 0;
}

void KeyDecoder::Reply(size_t length) {
  if (on_reply_) on_reply_(std::string_view(pending_.data(), length));
}

void KeyDecoder::Feed(std::string_view bytes, KeyQueue& out) {
  pending_.append(bytes);
  while (!pending_.empty()) {
    size_t used = DecodeOne(false, out);
    if (used == 0) break;
    pending_.erase(0, used);
  }
}

void KeyDecoder::Expire(KeyQueue& out) {
  while (!pending_.empty()) {
    size_t used = DecodeOne(true, out);
    pending_.erase(0, used == 0 ? pending_.size() : used);
  }
}

// ---- drawing ---------------------------------------------------------------

namespace {

// EGA numbers count blue, green, red from bit 0; the terminal's count red,
// green, blue.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendRgb(std::string& s, uint32_t rgb) {
  s += std::to_string((rgb >> 16) & 0xFF) + ";" + std::to_string((rgb >> 8) & 0xFF) + ";" +
       std::to_string(rgb & 0xFF);
}

}  // namespace

ColourMode ColourModeFromEnv(const char* colorterm) {
  if (colorterm && (std::strstr(colorterm, "truecolor") || std::strstr(colorterm, "24bit")))
    return ColourMode::kTrueColour;
  return ColourMode::kAnsi16;
}

std::string SgrFor(TextAttr attr, TextAttr normal, ColourMode mode) {
  std::string s = "\x1b[0";
  if (attr.blink) s += ";5";
  if (attr.fg == normal.fg && attr.bg == normal.bg) return s + "m";
  if (mode == ColourMode::kTrueColour) {
    s += ";38;2;";
    AppendRgb(s, TextColourRgb(attr.fg));
    s += ";48;2;";
    AppendRgb(s, TextColourRgb(attr.bg & 7));
  } else {
    const int fg = attr.fg & 15;
    s += ";" + std::to_string(fg < 8 ? 30 + kAnsiOf[fg] : 90 + kAnsiOf[fg - 8]);
    s += ";" + std::to_string(40 + kAnsiOf[attr.bg & 7]);
  }
  return s + "m";
}

GlyphMode GlyphModeForCharset(std::string_view charset) {
  std::string upper;
  for (char c : charset) upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  if (upper == "UTF-8" || upper == "UTF8") return GlyphMode::kUtf8;
  if (upper == "IBM437" || upper == "CP437" || upper == "437") return GlyphMode::kCp437;
  return GlyphMode::kAscii;
}

void ScreenPainter::AppendGlyph(std::string& out, uint8_t ch) const {
  switch (glyphs_) {
    case GlyphMode::kUtf8: {
      const char32_t cp = Cp437ToUnicode(ch);
      AppendUtf8(out, cp == 0 ? U' ' : cp);
      break;
    }
    case GlyphMode::kCp437:
      // Control bytes would act on the terminal: their look-alikes instead.
      out.push_back(ch < 0x20 || ch == 0x7F ? Cp437ToAscii(ch) : static_cast<char>(ch));
      break;
    case GlyphMode::kAscii: out.push_back(Cp437ToAscii(ch)); break;
  }
}

std::string ScreenPainter::Paint(const Console& console) {
  std::string cells;
  if (!valid_) cells = "\x1b[0m\x1b[H\x1b[2J";
  bool have_attr = false;
  TextAttr attr;
  int cx = 0, cy = 0;  // where the terminal's cursor is, 0 when unknown
  for (int y = 1; y <= kConsoleRows; ++y) {
    for (int x = 1; x <= kConsoleCols; ++x) {
      const Cell& cell = console.At(x, y);
      Cell& shown = shown_[static_cast<size_t>((y - 1) * kConsoleCols + (x - 1))];
      if (valid_ && shown == cell) continue;
      if (cx != x || cy != y) cells += "\x1b[" + std::to_string(y) + ";" + std::to_string(x) + "H";
      if (!have_attr || !(attr == cell.attr)) {
        cells += SgrFor(cell.attr, console.Normal(), mode_);
        attr = cell.attr;
        have_attr = true;
      }
      AppendGlyph(cells, cell.ch);
      shown = cell;
      cx = x < kConsoleCols ? x + 1 : 0;  // after column 80 the terminal's cursor is in doubt
      cy = y;
    }
  }
  const bool redraw = !valid_;
  valid_ = true;
  const bool moved = cursor_x_ != console.WhereX() || cursor_y_ != console.WhereY();
  if (cells.empty() && !moved && !redraw) return {};
  cursor_x_ = console.WhereX();
  cursor_y_ = console.WhereY();
  std::string out;
  if (!cells.empty()) out = "\x1b[?25l" + cells + "\x1b[0m";
  out += "\x1b[" + std::to_string(cursor_y_) + ";" + std::to_string(cursor_x_) + "H";
  if (!cells.empty()) out += "\x1b[?25h";
  return out;
}

// ---- the terminal ----------------------------------------------------------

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
  const int64_t end = MonotonicMs() + kDrainMs;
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

void SetDrainRepliesOnRestore(bool drain) noexcept { g_drain = drain ? 1 : 0; }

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

std::unique_ptr<Terminal> Terminal::Open(std::string_view program, std::string& problem, int in_fd, int out_fd) {
  problem = TerminalSizeProblem(out_fd, program);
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
    Output("\x1b[0m\x1b[H\x1b[2J" + notice);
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
