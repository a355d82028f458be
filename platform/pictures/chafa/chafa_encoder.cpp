#include "platform/pictures/chafa/chafa_encoder.h"

#include <chafa.h>

#include <string>

namespace qv {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// libchafa 1.12 sends the kitty data in chunks of 512 bytes, each its own
// base64 text, but writes the last character of each chunk's final, short
// group wrong: the last byte of every chunk (the alpha of every 128th
// pixel) arrives as 243 instead of 255. The group is written again here
// from the pixels themselves.
void RepairKittyChunks(std::string& out, size_t from, const uint32_t* pixels, int width, int stride) {
  auto byte_at = [&](size_t n) -> uint8_t {  // byte n of the RGBA data
    const size_t pixel = n / 4;
    const uint32_t p = pixels[(pixel / static_cast<size_t>(width)) * static_cast<size_t>(stride) +
                              pixel % static_cast<size_t>(width)];
    switch (n % 4) {
      case 0: return static_cast<uint8_t>(p >> 16);
      case 1: return static_cast<uint8_t>(p >> 8);
      case 2: return static_cast<uint8_t>(p);
      default: return static_cast<uint8_t>(p >> 24);
    }
  };
  size_t offset = 0;  // bytes of data before this chunk
  for (size_t at = out.find("\x1b_G", from); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
    const size_t end = out.find("\x1b\\", at);
    const size_t semi = out.find(';', at);
    if (end == std::string::npos) return;
    if (semi == std::string::npos || semi > end) continue;
    const size_t length = end - semi - 1;
    if (length < 4 || length % 4 != 0) continue;
    const size_t group = end - 4;
    const int pad = (out[end - 1] == '=') + (out[end - 2] == '=');
    const size_t bytes = length / 4 * 3 - static_cast<size_t>(pad);
    if (pad == 1) {
      const uint32_t v = static_cast<uint32_t>(byte_at(offset + bytes - 2)) << 16 |
                         static_cast<uint32_t>(byte_at(offset + bytes - 1)) << 8;
      out[group] = kBase64[v >> 18 & 63];
      out[group + 1] = kBase64[v >> 12 & 63];
      out[group + 2] = kBase64[v >> 6 & 63];
    } else if (pad == 2) {
      const uint32_t v = static_cast<uint32_t>(byte_at(offset + bytes - 1)) << 16;
      out[group] = kBase64[v >> 18 & 63];
      out[group + 1] = kBase64[v >> 12 & 63];
    }
    offset += bytes;
  }
}

class ChafaEncoder : public PictureEncoder {
 public:
  explicit ChafaEncoder(PictureProtocol protocol) : protocol_(protocol) {
    // Every sequence chafa knows, whatever the terminal; the protocol is
    // chosen by the canvas.
    term_ = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  }
  ~ChafaEncoder() override { chafa_term_info_unref(term_); }
  ChafaEncoder(const ChafaEncoder&) = delete;
  ChafaEncoder& operator=(const ChafaEncoder&) = delete;

  PictureProtocol Protocol() const override { return protocol_; }

  void Encode(const uint32_t* pixels, int width, int height, int stride, int cols, int rows, uint32_t id,
              std::string& out) override {
    if (width < 1 || height < 1 || cols < 1 || rows < 1) return;
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    if (protocol_ == PictureProtocol::kSixel) {
      // Sixel pixels are the terminal's own: one "cell" a sixel row keeps
      // the picture exactly as large as given.
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
      chafa_canvas_config_set_geometry(config, width, height / 6);
      chafa_canvas_config_set_cell_geometry(config, 1, 6);
    } else {
      chafa_canvas_config_set_pixel_mode(
          config, protocol_ == PictureProtocol::kKitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_ITERM2);
      chafa_canvas_config_set_geometry(config, cols, rows);
      chafa_canvas_config_set_cell_geometry(config, width / cols, height / rows);
    }
    if (protocol_ == PictureProtocol::kKitty) {
      // An image of our own number (replacing the one before it), no
      // answers, the cursor left where it is.
      const std::string begin =
          "\x1b_Ga=T,i=" + std::to_string(id) + ",q=2,C=1,f=%1,s=%2,v=%3,c=%4,r=%5,m=1\x1b\\";
      chafa_term_info_set_seq(term_, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1, begin.c_str(), nullptr);
    }
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_BGRA8_UNASSOCIATED, reinterpret_cast<const guint8*>(pixels),
                                 width, height, stride * 4);
    GString* text = chafa_canvas_print(canvas, term_);
    const size_t start = out.size();
    out.append(text->str, text->len);
    if (protocol_ == PictureProtocol::kKitty) RepairKittyChunks(out, start, pixels, width, stride);
    g_string_free(text, TRUE);
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
  }

 private:
  PictureProtocol protocol_;
  ChafaTermInfo* term_ = nullptr;
};

}  // namespace

std::unique_ptr<PictureEncoder> NewChafaEncoder(PictureProtocol protocol) {
  if (protocol == PictureProtocol::kNone) return nullptr;
  return std::make_unique<ChafaEncoder>(protocol);
}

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
