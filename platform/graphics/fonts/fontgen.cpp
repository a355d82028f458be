// SPDX-License-Identifier: MIT
// Build-time tool: turns stroke data into the driver and font images compiled
// into the programs. Triplex, SansSerif and Gothic come from Hershey stroke
// data (*.jhf); Small from our own pixel-grid drawing (small_grid.txt), whose
// pixel runs become strokes.
//
//   qv_fontgen OUT.cpp TRIPLEX.jhf SMALL.grid SANSSERIF.jhf GOTHIC.jhf
//
// Image layout (all numbers little-endian), shared with platform/graphics/bgi_image.h:
//   header (32 bytes): magic "QVSF", version, glyph count, first code, font
//   number, 4-letter name, size-4 scale (x, y numerators over a common
//   denominator), text top, baseline, lowest row and capital top in font
//   units, payload checksum (FNV-1a 32) and payload size;
//   payload: per glyph left, right (i8), first point (u16), point count
//   (u16); then the points as (x, y) i8 pairs, (-128, 0) lifting the pen.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/bgi_image.h"
#include "platform/graphics/display.h"
#include "platform/graphics/fonts/generated_file.h"

namespace {

struct Glyph {
  int left = 0, right = 0;
  std::vector<std::pair<int, int>> points;  // (-128, 0) = pen up
};

bool ReadJhf(const std::string& path, std::vector<Glyph>& glyphs, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::string line, record;
  std::vector<std::string> records;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // A record starts with a 5-column number; anything else continues the last.
    bool starts = line.size() >= 8 && line.substr(0, 5).find_first_not_of(" 0123456789") == std::string::npos;
    if (starts) {
      if (!record.empty()) records.push_back(record);
      record = line;
    } else {
      record += line;
    }
  }
  if (!record.empty()) records.push_back(record);
  for (const std::string& r : records) {
    const std::string count_field = r.substr(5, 3);
    if (count_field.find_first_not_of(" 0123456789") != std::string::npos ||
        count_field.find_first_of("0123456789") == std::string::npos) {
      error = path + ": damaged glyph record";
      return false;
    }
    const int count = std::atoi(count_field.c_str());
    std::string body = r.substr(8);
    if (static_cast<int>(body.size()) < count * 2) {
      error = path + ": short glyph record";
      return false;
    }
    Glyph g;
    g.left = body[0] - 'R';
    g.right = body[1] - 'R';
    for (int i = 1; i < count; ++i) {
      char cx = body[static_cast<size_t>(2 * i)], cy = body[static_cast<size_t>(2 * i + 1)];
      if (cx == ' ' && cy == 'R') {
        g.points.emplace_back(-128, 0);
      } else {
        g.points.emplace_back(cx - 'R', cy - 'R');
      }
    }
    // A few glyphs of the data carry spacing narrower than their own strokes
    // (the triplex J has none at all): space those by their strokes.
    int ink_left = 127, ink_right = -127;
    for (auto [x, y] : g.points) {
      if (x == -128) continue;
      ink_left = std::min(ink_left, x);
      ink_right = std::max(ink_right, x);
    }
    if (ink_left <= ink_right && g.right - g.left < ink_right - ink_left) {
      g.left = ink_left - 3;
      g.right = ink_right + 3;
    }
    glyphs.push_back(std::move(g));
  }
  return true;
}

// ---- the Small font's pixel grid ------------------------------------------

// The grid's nine rows, top to bottom, in font units from the baseline. A
// font unit is half a pixel at size 4, so the even rows land on whole pixels
// there. The odd ones (the row of digits and ascenders, the capitals' top
// row and the descenders' last row) round away from the baseline at size 4
// and are placed so that at size 5 (4/3) every row still gets a row of its
// own, the capitals stay a row below the digits and ascenders, and the
// descenders stay two rows deep, so that lines 12 pixels apart never touch.
constexpr int kGridRows = 9;
constexpr int kGridRowY[kGridRows] = {-11, -9, -8, -6, -4, -2, 0, 2, 3};
constexpr int kGridColumnX = 2;  // font units per grid column

