/*
 * Turns a picture of 32-bit BGRA pixels into a terminal image escape sequence (Kitty, Sixel or
 * iTerm2) with chafa, and reports which of those protocols the terminal described by an
 * environment supports. Each encoder holds its own copy of chafa's fallback terminal info for its
 * whole life. Each Encode builds a fresh canvas config and canvas, draws the pixels, prints them
 * with that terminal info and appends the text to the caller's string. ChafaEnvironmentProtocols
 * asks chafa's terminal database which image-start sequences the detected terminal has and returns
 * them as protocol bits.
 */
#include "platform/chafa_encoder.h"

#include <chafa.h>

#include <string>

namespace qv {

namespace {

class ChafaEncoder : public PictureEncoder {
 public:
  explicit ChafaEncoder(PictureProtocol protocol) : protocol_(protocol) {
    // Every sequence chafa knows, whatever the terminal; the protocol is
    // chosen by the canvas.
    term_ = chafa_term_info_copy(chafa_term_db_get_fallback_info(chafa_term_db_get_default()));
  }
  ~ChafaEncoder() override { chafa_term_info_unref(term_); }
  // The copied terminal info holds one reference, released in the destructor; copying is deleted
  // so that reference cannot be released twice.
  ChafaEncoder(const ChafaEncoder&) = delete;
  ChafaEncoder& operator=(const ChafaEncoder&) = delete;

  PictureProtocol Protocol() const override { return protocol_; }

  void Encode(const uint32_t* pixels, int width, int height, int stride, int cols, int rows, uint32_t id,
              std::string& out) override {
    // An empty picture or cell grid appends nothing; this check also keeps the divisions by cols
    // and rows below away from zero.
    if (width < 1 || height < 1 || cols < 1 || rows < 1) return;
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    // Truecolour with no dithering or preprocessing passes the pixel colours to the terminal
    // unchanged.
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    if (protocol_ == PictureProtocol::kSixel) {
      // Sixel pixels are the terminal's own: one "cell" a sixel row keeps
      // the picture exactly as large as given.
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
      // Example: a 600 x 120 picture becomes a canvas of 600 x 20 cells, each 1 x 6 pixels; the
      // row count comes from integer division.
      chafa_canvas_config_set_geometry(config, width, height / 6);
      chafa_canvas_config_set_cell_geometry(config, 1, 6);
    } else {
      chafa_canvas_config_set_pixel_mode(
          config, protocol_ == PictureProtocol::kKitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_ITERM2);
      chafa_canvas_config_set_geometry(config, cols, rows);
      // Cell size in pixels by integer division: 640 pixels over 80 columns gives 8-pixel-wide
      // cells, and any remainder is dropped.
      chafa_canvas_config_set_cell_geometry(config, width / cols, height / rows);
    }
    // term_ is kept between calls, so the begin sequence is set again on every Kitty encode to
    // carry this call's id; i= is that id and the %1 .. %5 fields are left for chafa to fill in.
    if (protocol_ == PictureProtocol::kKitty) {
      // An image of our own number (replacing the one before it), no
      // answers, the cursor left where it is.
      const std::string begin =
          "\x1b_Ga=T,i=" + std::to_string(id) + ",q=2,C=1,f=%1,s=%2,v=%3,c=%4,r=%5,m=1\x1b\\";
      chafa_term_info_set_seq(term_, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1, begin.c_str(), nullptr);
    }
    ChafaCanvas* canvas = chafa_canvas_new(config);
    // The stride is counted in pixels and chafa wants bytes per row, hence times 4 for a 4-byte
    // pixel.
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_BGRA8_UNASSOCIATED, reinterpret_cast<const guint8*>(pixels),
                                 width, height, stride * 4);
    GString* text = chafa_canvas_print(canvas, term_);
    // Appends by length instead of relying on a terminator.
    out.append(text->str, text->len);
    // TRUE frees the character data along with the GString; the canvas and config are then
    // released as well, since each Encode made its own.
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
  // kNone gives no encoder: callers get null.
  if (protocol == PictureProtocol::kNone) return nullptr;
  return std::make_unique<ChafaEncoder>(protocol);
}

unsigned ChafaEnvironmentProtocols(char** envp) {
  // Detection reads only the given environment strings; the returned info is released before the
  // bits are returned.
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
