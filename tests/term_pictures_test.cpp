// SPDX-License-Identifier: MIT
// Pictures in the terminal: what the terminal's answers say, where the
// picture goes, the display that sends only what changed at the terminal's
// pace (on a terminal the test plays, whose screen is put together from what
// was sent and compared with the page as scaled), and the encoders, whose
// output is decoded again and compared with what went in.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "chart/draw/chart_screen.h"
#include "chart/draw/fanfare.h"
#include "chart/draw/intro.h"
#include "platform/graphics/sharp_scale.h"
#include "platform/pictures/chafa/chafa_encoder.h"
#include "platform/pictures/sixel_layers.h"
#include "platform/pictures/terminal_pictures.h"
#include "support/kitty_command.h"
#include "tests/draw_support.h"

namespace qv {
namespace {

// ---- what the terminal says ------------------------------------------------

TEST(TerminalGraphics, AnswersSayWhatTheTerminalShows) {
  // Each case feeds its answers in the order given, then asks which protocol is chosen for the
  // given environment; `environment` is a mask of ProtocolBit values, 0 when the environment names
  // no terminal.
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    unsigned environment;
    PictureProtocol want;
  };
  // These masks stand for what the environment named; they are only combined with answers in
  // ChooseProtocol, never fed to TakeGraphicsAnswer.
  const unsigned kitty_env = ProtocolBit(PictureProtocol::kKitty);
  const unsigned iterm_env = ProtocolBit(PictureProtocol::kIterm2);
  const Case cases[] = {
      {"xterm as a VT340",
       {"\x1bP>|XTerm(379)\x1b\\", "\x1b[0n", "\x1b[?63;1;2;4;6;9;15;16;22;28c"},
       0,
       PictureProtocol::kSixel},
      {"mlterm",
       {"\x1b[4;770;1000t", "\x1b[6;22;10t", "\x1b[?63;1;2;3;4;6;7;15;18;22;29c"},
       0,
       PictureProtocol::kSixel},
      {"kitty", {"\x1b_Gi=31;OK\x1b\\", "\x1b[6;20;9t", "\x1b[?62;c"}, kitty_env, PictureProtocol::kKitty},
      {"kitty left mid-upload by another program",
       {"\x1b_Gi=31;EILSEQ:More payload loading refers to non-existent image\x1b\\", "\x1b[?62;c"},
       0,
       PictureProtocol::kKitty},
      {"an answer for another image", {"\x1b_Gi=7;OK\x1b\\", "\x1b[?62;c"}, 0, PictureProtocol::kNone},
      {"kitty query refused", {"\x1b_Gi=31;ENOTSUPPORTED:\x1b\\", "\x1b[?62;c"}, 0, PictureProtocol::kNone},
      {"plain xterm", {"\x1b[?64;1;2;6;9;15;18;21;22c"}, 0, PictureProtocol::kNone},
      {"the Linux console", {"\x1b[?6c"}, 0, PictureProtocol::kNone},
      {"class 4 is not sixel", {"\x1b[?4;6c"}, 0, PictureProtocol::kNone},
      {"iTerm2 named by the environment", {"\x1b[?62;4c"}, iterm_env, PictureProtocol::kIterm2},
      {"kitty named, no answer at all", {}, kitty_env, PictureProtocol::kKitty},
      {"kitty named, but the terminal says no", {"\x1b[?62;c"}, kitty_env, PictureProtocol::kNone},
      {"silence", {}, 0, PictureProtocol::kNone},
  };
  // A fresh TerminalGraphics per case, so no answer carries over from one case to the next.
  for (const Case& c : cases) {
    TerminalGraphics info;
    bool closed = false;
    // The call is put before `|| closed` so that it runs for every answer; written the other way,
    // short-circuiting would skip every answer after the first one that closed the exchange.
    for (const std::string& a : c.answers) closed = TakeGraphicsAnswer(a, info) || closed;
    // The test expects TakeGraphicsAnswer to report true for some answer exactly when
    // info.answered ends up set, so the return value and the flag must agree.
    EXPECT_EQ(closed, info.answered) << c.name;
    EXPECT_EQ(ChooseProtocol(info, c.environment), c.want) << c.name;
  }
  // A separate gathering with no device attributes answer, to check each field each answer fills:
  // "6;20;9t" gives cell height 20 and width 9 (height first), and "4;700;900t" gives a text area
  // 700 high and 900 wide.
  TerminalGraphics info;
  TakeGraphicsAnswer("\x1b[6;20;9t", info);
  TakeGraphicsAnswer("\x1b[4;700;900t", info);
  TakeGraphicsAnswer("\x1b[0n", info);
  TakeGraphicsAnswer("\x1bP>|XTerm(379)\x1b\\", info);
  EXPECT_EQ(info.cell_width, 9);
  EXPECT_EQ(info.cell_height, 20);
  EXPECT_EQ(info.width_px, 900);
  EXPECT_EQ(info.height_px, 700);
  EXPECT_TRUE(info.status_reports);
  EXPECT_EQ(info.version, "XTerm(379)");
}

// TerminalDenies is expected to say yes only where the terminal answered and its answers leave the
// protocol out; a terminal that says nothing denies nothing, and iTerm2 is never denied outside a
// multiplexer because no answer is asked of it.
TEST(TerminalGraphics, WhatTheTerminalDeniesAndWhatItDrawsOver) {
  TerminalGraphics silent;
  TerminalGraphics xterm;
  for (const char* a : {"\x1bP>|XTerm(379)\x1b\\", "\x1b[?63;1;2;4;6;9;15;16;22;28c"}) TakeGraphicsAnswer(a, xterm);
  TerminalGraphics kitty;
  for (const char* a : {"\x1bP>|kitty(0.26.5)\x1b\\", "\x1b_Gi=31;OK\x1b\\", "\x1b[?62;c"})
    TakeGraphicsAnswer(a, kitty);
  TerminalGraphics tmux;
  tmux.multiplexer = true;
  for (const char* a : {"\x1bP>|tmux 3.3a\x1b\\", "\x1b[?1;2c"}) TakeGraphicsAnswer(a, tmux);
  // Copied from `tmux` so both states stay available; the extra device attributes answer lists 4,
  // which is what turns sixel from denied to allowed.
  TerminalGraphics tmux_sixel = tmux;  // a tmux built to show sixel
  TakeGraphicsAnswer("\x1b[?1;2;4c", tmux_sixel);
  struct Case {
    const char* name;
    const TerminalGraphics& info;
    PictureProtocol protocol;
    bool denied;
  };
  const Case cases[] = {
      {"sixel in xterm", xterm, PictureProtocol::kSixel, false},
      {"kitty in xterm", xterm, PictureProtocol::kKitty, true},
      {"sixel in kitty", kitty, PictureProtocol::kSixel, true},
      {"kitty in kitty", kitty, PictureProtocol::kKitty, false},
      {"sixel in tmux", tmux, PictureProtocol::kSixel, true},
      {"sixel in a tmux that shows it", tmux_sixel, PictureProtocol::kSixel, false},
      {"kitty in tmux", tmux, PictureProtocol::kKitty, true},
      {"iTerm2 in tmux", tmux, PictureProtocol::kIterm2, true},
      {"iTerm2 cannot be asked about", xterm, PictureProtocol::kIterm2, false},
      {"a terminal that says nothing", silent, PictureProtocol::kSixel, false},
      {"a terminal that says nothing", silent, PictureProtocol::kKitty, false},
  };
  // The message names the case because two cases share the same name and differ only in protocol.
  for (const Case& c : cases) EXPECT_EQ(TerminalDenies(c.info, c.protocol), c.denied) << c.name;
  // In a multiplexer the outer terminal's environment counts for nothing.
  const unsigned outer = ProtocolBit(PictureProtocol::kKitty) | ProtocolBit(PictureProtocol::kIterm2);
  // With tmux, even an environment naming kitty and iTerm2 yields kNone; the sixel-capable tmux
  // yields kSixel from its own answer alone.
  EXPECT_EQ(ChooseProtocol(tmux, outer), PictureProtocol::kNone);
  EXPECT_EQ(ChooseProtocol(tmux_sixel, outer), PictureProtocol::kSixel);
  // Outside a multiplexer the environment's iTerm2 wins over xterm's sixel answer.
  EXPECT_EQ(ChooseProtocol(xterm, ProtocolBit(PictureProtocol::kIterm2)), PictureProtocol::kIterm2);
  // Only the xterm answers make SixelDrawsOver true here; kitty and a silent terminal give false.
  EXPECT_TRUE(SixelDrawsOver(xterm));
  EXPECT_FALSE(SixelDrawsOver(kitty));
  EXPECT_FALSE(SixelDrawsOver(silent));
}

// Cases for InMultiplexer(TERM, TMUX, STY): a screen- or tmux-style TERM, or a non-empty TMUX or
// STY, is expected to count; empty strings and a missing TERM are not.
TEST(TerminalGraphics, MultiplexersGetNoKittyQuery) {
  struct Case {
    const char* term;
    const char* tmux;
    const char* sty;
    bool multiplexer;
  };
  const Case cases[] = {
      {"xterm-256color", nullptr, nullptr, false},
      {"screen-256color", nullptr, nullptr, true},
      {"screen", nullptr, nullptr, true},
      {"tmux-256color", nullptr, nullptr, true},
      {"xterm", "/tmp/tmux-0/default,1,0", nullptr, true},
      {"xterm", nullptr, "1234.pts-0.host", true},
      {"xterm", "", "", false},
      {nullptr, nullptr, nullptr, false},
  };
  // The null TERM is printed as "(none)" because streaming a null char pointer is undefined.
  for (const Case& c : cases)
    EXPECT_EQ(InMultiplexer(c.term, c.tmux, c.sty), c.multiplexer) << (c.term ? c.term : "(none)");
  // GraphicsQueries(true) is the text sent inside a multiplexer, GraphicsQueries(false) the one
  // sent elsewhere.
  const std::string plain = GraphicsQueries(false);
  const std::string muxed = GraphicsQueries(true);
  // No APC introducer at all in the multiplexer's queries, so the kitty query cannot appear there.
  EXPECT_EQ(muxed.find("\x1b_"), std::string::npos) << "nothing a multiplexer takes for a title";
  // What a program left half sent is ended before anything is asked.
  EXPECT_EQ(plain.rfind("\x1b\\", 0), 0u);
  EXPECT_EQ(muxed.rfind("\x1b\\", 0), 0u);
  // A kitty command with m=0 and no payload, which ends any chunked upload left open, must come
  // before the a=q query, as the "kitty left mid-upload" answer above depends on.
  const size_t ended = plain.find("\x1b_Gq=2,m=0;\x1b\\");
  ASSERT_NE(ended, std::string::npos);
  EXPECT_LT(ended, plain.find("a=q"));
  // Every terminal answers the device attributes: they come last.
  for (const std::string& q : {plain, muxed}) EXPECT_EQ(q.substr(q.size() - 3), "\x1b[c");
}

// CellSizeFor cases, in order of precedence: the cell size answer, then the tty's pixel size, then
// the text area answer, else an unmeasured 8 x 16.
TEST(TerminalGraphics, CellSizeFromWhatIsTold) {
  struct Case {
    const char* name;
    TerminalSize size;
    TerminalGraphics info;
    CellSize want;
  };
  TerminalGraphics told_cell;
  told_cell.cell_width = 9;
  told_cell.cell_height = 20;
  TerminalGraphics told_area;
  told_area.width_px = 1000;
  told_area.height_px = 770;
  // Traced: 604 / 100 columns is 6.04 and 459 / 35 rows is 13.1, so 6 x 13 with the leftover
  // pixels taken as borders; 1000 / 100 is 10 and 770 / 35 is 22.
  const Case cases[] = {
      {"the cell size answer wins", {100, 35, 604, 459}, told_cell, {9, 20, true}},
      {"the tty's pixels, borders dropped", {100, 35, 604, 459}, {}, {6, 13, true}},
      {"the text area answer", {100, 35, 0, 0}, told_area, {10, 22, true}},
      {"nothing told", {100, 35, 0, 0}, {}, {8, 16, false}},
  };
  for (const Case& c : cases) {
    const CellSize got = CellSizeFor(c.size, c.info);
    EXPECT_EQ(got.width, c.want.width) << c.name;
    EXPECT_EQ(got.height, c.want.height) << c.name;
    EXPECT_EQ(got.measured, c.want.measured) << c.name;
  }
  // After a resize: the new pixels where told, else the cell known before.
  EXPECT_EQ(CellSizeAfterResize({120, 40, 1080, 800}, {6, 13, true}).width, 9);
  EXPECT_EQ(CellSizeAfterResize({120, 40, 0, 0}, {6, 13, true}).height, 13);
}

// LayoutPicture must give a 4:3 picture inside a canvas of whole cells, centred in the rows left
// over after ReservedRows, for each protocol and size below.
TEST(PictureLayout, TheFourToThreePictureFitsCentredInWholeCells) {
  struct Case {
    const char* name;
    TerminalSize size;
    CellSize cell;
    PictureProtocol protocol;
  };
  const Case cases[] = {
      {"xterm 6 x 13, sixel", {100, 35, 604, 459}, {6, 13, true}, PictureProtocol::kSixel},
      {"xterm at its 80 x 24", {80, 24, 484, 316}, {6, 13, true}, PictureProtocol::kSixel},
      {"xterm 132 x 45, sixel", {132, 45, 796, 589}, {6, 13, true}, PictureProtocol::kSixel},
      {"mlterm 10 x 22, sixel", {100, 36, 1000, 792}, {10, 22, true}, PictureProtocol::kSixel},
      {"cells of 7 x 15, sixel", {90, 30, 630, 450}, {7, 15, true}, PictureProtocol::kSixel},
      {"kitty 9 x 20", {100, 36, 900, 720}, {9, 20, true}, PictureProtocol::kKitty},
      {"kitty at 80 x 24", {80, 24, 720, 480}, {9, 20, true}, PictureProtocol::kKitty},
      {"narrow and tall", {50, 60, 450, 1200}, {9, 20, true}, PictureProtocol::kKitty},
      {"wide terminal, iTerm2", {200, 40, 1600, 640}, {8, 16, true}, PictureProtocol::kIterm2},
      {"huge terminal", {300, 100, 3000, 2200}, {10, 22, true}, PictureProtocol::kKitty},
  };
  for (const Case& c : cases) {
    // Rows kept free under the picture depend on the protocol, and the layout must stay above
    // them.
    const int reserved = ReservedRows(c.protocol);
    const auto l = LayoutPicture(c.size, c.cell, c.protocol);
    // An empty result would mean the terminal was judged too small; every case here must fit.
    ASSERT_TRUE(l) << c.name;
    // 4:3 to a pixel, inside the canvas, the canvas inside the free rows.
    EXPECT_LE(std::abs(l->pic_w * 3 - l->pic_h * 4), 4) << c.name;
    EXPECT_LE(l->pic_w, kMaxPictureWidth) << c.name;
    EXPECT_GE(l->pic_x, 0) << c.name;
    EXPECT_GE(l->pic_y, 0) << c.name;
    EXPECT_LE(l->pic_x + l->pic_w, l->CanvasWidth()) << c.name;
    EXPECT_LE(l->pic_y + l->pic_h, l->CanvasHeight()) << c.name;
    // The canvas is the picture rounded up to cells: less than one cell wider, and less than a
    // cell plus one sixel row of 6 pixels taller.
    EXPECT_LT(l->CanvasWidth() - l->pic_w, c.cell.width) << c.name;
    EXPECT_LT(l->CanvasHeight() - l->pic_h, c.cell.height + 6) << c.name;
    EXPECT_GE(l->col, 0) << c.name;
    EXPECT_GE(l->row, 0) << c.name;
    EXPECT_LE(l->col + l->cols, c.size.cols) << c.name;
    EXPECT_LE(l->row + l->rows, c.size.rows - reserved) << c.name;
    // Centred: the same margins left and right, above and below, but for
    // the reserved rows and a cell's rounding.
    EXPECT_LE(std::abs(2 * l->col + l->cols - c.size.cols), 1) << c.name;
    // Pixel margins above and below the picture; they may differ by the reserved rows, one cell of
    // rounding and one sixel row.
    const int above = l->row * c.cell.height + l->pic_y;
    const int below = c.size.rows * c.cell.height - above - l->pic_h;
    EXPECT_LE(std::abs(above - below), (reserved + 1) * c.cell.height + 6) << c.name;
    // Every part is whole sixel rows, and the last ends inside the canvas.
    EXPECT_EQ(l->row_unit, RowUnit(c.protocol, c.cell.height)) << c.name;
    // For sixel each part spans row_unit cells whose height is a multiple of 6, so parts start on
    // sixel row boundaries; 6 cells of 13 give 78 pixels, 13 sixel rows.
    if (c.protocol == PictureProtocol::kSixel) {
      EXPECT_EQ(l->row_unit * c.cell.height % 6, 0) << c.name;
      // Pixel top of the last part: the last cell row rounded down to a multiple of row_unit, in
      // pixels; that part must end inside the canvas.
      const int last_top = (l->rows - 1) / l->row_unit * l->row_unit * c.cell.height;
      EXPECT_LE(last_top + SixelPartHeight(*l, last_top, l->CanvasHeight() - last_top), l->CanvasHeight()) << c.name;
    }
  }
  // Smallest number of cells whose height is a multiple of 6: 13 needs 6 (78), 22 needs 3 (66), 18
  // needs 1; kitty is not tied to sixel rows and gets 1.
  EXPECT_EQ(RowUnit(PictureProtocol::kSixel, 13), 6);
  EXPECT_EQ(RowUnit(PictureProtocol::kSixel, 22), 3);
  EXPECT_EQ(RowUnit(PictureProtocol::kSixel, 18), 1);
  EXPECT_EQ(RowUnit(PictureProtocol::kKitty, 13), 1);
  // xterm's default 80 x 24 gets the picture the pixels allow.
  EXPECT_GE(LayoutPicture({80, 24, 484, 316}, {6, 13, true}, PictureProtocol::kSixel)->pic_h, 23 * 13 - 5);
  // 20 x 5 cells of 4 x 16 is 80 x 80 pixels, and no layout is given.
  EXPECT_FALSE(LayoutPicture({20, 5, 80, 80}, {4, 16, true}, PictureProtocol::kKitty));  // too small to read
}

// ---- the display, on a terminal the test plays -----------------------------

class PlayedTerminal : public PictureTerminal {
 public:
  // Takes what there is room for; waits (in its own time) up to `wait_ms`
  // for the room to take the rest.
  bool Write(std::string_view bytes, int wait_ms, size_t* written) override {
    // Each waited millisecond adds `refill` bytes of room: with room 100, refill 100, 350 bytes
    // and wait_ms 5, three milliseconds pass and room reaches 400.
    for (int waited = 0; room != std::string::npos && room < bytes.size() && waited < wait_ms; ++waited) {
      ++now;
      room += refill;
    }
    // Only what fits is taken; the rest is left to the caller, who learns how much went through
    // `written`.
    const size_t n = std::min(bytes.size(), room);
    if (room != std::string::npos) room -= n;
    output.append(bytes.substr(0, n));
    if (written) *written = n;
    // Each status query found in the output from `answered_upto` on is answered with "0n" once;
    // moving `answered_upto` past the query keeps it from being answered again on the next Write.
    if (answers_status) {
      for (size_t at = output.find("\x1b[5n", answered_upto); at != std::string::npos;
           at = output.find("\x1b[5n", at + 1)) {
        input.push_back("\x1b[0n");
        answered_upto = at + 4;
      }
    }
    return true;
  }
  // The input is swapped out first, so a listener that writes (and so queues more answers) does
  // not change the vector being walked.
  void ReadInput() override {
    std::vector<std::string> arrived;
    arrived.swap(input);
    for (const std::string& a : arrived)
      if (listener) listener(a);
  }
  // Time passes; a terminal that was full takes `refill` more bytes a
  // millisecond.
  bool Wait(int ms, bool for_output) override {
    // Waiting for output advances at most 1 ms, so a writer waiting for room gets control back
    // each millisecond; waiting for input lets the whole time pass.
    const int passed = for_output ? std::min(ms, 1) : ms;
    now += static_cast<uint64_t>(passed);
    if (room != std::string::npos) room += refill * static_cast<size_t>(passed);
    return false;
  }
  void SetReplyListener(std::function<void(std::string_view)> l) override { listener = std::move(l); }
  // `forgotten` counts releases only, so one open and one close give 1.
  void HoldTextScreen(bool hold) override {
    held = hold;
    forgotten += hold ? 0 : 1;
  }
  void SetRestorePrefix(const char* bytes) override { restore_prefix = bytes; }
  TerminalSize Size() const override { return size; }
  // Reports a resize once and clears the flag.
  bool TakeResize() override { return std::exchange(resized, false); }
  uint64_t Millis() override { return now; }
  // Test-only: changes the size and marks a resize for the display's next TakeResize.
  void Resize(TerminalSize to) {
    size = to;
    resized = true;
  }

