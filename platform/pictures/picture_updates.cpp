// SPDX-License-Identifier: MIT
#include "platform/pictures/terminal_pictures.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/pictures/picture_codes.h"
#include "platform/pictures/sixel_layers.h"

namespace qv {

// Maps an inclusive span of screen pixels to canvas pixels at the picture's scale, widened one
// pixel before and two after and clamped to the picture, then marks every tile it touches. With a
// picture four times the screen's width, screen columns 10 to 12 become canvas columns pic_x+39 up
// to pic_x+54, exclusive.
void TerminalPictures::MarkSource(int x0, int x1, int y0, int y1) {
  const PictureLayout& l = layout_;
  // One more pixel each way: the scaled edges blend with the neighbours.
  auto to_out = [](int v, int size, int out_size) {
    return static_cast<int>(static_cast<int64_t>(v) * out_size / size);
  };
  const int ox0 = std::max(0, l.pic_x + to_out(x0, kScreenWidth, l.pic_w) - 1);
  const int ox1 = std::min(l.pic_x + l.pic_w, l.pic_x + to_out(x1 + 1, kScreenWidth, l.pic_w) + 2);
  const int oy0 = std::max(0, l.pic_y + to_out(y0, kScreenHeight, l.pic_h) - 1);
  const int oy1 = std::min(l.pic_y + l.pic_h, l.pic_y + to_out(y1 + 1, kScreenHeight, l.pic_h) + 2);
  if (ox1 <= ox0 || oy1 <= oy0) return;
  // Pixel to cell to tile: with cells 10 pixels wide and 4 cells a tile, pixel 95 is cell 9 and so
  // tile 2.
  const int tc0 = ox0 / l.cell.width / tile_cols_;
  const int tc1 = (ox1 - 1) / l.cell.width / tile_cols_;
  const int tr0 = oy0 / l.cell.height / tile_rows_;
  const int tr1 = (oy1 - 1) / l.cell.height / tile_rows_;
  // Tiles past the last are skipped, so the marks stay inside dirty_.
  for (int tr = tr0; tr <= tr1 && tr < tiles_down_; ++tr)
    for (int tc = tc0; tc <= tc1 && tc < tiles_across_; ++tc)
      dirty_[static_cast<size_t>(tr) * static_cast<size_t>(tiles_across_) + static_cast<size_t>(tc)] = 1;
}

// A change of everything marks every tile. Changed pixels empty the cache, since each cached
// update was drawn from other pixels; a change of colours alone keeps it, so an update made
// earlier for the same palette can be sent again.
PageChanges TerminalPictures::MarkChanges() {
  const PageChanges changes = diff_.Take(latest_.data(), latest_palette_);
  if (changes.everything) {
    std::fill(dirty_.begin(), dirty_.end(), 1);
    ClearCache();
    return changes;
  }
  if (changes.pixels_changed) ClearCache();  // other pixels: no update made before fits
  // Each changed screen row marks only its own span.
  for (int y = 0; y < kScreenHeight; ++y) {
    const auto row = static_cast<size_t>(y);
    if (changes.rows[row]) MarkSource(changes.x0[row], changes.x1[row], y, y);
  }
  return changes;
}

// Tile runs become rectangles in cells: runs over tiles 1 to 2 in two tile rows make one rectangle
// two tile rows high, while a run over 1 to 3 below a run over 1 to 2 closes the upper one and
// starts another. Clipping is needed because the last tiles may reach past the canvas.
std::vector<TerminalPictures::Rect> TerminalPictures::DirtyRects() const {
  std::vector<Rect> rects;
  auto clipped = [this](Rect r) {
    r.cols = std::min(r.cols, layout_.cols - r.col);
    r.rows = std::min(r.rows, layout_.rows - r.row);
    return r;
  };
  auto dirty = [this](int tr, int tc) {
    return dirty_[static_cast<size_t>(tr) * static_cast<size_t>(tiles_across_) + static_cast<size_t>(tc)] != 0;
  };
  // Runs of tiles in each tile row; a run that continues the same run of
  // the row above makes that rectangle taller.
  std::vector<Rect> open;
  for (int tr = 0; tr < tiles_down_; ++tr) {
    std::vector<Rect> next;
    for (int tc = 0; tc < tiles_across_;) {
      if (!dirty(tr, tc)) {
        ++tc;
        continue;
      }
      int end = tc;
      while (end < tiles_across_ && dirty(tr, end)) ++end;
      Rect run{tc * tile_cols_, tr * tile_rows_, (end - tc) * tile_cols_, tile_rows_};
      auto same =
          std::find_if(open.begin(), open.end(), [&](const Rect& r) { return r.col == run.col && r.cols == run.cols; });
      if (same != open.end()) {
        run.row = same->row;
        run.rows = same->rows + tile_rows_;
        open.erase(same);
      }
      next.push_back(run);
      tc = end;
    }
    // Rectangles that no run of this row continued are finished.
    for (const Rect& r : open) rects.push_back(clipped(r));
    open = std::move(next);
  }
  for (const Rect& r : open) rects.push_back(clipped(r));
  return rects;
}

// Loops until a pass changes nothing: each part swallows every placed image it partly meets, and
// parts that overlap or lie within one cell of each other merge, with j = i restarting the inner
// scan. Merged parts no longer meet, so their areas add up without overlap.
std::vector<TerminalPictures::Rect> TerminalPictures::KittyRects(std::vector<Rect> rects) const {
  const Rect whole{0, 0, layout_.cols, layout_.rows};
  // Parts that meet or touch make one image; each grows over every image
  // shown that it meets (but the page beneath all), until none changes.
  auto near = [](const Rect& a, const Rect& b) { return Rect{a.col - 1, a.row - 1, a.cols + 2, a.rows + 2}.Meets(b); };
  for (bool grown = true; grown;) {
    grown = false;
    for (Rect& r : rects) {
      for (const Placed& p : placed_) {
        if (p.rect == whole || !r.Meets(p.rect) || r.Contains(p.rect)) continue;
        r = r.Union(p.rect);
        grown = true;
      }
    }
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j)
        if (near(rects[i], rects[j])) {
          rects[i] = rects[i].Union(rects[j]);
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          grown = true;
          j = i;
        }
  }
  int64_t area = 0;
  for (const Rect& r : rects) area += int64_t{r.cols} * r.rows;
  // The parts become one image of the whole canvas when they cover 60% or more of it (2400 of 4000
  // cells: 240000 against 240000), or when placing them would exceed kMaxPlaced images.
  if (area * 100 >= int64_t{whole.cols} * whole.rows * kWholePercent || placed_.size() + rects.size() > kMaxPlaced)
    return {whole};
  return rects;
}

