// Build-time tool: turns Hershey stroke data (*.jhf) into the driver and font
// images compiled into the programs.
//
//   qv_fontgen OUT.cpp TRIPLEX.jhf SMALL.jhf SANSSERIF.jhf GOTHIC.jhf
//
// Image layout (all numbers little-endian), shared with platform/bgi_image.h:
//   header (32 bytes): magic "QVSF", version, glyph count, first code, font
//   number, 4-letter name, size-4 scale (x, y numerators over a common
//   denominator), cap top, baseline and lowest row in font units, payload
//   checksum (FNV-1a 32) and payload size;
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

#include "platform/bgi_image.h"
#include "platform/fontgen/generated_file.h"
#include "platform/display.h"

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
};

std::vector<uint8_t> MakeFontImage(const FontSpec& spec, const std::vector<Glyph>& glyphs) {
  // Metrics: capitals give the top and the baseline; every glyph the lowest row.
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
  image.push_back(static_cast<uint8_t>(static_cast<int8_t>(cap_top)));
  image.push_back(static_cast<uint8_t>(static_cast<int8_t>(baseline)));
  image.push_back(static_cast<uint8_t>(static_cast<int8_t>(lowest)));
  image.push_back(0);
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
    std::cerr << "usage: qv_fontgen OUT.cpp TRIPLEX.jhf SMALL.jhf SANSSERIF.jhf GOTHIC.jhf\n";
    return 2;
  }
  // Size-4 scales, chosen so the chart's texts fit their places.
  const FontSpec specs[4] = {
      {"TriplexFont", qv::kTriplexFont, "TRIP", qv::kTriplexScaleX, qv::kTriplexScaleY},
      {"SmallFont", qv::kSmallFont, "LITT", qv::kSmallScaleX, qv::kSmallScaleY},
      {"SansSerifFont", qv::kSansSerifFont, "SANS", qv::kSansScaleX, qv::kSansScaleY},
      {"GothicFont", qv::kGothicFont, "GOTH", qv::kGothicScaleX, qv::kGothicScaleY},
  };
  std::ostringstream out;
  out << "// Generated by qv_fontgen from the Hershey stroke data. Do not edit.\n"
      << "#include \"platform/bgi_image.h\"\n\nnamespace qv {\n\n";
  Emit(out, "EgaVgaDriver", MakeDriverImage());
  for (int i = 0; i < 4; ++i) {
    std::vector<Glyph> glyphs;
    std::string error;
    if (!ReadJhf(argv[2 + i], glyphs, error)) {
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