struct Segment {
  int c0, r0, c1, r1;  // grid columns and rows
};

// Strokes along the pixel runs of one glyph: every horizontal and vertical
// run of two or more pixels, every chain of pixels that touch only at their
// corners, and a dot for each pixel left over. At size 4 the strokes cover
// exactly the drawn pixels; larger sizes keep the strokes joined.
std::vector<Segment> Strokes(const std::vector<std::string>& rows) {
  const int h = static_cast<int>(rows.size());
  const int w = static_cast<int>(rows[0].size());
  auto ink = [&](int c, int r) {
    return c >= 0 && r >= 0 && c < w && r < h && rows[static_cast<size_t>(r)][static_cast<size_t>(c)] == '#';
  };
  std::vector<std::vector<bool>> covered(static_cast<size_t>(h), std::vector<bool>(static_cast<size_t>(w), false));
  std::vector<Segment> out;
  auto add = [&](int c0, int r0, int c1, int r1) {
    out.push_back({c0, r0, c1, r1});
    const int n = std::max(std::abs(c1 - c0), std::abs(r1 - r0));
    for (int i = 0; i <= n; ++i) {
      const int c = n == 0 ? c0 : c0 + (c1 - c0) * i / n, r = n == 0 ? r0 : r0 + (r1 - r0) * i / n;
      covered[static_cast<size_t>(r)][static_cast<size_t>(c)] = true;
    }
  };
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      if (ink(c, r) && !ink(c - 1, r) && ink(c + 1, r)) {
        int e = c;
        while (ink(e + 1, r)) ++e;
        add(c, r, e, r);
      }
  for (int c = 0; c < w; ++c)
    for (int r = 0; r < h; ++r)
      if (ink(c, r) && !ink(c, r - 1) && ink(c, r + 1)) {
        int e = r;
        while (ink(c, e + 1)) ++e;
        add(c, r, c, e);
      }
  // Corner contacts: (c, r) and (c + dc, r + 1) with both pixels between blank.
  auto corner = [&](int c, int r, int dc) {
    return ink(c, r) && ink(c + dc, r + 1) && !ink(c + dc, r) && !ink(c, r + 1);
  };
  for (int dc : {1, -1})
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c)
        if (corner(c, r, dc) && !corner(c - dc, r - 1, dc)) {
          int ec = c, er = r;
          while (corner(ec, er, dc)) ec += dc, ++er;
          add(c, r, ec, er);
        }
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      if (ink(c, r) && !covered[static_cast<size_t>(r)][static_cast<size_t>(c)]) add(c, r, c, r);
  return out;
}

// The strokes as a pen path in font units, lifting the pen only where the
// next stroke does not go on from the last one's end.
std::vector<std::pair<int, int>> PenPath(const std::vector<Segment>& segments) {
  std::vector<std::pair<int, int>> points;
  auto unit = [](int c, int r) { return std::pair<int, int>(c * kGridColumnX, kGridRowY[r]); };
  for (Segment s : segments) {
    if (!points.empty() && points.back() == unit(s.c1, s.r1) && points.back() != unit(s.c0, s.r0)) {
      std::swap(s.c0, s.c1);
      std::swap(s.r0, s.r1);
    }
    if (points.empty() || points.back() != unit(s.c0, s.r0)) {
      if (!points.empty()) points.emplace_back(-128, 0);
      points.push_back(unit(s.c0, s.r0));
    }
    points.push_back(unit(s.c1, s.r1));
  }
  return points;
}