void TerminalPictures::Render(const std::vector<Rect>& rects) {
  const PictureLayout& l = layout_;
  uint32_t colours[16];
  // Palette colours are made opaque with kBlack's alpha byte.
  for (size_t i = 0; i < 16; ++i) colours[i] = kBlack | EgaToRgb(latest_palette_[i]);
  // Every canvas row the parts cover, each scaled once.
  std::vector<uint8_t> rows(static_cast<size_t>(l.rows), 0);
  // Each canvas row that any part covers is scaled once, even where several parts share it; only
  // pixel rows inside the picture are written.
  for (const Rect& r : rects) std::fill_n(rows.begin() + r.row, r.rows, uint8_t{1});
  for (int cell_row = 0; cell_row < l.rows; ++cell_row) {
    if (!rows[static_cast<size_t>(cell_row)]) continue;
    const int y0 = std::max(cell_row * l.cell.height, l.pic_y);
    const int y1 = std::min((cell_row + 1) * l.cell.height, l.pic_y + l.pic_h);
    for (int y = y0; y < y1; ++y) {
      uint32_t* row =
          &canvas_[static_cast<size_t>(y) * static_cast<size_t>(canvas_stride_) + static_cast<size_t>(l.pic_x)];
      scaler_.ScaleRow(latest_.data(), colours, row, y - l.pic_y);
    }
  }
}

