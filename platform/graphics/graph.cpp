// SPDX-License-Identifier: MIT
#include "platform/graphics/graph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/graphics/bgi_image.h"
#include "platform/graphics/stroke_font.h"

namespace qv {

namespace {

constexpr int kPageSize = kScreenWidth * kScreenHeight;
constexpr int kPages = 2;

// Line styles: solid, dotted, centre, dashed (style 4 takes the caller's bits).
constexpr unsigned kLinePatterns[4] = {0xFFFF, 0xCCCC, 0xF8E8, 0xF0F0};

// Fill patterns 0..11, 8 rows of 8 bits each, bit 7 the leftmost pixel. The
// rows are tied to the screen (x & 7, y & 7), so neighbouring fills meet
// without a seam.
constexpr uint8_t kFillPatterns[12][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},                          // 0 background
    {255, 255, 255, 255, 255, 255, 255, 255},          // 1 solid
    {255, 255, 0, 0, 255, 255, 0, 0},                  // 2 lines
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},  // 3 light slashes
    {0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1, 0x83},  // 4 thick slashes
    {0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83, 0xC1},  // 5 thick backslashes
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},  // 6 light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // 7 hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // 8 cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // 9 interleave
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},  // 10 wide dots
    {0x44, 0x00, 0x11, 0x00, 0x44, 0x00, 0x11, 0x00},  // 11 close dots
};

// Size multipliers of the stroked fonts, size 4 being the design size.
struct Ratio {
  int num, den;
};
constexpr Ratio kSizeRatios[11] = {{1, 1}, {3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},
                                   {5, 3}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};

int DefaultMode(int driver) {
  switch (driver) {
    case kVGA: return 2;  // 640 x 480
    case kEGA: return 1;  // 640 x 350
    case kEGA64: return 1;
    case kEGAMono: return 3;
    default: return 0;
  }
}

int MaxMode(int driver) {
  switch (driver) {
    case kVGA: return 2;
    case kEGA: return 1;
    case kEGA64: return 1;
    case kEGAMono: return 3;
    default: return 4;  // other adapters: whatever their driver offers
  }
}

}  // namespace

struct Graph::State {
  Display* display = nullptr;
  std::vector<uint8_t> pages[kPages];
  Palette palette = kDefaultPalette;
  int active = 0, visual = 0;
  int color = 15;
  int line_style = 0;
  unsigned line_pattern = 0xFFFF;
  int thickness = 1;
  int write_mode = 0;
  int fill_pattern = 1, fill_color = 15;
  int font = kDefaultFont, direction = 0, char_size = 1;
  int result = grOk;
  bool graphics = false;
  int driver = 0, mode = 0;
  bool dirty = false;  // the visual page changed since it was last shown
  StrokeFont fonts[5];
  std::vector<uint8_t> visited;  // flood fill marks, kept between calls
  std::vector<std::pair<int, int>> seeds;

  uint8_t* Active() { return pages[active].data(); }

  void Touch() {
    if (active == visual) dirty = true;
  }

  void Present() {
    dirty = false;
    if (display) display->Present(pages[visual].data(), palette);
  }

  void Plot(int x, int y, int c) {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
    uint8_t& px = pages[active][static_cast<size_t>(y * kScreenWidth + x)];
    if (write_mode == 1) {
      px = static_cast<uint8_t>((px ^ c) & 15);
    } else {
      px = static_cast<uint8_t>(c & 15);
    }
  }

  // One pixel of fill style at (x, y), already known to be on screen.
  uint8_t FillColorAt(int x, int y) const {
    uint8_t row = kFillPatterns[fill_pattern][y & 7];
    return (row >> (7 - (x & 7))) & 1 ? static_cast<uint8_t>(fill_color & 15) : 0;
  }