bool ReadGrid(const std::string& path, std::vector<Glyph>& glyphs, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::string line;
  int line_number = 0;
  auto fail = [&](const std::string& what) {
    error = path + ":" + std::to_string(line_number) + ": " + what;
    return false;
  };
  std::vector<std::string> rows;
  int code = -1;
  auto finish = [&]() {
    if (code < 0) return true;
    if (static_cast<int>(rows.size()) != kGridRows) return fail("glyph " + std::to_string(code) + " needs 9 rows");
    Glyph g;
    g.left = 0;
    g.right = (static_cast<int>(rows[0].size()) + 1) * kGridColumnX;
    g.points = PenPath(Strokes(rows));
    glyphs.push_back(std::move(g));
    rows.clear();
    return true;
  };
  while (std::getline(in, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines separate glyphs; everything before the first glyph is
    // the file's description.
    if (line.empty()) continue;
    if (line[0] == '@') {
      if (!finish()) return false;
      code = std::atoi(line.c_str() + 1);
      if (code != 32 + static_cast<int>(glyphs.size())) return fail("glyphs must follow each other from code 32");
      continue;
    }
    if (code < 0) continue;
    if (line.find_first_not_of(".#") != std::string::npos) return fail("a row holds only '.' and '#'");
    if (!rows.empty() && line.size() != rows[0].size()) return fail("rows of a glyph differ in length");
    if (line.size() > 20) return fail("glyph too wide");
    rows.push_back(line);
    if (static_cast<int>(rows.size()) > kGridRows) return fail("glyph " + std::to_string(code) + " has over 9 rows");
  }
  return finish();
}

void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

struct FontSpec {
  const char* symbol;
  int number;
  const char* name;
  // Size-4 scale: font units to pixels, over kScaleDen.
  int scale_x;
  int scale_y;
  // Room above the capitals inside the text height, in font units: text
  // placed at (x, y) has its capitals this far below y.
  int room_above;
};

std::vector<uint8_t> MakeFontImage(const FontSpec& spec, const std::vector<Glyph>& glyphs) {
  // Metrics: capitals give their top and the baseline; every glyph the lowest
  // row; the text's top lies the font's room above the capitals.
  int cap_top = 127, baseline = -127, lowest = -127;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    int code = 32 + static_cast<int>(i);
    for (auto [x, y] : glyphs[i].points) {
      if (x == -128) continue;
      if (code >= 'A' && code <= 'Z') {
        cap_top = std::min(cap_top, y);
      }
      if (code == 'H' || code == 'I' || code == 'E') baseline = std::max(baseline, y);
      if (code >= 'a' && code <= 'z') lowest = std::max(lowest, y);
    }
  }
  const int top = cap_top - spec.room_above;
  std::vector<uint8_t> payload;
  std::vector<uint8_t> points;
  int first_point = 0;
  for (const Glyph& g : glyphs) {
    payload.push_back(static_cast<uint8_t>(static_cast<int8_t>(g.left)));
    payload.push_back(static_cast<uint8_t>(static_cast<int8_t>(g.right)));
    Put16(payload, first_point);
    Put16(payload, static_cast<int>(g.points.size()));
    for (auto [x, y] : g.points) {
      points.push_back(static_cast<uint8_t>(static_cast<int8_t>(x)));
      points.push_back(static_cast<uint8_t>(static_cast<int8_t>(y)));
    }
    first_point += static_cast<int>(g.points.size());
  }
  payload.insert(payload.end(), points.begin(), points.end());

  std::vector<uint8_t> image;
  image.insert(image.end(), {'Q', 'V', 'S', 'F'});
  Put16(image, qv::kBgiImageVersion);
  Put16(image, static_cast<int>(glyphs.size()));
  image.push_back(32);
  image.push_back(static_cast<uint8_t>(spec.number));
  for (int i = 0; i < 4; ++i) image.push_back(static_cast<uint8_t>(spec.name[i]));
  Put16(image, spec.scale_x);
  Put16(image, spec.scale_y);
  Put16(image, qv::kFontScaleDen);
  for (int v : {top, baseline, lowest, cap_top}) image.push_back(static_cast<uint8_t>(static_cast<int8_t>(v)));
  Put32(image, qv::BgiChecksum(payload.data(), payload.size()));
  Put32(image, static_cast<uint32_t>(payload.size()));
  image.insert(image.end(), payload.begin(), payload.end());
  return image;
}