  std::string output;
  size_t room = std::string::npos;  // what the terminal takes before it is full
  size_t refill = 100;
  bool answers_status = false;  // answers each status query at once
  // Offset in `output` just past the last status query answered.
  size_t answered_upto = 0;
  std::vector<std::string> input;
  std::function<void(std::string_view)> listener;
  int forgotten = 0;  // times the text screen was let go
  bool held = false;
  const char* restore_prefix = nullptr;
  TerminalSize size{100, 35, 604, 459};
  bool resized = false;
  // Milliseconds on the virtual clock; tests read it to measure how long the display waited.
  uint64_t now = 1000;
};

// Notes every picture asked for, with its pixels; its bytes are "<picture
// N>" (N its place in the log) and a dot a pixel column, or for kitty an
// image sent under its number.
struct Encoded {
  int width, height, cols, rows;
  uint32_t id;
  std::vector<uint32_t> pixels;
};
// The text PlayedScreen looks for; N is the index of the picture in the log.
std::string Mark(size_t n) { return "<picture " + std::to_string(n) + ">"; }
// Stands in for a real encoder: logs the pixels and writes a mark plus one run of dots per pixel
// column, so output size grows with width and bytes_per_pixel_row makes pictures as costly as a
// test needs.
class NotingEncoder : public PictureEncoder {
 public:
  NotingEncoder(PictureProtocol protocol, std::vector<Encoded>& log, size_t bytes_per_pixel_row = 1)
      : protocol_(protocol), log_(log), bytes_per_row_(bytes_per_pixel_row) {}
  PictureProtocol Protocol() const override { return protocol_; }
  void Encode(const uint32_t* pixels, int width, int height, int stride, int cols, int rows, uint32_t id,
              std::string& out) override {
    Encoded e{width, height, cols, rows, id, {}};
    // Rows are taken at `stride` apart from the caller's buffer, dropping anything past `width`.
    for (int y = 0; y < height; ++y)
      e.pixels.insert(e.pixels.end(), pixels + static_cast<size_t>(y) * static_cast<size_t>(stride),
                      pixels + static_cast<size_t>(y) * static_cast<size_t>(stride) + width);
    // log_.size() before the push is the index this entry will get, so the mark names it.
    const std::string body = Mark(log_.size()) + std::string(static_cast<size_t>(width) * bytes_per_row_, '.');
    if (protocol_ == PictureProtocol::kKitty) {
      // For kitty the body goes inside a transmit command under the given id; PlayedScreen later
      // maps that id to the log entry through the mark inside it.
      out += "\x1b_Ga=t,i=" + std::to_string(id) + ",q=2;" + body + "\x1b\\";
    } else {
      out += body;
    }
    log_.push_back(std::move(e));
  }

