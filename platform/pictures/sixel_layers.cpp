// SPDX-License-Identifier: MIT
#include "platform/pictures/sixel_layers.h"

#include <algorithm>

namespace qv {

namespace {

int Percent(uint32_t rgb, int shift) { return static_cast<int>(((rgb >> shift & 0xFF) * 100 + 127) / 255); }

// Writes `count` copies of the sixel `c`, as a repeat when that is shorter.
void Run(std::string& out, char c, int count) {
  if (count > 3) {
    out += '!';
    out += std::to_string(count);
    out += c;
  } else {
    out.append(static_cast<size_t>(count), c);
  }
}

}  // namespace

void AppendSixelLayers(const uint8_t* layer, int width, int height, int stride, const std::vector<uint32_t>& colours,
                       std::string& out) {
  if (width < 1 || height < 1 || colours.empty()) return;
  // P2 = 1: the pixels not set keep what is under them.
  out += "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (size_t k = 0; k < colours.size(); ++k) {
    out += "#" + std::to_string(k + 1) + ";2;" + std::to_string(Percent(colours[k], 16)) + ";" +
           std::to_string(Percent(colours[k], 8)) + ";" + std::to_string(Percent(colours[k], 0));
  }
  std::vector<char> sixels(static_cast<size_t>(width));
  for (int band = 0; band * 6 < height; ++band) {
    const int rows = std::min(6, height - band * 6);
    bool first = true;
    for (size_t k = 1; k <= colours.size(); ++k) {
      int last = -1;  // the last column this colour sets in the band
      for (int x = 0; x < width; ++x) {
        int bits = 0;
        for (int b = 0; b < rows; ++b)
          if (layer[static_cast<size_t>(band * 6 + b) * static_cast<size_t>(stride) + static_cast<size_t>(x)] == k)
            bits |= 1 << b;
        sixels[static_cast<size_t>(x)] = static_cast<char>('?' + bits);
        if (bits) last = x;
      }
      if (last < 0) continue;
      if (!first) out += '$';  // back to the start of the band for the next colour
      first = false;
      out += "#" + std::to_string(k);
      char run_char = sixels[0];
      int run = 0;
      for (int x = 0; x <= last; ++x) {
        if (sixels[static_cast<size_t>(x)] == run_char) {
          ++run;
          continue;
        }
        Run(out, run_char, run);
        run_char = sixels[static_cast<size_t>(x)];
        run = 1;
      }
      Run(out, run_char, run);
    }
    if ((band + 1) * 6 < height) out += '-';
  }
  out += "\x1b\\";
}

}  // namespace qv
