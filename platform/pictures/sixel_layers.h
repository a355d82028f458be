// SPDX-License-Identifier: MIT
#pragma once
// A sixel picture of a few colours drawn over what the terminal shows: the
// pixels of each colour are set, every other pixel is left as it was
// (transparent background). What the pulse sends where the terminal draws
// sixel pictures over earlier ones: only the glowing pixels, in one colour.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Appends the sixel picture of `width` x `height` pixels at the cursor:
// `layer` holds for each pixel (`stride` a row) 0 to leave it, or k to set
// it to colours[k - 1] (0xRRGGBB). Runs of the same sixel are repeated
// with '!'; nothing is sent for a colour's empty end of a sixel row.
void AppendSixelLayers(const uint8_t* layer, int width, int height, int stride, const std::vector<uint32_t>& colours,
                       std::string& out);

}  // namespace qv
