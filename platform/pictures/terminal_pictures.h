#pragma once
// The graphics pages shown as pictures in the terminal, for terminals that
// show images: the kitty graphics protocol, sixel, or iTerm2 inline images.
//
// The picture has the 4:3 shape of the monitor, as large as the terminal's
// cells allow, sharply scaled. Only what changes is sent: the parts of the
// page whose pixels or colours changed, cut to a grid of cells. The terminal
// sets the pace: after each update the display asks for a status report and
// sends nothing more until the answer has come; pages drawn meanwhile are
// not sent, only the latest one is, when the terminal is ready again. Nothing
// here blocks for long: output that the terminal cannot take yet waits and
// is written during the clock's delays.
//
// The encoding itself (and the reading of the environment) is done by a
// module loaded on demand (platform/pictures/chafa_module.h); this part talks to the
// terminal and decides what to send.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/graphics/display.h"
#include "platform/graphics/sharp_scale.h"
#include "platform/terminal/terminal.h"

namespace qv {

enum class PictureProtocol { kNone, kKitty, kSixel, kIterm2 };

// "kitty", "sixel", "iterm2" ("none").
const char* ProtocolName(PictureProtocol protocol);

// Protocols as a set of bits, for what the environment names.
constexpr unsigned ProtocolBit(PictureProtocol p) { return 1u << static_cast<unsigned>(p); }

// ---- asking the terminal ---------------------------------------------------

// What the terminal says about itself.
struct TerminalGraphics {
  bool answered = false;        // it answered the device attributes at all
  bool kitty = false;           // it confirmed the kitty graphics protocol
  bool sixel = false;           // its device attributes include sixel graphics
  bool status_reports = false;  // it answers the status report (CSI 5 n)
  int cell_width = 0;           // a cell in pixels (CSI 16 t), 0 when not told
  int cell_height = 0;
  int width_px = 0;             // the text area in pixels (CSI 14 t)
  int height_px = 0;
};

// The queries, sent at once: a kitty graphics query, the cell and text area
// sizes, a status report, and last the device attributes, which every
// terminal answers, so that their answer closes the list.
extern const char kGraphicsQueries[];

// Notes what one answer says. Returns true for the device attributes (the
// last answer to wait for).
bool TakeGraphicsAnswer(std::string_view answer, TerminalGraphics& info);

// The terminal as the pictures and the queries need it. The real one is
// TerminalLink; tests give their own.
class PictureTerminal {
 public:
  virtual ~PictureTerminal() = default;
  // Writes bytes as they are; false once the terminal is gone. With
  // `wait_ms` 0 it writes only what the terminal takes at once and returns
  // the count written through `written`.
  virtual bool Write(std::string_view bytes, int wait_ms, size_t* written) = 0;
  // Reads what has arrived: answers go to the listener, keys are kept for
  // the keyboard.
  virtual void ReadInput() = 0;
  // Waits until input may have arrived (true) or `ms` have passed; with
  // `for_output` also until the terminal can take output.
  virtual bool Wait(int ms, bool for_output) = 0;
  virtual void SetReplyListener(std::function<void(std::string_view)> listener) = 0;
  // While held, the text screen is not drawn (the pictures own the
  // screen); let go, it is drawn whole again at the next chance.
  virtual void HoldTextScreen(bool hold) = 0;
  // Bytes written when the terminal is put back on any way out; see
  // SetRestorePrefix in platform/terminal/terminal.h.
  virtual void SetRestorePrefix(const char* bytes) = 0;
  virtual TerminalSize Size() const = 0;
  virtual uint64_t Millis() = 0;  // monotonic
};

// The user's terminal.
class TerminalLink : public PictureTerminal {
 public:
  explicit TerminalLink(Terminal& terminal) : terminal_(terminal) {}
  bool Write(std::string_view bytes, int wait_ms, size_t* written) override;
  void ReadInput() override { terminal_.ReadInput(); }
  bool Wait(int ms, bool for_output) override;
  void SetReplyListener(std::function<void(std::string_view)> listener) override {
    terminal_.SetReplyListener(std::move(listener));
  }
  void HoldTextScreen(bool hold) override { terminal_.HoldTextScreen(hold); }
  void SetRestorePrefix(const char* bytes) override { qv::SetRestorePrefix(bytes); }
  TerminalSize Size() const override { return terminal_.Size(); }
  uint64_t Millis() override;

