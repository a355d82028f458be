#pragma once
// Our software graphics device: two pages of 640 x 350 pixels in 16 colours
// with a 16-entry EGA palette, and the classic drawing operations under their
// classic names. What is drawn lands in memory; a Display backend (a window,
// or nothing at all for tests and pictures) shows the visual page.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;

// Driver numbers and graphics results.
enum : int {
  kDetect = 0,
  kEGA = 3,
  kEGA64 = 4,
  kEGAMono = 5,
  kVGA = 9,
};
enum : int {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grInvalidMode = -10,
  grError = -11,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
};
// Font numbers.
enum : int { kDefaultFont = 0, kTriplexFont = 1, kSmallFont = 2, kSansSerifFont = 3, kGothicFont = 4 };

using Palette = std::array<uint8_t, 16>;  // 6-bit EGA values per entry

// The 32-bit RGB colour an EGA palette value shows (bits 5..0: r g b at one
// third, R G B at two thirds intensity).
uint32_t EgaToRgb(uint8_t value);

// What shows the visual page to a person. Implementations: a window, or the
// headless one that shows nothing.
class Display {
 public:
  virtual ~Display() = default;
  // The adapter this display offers to InitGraph's detection: kEGA, kVGA, some
  // other driver number, or a negative graphics error when there is none.
  virtual int Detect() = 0;
  virtual bool Open() = 0;  // graphics mode entered
  virtual void Close() = 0; // back to text mode
  // Show this picture (640 x 350 colour indices) with this palette.
  virtual void Present(const uint8_t* pixels, const Palette& palette) = 0;
};

class Graph {
 public:
  explicit Graph(Display* display = nullptr);
  ~Graph();
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  // A driver or font image held inside the program. Returns a negative
  // graphics error when the image is damaged, else a driver/font number.
  int RegisterBGIdriver(const void* image, size_t size);
  int RegisterBGIfont(const void* image, size_t size);
  void InitGraph(int& driver, int& mode, const std::string& path);
  int GraphResult();  // the last code, then reset to grOk
  static std::string GraphErrorMsg(int code);
  void SetGraphMode(int mode);
  int GetGraphMode() const;
  void CloseGraph();
  void GraphDefaults();

  void SetActivePage(int page);
  void SetVisualPage(int page);
  void ClearDevice();
  int GetMaxX() const { return kScreenWidth - 1; }
  int GetMaxY() const { return kScreenHeight - 1; }

  void SetColor(int color);
  int GetColor() const;
  void SetBkColor(int color);
  void SetPalette(int entry, int value);
  void SetLineStyle(int style, unsigned pattern, int thickness);
  void SetWriteMode(int mode);
  void SetFillStyle(int pattern, int color);

  void PutPixel(int x, int y, int color);
  int GetPixel(int x, int y) const;  // on the active page
  void Line(int x1, int y1, int x2, int y2);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Bar(int x1, int y1, int x2, int y2);
  void FloodFill(int x, int y, int border);

  void SetTextStyle(int font, int direction, int size);
  void OutTextXY(int x, int y, std::string_view text);
  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const;

  // Shows drawing done on the visual page since it was last shown. Page
  // switches and palette changes show at once; plain drawing waits for this.
  void Flush();

  // Inspection for tests, snapshots and displays.
  const uint8_t* PagePixels(int page) const;  // 640 * 350 colour indices
  int ActivePage() const;
  int VisualPage() const;
  const Palette& CurrentPalette() const;
  bool InGraphicsMode() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace qv