 private:
  PictureProtocol protocol_;
  std::vector<Encoded>& log_;
  size_t bytes_per_row_;
};

// Searching again from at + 1 counts overlapping matches too.
int Count(const std::string& text, std::string_view what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Paints a sixel image (as a terminal would) into 0xRRGGBB pixels; pixels
// it does not set are 0xDEADBEEF.
struct SixelPicture {
  // width and height come from the raster attributes; `colours` counts colour definitions read,
  // not distinct colours.
  int width = 0, height = 0;
  bool transparent = false;  // P2 = 1
  std::vector<uint32_t> pixels;
  int colours = 0;
};
constexpr uint32_t kUnset = 0xDEADBEEF;
// Decodes only what the encoders here write: raster attributes, colour definitions, '$', '-',
// repeats and sixel characters; anything else is treated as a sixel character.
std::optional<SixelPicture> DecodeSixel(std::string_view s) {
  // Must start with ESC P and end with ESC \, else nothing is returned.
  if (s.substr(0, 2) != "\x1bP" || s.substr(s.size() - 2) != "\x1b\\") return std::nullopt;
  size_t i = s.find('q');
  if (i == std::string_view::npos) return std::nullopt;
  SixelPicture pic;
  // Transparency is read from the parameters between ESC P and 'q' containing ";1;".
  pic.transparent = s.substr(2, i - 2).find(";1;") != std::string_view::npos;
  ++i;
  // Reads decimal digits at i, moving i past them; 0 when there are none.
  auto number = [&]() {
    int n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
    return n;
  };
  std::map<int, uint32_t> palette;
  int colour = 0, x = 0, band = 0;
  // Stops short of the two terminator bytes.
  while (i < s.size() - 2) {
    const char c = s[i];
    // Raster attributes give four numbers; the third and fourth are the width and height, and
    // every pixel is reset to kUnset so what is never set can be told apart.
    if (c == '"') {
      ++i;
      int v[4];
      for (int k = 0; k < 4; ++k) {
        v[k] = number();
        if (i < s.size() && s[i] == ';') ++i;
      }
      pic.width = v[2];
      pic.height = v[3];
      pic.pixels.assign(static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height), kUnset);
    } else if (c == '#') {
      ++i;
      colour = number();
      if (s[i] == ';') {
        int v[4];
        for (int& n : v) {
          ++i;
          n = number();
        }
        // Percent to 0..255, rounded: 50 gives (12750 + 50) / 100 = 128, 100 gives 255.
        auto level = [](int percent) { return static_cast<uint32_t>((percent * 255 + 50) / 100); };
        palette[colour] = level(v[1]) << 16 | level(v[2]) << 8 | level(v[3]);
        ++pic.colours;
      }
    } else if (c == '$') {
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      ++band;
      ++i;
    } else {
      // '!n' repeats the following sixel character n times.
      int repeat = 1;
      if (c == '!') {
        ++i;
        repeat = number();
      }
      // A sixel character carries six rows as bits, its code minus '?': '@' sets only the top row,
      // '~' (63) all six.
      const int bits = s[i++] - '?';
      if (bits < 0 || bits > 63) return std::nullopt;
      for (int r = 0; r < repeat; ++r, ++x)
        for (int b = 0; b < 6; ++b) {
          const int y = band * 6 + b;
          // Bits beyond the raster size are dropped, as for a picture whose height is not whole
          // sixel rows.
          if ((bits >> b & 1) && x < pic.width && y < pic.height)
            pic.pixels[static_cast<size_t>(y * pic.width + x)] = palette[colour];
        }
    }
  }
  return pic;
}

// What a terminal of `cols` x `rows` cells of `cell` shows of the output:
// the pictures at the cursor (the log's pixels, or sixel pictures drawn over
// what shows), kitty's images where they were placed, the newest layer on
// top; a clear takes everything away.
class PlayedScreen {
 public:
  // The screen is size.cols * cell.width by size.rows * cell.height pixels, empty at first.
  PlayedScreen(TerminalSize size, CellSize cell, const std::vector<Encoded>& log)
      : cell_(cell), log_(log), width_(size.cols * cell.width), height_(size.rows * cell.height) {
    Clear();
  }

  // Reads the output from where it stopped.
  void Read(const std::string& out) {
    // Starts where the last Read stopped; on a sequence not yet complete it breaks, so the
    // sequence is read whole on a later call.
    size_t i = read_;
    while (i < out.size()) {
      if (out[i] == '\x1b' && i + 1 < out.size()) {
        const char t = out[i + 1];
        // CSI parameters run until a final byte in 0x40..0x7E.
        if (t == '[') {
          size_t end = i + 2;
          while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) ++end;
          if (end >= out.size()) break;
          Csi(out.substr(i + 2, end - i - 2), out[end]);
          i = end + 1;
        } else if (t == '_' || t == 'P') {
          const size_t end = out.find("\x1b\\", i + 2);
          if (end == std::string::npos) break;
          // Kitty gets the text after ESC _ G; the sixel painter gets the whole DCS with its
          // terminator, as DecodeSixel needs.
          if (t == '_') Kitty(out.substr(i + 3, end - i - 3));
          if (t == 'P') PaintSixel(out.substr(i, end + 2 - i));
          i = end + 2;
        } else {
          i += 2;
        }
      } else if (out.compare(i, 9, "<picture ") == 0) {
        const size_t n = std::stoul(out.substr(i + 9));
        Paint(log_[n]);
        i = out.find('>', i) + 1;
      } else {
        ++i;
      }
    }
    read_ = i;
  }

