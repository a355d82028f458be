// SPDX-License-Identifier: MIT
// Build-time tool: takes the 256 glyphs of code page 437 from an 8 x 14
// bitmap font in the X11 PCF format (gzip-compressed, as fonts are
// installed) and writes them as a table compiled into the programs.
//
//   qv_consolefont OUT.cpp FONT.pcf.gz
//
// Each glyph becomes 14 bytes, top row first, bit 7 the leftmost pixel,
// placed in its cell by the font's ascent and the glyph's metrics. The font
// must cover every character of the code page with glyphs of width 8 that
// fit in 14 rows; anything else stops the build with a message.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "platform/graphics/fonts/generated_file.h"

namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 14;

// Table types and format bits of the PCF format.
constexpr uint32_t kAccelerators = 1u << 1;
constexpr uint32_t kMetrics = 1u << 2;
constexpr uint32_t kBitmaps = 1u << 3;
constexpr uint32_t kEncodings = 1u << 5;
constexpr uint32_t kBdfAccelerators = 1u << 8;
constexpr uint32_t kCompressedMetrics = 0x100;
constexpr uint32_t kMsbByteFirst = 1u << 2;
constexpr uint32_t kMsbBitFirst = 1u << 3;

bool ReadGzip(const std::string& path, std::vector<uint8_t>& data, std::string& error) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  const bool ok = n == 0;
  gzclose(f);
  if (!ok) error = "cannot read " + path;
  return ok;
}

struct Metric {
  int left = 0, right = 0, width = 0, ascent = 0, descent = 0;
};

// Reads the font's parts; every read is bounds-checked, so a damaged file
// gives a message instead of garbage.
class PcfReader {
 public:
  explicit PcfReader(std::vector<uint8_t> data) : d_(std::move(data)) {}

  bool Parse(std::string& error) {
    if (d_.size() < 8 || d_[0] != 1 || d_[1] != 'f' || d_[2] != 'c' || d_[3] != 'p')
      return Fail(error, "not a PCF font");
    const uint32_t count = U32(4, false);
    for (uint32_t i = 0; i < count && ok_; ++i) {
      const size_t at = 8 + 16 * static_cast<size_t>(i);
      tables_.push_back({U32(at, false), U32(at + 4, false), U32(at + 8, false), U32(at + 12, false)});
    }
    if (!ok_) return Fail(error, "table of contents cut off");
    if (!ReadAscent() || !ReadMetrics() || !ReadEncodings() || !ReadBitmaps())
      return Fail(error, "damaged font tables");
    return true;
  }

  // The cell rows of the glyph for a code point, or false when the font lacks it.
  bool Cell(char32_t cp, std::array<uint8_t, kHeight>& rows, std::string& error) const {
    rows.fill(0);
    if (cp == 0) return true;  // byte 0 is blank on the screen
    const int index = GlyphIndex(cp);
    if (index < 0 || static_cast<size_t>(index) >= metrics_.size() || static_cast<size_t>(index) >= offsets_.size()) {
      error = "no glyph for U+" + Hex(cp);
      return false;
    }
    const Metric& m = metrics_[static_cast<size_t>(index)];
    const int top = ascent_ - m.ascent;
    if (m.width != kWidth || m.left < 0 || m.right > kWidth || top < 0 || ascent_ + m.descent > kHeight) {
      error = "the glyph for U+" + Hex(cp) + " does not fit a cell of 8 x 14";
      return false;
    }
    const int row_bytes = 1 << (bitmap_format_ & 3);
    const int glyph_width = m.right - m.left;
    const int glyph_rows = m.ascent + m.descent;
    for (int y = 0; y < glyph_rows; ++y) {
      uint32_t bits = 0;
      for (int x = 0; x < glyph_width; ++x) {
        if (Pixel(offsets_[static_cast<size_t>(index)], row_bytes, x, y)) bits |= 0x80u >> (m.left + x);
      }
      rows[static_cast<size_t>(top + y)] = static_cast<uint8_t>(bits);
    }
    return true;
  }

