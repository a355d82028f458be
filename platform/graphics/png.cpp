// SPDX-License-Identifier: MIT
#include "platform/graphics/png.h"

#include <png.h>

#include <array>

namespace qv {

namespace {

// The bytes of `image` made from `pixels` (a row every `stride` bytes).
std::string WriteToMemory(png_image& image, const void* pixels, int stride, const void* colormap, std::string* error) {
  // The buffer starts at libpng's upper bound for this format and size, and is cut down to the
  // bytes actually written.
  std::string bytes(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
  png_alloc_size_t size = bytes.size();
  // On failure libpng leaves its reason in image.message, which is copied into error before the
  // image is freed.
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, stride, colormap)) {
    if (error) *error = image.message;
    png_image_free(&image);
    return {};
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace

std::string EncodePng(const uint8_t* pixels, const Palette& palette, std::string* error) {
  if (pixels == nullptr) {
    if (error) *error = "no picture to write";
    return {};
  }
  // The colormap holds three bytes per entry, in red, green, blue order as PNG_FORMAT_RGB_COLORMAP
  // expects; EgaToRgb's 0x55AAFF becomes 0x55, 0xAA, 0xFF.
  std::array<uint8_t, 16 * 3> colormap{};
  for (size_t i = 0; i < 16; ++i) {
    uint32_t rgb = EgaToRgb(palette[i]);
    colormap[3 * i] = static_cast<uint8_t>(rgb >> 16);
    colormap[3 * i + 1] = static_cast<uint8_t>(rgb >> 8);
    colormap[3 * i + 2] = static_cast<uint8_t>(rgb);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  // Each pixel byte is read as an index into the 16 colormap entries.
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;
  // Stride kScreenWidth: one byte per pixel, with rows packed back to back.
  return WriteToMemory(image, pixels, kScreenWidth, colormap.data(), error);
}

namespace {

// Shared by the RGBA and RGB encoders, which differ only in the format and the bytes per pixel.
std::string EncodeTrueColour(int width, int height, const uint8_t* pixels, png_uint_32 format, int channels,
                             std::string* error) {
  if (pixels == nullptr || width <= 0 || height <= 0) {
    if (error) *error = "no picture to write";
    return {};
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  // A 640-wide RGBA picture has a stride of 640 * 4 = 2560 bytes.
  return WriteToMemory(image, pixels, width * channels, nullptr, error);
}

}  // namespace

std::string EncodePngRgba(int width, int height, const uint8_t* rgba, std::string* error) {
  return EncodeTrueColour(width, height, rgba, PNG_FORMAT_RGBA, 4, error);
}

std::string EncodePngRgb(int width, int height, const uint8_t* rgb, std::string* error) {
  return EncodeTrueColour(width, height, rgb, PNG_FORMAT_RGB, 3, error);
}

}  // namespace qv
