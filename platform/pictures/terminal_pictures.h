// SPDX-License-Identifier: MIT
#pragma once
// The graphics pages shown as pictures in the terminal, for terminals that
// show images: the kitty graphics protocol, sixel, or iTerm2 inline images.
//
// The picture has the 4:3 shape of the monitor, as large as the terminal's
// cells allow, sharply scaled. Only what changes is sent, compressed: the
// parts of the page whose pixels or colours changed, cut to a grid of cells.
// Kitty keeps the page as an image and gets each changed part as an image
// of its own placed over it (and kept, for the colours the pulse comes back
// to); where the terminal draws sixel pictures over earlier ones, a change
// of colours alone (the pulse) sends only the pixels of those colours, each
// colour as one, over a transparent background. A change of colours alone
// is also held to kRecolourBytesPerSecond, so that the pulse holds over a slow
// link on any terminal.
//
// The terminal sets the pace: after each update the display asks for a
// status report and sends nothing more until the answer has come; pages
// drawn meanwhile are not sent, only the latest one is, when the terminal
// is ready again. Nothing here blocks for long: output that the terminal
// cannot take yet waits and is written during the clock's delays. When the
// terminal is resized, the picture is laid out again and sent whole.
//
// The encoding itself (and the reading of the environment) is done by a
// module loaded on demand (platform/pictures/chafa_module.h); this part
// talks to the terminal and decides what to send.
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
#include "platform/graphics/page_diff.h"
#include "platform/graphics/sharp_scale.h"
#include "platform/pictures/picture_encoder.h"
#include "platform/pictures/picture_layout.h"
#include "platform/pictures/terminal_probe.h"
#include "platform/terminal/terminal.h"

namespace qv {

// Updates that change only colours (the pulse, the fanfare's flashes) are
// held to this many bytes a second, with bursts of up to kRecolourBurst.
inline constexpr int kRecolourBytesPerSecond = 14 * 1024;
inline constexpr int kRecolourBurst = 16 * 1024;

// How the pictures may be sent to this terminal.
struct PictureOptions {
  // The terminal answers CSI 5 n, so it can set the pace; without, updates
  // go out at most every kUnpacedMs.
  bool status_reports = false;
  // The pages are scaled, encoded and written by a thread of their own, so
  // that the run (the intro's frames) never waits for them: Present only
  // hands the page over, and the latest page is taken whenever the terminal
  // is ready. Without, that work is done in Present and in the clock's
  // delays.
  bool worker = false;
  // Sixel only: the terminal draws a sixel picture's pixels over what it
  // shows (SixelDrawsOver), so a change of colours sends only those pixels.
  bool sixel_over = false;
  // The budget of changes of colours; 0 for none (to measure them).
  int recolour_bytes_per_second = kRecolourBytesPerSecond;
};

// The graphics pages as pictures in the terminal. Also a listener of the
// clock: the delays of the run are when queued output is written and the
// terminal's answers are read.
class TerminalPictures : public Display, public TimeListener {
 public:
  TerminalPictures(PictureTerminal& terminal, std::unique_ptr<PictureEncoder> encoder, const PictureLayout& layout,
                   PictureOptions options);
  ~TerminalPictures() override;
  TerminalPictures(const TerminalPictures&) = delete;
  TerminalPictures& operator=(const TerminalPictures&) = delete;

  int Detect() override { return kVGA; }
  bool Open() override;
  // Removes the picture (an update the terminal is slow to take is cut off
  // the way its protocol allows), clears the screen, waits (briefly) for the
  // answers still owed, and leaves the text screen to be drawn whole again.
  void Close() override;
  void Present(const uint8_t* pixels, const Palette& palette) override;
  // Uses the time of a delay to read the terminal's answers and (without
  // the worker) to write and send the latest page.
  void Elapse(int ms) override;

  // What was sent, for tests and measurements.
  struct Stats {
    int updates = 0;     // updates sent
    int skipped = 0;     // pages presented that were never sent
    int reused = 0;      // updates sent again as made before
    int layouts = 0;     // times the picture was laid out again (resized)
    uint64_t bytes = 0;  // bytes queued for the terminal
  };
  Stats GetStats() const;
  // Everything sent has been written and answered for: what was presented
  // last is on the screen.
  bool Settled() const;
  // The layout in use (from the run's thread while no worker runs).
  const PictureLayout& Layout() const { return layout_; }

  static constexpr int kAnswerTimeoutMs = 1000;  // a lost answer holds nothing up for longer
  static constexpr int kUnpacedMs = 100;
  // Closing: an update being written is finished if the terminal takes it
  // within kFinishMs, else cut off; the answers owed are awaited until
  // kCloseWaitMs after the start. Putting the terminal back then reads the
  // rest (SetDrainRepliesOnRestore), for at most kRestoreDrainMs: over a
  // slow link the answers may come after an update still on its way.
  static constexpr int kFinishMs = 300;
  static constexpr int kCloseWaitMs = 1200;
  static constexpr int kRestoreDrainMs = 2000;