  // The pixel shown at x, y of the terminal; 0 where nothing shows. Kitty's
  // images in their layers, the topmost first: a transparent pixel shows
  // what is beneath.
  uint32_t At(int x, int y) const {
    // Collects the kitty placements that cover the pixel and tries them topmost first by z; the
    // first with a non-zero alpha byte shows, else what was painted.
    std::vector<const Placement*> over;
    for (const Placement& p : placements_) {
      const int px = x - p.col * cell_.width, py = y - p.row * cell_.height;
      if (px >= 0 && py >= 0 && px < p.cols * cell_.width && py < p.rows * cell_.height) over.push_back(&p);
    }
    std::sort(over.begin(), over.end(), [](const Placement* a, const Placement* b) { return a->z > b->z; });
    for (const Placement* p : over) {
      const Encoded& e = log_[images_.at(p->image)];
      const uint32_t pixel =
          e.pixels[static_cast<size_t>((y - p->row * cell_.height) * e.width + (x - p->col * cell_.width))];
      // Alpha 0 lets the pixel beneath show through.
      if (pixel >> 24 != 0) return pixel & 0xFFFFFF;
    }
    return painted_[static_cast<size_t>(y * width_ + x)];
  }
  size_t Placements() const { return placements_.size(); }
  size_t Images() const { return images_.size(); }

 private:
  struct Placement {
    // `image` is the kitty image number and `placement` its p value; col and row are the cursor
    // cell when placed, cols and rows its extent in cells.
    uint32_t image, placement;
    int col, row, cols, rows, z;
  };
  // A clear wipes painted pixels and kitty placements but keeps the images sent.
  void Clear() {
    painted_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    placements_.clear();
  }
  // Models only cursor position (H, 1-based "row;col", empty meaning home) and clearing the whole
  // screen (2J).
  void Csi(const std::string& params, char final_byte) {
    if (final_byte == 'H') {
      row_ = col_ = 0;
      if (!params.empty()) {
        // stoi stops at the ';', giving the row; the column follows it.
        row_ = std::stoi(params) - 1;
        col_ = std::stoi(params.substr(params.find(';') + 1)) - 1;
      }
    } else if (final_byte == 'J' && params == "2") {
      Clear();
    }
  }
  // Clipped to the screen and stored without alpha.
  void Put(int x, int y, uint32_t rgb) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) painted_[static_cast<size_t>(y * width_ + x)] = rgb & 0xFFFFFF;
  }
  void Paint(const Encoded& e) {
    for (int y = 0; y < e.height; ++y)
      for (int x = 0; x < e.width; ++x)
        Put(col_ * cell_.width + x, row_ * cell_.height + y, e.pixels[static_cast<size_t>(y * e.width + x)]);
  }
  // Pixels the picture leaves unset keep what shows, so a transparent sixel draws over what is
  // there.
  void PaintSixel(const std::string& text) {
    const auto pic = DecodeSixel(text);
    ASSERT_TRUE(pic) << text.substr(0, 40);
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) {
        const uint32_t p = pic->pixels[static_cast<size_t>(y * pic->width + x)];
        if (p != kUnset) Put(col_ * cell_.width + x, row_ * cell_.height + y, p);
      }
  }
  // Models kitty's transmit (t), place (p) and delete (d) by image number; a missing key reads as
  // 0.
  void Kitty(const std::string& command) {
    const test::KittyCommand keys(command);
    auto num = [&](const char* k) { return keys.Number(k); };
    const std::string action = keys.Text("a");
    const uint32_t id = num("i");
    if (action == "t") {
      const size_t mark = command.find("<picture ");
      ASSERT_NE(mark, std::string::npos);
      // The image number maps to the log index found in the mark inside the command.
      images_[id] = std::stoul(command.substr(mark + 9));
    } else if (action == "p") {
      ASSERT_TRUE(images_.count(id)) << "placed before it was sent: " << id;
      // Placing an image again with the same p replaces that placement, so it is not counted
      // twice.
      std::erase_if(placements_, [&](const Placement& p) { return p.image == id && p.placement == num("p"); });
      placements_.push_back({id, num("p"), col_, row_, static_cast<int>(num("c")), static_cast<int>(num("r")),
                             static_cast<int>(num("z"))});
    } else if (action == "d") {
      const std::string d = keys.Text("d");
      if (d == "A" || d == "a") placements_.clear();
      if (d == "i" || d == "I") std::erase_if(placements_, [&](const Placement& p) { return p.image == id; });
      if (d == "I") images_.erase(id);
      // Runs after d=A has cleared all placements, so no image has one left and d=A forgets every
      // image.
      if (d == "A")
        std::erase_if(images_, [&](const auto& image) {
          return std::none_of(placements_.begin(), placements_.end(),
                              [&](const Placement& p) { return p.image == image.first; });
        });
    }
  }

  CellSize cell_;
  const std::vector<Encoded>& log_;
  int width_, height_;
  std::vector<uint32_t> painted_;
  std::vector<Placement> placements_;
  // kitty: image number, its picture in the log.
  std::map<uint32_t, size_t> images_;  // kitty: image number, its picture in the log
  int row_ = 0, col_ = 0;
  size_t read_ = 0;
};

// A whole page of one colour index.
std::vector<uint8_t> Page(uint8_t colour = 0) {
  return std::vector<uint8_t>(static_cast<size_t>(kScreenWidth) * kScreenHeight, colour);
}

// The page scaled as the window scales it: what the picture must show.
std::vector<uint32_t> Scaled(const PictureLayout& l, const uint8_t* page, const Palette& palette) {
  SharpScaler scaler;
  scaler.Resize(kScreenWidth, kScreenHeight, l.pic_w, l.pic_h);
  uint32_t colours[16];
  for (size_t i = 0; i < 16; ++i) colours[i] = EgaToRgb(palette[i]);
  std::vector<uint32_t> out(static_cast<size_t>(l.pic_w) * static_cast<size_t>(l.pic_h));
  scaler.Scale(page, colours, out.data(), l.pic_w);
  return out;
}

// Colours alike but for sixel's rounding to percents.
bool Alike(uint32_t a, uint32_t b) {
  for (int shift : {16, 8, 0})
    if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 3) return false;
  return true;
}

// Pixels of the picture the screen shows otherwise than `want` says.
int PixelsOff(const PlayedScreen& screen, const PictureLayout& l, const std::vector<uint32_t>& want) {
  int off = 0;
  const int x0 = l.col * l.cell.width + l.pic_x, y0 = l.row * l.cell.height + l.pic_y;
  for (int y = 0; y < l.pic_h; ++y)
    for (int x = 0; x < l.pic_w; ++x)
      if (screen.At(x0 + x, y0 + y) != (want[static_cast<size_t>(y * l.pic_w + x)] & 0xFFFFFF)) ++off;
  return off;
}

class Pictures : public ::testing::Test {
 protected:
  // Sets up a display over terminal_ with 6 x 13 cells and a NotingEncoder logging into log_; the
  // screen is made after Open, reads the output from its start and so sees what Open wrote.
  void Make(PictureProtocol protocol, PictureOptions options = {.status_reports = true}, size_t bytes_per_row = 1) {
    cell_ = {6, 13, true};
    layout_ = *LayoutPicture(terminal_.Size(), cell_, protocol);
    display_ = std::make_unique<TerminalPictures>(
        terminal_, std::make_unique<NotingEncoder>(protocol, log_, bytes_per_row), layout_, options);
    ASSERT_EQ(display_->Detect(), kVGA);
    ASSERT_TRUE(display_->Open());
    screen_.emplace(terminal_.Size(), cell_, log_);
  }
  // The answer waits in terminal_.input until the display reads input.
  void Answer() { terminal_.input.push_back("\x1b[0n"); }
  // Sum of width x height of the pictures logged from index `from` on.
  int64_t PixelsSent(size_t from = 0) const {
    int64_t sum = 0;
    for (size_t i = from; i < log_.size(); ++i) sum += int64_t{log_[i].width} * log_[i].height;
    return sum;
  }
  int64_t CanvasPixels() const { return int64_t{layout_.CanvasWidth()} * layout_.CanvasHeight(); }
  // Shows the page, answered for at once; the pixels the screen then shows
  // otherwise than the page as scaled.
  int Show(const uint8_t* page, const Palette& palette) {
    Answer();
    display_->Present(page, palette);
    screen_->Read(terminal_.output);
    return PixelsOff(*screen_, display_->Layout(), Scaled(display_->Layout(), page, palette));
  }

  PlayedTerminal terminal_;
  std::vector<Encoded> log_;
  CellSize cell_;
  PictureLayout layout_;
  std::unique_ptr<TerminalPictures> display_;
  std::optional<PlayedScreen> screen_;
  Palette palette_ = kDefaultPalette;
};

// The first page goes whole, closed by the end of a synchronized update and a status query (8 + 4
// = 12 bytes); pages that come before the answer replace each other.
TEST_F(Pictures, TheFirstPageGoesWholeThenOnlyWhatChangedAtTheTerminalsPace) {
  Make(PictureProtocol::kSixel);
  EXPECT_NE(terminal_.output.find("\x1b[?25l"), std::string::npos);  // no cursor over the picture
  std::vector<uint8_t> page = Page();
  display_->Present(page.data(), palette_);
  EXPECT_GE(PixelsSent(), int64_t{layout_.pic_w} * layout_.pic_h);
  for (const Encoded& e : log_) EXPECT_EQ(e.height % 6, 0);  // whole sixel rows
  EXPECT_EQ(terminal_.output.substr(terminal_.output.size() - 12), "\x1b[?2026l\x1b[5n");

  // Pages drawn before the terminal answered are not sent; only the latest.
  const size_t first = log_.size();
  // Three pages before any answer: none is encoded, and after the answer only the last goes, the
  // other two counted as skipped.
  for (int row : {100, 102, 104}) {
    std::fill_n(page.begin() + row * kScreenWidth, kScreenWidth, uint8_t{4});
    display_->Present(page.data(), palette_);
  }
  EXPECT_EQ(log_.size(), first);
  Answer();
  display_->Elapse(0);
  EXPECT_EQ(display_->GetStats().updates, 2);
  EXPECT_EQ(display_->GetStats().skipped, 2);
  ASSERT_GT(log_.size(), first);
  // Only the rows around the changed ones, a small part of the page.
  EXPECT_LT(PixelsSent(first), CanvasPixels() / 4);
  // The second update, from its first mark on, ends with its own status query.
  const std::string second = terminal_.output.substr(terminal_.output.find(Mark(first)));
  EXPECT_EQ(second.find("\x1b[5n"), second.size() - 4);
}

