// SPDX-License-Identifier: MIT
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

#include "platform/graphics/bgi_image.h"
#include "platform/graphics/display.h"
#include "platform/graphics/ega.h"

namespace qv {

// The line styles SetLineStyle takes (kUserBitLine draws the caller's 16-bit
// pattern) and its two widths; the fill patterns SetFillStyle takes that the
// pages draw with.
inline constexpr int kSolidLine = 0, kDottedLine = 1, kCenterLine = 2, kDashedLine = 3, kUserBitLine = 4;
inline constexpr int kNormalWidth = 1, kThickWidth = 3;
inline constexpr int kSolidFill = 1, kCloseDotFill = 11;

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
  // After a detection that found nothing: the display's words for why
  // (Display::WhyNotDetected), empty when it has none.
  std::string WhyNotDetected() const;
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