 private:
  Terminal& terminal_;
  bool gone_ = false;
};

// Sends the queries and gathers the answers until the device attributes
// have come or `timeout_ms` have passed.
TerminalGraphics ProbeTerminalGraphics(PictureTerminal& terminal, int timeout_ms);

// The protocol to use: kitty where the terminal confirmed it (or where only
// the environment names it and the terminal did not answer at all), else
// iTerm2 where the environment names it, else sixel where the device
// attributes list it; kNone otherwise.
PictureProtocol ChooseProtocol(const TerminalGraphics& info, unsigned environment);

// ---- where the picture goes ------------------------------------------------

struct CellSize {
  int width = 0;
  int height = 0;
  bool measured = false;  // false: the terminal told nothing, a guess
};
// From the cell size the terminal reported, else its pixel size divided by
// its cells (the size of the tty, else the text area it reported), else a
// guess of 8 x 16.
CellSize CellSizeFor(const TerminalSize& size, const TerminalGraphics& info);

// The largest picture shown: enough for sharp text, small enough to send.
inline constexpr int kMaxPictureWidth = 1280;

struct PictureLayout {
  CellSize cell;
  int col = 0, row = 0;    // top left cell of the canvas, from 0
  int cols = 0, rows = 0;  // the canvas in cells
  // The 4:3 picture inside the canvas, in pixels from the canvas's corner.
  int pic_x = 0, pic_y = 0, pic_w = 0, pic_h = 0;
  int CanvasWidth() const { return cols * cell.width; }
  int CanvasHeight() const { return rows * cell.height; }
};

// Rows kept free below the picture: a protocol that moves the cursor below
// the image scrolls the screen when the image ends on the last row.
int ReservedRows(PictureProtocol protocol);

// The rows that make up a part of the picture for this protocol and cell
// height. A sixel image is a whole number of sixel rows (6 pixels) high,
// and a terminal that keeps pictures per cell blanks the rest of a cell the
// image covers only in part: so its parts are whole cells that are also
// whole sixel rows.
int RowUnit(PictureProtocol protocol, int cell_height);

// Fits the 4:3 picture, centred, into the terminal's cells less the
// reserved rows at the bottom, in a canvas of whole cells whose rows are a
// multiple of `row_unit`. Nothing when not even a small picture fits.
std::optional<PictureLayout> LayoutPicture(const TerminalSize& size, CellSize cell, int reserved_rows,
                                           int row_unit = 1);

// ---- encoding --------------------------------------------------------------

// Turns pixels into the bytes that show them at the cursor. Made by the
// module; tests may give their own.
class PictureEncoder {
 public:
  virtual ~PictureEncoder() = default;
  virtual PictureProtocol Protocol() const = 0;
  // Appends to `out` what shows `width` x `height` pixels (0xAARRGGBB,
  // `stride` pixels a row) at the cursor over `cols` x `rows` cells. For
  // sixel the height is a whole number of sixel rows (6 pixels); for kitty
  // the image gets `id` and replaces any earlier image of that id, and the
  // cursor stays where it is.
  virtual void Encode(const uint32_t* pixels, int width, int height, int stride, int cols, int rows, uint32_t id,
                      std::string& out) = 0;
};

// ---- the display -----------------------------------------------------------

// The graphics pages as pictures in the terminal. Also a listener of the
// clock: the delays of the run are when queued output is written and the
// terminal's answers are read.
class TerminalPictures : public Display, public TimeListener {
 public:
  // `status_reports`: the terminal answers CSI 5 n, so it can set the pace;
  // without, updates go out at most every kUnpacedMs. With `worker`, the
  // pages are scaled, encoded and written by a thread of their own, so that
  // the run (the intro's frames) never waits for them: Present only hands
  // the page over, and the latest page is taken whenever the terminal is
  // ready. Without, that work is done in Present and in the clock's delays.
  TerminalPictures(PictureTerminal& terminal, std::unique_ptr<PictureEncoder> encoder, const PictureLayout& layout,
                   bool status_reports, bool worker = false);
  ~TerminalPictures() override;
  TerminalPictures(const TerminalPictures&) = delete;
  TerminalPictures& operator=(const TerminalPictures&) = delete;

  int Detect() override { return kVGA; }
  bool Open() override;
  // Removes the picture, clears the screen, waits (briefly) for the answers
  // still owed, and leaves the text screen to be drawn whole again.
  void Close() override;
  void Present(const uint8_t* pixels, const Palette& palette) override;
  // Uses the time of a delay to read the terminal's answers and (without
  // the worker) to write and send the latest page.
  void Elapse(int ms) override;

