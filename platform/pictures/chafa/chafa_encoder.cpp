// SPDX-License-Identifier: MIT
#include "platform/pictures/chafa/chafa_encoder.h"

#include <chafa.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "platform/graphics/png.h"

namespace qv {

namespace {

// The pixels as bytes of red, green and blue (and alpha, with `alpha`), row
// by row.
std::vector<uint8_t> PixelBytes(const uint32_t* pixels, int width, int height, int stride, bool alpha) {
  // Each 0xAARRGGBB pixel gives red (bits 16 to 23), then green, then blue, and with `alpha` the
  // alpha byte last, so 0x80FF2010 becomes FF 20 10 80. The output is packed at width times
  // channels bytes a row, whatever the stride.
  const size_t channels = alpha ? 4 : 3;
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * channels);
  uint8_t* to = bytes.data();
  for (int y = 0; y < height; ++y) {
    // Rows start every `stride` pixels, so any padding past `width` in a source row is skipped.
    const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = 0; x < width; ++x) {
      *to++ = static_cast<uint8_t>(row[x] >> 16);
      *to++ = static_cast<uint8_t>(row[x] >> 8);
      *to++ = static_cast<uint8_t>(row[x]);
      if (alpha) *to++ = static_cast<uint8_t>(row[x] >> 24);
    }
  }
  return bytes;
}

// GLib allocates the encoded text; it is copied into the string and then released with g_free.
std::string Base64(const std::string_view bytes) {
  gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(text);
  g_free(text);
  return out;
}

// Sixel, made by libchafa, which chooses the colours (at most 256).
class SixelEncoder : public PictureEncoder {
 public:
  // The term info is held for the encoder's whole life and released in the destructor; copying is
  // deleted so that one reference is never released twice.
  SixelEncoder() {
    // Every sequence chafa knows, whatever the terminal; the protocol is
    // chosen by the canvas.
    term_ = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  }
  ~SixelEncoder() override { chafa_term_info_unref(term_); }
  SixelEncoder(const SixelEncoder&) = delete;
  SixelEncoder& operator=(const SixelEncoder&) = delete;

  PictureProtocol Protocol() const override { return PictureProtocol::kSixel; }

  void Encode(const uint32_t* pixels, int width, int height, int stride, int cols, int rows, uint32_t,
              std::string& out) override {
    // Fewer than 6 pixel rows make no whole sixel row, so nothing is appended.
    if (width < 1 || height < 6 || cols < 1 || rows < 1) return;
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    // Sixel pixels are the terminal's own: one "cell" a sixel row keeps
    // the picture exactly as large as given.
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
    // One cell per pixel column and one per 6 pixel rows: 800 x 600 pixels make 800 x 100 cells,
    // and height / 6 rounds down.
    chafa_canvas_config_set_geometry(config, width, height / 6);
    chafa_canvas_config_set_cell_geometry(config, 1, 6);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    // The 0xAARRGGBB words lie in memory as B, G, R, A bytes on a little-endian machine, hence the
    // BGRA format; the row stride is given in bytes, four per pixel.
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_BGRA8_UNASSOCIATED, reinterpret_cast<const guint8*>(pixels), width,
                                 height, stride * 4);
    // The printed sequences are appended and the GString freed with its text, then the canvas and
    // its config are released.
    GString* text = chafa_canvas_print(canvas, term_);
    out.append(text->str, text->len);
    g_string_free(text, TRUE);
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
  }

 private:
  ChafaTermInfo* term_ = nullptr;
};

// Kitty: the image sent zlib-compressed (o=z) as RGB (f=24), or as RGBA
// (f=32) where some pixels are transparent, in pieces of 4096 base64
// characters, under its number, quietly (q=2), not shown.
class KittyEncoder : public PictureEncoder {
 public:
  PictureProtocol Protocol() const override { return PictureProtocol::kKitty; }

  void Encode(const uint32_t* pixels, int width, int height, int stride, int, int, uint32_t id,
              std::string& out) override {
    if (width < 1 || height < 1) return;
    // The scan stops at the first pixel whose alpha is not 0xFF; one such pixel makes the image
    // RGBA (4 bytes a pixel) instead of RGB.
    bool opaque = true;
    for (int y = 0; y < height && opaque; ++y)
      for (int x = 0; x < width && opaque; ++x)
        opaque = pixels[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)] >> 24 == 0xFF;
    const std::vector<uint8_t> data = PixelBytes(pixels, width, height, stride, !opaque);
    // compressBound gives the worst-case size; compress2 writes the size it actually used back
    // into `size`, and a failure appends nothing.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, data.data(), static_cast<uLong>(data.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
      return;
    packed.resize(size);
    const std::string text = Base64(packed);
    constexpr size_t kPiece = 4096;
    // 10000 base64 characters go out in pieces at 0, 4096 and 8192 marked m=1, m=1, m=0; only the
    // first piece carries the image's keys, and append clamps the last piece to what is left.
    for (size_t at = 0; at < text.size(); at += kPiece) {
      const bool more = at + kPiece < text.size();
      out += "\x1b_G";
      if (at == 0)
        out += "a=t,i=" + std::to_string(id) + (opaque ? ",f=24" : ",f=32") + ",o=z,s=" + std::to_string(width) +
               ",v=" + std::to_string(height) + ",q=2,";
      out += more ? "m=1;" : "m=0;";
      out.append(text, at, kPiece);
      out += "\x1b\\";
    }
  }
};

// iTerm2: a PNG file shown over the cells given.
class Iterm2Encoder : public PictureEncoder {
 public:
  PictureProtocol Protocol() const override { return PictureProtocol::kIterm2; }

  void Encode(const uint32_t* pixels, int width, int height, int stride, int cols, int rows, uint32_t,
              std::string& out) override {
    if (width < 1 || height < 1 || cols < 1 || rows < 1) return;
    // Alpha is dropped because the PNG is made from RGB bytes; an empty result appends nothing.
    const std::vector<uint8_t> rgb = PixelBytes(pixels, width, height, stride, false);
    const std::string png = EncodePngRgb(width, height, rgb.data(), nullptr);
    if (png.empty()) return;
    // size is the PNG's byte count before base64, width and height are in cells, and
    // preserveAspectRatio=0 fills exactly that box; the BEL ends the sequence.
    out += "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) + ";width=" + std::to_string(cols) +
           ";height=" + std::to_string(rows) + ";preserveAspectRatio=0:";
    out += Base64(png);
    out += '\a';
  }
};

}  // namespace

// kNone, and any value not listed here, gives no encoder.
std::unique_ptr<PictureEncoder> NewChafaEncoder(PictureProtocol protocol) {
  switch (protocol) {
    case PictureProtocol::kSixel: return std::make_unique<SixelEncoder>();
    case PictureProtocol::kKitty: return std::make_unique<KittyEncoder>();
    case PictureProtocol::kIterm2: return std::make_unique<Iterm2Encoder>();
    case PictureProtocol::kNone: break;
  }
  return nullptr;
}

// Each image sequence the detected terminal knows adds its protocol's bit, so one terminal may
// yield several; the detected info is released before returning.
unsigned ChafaEnvironmentProtocols(char** envp) {
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp);
  unsigned bits = 0;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    bits |= ProtocolBit(PictureProtocol::kKitty);
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) bits |= ProtocolBit(PictureProtocol::kSixel);
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) bits |= ProtocolBit(PictureProtocol::kIterm2);
  chafa_term_info_unref(info);
  return bits;
}

}  // namespace qv