// The same page again after an answer writes no bytes and counts no update.
TEST_F(Pictures, NothingChangedSendsNothing) {
  Make(PictureProtocol::kSixel);
  const std::vector<uint8_t> page = Page(1);
  display_->Present(page.data(), palette_);
  Answer();
  const size_t bytes = terminal_.output.size();
  display_->Present(page.data(), palette_);
  display_->Elapse(10);
  EXPECT_EQ(terminal_.output.size(), bytes);
  EXPECT_EQ(display_->GetStats().updates, 1);
}

// The whole run's pictures (intro frames, the chart, the pulse) as the
// terminal puts them together: after every update it shows the page as
// scaled, though only changed parts were sent.
TEST_F(Pictures, TheTerminalShowsEachPageThoughOnlyChangesAreSent) {
  for (PictureProtocol protocol : {PictureProtocol::kKitty, PictureProtocol::kSixel, PictureProtocol::kIterm2}) {
    SCOPED_TRACE(ProtocolName(protocol));
    terminal_ = PlayedTerminal();
    log_.clear();
    Make(protocol);
    test::StartedGraph started;
    Graph& g = started.graph;
    g.SetLineStyle(1, 0, 1);
    IntroTables tables = BuildIntroTables();
    size_t most_placed = 0;
    for (int frame = 0; frame < 12; ++frame) {
      // Intro frames alternate between the two pages, as drawing alternates them.
      const int page = frame & 1;
      g.SetActivePage(page);
      ScrollIntroTables(tables);
      DrawIntroFrame(g, tables);
      ASSERT_EQ(Show(g.PagePixels(page), g.CurrentPalette()), 0) << "intro frame " << frame;
      most_placed = std::max(most_placed, screen_->Placements());
    }
    // Intro frames after the first send the band of the curves, not the page.
    EXPECT_LT(log_.back().height * 2, layout_.pic_h);
    DrawChartScreen(g, test::SampleChart());  // drawn on the other page, then shown
    const uint8_t* chart = g.PagePixels(g.VisualPage());
    ASSERT_EQ(Show(chart, g.CurrentPalette()), 0) << "the chart";
    const size_t made = log_.size();
    for (int cycle = 0; cycle < 2; ++cycle) {
      for (int value : kPulseCycle) {
        Palette p = g.CurrentPalette();
        p[kPulseEntry] = static_cast<uint8_t>(value);
        ASSERT_EQ(Show(chart, p), 0) << "pulse " << value;
        most_placed = std::max(most_placed, screen_->Placements());
      }
    }
    // Each of the pulse's four colours was made once.
    EXPECT_EQ(display_->GetStats().reused, 8);
    if (protocol == PictureProtocol::kKitty) {
      // Images over images, but never many: what is hidden goes.
      EXPECT_LE(most_placed, 4u);
      // At most two images per pulse colour kept, plus two for what shows.
      EXPECT_LE(screen_->Images(), 4u * 2 + 2) << "the pulse's images kept, and what shows";
      EXPECT_EQ(log_.size(), made + 4 * 2) << "a heading and a letters image for each colour";
    }
    // Destroyed before the next pass reassigns terminal_ and log_; its encoder refers to log_.
    display_.reset();
  }
}

// After the chart, each pulse step must send only the parts around the heading and the letters,
// and a colour seen before must go out as the same bytes with nothing new encoded.
TEST_F(Pictures, ThePulseSendsTheHeadingAndTheLettersOnly) {
  for (PictureProtocol protocol : {PictureProtocol::kIterm2, PictureProtocol::kSixel}) {
    terminal_ = PlayedTerminal();
    log_.clear();
    Make(protocol);
    test::StartedGraph started;
    Graph& g = started.graph;
    DrawChartScreen(g, test::SampleChart());
    display_->Present(g.PagePixels(g.VisualPage()), g.CurrentPalette());
    // Two cycles: each colour is made once and then sent again as made.
    std::map<int, std::string> sent;  // per value, the update
    for (int cycle = 0; cycle < 2; ++cycle) {
      for (int value : kPulseCycle) {
        Answer();
        const size_t from = log_.size();
        const size_t at = terminal_.output.size();
        Palette p = g.CurrentPalette();
        p[kPulseEntry] = static_cast<uint8_t>(value);
        display_->Present(g.PagePixels(g.VisualPage()), p);
        const std::string update = terminal_.output.substr(at);
        ASSERT_FALSE(update.empty()) << value;
        // A third of the canvas for sixel, whose parts are whole sixel rows, an eighth otherwise.
        EXPECT_LT(PixelsSent(from), CanvasPixels() / (protocol == PictureProtocol::kSixel ? 3 : 8));
        // emplace fails on a value already seen; then nothing may be encoded and the bytes must
        // match the first time.
        if (!sent.emplace(value, update).second) {
          EXPECT_EQ(log_.size(), from) << value << ": made before";
          EXPECT_EQ(sent[value], update) << value;
        }
      }
    }
    EXPECT_EQ(display_->GetStats().reused, 8);
    // Each part sent, in page rows, covers the heading (rows 4 .. 33) or the
    // letters P, E, I (206 .. 218): tightly where parts are single cell
    // rows, within whole sixel rows otherwise.
    const int unit = RowUnit(protocol, layout_.cell.height);
    // Page rows one part unit can overhang, rounded up: unit cells of cell_height pixels, mapped
    // back by kScreenHeight / pic_h.
    const int slack = (unit * layout_.cell.height * kScreenHeight + layout_.pic_h - 1) / layout_.pic_h;
    const std::string& out = terminal_.output;
    for (size_t i = 1; i < log_.size(); ++i) {
      // The last CSI before a part's mark is the cursor move that placed it; stoi reads its row
      // number.
      const size_t row_at = out.rfind("\x1b[", out.find(Mark(i)));
      ASSERT_NE(row_at, std::string::npos);
      const int screen_row = std::stoi(out.substr(row_at + 2)) - 1;  // from 0
      // The part's top in picture pixels, then its top and bottom mapped to page rows.
      const int top = (screen_row - layout_.row) * layout_.cell.height - layout_.pic_y;
      const int page_top = top * kScreenHeight / layout_.pic_h;
      const int page_bottom = (top + log_[i].height) * kScreenHeight / layout_.pic_h;
      // A heading part overlaps rows 4..33 and ends within slack past them; a letters part
      // overlaps 206..218 and starts and ends within slack of them.
      const bool heading = page_top < 34 && page_bottom > 4 && page_bottom <= 34 + slack;
      const bool letters = page_top < 219 && page_bottom > 206 && page_top >= 206 - slack && page_bottom <= 219 + slack;
      EXPECT_TRUE(heading || letters) << ProtocolName(protocol) << " " << page_top << ".." << page_bottom;
    }
    // Other pixels: made anew.
    const std::vector<uint8_t> other = Page(1);
    Answer();
    const size_t from = log_.size();
    display_->Present(other.data(), g.CurrentPalette());
    EXPECT_GT(log_.size(), from);
    display_.reset();
  }
}

// Where the terminal draws sixel pictures over what it shows, the pulse
// sends only the glowing pixels, in one colour over a transparent
// background: a small part of what the heading costs whole.
TEST_F(Pictures, OverAnXtermThePulseSendsOnlyTheGlowingPixels) {
  // With sixel_over, a pulse step may be sent as transparent sixel layers over the picture that
  // shows.
  Make(PictureProtocol::kSixel, {.status_reports = true, .sixel_over = true});
  test::StartedGraph started;
  Graph& g = started.graph;
  DrawChartScreen(g, test::SampleChart());
  const uint8_t* chart = g.PagePixels(g.VisualPage());
  ASSERT_EQ(Show(chart, g.CurrentPalette()), 0);
  // The chart as shown before any pulse step, to tell which pixels the pulse changes.
  const std::vector<uint32_t> before = Scaled(layout_, chart, g.CurrentPalette());
  SharpScaler scaler;
  scaler.Resize(kScreenWidth, kScreenHeight, layout_.pic_w, layout_.pic_h);
  for (int value : kPulseCycle) {
    Palette p = g.CurrentPalette();
    p[kPulseEntry] = static_cast<uint8_t>(value);
    const size_t at = terminal_.output.size();
    const size_t made = log_.size();
    Show(chart, p);
    const std::string update = terminal_.output.substr(at);
    // NotingEncoder writes no ESC P, so every DCS in the update comes from the layers, and none
    // went through the encoder.
    EXPECT_EQ(log_.size(), made) << "no opaque part";
    // One colour each time, each part a transparent sixel picture.
    for (size_t dcs = update.find("\x1bP"); dcs != std::string::npos; dcs = update.find("\x1bP", dcs + 1)) {
      const auto pic = DecodeSixel(update.substr(dcs, update.find("\x1b\\", dcs) + 2 - dcs));
      ASSERT_TRUE(pic);
      EXPECT_TRUE(pic->transparent);
      EXPECT_EQ(pic->colours, 1);
    }
    // The whole update stays under 2500 bytes.
    EXPECT_LT(update.size(), 2500u) << value;
    // The pixels that mostly show the glowing colour have it now; those with
    // none of it are as they were.
    const uint32_t glow = EgaToRgb(static_cast<uint8_t>(value));
    // Each picture pixel's nearest page index: pixels nearest the pulse entry must show the glow;
    // pixels whose scaled colour does not change must be unchanged; pixels blended with the pulse
    // colour but not nearest it are not checked.
    std::vector<uint8_t> nearest(static_cast<size_t>(layout_.pic_w));
    const std::vector<uint32_t> want = Scaled(layout_, chart, p);
    int wrong = 0;
    for (int y = 0; y < layout_.pic_h; ++y) {
      scaler.NearestRow(chart, nearest.data(), y);
      for (int x = 0; x < layout_.pic_w; ++x) {
        // 6 and 13 are the cell width and height Make set.
        const uint32_t shown = screen_->At(layout_.col * 6 + layout_.pic_x + x, layout_.row * 13 + layout_.pic_y + y);
        const size_t k = static_cast<size_t>(y * layout_.pic_w + x);
        if (nearest[static_cast<size_t>(x)] == kPulseEntry) {
          wrong += !Alike(shown, glow);
        } else if (want[k] == before[k]) {
          wrong += !Alike(shown, want[k]);
        }
      }
    }
    EXPECT_EQ(wrong, 0) << value;
  }
}

