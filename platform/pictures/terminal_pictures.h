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
#include "platform/graphics/page_diff.h"
#include "platform/graphics/sharp_scale.h"
#include "platform/pictures/picture_encoder.h"
#include "platform/pictures/picture_layout.h"
#include "platform/pictures/terminal_probe.h"
#include "platform/terminal/terminal.h"

namespace qv {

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

  PageDiff diff_;                 // the page last sent, and what changed since
  std::vector<uint8_t> latest_;   // the page to send next
  Palette latest_palette_{};
  bool have_latest_ = false;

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