// Kitty parts get a fresh image id. A part is sent whole when pixels changed, when it is the whole
// canvas, or when base_ is not the canvas's size; otherwise pixels equal to the page's become 0,
// fully transparent, so the page shows through them.
void TerminalPictures::Encode(const Rect& rect, bool over_page, std::string& out) {
  const PictureLayout& l = layout_;
  const int x = rect.col * l.cell.width;
  const int y = rect.row * l.cell.height;
  const int w = rect.cols * l.cell.width;
  int h = rect.rows * l.cell.height;
  const uint32_t* pixels =
      &canvas_[static_cast<size_t>(y) * static_cast<size_t>(canvas_stride_) + static_cast<size_t>(x)];
  if (protocol_ == PictureProtocol::kKitty) {
    const uint32_t id = next_image_++;
    if (!over_page || rect == Rect{0, 0, l.cols, l.rows} || base_.size() != canvas_.size()) {
      encoder_->Encode(pixels, w, h, canvas_stride_, rect.cols, rect.rows, id, out);
    } else {
      // Only the page is beneath an image placed (those it meets it covers
      // whole, and they go): where the page shows the same, the image is
      // transparent. (Worth it where only colours changed: the rest of a
      // heading that glows is left out; the intro's curves are not.)
      std::vector<uint32_t> over(static_cast<size_t>(w) * static_cast<size_t>(h));
      for (int row = 0; row < h; ++row) {
        const size_t at = static_cast<size_t>(y + row) * static_cast<size_t>(canvas_stride_) + static_cast<size_t>(x);
        for (int col = 0; col < w; ++col) {
          const uint32_t p = canvas_[at + static_cast<size_t>(col)];
          over[static_cast<size_t>(row * w + col)] = p == base_[at + static_cast<size_t>(col)] ? 0 : p;
        }
      }
      // The difference buffer is packed, so its stride is its width.
      encoder_->Encode(over.data(), w, h, w, rect.cols, rect.rows, id, out);
    }
    // Placed at once, and noted so that this update's cache entry can place it again.
    PlaceImage(rect, id, out);
    new_images_.emplace_back(rect, id);
    return;
  }
  if (protocol_ == PictureProtocol::kSixel) {
    if (y >= l.pic_y + l.pic_h) return;  // below the picture: nothing of it there
    // A sixel part is cut or padded to whole sixel rows ending at the picture: a part starting at
    // pixel row 320 with 40 rows, in a picture ending at 350, is 30 rows high.
    h = SixelPartHeight(l, y, h);
  }
  out += CursorTo(l.row + rect.row + 1, l.col + rect.col + 1);
  encoder_->Encode(pixels, w, h, canvas_stride_, rect.cols, rect.rows, 0, out);
}