// Where the pulse costs much (a terminal that cannot draw over, large
// parts), its changes of colour are held to the budget: over a long pulse
// the bytes stay near kRecolourBytesPerSecond, and steps are left out.
TEST_F(Pictures, ThePulseIsHeldToItsBytesASecond) {
  // 20 bytes per pixel column makes each recolouring costly, and answered queries mean only the
  // byte budget holds steps back.
  Make(PictureProtocol::kSixel, {.status_reports = true}, /*bytes_per_row=*/20);
  terminal_.answers_status = true;
  test::StartedGraph started;
  Graph& g = started.graph;
  DrawChartScreen(g, test::SampleChart());
  const uint8_t* chart = g.PagePixels(g.VisualPage());
  display_->Present(chart, g.CurrentPalette());
  const uint64_t bytes0 = display_->GetStats().bytes;
  const int updates0 = display_->GetStats().updates;
  const uint64_t start = terminal_.now;
  int steps = 0;
  // terminal_.now moves only through the terminal's waits, so the 20 seconds are time the display
  // spent in Elapse and writing.
  while (terminal_.now < start + 20000) {
    for (int value : kPulseCycle) {
      Palette p = g.CurrentPalette();
      p[kPulseEntry] = static_cast<uint8_t>(value);
      display_->Present(chart, p);
      display_->Elapse(kPulseStepMs);
      ++steps;
    }
  }
  const double seconds = static_cast<double>(terminal_.now - start) / 1000;
  const double rate = static_cast<double>(display_->GetStats().bytes - bytes0) / seconds;
  // At most 10% over the rate plus the burst spread over the run: over 20 seconds, kRecolourBurst
  // / 20 bytes a second.
  EXPECT_LE(rate, kRecolourBytesPerSecond * 1.1 + kRecolourBurst / seconds) << rate;
  EXPECT_GE(rate, kRecolourBytesPerSecond * 0.5) << "the budget is used";
  EXPECT_LT(display_->GetStats().updates - updates0, steps) << "steps left out";
  // A change of the pixels is not held back.
  const std::vector<uint8_t> other = Page(3);
  const int updates = display_->GetStats().updates;
  display_->Present(other.data(), g.CurrentPalette());
  display_->Elapse(1);
  EXPECT_EQ(display_->GetStats().updates, updates + 1);
}

// A kitty image is kept per colour: a colour seen again is placed again, not sent.
TEST_F(Pictures, KittyKeepsItsImagesAndPlacesThemAgainForColoursSeenBefore) {
  Make(PictureProtocol::kKitty);
  std::vector<uint8_t> page = Page();
  page[20 * kScreenWidth + 300] = 11;  // one pixel in the colour that glows
  ASSERT_EQ(Show(page.data(), palette_), 0);
  // The page is one image over the whole canvas.
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].cols, layout_.cols);
  EXPECT_EQ(log_[0].rows, layout_.rows);
  EXPECT_EQ(PixelsSent(), CanvasPixels());

  // Other pixels: a small image placed over it.
  size_t from = log_.size();
  size_t at = terminal_.output.size();
  // One more changed pixel: one new image under a hundredth of the canvas, placed over the first
  // under another id.
  page[175 * kScreenWidth + 320] = 14;
  ASSERT_EQ(Show(page.data(), palette_), 0);
  ASSERT_EQ(log_.size(), from + 1);
  EXPECT_NE(log_[from].id, log_[0].id);
  EXPECT_LT(int64_t{log_[from].width} * log_[from].height, CanvasPixels() / 100);
  EXPECT_EQ(screen_->Placements(), 2u);

  // The glowing colour: yellow, light cyan, yellow again. The second yellow
  // places the images made for the first one again; nothing is encoded.
  std::string placed_back;
  // The last loop's output is the second yellow: one placement, one delete of the light cyan
  // placement by d=i (which keeps the image), and no transmit.
  for (int value : {62, 59, 62}) {
    from = log_.size();
    at = terminal_.output.size();
    Palette p = palette_;
    p[kPulseEntry] = static_cast<uint8_t>(value);
    ASSERT_EQ(Show(page.data(), p), 0) << value;
    placed_back = terminal_.output.substr(at);
  }
  EXPECT_EQ(log_.size(), from);
  EXPECT_EQ(Count(placed_back, "a=p,"), 1) << placed_back;
  EXPECT_EQ(Count(placed_back, "a=d,d=i,i="), 1) << "the light cyan image is kept: " << placed_back;
  EXPECT_EQ(placed_back.find("a=t"), std::string::npos);

  // A way out forgets what is shown and every image kept.
  ASSERT_NE(terminal_.restore_prefix, nullptr);
  const std::string prefix = terminal_.restore_prefix;
  EXPECT_NE(prefix.find("a=d,d=A"), std::string::npos);
  EXPECT_GE(Count(prefix, "a=d,d=I,i="), 1);
  // After Close the modelled screen holds no placement and no image.
  display_->Close();
  screen_->Read(terminal_.output);
  EXPECT_EQ(screen_->Placements(), 0u);
  EXPECT_EQ(screen_->Images(), 0u);
}

// Room for only 100 bytes: Present writes exactly that and returns, and the status query is held
// until the update is written whole.
TEST_F(Pictures, OutputTheTerminalCannotTakeYetWaitsForTheDelays) {
  Make(PictureProtocol::kSixel);
  terminal_.answers_status = true;
  terminal_.room = 100;
  const std::vector<uint8_t> page = Page(2);
  const size_t before = terminal_.output.size();
  display_->Present(page.data(), palette_);
  EXPECT_EQ(terminal_.output.size(), before + 100);  // Present never waits
  EXPECT_EQ(terminal_.output.find("\x1b[5n"), std::string::npos);
  // A delay is used to write on; a new page waits until the last is out.
  const std::vector<uint8_t> next = Page(3);
  display_->Present(next.data(), palette_);
  EXPECT_EQ(display_->GetStats().updates, 1);
  // Each Elapse(5) lets refill add room; up to 200 tries for the second page to go out.
  for (int i = 0; i < 200 && display_->GetStats().updates < 2; ++i) display_->Elapse(5);
  EXPECT_EQ(display_->GetStats().updates, 2);
  // The first update's status query precedes the second page's mark: the second waited for the
  // first.
  EXPECT_LT(terminal_.output.find("\x1b[5n"), terminal_.output.rfind("<picture"));
}

// Without status reports no query is written, and a second page waits kUnpacedMs instead.
TEST_F(Pictures, ATerminalThatNeverAnswersIsPacedByTime) {
  Make(PictureProtocol::kSixel, {.status_reports = false});
  std::vector<uint8_t> page = Page();
  display_->Present(page.data(), palette_);
  EXPECT_EQ(terminal_.output.find("\x1b[5n"), std::string::npos);
  page[0] = 5;
  display_->Present(page.data(), palette_);
  EXPECT_EQ(display_->GetStats().updates, 1);
  display_->Elapse(TerminalPictures::kUnpacedMs);
  EXPECT_EQ(display_->GetStats().updates, 2);
}

// No answer is ever queued: half the timeout still holds the second page, a full timeout more lets
// it go.
TEST_F(Pictures, ALostAnswerHoldsUpdatesOnlyForAMoment) {
  Make(PictureProtocol::kSixel);
  std::vector<uint8_t> page = Page();
  display_->Present(page.data(), palette_);
  page[0] = 5;
  display_->Present(page.data(), palette_);
  display_->Elapse(TerminalPictures::kAnswerTimeoutMs / 2);
  EXPECT_EQ(display_->GetStats().updates, 1);
  display_->Elapse(TerminalPictures::kAnswerTimeoutMs);
  EXPECT_EQ(display_->GetStats().updates, 2);
}

// Opening takes the text screen and sets a restore prefix; closing removes the picture, hands the
// screen back, clears the prefix, and is done only once.
TEST_F(Pictures, ClosingRemovesThePictureAndHandsTheScreenBack) {
  for (PictureProtocol protocol : {PictureProtocol::kKitty, PictureProtocol::kSixel}) {
    terminal_ = PlayedTerminal();
    log_.clear();
    Make(protocol);
    ASSERT_NE(terminal_.restore_prefix, nullptr);  // any way out removes the picture
    EXPECT_TRUE(terminal_.held) << "the text screen stays off the picture";
    const std::string prefix = terminal_.restore_prefix;
    // The prefix first ends a sequence left open; at offset 2, right after that terminator, kitty
    // also ends an upload.
    EXPECT_EQ(prefix.rfind("\x1b\\", 0), 0u);  // first ends an image cut off
    EXPECT_EQ(prefix.find("\x1b_Gq=2,m=0;\x1b\\") == 2, protocol == PictureProtocol::kKitty) << "and an upload";
    EXPECT_NE(prefix.find("\x1b[2J"), std::string::npos);
    const std::vector<uint8_t> page = Page(9);
    display_->Present(page.data(), palette_);
    const uint64_t start = terminal_.now;
    display_->Close();
    // Everything from the last picture mark on, which holds what Close wrote.
    const std::string tail = terminal_.output.substr(terminal_.output.rfind("<picture"));
    EXPECT_EQ(tail.find("\x1b_Ga=d,d=A") != std::string::npos, protocol == PictureProtocol::kKitty);
    EXPECT_NE(tail.find("\x1b[H\x1b[2J"), std::string::npos);
    EXPECT_EQ(terminal_.restore_prefix, nullptr);
    EXPECT_EQ(terminal_.forgotten, 1);
    EXPECT_FALSE(terminal_.held);
    // The answer never came: Close waited for it, but not for ever.
    EXPECT_GE(terminal_.now - start, static_cast<uint64_t>(TerminalPictures::kCloseWaitMs) - 1);
    EXPECT_LE(terminal_.now - start, static_cast<uint64_t>(TerminalPictures::kCloseWaitMs) + 1);
    // A second Close writes no more and releases the screen no more.
    display_->Close();  // once is enough
    EXPECT_EQ(terminal_.forgotten, 1);
    display_.reset();
  }
}