 private:
  struct Rect {
    int col = 0, row = 0, cols = 0, rows = 0;  // cells, inside the canvas
    bool operator==(const Rect&) const = default;
    bool Contains(const Rect& r) const;
    bool Meets(const Rect& r) const;
    Rect Union(const Rect& r) const;
  };
  void Service(int budget_ms);
  void WorkerLoop();
  void StopWorker();
  // The worker takes the page handed over as the latest page.
  void TakeOffered();
  bool ReadyForUpdate();
  // The milliseconds until the next update may go without the terminal's
  // answer (kAnswerTimeoutMs after the last, or kUnpacedMs where none is
  // asked for); 0 when it may.
  int PaceWaitMs();
  // The page waiting changes only colours, and the budget for that is
  // spent: the milliseconds until it is not (0: send it now).
  int BudgetWaitMs(const std::vector<uint8_t>& page);
  void SendUpdate();
  // Marks the tiles that show what differs between the page shown and the
  // one to send; what changed.
  PageChanges MarkChanges();
  void MarkSource(int x0, int x1, int y0, int y1);
  std::vector<Rect> DirtyRects() const;
  // Kitty: the parts grown over the images they meet, so that images never
  // overlap in part; the whole canvas when that is most of it.
  std::vector<Rect> KittyRects(std::vector<Rect> rects) const;
  // Scales the page into the canvas rows the parts cover.
  void Render(const std::vector<Rect>& rects);
  // `over_page`: kitty may leave transparent what the page beneath shows.
  void Encode(const Rect& rect, bool over_page, std::string& out);
  // Sixel drawn over: the pixels of the colours in `recoloured`, each in
  // its colour, the rest left.
  void EncodeRecoloured(const Rect& rect, uint16_t recoloured, std::string& out);
  void FlushOutput(int wait_ms);
  // Ends the output being written the way its protocol allows.
  void CutOutput();
  // Cuts off what is being written and queues what takes the picture off
  // the screen (kitty: every image shown or kept is forgotten).
  void TakeDownPicture();
  void OnReply(std::string_view reply);
  // Resizes: the run's thread asks, the worker (or the run) lays it out.
  void CheckResize();
  void Relayout(const std::optional<PictureLayout>& layout);
  void UseLayout(const PictureLayout& layout);
  void ForgetShown();

  PictureTerminal& terminal_;
  std::unique_ptr<PictureEncoder> encoder_;
  PictureProtocol protocol_;
  PictureLayout layout_;
  PictureOptions options_;
  CellSize cell_;  // the run's thread's: the cell size, for a resize
  bool open_ = false;
  std::atomic<bool> gone_{false};

  // Shared with the worker, under mutex_: the page handed over, a new
  // layout asked for, the answers owed, the figures.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::thread worker_;
  bool stopping_ = false;
  std::atomic<bool> busy_{false};  // the worker is making or writing an update
  std::vector<uint8_t> offered_;
  Palette offered_palette_{};
  bool have_offered_ = false;
  bool relayout_ = false;                     // a resize is to be acted on
  std::optional<PictureLayout> next_layout_;  // its layout; none: too small

  SharpScaler scaler_;
  std::vector<uint32_t> canvas_;  // the canvas as sent
  int canvas_stride_ = 0;
  int tile_cols_ = 1, tile_rows_ = 1;  // cells per tile
  int tiles_across_ = 0, tiles_down_ = 0;
  std::vector<uint8_t> dirty_;  // per tile
  bool no_room_ = false;        // too small for a picture: nothing shown

  PageDiff diff_;                // the page last sent, and what changed since
  std::vector<uint8_t> latest_;  // the page to send next (and then last sent)
  Palette latest_palette_{};
  bool have_latest_ = false;        // latest_ is still to be sent
  bool have_page_ = false;          // latest_ holds a page at all
  double budget_ = kRecolourBurst;  // bytes a change of colours may still take
  uint64_t budget_ms_ = 0;          // when it was last topped up

  // Updates made before for the same page and palette: the pulse goes
  // through the same few colours again and again. Sixel and iTerm2 send the
  // same bytes again; kitty keeps the images and only places them again.
  struct CachedUpdate {
    Palette palette;
    std::vector<uint8_t> dirty;
    std::string bytes;                              // sixel, iTerm2
    std::vector<std::pair<Rect, uint32_t>> images;  // kitty: where, which image
  };
  static constexpr size_t kCachedUpdates = 8;
  std::vector<CachedUpdate> cache_;  // of the page's present pixels, newest last
  void ClearCache();
  // Kitty: the update's images, placed again, would cover whole every
  // image they meet (transparent as they are where the page beneath shows
  // the same, nothing else may be beneath them).
  bool CoversWhatItMeets(const CachedUpdate& update) const;
  void DropCached(const CachedUpdate& update);
  // Kitty: image `id` placed at `rect` over everything shown; the images it
  // covers whole are taken away, their data kept while a cached update
  // holds them.
  void PlaceImage(const Rect& rect, uint32_t id, std::string& out);
  void KeepRestoreCurrent();
  struct Placed {
    Rect rect;
    uint32_t id = 0;
  };
  std::vector<Placed> placed_;    // kitty: the images on the screen, oldest first
  std::vector<uint32_t> base_;    // kitty: the canvas as the page beneath all was sent
  int32_t z_ = 0;                 // kitty: the layer of the last image placed
  std::map<uint32_t, int> kept_;  // kitty: images cached updates show, how often
  uint32_t next_image_ = 1;
  std::string frees_;                                  // kitty: images to forget with the next update
  std::vector<std::pair<Rect, uint32_t>> new_images_;  // kitty: made by the update being built
  // What a way out writes for kitty: remove what is shown and forget the
  // images kept; two buffers, so that one is always whole.
  std::array<std::array<char, 8192>, 2> restore_{};
  int restore_at_ = 0;

  std::string out_;  // queued for the terminal
  size_t out_done_ = 0;
  int answers_owed_ = 0;
  uint64_t last_update_ms_ = 0;
  Stats stats_;
};

}  // namespace qv