std::vector<uint8_t> MakeDriverImage() {
  std::vector<uint8_t> payload = {'E', 'G', 'A', 'V', 'G', 'A', 0, 0, qv::kEGA, qv::kEGA64, qv::kEGAMono, qv::kVGA};
  std::vector<uint8_t> image;
  image.insert(image.end(), {'Q', 'V', 'D', 'R'});
  Put16(image, qv::kBgiImageVersion);
  Put16(image, 0);
  Put32(image, qv::BgiChecksum(payload.data(), payload.size()));
  Put32(image, static_cast<uint32_t>(payload.size()));
  image.insert(image.end(), payload.begin(), payload.end());
  return image;
}

void Emit(std::ostream& out, const char* symbol, const std::vector<uint8_t>& image) {
  out << "namespace {\nalignas(8) const unsigned char k" << symbol << "Data[] = {";
  for (size_t i = 0; i < image.size(); ++i) {
    if (i % 16 == 0) out << "\n ";
    out << ' ' << static_cast<int>(image[i]) << ',';
  }
  out << "\n};\n}  // namespace\n";
  out << "BgiImage " << symbol << "Image() { return {k" << symbol << "Data, sizeof k" << symbol << "Data}; }\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: qv_fontgen OUT.cpp TRIPLEX.jhf SMALL.grid SANSSERIF.jhf GOTHIC.jhf\n";
    return 2;
  }
  // Size-4 scales, chosen so the chart's texts fit their places, and the
  // room above the capitals that the chart's placements expect: text at
  // (x, y) has its capitals a few pixels below y, where the lines and rims
  // above it leave them room (the weekday 3 pixels below the day panel's rim
  // at Triplex 1, the labels and markers centred in their bars and boxes at
  // Small 4, the heading's capitals 2 pixels down at Gothic 3).
  const FontSpec specs[4] = {
      {"TriplexFont", qv::kTriplexFont, "TRIP", qv::kTriplexScaleX, qv::kTriplexScaleY, 5},
      {"SmallFont", qv::kSmallFont, "LITT", qv::kSmallScaleX, qv::kSmallScaleY, 9},
      {"SansSerifFont", qv::kSansSerifFont, "SANS", qv::kSansScaleX, qv::kSansScaleY, 4},
      {"GothicFont", qv::kGothicFont, "GOTH", qv::kGothicScaleX, qv::kGothicScaleY, 2},
  };
  std::ostringstream out;
  out << "// Generated by qv_fontgen from the fonts' stroke data. Do not edit.\n"
      << "#include \"platform/graphics/bgi_image.h\"\n\nnamespace qv {\n\n";
  Emit(out, "EgaVgaDriver", MakeDriverImage());
  for (int i = 0; i < 4; ++i) {
    std::vector<Glyph> glyphs;
    std::string error;
    const bool grid = specs[i].number == qv::kSmallFont;
    if (!(grid ? ReadGrid(argv[2 + i], glyphs, error) : ReadJhf(argv[2 + i], glyphs, error))) {
      std::cerr << "qv_fontgen: " << error << "\n";
      return 1;
    }
    if (glyphs.size() < 95) {
      std::cerr << "qv_fontgen: " << argv[2 + i] << ": expected glyphs for codes 32..126\n";
      return 1;
    }
    Emit(out, specs[i].symbol, MakeFontImage(specs[i], glyphs));
  }
  out << "}  // namespace qv\n";
  return qv::WriteGeneratedFile(argv[1], out.str(), "qv_fontgen") ? 0 : 1;
}