// Over a slow link an update may be far from written when the run ends: it
// is cut off the way its protocol allows, not waited for, and what shows
// goes all the same.
TEST_F(Pictures, ClosingCutsOffAnUpdateTheTerminalIsSlowToTake) {
  // A slow terminal with a long update: room 5000, refill 10 bytes a millisecond, 400 bytes per
  // pixel column.
  for (PictureProtocol protocol : {PictureProtocol::kKitty, PictureProtocol::kSixel}) {
    SCOPED_TRACE(ProtocolName(protocol));
    terminal_ = PlayedTerminal();
    log_.clear();
    Make(protocol, {.status_reports = true}, /*bytes_per_row=*/400);
    terminal_.answers_status = true;
    terminal_.room = 5000;
    terminal_.refill = 10;  // 10 kB a second
    const std::vector<uint8_t> page = Page(9);
    display_->Present(page.data(), palette_);
    const uint64_t start = terminal_.now;
    display_->Close();
    // Close returns within its wait, not after the update is written.
    EXPECT_LE(terminal_.now - start, static_cast<uint64_t>(TerminalPictures::kCloseWaitMs) + 1);
    const std::string& out = terminal_.output;
    // Kitty's cut: a string terminator then an empty m=0 command ends the upload; sixel's: a
    // terminator then the end of the synchronized update.
    const size_t cut =
        out.rfind(protocol == PictureProtocol::kKitty ? "\x1b\\\x1b_Gq=2,m=0;\x1b\\" : "\x1b\\\x1b[?2026l");
    ASSERT_NE(cut, std::string::npos);
    // The cut update was never finished, so no status query was written.
    EXPECT_EQ(out.find("\x1b[5n"), std::string::npos) << "no answer asked for what was cut off";
    // The home-and-clear comes after the cut.
    EXPECT_NE(out.find("\x1b[H\x1b[2J", cut), std::string::npos);
    screen_->Read(out);
    EXPECT_EQ(screen_->Placements(), 0u);
  }
}

// A resize lays the picture out again and sends it whole at once, without
// waiting for an answer owed; too small a terminal shows a line instead.
TEST_F(Pictures, AResizedTerminalGetsThePictureAgainAtItsNewSize) {
  {
    // The chart is shown, then the terminal grows to 140 x 50 cells of 6 x 13 (840 x 650 pixels)
    // while the last answer is still owed.
    Make(PictureProtocol::kKitty, {.status_reports = true});
    test::StartedGraph started;
    Graph& g = started.graph;
    DrawChartScreen(g, test::SampleChart());
    const uint8_t* chart = g.PagePixels(g.VisualPage());
    ASSERT_EQ(Show(chart, g.CurrentPalette()), 0);
    // Larger, in cells and pixels: no answer for the last update yet.
    terminal_.Resize({140, 50, 140 * 6, 50 * 13});
    display_->Elapse(0);
    EXPECT_EQ(display_->GetStats().layouts, 1);
    // A new screen of the new size, reading the output from its start, must show the chart as
    // scaled at the new layout under one placement.
    screen_.emplace(terminal_.Size(), cell_, log_);
    screen_->Read(terminal_.output);
    EXPECT_GT(display_->Layout().pic_w, layout_.pic_w);
    EXPECT_EQ(PixelsOff(*screen_, display_->Layout(), Scaled(display_->Layout(), chart, g.CurrentPalette())), 0);
    EXPECT_EQ(screen_->Placements(), 1u);
    // Too small: a line says so, cut to the width; then large enough again.
    terminal_.Resize({40, 6, 240, 78});
    display_->Elapse(0);
    EXPECT_EQ(terminal_.output.substr(terminal_.output.size() - 44), "\x1b[2JMake the terminal larger to see the char");
    Palette p = g.CurrentPalette();
    p[kPulseEntry] = 62;
    const size_t made = log_.size();
    Answer();
    display_->Present(chart, p);
    // A page presented while too small encodes nothing.
    EXPECT_EQ(log_.size(), made) << "nothing drawn while too small";
    // Large enough again: the pulse-coloured page, presented while too small, is what shows.
    terminal_.Resize({80, 24, 480, 312});
    display_->Elapse(0);
    screen_.emplace(terminal_.Size(), cell_, log_);
    screen_->Read(terminal_.output);
    EXPECT_EQ(PixelsOff(*screen_, display_->Layout(), Scaled(display_->Layout(), chart, p)), 0);
  }
}

// Close first, since InitGraph opens the display again, which the restore prefix being set again
// confirms.
TEST_F(Pictures, TheGraphShowsItsPagesThroughThem) {
  Make(PictureProtocol::kSixel);
  display_->Close();
  Graph graph(display_.get());
  int driver = kDetect, mode = 0;
  graph.InitGraph(driver, mode, "");
  ASSERT_EQ(driver, kVGA);
  EXPECT_NE(terminal_.restore_prefix, nullptr);  // opened again
  graph.SetPalette(3, 63);
  EXPECT_GE(display_->GetStats().updates, 1);
  graph.CloseGraph();
  EXPECT_EQ(terminal_.restore_prefix, nullptr);
}

// A terminal for the worker: what is written comes from its thread.
class LockedTerminal : public PlayedTerminal {
 public:
  // Every write is made under the mutex and notes the writing thread.
  bool Write(std::string_view bytes, int wait_ms, size_t* written) override {
    std::lock_guard<std::mutex> lock(mutex);
    written_by.insert(std::this_thread::get_id());
    return PlayedTerminal::Write(bytes, wait_ms, written);
  }
  // The listener is called outside the lock, so a listener that writes can take the mutex in
  // Write; std::mutex is not recursive.
  void ReadInput() override {
    std::vector<std::string> arrived;
    {
      std::lock_guard<std::mutex> lock(mutex);
      arrived.swap(input);
    }
    for (const std::string& a : arrived)
      if (listener) listener(a);
  }
  TerminalSize Size() const override {
    std::lock_guard<std::mutex> lock(mutex);
    return size;
  }
  bool TakeResize() override {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(resized, false);
  }
  // Real milliseconds: the worker waits in real time, so the virtual clock would never advance.
  uint64_t Millis() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }
  // Answers every status query written so far and not yet answered, by counting queries in the
  // output.
  void Answer() {
    std::lock_guard<std::mutex> lock(mutex);
    for (; answered < Count(output, "\x1b[5n"); ++answered) input.push_back("\x1b[0n");
  }
  // Mutable so the const Size can lock it.
  mutable std::mutex mutex;
  std::set<std::thread::id> written_by;
  int answered = 0;
};