// Draws only the recoloured page colours as sixel layers: layer 0 leaves the screen as it is, and
// each set bit c gives colour c the next layer number, so bits 2 and 5 make colour 2 layer 1 and
// colour 5 layer 2.
void TerminalPictures::EncodeRecoloured(const Rect& rect, uint16_t recoloured, std::string& out) {
  const PictureLayout& l = layout_;
  const int x = rect.col * l.cell.width;
  const int y = rect.row * l.cell.height;
  const int w = rect.cols * l.cell.width;
  if (y >= l.pic_y + l.pic_h) return;
  const int h = SixelPartHeight(l, y, rect.rows * l.cell.height);
  // Each pixel in the colour of the page pixel it mostly shows, where that
  // colour is one that changed; the colours numbered in order of the
  // palette.
  std::array<uint8_t, 16> layer_of{};
  std::vector<uint32_t> colours;
  for (int c = 0; c < 16; ++c) {
    if (!(recoloured >> c & 1)) continue;
    colours.push_back(EgaToRgb(latest_palette_[static_cast<size_t>(c)]));
    layer_of[static_cast<size_t>(c)] = static_cast<uint8_t>(colours.size());
  }
  std::vector<uint8_t> layers(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  std::vector<uint8_t> nearest(static_cast<size_t>(l.pic_w));
  for (int row = 0; row < h; ++row) {
    const int py = y + row - l.pic_y;
    // Pixel rows outside the picture stay layer 0.
    if (py < 0 || py >= l.pic_h) continue;
    scaler_.NearestRow(latest_.data(), nearest.data(), py);
    uint8_t* to = &layers[static_cast<size_t>(row) * static_cast<size_t>(w)];
    for (int col = 0; col < w; ++col) {
      const int px = x + col - l.pic_x;
      if (px >= 0 && px < l.pic_w) to[col] = layer_of[nearest[static_cast<size_t>(px)]];
    }
  }
  out += CursorTo(l.row + rect.row + 1, l.col + rect.col + 1);
  AppendSixelLayers(layers.data(), w, h, w, colours, out);
}

// Each kept image id counts the cached updates holding it. When the last one lets go, its data is
// deleted with the next update, unless it is still placed; PlaceImage then deletes it once it is
// covered.
void TerminalPictures::DropCached(const CachedUpdate& update) {
  for (const auto& [rect, id] : update.images) {
    auto kept = kept_.find(id);
    if (kept == kept_.end() || --kept->second > 0) continue;
    kept_.erase(kept);
    const bool shown = std::any_of(placed_.begin(), placed_.end(), [id = id](const Placed& p) { return p.id == id; });
    if (!shown) frees_ += KittyCommand("a=d,d=I,i=", id);
  }
}

void TerminalPictures::ClearCache() {
  for (const CachedUpdate& c : cache_) DropCached(c);
  cache_.clear();
}

// A cached update is reused only if each of its images either misses every placement or contains
// it whole (the full-page one aside), the same rule KittyRects gives new parts, so that placing it
// again removes what it covers.
bool TerminalPictures::CoversWhatItMeets(const CachedUpdate& update) const {
  const Rect whole{0, 0, layout_.cols, layout_.rows};
  for (const auto& [rect, id] : update.images)
    for (const Placed& p : placed_)
      if (p.id != id && !(p.rect == whole) && rect.Meets(p.rect) && !rect.Contains(p.rect)) return false;
  return true;
}

void TerminalPictures::PlaceImage(const Rect& rect, uint32_t id, std::string& out) {
  // Each placement in a layer above all before, so that the latest shows.
  out += CursorTo(layout_.row + rect.row + 1, layout_.col + rect.col + 1);
  // z rises with each placement so the latest is on top; C=1 leaves the cursor where it is.
  out += "\x1b_Ga=p,i=" + std::to_string(id) + ",p=1,z=" + std::to_string(++z_) + ",c=" + std::to_string(rect.cols) +
         ",r=" + std::to_string(rect.rows) + ",C=1,q=2\x1b\\";
  std::vector<Placed> still;
  for (const Placed& p : placed_) {
    if (p.id == id) continue;  // placed again: the one placement moves
    if (!rect.Contains(p.rect)) {
      still.push_back(p);
      continue;
    }
    // Hidden whole: its data kept only while a cached update holds it.
    out += KittyCommand(kept_.count(p.id) ? "a=d,d=i,i=" : "a=d,d=I,i=", p.id);
  }
  still.push_back({rect, id});
  placed_ = std::move(still);
}

void TerminalPictures::KeepRestoreCurrent() {
  // What was cut off is ended, then what shows goes, and the images kept.
  std::string text = CutOff(protocol_) + kKittyRemove + kClearScreen;
  // Kept images are freed for as long as their commands fit in the 8192-byte buffer, with room
  // left for the terminating zero.
  for (const auto& [id, count] : kept_) {
    const std::string forget = KittyCommand("a=d,d=I,i=", id);
    if (text.size() + forget.size() >= restore_[0].size()) break;
    text += forget;
  }
  // The text goes to the buffer not used last time, so the one handed to terminal_ before is left
  // intact while the new one is written.
  restore_at_ ^= 1;
  std::array<char, 8192>& buffer = restore_[static_cast<size_t>(restore_at_)];
  std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
  terminal_.SetRestorePrefix(buffer.data());
}

// Marks tiles from the page's changes, then either reuses a cached update with the same palette
// and tiles (sixel and iTerm2 bytes sent again, kitty images placed again from data still in the
// terminal) or renders, encodes and caches new parts; image deletions queued by DropCached lead
// the body.
void TerminalPictures::SendUpdate() {
  have_latest_ = false;
  if (no_room_) return;
  const PageChanges changes = MarkChanges();
  const bool any = std::find(dirty_.begin(), dirty_.end(), 1) != dirty_.end();
  const bool kitty = protocol_ == PictureProtocol::kKitty;
  const bool colours_only = !changes.pixels_changed;
  std::string before = std::move(out_);  // a resize's clearing, when there is one
  out_.clear();
  out_done_ = 0;
  std::string body = std::move(frees_);
  frees_.clear();
  auto made = std::find_if(cache_.begin(), cache_.end(), [this](const CachedUpdate& c) {
    return c.palette == latest_palette_ && c.dirty == dirty_ && CoversWhatItMeets(c);
  });
  size_t update_bytes = 0;
  if (made != cache_.end()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++stats_.reused;
    }
    if (!kitty) body += made->bytes;
    for (const auto& [rect, id] : made->images) PlaceImage(rect, id, body);
  } else if (any) {
    std::vector<Rect> rects = DirtyRects();
    if (kitty) rects = KittyRects(std::move(rects));
    Render(rects);
    if (kitty && rects.size() == 1 && rects[0] == Rect{0, 0, layout_.cols, layout_.rows}) {
      // A new page beneath all: the images made over the old one no longer fit.
      ClearCache();
      // The canvas becomes the page that later colour-only parts are compared with.
      base_ = canvas_;
    }
    std::string made_now;
    new_images_.clear();
    // Colour-only changes are drawn as recoloured layers over what is shown, when the options ask
    // for it.
    const bool over = options_.sixel_over && colours_only && !changes.everything;
    for (const Rect& r : rects) {
      if (over) {
        EncodeRecoloured(r, changes.recoloured, made_now);
      } else {
        Encode(r, colours_only, made_now);
      }
    }
    // The cache holds at most kCachedUpdates entries; the oldest goes, releasing its images.
    if (cache_.size() == kCachedUpdates) {
      DropCached(cache_.front());
      cache_.erase(cache_.begin());
    }
    for (const auto& image : new_images_) ++kept_[image.second];
    // Kitty entries keep no bytes, only the images to place again.
    cache_.push_back({latest_palette_, dirty_, kitty ? std::string() : made_now, new_images_});
    body += made_now;
  }
  if (kitty && open_) KeepRestoreCurrent();
  std::fill(dirty_.begin(), dirty_.end(), 0);
  if (body.empty()) {  // nothing on the screen changes
    out_ = std::move(before);
    FlushOutput(0);
    return;
  }
  std::string update = std::move(before);
  // Bodies under 256 KiB are wrapped in synchronized output; larger ones are sent unwrapped.
  if (body.size() < kSyncLimit) {
    update += kBeginUpdate + body + kEndUpdate;
  } else {
    update += body;
  }
  if (options_.status_reports) update += kStatusQuery;
  update_bytes = update.size();
  // Only colour-only updates are charged to the budget.
  if (colours_only && !changes.everything) budget_ -= static_cast<double>(update_bytes);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (options_.status_reports) ++answers_owed_;
    last_update_ms_ = terminal_.Millis();
    ++stats_.updates;
    stats_.bytes += update_bytes;
  }
  out_ += update;
  FlushOutput(0);
}

}  // namespace qv