  void FillSpan(int y, int x1, int x2) {
    if (y < 0 || y >= kScreenHeight) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, kScreenWidth - 1);
    if (x1 > x2) return;
    uint8_t* row = Active() + static_cast<size_t>(y) * kScreenWidth;
    if (fill_pattern == 1) {
      std::memset(row + x1, fill_color & 15, static_cast<size_t>(x2 - x1 + 1));
    } else {
      uint8_t colours[8];
      for (int i = 0; i < 8; ++i) colours[i] = FillColorAt(i, y);
      for (int x = x1; x <= x2; ++x) row[x] = colours[x & 7];
    }
  }

  // A one-pixel line with the current pattern; `bit` counts pattern bits
  // from the line's own start.
  void ThinLine(int x1, int y1, int x2, int y2, int c, unsigned pattern, int bit = 0) {
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      if ((pattern >> (15 - (bit & 15))) & 1) Plot(x1, y1, c);
      ++bit;
      if (x1 == x2 && y1 == y2) break;
      int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x1 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y1 += sy;
      }
    }
  }

  void StyledLine(int x1, int y1, int x2, int y2) {
    unsigned pattern = line_style == kUserBitLine ? (line_pattern & 0xFFFF) : kLinePatterns[line_style];
    // A line reaching far off the screen is cut to a guard rectangle around
    // it first, along its own slope, so no stray value makes a long walk; the
    // pattern keeps counting from the line's real start.
    int bit = 0;
    if (!ClipToGuard(x1, y1, x2, y2, bit)) return;
    if (thickness == 3) {
      // Three parallel lines, side by side across the line's main direction.
      bool mostly_horizontal = std::abs(x2 - x1) >= std::abs(y2 - y1);
      for (int o = -1; o <= 1; ++o) {
        if (mostly_horizontal) {
          ThinLine(x1, y1 + o, x2, y2 + o, color, pattern, bit);
        } else {
          ThinLine(x1 + o, y1, x2 + o, y2, color, pattern, bit);
        }
      }
    } else {
      ThinLine(x1, y1, x2, y2, color, pattern, bit);
    }
  }

  // Liang-Barsky against the screen and a margin of kGuard pixels. Lines
  // inside it are left exactly as they are. Gives false when nothing of the
  // line comes near the screen; `bit` is set to the pattern bits skipped.
  static bool ClipToGuard(int& x1, int& y1, int& x2, int& y2, int& bit) {
    constexpr int kGuard = 1024;
    constexpr double kLeft = -kGuard, kTop = -kGuard;
    constexpr double kRight = kScreenWidth - 1 + kGuard, kBottom = kScreenHeight - 1 + kGuard;
    auto inside = [](int x, int y) { return x >= kLeft && x <= kRight && y >= kTop && y <= kBottom; };
    if (inside(x1, y1) && inside(x2, y2)) return true;
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - kLeft, kRight - x1, y1 - kTop, kBottom - y1};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return false;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
      if (t0 > t1) return false;
    }
    const double ox = x1, oy = y1;
    const int nx1 = static_cast<int>(std::lround(ox + t0 * dx)), ny1 = static_cast<int>(std::lround(oy + t0 * dy));
    const int nx2 = static_cast<int>(std::lround(ox + t1 * dx)), ny2 = static_cast<int>(std::lround(oy + t1 * dy));
    // Bresenham makes one step (one pattern bit) per pixel of the main axis.
    const double skipped = std::max(std::fabs(nx1 - ox), std::fabs(ny1 - oy));
    bit = static_cast<int>(std::fmod(skipped, 16.0));
    x1 = nx1, y1 = ny1, x2 = nx2, y2 = ny2;
    return true;
  }

  bool EnsureFont(int number) {
    if (number < kTriplexFont || number > kGothicFont) return false;
    if (fonts[number].loaded) return true;
    BgiImage image = BuiltInFont(number);
    StrokeFont f;
    if (ParseFont(image.data, image.size, f) != number) return false;
    fonts[number] = std::move(f);
    return true;
  }

  const StrokeFont* CurrentFont() const {
    if (font >= kTriplexFont && font <= kGothicFont && fonts[font].loaded) return &fonts[font];
    return nullptr;
  }

  double SizeFactor() const {
    Ratio r = kSizeRatios[std::clamp(char_size, 0, 10)];
    return static_cast<double>(r.num) / r.den;
  }

  // The glyph for a code: codes the font lacks show as '?'.
  static const StrokeGlyph& GlyphOf(const StrokeFont& f, unsigned char code) {
    const int count = static_cast<int>(f.glyphs.size());
    int index = code - f.first;
    if (index < 0 || index >= count) index = '?' - f.first;
    if (index < 0 || index >= count) index = 0;
    return f.glyphs[static_cast<size_t>(index)];
  }
};