// The terminal answers only when the test calls Answer, so while 200 pages are presented only the
// first goes out and the rest replace each other.
TEST(PicturesWithAWorker, TheRunNeverWaitsAndTheLatestPageIsShown) {
  LockedTerminal terminal;  // answers only when the test says
  std::vector<Encoded> log;
  const PictureLayout layout = *LayoutPicture(terminal.Size(), {6, 13, true}, PictureProtocol::kSixel);
  TerminalPictures display(terminal, std::make_unique<NotingEncoder>(PictureProtocol::kSixel, log), layout,
                           {.status_reports = true, .worker = true});
  ASSERT_TRUE(display.Open());
  std::vector<uint8_t> page = Page();
  for (int frame = 0; frame < 200; ++frame) {
    // Frame k fills page row k (k stays under 300) with index k % 15 + 1, so each page differs
    // from the last.
    std::fill_n(page.begin() + (frame % 300) * kScreenWidth, kScreenWidth, static_cast<uint8_t>(frame % 15 + 1));
    display.Present(page.data(), kDefaultPalette);
    display.Elapse(1);
  }
  // Answered now: the latest page goes out, the others were dropped.
  for (int i = 0; i < 5000 && !display.Settled(); ++i) {
    terminal.Answer();
    display.Elapse(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(display.Settled());
  TerminalPictures::Stats stats = display.GetStats();
  EXPECT_EQ(stats.updates + stats.skipped, 200) << "every page sent or dropped, none lost";
  EXPECT_GE(stats.skipped, 190);
  // A resize: the worker sends the last page whole at the new size, at once.
  {
    // Resized under the terminal's mutex because the worker reads Size and TakeResize, which take
    // it.
    std::lock_guard<std::mutex> lock(terminal.mutex);
    terminal.Resize({120, 40, 720, 520});
  }
  display.Elapse(1);
  for (int i = 0; i < 5000 && !display.Settled(); ++i) {
    terminal.Answer();
    display.Elapse(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stats = display.GetStats();
  EXPECT_EQ(stats.layouts, 1);
  EXPECT_GT(display.Layout().pic_w, layout.pic_w);
  display.Close();
  // The test thread wrote (Open and Close) and exactly one other thread wrote the updates.
  EXPECT_EQ(terminal.written_by.count(std::this_thread::get_id()), 1u) << "Open and Close write from the run";
  EXPECT_EQ(terminal.written_by.size(), 2u) << "the updates from the worker";
  EXPECT_EQ(terminal.restore_prefix, nullptr);
}

// ---- the encoders ----------------------------------------------------------

// A picture of EGA colours in blocks, with lone pixels strewn over it.
std::vector<uint32_t> TestImage(int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int colour = (x / 5 + y / 4 * 3 + (x * y % 29 == 0 ? 7 : 0)) & 15;
      px[static_cast<size_t>(y * w + x)] = 0xFF000000u | TextColourRgb(colour);
    }
  return px;
}

// Gathers 6 bits a character and emits a byte each time 8 are held; '=' ends the data and any
// other character is skipped. "TWFu" gives 19, 22, 5, 46, then "Man".
std::string Base64Decode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const int v = value(c);
    if (c == '=') break;
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

// Each colour within `slack` of what was put in (sixel colours are given
// in percent).
int PixelsOff(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int slack) {
  int off = 0;
  for (size_t k = 0; k < want.size(); ++k)
    for (int shift : {16, 8, 0})
      if (std::abs(static_cast<int>((got[k] >> shift) & 0xFF) - static_cast<int>((want[k] >> shift) & 0xFF)) > slack) {
        ++off;
        break;
      }
  return off;
}

// Drops the alpha byte for comparing against decoded RGB.
std::vector<uint32_t> Rgb(const std::vector<uint32_t>& argb) {
  std::vector<uint32_t> out(argb.size());
  std::transform(argb.begin(), argb.end(), out.begin(), [](uint32_t p) { return p & 0xFFFFFF; });
  return out;
}

// 66 x 36 over 11 x 3 cells, stride equal to the width; the decoded pixels must match within 3 per
// channel and use at most 256 colour definitions.
TEST(Encoders, SixelPaintsExactlyThePixelsGiven) {
  const int w = 66, h = 36;
  const std::vector<uint32_t> image = TestImage(w, h);
  std::string out;
  NewChafaEncoder(PictureProtocol::kSixel)->Encode(image.data(), w, h, w, 11, 3, 1, out);
  const auto pic = DecodeSixel(out);
  ASSERT_TRUE(pic) << out.substr(0, 40);
  EXPECT_EQ(pic->width, w);
  EXPECT_EQ(pic->height, h);
  EXPECT_EQ(PixelsOff(pic->pixels, Rgb(image), 3), 0);
  EXPECT_LE(pic->colours, 256);
}

// Layer values: 0 leaves the pixel, 1 and 2 pick colours[0] and colours[1]; 16 rows is two full
// bands and a third of four rows.
TEST(Encoders, SixelLayersSetTheirPixelsAndLeaveTheRest) {
  const int w = 70, h = 16;  // not whole sixel rows
  std::vector<uint8_t> layer(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (x >= 10 && x < 60 && y % 5 != 0) layer[static_cast<size_t>(y * w + x)] = 1;  // long runs
      // Lone pixels are written after the runs and take precedence where both fall.
      if (x % 7 == 3 && y > 8) layer[static_cast<size_t>(y * w + x)] = 2;              // lone pixels
    }
  const std::vector<uint32_t> colours = {0xFFFF55, 0x0000AA};
  std::string out;
  AppendSixelLayers(layer.data(), w, h, w, colours, out);
  const auto pic = DecodeSixel(out);
  ASSERT_TRUE(pic) << out;
  EXPECT_TRUE(pic->transparent);
  EXPECT_EQ(pic->colours, 2);
  int wrong = 0;
  for (size_t k = 0; k < layer.size(); ++k) {
    if (layer[k] == 0) {
      wrong += pic->pixels[k] != kUnset;
    } else {
      wrong += !Alike(pic->pixels[k], colours[layer[k] - 1u]);
    }
  }
  EXPECT_EQ(wrong, 0);
  // Runs 50 pixels long (x 10..59) must be sent as a repeat.
  EXPECT_NE(out.find("!50"), std::string::npos) << "runs repeated: " << out;
  EXPECT_LT(out.size(), 400u);
}

// Three images of 180 x 100: blocks (compress well), noise (does not), and blocks with every third
// pixel transparent.
TEST(Encoders, KittySendsTheImageCompressedUnderItsNumberQuietly) {
  const int w = 180, h = 100;  // 20 x 5 cells of 9 x 20
  std::vector<uint32_t> noise(static_cast<size_t>(w) * h);
  uint32_t seed = 12345;
  // A linear congruential sequence gives the noise; the top byte is forced to 0xFF so it stays
  // opaque.
  for (uint32_t& p : noise) p = 0xFF000000u | ((seed = seed * 1103515245u + 12345u) >> 8);
  std::vector<uint32_t> holes = TestImage(w, h);  // transparent where the page beneath shows
  // holes[0] is zeroed too, so image[0] shows this image is not opaque and f=32 is expected.
  for (size_t k = 0; k < holes.size(); k += 3) holes[k] = 0;
  const std::pair<std::vector<uint32_t>, bool> images[] = {{TestImage(w, h), true}, {noise, false}, {holes, true}};
  for (const auto& [image, blocks] : images) {
    const bool opaque = image[0] >> 24 == 0xFF;
    std::string out;
    NewChafaEncoder(PictureProtocol::kKitty)->Encode(image.data(), w, h, w, 20, 5, 77, out);
    ASSERT_EQ(out.rfind("\x1b_G", 0), 0u);
    const std::string header = out.substr(3, out.find(';') - 3);
    // The header is wrapped in commas so "i=77" cannot match inside a longer value.
    for (const char* key : {"a=t", "i=77", "q=2", opaque ? "f=24" : "f=32", "o=z", "s=180", "v=100"})
      EXPECT_NE(("," + header + ",").find(std::string(",") + key + ","), std::string::npos) << key << " in " << header;
    // The data comes in pieces of at most 4096 characters, all but the last
    // with m=1.
    std::string packed;
    std::vector<std::string> keys;
    // Each piece's payload is decoded on its own and appended; its keys are kept to check m.
    for (size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
      const size_t end = out.find("\x1b\\", at);
      const std::string command = out.substr(at + 3, end - at - 3);
      const size_t semi = command.find(';');
      ASSERT_NE(semi, std::string::npos);
      EXPECT_LE(command.size() - semi - 1, 4096u);
      packed += Base64Decode(command.substr(semi + 1));
      keys.push_back(command.substr(0, semi));
    }
    for (size_t k = 0; k < keys.size(); ++k) {
      const std::string more = k + 1 < keys.size() ? "m=1" : "m=0";
      EXPECT_EQ(keys[k].substr(keys[k].size() - 3), more) << k;
      if (k > 0) {
        EXPECT_EQ(keys[k], more) << "only the first piece says what it is";
      }
    }
    // f=24 carries three bytes a pixel, f=32 four; uncompress must give exactly w x h x channels.
    const size_t channels = opaque ? 3 : 4;
    std::vector<uint8_t> data(static_cast<size_t>(w) * h * channels);
    uLongf size = static_cast<uLongf>(data.size());
    ASSERT_EQ(uncompress(data.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), packed.size()), Z_OK);
    ASSERT_EQ(size, data.size());
    // Blocks compress below a quarter; noise, about 54000 bytes and hardly compressible, must need
    // more than ten pieces of 4096.
    if (blocks) {
      EXPECT_LT(packed.size() * 4, data.size()) << "compressed";
    } else {
      EXPECT_GT(keys.size(), 10u);
    }
    for (size_t k = 0; k < image.size(); ++k) {
      const uint8_t* p = &data[k * channels];
      // Bytes come as R, G, B and, for f=32, A; rebuilt as 0xAARRGGBB with full alpha when opaque.
      const uint32_t got = (opaque ? 0xFFu : uint32_t{p[3]}) << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      ASSERT_EQ(got, image[k]) << k;
    }
  }
}

// An OSC 1337 file sequence: arguments up to ':', base64 PNG, then BEL.
TEST(Encoders, Iterm2ShowsAPngOverTheCellsGiven) {
  const int w = 40, h = 32;  // 5 x 2 cells of 8 x 16
  const std::vector<uint32_t> image = TestImage(w, h);
  std::string out;
  NewChafaEncoder(PictureProtocol::kIterm2)->Encode(image.data(), w, h, w, 5, 2, 1, out);
  ASSERT_EQ(out.rfind("\x1b]1337;File=inline=1;size=", 0), 0u) << out.substr(0, 60);
  const std::string args = out.substr(0, out.find(':'));
  EXPECT_NE(args.find(";width=5;height=2;preserveAspectRatio=0"), std::string::npos) << args;
  ASSERT_EQ(out.back(), '\a');
  // The payload lies between the ':' and the closing BEL.
  const std::string file = Base64Decode(out.substr(args.size() + 1, out.size() - args.size() - 2));
  // The size= argument must equal the decoded file's byte count.
  EXPECT_EQ(args.substr(args.find("size=") + 5, args.find(";width") - args.find("size=") - 5),
            std::to_string(file.size()));
  // libpng's simplified API reads the PNG from memory; the version field must be set before
  // reading.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&png, file.data(), file.size()));
  EXPECT_EQ(png.width, static_cast<png_uint_32>(w));
  EXPECT_EQ(png.height, static_cast<png_uint_32>(h));
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr));
  std::vector<uint32_t> got(image.size());
  for (size_t k = 0; k < got.size(); ++k)
    got[k] = uint32_t{rgb[k * 3]} << 16 | uint32_t{rgb[k * 3 + 1]} << 8 | rgb[k * 3 + 2];
  EXPECT_EQ(PixelsOff(got, Rgb(image), 0), 0);
}

// Only kitty and iTerm2 are named by TERM or TERM_PROGRAM in these cases; the sixel bit is masked
// off and not tested here.
TEST(Encoders, TheEnvironmentNamesSomeTerminals) {
  struct Case {
    std::vector<std::string> env;
    unsigned want;
  };
  const Case cases[] = {
      {{"TERM=xterm-kitty"}, ProtocolBit(PictureProtocol::kKitty)},
      {{"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"}, ProtocolBit(PictureProtocol::kIterm2)},
      {{"TERM=xterm-256color"}, 0},
      {{"TERM=linux"}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> env = c.env;
    std::vector<char*> envp;
    // Copies give non-const char pointers, and the array ends in nullptr as environ does.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    EXPECT_EQ(ChafaEnvironmentProtocols(envp.data()) & ~ProtocolBit(PictureProtocol::kSixel), c.want) << c.env[0];
  }
}

}  // namespace
}  // namespace qv
