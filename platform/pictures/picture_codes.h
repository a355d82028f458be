// SPDX-License-Identifier: MIT
#pragma once
// The escape sequences and limits the pictures in the terminal use: what
// the display's parts (its lifecycle and pacing, and the updates it makes)
// share.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/display.h"
#include "platform/pictures/terminal_probe.h"

namespace qv {

inline constexpr size_t kPageBytes = static_cast<size_t>(kScreenWidth) * kScreenHeight;
inline constexpr uint32_t kBlack = 0xFF000000u;

// An update is shown whole where the terminal can hold it back until it is
// complete (synchronized output); other terminals ignore these.
inline constexpr char kBeginUpdate[] = "\x1b[?2026h";
inline constexpr char kEndUpdate[] = "\x1b[?2026l";
inline constexpr char kKittyRemove[] = "\x1b_Ga=d,d=A,q=2\x1b\\";
inline constexpr char kClearScreen[] = "\x1b[0m\x1b[H\x1b[2J";
// Written when the terminal is put back while sixel or iTerm2 pictures are
// shown: what was cut off is ended (as CutOff does), then the picture goes.
inline constexpr char kCellsRestore[] = "\x1b\\\x1b[?2026l\x1b[0m\x1b[H\x1b[2J";

// Ends whatever was cut off: the string terminator ends an image (or any
// string) the terminal is still reading; a kitty upload is ended by an
// empty last piece (the image, now short of data, is dropped); an update
// held back is let go.
inline std::string CutOff(PictureProtocol protocol) {
  std::string text = "\x1b\\";
  if (protocol == PictureProtocol::kKitty) text += kEndKittyUpload;
  return text + kEndUpdate;
}
inline constexpr std::string_view kStatusQuery = "\x1b[5n";
inline constexpr std::string_view kStatusOk = "\x1b[0n";

inline std::string KittyCommand(const char* keys, uint32_t id) {
  return std::string("\x1b_G") + keys + std::to_string(id) + ",q=2\x1b\\";
}
inline std::string CursorTo(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// Updates larger than this are not held back whole: terminals give up
// holding back that much.
inline constexpr size_t kSyncLimit = 256 * 1024;

// Kitty: the most images shown at once before the page is sent again as
// one, and the share of the canvas beyond which it is.
inline constexpr size_t kMaxPlaced = 16;
inline constexpr int kWholePercent = 60;

}  // namespace qv