Graph::Graph(Display* display) : s_(std::make_unique<State>()) {
  s_->display = display;
  for (auto& page : s_->pages) page.assign(kPageSize, 0);
}

Graph::~Graph() = default;

int Graph::RegisterBGIdriver(const void* image, size_t size) {
  int r = ParseDriver(image, size);
  if (r < 0) s_->result = r;
  return r;
}

int Graph::RegisterBGIfont(const void* image, size_t size) {
  StrokeFont f;
  int r = ParseFont(image, size, f);
  if (r < 0) {
    s_->result = r;
    return r;
  }
  s_->fonts[r] = std::move(f);
  return r;
}

std::string Graph::WhyNotDetected() const { return s_->display ? s_->display->WhyNotDetected() : std::string(); }

void Graph::InitGraph(int& driver, int& mode, const std::string& /*path*/) {
  const bool detect = driver == kDetect;
  int detected = driver;
  if (detect) detected = s_->display ? s_->display->Detect() : kVGA;
  if (detected < 0) {
    driver = detected;
    s_->result = detected;
    return;
  }
  if (s_->display && !s_->display->Open()) {
    driver = grNotDetected;
    s_->result = grNotDetected;
    return;
  }
  driver = detected;
  if (detect) mode = DefaultMode(detected);
  s_->driver = detected;
  s_->mode = mode;
  s_->graphics = true;
  s_->result = grOk;
  GraphDefaults();
  for (auto& page : s_->pages) std::fill(page.begin(), page.end(), 0);
  s_->active = s_->visual = 0;
  s_->Present();
}

int Graph::GraphResult() {
  int r = s_->result;
  s_->result = grOk;
  return r;
}

std::string Graph::GraphErrorMsg(int code) {
  switch (code) {
    case grOk: return "No error";
    case grNoInitGraph: return "Graphics not started";
    case grNotDetected: return "Graphics hardware not detected";
    case grFileNotFound: return "Graphics driver not found";
    case grInvalidDriver: return "Graphics driver damaged";
    case grNoLoadMem: return "No memory for the graphics driver";
    case grInvalidMode: return "Graphics mode not offered by this adapter";
    case grError: return "Graphics failure";
    case grInvalidFont: return "Font damaged";
    case grInvalidFontNum: return "No such font";
    default: return "Graphics failure (code " + std::to_string(code) + ")";
  }
}

void Graph::SetGraphMode(int mode) {
  if (!s_->graphics) {
    s_->result = grNoInitGraph;
    return;
  }
  if (mode < 0 || mode > MaxMode(s_->driver)) {
    s_->result = grInvalidMode;
    return;
  }
  s_->mode = mode;
  GraphDefaults();
  for (auto& page : s_->pages) std::fill(page.begin(), page.end(), 0);
  s_->active = s_->visual = 0;
  s_->Present();
}

int Graph::GetGraphMode() const { return s_->mode; }

void Graph::Flush() {
  if (s_->dirty) s_->Present();
}

void Graph::CloseGraph() {
  if (!s_->graphics) return;
  s_->graphics = false;
  if (s_->display) s_->display->Close();
}

void Graph::GraphDefaults() {
  State& s = *s_;
  s.palette = kDefaultPalette;
  s.color = 15;
  s.line_style = 0;
  s.line_pattern = 0xFFFF;
  s.thickness = 1;
  s.write_mode = 0;
  s.fill_pattern = 1;
  s.fill_color = 15;
  s.font = kDefaultFont;
  s.direction = 0;
  s.char_size = 1;
  s.Present();
}

void Graph::SetActivePage(int page) {
  if (page >= 0 && page < kPages) s_->active = page;
}

void Graph::SetVisualPage(int page) {
  if (page < 0 || page >= kPages) return;
  s_->visual = page;
  s_->Present();
}