  // What was sent, for tests and measurements.
  struct Stats {
    int updates = 0;        // updates sent
    int skipped = 0;        // pages presented that were never sent
    int reused = 0;         // updates sent again as made before
  };
  Stats GetStats() const;
  // Everything sent has been written and answered for: what was presented
  // last is on the screen.
  bool Settled() const;

  static constexpr int kAnswerTimeoutMs = 1000;  // a lost answer holds nothing up for longer
  static constexpr int kUnpacedMs = 100;
  static constexpr int kCloseWaitMs = 2000;      // the most Close waits for output and answers

 private:
  struct Rect {
    int col = 0, row = 0, cols = 0, rows = 0;  // cells, inside the canvas
  };
  void Service(int budget_ms);
  void WorkerLoop();
  void StopWorker();
  bool ReadyForUpdate();
  void SendUpdate();
  // Marks the tiles that show what differs between the page shown and the
  // one to send.
  void MarkChanges();
  void MarkSource(int x0, int x1, int y0, int y1);
  std::vector<Rect> DirtyRects() const;
  // Scales the page into the canvas rows the parts cover.
  void Render(const std::vector<Rect>& rects);
  void Encode(const Rect& rect, std::string& out);
  void FlushOutput(int wait_ms);
  void OnReply(std::string_view reply);

  PictureTerminal& terminal_;
  std::unique_ptr<PictureEncoder> encoder_;
  PictureProtocol protocol_;
  PictureLayout layout_;
  bool status_reports_;
  bool use_worker_;
  bool open_ = false;
  std::atomic<bool> gone_{false};

  // Shared with the worker, under mutex_: the page handed over, the answers
  // owed, the figures.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::thread worker_;
  bool stopping_ = false;
  std::atomic<bool> busy_{false};  // the worker is making or writing an update
  std::vector<uint8_t> offered_;
  Palette offered_palette_{};
  bool have_offered_ = false;

  SharpScaler scaler_;
  std::vector<uint32_t> canvas_;  // the canvas as sent
  int canvas_stride_ = 0;
  int tile_cols_ = 1, tile_rows_ = 1;  // cells per tile
  int tiles_across_ = 0, tiles_down_ = 0;
  std::vector<uint8_t> dirty_;         // per tile

  std::vector<uint8_t> shown_;    // the page last sent
  Palette shown_palette_{};
  bool have_shown_ = false;
  std::vector<uint8_t> latest_;   // the page to send next
  Palette latest_palette_{};
  bool have_latest_ = false;
  std::vector<uint16_t> row_colours_;  // colours used in each row of latest_

  // Updates made before for the same page and palette: the pulse goes
  // through the same few colours again and again. Sixel and iTerm2 send the
  // same bytes again; kitty keeps the images and only places them again.
  struct CachedUpdate {
    Palette palette;
    std::vector<uint8_t> dirty;
    std::string bytes;                                // sixel, iTerm2
    std::vector<std::pair<size_t, uint32_t>> images;  // kitty: tile, image
  };
  static constexpr size_t kCachedUpdates = 8;
  std::vector<CachedUpdate> cache_;  // of the page's present pixels, newest last
  void ClearCache();
  void DropCached(const CachedUpdate& update);
  // Kitty: image `id` now shows at `tile` (the cursor is there); the one
  // before is taken away, its data kept while a cached update shows it.
  void PlaceOnTile(size_t tile, uint32_t id, bool transmitted, std::string& out);
  void KeepRestoreCurrent();
  std::vector<uint32_t> tile_image_;  // kitty: the image shown at each tile, 0 for none
  std::map<uint32_t, int> kept_;      // kitty: images cached updates show, how often
  uint32_t next_image_ = 1;
  std::string frees_;                 // kitty: images to forget with the next update
  std::vector<std::pair<size_t, uint32_t>> new_images_;  // kitty: made by the update being built
  // What a way out writes for kitty: remove what is shown and forget the
  // images kept; two buffers, so that one is always whole.
  std::array<std::array<char, 8192>, 2> restore_{};
  int restore_at_ = 0;

  std::string out_;               // queued for the terminal
  size_t out_done_ = 0;
  int answers_owed_ = 0;
  uint64_t last_update_ms_ = 0;
  Stats stats_;
};

}  // namespace qv
