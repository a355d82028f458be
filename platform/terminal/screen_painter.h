// SPDX-License-Identifier: MIT
#pragma once
// The 80 x 25 console drawn on a terminal: colours as escape sequences, code
// page 437 as Unicode (or as itself, or as ASCII), only changed cells
// written.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/console.h"

namespace qv {

enum class ColourMode { kAnsi16, kTrueColour };

// kTrueColour when COLORTERM says "truecolor" or "24bit".
ColourMode ColourModeFromEnv(const char* colorterm);

// How code page 437 characters reach the terminal: as UTF-8, as the bytes
// themselves (a code page 437 locale), or as their nearest ASCII forms.
enum class GlyphMode { kUtf8, kCp437, kAscii };

// The glyph mode for a locale's character set (nl_langinfo(CODESET)).
GlyphMode GlyphModeForCharset(std::string_view charset);

// The escape sequence that sets `attr`. The normal attribute is drawn in the
// terminal's own default colours so that a program that ends in it leaves
// the user's colours behind.
std::string SgrFor(TextAttr attr, TextAttr normal, ColourMode mode);

// Builds the output that turns what the terminal shows (`shown`, updated)
// into the console's cells and cursor. Only changed cells are written; the
// first call (nothing shown yet) clears the terminal and draws every cell.
class ScreenPainter {
 public:
  explicit ScreenPainter(ColourMode mode, GlyphMode glyphs = GlyphMode::kUtf8) : mode_(mode), glyphs_(glyphs) {}
  std::string Paint(const Console& console);
  void Invalidate() { valid_ = false; }

 private:
  void AppendGlyph(std::string& out, uint8_t ch) const;
  ColourMode mode_;
  GlyphMode glyphs_;
  bool valid_ = false;
  int cursor_x_ = 0;
  int cursor_y_ = 0;
  std::array<Cell, kConsoleCols * kConsoleRows> shown_{};
};

}  // namespace qv