void Graph::ClearDevice() {
  std::fill(s_->pages[s_->active].begin(), s_->pages[s_->active].end(), 0);
  s_->Touch();
}

void Graph::SetColor(int color) { s_->color = color & 15; }
int Graph::GetColor() const { return s_->color; }

void Graph::SetBkColor(int color) {
  s_->palette[0] = kDefaultPalette[static_cast<size_t>(color & 15)];
  s_->Present();
}

void Graph::SetPalette(int entry, int value) {
  if (entry < 0 || entry > 15) {
    s_->result = grError;
    return;
  }
  s_->palette[static_cast<size_t>(entry)] = static_cast<uint8_t>(value & 63);
  s_->Present();
}

void Graph::SetLineStyle(int style, unsigned pattern, int thickness) {
  if (style < kSolidLine || style > kUserBitLine || (thickness != kNormalWidth && thickness != kThickWidth)) {
    s_->result = grError;
    return;
  }
  s_->line_style = style;
  s_->line_pattern = pattern;
  s_->thickness = thickness;
}

void Graph::SetWriteMode(int mode) {
  if (mode == 0 || mode == 1) s_->write_mode = mode;
}

void Graph::SetFillStyle(int pattern, int color) {
  if (pattern < 0 || pattern > 11) {
    s_->result = grError;
    return;
  }
  s_->fill_pattern = pattern;
  s_->fill_color = color & 15;
}

void Graph::PutPixel(int x, int y, int color) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  s_->Active()[y * kScreenWidth + x] = static_cast<uint8_t>(color & 15);
  s_->Touch();
}

int Graph::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
  return s_->pages[s_->active][static_cast<size_t>(y * kScreenWidth + x)];
}

void Graph::Line(int x1, int y1, int x2, int y2) {
  s_->StyledLine(x1, y1, x2, y2);
  s_->Touch();
}

void Graph::Rectangle(int x1, int y1, int x2, int y2) {
  s_->StyledLine(x1, y1, x2, y1);
  s_->StyledLine(x2, y1, x2, y2);
  s_->StyledLine(x2, y2, x1, y2);
  s_->StyledLine(x1, y2, x1, y1);
  s_->Touch();
}

void Graph::Bar(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  y1 = std::max(y1, 0);
  y2 = std::min(y2, kScreenHeight - 1);
  for (int y = y1; y <= y2; ++y) s_->FillSpan(y, x1, x2);
  s_->Touch();
}

void Graph::FloodFill(int x, int y, int border) {
  State& s = *s_;
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  uint8_t* page = s.Active();
  const auto b = static_cast<uint8_t>(border & 15);
  s.visited.assign(kPageSize, 0);
  auto open = [&](int px, int py) {
    size_t i = static_cast<size_t>(py * kScreenWidth + px);
    return !s.visited[i] && page[i] != b;
  };
  if (!open(x, y)) return;
  // Scan-line fill with an explicit stack of seeds. Every pixel is marked
  // when painted and never entered twice, so each row of a span pushes at
  // most one seed per run of open pixels: the stack cannot outgrow 2 seeds
  // per pixel of the page.
  s.seeds.clear();
  s.seeds.emplace_back(x, y);
  while (!s.seeds.empty()) {
    auto [sx, sy] = s.seeds.back();
    s.seeds.pop_back();
    if (!open(sx, sy)) continue;
    int left = sx, right = sx;
    while (left > 0 && open(left - 1, sy)) --left;
    while (right < kScreenWidth - 1 && open(right + 1, sy)) ++right;
    size_t row = static_cast<size_t>(sy) * kScreenWidth;
    for (int px = left; px <= right; ++px) {
      s.visited[row + static_cast<size_t>(px)] = 1;
      page[row + static_cast<size_t>(px)] = s.FillColorAt(px, sy);
    }
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= kScreenHeight) continue;
      bool in_run = false;
      for (int px = left; px <= right; ++px) {
        if (open(px, ny)) {
          if (!in_run) s.seeds.emplace_back(px, ny);
          in_run = true;
        } else {
          in_run = false;
        }
      }
    }
  }
  s.Touch();
}

