// SPDX-License-Identifier: MIT
#include "platform/terminal/screen_painter.h"

#include <cctype>
#include <cstring>
#include <string>

#include "common/cp437.h"
#include "platform/graphics/ega.h"

namespace qv {

namespace {

// EGA numbers count blue, green, red from bit 0; the terminal's count red,
// green, blue.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendRgb(std::string& s, uint32_t rgb) {
  s += std::to_string((rgb >> 16) & 0xFF) + ";" + std::to_string((rgb >> 8) & 0xFF) + ";" + std::to_string(rgb & 0xFF);
}

}  // namespace

// Only a COLORTERM that names truecolor or 24bit gives 24-bit colour; null or anything else gives
// the 16 ANSI colours.
ColourMode ColourModeFromEnv(const char* colorterm) {
  if (colorterm && (std::strstr(colorterm, "truecolor") || std::strstr(colorterm, "24bit")))
    return ColourMode::kTrueColour;
  return ColourMode::kAnsi16;
}

std::string SgrFor(TextAttr attr, TextAttr normal, ColourMode mode) {
  std::string s = "\x1b[0";
  if (attr.blink) s += ";5";
  // Every sequence starts with a reset, so nothing carries over; colours are added only when they
  // differ from the console's normal ones, leaving the terminal's own defaults in place.
  if (attr.fg == normal.fg && attr.bg == normal.bg) return s + "m";
  if (mode == ColourMode::kTrueColour) {
    s += ";38;2;";
    AppendRgb(s, TextColourRgb(attr.fg));
    s += ";48;2;";
    AppendRgb(s, TextColourRgb(attr.bg & 7));
  } else {
    const int fg = attr.fg & 15;
    // Foreground 12 is bright EGA colour 4, and kAnsiOf[4] is 1, giving 91; background 1 maps to
    // kAnsiOf[1] = 4, giving 44.
    s += ";" + std::to_string(fg < 8 ? 30 + kAnsiOf[fg] : 90 + kAnsiOf[fg - 8]);
    s += ";" + std::to_string(40 + kAnsiOf[attr.bg & 7]);
  }
  return s + "m";
}

GlyphMode GlyphModeForCharset(std::string_view charset) {
  std::string upper;
  // Upper-cased by hand so the match ignores case; a name not listed gets plain ASCII.
  for (char c : charset) upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  if (upper == "UTF-8" || upper == "UTF8") return GlyphMode::kUtf8;
  if (upper == "IBM437" || upper == "CP437" || upper == "437") return GlyphMode::kCp437;
  return GlyphMode::kAscii;
}

void ScreenPainter::AppendGlyph(std::string& out, uint8_t ch) const {
  switch (glyphs_) {
    case GlyphMode::kUtf8: {
      const char32_t cp = Cp437ToUnicode(ch);
      AppendUtf8(out, cp == 0 ? U' ' : cp);
      break;
    }
    case GlyphMode::kCp437:
      // Control bytes would act on the terminal: their look-alikes instead.
      out.push_back(ch < 0x20 || ch == 0x7F ? Cp437ToAscii(ch) : static_cast<char>(ch));
      break;
    case GlyphMode::kAscii: out.push_back(Cp437ToAscii(ch)); break;
  }
}

std::string ScreenPainter::Paint(const Console& console) {
  std::string cells;
  // While valid_ is false, the screen is reset, homed and cleared, and every cell is sent.
  if (!valid_) cells = "\x1b[0m\x1b[H\x1b[2J";
  bool have_attr = false;
  TextAttr attr;
  int cx = 0, cy = 0;  // where the terminal's cursor is, 0 when unknown
  for (int y = 1; y <= kConsoleRows; ++y) {
    for (int x = 1; x <= kConsoleCols; ++x) {
      const Cell& cell = console.At(x, y);
      Cell& shown = shown_[static_cast<size_t>((y - 1) * kConsoleCols + (x - 1))];
      if (valid_ && shown == cell) continue;
      // A move is sent only when the last cell written was not just to the left, so a run of
      // changed cells costs one move.
      if (cx != x || cy != y) cells += "\x1b[" + std::to_string(y) + ";" + std::to_string(x) + "H";
      if (!have_attr || !(attr == cell.attr)) {
        cells += SgrFor(cell.attr, console.Normal(), mode_);
        attr = cell.attr;
        have_attr = true;
      }
      AppendGlyph(cells, cell.ch);
      shown = cell;
      cx = x < kConsoleCols ? x + 1 : 0;  // after column 80 the terminal's cursor is in doubt
      cy = y;
    }
  }
  const bool redraw = !valid_;
  valid_ = true;
  const bool moved = cursor_x_ != console.WhereX() || cursor_y_ != console.WhereY();
  // An empty string tells the caller there is nothing to write.
  if (cells.empty() && !moved && !redraw) return {};
  cursor_x_ = console.WhereX();
  cursor_y_ = console.WhereY();
  std::string out;
  // The cursor is hidden while cells are written and shown again afterwards, and attributes are
  // reset before the final move.
  if (!cells.empty()) out = "\x1b[?25l" + cells + "\x1b[0m";
  out += "\x1b[" + std::to_string(cursor_y_) + ";" + std::to_string(cursor_x_) + "H";
  if (!cells.empty()) out += "\x1b[?25h";
  return out;
}

}  // namespace qv
