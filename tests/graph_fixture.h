// SPDX-License-Identifier: MIT
#pragma once
// A graphics device on the headless display, started in the chart's mode.
#include <gtest/gtest.h>

#include <functional>

#include "platform/graphics/graph.h"
#include "platform/graphics/headless_display.h"

namespace qv::test {

class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int driver = kDetect, mode = 0;
    g.InitGraph(driver, mode, "");
    g.SetGraphMode(1);
    ASSERT_EQ(g.GraphResult(), grOk);
  }

  // Pixels of the active page matching `pred`, counted.
  int Count(const std::function<bool(int x, int y, int c)>& pred) const {
    int n = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (pred(x, y, g.GetPixel(x, y))) ++n;
    return n;
  }
  int CountColor(int c) const {
    return Count([c](int, int, int p) { return p == c; });
  }

  // The box around every pixel that is not 0: {left, top, right, bottom}.
  struct Box {
    int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;
  };
  Box Ink() const {
    Box b;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (g.GetPixel(x, y) != 0) {
          b.left = std::min(b.left, x);
          b.right = std::max(b.right, x);
          b.top = std::min(b.top, y);
          b.bottom = std::max(b.bottom, y);
        }
    return b;
  }

  HeadlessDisplay display;
  Graph g{&display};
};

}  // namespace qv::test