void Graph::SetTextStyle(int font, int direction, int size) {
  State& s = *s_;
  if (font != kDefaultFont && !s.EnsureFont(font)) {
    s.result = grInvalidFontNum;
    font = kDefaultFont;
  }
  s.font = font;
  s.direction = direction == 1 ? 1 : 0;
  s.char_size = std::clamp(size, 1, 10);
}

namespace {

// The built-in font 0: the Small font's size-4 design drawn `size` times as
// large, each character centred in a cell of 8 x 8 pixels per size step.
constexpr int kCell = 8;
constexpr int kCellBaseline = 6;  // baseline row of a cell, per size step

// A text position in pixels, kept well inside int for any text length.
int ToPixel(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6))); }

}  // namespace

void Graph::OutTextXY(int x, int y, std::string_view text) {
  State& s = *s_;
  x = std::clamp(x, -(1 << 20), 1 << 20);
  y = std::clamp(y, -(1 << 20), 1 << 20);
  const StrokeFont* f = s.CurrentFont();
  double sx, sy;
  int height, base;
  bool cells = false;
  if (f == nullptr) {
    if (!s.EnsureFont(kSmallFont)) return;
    f = &s.fonts[kSmallFont];
    sx = f->scale_x * s.char_size;
    sy = f->scale_y * s.char_size;
    height = kCell * s.char_size;
    base = y + kCellBaseline * s.char_size;
    cells = true;
  } else {
    double k = s.SizeFactor();
    sx = f->scale_x * k;
    sy = f->scale_y * k;
    height = TextHeight(text);
    base = y + height;
  }
  const int saved_mode = s.write_mode;
  s.write_mode = 0;
  double pen = 0;
  for (unsigned char code : text) {
    const StrokeGlyph& g = State::GlyphOf(*f, code);
    double origin = cells ? pen + std::floor((kCell * s.char_size - (g.right - g.left) * sx) / 2) : pen;
    bool down = false;
    int last_x = 0, last_y = 0;
    for (auto [gx, gy] : g.points) {
      if (gx == -128) {
        down = false;
        continue;
      }
      double ax = origin + (gx - g.left) * sx;
      double ay = (gy - f->baseline) * sy;
      int px, py;
      if (s.direction == 1) {
        // Upwards: the text runs from (x, y) towards the top of the screen.
        px = x + height + ToPixel(ay);
        py = y - ToPixel(ax);
      } else {
        px = x + ToPixel(ax);
        py = base + ToPixel(ay);
      }
      // Text running far off the screen ends in bounded walks.
      px = std::clamp(px, -4096, 4096);
      py = std::clamp(py, -4096, 4096);
      if (down) s.ThinLine(last_x, last_y, px, py, s.color, 0xFFFF);
      last_x = px;
      last_y = py;
      down = true;
    }
    pen += cells ? kCell * s.char_size : (g.right - g.left) * sx;
  }
  s.write_mode = saved_mode;
  s.Touch();
}

int Graph::TextWidth(std::string_view text) const {
  const State& s = *s_;
  const StrokeFont* f = s.CurrentFont();
  if (f == nullptr) return ToPixel(static_cast<double>(text.size()) * kCell * s.char_size);
  double units = 0;
  for (unsigned char code : text) {
    const StrokeGlyph& g = State::GlyphOf(*f, code);
    units += g.right - g.left;
  }
  return ToPixel(units * f->scale_x * s.SizeFactor());
}

int Graph::TextHeight(std::string_view /*text*/) const {
  const State& s = *s_;
  const StrokeFont* f = s.CurrentFont();
  if (f == nullptr) return kCell * s.char_size;
  return static_cast<int>(std::lround((f->baseline - f->top) * f->scale_y * s.SizeFactor()));
}

const uint8_t* Graph::PagePixels(int page) const {
  return s_->pages[static_cast<size_t>(std::clamp(page, 0, kPages - 1))].data();
}
int Graph::ActivePage() const { return s_->active; }
int Graph::VisualPage() const { return s_->visual; }
const Palette& Graph::CurrentPalette() const { return s_->palette; }
bool Graph::InGraphicsMode() const { return s_->graphics; }

}  // namespace qv