 private:
  struct Table {
    uint32_t type, format, size, offset;
  };

  static std::string Hex(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(cp));
    return buf;
  }
  static bool Fail(std::string& error, const char* what) {
    error = what;
    return false;
  }

  uint32_t U32(size_t at, bool msb) {
    if (at + 4 > d_.size()) {
      ok_ = false;
      return 0;
    }
    const uint32_t b0 = d_[at], b1 = d_[at + 1], b2 = d_[at + 2], b3 = d_[at + 3];
    return msb ? (b0 << 24 | b1 << 16 | b2 << 8 | b3) : (b3 << 24 | b2 << 16 | b1 << 8 | b0);
  }
  int S16(size_t at, bool msb) {
    if (at + 2 > d_.size()) {
      ok_ = false;
      return 0;
    }
    const uint16_t v =
        msb ? static_cast<uint16_t>(d_[at] << 8 | d_[at + 1]) : static_cast<uint16_t>(d_[at + 1] << 8 | d_[at]);
    return static_cast<int16_t>(v);
  }
  int U8(size_t at) {
    if (at >= d_.size()) {
      ok_ = false;
      return 0;
    }
    return d_[at];
  }

  // The table of a type: its format and where its data start (after the format word).
  const Table* Find(uint32_t type) const {
    for (const Table& t : tables_)
      if (t.type == type) return &t;
    return nullptr;
  }

  bool ReadAscent() {
    const Table* t = Find(kBdfAccelerators);
    if (!t) t = Find(kAccelerators);
    if (!t) return false;
    const bool msb = (t->format & kMsbByteFirst) != 0;
    // format, 8 flag bytes, then the font's ascent and descent.
    ascent_ = static_cast<int>(U32(t->offset + 12, msb));
    return ok_ && ascent_ > 0 && ascent_ <= kHeight;
  }

  bool ReadMetrics() {
    const Table* t = Find(kMetrics);
    if (!t) return false;
    const bool msb = (t->format & kMsbByteFirst) != 0;
    size_t at = t->offset + 4;
    if (t->format & kCompressedMetrics) {
      const int count = S16(at, msb);
      at += 2;
      for (int i = 0; i < count && ok_; ++i, at += 5) {
        metrics_.push_back({U8(at) - 0x80, U8(at + 1) - 0x80, U8(at + 2) - 0x80, U8(at + 3) - 0x80, U8(at + 4) - 0x80});
      }
    } else {
      const uint32_t count = U32(at, msb);
      at += 4;
      for (uint32_t i = 0; i < count && ok_; ++i, at += 12) {
        metrics_.push_back({S16(at, msb), S16(at + 2, msb), S16(at + 4, msb), S16(at + 6, msb), S16(at + 8, msb)});
      }
    }
    return ok_;
  }

  bool ReadEncodings() {
    const Table* t = Find(kEncodings);
    if (!t) return false;
    msb_enc_ = (t->format & kMsbByteFirst) != 0;
    const size_t at = t->offset + 4;
    min2_ = S16(at, msb_enc_);
    max2_ = S16(at + 2, msb_enc_);
    min1_ = S16(at + 4, msb_enc_);
    max1_ = S16(at + 6, msb_enc_);
    enc_at_ = at + 10;
    return ok_ && min2_ <= max2_ && min1_ <= max1_;
  }

  bool ReadBitmaps() {
    const Table* t = Find(kBitmaps);
    if (!t) return false;
    bitmap_format_ = t->format;
    const bool msb = (t->format & kMsbByteFirst) != 0;
    size_t at = t->offset + 4;
    const uint32_t count = U32(at, msb);
    at += 4;
    for (uint32_t i = 0; i < count && ok_; ++i, at += 4) offsets_.push_back(U32(at, msb));
    // Four sizes of the data (one per padding), then the data.
    const size_t padding = bitmap_format_ & 3;
    const uint32_t size = U32(at + 4 * padding, msb);
    bitmap_at_ = at + 16;
    return ok_ && bitmap_at_ + size <= d_.size();
  }

  int GlyphIndex(char32_t cp) const {
    const int b1 = static_cast<int>(cp >> 8), b2 = static_cast<int>(cp & 0xFF);
    if (cp > 0xFFFF || b1 < min1_ || b1 > max1_ || b2 < min2_ || b2 > max2_) return -1;
    const size_t at = enc_at_ + 2 * static_cast<size_t>((b1 - min1_) * (max2_ - min2_ + 1) + (b2 - min2_));
    if (at + 2 > d_.size()) return -1;
    const uint16_t v =
        msb_enc_ ? static_cast<uint16_t>(d_[at] << 8 | d_[at + 1]) : static_cast<uint16_t>(d_[at + 1] << 8 | d_[at]);
    return v == 0xFFFF ? -1 : v;
  }

  bool Pixel(uint32_t glyph_offset, int row_bytes, int x, int y) const {
    // Rows are stored in units of 1, 2 or 4 bytes; when the byte order and
    // the bit order differ, the bytes of a unit are swapped.
    const int unit = 1 << ((bitmap_format_ >> 4) & 3);
    int byte = x / 8;
    if (unit > 1 && ((bitmap_format_ & kMsbByteFirst) != 0) != ((bitmap_format_ & kMsbBitFirst) != 0)) {
      byte = (byte / unit) * unit + (unit - 1 - byte % unit);
    }
    const size_t at = bitmap_at_ + glyph_offset + static_cast<size_t>(y * row_bytes + byte);
    if (at >= d_.size()) return false;
    const int bit = (bitmap_format_ & kMsbBitFirst) ? 7 - x % 8 : x % 8;
    return (d_[at] >> bit) & 1;
  }

  std::vector<uint8_t> d_;
  bool ok_ = true;
  std::vector<Table> tables_;
  int ascent_ = 0;
  std::vector<Metric> metrics_;
  bool msb_enc_ = false;
  int min2_ = 0, max2_ = 0, min1_ = 0, max1_ = 0;
  size_t enc_at_ = 0;
  uint32_t bitmap_format_ = 0;
  std::vector<uint32_t> offsets_;
  size_t bitmap_at_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: qv_consolefont OUT.cpp FONT.pcf.gz\n";
    return 2;
  }
  std::vector<uint8_t> data;
  std::string error;
  if (!ReadGzip(argv[2], data, error)) {
    std::cerr << "qv_consolefont: " << error << "\n";
    return 1;
  }
  PcfReader font(std::move(data));
  if (!font.Parse(error)) {
    std::cerr << "qv_consolefont: " << argv[2] << ": " << error << "\n";
    return 1;
  }
  std::ostringstream out;
  out << "// Generated by qv_consolefont from " << argv[2] << ". Do not edit.\n"
      << "// The glyphs of code page 437, 8 x 14 pixels: 14 rows a glyph, top row\n"
      << "// first, bit 7 the leftmost pixel.\n"
      << "#include <cstdint>\n\nnamespace qv {\n\n"
      << "extern const uint8_t kConsoleGlyphs[256][14];\n"
      << "const uint8_t kConsoleGlyphs[256][14] = {\n";
  for (int ch = 0; ch < 256; ++ch) {
    std::array<uint8_t, kHeight> rows{};
    if (!font.Cell(qv::Cp437ToUnicode(static_cast<uint8_t>(ch)), rows, error)) {
      std::cerr << "qv_consolefont: " << argv[2] << ": " << error << " (code page 437 byte " << ch << ")\n";
      return 1;
    }
    out << "    {";
    for (int y = 0; y < kHeight; ++y) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "0x%02X", rows[static_cast<size_t>(y)]);
      out << (y ? ", " : "") << buf;
    }
    out << "},  // " << ch << "\n";
  }
  out << "};\n\n}  // namespace qv\n";
  return qv::WriteGeneratedFile(argv[1], out.str(), "qv_consolefont") ? 0 : 1;
}
